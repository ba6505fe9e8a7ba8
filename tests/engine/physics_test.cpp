// The physics on a real Bullet world inside a real runtime: free fall, drag,
// jointed chains cut at run time, the layer matrix and pair ignoring, trigger
// entry, queries by mask, contact delivery that survives destruction, and
// step-for-step determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/runtime.h"
#include "engine/template.h"

using namespace engine;

namespace {

constexpr float kStep = Time::kFixedStep;

// Counts and remembers what reaches it.
class ContactProbe : public Component {
 public:
  // Contacts are stored by value, but the pointers inside them are valid only as long as the
  // objects they name. A test that destroys objects must not follow them afterwards.
  std::vector<Contact> collisions, triggers;
  std::vector<std::string>* order = nullptr;
  std::function<void(const Contact&)> onAny;
  void OnCollisionStart(const Contact& c) override {
    collisions.push_back(c);
    // An entry reads receiver, arrow, other object, as in "Ball0<-Ground".
    if (order) order->push_back(name() + "<-" + c.gameObject->name);
    // Called last because the callback may destroy the object that owns this probe; no member is
    // read after it.
    if (onAny) onAny(c);
  }
  void OnTriggerEnter(const Contact& c) override {
    triggers.push_back(c);
    if (order) order->push_back(name() + "<-" + c.gameObject->name);
    if (onAny) onAny(c);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  // The layer table is static state shared by all worlds, so it is reset on both sides of each
  // test.
  void SetUp() override { Layers::Reset(); }
  void TearDown() override { Layers::Reset(); }

  // Without a body the box is a static collider. The size is the full extent: the usual ground at
  // y = -0.5 with a height of 1 has its top at y = 0.
  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool body = false, bool trigger = false) {
    GameObject* o = rt.CreateObject(name);
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->SetIsTrigger(trigger);
    if (body) o->AddComponent<Rigidbody>();
    return o;
  }
  GameObject* Ball(const std::string& name, Vec3 pos, float radius, bool body = true) {
    GameObject* o = rt.CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->radius = radius;
    if (body) o->AddComponent<Rigidbody>();
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  // Declared before the physics, which keeps a reference to it; members are destroyed in reverse
  // order, so the runtime goes last.
  Runtime rt;
  PhysicsSystem physics{rt};
};

TEST_F(PhysicsTest, DroppedSphereLandsWhenAndWhereFreeFallSays) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* ball = Ball("Ball", {0, 10, 0}, 0.5f);
  auto* probe = ball->AddComponent<ContactProbe>();
  int landedStep = -1;
  for (int i = 1; i <= 150; ++i) {
    rt.Frame(kStep);
    if (i == 50) {
      // One second of fall: 10 - 4.905 = 5.095. The tolerance leaves room for integrating in
      // finite steps.
      EXPECT_NEAR(ball->transform().position().y, 10 - 0.5f * 9.81f * 1.0f, 0.15f);
    }
    if (landedStep < 0 && !probe->collisions.empty()) landedStep = i;
  }
  // The centre falls from 10 to 0.5, so 9.5 m: the square root of 19 / 9.81 is about 1.39 s, near
  // step 70.
  float predicted = std::sqrt(2 * 9.5f / 9.81f);
  ASSERT_GT(landedStep, 0);
  EXPECT_NEAR(landedStep * kStep, predicted, 0.06f);
  EXPECT_EQ(probe->collisions.size(), 1u) << "a resting contact starts once";
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(ball->transform().position().x, 0, 1e-3f);
  const Contact& c = probe->collisions[0];
  EXPECT_FALSE(c.isTrigger);
  EXPECT_EQ(c.gameObject->name, "Ground");
  EXPECT_GT(c.normal.y, 0.9f) << "the normal points from the ground towards the ball";
  // The reported velocity is that of the approach, about 13 m/s downwards here, not the near zero
  // left after the landing.
  EXPECT_LT(c.relativeVelocity.y, -5.f);
}

TEST_F(PhysicsTest, DragDividesVelocityEachStepWithoutStopping) {
  for (float drag : {1.f, 2.f, 10.f}) {
    SCOPED_TRACE(drag);
    GameObject* o = Ball("B" + std::to_string(int(drag)), {drag * 10, 0, 0}, 0.5f);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = drag;
    rb->angularDrag = 0;
    rb->SetVelocity({0, 0, 10});
    Steps(50);
    // Each step divides the velocity by 1 + drag * step. For drag 10 that is 1.2 fifty times over,
    // taking 10 m/s to about 0.0011, small but still positive. For drag 2 the result is about
    // 1.41.
    float expected = 10 * std::pow(1 / (1 + drag * kStep), 50.f);
    EXPECT_NEAR(rb->velocity().z, expected, expected * 1e-3f);
    EXPECT_GT(rb->velocity().z, 0.f);
    // Removed at once and not at the end of a frame, so that the next round starts without it.
    rt.DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDefined) {
  struct Case {
    ForceMode mode;
    // Force gives 2 / 2 * 0.02 = 0.02 and Impulse 2 / 2 = 1, both divided by the mass.
    // Acceleration (0.04) and VelocityChange (2) ignore the mass, and only the first two modes in
    // the table are scaled by the step.
    float dv;  // after one step, for 2 units on a body of mass 2
  } cases[] = {{ForceMode::Force, 2 / 2.f * kStep},
               {ForceMode::Acceleration, 2 * kStep},
               {ForceMode::Impulse, 2 / 2.f},
               {ForceMode::VelocityChange, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mode));
    GameObject* o = Ball("B", {0, 0, 0}, 0.5f);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetMass(2);
    rb->AddForce({2, 0, 0}, k.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, k.dv, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, k.dv, 1e-5f) << "forces last one step";
    rt.DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, FrozenAxesKeepABodyInItsPlane) {
  GameObject* o = Ball("Planar", {0, 0, 0}, 0.5f);
  auto* rb = o->GetComponent<Rigidbody>();
  // Rotation about z is left free. The push along z and the torques about x and y below are there
  // to prove that the frozen axes drop them.
  rb->SetConstraints(kFreezePositionZ | kFreezeRotationX | kFreezeRotationY);
  rb->AddForce({1, 2, 5}, ForceMode::VelocityChange);
  rb->AddTorque({3, 3, 3}, ForceMode::VelocityChange);
  Steps(20);
  // Exact equality: a frozen axis is not moved at all, as opposed to being pulled back after a
  // small drift.
  EXPECT_EQ(o->transform().position().z, 0.f);
  EXPECT_GT(o->transform().position().x, 0.3f);
  EXPECT_NEAR(rb->angularVelocity().x, 0, 1e-6f);
  EXPECT_NEAR(rb->angularVelocity().y, 0, 1e-6f);
}

TEST_F(PhysicsTest, CollidersFollowEnabledFlagAndScale) {
  GameObject* ground = Box("Ground", {0, 0, 0}, {1, 1, 1});
  ground->transform().SetLocalScale({20, 2, 20});  // top at y = 1
  GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
  Steps(80);
  // The ground's top at 1 plus the ball's radius of 0.5.
  EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.05f);
  ground->GetComponent<Collider>()->SetEnabled(false);
  // 0.6 s of free fall is about 1.77 m, enough to take the ball from 1.5 to below 0. It was at
  // rest, so disabling the collider must also set it moving again.
  Steps(30);
  EXPECT_LT(ball->transform().position().y, 0.f) << "falls through a disabled collider";
  ground->GetComponent<Collider>()->SetEnabled(true);
  ground->transform().SetLocalScale({20, 1, 20});
  ball->transform().SetPosition({0, 3, 0});
  // The ball was still falling; without this its speed would carry over into the new drop. The
  // rescaled top is at 0.5, hence a rest height of 1.0.
  ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  Steps(80);
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f) << "rests on the rescaled top";
}

TEST_F(PhysicsTest, KinematicBodyMovedByMovePositionCarriesAProp) {
  GameObject* lift = Box("Lift", {0, 0, 0}, {4, 0.5f, 4}, true);
  auto* lrb = lift->GetComponent<Rigidbody>();
  lrb->SetKinematic(true);
  GameObject* prop = Box("Prop", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
  Steps(20);
  for (int i = 1; i <= 50; ++i) {
    // Each target is 0.02 m above the last, so 50 steps raise the lift by 1 m at 1 m/s.
    lrb->MovePosition({0, i * 0.02f, 0});
    rt.Frame(kStep);
  }
  EXPECT_NEAR(lift->transform().position().y, 1.0f, 1e-4f);
  // The lift's centre at 1.0, plus half its thickness (0.25) and half the prop's height (0.25).
  EXPECT_NEAR(prop->transform().position().y, 1.0f + 0.5f, 0.06f);
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenSteps) {
  GameObject* ball = Ball("Ball", {0, 0, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->interpolate = true;
  rb->SetVelocity({1, 0, 0});
  Steps(5);
  float x0 = rb->position().x;  // the body itself
  rt.Frame(kStep / 2);          // half a step: no physics step runs
  EXPECT_EQ(rb->position().x, x0);
  // At 1 m/s the body covers 0.02 m per step. Half a step after the last one the object is drawn
  // between the previous pose, x0 - 0.02, and the current one, x0.
  EXPECT_GT(ball->transform().position().x, x0 - 0.02f);
  EXPECT_LT(ball->transform().position().x, x0);
  rt.Frame(kStep / 2);
  EXPECT_NEAR(ball->transform().position().x, rb->position().x - 0.02f, 1e-4f) << "one step behind, smoothly";
}

TEST_F(PhysicsTest, SleepingBodiesWaitUntilWokenAndJointsReconnect) {
  GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->Sleep();
  Steps(10);
  EXPECT_TRUE(rb->IsSleeping());
  // Exact equality, because a sleeping body is not integrated at all and gravity leaves it
  // untouched.
  EXPECT_EQ(ball->transform().position().y, 5.f);
  rb->WakeUp();
  Steps(10);
  EXPECT_LT(ball->transform().position().y, 4.9f);

  // A joint tied to the world holds the ball where it is; retied to another body it follows that one.
  rb->SetVelocity({0, 0, 0});
  auto* j = ball->AddComponent<FixedJoint>();
  Steps(20);
  float held = ball->transform().position().y;
  Steps(20);
  EXPECT_NEAR(ball->transform().position().y, held, 0.02f);
  GameObject* weight = Ball("Weight", {3, held, 0}, 0.5f);
  // Changing the connected body ties the joint anew with the two bodies as they now stand, 3 m
  // apart and level; that distance must hold during the fall.
  j->SetConnectedBody(weight->GetComponent<Rigidbody>());
  Steps(40);
  EXPECT_TRUE(j->connected());
  // 0.8 s of free fall would be about 3.1 m, so a drop of 1 m leaves a wide margin.
  EXPECT_LT(ball->transform().position().y, held - 1.f) << "falls with the weight it is fixed to";
  EXPECT_NEAR(glm::distance(ball->transform().position(), weight->transform().position()), 3.f, 0.05f);
}

TEST_F(PhysicsTest, CharacterJointWithoutABodySwingsAboutItsWorldAnchor) {
  GameObject* bob = Ball("Bob", {2, 5, 0}, 0.2f);
  auto* j = bob->AddComponent<CharacterJoint>();
  j->anchor = {-2, 0, 0};  // the pivot at (0, 5, 0)
  // The bob starts level with its pivot and swings through the bottom, which narrow limits would
  // stop.
  j->swing1Limit = j->swing2Limit = 170;
  Steps(1);
  EXPECT_TRUE(j->connected());
  // With no connected body this anchor is a point in the world: the bob's (2, 5, 0) plus the local
  // (-2, 0, 0).
  EXPECT_NEAR(glm::distance(j->connectedAnchor, Vec3(0, 5, 0)), 0, 1e-4f);
  float lowest = 5;
  for (int i = 0; i < 60; ++i) {
    rt.Frame(kStep);
    // The distance to the pivot has to stay at 2 during the whole swing, whose lowest point is
    // therefore y = 3.
    EXPECT_NEAR(glm::distance(bob->transform().position(), Vec3(0, 5, 0)), 2.f, 0.1f) << i;
    lowest = std::min(lowest, bob->transform().position().y);
  }
  EXPECT_LT(lowest, 3.5f) << "it swung down";
}

TEST_F(PhysicsTest, CompoundBodyReportsAndIsHitPerCollider) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* hammer = rt.CreateObject("Hammer");
  hammer->transform().SetPosition({0, 2, 0});
  auto* handle = hammer->AddComponent<BoxCollider>();
  handle->size = {0.2f, 2, 0.2f};
  auto* head = hammer->AddComponent<BoxCollider>();
  head->size = {1, 0.4f, 0.4f};
  // The head reaches down to -1.2 - 0.2 = -1.4 and the handle only to -1, so the hammer rests with
  // its origin at y = 1.4.
  head->center = {0, -1.2f, 0};  // the head hangs below: it lands first
  auto* aura = hammer->AddComponent<SphereCollider>();
  aura->radius = 3;
  aura->SetIsTrigger(true);  // a trigger on the body's object rides on it
  // Frozen rotation keeps the hammer upright on its narrow head; if it tipped over, the heights
  // below would not hold.
  hammer->AddComponent<Rigidbody>()->SetConstraints(kFreezeRotation);
  auto* probe = hammer->AddComponent<ContactProbe>();
  Steps(60);
  ASSERT_FALSE(probe->collisions.empty());
  EXPECT_EQ(probe->collisions[0].thisCollider, head);
  EXPECT_EQ(head->attachedRigidbody(), hammer->GetComponent<Rigidbody>());
  EXPECT_EQ(aura->attachedRigidbody(), hammer->GetComponent<Rigidbody>());
  EXPECT_NEAR(hammer->transform().position().y, 1.4f, 0.05f) << "resting on the head";
  ASSERT_EQ(probe->triggers.size(), 1u) << "the aura meets the ground";
  EXPECT_EQ(probe->triggers[0].thisCollider, aura);

  RaycastHit hit;
  // x = 0.4 is outside the handle, which is 0.1 to each side, and inside the head, which is 0.5 to
  // each side. Triggers are ignored because the aura's radius of 3 would catch the ray first.
  ASSERT_TRUE(physics.Raycast({0.4f, 5, 0}, {0, -1, 0}, &hit, 100, kAllLayers, TriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, head) << "beside the handle the ray meets the head";
  ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, &hit, 100, kAllLayers, TriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, handle);
  Vec3 lo, hi;
  head->Bounds(lo, hi);
  EXPECT_NEAR(lo.y, 0.f, 0.06f);
  EXPECT_NEAR(hi.x, 0.5f, 0.06f);

  // Without its body the hammer stays where it is as static colliders.
  rt.Destroy(hammer->GetComponent<Rigidbody>());
  // The removal of the body is deferred, and this step carries it out before the colliders are
  // checked.
  Steps(1);
  EXPECT_EQ(head->attachedRigidbody(), nullptr);
  GameObject* ball = Ball("Ball", {0.4f, 3, 0}, 0.2f);
  Steps(60);
  // The head's top is at 0.4 and the ball's radius is 0.2. At x = 0.4 the ball passes clear of the
  // handle.
  EXPECT_NEAR(ball->transform().position().y, 0.4f + 0.2f, 0.05f) << "lands on the static head";
}

TEST_F(PhysicsTest, NestedBodiesKeepTheirOwnPoses) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* parent = rt.CreateObject("Parent");
  parent->transform().SetPosition({0, 1, 0});
  GameObject* child = Ball("Child", {3, 4, 0}, 0.5f);  // its body is made first
  // The parent's transform also moves its children. The child's body must win over that, or the
  // parent's motion along x would drag it away from x = 3.
  child->transform().SetParent(&parent->transform());
  parent->AddComponent<SphereCollider>()->radius = 0.5f;
  parent->AddComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  Steps(100);
  EXPECT_NEAR(child->transform().position().x, 3, 0.01f);
  EXPECT_NEAR(child->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(parent->transform().position().y, 0.5f, 0.05f);
  EXPECT_GT(parent->transform().position().x, 0.5f);
}

// A chain of bodies tied by character joints from a fixed anchor.
struct Chain {
  // nodes[0] is the top node; the anchor is not in the list. The runtime owns the objects, so a
  // pointer here must not be used once its object has been destroyed.
  std::vector<GameObject*> nodes;
  // joints[i] sits on nodes[i] and ties it to nodes[i - 1], with joints[0] tied to the anchor.
  std::vector<CharacterJoint*> joints;
};

Chain MakeChain(Runtime& rt, int n, Vec3 top, float spacing) {
  Chain ch;
  GameObject* anchor = rt.CreateObject("Anchor");
  anchor->transform().SetPosition(top);
  auto* arb = anchor->AddComponent<Rigidbody>();
  // Kinematic, so the weight of the chain cannot pull the anchor down.
  arb->SetKinematic(true);
  Rigidbody* prev = arb;
  for (int i = 0; i < n; ++i) {
    GameObject* o = rt.CreateObject("Node" + std::to_string(i));
    // With the top at 20 and a spacing of 0.5, node 0 is at 19.5 and node 19 at 10.
    o->transform().SetPosition(top - Vec3(0, spacing * (i + 1), 0));
    // At 0.3 of the spacing two neighbours fill 0.6 of the gap between them, so their spheres do
    // not touch.
    o->AddComponent<SphereCollider>()->radius = spacing * 0.3f;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = 0.2f;
    auto* j = o->AddComponent<CharacterJoint>();
    // The pivot, one spacing above the node, is exactly the centre of the previous body, so the
    // joint starts out satisfied.
    j->anchor = {0, spacing, 0};
    j->SetConnectedBody(prev);
    ch.nodes.push_back(o);
    ch.joints.push_back(j);
    prev = rb;
  }
  return ch;
}

TEST_F(PhysicsTest, ChainHangsAndCutInTheMiddleDropsOnlyTheLowerHalf) {
  Chain ch = MakeChain(rt, 20, {0, 20, 0}, 0.5f);
  std::vector<float> start;
  for (auto* n : ch.nodes) start.push_back(n->transform().position().y);
  Steps(100);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(ch.nodes[i]->transform().position().y, start[i], 0.5f) << i;
  // Checked while the list still matches the world; after the cut below, joints[10] points to a
  // destroyed component.
  for (auto* j : ch.joints) EXPECT_TRUE(j->connected());
  for (auto* n : ch.nodes) EXPECT_LT(glm::length(n->GetComponent<Rigidbody>()->velocity()), 0.2f) << "at rest";

  rt.Destroy(ch.joints[10]);  // ties node 10 to node 9
  Steps(50);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(ch.nodes[i]->transform().position().y, start[i], 0.5f) << i;
  // One second of free fall is about 4.9 m, so 3 m clearly tells falling from sagging.
  for (int i = 10; i < 20; ++i) EXPECT_LT(ch.nodes[i]->transform().position().y, start[i] - 3.f) << i;
  // The fallen half is still one chain.
  float gap = glm::distance(ch.nodes[15]->transform().position(), ch.nodes[16]->transform().position());
  EXPECT_NEAR(gap, 0.5f, 0.1f);
}

TEST_F(PhysicsTest, DestroyingAMiddleBodyBreaksBothItsJoints) {
  Chain ch = MakeChain(rt, 6, {0, 10, 0}, 0.5f);
  Steps(10);
  // This removes joints[2] together with its node, and leaves joints[3], which lives on node 3,
  // without its connected body. Its component can therefore still be asked below.
  rt.Destroy(ch.nodes[2]);
  Steps(40);
  EXPECT_FALSE(ch.joints[3]->connected()) << "its connected body is gone";
  EXPECT_NEAR(ch.nodes[1]->transform().position().y, 9.0f, 0.3f);
  // Node 3 started at 10 - 4 * 0.5 = 8, and 0.8 s of free fall is about 3.1 m.
  EXPECT_LT(ch.nodes[3]->transform().position().y, 8.0f - 3.f);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhichPairsReport) {
  Layers::SetLayerName(8, "Props");
  Layers::SetLayerName(9, "Ghosts");
  struct Case {
    const char* ball;
    const char* ground;
    bool ignore;
    bool reports;
  } cases[] = {
      {"Props", "Default", false, true},
      {"Props", "Default", true, false},
      {"Ghosts", "Ghosts", true, false},
      {"Ghosts", "Props", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.ball) + " on " + k.ground + (k.ignore ? " ignored" : " allowed"));
    // Wipes the pair ignored by the previous case. The names are lost with it, so they are set
    // again.
    Layers::Reset();
    Layers::SetLayerName(8, "Props");
    Layers::SetLayerName(9, "Ghosts");
    int lb = Layers::NameToLayer(k.ball), lg = Layers::NameToLayer(k.ground);
    Layers::IgnoreLayerCollision(lb, lg, k.ignore);
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    ground->SetLayer(lg);
    auto* gp = ground->AddComponent<ContactProbe>();
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.5f);
    ball->SetLayer(lb);
    auto* bp = ball->AddComponent<ContactProbe>();
    // The ball needs about 0.32 s to fall the 0.5 m to the ground. In these 0.8 s an ignored one
    // falls about 3 m, far below the 0.4 checked.
    Steps(40);
    EXPECT_EQ(bp->collisions.size(), k.reports ? 1u : 0u);
    EXPECT_EQ(gp->collisions.size(), k.reports ? 1u : 0u);
    EXPECT_EQ(ball->transform().position().y > 0.4f, k.reports) << "an ignored pair passes through";
    rt.DestroyImmediate(ground);
    rt.DestroyImmediate(ball);
  }
}

TEST_F(PhysicsTest, ChangesToFilteringTakeEffectForPairsAlreadyOverlapping) {
  Layers::SetLayerName(8, "Coins");
  Layers::IgnoreLayerCollision(8, 0);
  GameObject* trigger = Box("Zone", {0, 0, 0}, {2, 2, 2}, false, true);
  auto* zp = trigger->AddComponent<ContactProbe>();
  GameObject* coin = Ball("Coin", {0, 0, 0}, 0.3f);
  // Without gravity the coin stays in the zone, so each later entry can only come from a change of
  // the filter.
  coin->GetComponent<Rigidbody>()->useGravity = false;
  coin->SetLayer(8);
  Steps(5);
  EXPECT_TRUE(zp->triggers.empty());

  coin->SetLayer(0);  // now allowed, while already inside
  Steps(1);
  EXPECT_EQ(zp->triggers.size(), 1u);

  Layers::IgnoreLayerCollision(0, 0);  // the matrix itself
  // The steps between ignoring and allowing are needed: the pair has to be seen apart before it
  // can count as entering again.
  Steps(2);
  Layers::IgnoreLayerCollision(0, 0, false);
  Steps(1);
  EXPECT_EQ(zp->triggers.size(), 2u) << "separated by the filter, so entering again";

  auto* zc = trigger->GetComponent<Collider>();
  auto* cc = coin->GetComponent<Collider>();
  // The same cycle through the filter for a single pair of colliders, which works independently of
  // the layers.
  physics.IgnoreCollision(zc, cc);
  Steps(3);
  physics.IgnoreCollision(zc, cc, false);
  Steps(1);
  EXPECT_EQ(zp->triggers.size(), 3u);

  zc->SetIsTrigger(false);  // a solid box now: no more trigger entries
  Steps(3);
  EXPECT_EQ(zp->triggers.size(), 3u);
}

TEST_F(PhysicsTest, TriggerReportsEntryOncePerOverlap) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false, true);
  auto* zp = zone->AddComponent<ContactProbe>();
  GameObject* ball = Ball("Ball", {-3, 0, 0}, 0.25f);
  auto* bp = ball->AddComponent<ContactProbe>();
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({2, 0, 0});
  // 3 s at 2 m/s takes the ball from x = -3 to x = 3, past the zone's far side at 1.
  Steps(150);  // through the zone and out again
  EXPECT_GT(ball->transform().position().x, 2.f);
  rb->SetVelocity({-2, 0, 0});
  // Back by 2.4 m to about x = 0.6, which is inside the zone.
  Steps(60);   // back in and resting inside
  rb->SetVelocity({0, 0, 0});
  Steps(30);
  // One entry per pass; the 30 steps at rest inside add none, and both objects are told equally
  // often.
  ASSERT_EQ(zp->triggers.size(), 2u);
  ASSERT_EQ(bp->triggers.size(), 2u);
  EXPECT_TRUE(zp->triggers[0].isTrigger);
  EXPECT_TRUE(zp->triggers[0].thisIsTrigger);
  // The flags are seen from the receiver: for the zone "this" is the trigger and the ball the
  // other. The ball in turn reports no other Rigidbody, because the zone has none.
  EXPECT_FALSE(zp->triggers[0].otherIsTrigger);
  EXPECT_EQ(zp->triggers[0].otherInstanceId, ball->GetInstanceID());
  EXPECT_EQ(bp->triggers[0].otherRigidbody, nullptr);
  EXPECT_TRUE(zp->collisions.empty());
}

TEST_F(PhysicsTest, StaticColliderMovedByCodeStillMeetsTriggers) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, false, true);
  auto* zp = zone->AddComponent<ContactProbe>();
  GameObject* sign = Box("Sign", {5, 0, 0}, {1, 1, 1});
  Steps(2);
  for (int i = 0; i < 10; ++i) {
    // Neither object has a body. The boxes touch once their centres are 1 m apart, and the overlap
    // that deepens from there to x = 0 must count as a single entry.
    sign->transform().SetPosition({5 - 0.5f * (i + 1), 0, 0});  // as a tween would
    Steps(1);
  }
  EXPECT_EQ(zp->triggers.size(), 1u);
  // Two static solids never meet.
  GameObject* wall = Box("Wall", {0, 5, 0}, {1, 1, 1});
  auto* wp = wall->AddComponent<ContactProbe>();
  // The centres are 0.2 m apart, a deep overlap, and still nothing is reported.
  sign->transform().SetPosition({0, 5.2f, 0});
  Steps(3);
  EXPECT_TRUE(wp->collisions.empty());
}

TEST_F(PhysicsTest, ContactsGoToThisObjectThenTheOtherInAStableOrder) {
  std::vector<std::string> order;
  GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  ground->AddComponent<ContactProbe>()->order = &order;
  for (int i = 0; i < 3; ++i) {
    // A centre at 0.49 with a radius of 0.5 puts every ball 1 cm into the ground, so all contacts
    // begin in the same step and their order can be compared. The spacing of 2 keeps the balls
    // from touching each other.
    GameObject* b = Ball("Ball" + std::to_string(i), {i * 2.f, 0.49f, 0}, 0.5f);
    b->AddComponent<ContactProbe>()->order = &order;
  }
  Steps(2);
  // Delivery goes pair by pair: both sides of one contact are told before the next contact begins.
  std::vector<std::string> expected{"Ground<-Ball0", "Ball0<-Ground", "Ground<-Ball1",
                                    "Ball1<-Ground", "Ground<-Ball2", "Ball2<-Ground"};
  EXPECT_EQ(order, expected);
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndRelayerSafely) {
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  int calls = 0;
  for (int i = 0; i < 12; ++i) {
    // The height depends on i % 3: 0.45 already touches the ground, while 0.65 and 0.85 have to
    // fall first. So the balls that destroy themselves report before the others. At 1.5 apart the
    // balls do not touch each other.
    GameObject* b = Ball("Ball" + std::to_string(i), {i * 1.5f - 9, 0.45f + (i % 3) * 0.2f, 0}, 0.5f);
    auto* p = b->AddComponent<ContactProbe>();
    // b and i are captured by value because each round has its own; calls is captured by reference
    // and outlives the steps.
    p->onAny = [this, b, i, &calls](const Contact& c) {
      ++calls;
      if (i % 3 == 0) rt.DestroyImmediate(b);               // itself, at once
      else if (i % 3 == 1) rt.Destroy(c.gameObject);        // the ground, deferred
      else c.gameObject->SetLayer(5);                       // refilter mid-delivery
    };
  }
  Steps(30);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(rt.Find("Ground") == nullptr);
}

TEST_F(PhysicsTest, QueriesHonourMaskTriggersAndStartingInside) {
  Layers::SetLayerName(8, "Posts");
  // Along z the zone covers 1.5 to 2.5, Near 4.5 to 5.5 and Post 9.5 to 10.5; the distances below
  // follow from these faces.
  GameObject* near = Box("Near", {0, 0, 5}, {1, 1, 1});
  GameObject* post = Box("Post", {0, 0, 10}, {1, 1, 1});
  post->SetLayer(8);
  GameObject* zone = Box("Zone", {0, 0, 2}, {1, 1, 1}, false, true);
  (void)zone;
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject->name, "Zone") << "triggers are hit by default";
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, kAllLayers, TriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject->name, "Near");
  // Near's front face is at 4.5, and the normal points back towards the ray's origin.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, Layers::GetMask({"Posts"})));
  EXPECT_EQ(hit.gameObject, post);
  // The post's face at 9.5 lies beyond the length of 9.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, &hit, 9, Layers::GetMask({"Posts"}))) << "too short";
  // Starting inside Near: it is not hit, the post behind it is.
  ASSERT_TRUE(physics.Raycast({0, 0, 5}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, post);

  auto all = physics.RaycastAll({0, 0, -1}, {0, 0, 1});
  // The ray starts at z = -1, outside every box, and the hits come sorted by distance: zone, Near,
  // post.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject->name, "Zone");
  EXPECT_EQ(all[2].gameObject, post);

  // Moved since the last step: the query sees the new place.
  near->transform().SetPosition({0, 0, 20});
  ASSERT_TRUE(physics.Raycast({0, 0, 3}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject, post);

  // The sphere covers z from 1.4 to 10.6, which reaches the zone and the post; Near is now at 20.
  auto found = physics.OverlapSphere({0, 0, 6}, 4.6f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject()->name, "Post");
  EXPECT_EQ(found[1]->gameObject()->name, "Zone");
  // In the default layer only the zone is within reach, and ignoring triggers leaves that out too.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 6}, 4.6f, Layers::GetMask({"Default"}), TriggerInteraction::Ignore).size(),
            0u);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 6}, 4.6f, Layers::GetMask({"Posts"})).size(), 1u);

  // A radius of 1.6 at y = 2 reaches down to y = 0.4, just under the zone's top at 0.5.
  ASSERT_TRUE(physics.SphereCast({0, 2, 0}, 1.6f, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.gameObject->name, "Zone");
  ASSERT_TRUE(physics.CapsuleCast({0, -1, 0}, {0, 1, 0}, 0.4f, {0, 0, 1}, &hit, 100, Layers::GetMask({"Posts"})));
  EXPECT_EQ(hit.gameObject, post);
  // The post's face at 9.5 less the capsule's radius of 0.4.
  EXPECT_NEAR(hit.distance, 9.1f, 0.05f);
}

TEST_F(PhysicsTest, ChildColliderKeepsItsOwnLayerAndRidesOnTheBody) {
  Layers::SetLayerName(10, "RopeItemCollider");
  // Layer 10 collides with no layer, itself included, so the detector can be found by queries
  // while taking no part in contacts.
  for (int l = 0; l < kLayerCount; ++l) Layers::IgnoreLayerCollision(10, l);
  GameObject* node = Ball("Node", {0, 5, 0}, 0.2f);
  GameObject* detector = rt.CreateObject("Detector", &node->transform());
  detector->SetLayer(10);
  detector->AddComponent<SphereCollider>()->radius = 0.6f;
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Steps(100);
  // Held up by the detector's radius of 0.6 the node would rest at 0.6; it rests at its own radius
  // of 0.2.
  EXPECT_NEAR(node->transform().position().y, 0.2f, 0.05f) << "the detector does not hold the node up";
  auto found = physics.OverlapSphere({0, 0.2f, 0}, 0.1f, Layers::GetMask({"RopeItemCollider"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->gameObject(), detector);
  // The collider has no body on its own object and is attached to the one on its parent.
  EXPECT_EQ(found[0]->attachedRigidbody(), node->GetComponent<Rigidbody>());
}

// Runs a pile of boxes and returns every body's pose after every step.
std::vector<float> RunPile() {
  // Each run builds its own runtime and world, so nothing is carried over from one run to the
  // next.
  Runtime rt;
  PhysicsSystem physics(rt);
  GameObject* g = rt.CreateObject("Ground");
  g->transform().SetPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->size = {20, 1, 20};
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 30; ++i) {
    GameObject* o = rt.CreateObject("Box" + std::to_string(i));
    // The offsets and tilts differ from box to box so that the pile collapses with many contacts,
    // where a dependence on order would show.
    o->transform().SetPosition({(i % 5) * 0.3f, 1 + i * 0.6f, (i % 3) * 0.25f});
    o->transform().SetEulerAngles({i * 7.f, i * 13.f, 0});
    o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    o->AddComponent<Rigidbody>()->drag = 0.5f;
    boxes.push_back(o);
  }
  std::vector<float> trace;
  for (int s = 0; s < 150; ++s) {
    rt.Frame(kStep);
    for (auto* b : boxes) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      // Seven values per box, 30 boxes and 150 steps make 31500 floats. A differing index divided
      // by 210 gives the step, and the remainder divided by 7 gives the box.
      trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  return trace;
}

TEST(PhysicsDeterminism, SameInputsAreStepForStepIdentical) {
  std::vector<float> a = RunPile();
  std::vector<float> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // The size itself stands for "no difference". Values are compared exactly, without a tolerance.
  size_t firstDiff = a.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      firstDiff = i;
      break;
    }
  EXPECT_EQ(firstDiff, a.size()) << "runs differ from value " << firstDiff;
}

// Controller hits arrive through the ControllerHitHandler interface and not through the contact
// hooks, hence the second base.
class Handler : public ControllerHitHandler, public Component {
 public:
  std::vector<ControllerColliderHit> hits;
  void OnControllerColliderHit(const ControllerColliderHit& h) override { hits.push_back(h); }
};

TEST_F(PhysicsTest, CharacterControllerWalksStepsAndIsStopped) {
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  Box("Step", {3, 0.1f, 0}, {2, 0.2f, 4});   // low: stepped onto
  Box("Wall", {8, 1, 0}, {1, 2, 4});         // high: stops it
  GameObject* zone = Box("Zone", {6, 1.1f, 0}, {1, 2, 4}, false, true);  // clear of the ground
  auto* zp = zone->AddComponent<ContactProbe>();
  GameObject* hero = rt.CreateObject("Hero");
  hero->transform().SetPosition({0, 1.1f, 0});
  auto* cc = hero->AddComponent<CharacterController>();
  cc->radius = 0.4f;
  cc->height = 2;
  auto* handler = hero->AddComponent<Handler>();
  float vy = 0;
  for (int i = 0; i < 300; ++i) {
    // The controller has no Rigidbody, so the test adds up gravity itself. On the ground a small
    // downward speed keeps it pressed down, so that the next move meets the ground again.
    vy = cc->isGrounded() ? -1.f : vy - 9.81f * kStep;
    // Move takes a displacement, so the velocity is multiplied by the step. 300 steps at 2 m/s
    // would cover 12 m, more than enough to reach the wall.
    cc->Move(Vec3(2, vy, 0) * kStep);
    rt.Frame(kStep);
  }
  EXPECT_TRUE(cc->isGrounded());
  Vec3 p = hero->transform().position();
  // The wall's near face at 7.5 less the radius of 0.4 gives 7.1.
  EXPECT_NEAR(p.x, 8 - 0.5f - 0.4f, 0.1f) << "against the wall";
  EXPECT_NEAR(p.y, 1.0f, 0.1f) << "back on the ground after the step";
  EXPECT_TRUE(cc->collisionFlags() & kCollidedSides);
  bool metStep = false, metWall = false;
  for (auto& h : handler->hits) {
    metStep |= h.gameObject->name == "Step";
    metWall |= h.gameObject->name == "Wall";
  }
  EXPECT_TRUE(metStep);
  EXPECT_TRUE(metWall);
  ASSERT_EQ(zp->triggers.size(), 1u);
  EXPECT_EQ(zp->triggers[0].gameObject, hero);
  RaycastHit hit;
  // At x = 7.1 the ray passes beside the wall, which begins at 7.5, and comes down on the
  // controller.
  ASSERT_TRUE(physics.Raycast({p.x, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider, cc) << "queries find the controller";
}

TEST_F(PhysicsTest, CharacterControllerClimbsOnlySlopesWithinItsLimit) {
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{20, true}, {40, true}, {60, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.degrees);
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // A ramp rising along +x from x = 2.
    GameObject* ramp = Box("Ramp", {0, 0, 0}, {10, 0.2f, 4});
    float a = k.degrees * kDeg2Rad;
    ramp->transform().SetRotation(AngleAxis(k.degrees, {0, 0, 1}));
    // Puts the upper corner of the ramp's low end at (2, 0). That corner is (-5, 0.1) from the
    // centre before turning; turned by a it is (-5 cos a - 0.1 sin a, -5 sin a + 0.1 cos a), and
    // this position cancels it out.
    ramp->transform().SetPosition({2 + 5 * std::cos(a) + 0.1f * std::sin(a), 5 * std::sin(a) - 0.1f * std::cos(a), 0});
    GameObject* hero = rt.CreateObject("Hero");
    hero->transform().SetPosition({0, 1.05f, 0});
    auto* cc = hero->AddComponent<CharacterController>();
    cc->radius = 0.4f;
    float vy = 0;
    for (int i = 0; i < 200; ++i) {
      vy = cc->isGrounded() ? -1.f : vy - 9.81f * kStep;
      cc->Move(Vec3(2, vy, 0) * kStep);
      rt.Frame(kStep);
    }
    // The hero starts at 1.05, so a height above 2 means that it climbed about a metre of ramp.
    EXPECT_EQ(hero->transform().position().y > 2.f, k.climbs) << hero->transform().position().y;
    rt.DestroyImmediate(ground);
    rt.DestroyImmediate(ramp);
    rt.DestroyImmediate(hero);
  }
}

class Pressable : public Component, public PointerHandler {
 public:
  int clicks = 0;
  void OnPointerClick(const PointerEvent&) override { ++clicks; }
  Component* handlerComponent() override { return this; }
};

TEST_F(PhysicsTest, PressesOnCollidersReachTheirComponents) {
  GameObject* post = Box("Post", {1, 0, 5}, {1, 1, 1});
  auto* pr = post->AddComponent<Pressable>();
  GameObject* shield = Box("Shield", {-1, 0, 2}, {1, 1, 1});
  shield->SetLayer(2);  // "Ignore Raycast": presses go through it
  auto* sp = shield->AddComponent<Pressable>();
  // A camera at the origin looking along +z; x on screen maps to x in the world.
  physics.SetScreenRay([](Vec2 s, Vec3& o, Vec3& d) {
    // 325 maps to x = 1, where the post is, 125 to x = -1, where the shield is, and 25 to x = -2,
    // where there is nothing.
    o = {(s.x - 225) / 100, 0, 0};
    d = {0, 0, 1};
    return true;
  });
  for (float x : {325.f, 125.f, 25.f}) {
    // Press and release are queued together, and one frame turns them into a click.
    rt.input.QueuePointerDown({x, 400});
    rt.input.QueuePointerUp({x, 400});
    rt.Frame(kStep);
  }
  EXPECT_EQ(pr->clicks, 1);
  EXPECT_EQ(sp->clicks, 0);
}

TEST_F(PhysicsTest, SceneLoadMakesANewWorldAndKeepsSurvivors) {
  rt.RegisterScene("A", [this](Runtime&) {
    Box("GroundA", {0, -0.5f, 0}, {10, 1, 10});
    return true;
  });
  rt.RegisterScene("B", [this](Runtime&) {
    Box("GroundB", {0, -5.5f, 0}, {10, 1, 10});
    return true;
  });
  rt.LoadScene("A");
  // Created after scene A has been loaded, so that DontDestroyOnLoad is what carries it into scene
  // B.
  GameObject* keeper = Ball("Keeper", {0, 2, 0}, 0.5f);
  rt.DontDestroyOnLoad(keeper);
  auto* kp = keeper->AddComponent<ContactProbe>();
  Steps(60);
  EXPECT_NEAR(keeper->transform().position().y, 0.5f, 0.05f);
  ASSERT_EQ(kp->collisions.size(), 1u);
  rt.LoadScene("B");
  Steps(80);
  // GroundB's top is at -5, plus the radius of 0.5. The fall of 5 m takes about 1 s of the 1.6 s
  // run.
  EXPECT_NEAR(keeper->transform().position().y, -4.5f, 0.05f) << "fell onto the new scene's ground";
  ASSERT_EQ(kp->collisions.size(), 2u);
  EXPECT_EQ(kp->collisions[1].gameObject->name, "GroundB");
}

TEST_F(PhysicsTest, FieldsAreReflectedForTemplates) {
  const TypeInfo* rbType = TypeRegistry::Get().Find("Rigidbody");
  ASSERT_NE(rbType, nullptr);
  for (const char* f : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"})
    EXPECT_NE(rbType->FindField(f), nullptr) << f;
  const TypeInfo* cap = TypeRegistry::Get().Find("CapsuleCollider");
  ASSERT_NE(cap, nullptr);
  std::vector<std::string> names;
  for (auto* f : cap->AllFields()) names.push_back(f->name);
  // Compares the order as well as the names.
  EXPECT_EQ(names, (std::vector<std::string>{"center", "isTrigger", "radius", "height", "direction"}));
  const TypeInfo* cj = TypeRegistry::Get().Find("CharacterJoint");
  ASSERT_NE(cj, nullptr);
  EXPECT_NE(cj->FindField("connectedBody"), nullptr);
  EXPECT_NE(cj->FindField("swing1Limit"), nullptr);
}

TEST_F(PhysicsTest, LayerNamesAndMasks) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::NameToLayer("UI"), 5);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_FALSE(Layers::SetLayerName(4, "Mine")) << "built-in";
  EXPECT_TRUE(Layers::SetLayerName(12, "Rope"));
  EXPECT_FALSE(Layers::SetLayerName(13, "Rope")) << "names are unique";
  EXPECT_EQ(Layers::LayerToName(12), "Rope");
  // An unknown name adds no bit, so the mask is 1 + 4096.
  EXPECT_EQ(Layers::GetMask({"Default", "Rope", "Unknown"}), (1u << 0) | (1u << 12));
  Layers::IgnoreLayerCollision(12, 3);
  EXPECT_TRUE(Layers::GetIgnoreLayerCollision(3, 12)) << "symmetric";
  EXPECT_FALSE(Layers::GetIgnoreLayerCollision(12, 12));
  EXPECT_TRUE(Tags::Has("Player"));
  EXPECT_FALSE(Tags::Has("Coin"));
  EXPECT_TRUE(Tags::Add("Coin"));
  EXPECT_TRUE(Tags::Has("Coin"));
  // The fixture resets only the layers, so the added tag has to be removed here.
  Tags::Reset();
}

TEST_F(PhysicsTest, TemplatesNameLayersThroughTheTable) {
  // The name must be in the table before the template that uses it is instantiated.
  Layers::SetLayerName(9, "Coins");
  std::string err;
  auto tpl = Template::Parse(R"({"name": "Coin", "layer": "Coins",
      "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
                     {"type": "Rigidbody", "mass": 2, "isKinematic": true, "constraints": 8}]})",
                             "coin.json", &err);
  ASSERT_TRUE(tpl) << err;
  std::vector<std::string> errors;
  GameObject* coin = tpl->Instantiate(rt, nullptr, &errors);
  ASSERT_NE(coin, nullptr);
  // errors.front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(coin->layer(), 9);
  auto* sc = coin->GetComponent<SphereCollider>();
  EXPECT_TRUE(sc->isTrigger());
  EXPECT_EQ(sc->radius, 0.25f);
  auto* rb = coin->GetComponent<Rigidbody>();
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, kFreezePositionZ);
  // No frame has run since Instantiate, so the collider can be queried as soon as it has been
  // created.
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.1f, Layers::GetMask({"Coins"})).size(), 1u);
}

TEST_F(PhysicsTest, DebugLinesOutlineEveryCollider) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  Ball("Ball", {0, 3, 0}, 0.5f);
  Box("Zone", {3, 0, 0}, {1, 1, 1}, false, true);
  // Called without a single step, so the outlines do not depend on the simulation having run.
  auto lines = physics.DebugLines();
  int green = 0, yellow = 0, magenta = 0;
  for (auto& l : lines) {
    // The three colour tests exclude one another, so no line is counted twice. A box has 12 edges,
    // which gives the minimum for green and for magenta.
    if (l.color.g > 0.8f && l.color.r < 0.5f) ++green;
    if (l.color.r > 0.9f && l.color.g > 0.8f && l.color.b < 0.5f) ++yellow;
    if (l.color.r > 0.9f && l.color.g < 0.5f) ++magenta;
  }
  EXPECT_GE(green, 12);
  EXPECT_GE(magenta, 12);
  EXPECT_GT(yellow, 0);
}

}  // namespace

TEST_F(PhysicsTest, ASweptBodyStopsOnAThinFloorItWouldOtherwiseCross) {
  // 60 u/s is 1.2 u a step: more than the ball and the floor together.
  for (bool swept : {false, true}) {
    Runtime r;
    PhysicsSystem p{r};
    GameObject* floor = r.CreateObject("Floor");
    floor->AddComponent<BoxCollider>()->size = {10, 0.2f, 10};
    GameObject* ball = r.CreateObject("Ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->continuousCollision = swept;
    rb->useGravity = false;
    r.Frame(kStep);
    rb->SetVelocity({0, -60, 0});
    for (int i = 0; i < 10; ++i) r.Frame(kStep);
    if (swept)
      EXPECT_GT(ball->transform().position().y, -0.1f) << "stopped on the floor";
    else
      EXPECT_LT(ball->transform().position().y, -2.f) << "tunnelled through";
  }
}

// A fresh physics world starts the step count afresh: the part of a step
// that had gone by before it is dropped, so what plays in the new world
// steps at the same frames whatever ran before (a level's play does not
// depend on the levels played before it in the same process).
TEST_F(PhysicsTest, AFreshWorldStartsTheStepCountAfresh) {
  struct Case {
    bool fresh;
    int stepsAfter;
  };
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    Runtime r;
    PhysicsSystem p{r};
    GameObject* o = r.CreateObject("Ball");
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* body = o->AddComponent<Rigidbody>();
    r.Frame(0.015f);  // three quarters of a step: none yet
    ASSERT_FLOAT_EQ(body->velocity().y, 0);
    if (c.fresh) p.SceneUnloading("next level");
    r.Frame(0.01f);
    EXPECT_EQ(body->velocity().y < 0 ? 1 : 0, c.stepsAfter) << (c.fresh ? "after a fresh world" : "same world");
    r.Shutdown();
  }
}
