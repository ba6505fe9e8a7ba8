// The props on the real physics and the kit templates: a bomb held by three
// ropes, one blast per object, the detonator's single shot, boards breaking
// into one fragment set, the landing rules of the iron weight and the board,
// the tag finders, the saw's loop, the moving box and the bad references.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "qombi/layers.h"
#include "qombi/rescue/connectors.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/player.h"
#include "qombi/rescue/props.h"
#include "qombi/rescue/rope.h"
#include "qombi/rescue/rules.h"
#include "qombi/rescue/traps.h"
#include "qombi_scene.h"

using namespace qombi;
using namespace qombi::rescue;
using engine::GameObject;
using engine::Vec3;

namespace {

size_t LogCount(const std::string& part) {
  size_t n = 0;
  for (const auto& l : engine::Log::Captured())
    if (l.text.find(part) != std::string::npos) ++n;
  return n;
}

struct PropScene : QombiScene {
  GameObject* Kit(const char* key, Vec3 at) {
    GameObject* o = engine::InstantiateByKey(rt, key, nullptr);
    EXPECT_NE(o, nullptr) << key;
    if (o) o->transform().SetPosition(at);
    return o;
  }
  GameObject* Anchor(Vec3 p) {
    GameObject* a = rt.CreateObject("Anchor");
    a->transform().SetPosition(p);
    a->AddComponent<engine::Rigidbody>()->isKinematic = true;
    a->AddComponent<engine::CharacterJoint>();
    return a;
  }
  Rope* Tie(GameObject* anchor, engine::Transform* target) {
    auto* r = rt.CreateObject("Rope")->AddComponent<Rope>();
    r->m_fixTransform = &anchor->transform();
    r->m_targetTransform = target;
    r->m_linkedType = Rope::LinkedType::FallableObject;
    return r;
  }
  GameObject* Static(const char* name, const char* tag, const char* layer, Vec3 at, Vec3 size) {
    GameObject* g = rt.CreateObject(name);
    g->tag = tag;
    g->SetLayer(PhySetting::GetLayer(layer));
    g->transform().SetPosition(at);
    g->AddComponent<engine::BoxCollider>()->size = size;
    return g;
  }
  void Seconds(float s) { Frames(static_cast<int>(s / engine::Time::kFixedStep) + 1); }
  int Count(const std::string& name) {
    int n = 0;
    for (auto* e : rt.FindAll<BrickExplodeEffect>(true))
      if (e->gameObject()->name == name) ++n;
    return n;
  }
};

}  // namespace

// Three ropes: the bomb cuts the first two at their lowest node, lets go,
// blows and hides; the third rope still points at it.
TEST_F(PropScene, BombHeldByThreeRopesCutsTwoThenHides) {
  GameObject* bomb = Kit("pf_qombiBomb", {0, 20, 0});
  engine::Transform* lp = bomb->transform().Find("LinkPoint");
  ASSERT_NE(lp, nullptr);
  Rope* ropes[3] = {Tie(Anchor({-3, 24, 0}), lp), Tie(Anchor({0, 24, 0}), lp), Tie(Anchor({3, 24, 0}), lp)};
  GameObject* second = Kit("pf_qombiBomb", {3, 20, 0});
  Frames(3);
  auto* c = bomb->GetComponent<FallableBombConnector>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->RestRopeCount(), 3);
  c->Explode();
  EXPECT_TRUE(ropes[0]->bSliced);
  EXPECT_TRUE(ropes[1]->bSliced);
  EXPECT_FALSE(ropes[2]->bSliced);
  EXPECT_EQ(ropes[2]->m_targetTransform, lp);
  EXPECT_EQ(c->RestRopeCount(), 1);
  EXPECT_FALSE(bomb->activeSelf());
  EXPECT_TRUE(second->activeSelf()) << "a bomb without ExplodableV2 does not chain";
  EXPECT_EQ(LogCount("colliders.size:"), 1u);
  c->Explode();
  EXPECT_EQ(LogCount("colliders.size:"), 1u) << "a bomb blows once";
}

// One DoExplode per object, whatever the number of its colliders in reach;
// objects past the radius or off the mask are left alone.
TEST_F(PropScene, BlastReachesEachObjectOnce) {
  GameObject* target = Static("Target", "Brick", LayerNames::Ground, {1, 0, 0}, {1, 1, 1});
  auto* e = target->AddComponent<ExplodableV2>();
  GameObject* part = rt.CreateObject("Part", &target->transform());
  part->transform().SetLocalPosition({0.5f, 0, 0});
  part->AddComponent<engine::SphereCollider>();
  GameObject* far = Static("Far", "Brick", LayerNames::Ground, {5, 0, 0}, {1, 1, 1});
  auto* eFar = far->AddComponent<ExplodableV2>();
  GameObject* offMask = Static("Off", "Brick", LayerNames::Middle, {0, 1, 0}, {1, 1, 1});
  auto* eOff = offMask->AddComponent<ExplodableV2>();
  GameObject* bomb = rt.CreateObject("Bomb");
  Frames(1);
  EXPECT_EQ(ExplodeAround(bomb, 4, BombCheckedMask()), 1);
  EXPECT_EQ(e->m_ExplodeCount, 1);
  EXPECT_EQ(eFar->m_ExplodeCount, 0);
  EXPECT_EQ(eOff->m_ExplodeCount, 0);
  EXPECT_TRUE(engine::Log::Contains("DoExplode Called!  m_ExplodeType:0"));
  EXPECT_TRUE(engine::Log::Contains("name:Part"));
}

// The explode types: boards break into their fragment set and hide (the
// vertical one where its "破碎" child is), living things go through the hook,
// a cannon that cannot break says so and stays.
TEST_F(PropScene, ExplodeTypes) {
  GameObject* vert = Kit("pf_qombiBoardVert", {0, 10, 0});
  GameObject* hor = Kit("pf_qombiBoardHor", {0, 14, 0});
  Frames(1);
  vert->GetComponent<ExplodableV2>()->DoExplode();
  hor->GetComponent<ExplodableV2>()->DoExplode();
  EXPECT_FALSE(vert->activeSelf());
  EXPECT_FALSE(hor->activeSelf());
  EXPECT_EQ(Count("BrickEffetVert"), 1);
  EXPECT_EQ(Count("BrickEffetHor"), 1);
  for (auto* fx : rt.FindAll<BrickExplodeEffect>(true)) {
    EXPECT_TRUE(fx->bPlayed);
    for (engine::Transform* ch : fx->transform().children())
      EXPECT_NE(ch->gameObject()->GetComponent<engine::Rigidbody>(), nullptr) << "every piece falls";
  }
  Seconds(1.6f);
  EXPECT_EQ(Count("BrickEffetVert") + Count("BrickEffetHor"), 0) << "fragments go after 1.5 s";

  struct Living : engine::Component, ILivingThing {
    int deaths = 0;
    void OnReceiveDied() override { ++deaths; }
  };
  GameObject* animal = rt.CreateObject("Dog");
  auto* living = rt.CreateObject("Body", &animal->transform())->AddComponent<Living>();
  living->gameObject()->AddComponent<ExplodableV2>()->m_ExplodeType = ExplodableV2::ExplodeType::LivingThings;
  living->GetComponent<ExplodableV2>()->DoExplode();
  EXPECT_EQ(living->deaths, 1);

  GameObject* turret = rt.CreateObject("Turret");
  turret->AddComponent<CannoV2>()->m_bBroken = false;
  turret->AddComponent<ExplodableV2>()->m_ExplodeType = ExplodableV2::ExplodeType::BrokenableCanno;
  turret->GetComponent<ExplodableV2>()->DoExplode();
  EXPECT_TRUE(engine::Log::Contains("不是可破碎的炮台,不会破碎"));
  EXPECT_TRUE(turret->activeSelf());
}

// Touched twice within 0.5 s, the detonator fires once: one blink, one blast.
TEST_F(PropScene, DetonatorFiresOnce) {
  GameObject* set = Kit("pf_qombiDetonator", {0, 10, 0});
  Frames(1);
  auto* d = set->GetComponentInChildren<TBController>();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->mTBBomb.get(), nullptr);
  GameObject* light = set->transform().Find("Detonator/Light")->gameObject();
  EXPECT_FALSE(light->activeSelf()) << "the blinking part starts hidden";
  EXPECT_TRUE(d->ActiveTBBomb());
  EXPECT_TRUE(light->activeSelf());
  Seconds(0.2f);
  EXPECT_FALSE(d->ActiveTBBomb());
  EXPECT_EQ(d->gameObject()->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  EXPECT_EQ(LogCount("colliders.size:"), 0u);
  Seconds(0.4f);
  EXPECT_EQ(LogCount("colliders.size:"), 1u);
  EXPECT_EQ(d->mTBBomb->m_ExplodeCount, 1);
  EXPECT_FALSE(d->mTBBomb->gameObject()->activeSelf());
  EXPECT_FALSE(light->activeSelf()) << "eight blink states, then off";
  Seconds(1);
  EXPECT_EQ(LogCount("colliders.size:"), 1u);
}

TEST_F(PropScene, DetonatorWithoutBombIsLoggedAndNeverFires) {
  GameObject* holder = rt.CreateObject("Set");
  GameObject* d = rt.CreateObject("Detonator", &holder->transform());
  auto* c = d->AddComponent<TBController>();
  Frames(1);
  EXPECT_TRUE(engine::Log::Contains("a detonator without its bomb"));
  EXPECT_FALSE(c->ActiveTBBomb());
  EXPECT_FALSE(c->Used());
}

// The landing lines of the lethal props and the boards.
TEST_F(PropScene, IronWeightLandings) {
  struct Case {
    const char* ground;
    bool trigger;
    bool dismissed, colliderOn;
  } cases[] = {{"wall", false, false, true}, {"brick_1", false, true, false}, {"basic_brick", false, true, true},
               {"wall", true, true, true}};
  for (const Case& k : cases) {
    GameObject* w = Kit("pf_qombiIronWeight", {0, 20, 0});
    GameObject* g = Static("Ground", k.ground, LayerNames::Ground, {0, 10, 0}, {4, 1, 1});
    Frames(1);
    auto* c = w->GetComponent<FallableTieTuoRopeConnector>();
    DeadZoneWithGround::Process(w, g, k.trigger);
    EXPECT_EQ(c->m_DismissCount > 0, k.dismissed) << k.ground << " trigger " << k.trigger;
    EXPECT_EQ(c->MainCollider()->enabled(), k.colliderOn) << k.ground;
    rt.DestroyImmediate(w);
    rt.DestroyImmediate(g);
  }
}

TEST_F(PropScene, BoardLandings) {
  struct Case {
    const char* other;
    bool kinematic;
  } cases[] = {{"basic_brick", false}, {"wall", false}, {"brick_1", true}, {"shelve_1", true}};
  for (const Case& k : cases) {
    GameObject* b = Kit("pf_qombiBoardHor", {0, 20, 0});
    b->AddComponent<InvalidSelf>();
    GameObject* g = Static("Other", k.other, LayerNames::Ground, {0, 10, 0}, {4, 1, 1});
    Frames(1);
    GroundWithGround::Process(g, b, false);
    auto* c = b->GetComponent<RB1_Connector>();
    EXPECT_EQ(c->m_DismissCount, 1) << k.other;
    EXPECT_EQ(c->Body()->isKinematic, k.kinematic) << k.other;
    EXPECT_EQ(b->layer() == PhySetting::GetLayer(LayerNames::Damaged), k.kinematic) << k.other;
    rt.DestroyImmediate(b);
    rt.DestroyImmediate(g);
  }
}

// Each finder returns the object with the first tag, in either order.
TEST_F(PropScene, TagFinders) {
  GameObject* brick = Static("B", "basic_brick", LayerNames::Ground, {0, 0, 0}, {1, 1, 1});
  GameObject* shelf = Static("S", "shelve_1", LayerNames::Ground, {0, 0, 0}, {1, 1, 1});
  GameObject* b1 = Static("F", "brick_1", LayerNames::Ground, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(GroundWithGround::BasicBrick_Shelve1(brick, shelf), brick);
  EXPECT_EQ(GroundWithGround::BasicBrick_Shelve1(shelf, brick), brick);
  EXPECT_EQ(GroundWithGround::BasicBrick_Shelve1(brick, b1), nullptr);
  EXPECT_EQ(GroundWithGround::BasicBrick_Brick1(b1, brick), brick);
  EXPECT_EQ(GroundWithGround::BasicBrick_Shelve1(brick, brick), nullptr);
  shelf->tag = "fallable_trip_2";
  b1->tag = "shelve_1";
  EXPECT_EQ(DefaultWithDefault::Trip2_Shelve1(b1, shelf), shelf);
  EXPECT_EQ(DefaultWithDefault::Trip1_Shelve1(b1, shelf), nullptr);
}

// A gear still held by a rope is not changed by a lethal touch.
TEST_F(PropScene, GearFallsOverOnlyWhenLoose) {
  GameObject* gear = Kit("pf_qombiGear", {0, 20, 0});
  Rope* r = Tie(Anchor({0, 23, 0}), gear->transform().Find("LinkPoint"));
  Frames(2);
  auto* c = gear->GetComponent<FallableGearConnector>();
  c->Use();
  EXPECT_FALSE(c->m_Used);
  r->SliceRope(r->GetLastRopeItem());
  EXPECT_FALSE(gear->transform().Find("LinkPoint")->gameObject()->activeSelf());
  c->Use();
  EXPECT_TRUE(c->m_Used);
  EXPECT_TRUE(engine::Log::Contains("Gear倒下!"));
  EXPECT_EQ(gear->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  EXPECT_FLOAT_EQ(gear->GetComponent<engine::SphereCollider>()->radius, 0.2f);
}

// The saw loops through its waypoints and goes straight back to the first;
// its blade's texture scrolls and wraps at 11.
TEST_F(PropScene, SawLoopsAndBladeScrolls) {
  GameObject* saw = Kit("pf_qombiSaw", {0, 0, 0});
  GameObject* a = rt.CreateObject("A");
  GameObject* b = rt.CreateObject("B");
  a->transform().SetPosition({1, 0, 0});
  b->transform().SetPosition({1, 1, 0});
  auto* c = saw->AddComponent<SawConnector>();
  c->paths = {&a->transform(), &b->transform()};
  Frames(1);
  c->StartMove();
  Seconds(0.3f);
  EXPECT_EQ(c->pointIdx, 1);
  Seconds(0.3f);
  EXPECT_EQ(c->pointIdx, 0) << "past the last waypoint: back to the first";
  Seconds(0.5f);
  EXPECT_NEAR(saw->transform().position().x, 1, 1e-3);
  auto* anim = saw->GetComponentInChildren<SawAnim>();
  ASSERT_NE(anim, nullptr);
  anim->offset.y = 10.96f;
  Frames(1);
  EXPECT_FLOAT_EQ(anim->offset.y, 0);

  GameObject* bare = rt.CreateObject("BareSaw");
  auto* none = bare->AddComponent<SawConnector>();
  Frames(1);
  none->StartMove();
  EXPECT_FALSE(none->bStartAnim);
  EXPECT_TRUE(engine::Log::Contains("BareSaw: a saw without waypoints"));
}

// The moving box turns at each end; what rides it is cut loose two levels up.
TEST_F(PropScene, EBoxToAndFro) {
  GameObject* l = rt.CreateObject("L");
  GameObject* r = rt.CreateObject("R");
  l->transform().SetPosition({-1, 0, 0});
  r->transform().SetPosition({1, 0, 0});
  GameObject* boxObj = rt.CreateObject("EBox");
  auto* box = boxObj->AddComponent<EBox>();
  box->m_tLeft = &l->transform();
  box->m_tRight = &r->transform();
  GameObject* seat = rt.CreateObject("Seat", &boxObj->transform());
  GameObject* rider = rt.CreateObject("Rider", &seat->transform());
  auto* bae = rider->AddComponent<BoxAndEnemy>();
  GameObject* lone = rt.CreateObject("Lone");
  auto* loneBae = lone->AddComponent<BoxAndEnemy>();
  Frames(1);
  EXPECT_FLOAT_EQ(box->mTargetPos.x, -1);
  Frames(12);
  EXPECT_FLOAT_EQ(box->mTargetPos.x, 1);
  Frames(25);
  EXPECT_FLOAT_EQ(box->mTargetPos.x, -1);
  bae->CB_SeparateFromEBox();
  EXPECT_EQ(rider->transform().parent(), nullptr);
  EXPECT_FALSE(loneBae->enabled());
  EXPECT_TRUE(engine::Log::Contains("Lone: a BoxAndEnemy without its EBox"));
}

// One-shot traps act once; the spike trip strikes every time.
TEST_F(PropScene, TrapsStrike) {
  GameObject* g = Static("Glove", "boxing", LayerNames::DeadZone, {0, 0, 0}, {1, 1, 1});
  auto* glove = g->AddComponent<Boxing>();
  GameObject* t = Static("Trip", "trip_2", LayerNames::DeadZone, {3, 0, 0}, {1, 1, 1});
  auto* trip = t->AddComponent<Trip2>();
  Frames(1);
  EXPECT_TRUE(TrapAttack(g));
  EXPECT_TRUE(TrapAttack(g));
  EXPECT_TRUE(glove->bUsed);
  EXPECT_FALSE(g->GetComponent<engine::Collider>()->enabled());
  EXPECT_EQ(g->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  TrapAttack(t);
  TrapAttack(t);
  EXPECT_EQ(trip->m_AttackCount, 2);
  EXPECT_FALSE(TrapAttack(rt.CreateObject("Nothing")));
}

// The landing lines of the middle props: which let go of their ropes, which
// freeze, which turn into triggers, which break.
TEST_F(PropScene, MiddlePropLandings) {
  struct Case {
    const char* kit;
    const char* ground;
    bool trigger;
    bool dismissed, kinematic, triggerAfter;
  } cases[] = {
      {"pf_qombiSpring", "brick_1", false, true, true, true},
      {"pf_qombiSpring", "brick_1", true, true, true, false},
      {"pf_qombiSpring", "new_rb_1", false, true, false, false},
      {"pf_qombiBigSpring", "wall", false, false, false, false},
      {"pf_qombiChickenLeg", "brick_1", false, true, true, true},
      {"pf_qombiChickenLeg", "wall", false, true, false, false},
      {"pf_qombiBasketball", "wall", false, true, false, false},
      {"pf_qombiBucket", "brick_1", false, true, true, false},
      {"pf_qombiBucket", "wall", false, false, false, false},
      {"pf_qombiBox", "wall", false, true, false, false},
  };
  for (const Case& k : cases) {
    GameObject* p = Kit(k.kit, {0, 20, 0});
    GameObject* g = Static("Ground", k.ground, LayerNames::Ground, {0, 10, 0}, {4, 1, 1});
    Frames(1);
    auto* c = p->GetComponent<PropConnector>();
    ASSERT_NE(c, nullptr) << k.kit;
    MiddleWithGround::Process(p, g, k.trigger);
    const std::string what = std::string(k.kit) + " on " + k.ground + (k.trigger ? " (trigger)" : "");
    EXPECT_EQ(c->m_DismissCount > 0, k.dismissed) << what;
    EXPECT_EQ(c->Body()->isKinematic, k.kinematic) << what;
    EXPECT_EQ(c->MainCollider()->isTrigger(), k.triggerAfter) << what;
    rt.DestroyImmediate(p);
    rt.DestroyImmediate(g);
  }
}

// A box breaks once: "Broken", onto "Damaged", its callback, hidden 0.6 s
// later; a bucket on a fire puts it out and breaks.
TEST_F(PropScene, BoxAndBucketBreak) {
  GameObject* b = Kit("pf_qombiBox", {0, 20, 0});
  Frames(1);
  auto* box = b->GetComponent<FallableBoxConnector>();
  int called = 0;
  box->m_brokenCallback.AddListener([&](const engine::EventArg&) { ++called; });
  box->PlayBrokenAnimation();
  box->PlayBrokenAnimation();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(b->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  Seconds(0.3f);
  EXPECT_TRUE(b->activeSelf());
  Seconds(0.4f);
  EXPECT_FALSE(b->activeSelf());

  GameObject* bucket = Kit("pf_qombiBucket", {0, 20, 0});
  GameObject* fire = Static("Fire", "bonfires", LayerNames::DeadZone, {0, 10, 0}, {2, 1, 1});
  auto* ps = rt.CreateObject("Flames", &fire->transform())->AddComponent<engine::ParticleSystem>();
  auto* bon = fire->AddComponent<Bonfires>();
  bon->m_psFire = ps;
  Frames(1);
  DeadZoneWithMiddle::Process(fire, bucket, false);
  EXPECT_FALSE(bon->m_WipedOut) << "trigger contacts only";
  DeadZoneWithMiddle::Process(fire, bucket, true);
  EXPECT_TRUE(bon->m_WipedOut);
  EXPECT_FALSE(ps->gameObject()->activeSelf());
  EXPECT_EQ(fire->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  EXPECT_TRUE(bucket->GetComponent<BreakerConnector>()->m_Broken);
  engine::Ref<GameObject> bucketRef(bucket);
  Seconds(1.1f);
  EXPECT_EQ(bucketRef.get(), nullptr) << "the bucket goes after 1 s";
}

// Trips on a shelf fall on the ground; a special shelf raises its event.
TEST_F(PropScene, DefaultPairs) {
  GameObject* trip = Kit("pf_qombiTrip2", {0, 20, 0});
  GameObject* shelf = Static("Shelf", "shelve_1", LayerNames::Default, {0, 10, 0}, {4, 1, 1});
  GameObject* special = Static("Special", "special_shelve", LayerNames::Default, {6, 10, 0}, {4, 1, 1});
  auto* sh = special->AddComponent<SpecialShelve>();
  Frames(1);
  DefaultWithDefault::Process(shelf, trip, false);
  EXPECT_TRUE(engine::Log::Contains("XXXXX=========objTrip2=====XXXXXX"));
  EXPECT_TRUE(trip->GetComponent<PropConnector>()->Body()->isKinematic);
  DefaultWithDefault::Process(trip, special, false);
  EXPECT_EQ(sh->m_CallbackCount, 1);
  DefaultWithDefault::Process(trip, special, true);
  EXPECT_EQ(sh->m_CallbackCount, 1) << "solid contacts only";
  special->SetActive(false);
  sh->CB_ActiveSelf();
  EXPECT_TRUE(special->activeSelf());
}

// Scene-event operations of the boards and the force giver.
TEST_F(PropScene, SceneEventForces) {
  GameObject* board = Kit("pf_qombiBoardHor", {0, 20, 0});
  Frames(1);
  auto* rb1 = board->GetComponent<RB1_Connector>();
  rb1->Body()->SetKinematic(true);
  rb1->CB_GiveForce();
  EXPECT_FALSE(rb1->Body()->isKinematic);
  EXPECT_FLOAT_EQ(rb1->Body()->mass, 100);
  Frames(1);
  EXPECT_LT(rb1->Body()->velocity().y, -20) << "an impulse of 3000 down on 100";
  rb1->CB_ChangeToDefault();
  EXPECT_EQ(board->layer(), PhySetting::GetLayer(LayerNames::Default));

  GameObject* o = rt.CreateObject("Pushed");
  auto* rb = o->AddComponent<engine::Rigidbody>();
  rb->isKinematic = true;
  o->AddComponent<engine::BoxCollider>();
  auto* gf = o->AddComponent<GiveForceComp>();
  Frames(1);
  gf->CB_223();
  Frames(1);
  EXPECT_LT(rb->velocity().x, -100);
  EXPECT_FALSE(rb->isKinematic);
}

// The hero and the props: his wound rope goes only once he has dropped; a
// spring throws him only when he is loose and alive.
TEST_F(PropScene, HeroLinkPointAndSpringsWaitForTheRelease) {
  GameObject* hero = Kit("pf_qombiHero", {0, 20, 0});
  engine::Transform* lp = hero->transform().Find("LinkPoint");
  Rope* r = Tie(Anchor({0, 25, 0}), lp);
  r->m_linkedType = Rope::LinkedType::Player;
  GameObject* spring = Kit("pf_qombiSpring", {0, 10, 0});
  auto* sv = spring->AddComponent<SpringV2>();
  sv->m_PlayerMoveType = SpringV2::MoveType::Velocity;
  sv->m_PlayerSpeedY = 20;
  GameObject* ground = Static("Shelf", "shelve_1", LayerNames::Ground, {0, 15, 0}, {4, 1, 1});
  Frames(2);
  auto* p = hero->GetComponentInChildren<PlayerV2>();
  ASSERT_NE(p, nullptr);
  GroundWithLinkPoint::Process(ground, lp->gameObject(), false);
  EXPECT_FALSE(p->Detached) << "a hanging hero keeps his wound rope";
  MiddleWithPlayer::Process(spring, p->gameObject(), true);
  EXPECT_EQ(sv->m_SpringCount, 0) << "no throw while he hangs";
  r->SliceRope(r->GetLastRopeItem());
  ASSERT_TRUE(p->ReleasedFromRope());
  MiddleWithPlayer::Process(spring, p->gameObject(), false);
  EXPECT_EQ(sv->m_SpringCount, 1);
  EXPECT_EQ(p->StateValue(), PlayerFSM::State::SpringUp);
  GroundWithLinkPoint::Process(ground, lp->gameObject(), false);
  EXPECT_TRUE(p->Detached);
  p->OnReceiveDied();
  MiddleWithPlayer::Process(spring, p->gameObject(), false);
  EXPECT_EQ(sv->m_SpringCount, 1) << "the dead are not thrown";
}

// What reaches the hero as a trigger: a bullet is destroyed, a bomb blows
// (the hero dies either way); a solid gear falls over once loose.
TEST_F(PropScene, LethalTriggersOnTheHero) {
  GameObject* hero = Kit("pf_qombiHero", {0, 20, 0});
  GameObject* bullet = Static("Bullet", "bullet_1", LayerNames::DeadZone, {5, 20, 0}, {0.3f, 0.3f, 0.3f});
  GameObject* bomb = Kit("pf_qombiBomb", {-5, 20, 0});
  Frames(2);
  auto* p = hero->GetComponentInChildren<PlayerV2>();
  engine::Ref<GameObject> bulletRef(bullet);
  DeadZoneWithPlayer::Process(bullet, p->gameObject(), true);
  EXPECT_TRUE(p->Died());
  EXPECT_TRUE(engine::Log::Contains("销毁子弹!"));
  Frames(1);
  EXPECT_EQ(bulletRef.get(), nullptr);
  DeadZoneWithPlayer::Process(bomb, p->gameObject(), false);
  EXPECT_TRUE(bomb->activeSelf()) << "a solid touch does not set a bomb off";
  DeadZoneWithPlayer::Process(bomb, p->gameObject(), true);
  EXPECT_FALSE(bomb->activeSelf());
}

// A bear or tiger on a small spring breaks it into its fragments.
TEST_F(PropScene, SpringBreaksIntoItsFragments) {
  GameObject* s = Kit("pf_qombiSpring", {0, 10, 0});
  auto* sv = s->AddComponent<SpringV2>();
  Frames(1);
  sv->Broken();
  sv->Broken();
  EXPECT_FALSE(s->activeSelf());
  EXPECT_EQ(Count("BrickSpring"), 1);
}

// A rope without nodes (shorter than one link) is skipped by the prop's own
// cut and counts towards the two.
TEST_F(PropScene, OwnCutSkipsARopeWithoutNodes) {
  GameObject* bomb = Kit("pf_qombiBomb", {0, 20, 0});
  engine::Transform* lp = bomb->transform().Find("LinkPoint");
  Rope* shortRope = Tie(Anchor({0, 21.2f, 0}), lp);
  Rope* longRope = Tie(Anchor({0, 24, 0}), lp);
  Rope* third = Tie(Anchor({3, 24, 0}), lp);
  Frames(2);
  ASSERT_EQ(shortRope->GetLastRopeItem(), nullptr);
  CutOwnRopes(bomb->GetComponent<PropConnector>());
  EXPECT_FALSE(shortRope->bSliced);
  EXPECT_TRUE(longRope->bSliced);
  EXPECT_FALSE(third->bSliced);
  EXPECT_TRUE(engine::Log::Contains("Bomb: a rope without nodes is not cut"));
}

// The moving lethal zone heads for its first point at 5 u/s and turns when
// within 0.1 of a point's x; without its points it stays, logged.
TEST_F(PropScene, MoveableDeadZoneShuttles) {
  GameObject* a = rt.CreateObject("P1");
  GameObject* b = rt.CreateObject("P2");
  a->transform().SetPosition({2, 0, 0});
  b->transform().SetPosition({-2, 0, 0});
  GameObject* z = rt.CreateObject("Zone");
  auto* m = z->AddComponent<MoveableDeadZone>();
  m->m_ObjPos1 = &a->transform();
  m->m_ObjPos2 = &b->transform();
  Frames(1);
  EXPECT_EQ(m->mObjTarget, &a->transform());
  Frames(9);
  EXPECT_NEAR(z->transform().position().x, 1.0f, 1e-4) << "5 u/s: 0.1 a frame of 0.02 s";
  EXPECT_EQ(m->mObjTarget, &a->transform());
  Frames(10);
  EXPECT_EQ(m->mObjTarget, &b->transform()) << "turned within 0.1 of the first point";
  GameObject* bare = rt.CreateObject("BareZone");
  auto* none = bare->AddComponent<MoveableDeadZone>();
  Frames(2);
  EXPECT_FALSE(none->enabled());
  EXPECT_EQ(bare->transform().position().x, 0);
}

// The hero carries an explodable of the living kind: a blast in reach kills him.
TEST_F(PropScene, ABlastKillsTheHeroInReach) {
  GameObject* hero = Kit("pf_qombiHero", {0, 20, 0});
  GameObject* bomb = rt.CreateObject("Bomb");
  bomb->transform().SetPosition({0, 23, 0});
  Frames(2);
  auto* p = hero->GetComponentInChildren<PlayerV2>();
  EXPECT_EQ(ExplodeAround(bomb, 4, BombCheckedMask()), 1);
  EXPECT_TRUE(p->Died());
}

// The cannons of the kit: a hanging one cut loose lands on "brick_1" and
// stops (CannoV2.FallOnGround); a breakable turret in a blast breaks (its
// link point let go, "Damaged", hidden after 1.5 s); the hanging cannon,
// not explodable, stays as it is.
TEST_F(PropScene, CannonsHangLandAndBreak) {
  GameObject* floor = Static("Floor", "brick_1", LayerNames::Ground, {0, 0, 0}, {20, 1, 2});
  GameObject* cannon = Kit("pf_qombiHangingCannon", {-4, 6, 0});
  Rope* r = Tie(Anchor({-4, 9, 0}), cannon->transform().Find("LinkPoint"));
  GameObject* turret = Kit("pf_qombiBreakableTurret", {4, 6, 0});
  Tie(Anchor({4, 9, 0}), turret->transform().Find("LinkPoint"));
  Frames(2);
  auto* canno = cannon->GetComponent<CannoV2>();
  ASSERT_NE(canno, nullptr);
  auto* landed = cannon->GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(landed->isKinematic);
  r->SliceRope(r->GetLastRopeItem());
  Seconds(0.5f);
  EXPECT_LT(cannon->transform().position().y, 5.f) << "it falls once cut";
  GroundWithGround::Process(floor, cannon, false);
  EXPECT_TRUE(landed->isKinematic) << "landed on brick_1";

  EXPECT_EQ(Blast(rt, {0, 6, 0}, 5, BombCheckedMask()), 1) << "only the breakable turret explodes";
  EXPECT_EQ(turret->layer(), PhySetting::GetLayer(LayerNames::Damaged));
  EXPECT_FALSE(engine::Log::Contains("不是可破碎的炮台,不会破碎"));
  Seconds(1.6f);
  EXPECT_FALSE(turret->activeSelf());
  EXPECT_TRUE(cannon->activeSelf());
}
