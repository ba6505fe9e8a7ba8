// The tween phase alone, and whole frames of a busy scene: 2,000 objects in
// a hierarchy, 1,000 running tweens, 200 waiting routines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;

constexpr float kDt = 1 / 60.f;

// Built by append: GCC 12 misreads "literal" + std::string at -O3 (-Wrestrict).
std::string Name(const char* prefix, int i) {
  std::string s(prefix);
  s.append(std::to_string(i));
  return s;
}

struct Waiter : Component {
  void Start() override { StartRoutine(Wait()); }
  static Routine Wait() {
    for (;;) co_await Seconds{1000};
  }
};

// Endless yoyo loops keep every tween running however long the run.
Tween MixedTween(Transform& t, int i) {
  switch (i % 4) {
    case 0: return tween::LocalMove(t, {1, 2, 3}, 1.f).SetLoops(-1, LoopType::Yoyo);
    case 1: return tween::Rotate(t, Vec3{0, 0, 180}, 1.5f).SetLoops(-1, LoopType::Yoyo);
    case 2: return tween::Scale(t, 1.5f, 0.75f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
    default: return tween::PunchPosition(t, {0, 0.5f, 0}, 0.5f).SetLoops(-1);
  }
}

void BM_TweenPhase_1000Moves(benchmark::State& state) {
  Runtime rt;
  TweenSystem tweens(rt);
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = rt.CreateObject(Name("o", i));
    tween::LocalMove(o->transform(), {1, 2, 3}, 1.f).SetLoops(-1, LoopType::Yoyo);
  }
  tweens.Tweens(kDt, kDt);
  for (auto _ : state) tweens.Tweens(kDt, kDt);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenPhase_1000Moves)->Unit(benchmark::kMicrosecond);

void BM_TweenPhase_1000Mixed(benchmark::State& state) {
  Runtime rt;
  TweenSystem tweens(rt);
  for (int i = 0; i < 1000; ++i) MixedTween(rt.CreateObject(Name("o", i))->transform(), i);
  tweens.Tweens(kDt, kDt);
  for (auto _ : state) tweens.Tweens(kDt, kDt);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenPhase_1000Mixed)->Unit(benchmark::kMicrosecond);

// 200 roots, each with 3 children of 2 grandchildren: 2,000 objects. The
// tweens go on 1,000 of the children and grandchildren (moving a child drags
// its grandchildren along, as in a real scene); each root waits in a routine.
void BM_Frame_2000Objects_1000Tweens_200Routines(benchmark::State& state) {
  Runtime rt;
  TweenSystem tweens(rt);
  std::vector<Transform*> movable;
  for (int r = 0; r < 200; ++r) {
    GameObject* root = rt.CreateObject(Name("root", r));
    root->AddComponent<Waiter>();
    for (int c = 0; c < 3; ++c) {
      GameObject* child = rt.CreateObject(Name("c", c), &root->transform());
      movable.push_back(&child->transform());
      for (int g = 0; g < 2; ++g)
        movable.push_back(&rt.CreateObject(Name("g", g), &child->transform())->transform());
    }
  }
  for (int i = 0; i < 1000; ++i) MixedTween(*movable[i], i);
  rt.Frame(kDt);  // starts, first tween step
  for (auto _ : state) rt.Frame(kDt);
  int routines = 0;
  for (Waiter* w : rt.FindAll<Waiter>()) routines += w->routineCount();
  state.counters["objects"] = static_cast<double>(200 + movable.size());
  state.counters["tweens"] = tweens.activeCount();
  state.counters["routines"] = routines;
}
BENCHMARK(BM_Frame_2000Objects_1000Tweens_200Routines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
