#include "qombi/rescue/traps.h"

#include <cmath>

#include "common/my_log.h"
#include "engine/anim/animator.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "qombi/layers.h"

namespace qombi::rescue {

using common::MyLog;
using engine::Vec3;

namespace {
int Damaged() { return PhySetting::GetLayer(LayerNames::Damaged); }
engine::Animator* FindAnimator(engine::Component* c, engine::Animator* given) {
  return given ? given : c->gameObject()->GetComponentInChildren<engine::Animator>();
}
void PlayState(engine::Animator* a, const char* state) {
  if (a) a->PlayFrom(std::string("Base Layer.") + state, 0);
}
}  // namespace

ENGINE_REGISTER(Boxing, "qombi::Boxing") {
  t.Field("mAnimator", &Boxing::mAnimator).Field("bUsed", &Boxing::bUsed);
}
void Boxing::Start() { mAnimator = FindAnimator(this, mAnimator); }
void Boxing::PlayAttackAnim() {
  if (bUsed) return;
  bUsed = true;
  PlayState(mAnimator, "Attack");
  gameObject()->SetLayer(Damaged());
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}

ENGINE_REGISTER(FolderX, "qombi::FolderX") {
  t.Field("mAnimator", &FolderX::mAnimator).Field("bUsed", &FolderX::bUsed);
}
void FolderX::Start() { mAnimator = FindAnimator(this, mAnimator); }
void FolderX::PlayAttackAnim() {
  if (bUsed) return;
  bUsed = true;
  gameObject()->SetLayer(Damaged());
  PlayState(mAnimator, Attack);
}

ENGINE_REGISTER(Trip2, "qombi::Trip2") {
  t.Field("mAnimator", &Trip2::mAnimator).Field("m_AttackCount", &Trip2::m_AttackCount);
}
void Trip2::Start() { mAnimator = FindAnimator(this, mAnimator); }
void Trip2::PlayAttackAnim() {
  ++m_AttackCount;
  PlayState(mAnimator, AnimAttack);
}

ENGINE_REGISTER(Bonfires, "qombi::Bonfires") {
  t.Field("m_psFire", &Bonfires::m_psFire).Field("m_WipedOut", &Bonfires::m_WipedOut);
}
void Bonfires::Start() {
  if (m_psFire) m_psFire->Play();
}
void Bonfires::WipeOut() {
  if (m_WipedOut) return;
  m_WipedOut = true;
  if (m_psFire) {
    m_psFire->Stop(true);
    m_psFire->Clear();
    m_psFire->gameObject()->SetActive(false);
  }
  gameObject()->SetLayer(Damaged());
}

ENGINE_REGISTER(EBox, "qombi::EBox") {
  t.Field("m_tLeft", &EBox::m_tLeft).Field("m_tRight", &EBox::m_tRight).Field("mTargetPos", &EBox::mTargetPos);
}
void EBox::Start() {
  if (!m_tLeft || !m_tRight) {
    MyLog::Error("qombi: " + gameObject()->name + ": an EBox without m_tLeft/m_tRight; it stays");
    return;
  }
  Vec3 p = transform().position();
  mTargetPos = {m_tLeft->position().x, p.y, p.z};
  ready_ = true;
}
void EBox::FixedUpdate() {
  if (!ready_ || !m_tLeft || !m_tRight) return;
  Vec3 p = transform().position();
  Vec3 d = mTargetPos - p;
  float dist = glm::length(d);
  transform().SetPosition(dist <= kStep ? mTargetPos : p + d / dist * kStep);
  if (glm::length(mTargetPos - transform().position()) <= kStep) {
    float lx = m_tLeft->position().x;
    mTargetPos.x = std::abs(mTargetPos.x - lx) <= 0.01f ? m_tRight->position().x : lx;
  }
}

ENGINE_REGISTER(BoxAndEnemy, "qombi::BoxAndEnemy") {
  t.Field("m_Separated", &BoxAndEnemy::m_Separated).Handler("CB_SeparateFromEBox", &BoxAndEnemy::CB_SeparateFromEBox);
}
void BoxAndEnemy::Start() {
  engine::Transform* p = transform().parent();
  engine::Transform* pp = p ? p->parent() : nullptr;
  if (!pp || !pp->gameObject()->GetComponent<EBox>()) {
    MyLog::Error("qombi: " + gameObject()->name + ": a BoxAndEnemy without its EBox two levels up; it is off");
    SetEnabled(false);
  }
}
void BoxAndEnemy::CB_SeparateFromEBox() {
  if (!enabled() || m_Separated) return;
  engine::Transform* p = transform().parent();
  engine::Transform* pp = p ? p->parent() : nullptr;
  if (!pp) return;
  m_Separated = true;
  // Two levels up: beside the box, no longer carried by it.
  transform().SetParent(pp->parent(), true);
}

ENGINE_REGISTER(MoveableDeadZone, "qombi::MoveableDeadZone") {
  t.Field("m_ObjPos1", &MoveableDeadZone::m_ObjPos1)
      .Field("m_ObjPos2", &MoveableDeadZone::m_ObjPos2)
      .Field("mObjTarget", &MoveableDeadZone::mObjTarget);
}
void MoveableDeadZone::Start() {
  if (!m_ObjPos1 || !m_ObjPos2) {
    MyLog::Error("qombi: " + gameObject()->name + ": a MoveableDeadZone without m_ObjPos1/m_ObjPos2; it stays");
    SetEnabled(false);
    return;
  }
  mObjTarget = m_ObjPos1;
}
void MoveableDeadZone::Update() {
  if (!mObjTarget) return;
  Vec3 p = transform().position(), goal = mObjTarget->position();
  Vec3 d = goal - p;
  float dist = glm::length(d), step = kMoveSpeed * runtime()->time.deltaTime;
  transform().SetPosition(dist <= step ? goal : p + d / dist * step);
  if (std::abs(transform().position().x - goal.x) < 0.1f) mObjTarget = mObjTarget == m_ObjPos1 ? m_ObjPos2 : m_ObjPos1;
}

ENGINE_REGISTER(SpecialShelve, "qombi::SpecialShelve") {
  t.Field("m_specialEvent", &SpecialShelve::m_specialEvent)
      .Field("m_CallbackCount", &SpecialShelve::m_CallbackCount)
      .Handler("CB_ActiveSelf", &SpecialShelve::CB_ActiveSelf);
}
void SpecialShelve::ExecCallback() {
  ++m_CallbackCount;
  m_specialEvent.Invoke();
}
void SpecialShelve::CB_ActiveSelf() {
  MyLog::Info("CB_ActiveSelf Called!");
  gameObject()->SetActive(true);
}

ENGINE_REGISTER(GiveForceComp, "qombi::GiveForceComp") {
  t.Field("mRigidbody", &GiveForceComp::mRigidbody)
      .Handler("GiveForce", &GiveForceComp::GiveForce)
      .Handler("CB_Lv30", &GiveForceComp::CB_Lv30)
      .Handler("CB_223", &GiveForceComp::CB_223);
}
void GiveForceComp::Start() {
  if (!mRigidbody) mRigidbody = GetComponent<engine::Rigidbody>();
  if (!mRigidbody) MyLog::Error("qombi: " + gameObject()->name + ": a GiveForceComp without a body; it does nothing");
}
void GiveForceComp::GiveForce() {
  MyLog::Info("GiveForceComp::GiveForce called!");
  if (!mRigidbody) return;
  mRigidbody->angularDrag = 0.1f;
  mRigidbody->SetMass(100);
  mRigidbody->SetUseGravity(true);
  mRigidbody->SetKinematic(false);
  mRigidbody->WakeUp();
  mRigidbody->AddForce({0, -100, 0}, engine::ForceMode::Impulse);
}
void GiveForceComp::CB_Lv30() {
  MyLog::Info("CB_Lv30 Called!");
  if (mRigidbody) mRigidbody->SetKinematic(false);
}
void GiveForceComp::CB_223() {
  if (!mRigidbody) return;
  mRigidbody->SetKinematic(false);
  mRigidbody->WakeUp();
  mRigidbody->AddForce({-200, 0, 0}, engine::ForceMode::Impulse);
}

ENGINE_REGISTER(InvalidSelf, "qombi::InvalidSelf") { t.Handler("Invalid", &InvalidSelf::Invalid); }
void InvalidSelf::Invalid() {
  gameObject()->SetLayer(Damaged());
  for (engine::Transform* ch : transform().children()) ch->gameObject()->SetLayer(Damaged());
}

}  // namespace qombi::rescue
