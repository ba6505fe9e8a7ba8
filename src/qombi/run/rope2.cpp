#include "qombi/run/rope2.h"

#include <cmath>
#include <string>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/run/actors.h"
#include "qombi/run/game.h"

namespace qombi::run {

using common::MyLog;
using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::Transform;
using engine::Vec3;

// ---------------- the rope ----------------

ENGINE_REGISTER_DERIVED(Rope2, "qombi::run::Rope2", rescue::Rope) {}

void Rope2::FindConnector() {
  Transform* target = m_targetTransform;
  Transform* parent = target ? target->parent() : nullptr;
  int type = static_cast<int>(m_linkedType);
  switch (type) {
    case static_cast<int>(LinkedType2::RotateBrick):
    case static_cast<int>(LinkedType2::FallableObject):
      connector = parent ? parent->gameObject()->GetComponentInChildren<RopeConnector2>(true) : nullptr;
      break;
    case static_cast<int>(LinkedType2::Saw):
      connector = target ? target->gameObject()->GetComponentInParent<RopeConnector2>() : nullptr;
      break;
    default:
      break;  // the connector set on the rope
  }
}

Transform* Rope2::FallingPieceParent() {
  if (RunGame* g = RunGame::instance())
    if (g->m_RunStage) return &g->m_RunStage->transform();
  return &transform();
}

void Rope2::Start() {
  if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
  if (!ropeNodeCfg) ropeNodeCfg = GetComponent<rescue::RopeNodeCfg>();
  if (!ropeNodeCfg) ropeNodeCfg = &defaults_;
  if (!m_fixTransform || !m_targetTransform) {
    MyLog::Error("Rope2 " + engine::PathOf(gameObject()) + ": no anchor or no target");
    return;
  }
  FindConnector();
  if (!connector) {
    // Counted by none: the rope is left as it is.
    MyLog::Error("没有找到 RopeConnector 组件! (" + engine::PathOf(gameObject()) + ")");
    return;
  }
  MakeRope();
  connector->AddRope(this);
  WatchTarget();
  built_ = true;
}

// ---------------- the base connector ----------------

ENGINE_REGISTER_DERIVED(RopeConnector2, "qombi::run::RopeConnector2", rescue::RopeConnector) {
  t.Field("m_objLinkPoint", &RopeConnector2::m_objLinkPoint);
}

Rigidbody* RopeConnector2::Body() { return GetComponent<Rigidbody>(); }

void RopeConnector2::FadeRopes(bool stop) {
  for (auto& f : lstFallRopeComp)
    if (f) f->PlayFadeOutAnim(stop);
  lstFallRopeComp.clear();
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

void RopeConnector2::SlowFadeRopes() {
  for (auto& f : lstFallRopeComp)
    if (f) f->PlaySlowFadeOutAnim();
  lstFallRopeComp.clear();
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

void RopeConnector2::CutOwnRopes(int count) {
  for (int i = 0; i < count; ++i) {
    rescue::Rope* r = nullptr;
    for (auto& ref : lst)
      if (ref && !ref->bSliced) {
        r = ref.get();
        break;
      }
    if (!r) return;
    if (Transform* last = r->GetLastRopeItem())
      r->SliceRope(last);
    else
      RemoveRope(r);
  }
}

namespace {
void Push(Rigidbody* rb, Vec3 v, ForceMode mode) {
  if (!rb) return;
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->WakeUp();
  rb->AddForce(v, mode);
}
}  // namespace

// ---------------- the props ----------------

ENGINE_REGISTER_DERIVED(RBConnector2, "qombi::run::RBConnector2", RopeConnector2) {
  t.Field("m_bDismissRopeWithGravity", &RBConnector2::m_bDismissRopeWithGravity)
      .Handler("CB_GiveForce", &RBConnector2::CB_GiveForce)
      .Handler("CB_GiveHorForce", &RBConnector2::CB_GiveHorForce);
}

void RBConnector2::Start() {
  if (m_objLinkPoint)
    m_LocalForcePoint = transform().InverseTransformPoint(m_objLinkPoint->transform().position());
}

void RBConnector2::OnReleaseFromRope() {
  if (auto* rb = Body()) {
    rb->SetKinematic(false);
    rb->WakeUp();
  }
}

void RBConnector2::DismissRope() {
  if (m_bDismissRopeWithGravity)
    SlowFadeRopes();
  else
    FadeRopes(true);
}

void RBConnector2::CB_GiveForce(float yForce) {
  Rigidbody* rb = Body();
  if (!rb) return;
  rb->angularDrag = 0.1f;
  rb->SetMass(100);
  Push(rb, {0, yForce, 0}, ForceMode::Impulse);
}

void RBConnector2::CB_GiveHorForce(float force) {
  Rigidbody* rb = Body();
  if (!rb) return;
  rb->angularDrag = 0.1f;
  rb->SetMass(1);
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
  rb->WakeUp();
  rb->AddForceAtPosition({force, -100, 0}, transform().TransformPoint(m_LocalForcePoint), ForceMode::Impulse);
}

ENGINE_REGISTER_DERIVED(FallableBombConnector2, "qombi::run::FallableBombConnector2", RopeConnector2) {
  t.Field("m_Exploded", &FallableBombConnector2::m_Exploded).Handler("Explode", &FallableBombConnector2::Explode);
}

void FallableBombConnector2::Start() {
  iCheckedMask = engine::Layers::GetMask(
      {LayerNames::Default, LayerNames::PlayerModel, LayerNames::Enemy, LayerNames::Ground, LayerNames::Animal});
}

void FallableBombConnector2::OnReleaseFromRope() { Push(Body(), {0, -100, 0}, ForceMode::Impulse); }

void FallableBombConnector2::Explode() {
  if (m_Exploded) return;
  m_Exploded = true;
  CutOwnRopes(2);
  DismissRope();
  rescue::ExplodeAround(gameObject(), kExplodeRadius, iCheckedMask);
  gameObject()->SetActive(false);
}

ENGINE_REGISTER_DERIVED(FallableChickenLegConnector2, "qombi::run::FallableChickenLegConnector2", RopeConnector2) {
  t.Field("m_ObjAnimal", &FallableChickenLegConnector2::m_ObjAnimal)
      .Field("m_Fired", &FallableChickenLegConnector2::m_Fired);
}

void FallableChickenLegConnector2::Start() {
  if (!m_ObjAnimal || !m_ObjAnimal->GetComponent<RunGameAnimal>()) {
    MyLog::Warn("FallableChickenLegConnector2 " + engine::PathOf(gameObject()) + ": no animal to lure; skipped");
    warned_ = true;
  }
}

void FallableChickenLegConnector2::OnReleaseFromRope() {
  if (auto* rb = Body()) {
    rb->drag = 0.1f;
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->WakeUp();
    rb->SetVelocity({0, -100, 0});
  }
}

Vec3 FallableChickenLegConnector2::GetCenter() const {
  if (auto* s = GetComponent<engine::SphereCollider>()) return ColliderCenter(s);
  return transform().position();
}

void FallableChickenLegConnector2::Update() {
  if (m_Fired || warned_ || !m_ObjAnimal || RestRopeCount() > 0) return;
  auto* animal = m_ObjAnimal->GetComponent<RunGameAnimal>();
  if (!animal) return;
  if (std::abs(animal->GetCenter().y - GetCenter().y) < 1) {
    animal->MoveToChicken(GetCenter().x);
    m_Fired = true;
  }
}

ENGINE_REGISTER_DERIVED(FallableBaseBrickConnector2, "qombi::run::FallableBaseBrickConnector2", RopeConnector2) {
  t.Handler("CB_GiveBigForce", &FallableBaseBrickConnector2::CB_GiveBigForce)
      .Handler("CB_GiveBigForceBy", &FallableBaseBrickConnector2::CB_GiveBigForceBy);
}

void FallableBaseBrickConnector2::OnReleaseFromRope() {
  MyLog::Info("FallableBaseBrickConnector#OnReleaseFromRope Called!");
  Push(Body(), {0, -120, 0}, ForceMode::VelocityChange);
}
void FallableBaseBrickConnector2::CB_GiveBigForce() { Push(Body(), {0, -3000, 0}, ForceMode::Force); }
void FallableBaseBrickConnector2::CB_GiveBigForceBy(float force) { Push(Body(), {0, force, 0}, ForceMode::Impulse); }

ENGINE_REGISTER_DERIVED(FallableTieTuoRopeConnector2, "qombi::run::FallableTieTuoRopeConnector2", RopeConnector2) {}

void FallableTieTuoRopeConnector2::OnReleaseFromRope() {
  MyLog::Info("铁砣快速下落!");
  if (auto* rb = Body()) {
    rb->SetVelocity({0, 0, 0});
    Push(rb, {0, -100, 0}, ForceMode::Impulse);
  }
}

void FallableTieTuoRopeConnector2::DisableCollider() {
  if (auto* rb = Body()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetKinematic(true);
  }
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

ENGINE_REGISTER_DERIVED(FallableTieCiConnector2, "qombi::run::FallableTieCiConnector2", RopeConnector2) {}

void FallableTieCiConnector2::OnReleaseFromRope() {
  if (auto* rb = Body()) {
    rb->SetVelocity({0, 0, 0});
    Push(rb, {0, -100, 0}, ForceMode::Impulse);
  }
}

ENGINE_REGISTER_DERIVED(FallableCannoConnector2, "qombi::run::FallableCannoConnector2", RopeConnector2) {}

void FallableCannoConnector2::OnReleaseFromRope() { Push(Body(), {0, -100, 0}, ForceMode::Impulse); }
void FallableCannoConnector2::DetachLinkPoint() {
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

ENGINE_REGISTER_DERIVED(FallableSpringConnector2, "qombi::run::FallableSpringConnector2", RopeConnector2) {}

void FallableSpringConnector2::OnReleaseFromRope() { Push(Body(), {0, -100, 0}, ForceMode::Impulse); }

ENGINE_REGISTER_DERIVED(FallableTBControlConnector2, "qombi::run::FallableTBControlConnector2", RopeConnector2) {
  t.Field("m_objLinkPoint1", &FallableTBControlConnector2::m_objLinkPoint1);
}

void FallableTBControlConnector2::OnReleaseFromRope() { Push(Body(), {0, -100, 0}, ForceMode::Impulse); }

void FallableTBControlConnector2::DismissRope() {
  for (auto& f : lstFallRopeComp)
    if (f) f->PlayFadeOutAnim(true);
  lstFallRopeComp.clear();
  if (m_objLinkPoint1) m_objLinkPoint1->SetActive(false);
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

void FallableTBControlConnector2::DismissRopeByExplode() {
  CutOwnRopes(2);
  DismissRope();
}

ENGINE_REGISTER_DERIVED(BreakerConnector2, "qombi::run::BreakerConnector2", RopeConnector2) {
  t.Field("m_psEffect", &BreakerConnector2::m_psEffect).Field("m_Broken", &BreakerConnector2::m_Broken);
}

void BreakerConnector2::Start() { m_Animator = gameObject()->GetComponentInChildren<engine::Animator>(); }

void BreakerConnector2::OnReleaseFromRope() { Push(Body(), {0, -100, 0}, ForceMode::Impulse); }

void BreakerConnector2::PlayBrokenAnim() {
  if (m_Broken) return;
  m_Broken = true;
  PlayAnim(m_Animator, "bucket_broken");
  if (m_psEffect) {
    m_psEffect->gameObject()->SetActive(true);
    m_psEffect->Clear();
    m_psEffect->Play();
  }
  if (auto* rb = Body()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetKinematic(true);
  }
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
  common::MyBehaviourExt::DelayRun(this, 1.f, [this] { runtime()->Destroy(gameObject()); });
}

// ---------------- the remote bomb ----------------

ENGINE_REGISTER(TBBomb2, "qombi::run::TBBomb2") {
  t.Field("m_Exploded", &TBBomb2::m_Exploded).Handler("CB_WakeUp", &TBBomb2::CB_WakeUp);
}

void TBBomb2::Start() {
  iCheckedMask =
      engine::Layers::GetMask({LayerNames::Default, LayerNames::Enemy, LayerNames::Ground, LayerNames::Animal});
}

void TBBomb2::PlayBoomEffect() {
  if (GameObject* fx = rescue::SpawnEffectAt(*runtime(), "pf_boomEffect", transform().position(), engine::Quat{1, 0, 0, 0})) {
    for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
    rescue::DestroyLater(fx, 2.f);
  }
}

void TBBomb2::Explode() {
  if (m_Exploded) return;
  m_Exploded = true;
  if (auto* c = GetComponent<FallableTBControlConnector2>()) c->DismissRopeByExplode();
  rescue::ExplodeAround(gameObject(), kExplodeRadius, iCheckedMask);
  gameObject()->SetActive(false);
}

void TBBomb2::CB_WakeUp() {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->WakeUp();
    rb->AddForce({0, -1, 0}, ForceMode::Impulse);
  }
}

ENGINE_REGISTER(TBController2, "qombi::run::TBController2") {
  t.Field("m_DelayBombTime", &TBController2::m_DelayBombTime)
      .Field("m_DTAnim", &TBController2::m_DTAnim)
      .Field("m_Used", &TBController2::m_Used)
      .Handler("CB_FallDownAndWakeUp", &TBController2::CB_FallDownAndWakeUp);
}

void TBController2::Start() {
  if (Transform* p = transform().parent()) mTBBomb.reset(p->gameObject()->GetComponentInChildren<TBBomb2>(true));
  if (!m_DTAnim) m_DTAnim = gameObject()->GetComponentInChildren<DT_Anim>();
}

bool TBController2::ActiveTBBomb() {
  if (m_Used) return false;
  if (m_DTAnim) m_DTAnim->PlayBlinkAnim();
  m_Used = true;
  engine::Ref<TBBomb2> bomb = mTBBomb;
  common::MyBehaviourExt::DelayRun(this, m_DelayBombTime, [bomb] {
    if (auto* b = bomb.get()) b->Explode();
  });
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  return true;
}

void TBController2::CB_FallDownAndWakeUp(float forceY) { Push(GetComponent<Rigidbody>(), {0, forceY, 0}, ForceMode::Impulse); }

}  // namespace qombi::run
