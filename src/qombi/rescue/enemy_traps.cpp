#include "qombi/rescue/enemy_traps.h"

#include <cmath>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/bullets.h"
#include "qombi/rescue/connectors.h"
#include "qombi/rescue/living.h"

namespace qombi::rescue {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Vec3;

namespace {
unsigned TrapMask() {
  return cast::Mask({LayerNames::Ground, LayerNames::PlayerModel, LayerNames::Enemy, LayerNames::Animal});
}
// A piece of the level content that is missing: said once when the level starts; the trap stays off.
void Missing(engine::Component* c, const char* what) {
  MyLog::Error(c->typeName() + " " + engine::PathOf(c->gameObject()) + ": no " + what + "; it stays off");
  c->SetEnabled(false);
}
}  // namespace

bool TrapSees(const Vec3& from, const Vec3& dir, float len, unsigned mask, const GameObject* self) {
  engine::RaycastHit hit;
  return cast::FirstHit(from, dir, len, mask, self, &hit) && !cast::OnLayer(hit.gameObject, LayerNames::Ground);
}

// ---------------- the cannon turret ----------------

CannoFSM::CannoFSM(CannoV2* c) : mCanno(c) {
  iAttackMask = TrapMask();
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

void CannoFSM::Step() {
  if (mCurStateValue != State::Default || !mCanno->objShootPoint) return;
  mCanno->UpdateCannoDir();
  Vec3 muzzle = mCanno->objShootPoint->position();
  bool alongX = std::abs(mCannoDir.x) > std::abs(mCannoDir.y);
  Vec3 ray = alongX ? Vec3{mCannoDir.x > 0 ? 1.f : -1.f, 0, 0} : Vec3{0, mCannoDir.y > 0 ? 1.f : -1.f, 0};
  if (!TrapSees(muzzle, ray, alongX ? 20.f : 40.f, iAttackMask, mCanno->gameObject())) return;
  mCanno->PlayShootAnim();
  ChangeState(State::Shoot);
  engine::Ref<CannoV2> self(mCanno);
  MyBehaviourExt::DelayRun(mCanno, kCannoBulletFrequency, [self] {
    CannoV2* c = self.get();
    if (c && c->mFSM->mCurStateValue != State::Damaged) c->mFSM->ChangeState(State::Default);
  });
}

ENGINE_REGISTER(CannoV2, "qombi::CannoV2") {
  t.Field("m_psFlash", &CannoV2::m_psFlash)
      .Field("objShootPoint", &CannoV2::objShootPoint)
      .Field("m_FallOnGroundListener", &CannoV2::m_FallOnGroundListener)
      .Field("m_bBroken", &CannoV2::m_bBroken)
      .Field("mAnimator", &CannoV2::mAnimator)
      .Field("m_objOutBrick", &CannoV2::m_objOutBrick)
      .Property("State", &CannoV2::StateValue)
      .Property("Shots", [](const CannoV2* c) { return c->m_Shots; })
      .Handler("CB_DamageSelf", &CannoV2::CB_DamageSelf);
}

void CannoV2::Start() {
  mFSM = std::make_unique<CannoFSM>(this);
  mFSM->ChangeState(CannoFSM::State::Default);
  if (m_bBroken && !mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (!objShootPoint) Missing(this, "objShootPoint (muzzle)");
}

void CannoV2::FixedUpdate() {
  if (mFSM) mFSM->Step();
}

void CannoV2::UpdateCannoDir() {
  if (!objShootPoint || !mFSM) return;
  Vec3 d = objShootPoint->position() - transform().position();
  if (glm::length(d) > 1e-5f) mFSM->mCannoDir = glm::normalize(d);
}

void CannoV2::PlayShootAnim() {
  ++m_Shots;
  MyLog::Info("发射炮弹");
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayCannoSound();
  QOMBIRes* res = QOMBIApp::Res();
  if (GameObject* b = cast::Spawn(res ? &res->pf_CannoBullet : nullptr, "pf_CannoBullet", objShootPoint->position()))
    if (auto* cb = b->GetComponent<CannoBullet>()) cb->Shoot(mFSM->mCannoDir, CannoBullet::kDefaultSpeed);
  cast::PlayEffect(m_psFlash);
}

void CannoV2::CB_DamageSelf() {
  if (mFSM) mFSM->ChangeState(CannoFSM::State::Damaged);
}

void CannoV2::FallOnGround() {
  if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
  m_FallOnGroundListener.Invoke();
}

void CannoV2::Broken() {
  if (!m_bBroken) {
    MyLog::Error("不是可破碎的炮台,不会破碎");
    return;
  }
  if (auto* c = GetComponent<FallableCannoConnector>()) c->DetachLinkPoint();
  if (mFSM) mFSM->ChangeState(CannoFSM::State::Damaged);
  if (m_objOutBrick) m_objOutBrick->SetActive(false);
  cast::SetLayer(gameObject(), LayerNames::Damaged);
  if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
  cast::Play(mAnimator, "Broken");
  engine::Ref<GameObject> self(gameObject());
  MyBehaviourExt::DelayRun(this, 1.5f, [self] {
    if (GameObject* g = self.get()) g->SetActive(false);
  });
}

// ---------------- the knife launcher ----------------

FlyKnifeFSM::FlyKnifeFSM(FlyKnife* k) : mFlyKnife(k) {
  iAttackMask = TrapMask();
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

void FlyKnifeFSM::Step() {
  if (mCurStateValue != State::Default || !mFlyKnife->m_knifeTransform) return;
  bool vertical = mFlyKnife->mShootDir == FlyKnife::Dir::Up || mFlyKnife->mShootDir == FlyKnife::Dir::Down;
  if (!TrapSees(mFlyKnife->m_knifeTransform->position(), mFlyKnife->mDir, vertical ? 40.f : 20.f, iAttackMask,
                mFlyKnife->gameObject()))
    return;
  MyLog::Info("发射炮弹");
  mFlyKnife->Shoot();
}

ENGINE_REGISTER(FlyKnife, "qombi::FlyKnife") {
  t.Field("m_knifeTransform", &FlyKnife::m_knifeTransform)
      .Field("m_targetTransform", &FlyKnife::m_targetTransform)
      .Property("State", &FlyKnife::StateValue)
      .Property("ShootDir", [](const FlyKnife* k) { return static_cast<int>(k->mShootDir); });
}

void FlyKnife::Start() {
  mFSM = std::make_unique<FlyKnifeFSM>(this);
  if (!m_knifeTransform || !m_targetTransform) {
    Missing(this, m_knifeTransform ? "m_targetTransform (aim point)" : "m_knifeTransform (knife)");
    return;
  }
  Vec3 d = m_targetTransform->position() - m_knifeTransform->position();
  if (std::abs(d.x) > std::abs(d.y)) {
    if (d.x > 0) {
      mShootDir = Dir::Right, mDir = {1, 0, 0}, mQuat = engine::Euler(0, 180, 0);
      MyLog::Info(" 朝右射");
    } else {
      mShootDir = Dir::Left, mDir = {-1, 0, 0}, mQuat = engine::Quat{1, 0, 0, 0};
      MyLog::Info(" 朝左射");
    }
  } else if (d.y > 0) {
    mShootDir = Dir::Up, mDir = {0, 1, 0}, mQuat = engine::Euler(0, 0, -90);
    MyLog::Info(" 朝上射");
  } else {
    mShootDir = Dir::Down, mDir = {0, -1, 0}, mQuat = engine::Euler(0, 0, 90);
    MyLog::Info(" 朝下射");
  }
  mFSM->ChangeState(FlyKnifeFSM::State::Default);
}

void FlyKnife::FixedUpdate() {
  if (mFSM) mFSM->Step();
}

void FlyKnife::Shoot() {
  QOMBIRes* res = QOMBIApp::Res();
  if (GameObject* b = cast::Spawn(res ? &res->pf_flyingKnife : nullptr, "pf_flyingKnife",
                                  m_knifeTransform->position())) {
    b->transform().SetRotation(mQuat);
    if (auto* fk = b->GetComponent<FlyingKnifeBullet>()) fk->Run(mDir);
  }
  m_knifeTransform->gameObject()->SetActive(false);
  mFSM->ChangeState(FlyKnifeFSM::State::Died);
  cast::SetLayer(gameObject(), LayerNames::Damaged);
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

// ---------------- the falling knife ----------------

AutoFallKnifeFSM::AutoFallKnifeFSM(AutoFallKnifeV2* k) : mAutoKnife(k) {
  iAttackMask = TrapMask();
  iGroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

void AutoFallKnifeFSM::Step() {
  if (mCurStateValue != State::Default) return;
  if (!TrapSees(mAutoKnife->transform().position(), {0, -1, 0}, 40, iAttackMask, mAutoKnife->gameObject())) return;
  mAutoKnife->DropKnife();
  mAutoKnife->ChangeColliderSize();
  ChangeState(State::Droped);
}

ENGINE_REGISTER(AutoFallKnifeV2, "qombi::AutoFallKnifeV2") {
  t.Field("m_tKnife", &AutoFallKnifeV2::m_tKnife)
      .Field("m_fallSpeed", &AutoFallKnifeV2::m_fallSpeed)
      .Property("State", &AutoFallKnifeV2::StateValue)
      .Handler("InvalidSelf", &AutoFallKnifeV2::InvalidSelf);
}

void AutoFallKnifeV2::Start() {
  mCollider = GetComponent<engine::BoxCollider>();
  mFSM = std::make_unique<AutoFallKnifeFSM>(this);
  mFSM->ChangeState(AutoFallKnifeFSM::State::Default);
  if (!m_tKnife) Missing(this, "m_tKnife (blade)");
}

void AutoFallKnifeV2::FixedUpdate() {
  if (mFSM) mFSM->Step();
  if (!m_Hidden && transform().position().y < -10) {
    m_Hidden = true;
    MyLog::Info("看不见你了,老铁");
    gameObject()->SetActive(false);
  }
}

void AutoFallKnifeV2::DropKnife() {
  if (!m_tKnife) return;
  GameObject* blade = m_tKnife->gameObject();
  auto* rb = blade->GetComponent<engine::Rigidbody>();
  if (!rb) rb = blade->AddComponent<engine::Rigidbody>();
  rb->SetConstraints(engine::kFreezePositionX | engine::kFreezePositionZ | engine::kFreezeRotation);
  if (auto* box = blade->GetComponent<engine::BoxCollider>()) {
    box->SetIsTrigger(false);
    box->SetEnabled(true);
  }
  rb->continuousCollision = true;
  rb->SetVelocity({0, m_fallSpeed, 0});
  if (transform().parent()) m_tKnife->SetParent(transform().parent(), true);
  rb->SetUseGravity(true);
  rb->SetMass(2);
  rb->SetKinematic(false);
  rb->WakeUp();
  rb->SetVelocity({0, m_fallSpeed, 0});
}

void AutoFallKnifeV2::ChangeColliderSize() {
  MyLog::Info("OnChangeColliderSize Called!");
  if (!mCollider) return;
  mCollider->size = {4.491296f, 0.3973484f, 1};
  mCollider->center = {0.0296855f, -0.2185869f, 0};
  mCollider->Refresh();
}

void AutoFallKnifeV2::InvalidSelf() {
  if (mFSM) mFSM->ChangeState(AutoFallKnifeFSM::State::UnUsed);
}

}  // namespace qombi::rescue
