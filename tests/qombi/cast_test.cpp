// The living cast of the rescue game: the rules' pair finders, the shots'
// sweep and axes, the crocodile's reach, lures held by weak references and
// the once-only report of a bad ground value.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "qombi/collision.h"
#include "qombi/layers.h"
#include "qombi/rescue/animals.h"
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/enemies.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/rules.h"

using namespace qombi;
using namespace qombi::rescue;
using engine::GameObject;
using engine::Vec3;

namespace {

struct Met {
  std::string first, second;
  bool trigger;
};
std::vector<Met> g_met;
void Record(GameObject* a, GameObject* b, bool t) { g_met.push_back({a->name, b->name, t}); }

struct Cast : ::testing::Test {
  void SetUp() override {
    engine::Layers::Reset();
    engine::Log::ClearCapture();
    PhySetting::ResetLayers([] {});
    g_met.clear();
    rt.CreateObject("CollisionMgr")->AddComponent<CollisionMgr>();
  }
  void TearDown() override {
    QuickCollision::instance().Clean();
    rt.Shutdown();
    engine::Layers::Reset();
  }
  GameObject* Tagged(const char* name, const char* tag, const char* layer = LayerNames::Animal) {
    GameObject* o = rt.CreateObject(name);
    o->tag = tag;
    o->SetLayer(PhySetting::GetLayer(layer));
    return o;
  }
  GameObject* Box(const char* name, const char* layer, Vec3 p, Vec3 size) {
    GameObject* o = rt.CreateObject(name);
    o->SetLayer(PhySetting::GetLayer(layer));
    o->transform().SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->size = size;
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(engine::Time::kFixedStep);
  }
  engine::Runtime rt;
  engine::PhysicsSystem physics{rt};
};

}  // namespace

TEST_F(Cast, PairFindersTakeEitherOrder) {
  GameObject* dog = Tagged("dog", TagNames::Dog);
  GameObject* croc = Tagged("croc", TagNames::Crocoidle);
  GameObject* bear = Tagged("bear", TagNames::Bear);
  GameObject* tiger = Tagged("tiger", TagNames::Tiger);
  GameObject* tiger2 = Tagged("tiger2", TagNames::Tiger);
  struct Case {
    GameObject* (*finder)(GameObject*, GameObject*);
    GameObject *a, *b, *expect;
  } cases[] = {
      {&AnimalWithAnimal::Dog_Crocodile, dog, croc, dog},   {&AnimalWithAnimal::Dog_Crocodile, croc, dog, dog},
      {&AnimalWithAnimal::Dog_Crocodile, dog, bear, nullptr}, {&AnimalWithAnimal::Bear_Crocodile, croc, bear, bear},
      {&AnimalWithAnimal::Dog_Bear, bear, dog, dog},        {&AnimalWithAnimal::Dog_Bear, dog, dog, nullptr},
      {&AnimalWithAnimal::FindTiger, bear, tiger, tiger},    {&AnimalWithAnimal::FindTiger, tiger, dog, tiger},
      {&AnimalWithAnimal::FindTiger, tiger, tiger2, nullptr}, {&AnimalWithAnimal::FindTiger, dog, bear, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.finder(c.a, c.b), c.expect) << c.a->name << " / " << c.b->name;
}

TEST_F(Cast, CannonBallKeepsTheLargerAxisUnscaled) {
  struct Case {
    Vec3 dir, expect;
  } cases[] = {
      {{0.8f, 0.6f, 0}, {0.8f, 0, 0}},  {{0.6f, 0.8f, 0}, {0, 0.8f, 0}}, {{-0.8f, 0.6f, 0}, {-0.8f, 0, 0}},
      {{0.3f, -0.9f, 0}, {0, -0.9f, 0}}, {{0.5f, 0.5f, 0}, {0, 0.5f, 0}},  // a tie zeroes x
  };
  for (const auto& c : cases) {
    auto* b = Tagged("ball", TagNames::CannoBullet, LayerNames::DeadZone)->AddComponent<CannoBullet>();
    b->Shoot(c.dir, CannoBullet::kDefaultSpeed);
    EXPECT_FLOAT_EQ(b->Dir().x, c.expect.x);
    EXPECT_FLOAT_EQ(b->Dir().y, c.expect.y);
    EXPECT_FLOAT_EQ(b->Speed(), 60);
  }
}

TEST_F(Cast, AFastShotMeetsAThinTargetBetweenTwoStepsOnce) {
  QuickCollision::instance().Set(PhySetting::GetLayer(LayerNames::DeadZone), PhySetting::GetLayer(LayerNames::Enemy),
                                 &Record);
  QuickCollision::instance().Set(PhySetting::GetLayer(LayerNames::DeadZone),
                                 PhySetting::GetLayer(LayerNames::Ground), &Record);
  // 30 units a step across a target 0.2 wide: no step ends inside it.
  Box("target", LayerNames::Enemy, {10, 0, 0}, {0.2f, 2, 1});
  Box("wall", LayerNames::Ground, {20, 0, 0}, {0.2f, 4, 1});
  GameObject* o = Tagged("shot", TagNames::Bullet_1, LayerNames::DeadZone);
  auto* b = o->AddComponent<EnemyBullet>();
  b->SetSpeed(1500);
  b->Shoot({1, 0, 0});
  Frames(4);
  ASSERT_EQ(g_met.size(), 1u);  // the wall is passed through: grounds are not swept
  EXPECT_EQ(g_met[0].first, "shot");
  EXPECT_EQ(g_met[0].second, "target");
  EXPECT_TRUE(g_met[0].trigger);
  EXPECT_GT(o->transform().position().x, 60);
  EXPECT_EQ(b->Hits(), 1);
}

TEST_F(Cast, CrocodileReachIsThreeFromItsProbe) {
  GameObject* c = Box("croc", LayerNames::Animal, {0, 0.5f, 0}, {4, 1, 1.2f});
  GameObject* start = rt.CreateObject("Start", &c->transform());
  start->transform().SetLocalPosition({0, 0.5f, 0});
  auto* croc = c->AddComponent<CrocodileV2>();
  croc->m_tStart = &start->transform();
  Frames(1);
  struct Case {
    float gap;
    bool snaps;
  } cases[] = {{2.9f, true}, {3.1f, false}, {0.2f, true}};
  for (const auto& k : cases) {
    GameObject* h = Box("hero", LayerNames::PlayerModel, {0, 1 + k.gap + 0.5f, 0}, {1, 1, 1});
    h->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    EXPECT_EQ(croc->CanAttack(), k.snaps) << k.gap;
    rt.DestroyImmediate(h);
  }
  EXPECT_TRUE(croc->bAttackCD);
}

TEST_F(Cast, BlastExplodesEachObjectOnce) {
  GameObject* board = Box("board", LayerNames::Ground, {1, 0, 0}, {1, 1, 1});
  rt.CreateObject("part", &board->transform())->AddComponent<engine::BoxCollider>();
  board->GetComponentsInChildren<engine::BoxCollider>()[1]->gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Ground));
  auto* boom = board->AddComponent<ExplodableV2>();
  auto* far = Box("far", LayerNames::Ground, {9, 0, 0}, {1, 1, 1})->AddComponent<ExplodableV2>();
  Frames(1);
  EXPECT_EQ(Blast(rt, {0, 0, 0}, 4, PhySetting::GetMask(LayerNames::Ground)), 1);
  EXPECT_EQ(boom->m_ExplodeCount, 1);
  EXPECT_EQ(far->m_ExplodeCount, 0);
  EXPECT_TRUE(engine::Log::Contains("colliders.size:2"));
}

TEST_F(Cast, ABadGroundValueIsSaidOnceAndReadAsNoPoint) {
  GameObject* d = Box("dog", LayerNames::Animal, {0, 1.5f, 0}, {2.2f, 1.5f, 1});
  auto* dog = d->AddComponent<Dog>();
  GameObject* g = Box("shelf", LayerNames::Ground, {0, 0, 0}, {4, 1, 1});
  auto* ground = g->AddComponent<MyGround>();
  ground->m_ToAnimal = static_cast<MyGround::ToAnimal>(7);
  Frames(1);
  dog->CollisionWithMyGround(ground);
  dog->CollisionWithMyGround(ground);
  int said = 0;
  for (const auto& l : engine::Log::Captured())
    if (l.text.find("应该不会出现此状况") != std::string::npos) {
      ++said;
      EXPECT_NE(l.text.find("shelf m_ToAnimal = 7, read as NoPoint"), std::string::npos) << l.text;
    }
  EXPECT_EQ(said, 1);
  EXPECT_FALSE(dog->mFSM->mTargetGround);
  EXPECT_FALSE(dog->Died());
}

TEST_F(Cast, TheDeadOnGrounds) {
  // A broken turret ("Damaged") landing on "brick_1" stops and says so.
  GameObject* turret = Tagged("turret", TagNames::Canno, LayerNames::Damaged);
  auto* rb = turret->AddComponent<engine::Rigidbody>();
  auto* canno = turret->AddComponent<CannoV2>();
  int landed = 0;
  canno->m_FallOnGroundListener.AddListener([&landed] { ++landed; });
  GameObject* brick = Tagged("brick", TagNames::Brick_1, LayerNames::Ground);
  GameObject* wall = Tagged("wall", TagNames::Wall, LayerNames::Ground);
  GroundWithDamaged::Process(wall, turret, false);
  GroundWithDamaged::Process(brick, turret, true);
  EXPECT_EQ(landed, 0);
  GroundWithDamaged::Process(brick, turret, false);
  EXPECT_EQ(landed, 1);
  EXPECT_TRUE(rb->isKinematic);
  // A dead gunman on a spiked block turns the block into a trigger.
  GameObject* spikes = Tagged("spikes", TagNames::Fallable_MuCi, LayerNames::Ground);
  auto* box = spikes->AddComponent<engine::BoxCollider>();
  GroundWithDamaged::Process(spikes, Tagged("dog", TagNames::Dog, LayerNames::Damaged), false);
  EXPECT_FALSE(box->isTrigger());
  GroundWithDamaged::Process(spikes, Tagged("gunman", TagNames::Enemy_1, LayerNames::Damaged), false);
  EXPECT_TRUE(box->isTrigger());
}

TEST_F(Cast, OnlyABreakableTurretBreaks) {
  struct Case {
    bool breakable;
    bool broke;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    engine::Log::ClearCapture();
    GameObject* t = Tagged("turret", TagNames::BrokenableCanno, LayerNames::Ground);
    GameObject* muzzle = rt.CreateObject("Muzzle", &t->transform());
    muzzle->transform().SetLocalPosition({1, 0, 0});
    auto* canno = t->AddComponent<CannoV2>();
    canno->objShootPoint = &muzzle->transform();
    canno->m_bBroken = c.breakable;
    Frames(1);
    canno->Broken();
    EXPECT_EQ(engine::Log::Contains("不是可破碎的炮台,不会破碎"), !c.broke);
    EXPECT_EQ(canno->StateValue() == CannoFSM::State::Damaged, c.broke);
    EXPECT_EQ(t->layer() == PhySetting::GetLayer(LayerNames::Damaged), c.broke);
    Frames(90);  // hidden 1.5 s after breaking
    EXPECT_EQ(t->activeSelf(), !c.broke);
    rt.DestroyImmediate(t);
  }
}
