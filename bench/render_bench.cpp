// Rendering figures, offscreen on whatever GL the machine has (llvmpipe in
// CI) at 450x800: a 3D scene of 500 lit, shadowed meshes, and the 2D batch.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace {

using namespace engine;

Window* g_window = nullptr;

// 500 meshes of three shapes in a 25x20 grid on a floor, each with its own
// material colour; a sun with soft shadows.
void BuildScene(Runtime& rt, bool shadows, int count) {
  auto* cam = rt.CreateObject("cam");
  cam->transform().SetPosition({0, 22, -26});
  cam->transform().SetEulerAngles({40, 0, 0});
  cam->AddComponent<Camera>()->fieldOfView = 60;
  auto* sun = rt.CreateObject("sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->shadows = shadows ? Light::Shadows::Soft : Light::Shadows::None;
  auto* floor = rt.CreateObject("floor");
  floor->transform().SetLocalScale({4, 1, 4});
  floor->AddComponent<MeshFilter>()->mesh = Mesh::Builtin("plane");
  floor->AddComponent<MeshRenderer>();
  const char* shapes[3] = {"cube", "sphere", "roundedbox"};
  for (int i = 0; i < count; ++i) {
    auto* o = rt.CreateObject("m");
    o->transform().SetPosition({-12 + (i % 25) * 1.0f, 0.4f, -9 + (i / 25) * 1.0f});
    o->transform().SetLocalScale(Vec3(0.7f));
    o->AddComponent<MeshFilter>()->mesh = Mesh::Builtin(shapes[i % 3]);
    o->AddComponent<MeshRenderer>()->material()->color = {(i % 7) / 7.f, (i % 5) / 5.f, (i % 3) / 3.f, 1};
  }
}

void Scene3D(benchmark::State& state, bool shadows, bool fullDetail) {
  if (!g_window || !g_window->hasGL()) {
    state.SkipWithError("no GL context");
    return;
  }
  // Full detail: as if every piece were close enough to need its fine mesh.
  for (const char* n : {"sphere", "roundedbox"}) Mesh::Builtin(n)->lowDetailPixels = fullDetail ? 0.f : 64.f;
  Runtime rt;
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  BuildScene(rt, shadows, int(state.range(0)));
  rt.Frame(1 / 60.f);  // first uploads
  glFinish();
  for (auto _ : state) {
    rt.Frame(1 / 60.f);
    glFinish();  // count the GPU's work, not only the submission
  }
  state.counters["draw_calls"] = r.stats().drawCalls;
  state.counters["shadow_calls"] = r.stats().shadowDrawCalls;
  state.counters["triangles"] = r.stats().triangles;
  state.counters["renderers"] = r.stats().renderers;
}
BENCHMARK_CAPTURE(Scene3D, shadowed, true, false)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scene3D, unshadowed, false, false)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scene3D, shadowed_full_detail, true, true)->Arg(500)->Unit(benchmark::kMillisecond);

// The CPU side alone: gathering and sorting 500 renderers (a null renderer).
void Scene3DGather(benchmark::State& state) {
  Runtime rt;
  Renderer r(rt, false);
  BuildScene(rt, true, int(state.range(0)));
  for (auto _ : state) rt.Frame(1 / 60.f);
  state.counters["renderers"] = r.stats().renderers;
}
BENCHMARK(Scene3DGather)->Arg(500)->Unit(benchmark::kMicrosecond);

// A screen of textured quads through the 2D batch, one atlas texture.
void Batch2DQuads(benchmark::State& state) {
  if (!g_window || !g_window->hasGL()) {
    state.SkipWithError("no GL context");
    return;
  }
  Runtime rt;
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  auto atlas = Texture::FromRGBA(256, 256, nullptr);
  int n = int(state.range(0));
  r.AddPass(0, [&](const FrameInfo& f) {
    for (int i = 0; i < n; ++i)
      f.batch->Quad({float(i % 10) * 45, float(i / 10) * 20, 40, 18}, {1, 1, 1, 0.9f}, atlas.get(),
                    {0, 0, 0.25f, 0.25f});
  });
  rt.Frame(1 / 60.f);
  for (auto _ : state) {
    rt.Frame(1 / 60.f);
    glFinish();
  }
  state.counters["draw_calls"] = r.stats().batchDrawCalls;
}
BENCHMARK(Batch2DQuads)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window w;
  if (w.Open({})) g_window = &w;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
