// The shell's hot helpers: cache lookups and evictions, the pools, the
// pooled list writer, and opening and closing a dialog.
#include <benchmark/benchmark.h>

#include "common/dialog_mgr.h"
#include "common/my_cache.h"
#include "common/my_data_utils.h"
#include "common/my_object_pool.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"

using namespace common;

// Each benchmark drives one helper in a tight loop with as little engine around it as it needs.
// The cache is measured in two states, with every key present and with a new key on every call.
// The pool and the list writer need no runtime, while the dialog benchmark runs real templates and
// frames.
static void BM_MyCacheHit(benchmark::State& state) {
  engine::Runtime rt;
  MyCache<engine::Template> cache(4);
  for (int lv = 1; lv <= 4; ++lv) cache.Add(lv, {});
  int lv = 0;
  for (auto _ : state) {
    // Steps through 1, 2, 3, 4 and back to 1, exactly the keys added above, so every lookup hits.
    lv = lv % 4 + 1;
    if (cache.ContainsKey(lv)) cache.Get(lv)->UpdateUsedTime();
    benchmark::DoNotOptimize(cache.Get(lv));
  }
}
BENCHMARK(BM_MyCacheHit);

static void BM_MyCacheAddWithEviction(benchmark::State& state) {
  engine::Runtime rt;
  MyCache<engine::Template> cache(static_cast<int>(state.range(0)));
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  int lv = 0;
  for (auto _ : state) {
    // Keys never repeat, so with a capacity of 3 the fourth Add is the first to find the cache
    // full.
    cache.Add(++lv, {});
    rt.clock.Advance(0.001);
  }
}
BENCHMARK(BM_MyCacheAddWithEviction)->Arg(3)->Arg(9);

static void BM_ObjectPoolGetRelease(benchmark::State& state) {
  // Clearing a vector keeps its capacity, so a reused one can take the push without allocating.
  MyObjectPool<std::vector<int>> pool({}, [](std::vector<int>& v) { v.clear(); });
  for (auto _ : state) {
    auto* a = pool.Get();
    // Taken while the first is still out, so the pool has to supply two objects at once.
    auto* b = pool.Get();
    a->push_back(1);
    pool.Release(a);
    pool.Release(b);
  }
}
BENCHMARK(BM_ObjectPoolGetRelease);

static void BM_JoinList(benchmark::State& state) {
  std::vector<int> list(static_cast<size_t>(state.range(0)));
  // Gives numbers of mixed length: ten items run from 0 to 333, two hundred up to 7363.
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int>(i * 37);
  for (auto _ : state) benchmark::DoNotOptimize(MyDataUtils::JoinList(list));
}
BENCHMARK(BM_JoinList)->Arg(10)->Arg(200);

// The settings dialog (about 40 objects) built, popped in and destroyed.
static void BM_DialogOpenClose(benchmark::State& state) {
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
  engine::Runtime rt;
  engine::TweenSystem tweens(rt);
  std::string err;
  auto mgr =
      engine::Template::Parse(*engine::Resources::ReadText("templates/pf_DialogMgr.json"), "mgr", &err);
  auto dlg =
      engine::Template::Parse(*engine::Resources::ReadText("templates/pf_SettingDialog.json"), "dlg", &err);
  // This must come before the loop, which reaches the manager through DialogMgr::instance.
  mgr->Instantiate(rt);
  for (auto _ : state) {
    DialogMgr::instance->ShowDialog(*dlg);
    // A frame after opening and another after closing are both timed, so the figure includes the
    // work the engine does in them.
    rt.Frame(1.f / 60);
    DialogMgr::instance->CloseDialog();
    rt.Frame(1.f / 60);
  }
  // Runs while the tween system still exists, since that is destroyed before the runtime.
  rt.Shutdown();
}
BENCHMARK(BM_DialogOpenClose)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
