// QOMBI's hot paths: one contact through the pair set and the rule table, the
// cut test among 200 rope nodes, a blast's search in a busy room, a physics step with eight ropes and the hero,
// the heaviest shipped level's step alone and over its plan, and a level
// built and in place (ropes made) from a cached template and from its text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "levelkit/expand.h"
#include "qombi/collision.h"
#include "qombi/layers.h"
#include "qombi/rescue/animals.h"
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/enemies.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/rope.h"
#include "qombi/sim/sim.h"

using namespace qombi;
using namespace qombi::rescue;

namespace {

int g_hits = 0;
void Count(engine::GameObject*, engine::GameObject*, bool) { ++g_hits; }

void Quiet() {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  engine::Log::SetCaptureLimit(16);
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::RegisterResolvers();
}

// The cast fixture of the benchmarks: 12 actors (3 dogs, 2 tigers, 2 bears,
// a crocodile, 4 gunmen) on their floors, 30 props of the kit, 6 ropes
// holding six of them and 40 shots in flight across the room,
// with the rescue game's rules and the per-step pair set.
// A world with the rescue game's collision rules and the per-step pair set,
// as the game registers them.
struct RulesWorld {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  RulesWorld() {
    Quiet();
    PhySetting::ResetLayers([] {});
    QuickCollision::instance().RegistGame1();
    physics.SetSolverIterations(GameV2::kSolverIterations);
    rt.CreateObject("Mgr")->AddComponent<CollisionMgr>();
  }
};

struct CastWorld : RulesWorld {
  std::vector<engine::Component*> actors;
  std::vector<engine::GameObject*> props;
  std::vector<engine::Ref<EnemyBullet>> shots;
  engine::GameObject* stage = nullptr;
  static engine::GameObject* Floor(engine::Runtime& rt, float x, float y, float w) {
    engine::GameObject* f = rt.CreateObject("Floor");
    f->SetLayer(9);
    f->transform().SetPosition({x, y, 0});
    f->AddComponent<engine::BoxCollider>()->size = {w, 1, 2};
    f->AddComponent<MyCollisionComp>();
    f->AddComponent<MyGround>();
    return f;
  }
  engine::GameObject* Actor(const char* key, float x, float y) {
    engine::GameObject* o = engine::InstantiateByKey(rt, key, &stage->transform());
    if (!o) {
      std::fprintf(stderr, "cast template %s is missing under %s (build the app's resources first)\n", key,
                   PASTIME_RES_DIR);
      std::exit(1);
    }
    o->transform().SetPosition({x, y, 0});
    return o;
  }
  CastWorld() {
    stage = rt.CreateObject("Stage");
    // Four floors, each shared by three actors kept apart by walls.
    const char* kinds[4][3] = {{"pf_qombiDog", "pf_qombiTiger", "pf_qombiBear"},
                               {"pf_qombiDog", "pf_qombiTiger", "pf_qombiBear"},
                               {"pf_qombiDog", "pf_qombiCrocodile", "pf_qombiGunman"},
                               {"pf_qombiGunman", "pf_qombiGunman", "pf_qombiGunman"}};
    for (int r = 0; r < 4; ++r) {
      float y = 10 + r * 8.f;
      Floor(rt, 0, y - 0.5f, 26);
      for (int c = 0; c < 3; ++c) {
        engine::GameObject* a = Actor(kinds[r][c], -8 + c * 8.f, y);
        for (auto& comp : a->components())
          if (dynamic_cast<ILivingThing*>(comp.get())) actors.push_back(comp.get());
        if (c < 2) {
          engine::GameObject* w = Floor(rt, -4 + c * 8.f, y + 1.5f, 0.4f);
          w->GetComponent<engine::BoxCollider>()->size = {0.4f, 3, 2};
          w->tag = "wall";
        }
      }
    }
    // 30 props of the kit: 24 bricks and boards resting on the floors' ends,
    // 6 hanging on ropes (an iron weight, a brick, a bucket, a box, a spiked
    // iron, a vertical board).
    for (int i = 0; i < 24; ++i) {
      engine::GameObject* b = Actor(i % 2 ? "pf_qombiBrick" : "pf_qombiBoardHor", 0, 0);
      b->transform().SetPosition({(i % 2 ? 11.5f : -11.5f), 10.6f + (i / 2 % 4) * 8.f + (i / 8) * 1.05f, 0});
      props.push_back(b);
    }
    const char* hanging[6] = {"pf_qombiIronWeight", "pf_qombiBrick",      "pf_qombiBucket",
                              "pf_qombiBox",        "pf_qombiSpikedIron", "pf_qombiBoardVert"};
    for (int i = 0; i < 6; ++i) {
      engine::GameObject* anchor = rt.CreateObject("Anchor");
      anchor->transform().SetPosition({-10 + i * 4.f, 46, 0});
      anchor->AddComponent<engine::Rigidbody>()->isKinematic = true;
      anchor->AddComponent<engine::CharacterJoint>();
      engine::GameObject* b = Actor(hanging[i], -10 + i * 4.f, 40);
      props.push_back(b);
      engine::GameObject* ro = rt.CreateObject("Rope");
      ro->AddComponent<RopeNodeCfg>()->mass = 0.1f;
      auto* r = ro->AddComponent<Rope>();
      r->m_fixTransform = &anchor->transform();
      r->m_targetTransform = b->transform().Find("LinkPoint");
      r->m_linkedType = Rope::LinkedType::FallableObject;
    }
    for (int i = 0; i < 30; ++i) rt.Frame(0.02f);
  }
  // Keeps 40 shots in flight: each shot that is gone is fired again.
  void Reload() {
    shots.erase(std::remove_if(shots.begin(), shots.end(),
                               [this](const engine::Ref<EnemyBullet>& b) {
                                 if (b && b->transform().position().x > 12) rt.Destroy(b->gameObject());
                                 return !b || b->transform().position().x > 12;
                               }),
                shots.end());
    while (shots.size() < 40) {
      size_t i = shots.size();
      engine::GameObject* o = Actor("pf_qombiBullet1", 0, 0);
      o->transform().SetPosition({-12.f, 12.f + static_cast<float>(i % 30), 0});
      auto* b = o->GetComponent<EnemyBullet>();
      b->Shoot({1, 0, 0});
      shots.emplace_back(b);
    }
  }
};

// One physics step of the cast fixture with every hook and the dispatch.
void BM_CastStep(benchmark::State& state) {
  CastWorld w;
  for (auto _ : state) {
    state.PauseTiming();
    w.Reload();
    state.ResumeTiming();
    w.rt.Frame(0.02f);
  }
}
BENCHMARK(BM_CastStep)->Unit(benchmark::kMillisecond);

// The twelve actors' physics-step updates alone (all their rays).
void BM_CastActorUpdates(benchmark::State& state) {
  CastWorld w;
  for (auto _ : state)
    for (auto* a : w.actors) a->FixedUpdate();
}
BENCHMARK(BM_CastActorUpdates)->Unit(benchmark::kMicrosecond);

// One reported contact: the pair set, then Match and the rule.
void BM_DispatchOneContact(benchmark::State& state) {
  Quiet();
  engine::Runtime rt;
  PhySetting::ResetLayers([] {});
  QuickCollision& q = QuickCollision::instance();
  q.Clean();
  q.Set(12, 8, &Count);
  auto* mgr = rt.CreateObject("Mgr")->AddComponent<CollisionMgr>();
  engine::GameObject* a = rt.CreateObject("hero");
  a->SetLayer(8);
  engine::GameObject* b = rt.CreateObject("bullet");
  b->SetLayer(12);
  for (auto _ : state) {
    mgr->mPairDict.clear();
    mgr->Report(a, b, true);
  }
  benchmark::DoNotOptimize(g_hits);
}
BENCHMARK(BM_DispatchOneContact);

struct RopeWorld {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  engine::GameObject* link = nullptr;
  RopeWorld(int ropes, float length) {
    Quiet();
    PhySetting::ResetLayers([] {});
    physics.SetSolverIterations(GameV2::kSolverIterations);
    engine::GameObject* holder = rt.CreateObject("Hero");
    link = rt.CreateObject("LinkPoint", &holder->transform());
    link->SetLayer(11);
    link->transform().SetPosition({0, 25, 0});
    auto* rb = link->AddComponent<engine::Rigidbody>();
    rb->constraints = engine::kFreezeRotation | engine::kFreezePositionZ;
    rt.CreateObject("Player", &holder->transform())->AddComponent<PlayerRopeConnector>();
    for (int i = 0; i < ropes; ++i) {
      float ang = (static_cast<float>(i) / (ropes - 1) - 0.5f) * 1.6f;
      engine::GameObject* anchor = rt.CreateObject("Anchor");
      anchor->transform().SetPosition({std::sin(ang) * length, 25 + std::cos(ang) * length, 0});
      anchor->AddComponent<engine::Rigidbody>()->isKinematic = true;
      anchor->AddComponent<engine::CharacterJoint>();
      engine::GameObject* ro = rt.CreateObject("Rope");
      auto* cfg = ro->AddComponent<RopeNodeCfg>();
      cfg->mass = 0.1f;
      auto* r = ro->AddComponent<Rope>();
      r->m_fixTransform = &anchor->transform();
      r->m_targetTransform = &link->transform();
    }
    for (int i = 0; i < 30; ++i) rt.Frame(0.02f);
  }
};

// The touch input's sphere query on the detector layer among 200 nodes.
void BM_CutTest200Nodes(benchmark::State& state) {
  RopeWorld w(8, 12.6f);  // 8 ropes of 25 nodes
  unsigned mask = PhySetting::GetMask(LayerNames::RopeItemCollider);
  int found = 0;
  for (auto _ : state) {
    auto hits = engine::Physics::OverlapSphere({2, 30, 0}, 0.6f, mask);
    if (!hits.empty() && hits.front()->gameObject()->GetComponentInParent<Rope>()) ++found;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_CutTest200Nodes)->Unit(benchmark::kMicrosecond);

// One physics step: eight ropes of sixteen nodes on the hero's tie point.
void BM_StepEightRopes(benchmark::State& state) {
  RopeWorld w(8, 8.2f);
  for (auto _ : state) w.physics.PhysicsStep(0.02f);
}
BENCHMARK(BM_StepEightRopes)->Unit(benchmark::kMillisecond);

// The same with every body kept awake (a rope swinging after a cut).
void BM_StepEightRopesAwake(benchmark::State& state) {
  RopeWorld w(8, 8.2f);
  auto bodies = w.rt.FindAll<engine::Rigidbody>();
  for (auto _ : state) {
    for (auto* b : bodies) b->WakeUp();
    w.physics.PhysicsStep(0.02f);
  }
}
BENCHMARK(BM_StepEightRopesAwake)->Unit(benchmark::kMillisecond);

// A blast's search (sphere query on the bombs' mask, the logs, each
// explodable once) in the cast fixture, at a floor's end among its boards,
// bricks and actors.
void BM_ExplosionQuery(benchmark::State& state) {
  CastWorld w;
  const unsigned mask = BombCheckedMask();
  size_t reached = 0;
  for (auto _ : state) reached += FindExplodables(w.rt, {-9, 11, 0}, 4, mask).size();
  state.counters["reached"] = static_cast<double>(reached) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExplosionQuery)->Unit(benchmark::kMicrosecond);

std::string ReadLevel(int n) {
  // The levels are expanded at build time into the generated qombi pack.
  std::ifstream in(std::string(PASTIME_GENERATED_DIR) + "/packs/qombi/levels_v2/new_lv_" + std::to_string(n) + ".prefab");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::shared_ptr<engine::Template> LevelTemplate(int n) {
  std::string err;
  return engine::Template::Parse(ReadLevel(n), "new_lv_" + std::to_string(n) + ".prefab", &err);
}

// A level built from t, checked, put in place and run one frame (its ropes
// made); null when it does not build.
engine::GameObject* PlaceLevel(engine::Runtime& rt, const engine::Template& t) {
  rt.buildDepth++;
  engine::GameObject* o = t.Instantiate(rt, nullptr, nullptr);
  rt.buildDepth--;
  if (!o) return nullptr;
  benchmark::DoNotOptimize(CheckLevel(o));
  rt.Activate(o);
  rt.Frame(1.f / 60);
  return o;
}

constexpr int kShippedLevels = 260;

// The heaviest shipped level: the most bodies and joints once in place
// (each of the 260 built, put in place and run one frame, so its ropes'
// nodes count). {level, bodies + joints}.
std::pair<int, size_t> HeaviestLevel() {
  static std::pair<int, size_t> heaviest = [] {
    RulesWorld w;
    std::pair<int, size_t> best{kShippedLevels, 0};
    for (int n = 1; n <= kShippedLevels; ++n) {
      auto t = LevelTemplate(n);
      engine::GameObject* o = t ? PlaceLevel(w.rt, *t) : nullptr;
      if (!o) continue;
      size_t count = o->GetComponentsInChildren<engine::Rigidbody>(true).size() +
                     o->GetComponentsInChildren<engine::Joint>(true).size();
      if (count > best.second) best = {n, count};
      w.rt.DestroyImmediate(o);
      w.rt.Frame(1.f / 60);
    }
    return best;
  }();
  return heaviest;
}

std::string HeaviestLabel() {
  auto [n, count] = HeaviestLevel();
  return "level " + std::to_string(n) + " (" + std::to_string(count) + " bodies and joints)";
}

// One physics step of the heaviest level in place (hero hanging) with the
// rescue rules, every hook and the dispatch, every body kept awake.
void BM_HeaviestLevelStep(benchmark::State& state) {
  const int n = HeaviestLevel().first;
  RulesWorld w;
  auto t = LevelTemplate(n);
  engine::GameObject* level = t ? PlaceLevel(w.rt, *t) : nullptr;
  if (!level) {
    state.SkipWithError("the rescue levels are missing (build content_packs first)");
    return;
  }
  state.SetLabel(HeaviestLabel());
  auto bodies = w.rt.FindAll<engine::Rigidbody>();
  for (auto _ : state) {
    state.PauseTiming();
    for (auto* b : bodies) b->WakeUp();
    state.ResumeTiming();
    w.rt.Frame(engine::Time::kFixedStep);
  }
}
BENCHMARK(BM_HeaviestLevelStep)->Unit(benchmark::kMillisecond);

// The heaviest level played through by its plan from the manifest: its
// rope nodes cut in order (through the rope's cut), each followed by its
// wait (seconds, or until every body is still), a timed cut at its phase.
// One iteration is one frame; after the hero wins or dies, or the plan's
// timeout passes, the level is built again with the timing paused.
// "median_us" is the median frame over the runs, "slowest_us" the slowest;
// "runs" the whole runs played, "wins" those the hero won.
void BM_HeaviestLevelPlan(benchmark::State& state) {
  const int n = HeaviestLevel().first;
  RulesWorld w;
  auto t = LevelTemplate(n);
  std::string err;
  auto plans = sim::ShippedPlans(err);
  const sim::Plan* plan = sim::PlanOf(plans, n);
  if (!t || !plan) {
    state.SkipWithError(("the rescue levels or their plans are missing: " + err).c_str());
    return;
  }
  state.SetLabel(HeaviestLabel());
  const double dt = engine::Time::kFixedStep;
  engine::GameObject* level = nullptr;
  PlayerV2* hero = nullptr;
  size_t next = 0;
  double clock = 0, resumeAt = 0;
  bool untilStill = false;
  int runs = 0, wins = 0;
  auto fresh = [&] {
    if (level) w.rt.DestroyImmediate(level);
    w.rt.Frame(dt);
    level = PlaceLevel(w.rt, *t);
    hero = level->GetComponentInChildren<PlayerV2>();
    next = 0;
    clock = 0;
    resumeAt = plan->idle;
    untilStill = false;
  };
  fresh();
  std::vector<double> frames;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    w.rt.Frame(static_cast<float>(dt));
    frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    clock += dt;
    state.PauseTiming();
    bool due = clock >= resumeAt || (untilStill && sim::BodiesStill(w.rt));
    if (next < plan->steps.size() && due) {
      const sim::Step& s = plan->steps[next];
      if (!s.Timed() || sim::PhaseWait(clock, s.period, s.phase) < dt / 2) {
        engine::Transform* ropeT = level->transform().Find(s.rope);
        auto* rope = ropeT ? ropeT->gameObject()->GetComponent<Rope>() : nullptr;
        engine::Transform* node = rope ? ropeT->Find("RopeNode[" + std::to_string(s.node) + "]") : nullptr;
        if (node) rope->SliceRope(node);
        untilStill = s.wait < 0;
        resumeAt = clock + (untilStill ? plan->timeout : s.wait);
        ++next;
      }
    }
    bool over = next == plan->steps.size() && clock >= resumeAt;
    if (!hero || hero->Win() || hero->Died() || over || clock > 60) {
      wins += hero && hero->Win() ? 1 : 0;
      ++runs;
      fresh();
    }
    state.ResumeTiming();
  }
  std::sort(frames.begin(), frames.end());
  state.counters["runs"] = runs;
  state.counters["wins"] = wins;
  state.counters["median_us"] = frames.empty() ? 0 : frames[frames.size() / 2];
  state.counters["slowest_us"] = frames.empty() ? 0 : frames.back();
}
BENCHMARK(BM_HeaviestLevelPlan)->Unit(benchmark::kMicrosecond);

// A level built, checked, put in place and run one frame (its ropes made),
// from a cached template or from its text (what a pack load adds on top of
// reading the pack: parsing the document).
void LevelInPlace(benchmark::State& state, int n, bool fromText) {
  RopeWorld w(2, 3);
  std::string text = ReadLevel(n), err, file = "new_lv_" + std::to_string(n) + ".prefab";
  auto cached = text.empty() ? nullptr : engine::Template::Parse(text, file, &err);
  if (!cached) {
    state.SkipWithError((file + (text.empty() ? " is missing (build content_packs first)" : ": " + err)).c_str());
    return;
  }
  for (auto _ : state) {
    auto t = fromText ? engine::Template::Parse(text, file, &err) : cached;
    engine::GameObject* o = PlaceLevel(w.rt, *t);
    state.PauseTiming();
    w.rt.DestroyImmediate(o);
    w.rt.Frame(1.f / 60);
    state.ResumeTiming();
  }
}
void BM_LevelInPlaceFromCache(benchmark::State& state) { LevelInPlace(state, 3, false); }
void BM_LevelInPlaceFromText(benchmark::State& state) { LevelInPlace(state, 3, true); }
BENCHMARK(BM_LevelInPlaceFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelInPlaceFromText)->Unit(benchmark::kMillisecond);
void BM_HeaviestInPlaceFromCache(benchmark::State& state) {
  state.SetLabel(HeaviestLabel());
  LevelInPlace(state, HeaviestLevel().first, false);
}
void BM_HeaviestInPlaceFromText(benchmark::State& state) {
  state.SetLabel(HeaviestLabel());
  LevelInPlace(state, HeaviestLevel().first, true);
}
BENCHMARK(BM_HeaviestInPlaceFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestInPlaceFromText)->Unit(benchmark::kMillisecond);

}  // namespace

// The build's expansion of a full description: 260 levels of drawn motifs
// (a rig, up to two tiers, one to three hazards; drawn until each fits),
// expanded from the parsed description into templates and the manifest.
static void BM_ExpandDescription(benchmark::State& state) {
  using namespace qombi::levelkit;
  const char* rigs[] = {"ropes", "swing", "moving"};
  const char* tiers[] = {"shelf", "pipe"};
  const char* hazards[] = {"saw", "spring", "gate"};
  json doc = {{"levels", json::array()}};
  for (uint64_t seed = 0; doc["levels"].size() < 260; ++seed) {
    Rng r(seed);
    json motifs = json::array();
    std::string rig = rigs[r.Int(0, 2)];
    motifs.push_back({{"kind", rig}, {"params", DrawJson(rig, r)}});
    int nt = rig == "moving" ? 0 : static_cast<int>(r.Int(0, 2));
    for (int i = 0; i < nt; ++i) {
      std::string t = tiers[r.Int(0, 1)];
      motifs.push_back({{"kind", t}, {"params", DrawJson(t, r)}});
    }
    for (int i = 0, n = static_cast<int>(r.Int(1, 3)); i < n; ++i) {
      std::string h = hazards[r.Int(0, 2)];
      motifs.push_back({{"kind", h}, {"params", DrawJson(h, r)}});
    }
    json level = {{"level", static_cast<int>(doc["levels"].size()) + 1}, {"seed", seed}, {"motifs", motifs}};
    try {
      ExpandLevel(level);
      doc["levels"].push_back(level);
    } catch (const ExpandError&) {
    }
  }
  size_t bytes = 0;
  for (auto _ : state) {
    auto levels = ExpandDescription(doc);
    bytes = Manifest(levels).dump(1).size();
    for (const auto& e : levels) bytes += e.templ.dump(1).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["levels"] = 260;
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExpandDescription)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
