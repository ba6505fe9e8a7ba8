#include "qombi/rescue/enemies.h"

#include <cmath>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/game.h"

namespace qombi::rescue {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;

namespace {
constexpr int kNone = -100;

MyGround::ToEnemy ReadToEnemy(const MyGround* g) {
  int v = static_cast<int>(g->m_ToEnemy);
  if (v < 0 || v > 2) {
    cast::BadGroundValue(g, "m_ToEnemy", v);
    return MyGround::ToEnemy::NoPoint;
  }
  return g->m_ToEnemy;
}

const engine::Quat kIdentity{1, 0, 0, 0};
}  // namespace

ENGINE_REGISTER_DERIVED(EnemySpring, "qombi::EnemySpring", PlayerSpring) {}

// ---------------- the state machines ----------------

BaseEnemyFSM::BaseEnemyFSM(BaseEnemy* enemy, const States& states) : S(states), mEnemy(enemy) {
  if (auto* c = enemy->mCollider) {
    mCenterOffset = c->center;
    fHalfHeight = c->height / 2;
    fRadius = c->radius + 0.1f;
  }
  iGroundLayerMask = PhySetting::GetMask(LayerNames::Ground);
  mAnimator = enemy->mAnimator;
}

EnemyFSM::EnemyFSM(BaseEnemy* e)
    : BaseEnemyFSM(e, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died, State::Patrol,
                       State::Shoot, State::SpringUp, kNone}) {}

CannoEnemyFSM::CannoEnemyFSM(BaseEnemy* e)
    : BaseEnemyFSM(e, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died, State::Patrol,
                       State::Shoot, State::SpringUp, kNone}) {
  iAnimalAndGroundMask = cast::Mask({LayerNames::Animal, LayerNames::Ground});
  iAnimalLayer = PhySetting::GetLayer(LayerNames::Animal);
}

KnifeEnemyFSM::KnifeEnemyFSM(BaseEnemy* e)
    : BaseEnemyFSM(e, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died, State::Patrol,
                       State::Shoot, State::SpringUp, kNone}) {
  iAnimalGroundPlayerMask = cast::Mask({LayerNames::Animal, LayerNames::Ground, LayerNames::PlayerModel});
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

MaskEnemyFSM::MaskEnemyFSM(BaseEnemy* e)
    : BaseEnemyFSM(e, {State::Invalid, State::Default, State::Moving, State::Attacking, State::Died, State::Patrol,
                       kNone, State::SpringUp, State::AttackAnim}) {
  iAttackMask = cast::Mask({LayerNames::PlayerModel, LayerNames::Animal, LayerNames::Ground});
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

GrenadeEnemyFSM::GrenadeEnemyFSM(BaseEnemy* e)
    : BaseEnemyFSM(e, {State::Invalid, State::Default, kNone, kNone, State::Died, kNone, State::Shoot,
                       State::SpringUp, kNone}) {}

void BaseEnemyFSM::ChangeState(int s) {
  if (s == S.Patrol && mTargetGround)
    EnterPatrol(mTargetGround->m_tEnemyTargetPos1, mTargetGround->m_tEnemyTargetPos2);
  mCurStateValue = s;
}

void BaseEnemyFSM::Step() {
  int s = mCurStateValue;
  if (s == S.Default)
    DefaultUpdate();
  else if (s == S.Moving)
    MoveUpdate();
  else if (s == S.Patrol)
    PatrolUpdate();
}

bool BaseEnemyFSM::IsOnGround() {
  Vec3 c = mEnemy->transform().TransformPoint(mCenterOffset);
  mLeft = c - Vec3{fRadius, 0, 0};
  mRight = c + Vec3{fRadius, 0, 0};
  for (const Vec3& p : {mLeft, mRight})
    if (cast::FirstHit(p, {0, -1, 0}, fHalfHeight + 0.2f, iGroundLayerMask, mEnemy->gameObject(), nullptr,
                       engine::TriggerInteraction::Ignore))
      return true;
  return false;
}

bool BaseEnemyFSM::CanShoot(Vec3& dir) {
  PlayerV2* hero = GameV2::GetPlayer();
  if (!hero || hero->Died() || hero->Win()) return false;
  Vec3 h = hero->GetCenter();
  Vec3 c = mEnemy->GetCenter();
  if (std::abs(h.y - c.y) > 2) return false;
  if (cast::SegmentBlocked(c, h, iGroundLayerMask)) return false;
  dir = {h.x < c.x ? -1.f : 1.f, 0, 0};
  return true;
}

GameObject* BaseEnemyFSM::SideSight(unsigned mask) {
  Vec3 c = mEnemy->GetCenter();
  for (float dx : {-1.f, 1.f}) {
    engine::RaycastHit hit;
    if (cast::FirstHit(c, {dx, 0, 0}, 20, mask, mEnemy->gameObject(), &hit)) {
      if (!cast::OnLayer(hit.gameObject, LayerNames::Ground)) return hit.gameObject;
    }
  }
  return nullptr;
}

bool CannoEnemyFSM::SeeTarget(Vec3& dir) {
  if (CanShoot(dir)) return true;
  GameObject* t = SideSight(iAnimalAndGroundMask);
  if (!t || t->layer() != iAnimalLayer) return false;
  auto* col = t->GetComponent<engine::Collider>();
  float tx = cast::BoundsCenter(col, t->transform()).x;
  dir = {tx < mEnemy->GetCenter().x ? -1.f : 1.f, 0, 0};
  return true;
}

KnifeEnemyFSM::ShootDir KnifeEnemyFSM::FindDir() {
  Vec3 c = mEnemy->GetCenter();
  struct Probe {
    Vec3 d;
    float len;
    ShootDir s;
  };
  for (const Probe& p : {Probe{{-1, 0, 0}, 20, ShootDir::Left}, Probe{{1, 0, 0}, 20, ShootDir::Right},
                         Probe{{0, 1, 0}, 40, ShootDir::Up}, Probe{{0, -1, 0}, 40, ShootDir::Down}}) {
    engine::RaycastHit hit;
    if (cast::FirstHit(c, p.d, p.len, iAnimalGroundPlayerMask, mEnemy->gameObject(), &hit) &&
        hit.gameObject->layer() != iGroundLayer)
      return p.s;
  }
  return ShootDir::None;
}

bool KnifeEnemyFSM::SeeTarget(Vec3& dir) {
  switch (FindDir()) {
    case ShootDir::Left: dir = {-1, 0, 0}; return true;
    case ShootDir::Right: dir = {1, 0, 0}; return true;
    case ShootDir::Up: dir = {0, 1, 0}; return true;
    case ShootDir::Down: dir = {0, -1, 0}; return true;
    default: return false;
  }
}

bool BaseEnemyFSM::CheckShoot() {
  Vec3 dir{1, 0, 0};
  if (!SeeTarget(dir)) return false;
  mEnemy->Fire(dir);
  ChangeState(S.Shoot);
  engine::Ref<BaseEnemy> self(mEnemy);
  MyBehaviourExt::DelayRun(mEnemy, 1.f, [self] {
    BaseEnemy* e = self.get();
    if (!e || e->Died() || e->m_FSM->mCurStateValue == e->m_FSM->S.Default) return;
    e->m_FSM->ChangeState(e->m_FSM->S.Default);
  });
  return true;
}

void BaseEnemyFSM::JumpOff(const char* log) {
  if (bJump) return;
  if (mEnemy->mRigidbody) mEnemy->mRigidbody->WakeUp();
  MyLog::Info(log);
  cast::Play(mAnimator, EnemyAnimNames::Jump);
  bJump = true;
  mTargetGround.reset();
}

void BaseEnemyFSM::DefaultUpdate() {
  if (CheckShoot()) return;
  if (!mTargetGround) {
    if (mEnemy->mRigidbody) mEnemy->mRigidbody->WakeUp();
    return;
  }
  if (!IsOnGround()) {
    JumpOff(mEnemy->JumpLog());
    return;
  }
  ChangeState(S.Moving);
}

void BaseEnemyFSM::MoveUpdate() {
  if (CheckShoot() || !mTargetGround) return;
  if (!IsOnGround()) {
    ChangeState(S.Default);
    return;
  }
  switch (ReadToEnemy(mTargetGround.get())) {
    case MyGround::ToEnemy::TwoPoint:
      ChangeState(S.Patrol);
      return;
    case MyGround::ToEnemy::OnePoint:
      if (Transform* p1 = mTargetGround->m_tEnemyTargetPos1)
        if (!(std::abs(mEnemy->transform().position().x - p1->position().x) < kPosPrecision))
          StepTowards(p1->position());
      return;
    default:
      cast::Play(mAnimator, EnemyAnimNames::Idle);
      mTargetGround.reset();
  }
}

void BaseEnemyFSM::PatrolUpdate() {
  if (CheckShoot()) return;
  if (!IsOnGround()) {
    ChangeState(S.Default);
    return;
  }
  if (bWaiting || !mPatrolTargetTransform) return;
  if (StepTowards(mPatrolTargetTransform->position())) ArrivePatrol(mEnemy, mAnimator, EnemyAnimNames::Idle);
}

bool BaseEnemyFSM::StepTowards(const Vec3& point) {
  if (!cast::IsCurrent(mAnimator, EnemyAnimNames::Walk)) cast::Play(mAnimator, EnemyAnimNames::Walk);
  Transform& t = mEnemy->transform();
  Vec3 p = t.position();
  Vec3 origin{p.x, p.y + mCenterOffset.y, p.z};
  Vec3 goal{point.x, p.y, p.z};
  Vec3 d = goal - origin;
  if (glm::length(d) > 1e-5f &&
      cast::FirstHit(origin, glm::normalize(d), 1, iGroundLayerMask, mEnemy->gameObject(), nullptr,
                     engine::TriggerInteraction::Ignore)) {
    MyLog::Info("发现了阻挡!");
    return true;
  }
  Vec3 away = p - goal;
  if (glm::length(away) > 1e-4f) t.SetRotation(engine::LookRotation(glm::normalize(away)));
  float maxStep = kMoveSpeed * cast::kStep;
  Vec3 np = glm::length(goal - p) <= maxStep ? goal : p + glm::normalize(goal - p) * maxStep;
  if (mEnemy->mRigidbody) mEnemy->mRigidbody->MovePosition(np);
  t.SetPosition(np);
  if (glm::length(goal - np) < kPosPrecision) {
    MyLog::Info("Enemy到达终点");
    return true;
  }
  return false;
}

void BaseEnemyFSM::CollisionWithGround(MyGround* ground) {
  bJump = false;
  if (!ground || ReadToEnemy(ground) == MyGround::ToEnemy::NoPoint) {
    cast::Play(mAnimator, EnemyAnimNames::Idle);
    mTargetGround.reset();
    return;
  }
  mTargetGround.reset(ground);
}

// The masked fighter: charges what it sees.
bool MaskEnemyFSM::LookForTarget() {
  GameObject* t = SideSight(iAttackMask);
  if (!t) return false;
  mTarget.reset(t);
  ChangeState(S.Attacking);
  return true;
}

void MaskEnemyFSM::Step() {
  if (mCurStateValue == S.Attacking)
    AttackUpdate();
  else
    BaseEnemyFSM::Step();
}

void MaskEnemyFSM::DefaultUpdate() {
  if (!IsOnGround()) {
    JumpOff(mEnemy->JumpLog());
    return;
  }
  if (!LookForTarget()) ChangeState(S.Moving);
}

void MaskEnemyFSM::MoveUpdate() {
  if (LookForTarget()) return;
  BaseEnemyFSM::MoveUpdate();
}

void MaskEnemyFSM::PatrolUpdate() {
  if (LookForTarget()) return;
  BaseEnemyFSM::PatrolUpdate();
}

void MaskEnemyFSM::AttackUpdate() {
  GameObject* target = mTarget.get();
  if (!target) {
    ChangeState(S.Default);
    return;
  }
  if (!cast::IsCurrent(mAnimator, EnemyAnimNames::Walk)) cast::Play(mAnimator, EnemyAnimNames::Walk);
  Transform& t = mEnemy->transform();
  Vec3 p = t.position();
  Vec3 to = target->transform().position() - mEnemy->GetCenter();
  float nx = glm::length(to) > 1e-5f ? glm::normalize(to).x : 0;
  if (std::abs(nx) > 1e-5f) t.SetRotation(engine::LookRotation({-nx, 0, 0}));
  float tx = target->transform().position().x;
  float step = kAttackSpeed * cast::kStep;
  Vec3 np = p;
  bool arrived = std::abs(tx - p.x) <= step;
  np.x = arrived ? tx : p.x + (tx > p.x ? step : -step);
  if (mEnemy->mRigidbody) mEnemy->mRigidbody->MovePosition(np);
  t.SetPosition(np);
  if (arrived) {
    MyLog::Info("MaskEnemy移动到了目标位置");
    ChangeState(S.Default);
  }
}

void MaskEnemyFSM::CollisionWithGround(MyGround* ground) {
  bJump = false;
  if (!ground || ReadToEnemy(ground) == MyGround::ToEnemy::NoPoint)
    mTargetGround.reset();
  else
    mTargetGround.reset(ground);
}

void GrenadeEnemyFSM::Step() {
  if (mCurStateValue != S.Default) return;
  if (!IsOnGround() && mEnemy->mRigidbody) mEnemy->mRigidbody->WakeUp();
  if (auto* g = dynamic_cast<GrenadeEnemy*>(mEnemy)) g->Throw();
}

void GrenadeEnemyFSM::CollisionWithGround(MyGround*) {}

// ---------------- the enemies ----------------

Vec3 BaseEnemy::GetCenter() const { return cast::BoundsCenter(mCollider, transform()); }

void BaseEnemy::Start() {
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  mRigidbody = GetComponent<engine::Rigidbody>();
  mCollider = GetComponent<engine::CapsuleCollider>();
  if (World* w = GameV2::GetWorld()) w->mEnemyLst.emplace_back(gameObject());
  if (m_leftPs) m_leftPs->gameObject()->SetActive(false);
  m_FSM = MakeFSM();
  m_FSM->ChangeState(m_FSM->S.Default);
}

void BaseEnemy::FixedUpdate() {
  if (m_FSM) m_FSM->Step();
}

void BaseEnemy::CollisioWithMyGround(MyGround* myGround) {
  if (!m_FSM) return;
  if (Died()) {
    MyLog::Info(DeadLog());
    return;
  }
  m_FSM->CollisionWithGround(myGround);
}

void BaseEnemy::SpringUp(SpringV2* spring) {
  if (!spring || !m_FSM || Died()) return;
  spring->PlaySpringAnim();
  if (spring->m_EnemyMoveType == SpringV2::MoveType::Path) {
    if (mRigidbody) mRigidbody->SetKinematic(true);
    auto* mover = GetComponent<EnemySpring>();
    if (!mover) mover = gameObject()->AddComponent<EnemySpring>();
    bool left = transform().forward().x > 0;
    engine::Ref<EnemySpring> mref(mover);
    engine::Ref<BaseEnemy> self(this);
    mover->StartMove(&transform(), left ? spring->m_tEnemyLeftPos1 : spring->m_tEnemyRightPos1,
                     left ? spring->m_tEnemyLeftPos2 : spring->m_tEnemyRightPos2, spring->m_EnemyTotalTime,
                     [self, mref] {
                       BaseEnemy* e = self.get();
                       if (!e) return;
                       if (e->mRigidbody) e->mRigidbody->SetKinematic(false);
                       if (auto* m = mref.get()) e->runtime()->Destroy(m);
                       if (!e->Died()) e->m_FSM->ChangeState(e->m_FSM->S.Default);
                     });
  } else if (mRigidbody) {
    mRigidbody->SetVelocity({spring->m_EnemySpeedX, spring->m_EnemySpeedY, 0});
  }
  cast::Play(mAnimator, EnemyAnimNames::Jump);
  m_FSM->ChangeState(m_FSM->S.SpringUp);
}

void BaseEnemy::OnReceiveDied() {
  if (!m_FSM || Died()) return;
  m_FSM->ChangeState(m_FSM->S.Died);
  cast::Play(mAnimator, EnemyAnimNames::FallDown);
  if (mRigidbody) mRigidbody->SetVelocity({0, 0, 0});
  if (mCollider && ShrinksOnDeath()) {
    mCollider->height = 0.8f;
    mCollider->center = {0, 0.46f, 0};
    mCollider->Refresh();
  }
  cast::SetLayer(gameObject(), LayerNames::Damaged);
  OnDeath();
  if (m_leftPs) {
    cast::PlayEffect(m_leftPs);
    engine::Ref<GameObject> ps(m_leftPs->gameObject());
    MyBehaviourExt::DelayRun(this, 3.f, [ps] {
      if (GameObject* g = ps.get()) g->SetActive(false);
    });
  }
}

void BaseEnemy::CB_WakeUp() {
  if (Died() || !mRigidbody) return;
  mRigidbody->WakeUp();
  mRigidbody->AddForce({0, -1, 0}, engine::ForceMode::Impulse);
}

void BaseEnemy::CB_RemovePosConstraint() {
  if (auto* j = GetComponent<engine::Joint>()) runtime()->Destroy(j);
  if (mRigidbody) mRigidbody->WakeUp();
}

void BaseEnemy::TurnForShot(float dirX, const char* anim) {
  // Faces the camera (local −z) at identity: looking along +x turns the face to −x.
  if (dirX < 0) transform().SetRotation(engine::LookRotation({1, 0, 0}));
  if (dirX > 0) transform().SetRotation(engine::LookRotation({-1, 0, 0}));
  cast::Play(mAnimator, anim);
  engine::Ref<BaseEnemy> self(this);
  MyBehaviourExt::DelayRun(this, 0.7f, [self] {
    BaseEnemy* e = self.get();
    if (!e) return;
    e->transform().SetRotation(kIdentity);
    if (!e->Died()) cast::Play(e->mAnimator, EnemyAnimNames::Idle);
  });
}

namespace {
void ShootBullet(BaseEnemy* e, const engine::AssetRef<engine::Template>* ref, const char* key, const Vec3& dir) {
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayGunSound();
  GameObject* b = cast::Spawn(ref, key, e->GetCenter());
  if (!b) return;
  if (auto* eb = b->GetComponent<EnemyBullet>()) eb->Shoot(dir);
}
}  // namespace

void EnemyV2::Fire(const Vec3& dir) {
  ++m_Shots;
  QOMBIRes* res = QOMBIApp::Res();
  ShootBullet(this, res ? &res->pf_bullet_1 : nullptr, "pf_bullet_1", dir);
  TurnForShot(dir.x, GunEnemyAnimNames::Fire);
}

void CannoEnemy::Fire(const Vec3& dir) {
  ++m_Shots;
  QOMBIRes* res = QOMBIApp::Res();
  ShootBullet(this, res ? &res->pf_bullet_2 : nullptr, "pf_bullet_2", dir);
  TurnForShot(dir.x, CannoEnemyAnimNames::Fire);
}

void KnifeEnemy::Fire(const Vec3& dir) {
  ++m_Shots;
  QOMBIRes* res = QOMBIApp::Res();
  GameObject* k = cast::Spawn(res ? &res->pf_bullet_knife : nullptr, "pf_bullet_knife", GetCenter());
  Vec3 euler{0, 0, 0};
  if (dir.y > 0.5f) euler = {0, 0, 90};
  if (dir.y < -0.5f) euler = {0, 0, -90};
  if (dir.x < -0.5f) euler = {0, 0, 180};
  if (k) {
    k->transform().SetEulerAngles(euler);
    if (auto* kb = k->GetComponent<KnifeBullet>()) {
      kb->SetSpeed(kKnifeSpeed);
      kb->Shoot(dir);
    }
  }
  bool vertical = std::abs(dir.y) > 0.5f;
  TurnForShot(vertical ? 0.f : dir.x, vertical ? KnifeEnemyAnimNames::VertFire : KnifeEnemyAnimNames::HorFire);
}

void MaskEnemy::Start() {
  BaseEnemy::Start();
  if (mChopperCollider && mCollider) engine::Physics::IgnoreCollision(mCollider, mChopperCollider);
}

void MaskEnemy::PlayAttackAnim() {
  MyLog::Info("MaskEnemy ============ PlayAttackAnim");
  if (!m_FSM || Died()) return;
  m_FSM->ChangeState(m_FSM->S.AttackAnim);
  cast::Play(mAnimator, MaskEnemyAnimNames::Fire);
  engine::Ref<BaseEnemy> self(this);
  MyBehaviourExt::DelayRun(this, 1.5f, [self] {
    BaseEnemy* e = self.get();
    if (!e || e->Died() || e->m_FSM->mCurStateValue == e->m_FSM->S.Default) return;
    e->m_FSM->ChangeState(e->m_FSM->S.Default);
  });
}

void MaskEnemy::OnDeath() {
  if (!mChopperCollider) return;
  mChopperCollider->SetEnabled(false);
  mChopperCollider->gameObject()->SetActive(false);
}

void GrenadeEnemy::Start() {
  BaseEnemy::Start();
  if (!m_tThrowPoint) MyLog::Error("GrenadeEnemy " + engine::PathOf(gameObject()) + ": no m_tThrowPoint; it throws from itself");
  Vec3 tp = m_tThrowPoint ? m_tThrowPoint->position() : transform().position();
  mDirValue = tp.x > transform().position().x ? ThrowToRight : ThrowToLeft;
  // It waits a second before its first throw.
  m_FSM->ChangeState(m_FSM->S.Invalid);
  engine::Ref<BaseEnemy> self(this);
  MyBehaviourExt::DelayRun(this, 1.f, [self] {
    BaseEnemy* e = self.get();
    if (e && !e->Died()) e->m_FSM->ChangeState(e->m_FSM->S.Default);
  });
}

void GrenadeEnemy::Throw() {
  ++m_Shots;
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayGunSound();
  cast::Play(mAnimator, mDirValue == ThrowToLeft ? GrenadeEnemyAnimNames::FireLeft : GrenadeEnemyAnimNames::FireRight);
  QOMBIRes* res = QOMBIApp::Res();
  Vec3 at = m_tThrowPoint ? m_tThrowPoint->position() : transform().position();
  if (GameObject* g = cast::Spawn(res ? &res->pf_grenade : nullptr, "pf_grenade", at)) {
    if (auto* gb = g->GetComponent<GrenadeBullet>()) {
      if (bOverride) gb->SetForceAndRadius(m_newForce, m_newExplodeRadius);
      gb->Shoot(mDirValue);
    }
  }
  m_FSM->ChangeState(m_FSM->S.Shoot);
  engine::Ref<BaseEnemy> self(this);
  MyBehaviourExt::DelayRun(this, 1.f, [self] {
    BaseEnemy* e = self.get();
    if (e && !e->Died()) e->m_FSM->ChangeState(e->m_FSM->S.Default);
  });
}

#define QOMBI_ENEMY_FIELDS(T)                                                                           \
  t.Field("mAnimator", static_cast<engine::Animator* T::*>(&T::mAnimator))                             \
      .Field("m_leftPs", static_cast<engine::ParticleSystem* T::*>(&T::m_leftPs))                       \
      .Property("Died", [](const T* e) { return e->Died(); })                                           \
      .Property("State", [](const T* e) { return e->StateValue(); })                                    \
      .Property("Shots", [](const T* e) { return e->m_Shots; })                                         \
      .Property("Facing", [](const T* e) { return e->transform().forward().x; })                        \
      .Property("Anim", [](const T* e) { return cast::CurrentAnim(e->mAnimator); })                    \
      .Handler("CB_WakeUp", &T::CB_WakeUp)

ENGINE_REGISTER(EnemyV2, "qombi::EnemyV2") {
  QOMBI_ENEMY_FIELDS(EnemyV2).Handler("CB_RemovePosConstraint", &EnemyV2::CB_RemovePosConstraint);
}
ENGINE_REGISTER(CannoEnemy, "qombi::CannoEnemy") {
  QOMBI_ENEMY_FIELDS(CannoEnemy).Handler("CB_RemovePosConstraint", &CannoEnemy::CB_RemovePosConstraint);
}
ENGINE_REGISTER(KnifeEnemy, "qombi::KnifeEnemy") { QOMBI_ENEMY_FIELDS(KnifeEnemy); }
ENGINE_REGISTER(MaskEnemy, "qombi::MaskEnemy") {
  QOMBI_ENEMY_FIELDS(MaskEnemy).Field("mChopperCollider", &MaskEnemy::mChopperCollider);
}
ENGINE_REGISTER(GrenadeEnemy, "qombi::GrenadeEnemy") {
  QOMBI_ENEMY_FIELDS(GrenadeEnemy)
      .Field("m_tThrowPoint", &GrenadeEnemy::m_tThrowPoint)
      .Field("bOverride", &GrenadeEnemy::bOverride)
      .Field("m_newForce", &GrenadeEnemy::m_newForce)
      .Field("m_newExplodeRadius", &GrenadeEnemy::m_newExplodeRadius);
}

}  // namespace qombi::rescue
