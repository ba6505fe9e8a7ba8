// The QOMBI run game's hot paths: one physics step of the heaviest run level
// with the runner and every actor, one controller move, a run level in place
// from a cached template, and the background's frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/layers.h"
#include "qombi/run/bg.h"
#include "qombi/run/game.h"
#include "qombi/run/role.h"

using namespace qombi;
using namespace qombi::run;

namespace {

struct RunWorld {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  RunWorld() {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    engine::Log::SetCaptureLimit(16);
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
    ExportLayerName::Apply();
    ExportTagName::Apply();
    PhySetting::ResetLayers([] {});
    physics.SetSolverIterations(60);
  }
};

std::shared_ptr<engine::Template> RunLevel(int n) {
  std::ifstream in(std::string(PASTIME_RES_DIR) + "/../generated/packs/qombi/rungame_levels/run_level_" +
                   std::to_string(n) + ".prefab");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  return engine::Template::Parse(ss.str(), "run_level_" + std::to_string(n) + ".prefab", &err);
}

// The heaviest level (ten cuts, with a grenadier, a gunman, cannons, a fly
// knife, a pipe and a plunger), running: one frame of 0.02 s with its
// physics step, the runner's move and every actor's update.
void BM_RunLevelStep(benchmark::State& state) {
  RunWorld w;
  auto t = RunLevel(40);
  if (!t) {
    state.SkipWithError("run_level_40 is missing");
    return;
  }
  engine::GameObject* level = t->Instantiate(w.rt, nullptr, nullptr);
  w.rt.Frame(engine::Time::kFixedStep);
  Role* role = level->GetComponentInChildren<Role>();
  role->BeginRun();
  int frames = 0;
  for (auto _ : state) {
    w.rt.Frame(engine::Time::kFixedStep);
    if (++frames % 400 == 0) {
      state.PauseTiming();
      role->transform().SetPosition({-40, 1.52f, 0});
      role->m_RoleFSM->ChangeState(RoleFSMState::Moving);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RunLevelStep)->Unit(benchmark::kMicrosecond);

// One move of the runner's controller along a floor.
void BM_RunControllerMove(benchmark::State& state) {
  RunWorld w;
  engine::GameObject* floor = w.rt.CreateObject("Floor");
  floor->SetLayer(PhySetting::GetLayer(LayerNames::Ground));
  floor->transform().SetPosition({0, -2, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {400, 4, 4};
  engine::GameObject* runner = w.rt.CreateObject("Runner");
  runner->SetLayer(PhySetting::GetLayer(LayerNames::PlayerModel));
  runner->transform().SetPosition({-150, 1.52f, 0});
  auto* cc = runner->AddComponent<engine::CharacterController>();
  cc->radius = 0.6f;
  cc->height = 3;
  w.rt.Frame(engine::Time::kFixedStep);
  int moves = 0;
  for (auto _ : state) {
    cc->Move({0.2f, -0.04f, 0});
    if (++moves % 1000 == 0) runner->transform().SetPosition({-150, 1.52f, 0});
  }
}
BENCHMARK(BM_RunControllerMove);

// A run level built, checked and put in place from a cached template, and
// its first frame (ropes made, runner placed).
void BM_RunLevelInPlaceFromCache(benchmark::State& state) {
  RunWorld w;
  auto t = RunLevel(40);
  if (!t) {
    state.SkipWithError("run_level_40 is missing");
    return;
  }
  for (auto _ : state) {
    w.rt.buildDepth++;
    engine::GameObject* o = t->Instantiate(w.rt, nullptr, nullptr);
    w.rt.buildDepth--;
    benchmark::DoNotOptimize(CheckRunLevel(o));
    w.rt.Activate(o);
    w.rt.Frame(1.f / 60);
    state.PauseTiming();
    w.rt.DestroyImmediate(o);
    w.rt.Frame(1.f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunLevelInPlaceFromCache)->Unit(benchmark::kMillisecond);

// The background's own frame: four scrolling layers and five decorations.
void BM_RunBackgroundFrame(benchmark::State& state) {
  RunWorld w;
  engine::GameObject* root = w.rt.CreateObject("Bg");
  auto* layer = root->AddComponent<BgLayer>();
  std::vector<MovableBg*> bgs;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* q = w.rt.CreateObject("Layer", &root->transform());
    bgs.push_back(q->AddComponent<MovableBg>());
  }
  for (int i = 0; i < BgLayer::kDecoCount; ++i) {
    engine::GameObject* d = w.rt.CreateObject("Deco", &root->transform());
    layer->m_DecoLst.push_back(&d->transform());
  }
  layer->m_MaxWidth = 720;
  layer->StartMove();
  for (auto _ : state) {
    for (auto* b : bgs) b->Update();
    layer->Update();
  }
}
BENCHMARK(BM_RunBackgroundFrame);

}  // namespace
BENCHMARK_MAIN();
