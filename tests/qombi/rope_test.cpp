// Ropes on the real physics: how many nodes a length gives, cuts at the top
// and in the middle, a second cut above, a target held by two ropes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/layers.h"
#include "qombi/rescue/rope.h"
#include "qombi_scene.h"

using namespace qombi;
using namespace qombi::rescue;
using engine::GameObject;
using engine::Vec3;

namespace {

// Counts releases of the prop it sits on.
struct CountingConnector : RopeConnector {
  int released = 0;
  void OnReleaseFromRope() override { ++released; }
};

struct RopeScene : QombiScene {
  GameObject* Anchor(const char* name, Vec3 p) {
    GameObject* a = rt.CreateObject(name);
    a->transform().SetPosition(p);
    auto* rb = a->AddComponent<engine::Rigidbody>();
    rb->isKinematic = true;
    a->AddComponent<engine::CharacterJoint>();
    return a;
  }
  // A prop under a holder object, with the connector beside it.
  GameObject* Prop(Vec3 p, CountingConnector** conn) {
    GameObject* holder = rt.CreateObject("Holder");
    GameObject* prop = rt.CreateObject("Prop", &holder->transform());
    prop->transform().SetPosition(p);
    prop->AddComponent<engine::Rigidbody>();
    GameObject* c = rt.CreateObject("Connector", &holder->transform());
    *conn = c->AddComponent<CountingConnector>();
    return prop;
  }
  Rope* MakeRope(GameObject* anchor, GameObject* target) {
    GameObject* o = rt.CreateObject("Rope");
    auto* r = o->AddComponent<Rope>();
    r->m_fixTransform = &anchor->transform();
    r->m_targetTransform = &target->transform();
    r->m_linkedType = Rope::LinkedType::FallableObject;
    return r;
  }
};

}  // namespace

TEST(RopeNodes, HalfUnitSpacingTruncated) {
  struct Case {
    float length;
    int nodes;
  } cases[] = {{3.2f, 6}, {0.4f, 0}, {0.5f, 1}, {3.0f, 6}, {1.5f, 3}, {7.99f, 15}, {0, 0}};
  for (auto c : cases) {
    EXPECT_EQ(Rope::NodeCount({0, 0, 0}, {0, c.length, 0}), c.nodes) << c.length;
    EXPECT_EQ(Rope::NodeCount({1, 2, 0}, Vec3{1, 2, 0} + glm::normalize(Vec3{3, -4, 0}) * c.length), c.nodes)
        << c.length << " on a slant";
  }
}

TEST_F(RopeScene, ChainFromTargetTowardsAnchorAndHowItIsDrawn) {
  CountingConnector* conn = nullptr;
  GameObject* prop = Prop({0, 0, 0}, &conn);
  GameObject* anchor = Anchor("Anchor", {0, 3.2f, 0});
  Rope* r = MakeRope(anchor, prop);
  Frames(1);
  ASSERT_TRUE(r->Built());
  ASSERT_EQ(r->lstRopeItemTransform.size(), 6u);
  // Index 0 is next to the anchor, the last next to the target, 0.5 apart.
  for (int i = 0; i < 6; ++i) {
    float y = 0.5f * static_cast<float>(6 - i);
    EXPECT_NEAR(r->lstRopeItemTransform[static_cast<size_t>(i)]->position().y, y, 0.05f) << i;
  }
  EXPECT_EQ(conn->RestRopeCount(), 1);
  // Whole: anchor, six nodes, target.
  EXPECT_EQ(r->lstPoint.size(), 8u);
  // A rope shorter than the spacing has no node to cut: the anchor holds
  // the target itself.
  CountingConnector* conn2 = nullptr;
  GameObject* prop2 = Prop({5, 0, 0}, &conn2);
  Rope* shortRope = MakeRope(Anchor("Near", {5, 0.4f, 0}), prop2);
  Frames(1);
  EXPECT_TRUE(shortRope->lstRopeItemTransform.empty());
  EXPECT_EQ(shortRope->lstPoint.size(), 2u);
  Frames(60);
  EXPECT_NEAR(prop2->transform().position().y, 0, 0.1f) << "held by the anchor's joint";
}

TEST_F(RopeScene, CutAtTheTopDropsTheWholeChainWithTheTarget) {
  CountingConnector* conn = nullptr;
  GameObject* prop = Prop({0, 0, 0}, &conn);
  Rope* r = MakeRope(Anchor("Anchor", {0, 3.2f, 0}), prop);
  Frames(2);
  engine::Transform* top = r->lstRopeItemTransform.front();
  r->SliceRope(top);
  EXPECT_TRUE(r->bSliced);
  EXPECT_TRUE(r->lstRopeItemTransform.empty());
  EXPECT_EQ(conn->released, 1);
  ASSERT_EQ(conn->lstFallRopeComp.size(), 1u);
  FallingRope* piece = conn->lstFallRopeComp[0].get();
  ASSERT_TRUE(piece);
  EXPECT_TRUE(piece->bHasTarget);
  EXPECT_EQ(piece->lst.size(), 7u) << "six nodes and the target";
  Frames(1);
  EXPECT_TRUE(r->lstPoint.empty()) << "the anchor lost its joint: nothing is drawn";
  float y0 = prop->transform().position().y;
  Frames(30);
  EXPECT_LT(prop->transform().position().y, y0 - 1) << "the target falls with the chain";
  // Cutting a node that is no longer in the rope is only logged.
  r->SliceRope(top);
  EXPECT_TRUE(engine::Log::Contains("这是个啥情况....."));
}

// A prop that breaks and goes while a rope still holds it (a bucket in a
// fire): the rope draws no more, and a later cut drops only its nodes.
TEST_F(RopeScene, ATargetGoneWhileTiedLeavesTheRopeWithoutIt) {
  CountingConnector* conn = nullptr;
  GameObject* prop = Prop({0, 0, 0}, &conn);
  Rope* r = MakeRope(Anchor("Anchor", {0, 3.2f, 0}), prop);
  Frames(2);
  ASSERT_EQ(r->lstRopeItemTransform.size(), 6u);
  rt.Destroy(prop->transform().parent()->gameObject());
  Frames(2);
  EXPECT_EQ(r->Target(), nullptr);
  EXPECT_TRUE(r->lstPoint.empty());
  r->SliceRope(r->lstRopeItemTransform[3]);
  EXPECT_TRUE(r->bSliced);
  EXPECT_EQ(r->lstRopeItemTransform.size(), 3u);
  Frames(2);
  bool piece = false;
  for (auto* f : rt.FindAll<FallingRope>()) {
    piece = true;
    EXPECT_FALSE(f->bHasTarget);
    EXPECT_EQ(f->lst.size(), 3u) << "the three nodes below the cut, no target";
  }
  EXPECT_TRUE(piece);
}

TEST_F(RopeScene, MiddleCutThenASecondCutAbove) {
  CountingConnector* conn = nullptr;
  GameObject* prop = Prop({0, 0, 0}, &conn);
  Rope* r = MakeRope(Anchor("Anchor", {0, 4.0f, 0}), prop);  // 8 nodes
  Frames(2);
  ASSERT_EQ(r->lstRopeItemTransform.size(), 8u);
  r->SliceRope(r->lstRopeItemTransform[5]);
  EXPECT_EQ(r->lstRopeItemTransform.size(), 5u);
  EXPECT_EQ(conn->released, 1);
  Frames(1);
  EXPECT_EQ(r->lstPoint.size(), 6u) << "anchor and the five nodes left";
  // The second cut drops more nodes as a piece that holds nothing and
  // belongs to no connector.
  r->SliceRope(r->lstRopeItemTransform[2]);
  EXPECT_EQ(r->lstRopeItemTransform.size(), 2u);
  EXPECT_EQ(conn->lstFallRopeComp.size(), 1u);
  EXPECT_EQ(conn->released, 1);
  std::vector<FallingRope*> pieces;
  for (auto* f : rt.FindAll<FallingRope>()) pieces.push_back(f);
  ASSERT_EQ(pieces.size(), 2u);
  int withTarget = 0;
  for (auto* f : pieces) withTarget += f->bHasTarget;
  EXPECT_EQ(withTarget, 1);
}

TEST_F(RopeScene, TwoRopesReleaseTheirTargetOnce) {
  CountingConnector* conn = nullptr;
  GameObject* prop = Prop({0, 0, 0}, &conn);
  Rope* a = MakeRope(Anchor("A", {-2, 3, 0}), prop);
  Rope* b = MakeRope(Anchor("B", {2, 3, 0}), prop);
  Frames(2);
  EXPECT_EQ(conn->RestRopeCount(), 2);
  a->SliceRope(a->lstRopeItemTransform[2]);
  EXPECT_EQ(conn->RestRopeCount(), 1);
  EXPECT_EQ(conn->released, 0);
  Frames(30);
  EXPECT_GT(prop->transform().position().y, -1.5f) << "still hanging on the other rope";
  b->SliceRope(b->lstRopeItemTransform[2]);
  EXPECT_EQ(conn->released, 1);
  // The upper parts cut again change nothing for the connector.
  a->SliceRope(a->lstRopeItemTransform[0]);
  b->SliceRope(b->lstRopeItemTransform[0]);
  EXPECT_EQ(conn->released, 1);
  EXPECT_EQ(conn->RestRopeCount(), 0);
}
