#include "qombi/rescue/connectors.h"

#include <cmath>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/anim/animator.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/render/material.h"
#include "engine/runtime.h"
#include "qombi/layers.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/props.h"

namespace qombi::rescue {

using common::MyLog;
using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

// ---------------- the common part ----------------

ENGINE_REGISTER_DERIVED(PropConnector, "qombi::PropConnector", RopeConnector) {
  t.Field("m_objLinkPoint", &PropConnector::m_objLinkPoint).Field("m_DismissCount", &PropConnector::m_DismissCount);
}

void PropConnector::DismissRope() {
  ++m_DismissCount;
  for (auto& f : lstFallRopeComp)
    if (FallingRope* piece = f.get()) piece->PlayFadeOutAnim(FadeStops());
  lstFallRopeComp.clear();
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

void PropConnector::Push(const Vec3& v, ForceMode mode) {
  if (Rigidbody* rb = Body()) {
    rb->WakeUp();
    rb->AddForce(v, mode);
  }
}

void PropConnector::SetVelocity(const Vec3& v) {
  if (Rigidbody* rb = Body()) {
    rb->WakeUp();
    rb->SetVelocity(v);
  }
}

void PropConnector::MakeKinematic() {
  if (Rigidbody* rb = Body()) rb->SetKinematic(true);
}

void PropConnector::MakeTriggerKinematic() {
  MakeKinematic();
  if (engine::Collider* c = MainCollider()) c->SetIsTrigger(true);
}

// ---------------- the family ----------------

ENGINE_REGISTER_DERIVED(FallableBaseBrickConnector, "qombi::FallableBaseBrickConnector", PropConnector) {
  t.Field("m_fallOnBrick1Event", &FallableBaseBrickConnector::m_fallOnBrick1Event)
      .Handler("CB_GiveBigForce", static_cast<void (FallableBaseBrickConnector::*)()>(
                                      &FallableBaseBrickConnector::CB_GiveBigForce))
      .Handler("CB_GiveBigForceBy", static_cast<void (FallableBaseBrickConnector::*)(float)>(
                                        &FallableBaseBrickConnector::CB_GiveBigForce));
}

void FallableBaseBrickConnector::OnReleaseFromRope() {
  MyLog::Info("FallableBaseBrickConnector#OnReleaseFromRope Called!");
  Push({0, -100, 0}, ForceMode::VelocityChange);
}

void FallableBaseBrickConnector::CB_GiveBigForce(float force) {
  if (Rigidbody* rb = Body()) rb->SetKinematic(false);
  Push({0, force, 0}, ForceMode::Force);
}

ENGINE_REGISTER_DERIVED(FallableBombConnector, "qombi::FallableBombConnector", PropConnector) {
  t.Field("m_Exploded", &FallableBombConnector::m_Exploded);
}

void FallableBombConnector::Start() { iCheckedMask = BombCheckedMask(); }

void FallableBombConnector::OnReleaseFromRope() { SetVelocity({0, -10, 0}); }

void FallableBombConnector::Explode() {
  if (m_Exploded) return;
  m_Exploded = true;
  CutOwnRopes(this);
  DismissRope();
  ExplodeAround(gameObject(), kExplodeRadius, iCheckedMask ? iCheckedMask : BombCheckedMask());
  gameObject()->SetActive(false);
}

ENGINE_REGISTER_DERIVED(FallableTieTuoRopeConnector, "qombi::FallableTieTuoRopeConnector", PropConnector) {}

void FallableTieTuoRopeConnector::OnReleaseFromRope() {
  MyLog::Info("铁砣快速下落!");
  SetVelocity({0, 0, 0});
  Push({0, -200, 0}, ForceMode::Impulse);
}

void FallableTieTuoRopeConnector::SetTrigger(bool flag) {
  if (engine::Collider* c = MainCollider()) c->SetIsTrigger(flag);
}

void FallableTieTuoRopeConnector::DisableCollider() {
  MakeKinematic();
  if (engine::Collider* c = MainCollider()) c->SetEnabled(false);
}

ENGINE_REGISTER_DERIVED(FallableTieCiConnector, "qombi::FallableTieCiConnector", PropConnector) {}

void FallableTieCiConnector::OnReleaseFromRope() {
  if (Rigidbody* rb = Body()) rb->drag = 0.1f;
  SetVelocity({0, -30, 0});
  Push({0, -100, 0}, ForceMode::Force);
}

ENGINE_REGISTER_DERIVED(FallableMuCiConnector, "qombi::FallableMuCiConnector", PropConnector) {
  t.Field("m_tDeadZone", &FallableMuCiConnector::m_tDeadZone);
}

void FallableMuCiConnector::OnReleaseFromRope() { Push({0, -100, 0}, ForceMode::Impulse); }

void FallableMuCiConnector::DisableDeadZone() {
  if (!m_tDeadZone) return;
  for (auto* c : m_tDeadZone->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

ENGINE_REGISTER_DERIVED(FallableTripRopeConnector_1, "qombi::FallableTripRopeConnector_1", PropConnector) {}
ENGINE_REGISTER_DERIVED(FallableTripRopeConnector_2, "qombi::FallableTripRopeConnector_2",
                        FallableTripRopeConnector_1) {}

void FallableTripRopeConnector_1::OnReleaseFromRope() {
  if (Rigidbody* rb = Body()) {
    rb->SetUseGravity(true);
    rb->SetKinematic(false);
  }
  Push({0, -100, 0}, ForceMode::Impulse);
}

void FallableTripRopeConnector_1::FallOnGround() {
  DismissRope();
  MakeKinematic();
}

ENGINE_REGISTER_DERIVED(FallableSpringConnector, "qombi::FallableSpringConnector", PropConnector) {}
ENGINE_REGISTER_DERIVED(FallableBigSpringConnector, "qombi::FallableBigSpringConnector", FallableSpringConnector) {}

void FallableSpringConnector::OnReleaseFromRope() { Push({0, -100, 0}, ForceMode::Impulse); }

ENGINE_REGISTER_DERIVED(FallableChickenLegConnector, "qombi::FallableChickenLegConnector", PropConnector) {}
ENGINE_REGISTER_DERIVED(BasketBallConnector, "qombi::BasketBallConnector", FallableChickenLegConnector) {}

void FallableChickenLegConnector::Start() {
  if (World* w = GameV2::GetWorld()) w->lstSeduce.emplace_back(gameObject());
}

void FallableChickenLegConnector::OnReleaseFromRope() {
  if (Rigidbody* rb = Body()) rb->drag = 0.1f;
  SetVelocity({0, -20, 0});
}

Vec3 FallableChickenLegConnector::GetCenter() const {
  if (auto* s = GetComponent<engine::SphereCollider>()) {
    Vec3 mn, mx;
    s->Bounds(mn, mx);
    return (mn + mx) * 0.5f;
  }
  return transform().position();
}

ENGINE_REGISTER_DERIVED(FallableGearConnector, "qombi::FallableGearConnector", PropConnector) {
  t.Field("m_Used", &FallableGearConnector::m_Used);
}

void FallableGearConnector::OnReleaseFromRope() {
  for (auto& f : lstFallRopeComp)
    if (FallingRope* piece = f.get()) piece->PlayFadeOutAnim(true);
  lstFallRopeComp.clear();
  if (m_objLinkPoint) {
    if (auto* j = m_objLinkPoint->GetComponent<engine::FixedJoint>()) runtime()->DestroyImmediate(j);
    m_objLinkPoint->SetActive(false);
  }
  SetVelocity({0, -5, 0});
  if (Rigidbody* rb = Body()) rb->SetConstraints(rb->constraints | engine::kFreezePositionZ);
}

void FallableGearConnector::Use() {
  if (RestRopeCount() > 0 || m_Used) return;
  m_Used = true;
  MyLog::Info("Gear倒下!");
  transform().SetEulerAngles({90, 0, 0});
  if (auto* s = GetComponent<engine::SphereCollider>()) {
    s->radius = 0.2f;
    s->Refresh();
  }
  if (Rigidbody* rb = Body()) rb->SetConstraints(engine::kFreezePositionZ | engine::kFreezeRotation);
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
}

ENGINE_REGISTER_DERIVED(FallableBoxConnector, "qombi::FallableBoxConnector", PropConnector) {
  t.Field("m_brokenCallback", &FallableBoxConnector::m_brokenCallback).Field("m_Broken", &FallableBoxConnector::m_Broken);
}

void FallableBoxConnector::PlayBrokenAnimation() {
  if (m_Broken) return;
  m_Broken = true;
  if (auto* a = gameObject()->GetComponentInChildren<engine::Animator>()) a->Play("Base Layer.Broken");
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  m_brokenCallback.Invoke();
  engine::Ref<GameObject> self(gameObject());
  common::MyBehaviourExt::DelayRun(this, kHideDelay, [self] {
    if (GameObject* g = self.get()) g->SetActive(false);
  });
}

ENGINE_REGISTER_DERIVED(BreakerConnector, "qombi::BreakerConnector", PropConnector) {
  t.Field("m_psEffect", &BreakerConnector::m_psEffect).Field("m_Broken", &BreakerConnector::m_Broken);
}

void BreakerConnector::PlayBrokenAnim() {
  if (m_Broken) return;
  m_Broken = true;
  if (auto* a = gameObject()->GetComponentInChildren<engine::Animator>()) a->Play("Base Layer.bucket_broken");
  if (m_psEffect) m_psEffect->Play();
  if (Rigidbody* rb = Body()) {
    rb->SetVelocity({0, 0, 0});
    rb->SetKinematic(true);
  }
  if (engine::Collider* c = MainCollider()) c->SetEnabled(false);
  DestroyLater(gameObject(), 1.f);
}

ENGINE_REGISTER_DERIVED(FallableTBControlConnector, "qombi::FallableTBControlConnector", PropConnector) {}

void FallableTBControlConnector::ChangeToTrigger() {
  SetVelocity({0, 0, 0});
  MakeTriggerKinematic();
}

void FallableTBControlConnector::DismissRopeByExplode() {
  CutOwnRopes(this);
  DismissRope();
}

ENGINE_REGISTER_DERIVED(FallableCannoConnector, "qombi::FallableCannoConnector", PropConnector) {}

void FallableCannoConnector::DetachLinkPoint() {
  if (RestRopeCount() == 0) return;
  CutOwnRopes(this);
  DismissRope();
}

ENGINE_REGISTER_DERIVED(FallableAutoKnifeConnector_2, "qombi::FallableAutoKnifeConnector_2", PropConnector) {}

void FallableAutoKnifeConnector_2::OnReleaseFromRope() {
  MyLog::Info("autoknife 变得无效!");
  if (auto* k = gameObject()->GetComponentInParent<AutoFallKnifeV2>()) k->InvalidSelf();
  SetVelocity({0, -30, 0});
}

ENGINE_REGISTER_DERIVED(RB1_Connector, "qombi::RB1_Connector", PropConnector) {
  t.Field("m_bDismissRopeWithGravity", &RB1_Connector::m_bDismissRopeWithGravity)
      .Handler("CB_GiveForce", static_cast<void (RB1_Connector::*)()>(&RB1_Connector::CB_GiveForce))
      .Handler("CB_GiveForceBy", static_cast<void (RB1_Connector::*)(float)>(&RB1_Connector::CB_GiveForce))
      .Handler("CB_ChangeToDefault", &RB1_Connector::CB_ChangeToDefault);
}

void RB1_Connector::OnReleaseFromRope() {
  if (Rigidbody* rb = Body()) {
    rb->SetKinematic(false);
    rb->WakeUp();
  }
}

void RB1_Connector::DismissRope() {
  if (!m_bDismissRopeWithGravity) {
    PropConnector::DismissRope();
    return;
  }
  ++m_DismissCount;
  for (auto& f : lstFallRopeComp)
    if (FallingRope* piece = f.get()) piece->PlaySlowFadeOutAnim();
  lstFallRopeComp.clear();
  if (m_objLinkPoint) m_objLinkPoint->SetActive(false);
}

void RB1_Connector::CB_GiveForce(float yForce) {
  if (Rigidbody* rb = Body()) {
    rb->angularDrag = 0.1f;
    rb->SetMass(100);
    rb->SetUseGravity(true);
    rb->SetKinematic(false);
  }
  Push({0, yForce, 0}, ForceMode::Impulse);
}

void RB1_Connector::CB_ChangeToDefault() { gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Default)); }

ENGINE_REGISTER_DERIVED(RotateBrickConnectorBase, "qombi::RotateBrickConnectorBase", PropConnector) {}
ENGINE_REGISTER_DERIVED(FallableBigTiePianConnector, "qombi::FallableBigTiePianConnector", PropConnector) {}

// ---------------- the saw ----------------

ENGINE_REGISTER_DERIVED(SawConnector, "qombi::SawConnector", PropConnector) {
  t.Field("paths", &SawConnector::paths)
      .Field("m_tSawModel", &SawConnector::m_tSawModel)
      .Field("pointIdx", &SawConnector::pointIdx)
      .Field("bStartAnim", &SawConnector::bStartAnim)
      .Field("moveSpeed", &SawConnector::moveSpeed)
      .Handler("StartMove", &SawConnector::StartMove);
}

void SawConnector::Start() {
  std::erase(paths, nullptr);
  if (paths.empty()) {
    MyLog::Error("qombi: " + gameObject()->name + ": a saw without waypoints; it stays where it is");
    return;
  }
  if (!m_tSawModel) m_tSawModel = &transform();
}

void SawConnector::OnReleaseFromRope() {
  if (m_tSawModel) {
    if (auto* rb = m_tSawModel->gameObject()->GetComponent<Rigidbody>()) rb->SetKinematic(true);
    for (auto* c : m_tSawModel->gameObject()->GetComponents<engine::Collider>()) c->SetIsTrigger(true);
  }
  DismissRope();
  StartMove();
}

// A moving saw is carried along its path, never pushed by the physics.
void SawConnector::StartMove() {
  if (paths.empty() || !m_tSawModel) return;
  if (auto* rb = m_tSawModel->gameObject()->GetComponent<Rigidbody>()) rb->SetKinematic(true);
  bStartAnim = true;
}

void SawConnector::Update() {
  if (!bStartAnim || paths.empty() || !m_tSawModel) return;
  if (pointIdx < 0 || pointIdx >= static_cast<int>(paths.size())) pointIdx = 0;
  engine::Transform* wp = paths[static_cast<size_t>(pointIdx)];
  const float step = moveSpeed * runtime()->time.deltaTime;
  Vec3 p = m_tSawModel->position(), goal = wp->position();
  Vec3 d = goal - p;
  float dist = glm::length(d);
  m_tSawModel->SetPosition(dist <= step ? goal : p + d / dist * step);
  m_tSawModel->SetRotation(wp->rotation());
  if (glm::length(goal - m_tSawModel->position()) < 0.001f) {
    ++pointIdx;
    if (pointIdx >= static_cast<int>(paths.size())) {
      pointIdx = 0;
      m_tSawModel->SetPosition(paths.back()->position());
    }
  }
}

ENGINE_REGISTER(SawAnim, "qombi::SawAnim") {
  t.Field("offset", &SawAnim::offset).Field("meshRenderer", &SawAnim::meshRenderer);
}

void SawAnim::Start() {
  if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
  if (meshRenderer) meshRenderer->material()->textureOffset = offset;
}

void SawAnim::FixedUpdate() {
  offset.y += 0.05f;
  if (offset.y >= 11) offset.y = 0;
  if (meshRenderer) meshRenderer->material()->textureOffset = offset;
}

}  // namespace qombi::rescue
