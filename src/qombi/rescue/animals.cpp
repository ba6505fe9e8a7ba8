#include "qombi/rescue/animals.h"

#include <cmath>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/game.h"

namespace qombi::rescue {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace tw = engine::tween;

namespace {
constexpr int kNone = -100;  // a state this kind does not have

const AnimalKind kTiger{"Tiger", 1.5f, 0.1f, TigerAnimNames::Run, "Tiger移动到了目标位置", TigerAnimNames::Idle,
                        TigerAnimNames::EatBeat, TigerAnimNames::Attack, TigerAnimNames::FallDown, 1.5f, false, true,
                        TigerFSM::kPatrolMoveSpeed, "老虎到达终点"};
const AnimalKind kDog{"Dog", 1.f, 0.1f, DogAnimNames::Run, "Bear移动到了目标位置", DogAnimNames::Idle,
                      DogAnimNames::EatBeat, DogAnimNames::Attack, DogAnimNames::FallDown, 1.5f, false, false,
                      DogFSM::kPatrolMoveSpeed, "Dog到达终点"};
const AnimalKind kBear{"Bear", 1.3f, 0.2f, BearAnimNames::Walk, "Bear移动到了目标位置", BearAnimNames::Idle,
                       BearAnimNames::EatBeat, BearAnimNames::Attack, BearAnimNames::FallDown, 2.f, true, true, 0,
                       nullptr};

MyGround::ToAnimal ReadToAnimal(const MyGround* g) {
  int v = static_cast<int>(g->m_ToAnimal);
  if (v < 0 || v > 2) {
    cast::BadGroundValue(g, "m_ToAnimal", v);
    return MyGround::ToAnimal::NoPoint;
  }
  return g->m_ToAnimal;
}

void FaceX(Transform& t, float dx) {
  // Animals look along +x at identity.
  if (dx > 0) t.SetRotation(engine::Quat{1, 0, 0, 0});
  if (dx < 0) t.SetRotation(engine::Euler(0, 180, 0));
}

void PlaceAt(engine::Rigidbody* rb, Transform& t, const Vec3& p) {
  if (rb) rb->MovePosition(p);
  t.SetPosition(p);
}
}  // namespace

ENGINE_REGISTER_DERIVED(AnimalSpring, "qombi::AnimalSpring", PlayerSpring) {}

// ---------------- the state machines ----------------

WalkingAnimalFSM::WalkingAnimalFSM(WalkingAnimal* animal, const States& states) : S(states), mAnimal(animal) {
  const AnimalKind& k = animal->Kind();
  mOffsetX = k.probeOffset;
  mHalfHeight = animal->HalfHeight();
  mAnimator = animal->mAnimator;
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
  iGroundMask = PhySetting::GetMask(LayerNames::Ground);
  iAttackMask = cast::Mask({LayerNames::Ground, LayerNames::PlayerModel, LayerNames::Enemy, LayerNames::Animal});
}

TigerFSM::TigerFSM(WalkingAnimal* a)
    : WalkingAnimalFSM(a, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died,
                           State::BeSeduce, State::AttackAnim, State::SpringUp, State::Patrol}) {}

DogFSM::DogFSM(WalkingAnimal* a)
    : WalkingAnimalFSM(a, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died,
                           State::BeSeduce, State::AttackAnim, State::SpringUp, State::Patrol}) {
  iAttackMask = cast::Mask({LayerNames::Ground, LayerNames::PlayerModel, LayerNames::Enemy});
}

BearFSM::BearFSM(WalkingAnimal* a)
    : WalkingAnimalFSM(a, {State::Invalid, State::Default, kNone, State::Attacking, State::Died, State::BeSeduce,
                           State::AttackAnim, State::SpringUp, kNone}) {
  iAttackMask = cast::Mask({LayerNames::Ground, LayerNames::Enemy, LayerNames::Animal});
}

void WalkingAnimalFSM::ChangeState(int s) {
  if (mCurStateValue == S.BeSeduce && s != S.BeSeduce && mAnimal->Kind().name == kTiger.name)
    MyLog::Info("触发断点!");
  if (s == S.Patrol && mTargetGround)
    EnterPatrol(mTargetGround->m_tAnimalTargetPos1, mTargetGround->m_tAnimalTargetPos2);
  mCurStateValue = s;
}

void WalkingAnimalFSM::Step() {
  int s = mCurStateValue;
  if (s == S.Default)
    DefaultUpdate();
  else if (s == S.Attacking)
    AttackUpdate();
  else if (s == S.BeSeduce)
    LureUpdate();
  else if (s == S.Patrol)
    PatrolUpdate();
}

bool WalkingAnimalFSM::IsOnGround() {
  Vec3 c = mAnimal->GetCenter();
  for (float dx : {-mOffsetX, mOffsetX}) {
    mTestPoint = c + Vec3{dx, 0, 0};
    if (cast::FirstHit(mTestPoint, {0, -1, 0}, mHalfHeight + mAnimal->Kind().probeExtra, iGroundMask,
                       mAnimal->gameObject(), nullptr, engine::TriggerInteraction::Ignore))
      return true;
  }
  return false;
}

GameObject* WalkingAnimalFSM::SideTarget(unsigned mask, bool (*accept)(GameObject*)) {
  Vec3 c = mAnimal->GetCenter();
  for (float dx : {-1.f, 1.f}) {
    engine::RaycastHit hit;
    if (cast::FirstHit(c, {dx, 0, 0}, 20, mask, mAnimal->gameObject(), &hit) && accept(hit.gameObject))
      return hit.gameObject;
  }
  return nullptr;
}

GameObject* WalkingAnimalFSM::FindAttackTarget() {
  GameObject* t = SideTarget(iAttackMask, [](GameObject* o) {
    return !cast::OnLayer(o, LayerNames::Ground) && !o->CompareTag(TagNames::Enemy_Mask);
  });
  return t ? t : FindSeduce();
}

GameObject* DogFSM::FindAttackTarget() {
  GameObject* t = SideTarget(iAttackMask, [](GameObject* o) { return !cast::OnLayer(o, LayerNames::Ground); });
  return t ? t : FindSeduce();
}

GameObject* BearFSM::FindAttackTarget() {
  Vec3 c = mAnimal->GetCenter();
  PlayerV2* hero = GameV2::GetPlayer();
  if (hero && !hero->Died() && !hero->Win()) {
    Vec3 h = hero->GetCenter();
    if (std::abs(h.y - c.y) <= 2 &&
        std::abs(hero->transform().position().z - mAnimal->transform().position().z) < 1 &&
        !cast::SegmentBlocked(c, h, iGroundMask))
      return hero->gameObject();
  }
  GameObject* t = SideTarget(iAttackMask, [](GameObject* o) {
    if (cast::OnLayer(o, LayerNames::Enemy)) return !o->CompareTag(TagNames::Enemy_Mask);
    return cast::OnLayer(o, LayerNames::Animal) && o->CompareTag(TagNames::Dog);
  });
  return t ? t : FindSeduce();
}

GameObject* WalkingAnimalFSM::FindSeduce() {
  if (IsBeSeduce()) return nullptr;
  World* w = GameV2::GetWorld();
  if (!w) return nullptr;
  const AnimalKind& k = mAnimal->Kind();
  Vec3 c = mAnimal->GetCenter();
  for (auto& ref : w->lstSeduce) {
    GameObject* o = ref.get();
    if (!o) continue;  // a lure that is gone
    auto* lure = o->GetComponent<ISeduce>();
    if (!lure) continue;
    Vec3 lc = lure->GetCenter();
    float dy = std::abs(lc.y - c.y);
    if (k.lureInclusive ? dy > k.lureDy : dy >= k.lureDy) continue;
    if (k.lureNeedsSight && cast::SegmentBlocked(c, lc, iGroundMask)) return nullptr;
    return lure->GetTransform()->gameObject();
  }
  return nullptr;
}

void WalkingAnimalFSM::DefaultUpdate() {
  if (!IsOnGround()) {
    if (mAnimal->mRigidbody) mAnimal->mRigidbody->WakeUp();
    mTargetGround.reset();
    return;
  }
  if (GameObject* t = FindAttackTarget()) {
    mTarget.reset(t);
    ChangeState(S.Attacking);
    return;
  }
  if (!mTargetGround) {
    if (cast::IsCurrent(mAnimator, mAnimal->Kind().chargeAnim)) cast::Play(mAnimator, mAnimal->Kind().idleAnim);
    return;
  }
  switch (ReadToAnimal(mTargetGround.get())) {
    case MyGround::ToAnimal::OnePoint:
      return;
    case MyGround::ToAnimal::TwoPoint:
      if (S.Patrol != kNone) ChangeState(S.Patrol);
      return;
    default:
      mTargetGround.reset();
  }
}

void BearFSM::DefaultUpdate() {
  if (!IsOnGround()) {
    if (mAnimal->mRigidbody) mAnimal->mRigidbody->WakeUp();
    return;
  }
  if (GameObject* t = FindAttackTarget()) {
    mTarget.reset(t);
    ChangeState(S.Attacking);
  } else if (cast::IsCurrent(mAnimator, BearAnimNames::Walk)) {
    cast::Play(mAnimator, BearAnimNames::Idle);
  }
}

void WalkingAnimalFSM::AttackUpdate() {
  GameObject* target = mTarget.get();
  if (!target || !IsOnGround()) {
    ChangeState(S.Default);
    return;
  }
  const AnimalKind& k = mAnimal->Kind();
  if (!cast::IsCurrent(mAnimator, k.chargeAnim)) cast::Play(mAnimator, k.chargeAnim);
  Transform& t = mAnimal->transform();
  Vec3 c = mAnimal->GetCenter();
  float tx = target->transform().position().x;
  FaceX(t, tx - c.x);
  float step = cast::kStep * mAnimal->AttackSpeed();
  Vec3 p = t.position();
  if (std::abs(tx - p.x) <= step) {
    PlaceAt(mAnimal->mRigidbody, t, {tx, p.y, p.z});
    MyLog::Info(k.arrivedLog);
    ChangeState(S.Default);
    return;
  }
  PlaceAt(mAnimal->mRigidbody, t, {p.x + (tx > p.x ? step : -step), p.y, p.z});
}

void WalkingAnimalFSM::PatrolUpdate() {
  if (!IsOnGround()) {
    ChangeState(S.Default);
    return;
  }
  if (GameObject* t = FindAttackTarget()) {
    mTarget.reset(t);
    ChangeState(S.Attacking);
    return;
  }
  if (bWaiting || !mPatrolTargetTransform) return;
  if (MoveTowards(mPatrolTargetTransform->position())) ArrivePatrol(mAnimal, mAnimator, mAnimal->Kind().idleAnim);
}

bool WalkingAnimalFSM::MoveTowards(const Vec3& point) {
  const AnimalKind& k = mAnimal->Kind();
  if (!cast::IsCurrent(mAnimator, TigerAnimNames::Run)) cast::Play(mAnimator, TigerAnimNames::Run);
  Transform& t = mAnimal->transform();
  Vec3 p = t.position();
  Vec3 c = mAnimal->GetCenter();
  Vec3 goal{point.x, p.y, p.z};
  float dx = point.x - c.x;
  if (std::abs(dx) > 1e-5f &&
      cast::FirstHit(c, {dx > 0 ? 1.f : -1.f, 0, 0}, mAnimal->FullHeight() * 0.5f + 0.1f, iGroundMask,
                     mAnimal->gameObject(), nullptr, engine::TriggerInteraction::Ignore)) {
    MyLog::Info("发现了阻挡!");
    return true;
  }
  FaceX(t, goal.x - p.x);
  float maxStep = k.patrolSpeed * cast::kStep;
  Vec3 np = glm::length(goal - p) <= maxStep ? goal : p + glm::normalize(goal - p) * maxStep;
  PlaceAt(mAnimal->mRigidbody, t, np);
  if (glm::length(goal - np) <= kPatrolPosPrecision) {
    MyLog::Info(k.patrolArrivedLog ? k.patrolArrivedLog : "到达终点");
    return true;
  }
  return false;
}

void WalkingAnimalFSM::LureUpdate() {
  if (!cast::FirstHit(mAnimal->GetCenter(), {0, -1, 0}, mAnimal->HalfHeight() + 0.2f, iGroundMask,
                      mAnimal->gameObject(), nullptr, engine::TriggerInteraction::Ignore)) {
    if (mAnimal->Kind().name == kBear.name) MyLog::Info("=============不在Ground上");
    if (mAnimal->mRigidbody) mAnimal->mRigidbody->SetKinematic(false);
    if (mAnimal->mCollider) mAnimal->mCollider->SetIsTrigger(false);
    cast::Play(mAnimator, mAnimal->Kind().idleAnim);
    return;
  }
  if (mSeduceType != SeduceType::BasketBall) return;
  if (GameObject* t = FindAttackTarget()) {
    mTarget.reset(t);
    ChangeState(S.Attacking);
  }
}

void WalkingAnimalFSM::CollisionWithGround(MyGround* ground) {
  if (ground && ReadToAnimal(ground) != MyGround::ToAnimal::NoPoint)
    mTargetGround.reset(ground);
  else
    mTargetGround.reset();
}

// ---------------- the walking animals ----------------

std::string WalkingAnimal::TargetName() const {
  GameObject* t = mFSM ? mFSM->mTarget.get() : nullptr;
  return t ? t->name : std::string();
}

Vec3 WalkingAnimal::GetCenter() const { return cast::BoundsCenter(mCollider, transform()); }

float WalkingAnimal::HalfHeight() const {
  if (auto* cap = dynamic_cast<engine::CapsuleCollider*>(mCollider))
    return cap->direction == 1 ? cap->height / 2 : cap->radius;
  if (auto* box = dynamic_cast<engine::BoxCollider*>(mCollider)) return box->size.y / 2;
  return 0.5f;
}

float WalkingAnimal::FullHeight() const {
  if (auto* cap = dynamic_cast<engine::CapsuleCollider*>(mCollider)) return cap->height;
  if (auto* box = dynamic_cast<engine::BoxCollider*>(mCollider)) return box->size.y;
  return 1;
}

void WalkingAnimal::Start() {
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  mRigidbody = GetComponent<engine::Rigidbody>();
  mCollider = GetComponent<engine::Collider>();
  mFSM = MakeFSM();
  mFSM->ChangeState(mFSM->S.Default);
  if (auto* ps = Blood()) ps->Stop(true);
}

void WalkingAnimal::FixedUpdate() {
  if (mFSM) mFSM->Step();
}

void WalkingAnimal::OnReceiveDied() {
  if (!mFSM) return;
  if (Died()) {
    MyLog::Info(DeadLog());
    return;
  }
  if (const char* l = DyingLog()) MyLog::Info(l);
  mFSM->ChangeState(mFSM->S.Died);
  cast::Play(mAnimator, Kind().fallAnim);
  if (mRigidbody) mRigidbody->SetVelocity({0, 0, 0});
  cast::SetLayer(gameObject(), LayerNames::Damaged);
  ShrinkCollider();
  cast::PlayEffect(Blood());
}

// The tiger's and the bear's capsule: radius and height 0.2 at the centre.
void WalkingAnimal::ShrinkCollider() {
  if (auto* c = dynamic_cast<engine::CapsuleCollider*>(mCollider)) {
    c->center = {0, 0, 0};
    c->radius = 0.2f;
    c->height = 0.2f;
    c->Refresh();
  }
}

void Dog::ShrinkCollider() {
  if (auto* c = dynamic_cast<engine::BoxCollider*>(mCollider)) {
    c->size = {0.1f, 0.1f, 0.1f};
    c->center = {0, 0.32f, 0};
    c->Refresh();
  }
}

void WalkingAnimal::PlayAttackAnim() {
  if (!mFSM) return;
  cast::Play(mAnimator, Kind().attackAnim);
  mFSM->ChangeState(mFSM->S.AttackAnim);
  engine::Ref<WalkingAnimal> self(this);
  bool fromDefault = BiteEndsFromDefault();
  MyBehaviourExt::DelayRun(this, 1.5f, [self, fromDefault] {
    WalkingAnimal* a = self.get();
    if (!a || a->Died()) return;
    if (!fromDefault && a->mFSM->mCurStateValue == a->mFSM->S.Default) return;
    a->mFSM->ChangeState(a->mFSM->S.Default);
  });
}

void BearV2::PlayAttackAnim() {
  MyLog::Info("PlayAttackAnim Called!");
  WalkingAnimal::PlayAttackAnim();
}

void WalkingAnimal::CollisionWithChickenLeg(GameObject* objMiddle) {
  if (!mFSM || mFSM->IsBeSeduce() || Died()) return;
  MyLog::Info(std::string("[") + Kind().name + "]== CollisionWithChickenLeg Called!");
  cast::Play(mAnimator, Kind().eatAnim);
  if (HoldsOnLeg()) {
    if (mCollider) mCollider->SetIsTrigger(true);
    if (mRigidbody) mRigidbody->SetKinematic(true);
  } else if (auto* rb = objMiddle ? objMiddle->GetComponent<engine::Rigidbody>() : nullptr) {
    rb->SetVelocity({0, 0, 0});
  }
  mFSM->mSeduceType = SeduceType::ChickedLeg;
  mFSM->ChangeState(mFSM->S.BeSeduce);
}

void WalkingAnimal::CollisionWithBasketBall(GameObject* objMiddle) {
  if (!mFSM || mFSM->IsBeSeduce() || Died()) return;
  cast::Play(mAnimator, Kind().eatAnim);
  mFSM->mSeduceType = SeduceType::BasketBall;
  mFSM->ChangeState(mFSM->S.BeSeduce);
  if (auto* rb = objMiddle ? objMiddle->GetComponent<engine::Rigidbody>() : nullptr) {
    rb->SetVelocity({0, 0, 0});
    if (BallGetsDrag()) {
      rb->SetAngularVelocity({0, 0, 0});
      rb->drag = 10;
      rb->angularDrag = 10;
      rb->Refresh();
    }
  }
}

void WalkingAnimal::SpringUp(SpringV2* spring) {
  if (!spring || !mFSM || Died()) return;
  spring->PlaySpringAnim();
  if (spring->m_AnimalMoveType == SpringV2::MoveType::Path) {
    if (spring->m_tAnimalPos1 && spring->m_tAnimalPos2)
      FaceX(transform(), spring->m_tAnimalPos2->position().x > spring->m_tAnimalPos1->position().x ? 1.f : -1.f);
    if (mRigidbody) mRigidbody->SetKinematic(true);
    auto* mover = GetComponent<AnimalSpring>();
    if (!mover) mover = gameObject()->AddComponent<AnimalSpring>();
    engine::Ref<AnimalSpring> mref(mover);
    engine::Ref<WalkingAnimal> self(this);
    mover->StartMove(&transform(), spring->m_tAnimalPos1, spring->m_tAnimalPos2, spring->m_AnimalTotalTime,
                     [self, mref] {
                       WalkingAnimal* a = self.get();
                       if (!a) return;
                       if (a->mRigidbody) a->mRigidbody->SetKinematic(false);
                       if (auto* m = mref.get()) a->runtime()->Destroy(m);
                       if (!a->Died()) a->mFSM->ChangeState(a->mFSM->S.Default);
                     });
  } else if (mRigidbody) {
    mRigidbody->SetVelocity({spring->m_AnimalSpeedX, spring->m_AnimalSpeedY, 0});
  }
  mFSM->ChangeState(mFSM->S.SpringUp);
}

void WalkingAnimal::CollisionWithMyGround(MyGround* myGround) {
  if (!mFSM) return;
  if (Died()) {
    MyLog::Info(Kind().name == kDog.name ? "dog已经死了!" : "tiger已经死了!");
    return;
  }
  mFSM->CollisionWithGround(myGround);
  if (Kind().name == kDog.name && !mFSM->mTargetGround) cast::Play(mAnimator, DogAnimNames::Idle);
}

ENGINE_REGISTER(Tiger, "qombi::Tiger") {
  t.Field("m_PsTigerBlood", &Tiger::m_PsTigerBlood)
      .Field("mAttackSpeed", &Tiger::mAttackSpeed)
      .Field("mAnimator", static_cast<engine::Animator* Tiger::*>(&Tiger::mAnimator))
      .Property("Died", &Tiger::Died)
      .Property("State", &Tiger::StateValue)
      .Property("Target", [](const Tiger* a) { return a->TargetName(); })
      .Property("Anim", [](const Tiger* a) { return cast::CurrentAnim(a->mAnimator); });
}
const AnimalKind& Tiger::Kind() const { return kTiger; }

ENGINE_REGISTER(Dog, "qombi::Dog") {
  t.Field("m_PsDogBlood", &Dog::m_PsDogBlood)
      .Field("mAttackSpeed", &Dog::mAttackSpeed)
      .Field("mAnimator", static_cast<engine::Animator* Dog::*>(&Dog::mAnimator))
      .Property("Died", &Dog::Died)
      .Property("State", &Dog::StateValue)
      .Property("Target", [](const Dog* a) { return a->TargetName(); })
      .Property("Anim", [](const Dog* a) { return cast::CurrentAnim(a->mAnimator); });
}
const AnimalKind& Dog::Kind() const { return kDog; }

void Dog::Start() {
  WalkingAnimal::Start();
  if (World* w = GameV2::GetWorld()) w->mDogLst.emplace_back(gameObject());
}

ENGINE_REGISTER(BearV2, "qombi::BearV2") {
  t.Field("m_PsBearBlood", &BearV2::m_PsBearBlood)
      .Field("mSpeed", &BearV2::mSpeed)
      .Field("mAnimator", static_cast<engine::Animator* BearV2::*>(&BearV2::mAnimator))
      .Property("Died", &BearV2::Died)
      .Property("State", &BearV2::StateValue)
      .Property("Target", [](const BearV2* a) { return a->TargetName(); })
      .Property("Anim", [](const BearV2* a) { return cast::CurrentAnim(a->mAnimator); })
      .Handler("CB_WakeUp", &BearV2::CB_WakeUp);
}
const AnimalKind& BearV2::Kind() const { return kBear; }

void BearV2::Start() {
  WalkingAnimal::Start();
  if (World* w = GameV2::GetWorld()) w->mBearLst.emplace_back(gameObject());
  MyBehaviourExt::RepeatRun(this, 5.f, [this] {
    if (!Died() && cast::IsCurrent(mAnimator, BearAnimNames::Idle))
      if (auto* s = QOMBIApp::SoundMgr()) s->PlayBearSound();
  });
}

void BearV2::CB_WakeUp() {
  if (Died() || !mRigidbody) return;
  mRigidbody->WakeUp();
  mRigidbody->AddForce({0, -1, 0}, engine::ForceMode::Impulse);
}

// ---------------- the crocodile ----------------

ENGINE_REGISTER(CrocodileV2, "qombi::CrocodileV2") {
  t.Field("mAnimator", &CrocodileV2::mAnimator)
      .Field("m_tStart", &CrocodileV2::m_tStart)
      .Field("mShootDir", &CrocodileV2::mShootDir)
      .Property("Died", &CrocodileV2::Died)
      .Property("Snaps", [](const CrocodileV2* c) { return c->m_Snaps; })
      .Property("Ready", [](const CrocodileV2* c) { return c->bAttackCD; });
}

void CrocodileV2::Start() {
  if (World* w = GameV2::GetWorld()) w->mCrocodileLst.emplace_back(gameObject());
  checkMask = cast::Mask({LayerNames::PlayerModel, LayerNames::Enemy});
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  mBoxCollider = GetComponent<engine::BoxCollider>();
  // Its snaps are tweens: the body only follows them.
  if (auto* rb = GetComponent<engine::Rigidbody>()) {
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
  }
}

void CrocodileV2::Update() {
  if (!m_Died && bAttackCD && CanAttack()) Attack();
}

bool CrocodileV2::CanAttack() const {
  Vec3 from = m_tStart ? m_tStart->position() : transform().position();
  Vec3 dir = glm::length(mShootDir) > 1e-5f ? glm::normalize(mShootDir) : Vec3{0, 1, 0};
  return !engine::Physics::RaycastAll(from, dir, kCheckArea, checkMask).empty();
}

void CrocodileV2::Attack() {
  if (m_Died) return;
  ++m_Snaps;
  cast::Play(mAnimator, CrocodileAnimNames::OpenMouse);
  Transform& t = transform();
  tw::Kill(&t);
  static_assert(kAttackTime > 0);
  float startY = bAttackCD ? t.position().y : m_StartY;
  m_StartY = startY;
  bAttackCD = false;
  auto seq = tw::NewSequence();
  seq.Append(tw::MoveY(t, startY + kCheckArea, kAttackTime))
      .Append(tw::MoveY(t, startY, kAttackTime))
      .AppendCallback([this] {
        MyLog::Info("移动动画完毕....");
        cast::Play(mAnimator, CrocodileAnimNames::Idle);
      });
  seq.SetLink(this);
  ++m_CdSerial;
  int serial = m_CdSerial;
  MyBehaviourExt::DelayRun(this, 2.f, [this, serial] {
    if (serial == m_CdSerial) bAttackCD = true;
  });
}

void CrocodileV2::PlayAttackAnim() {
  if (bAttackCD) Attack();
}

void CrocodileV2::OnReceiveDied() {
  if (m_Died) {
    MyLog::Info("鳄鱼已经死了!");
    return;
  }
  m_Died = true;
  if (mBoxCollider) mBoxCollider->SetEnabled(false);
  cast::SetLayer(gameObject(), LayerNames::Damaged);
  cast::Play(mAnimator, CrocodileAnimNames::Death);
  Transform& t = transform();
  float baseY = bAttackCD ? t.position().y : m_StartY;
  tw::Kill(&t);
  auto seq = tw::NewSequence();
  seq.Append(tw::MoveY(t, t.position().y + 2, 0.5f))
      .Append(tw::MoveY(t, baseY - 5, 1.f))
      .AppendCallback([this] { gameObject()->SetActive(false); });
  seq.SetLink(this);
}

void CrocodileV2::CollisionWithChickenLeg(GameObject*) { MyLog::Info("鸡腿吸引不了 鳄鱼!"); }
void CrocodileV2::CollisionWithBasketBall(GameObject*) { MyLog::Info("篮球吸引不了 鳄鱼!"); }

}  // namespace qombi::rescue
