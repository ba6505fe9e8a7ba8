// The QOMBI run game's hot paths: one physics step of the heaviest run level
// with the runner and every actor, one controller move, a run level in place
// from a cached template, and the background's frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/collision.h"
#include "qombi/layers.h"
#include "qombi/run/bg.h"
#include "qombi/run/game.h"
#include "qombi/run/role.h"
#include "qombi/run/rope2.h"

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
    // The run game's pair rules and their dispatcher, as pf_RunGame has them.
    PhySetting::ResetLayers([] { QuickCollision::instance().RegistGame2(); });
    rt.CreateObject("Dispatch")->AddComponent<CollisionMgr>();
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

// The heaviest of the 40 levels: the most colliders and bodies once built.
int HeaviestRunLevel() {
  static int heaviest = [] {
    RunWorld w;
    int best = 40;
    size_t most = 0;
    for (int n = 1; n <= 40; ++n) {
      auto t = RunLevel(n);
      engine::GameObject* o = t ? t->Instantiate(w.rt, nullptr, nullptr) : nullptr;
      if (!o) continue;
      size_t count = o->GetComponentsInChildren<engine::Collider>(true).size() +
                     o->GetComponentsInChildren<engine::Rigidbody>(true).size();
      if (count > most) most = count, best = n;
      w.rt.DestroyImmediate(o);
    }
    return best;
  }();
  return heaviest;
}

// The cuts of a level's plan: (rope node path, runner x that triggers it).
std::vector<std::pair<std::string, float>> PlanCuts(int n) {
  std::ifstream in(std::string(PASTIME_RES_DIR) + "/qombi/run_plans.json");
  auto j = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::pair<std::string, float>> cuts;
  if (j.is_discarded()) return cuts;
  for (const auto& l : j["levels"])
    if (l.value("level", 0) == n)
      for (const auto& c : l["cuts"])
        cuts.emplace_back(c.value("rope", "") + "/RopeNode[" + std::to_string(c.value("node", 4)) + "]",
                          c.value("trigger", 0.f));
  return cuts;
}

// The heaviest level played through by its plan: one frame of 0.02 s with
// its physics step, the runner's move, every actor's update and, when the
// runner passes a trigger, the cut. After each win (or death) the level is
// built again with the timing paused, so the figure is the mean over whole
// runs of the level.
void BM_RunLevelStep(benchmark::State& state) {
  RunWorld w;
  const int n = HeaviestRunLevel();
  auto t = RunLevel(n);
  auto cuts = PlanCuts(n);
  if (!t || cuts.empty()) {
    state.SkipWithError("the run levels or their plans are missing");
    return;
  }
  state.SetLabel("run_level_" + std::to_string(n));
  engine::GameObject* level = nullptr;
  Role* role = nullptr;
  size_t next = 0;
  int runs = 0, wins = 0;
  auto fresh = [&] {
    if (level) w.rt.DestroyImmediate(level);
    w.rt.Frame(engine::Time::kFixedStep);
    level = t->Instantiate(w.rt, nullptr, nullptr);
    w.rt.Frame(engine::Time::kFixedStep);
    role = level->GetComponentInChildren<Role>();
    role->BeginRun();
    next = 0;
    ++runs;
  };
  fresh();
  double slowest = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    w.rt.Frame(engine::Time::kFixedStep);
    slowest = std::max(slowest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (next < cuts.size() && role->transform().position().x >= cuts[next].second) {
      engine::Transform* node = level->transform().Find(cuts[next].first);
      auto* rope = node ? node->gameObject()->GetComponentInParent<Rope2>() : nullptr;
      if (rope) rope->SliceRope(node);
      ++next;
    }
    if (role->HasWin() || role->Died()) {
      state.PauseTiming();
      wins += role->HasWin() ? 1 : 0;
      fresh();
      state.ResumeTiming();
    }
  }
  state.counters["runs"] = runs;
  state.counters["wins"] = wins;
  // The slowest single frame seen (wall time, µs): the busiest moment.
  state.counters["slowest_us"] = slowest;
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
  const int n = HeaviestRunLevel();
  auto t = RunLevel(n);
  if (!t) {
    state.SkipWithError("the run levels are missing");
    return;
  }
  state.SetLabel("run_level_" + std::to_string(n));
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

// The background's own frame: four scrolling backdrop quads (each sets its
// material's texture offset) and five decorations.
void BM_RunBackgroundFrame(benchmark::State& state) {
  RunWorld w;
  engine::GameObject* root = w.rt.CreateObject("Bg");
  auto* layer = root->AddComponent<BgLayer>();
  std::vector<MovableBg*> bgs;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* q = w.rt.CreateObject("Layer", &root->transform());
    q->AddComponent<engine::MeshFilter>();
    q->AddComponent<engine::MeshRenderer>();
    bgs.push_back(q->AddComponent<MovableBg>());
  }
  w.rt.Frame(engine::Time::kFixedStep);  // each finds its renderer
  if (!bgs.front()->m_Renderer) {
    state.SkipWithError("a backdrop quad without its renderer");
    return;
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
