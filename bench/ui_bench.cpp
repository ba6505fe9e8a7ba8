// A UI screen of 200 elements with 40 texts, offscreen at 450 x 800 on the
// GL renderer (llvmpipe here) and on the null renderer (the CPU side alone):
// frame time, draw calls, and heap allocations per frame once the texts are
// laid out (there should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

// Counting every allocation of the process; the pair below replaces the
// global operator new and delete consistently (malloc/free underneath).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<long> g_allocs{0};
}

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

GameObject* Ui(Runtime& rt, GameObject* parent, Vec2 amin, Vec2 amax, Vec2 size, Vec2 pos) {
  GameObject* o = rt.CreateObject("e", &parent->transform());
  Transform& t = o->transform();
  t.isRect = true;
  t.anchorMin = amin;
  t.anchorMax = amax;
  t.sizeDelta = size;
  t.anchoredPosition = pos;
  return o;
}

// 20 rows of a level list: each a rounded panel with an icon, a progress
// ring, three stars, a button and two texts (10 elements); 200 in all.
void BuildScreen(Runtime& rt) {
  rt.input.screenSize = {450, 800};
  GameObject* canvas = rt.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Ui(rt, canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UiImage>()->color = {0.6f, 0.85f, 0.95f, 1};
  int count = 1;
  for (int i = 0; i < 20; ++i) {
    GameObject* row = Ui(rt, canvas, {0, 1}, {1, 1}, {-40, 58}, {0, -40.f - 62 * i});
    auto* bg = row->AddComponent<UiImage>();
    bg->shape = ImageShape::RoundedRect;
    bg->cornerRadius = 16;
    GameObject* icon = Ui(rt, row, {0, 0.5f}, {0, 0.5f}, {48, 48}, {34, 0});
    icon->AddComponent<UiImage>()->shape = ImageShape::Circle;
    GameObject* ring = Ui(rt, row, {0, 0.5f}, {0, 0.5f}, {48, 48}, {94, 0});
    auto* fill = ring->AddComponent<UiImage>();
    fill->imageType = ImageType::Filled;
    fill->fillMethod = FillMethod::Radial360;
    fill->fillAmount = 0.05f * i;
    for (int s = 0; s < 3; ++s)
      Ui(rt, row, {0.5f, 0.5f}, {0.5f, 0.5f}, {24, 24}, {40.f + 28 * s, 0})->AddComponent<UiImage>();
    GameObject* btn = Ui(rt, row, {1, 0.5f}, {1, 0.5f}, {110, 44}, {-70, 0});
    btn->AddComponent<UiImage>()->color = {0.95f, 0.45f, 0.15f, 1};
    btn->AddComponent<Button>();
    Ui(rt, btn, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UiImage>()->color = {1, 1, 1, 0.1f};
    auto* title = Ui(rt, row, {0, 0}, {0.5f, 1}, {0, 0}, {120, 0})->AddComponent<Text>();
    title->text = "第" + std::to_string(i + 1) + "关 森林";
    title->fontSize = 30;
    title->alignment = TextAnchor::MiddleLeft;
    auto* label = Ui(rt, btn, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Text>();
    label->text = i % 2 ? "开始" : "继续游戏";
    label->fontSize = 26;
    label->alignment = TextAnchor::MiddleCenter;
    count += 10;
  }
  (void)count;  // 201 with the background
}

void Report(benchmark::State& state, Renderer& r, UiSystem& ui, long allocs, long frames) {
  state.counters["draw_calls"] = r.stats().batchDrawCalls;
  state.counters["graphics"] = ui.graphicsDrawn();
  state.counters["allocs_per_frame"] = frames ? double(allocs) / frames : 0;
}

void BM_UiScreenOffscreenGL(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  static Window* window = [] {
    auto* w = new Window;
    if (!w->Open({})) return static_cast<Window*>(nullptr);
    return w;
  }();
  if (!window) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  Runtime rt;
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  r.targetFrameRate = 0;
  UiSystem ui(rt);
  BuildScreen(rt);
  for (int i = 0; i < 3; ++i) rt.Frame(1 / 60.f);  // lay out, rasterise, upload
  long a0 = g_allocs.load(), frames = 0;
  for (auto _ : state) {
    rt.Frame(1 / 60.f);
    r.ReadPixel(0, 0);  // wait for the GPU so the frame's time is all counted
    ++frames;
  }
  Report(state, r, ui, g_allocs.load() - a0, frames);
}
BENCHMARK(BM_UiScreenOffscreenGL)->Unit(benchmark::kMillisecond);

void BM_UiScreenNullRenderer(benchmark::State& state) {
  Runtime rt;
  Renderer r(rt, false);
  UiSystem ui(rt);
  BuildScreen(rt);
  for (int i = 0; i < 3; ++i) rt.Frame(1 / 60.f);
  long a0 = g_allocs.load(), frames = 0;
  for (auto _ : state) {
    rt.Frame(1 / 60.f);
    ++frames;
  }
  Report(state, r, ui, g_allocs.load() - a0, frames);
}
BENCHMARK(BM_UiScreenNullRenderer)->Unit(benchmark::kMicrosecond);

// Only the canvas draw (layout walk and geometry), without the rest of the frame.
void BM_UiDrawOnly(benchmark::State& state) {
  Runtime rt;
  Renderer r(rt, false);
  UiSystem ui(rt);
  BuildScreen(rt);
  rt.Frame(1 / 60.f);
  Batch2D& b = r.batch();
  long a0 = g_allocs.load(), frames = 0;
  for (auto _ : state) {
    b.BeginFrame({450, 800}, false);
    ui.Draw(b);
    b.Flush();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - a0) / std::max(1L, frames);
}
BENCHMARK(BM_UiDrawOnly)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest(benchmark::State& state) {
  Runtime rt;
  Renderer r(rt, false);
  UiSystem ui(rt);
  BuildScreen(rt);
  rt.Frame(1 / 60.f);
  std::vector<PointerHandler*> out;
  for (auto _ : state) {
    out.clear();
    ui.HitTest({380, 700}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits"] = out.size();
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
