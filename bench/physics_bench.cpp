// Physics costs: one step of a rope scene (30 chains of 20 jointed bodies and
// 50 loose props over a floor), and a sphere query among 600 colliders.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <string>

#include "engine/physics/physics.h"
#include "engine/runtime.h"

namespace {

using namespace engine;

// Two scenes are built directly from engine objects and driven through the physics system without
// running frames. The rope scene is stepped at the fixed time step while the number of awake
// bodies is tracked; the other scene is a still grid of colliders that is only queried. Both call
// SyncTransforms after placing their objects and before using the physics world.
void BuildRopes(Runtime& rt) {
  GameObject* floor = rt.CreateObject("Floor");
  // The box is 1 thick, so centring it at -0.5 puts its top at y = 0.
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
  for (int c = 0; c < 30; ++c) {
    // Anchors form 6 columns and 5 rows, 3 apart. Chain 8 has column 2 and row 1, which gives x =
    // -1.5 and z = -3.
    Vec3 top((c % 6) * 3.f - 7.5f, 25, (c / 6) * 3.f - 6);
    GameObject* anchor = rt.CreateObject("Anchor" + std::to_string(c));
    anchor->transform().SetPosition(top);
    auto* arb = anchor->AddComponent<Rigidbody>();
    arb->SetKinematic(true);
    Rigidbody* prev = arb;
    for (int i = 0; i < 20; ++i) {
      GameObject* o = rt.CreateObject("Node");
      // Slightly off the vertical, so the chains swing and their nodes stay awake.
      o->transform().SetPosition(top + Vec3(0.2f * (i + 1), -0.5f * (i + 1), 0));
      o->AddComponent<SphereCollider>()->radius = 0.15f;
      auto* rb = o->AddComponent<Rigidbody>();
      rb->mass = 0.2f;
      rb->SetConstraints(kFreezePositionZ);
      auto* j = o->AddComponent<CharacterJoint>();
      // The pivot lies 0.5 above the node's centre, which is the height of the body before it in
      // the chain.
      j->anchor = {0, 0.5f, 0};
      j->SetConnectedBody(prev);
      prev = rb;
    }
  }
  for (int p = 0; p < 50; ++p) {
    GameObject* o = rt.CreateObject("Prop");
    // Five layers of ten boxes, clear of the ropes, whose z ends at 6. Prop 23 is at x = -1.7, y =
    // 1.7.
    o->transform().SetPosition({(p % 10) * 1.1f - 5, 0.3f + (p / 10) * 0.7f, 12});
    o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    o->AddComponent<Rigidbody>();
  }
}

void BM_StepRopeScene(benchmark::State& state) {
  Runtime rt;
  PhysicsSystem physics(rt);
  BuildRopes(rt);
  physics.SyncTransforms();
  // Untimed steps let the scene get moving before measuring starts.
  for (int i = 0; i < 10; ++i) physics.PhysicsStep(Time::kFixedStep);
  int awakeMin = 1 << 30;
  for (auto _ : state) {
    physics.PhysicsStep(Time::kFixedStep);
    state.PauseTiming();
    int awake = 0;
    auto& objs = physics.world()->getCollisionObjectArray();
    // Counts dynamic bodies only, leaving out the floor and the kinematic anchors. Sleeping bodies
    // make a step cheaper, so a low awakeMin means the timing understates the load.
    for (int i = 0; i < objs.size(); ++i)
      if (btRigidBody::upcast(objs[i]) && objs[i]->isActive() && !objs[i]->isStaticOrKinematicObject()) ++awake;
    awakeMin = std::min(awakeMin, awake);
    state.ResumeTiming();
  }
  // Written out by hand, so it must change together with the counts in BuildRopes.
  state.counters["bodies"] = 30 * 20 + 50;
  state.counters["awakeMin"] = awakeMin;
}
BENCHMARK(BM_StepRopeScene)->Unit(benchmark::kMillisecond);

void BM_OverlapSphere600(benchmark::State& state) {
  Runtime rt;
  PhysicsSystem physics(rt);
  for (int i = 0; i < 600; ++i) {
    GameObject* o = rt.CreateObject("C");
    o->transform().SetPosition({(i % 30) * 1.f, (i / 30) * 1.f, 0});
    if (i % 2)
      o->AddComponent<SphereCollider>()->radius = 0.3f;
    else
      o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  }
  physics.SyncTransforms();
  size_t found = 0;
  int k = 0;
  for (auto _ : state) {
    // The centre visits each grid point in turn and starts again after 600 queries; k = 635 gives
    // (5, 1).
    Vec3 c((k % 30) * 1.f, (k / 30 % 20) * 1.f, 0);
    ++k;
    auto hits = physics.OverlapSphere(c, 1.2f);
    found += hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  // By geometry a centre inside the grid reaches 9 shapes, one on an edge 6 and one in a corner 4,
  // so a full sweep averages about 8.5.
  state.counters["hits"] = benchmark::Counter(double(found) / state.iterations());
}
BENCHMARK(BM_OverlapSphere600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
