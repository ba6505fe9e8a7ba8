// Layers, the collision matrix and contact dispatch of the QOMBI games.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/runtime.h"
#include "qombi/collision.h"
#include "qombi/layers.h"

using namespace qombi;
using engine::GameObject;

namespace {

struct Call {
  std::string rule, first, second;
  bool trigger;
};
std::vector<Call> g_calls;

template <int N>
void Rec(GameObject* a, GameObject* b, bool t) {
  g_calls.push_back({"rule" + std::to_string(N), a->name, b->name, t});
}

struct QombiPhysics : ::testing::Test {
  void SetUp() override {
    engine::Layers::Reset();
    engine::Log::ClearCapture();
    g_calls.clear();
  }
  void TearDown() override {
    QuickCollision::instance().Clean();
    engine::Layers::Reset();
  }
  engine::Runtime rt;
  engine::PhysicsSystem physics{rt};
  GameObject* On(const std::string& name, int layer) {
    GameObject* o = rt.CreateObject(name);
    o->SetLayer(layer);
    return o;
  }
};

}  // namespace

TEST_F(QombiPhysics, OpenAndCloseRefuseBeforeTheFirstReset) {
  if (PhySetting::layers) GTEST_SKIP() << "another test initialised the layers first";
  EXPECT_THROW(PhySetting::Open("Ground", "Ground"), std::logic_error);
  EXPECT_THROW(PhySetting::Close("Ground", "Ground"), std::logic_error);
}

TEST_F(QombiPhysics, TheMatrixCellByCell) {
  // Start from "everything collides" so that every cell the reset leaves
  // open was opened by it.
  PhySetting::ResetLayers([] {});
  EXPECT_TRUE(engine::Log::Contains("============ResetLayers Called!==================="));
  const std::vector<std::string> names = {"Default",  "RopeItemCollider", "RopeNode", "PlayerModel",
                                          "Ground",   "Enemy",            "LinkPoint", "DeadZone",
                                          "Animal",   "Damaged",          "Middle"};
  // Rows and columns in the order above; 1 = the two collide.
  const int expect[11][11] = {
      // Def RIC RN PM Gr En LP DZ An Dm Mi
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // Default
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // RopeItemCollider
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // RopeNode
      {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1},  // PlayerModel
      {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // Ground
      {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1},  // Enemy
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // LinkPoint
      {0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1},  // DeadZone
      {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1},  // Animal
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // Damaged
      {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1},  // Middle
  };
  std::map<std::string, int> numbers = {{"Default", 0},   {"RopeItemCollider", 6}, {"RopeNode", 7},
                                        {"PlayerModel", 8}, {"Ground", 9},         {"Enemy", 10},
                                        {"LinkPoint", 11}, {"DeadZone", 12},       {"Animal", 13},
                                        {"Damaged", 14},   {"Middle", 15}};
  for (const auto& [n, l] : numbers) EXPECT_EQ(PhySetting::GetLayer(n), l) << n;
  EXPECT_EQ(engine::Layers::NameToLayer("Trail"), 16);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) {
      int a = numbers[names[r]], b = numbers[names[c]];
      EXPECT_EQ(!engine::Layers::GetIgnoreLayerCollision(a, b), expect[r][c] == 1) << names[r] << " × " << names[c];
    }
  // Layers outside the eleven keep the engine's default.
  EXPECT_FALSE(engine::Layers::GetIgnoreLayerCollision(16, 9));
  EXPECT_FALSE(engine::Layers::GetIgnoreLayerCollision(1, 2));
  // A second reset gives the same matrix, after changes in between.
  PhySetting::Open("Enemy", "Enemy");
  PhySetting::ResetLayers([] {});
  EXPECT_TRUE(engine::Layers::GetIgnoreLayerCollision(10, 10));
}

TEST_F(QombiPhysics, MatchCallsTheRuleInItsOwnOrderOrLogsWhyNot) {
  PhySetting::ResetLayers([] {});
  QuickCollision& q = QuickCollision::instance();
  q.Clean();
  // Rows: 12 (DeadZone) with a rule for 8; 15 (Middle) with a rule for 15;
  // 9 (Ground) with rules for 7 and 11. 8 has an empty row.
  q.Set(12, 8, &Rec<1>);
  q.Set(15, 15, &Rec<2>);
  q.Set(9, 7, &Rec<3>);
  q.Set(9, 11, &Rec<4>);
  q.items[8] = std::make_unique<QuickCollision::Item>();
  GameObject* bullet = On("bullet", 12);
  GameObject* hero = On("hero", 8);
  GameObject* springA = On("springA", 15);
  GameObject* springB = On("springB", 15);
  GameObject* wall = On("wall", 9);
  GameObject* node = On("node", 7);
  GameObject* anim = On("dog", 13);
  GameObject* rc = On("detector", 6);
  GameObject* high = On("high", 21);

  struct Case {
    GameObject *a, *b;
    bool trigger;
    const char* rule;  // "" for none
    const char* first;
    const char* log;
  } cases[] = {
      // both rows, A's slot: as given
      {bullet, hero, true, "rule1", "bullet", nullptr},
      // both rows, only B's slot: swapped into the rule's order
      {hero, bullet, true, "rule1", "bullet", nullptr},
      // same layer: the order of the report
      {springB, springA, false, "rule2", "springB", nullptr},
      // both rows, no slot either way
      {hero, springA, false, "", "", "[case1]## name:hero layer1:8 和 name2:springA layer2:15 都没有注册 action. isTrigger:False"},
      // only A's row: its slot, or the case-2 log
      {wall, node, false, "rule3", "wall", nullptr},
      {wall, anim, false, "", "", "[case2]## name:wall layer1:9 和 name2:dog layer2:13 没有注册 action"},
      // only B's row: swapped back, or the case-3 log
      {node, wall, false, "rule3", "wall", nullptr},
      {rc, wall, true, "", "", "[case3]## name:detector layer1:6 和 name2:wall layer2:9 没有注册 action"},
      // neither row
      {node, anim, false, "", "", "name:node layer1:7 和 name2:dog layer2:13 都没有注册 item"},
      // a layer past the table has no row and no slot
      {high, node, false, "", "", "name:high layer1:21 和 name2:node layer2:7 都没有注册 item"},
      {wall, high, false, "", "", "[case2]## name:wall layer1:9 和 name2:high layer2:21 没有注册 action"},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    engine::Log::ClearCapture();
    q.Match(c.a, c.b, c.trigger);
    SCOPED_TRACE(c.a->name + " with " + c.b->name);
    if (*c.rule) {
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].rule, c.rule);
      EXPECT_EQ(g_calls[0].first, c.first);
      EXPECT_EQ(g_calls[0].second, g_calls[0].first == c.a->name ? c.b->name : c.a->name);
      EXPECT_EQ(g_calls[0].trigger, c.trigger);
    } else {
      EXPECT_TRUE(g_calls.empty());
      EXPECT_TRUE(engine::Log::Contains(c.log)) << c.log;
    }
  }
}

TEST_F(QombiPhysics, RegistrationsFillTheirRowsOnly) {
  PhySetting::ResetLayers([] { QuickCollision::instance().RegistGame1(); });
  QuickCollision& q = QuickCollision::instance();
  std::vector<int> rows;
  int slots = 0;
  for (int l = 0; l < QuickCollision::MaxLayerCount; ++l)
    if (q.items[static_cast<size_t>(l)]) {
      rows.push_back(l);
      for (auto r : q.items[static_cast<size_t>(l)]->actions) slots += r != nullptr;
    }
  EXPECT_EQ(rows, (std::vector<int>{0, 8, 9, 10, 12, 13, 15}));
  EXPECT_EQ(slots, 21);
  q.RegistGame2();
  rows.clear();
  slots = 0;
  for (int l = 0; l < QuickCollision::MaxLayerCount; ++l)
    if (q.items[static_cast<size_t>(l)]) {
      rows.push_back(l);
      for (auto r : q.items[static_cast<size_t>(l)]->actions) slots += r != nullptr;
    }
  EXPECT_EQ(rows, (std::vector<int>{9, 12, 15}));
  // The eight rules of the table and the hand-over of a shot to the runner.
  EXPECT_EQ(slots, 9);
  // The run game has no hero row: a hero on the ground is only logged.
  GameObject* hero = On("runner", 8);
  GameObject* ground = On("road", 9);
  engine::Log::ClearCapture();
  q.Match(hero, ground, false);
  EXPECT_TRUE(engine::Log::Contains("[case3]## name:runner layer1:8"));
}

TEST(CPair, OrderFreeEqualityAndTheHashOfThePair) {
  CPair a(5, 9), b(9, 5);
  EXPECT_EQ(a.bigId, 9);
  EXPECT_EQ(a.smallId, 5);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.Hash(), (9 * 397) ^ 5);
  // 32-bit wrap-around of the multiplication.
  CPair big(0x7fffffff, 1);
  EXPECT_EQ(big.Hash(), static_cast<int32_t>(0x7fffffffu * 397u) ^ 1);
  EXPECT_FALSE(CPair(1, 2) == CPair(1, 3));
}

TEST_F(QombiPhysics, OneDispatchPerPairPerPhysicsStep) {
  PhySetting::ResetLayers([] {});
  QuickCollision& q = QuickCollision::instance();
  q.Clean();
  q.Set(9, 9, &Rec<1>);
  q.Set(12, 8, &Rec<2>);
  GameObject* mgrObj = rt.CreateObject("CollisionMgr");
  auto* mgr = mgrObj->AddComponent<CollisionMgr>();
  ASSERT_EQ(CollisionMgr::instance, mgr);

  // Two falling boxes on "Ground" that both carry the component land on a
  // floor that carries it too: each contact is reported by both sides, and
  // each pair runs its rule once.
  GameObject* floor = On("floor", 9);
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->size = {20, 1, 20};
  floor->AddComponent<MyCollisionComp>();
  GameObject* box = On("box", 9);
  box->transform().SetPosition({0, 1, 0});
  box->AddComponent<engine::BoxCollider>();
  box->AddComponent<engine::Rigidbody>();
  box->AddComponent<MyCollisionComp>();
  // A bullet (trigger) over the hero: trigger and solid in the same step
  // between the same two objects go out once, whichever came first.
  GameObject* hero = On("hero", 8);
  hero->transform().SetPosition({5, 1, 0});
  hero->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  hero->AddComponent<MyCollisionComp>();
  GameObject* bullet = On("bullet", 12);
  bullet->transform().SetPosition({5, 3, 0});
  auto* bc = bullet->AddComponent<engine::SphereCollider>();
  bc->radius = 0.5f;
  bc->SetIsTrigger(true);
  bullet->AddComponent<engine::Rigidbody>()->useGravity = true;
  bullet->AddComponent<MyCollisionComp>();

  for (int i = 0; i < 100; ++i) rt.Frame(engine::Time::kFixedStep);
  int floorBox = 0, bulletHero = 0;
  for (const auto& c : g_calls) {
    if (c.rule == "rule1") ++floorBox;
    if (c.rule == "rule2") {
      ++bulletHero;
      EXPECT_EQ(c.first, "bullet");
      EXPECT_TRUE(c.trigger);
    }
  }
  EXPECT_EQ(floorBox, 1);
  EXPECT_EQ(bulletHero, 1);
  EXPECT_GE(mgr->iFixedCount, 100);

  // Within one step the pair set drops repeats; the next step starts afresh.
  g_calls.clear();
  mgr->FixedUpdate();
  mgr->Report(floor, box, false);
  mgr->Report(box, floor, false);
  mgr->Report(box, floor, true);
  EXPECT_EQ(g_calls.size(), 1u);
  mgr->FixedUpdate();
  mgr->Report(box, floor, false);
  EXPECT_EQ(g_calls.size(), 2u);
}
