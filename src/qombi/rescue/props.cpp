#include "qombi/rescue/props.h"

#include <algorithm>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/connectors.h"
#include "qombi/rescue/enemy_traps.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/rope.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

engine::GameObject* SpawnContent(engine::Runtime& rt, const engine::AssetRef<engine::Template>* ref,
                                 const char* fallbackKey, engine::Transform* parent);

bool KillLiving(GameObject* obj) {
  if (!obj) return false;
  if (auto* p = obj->GetComponentInParent<PlayerV2>()) {
    p->OnReceiveDied();
    return true;
  }
  for (engine::Transform* t = &obj->transform(); t; t = t->parent())
    for (auto* l : t->gameObject()->GetComponents<ILivingThing>()) {
      l->OnReceiveDied();
      return true;
    }
  return false;
}

// ---------------- explosions ----------------

ENGINE_REGISTER(ExplodableV2, "qombi::ExplodableV2") {
  t.Field("m_ExplodeType", &ExplodableV2::m_ExplodeType).Field("m_ExplodeCount", &ExplodableV2::m_ExplodeCount);
}

void ExplodableV2::DoExplode() {
  ++m_ExplodeCount;
  MyLog::Info("DoExplode Called!  m_ExplodeType:" + std::to_string(static_cast<int>(m_ExplodeType)));
  engine::Runtime& rt = *runtime();
  switch (m_ExplodeType) {
    case ExplodeType::NormalBoard_Vert: {
      engine::Transform* mark = transform().Find("破碎");
      if (!mark) {
        MyLog::Error("qombi: " + gameObject()->name + ": a vertical board without its \"破碎\" child; hidden unbroken");
      } else if (GameObject* fx = SpawnEffectAt(rt, "pf_brickEffet_vert", mark->position(), mark->rotation())) {
        if (auto* e = fx->GetComponent<BrickExplodeEffect>()) e->Play();
      }
      gameObject()->SetActive(false);
      break;
    }
    case ExplodeType::NormalBoard_Hor:
      if (GameObject* fx = SpawnEffectAt(rt, "pf_brickEffet_hor", transform().position(), transform().rotation()))
        if (auto* e = fx->GetComponent<BrickExplodeEffect>()) e->Play();
      gameObject()->SetActive(false);
      break;
    case ExplodeType::LivingThings:
      if (!KillLiving(gameObject())) MyLog::Info(gameObject()->name + ": no living thing to kill");
      break;
    case ExplodeType::BrokenableCanno:
      if (auto* canno = gameObject()->GetComponentInParent<CannoV2>())
        canno->Broken();  // one that may not break says so itself
      else
        MyLog::Warn("不是可破碎的炮台,不会破碎");
      break;
    case ExplodeType::Invalid:
      break;
  }
}

ENGINE_REGISTER(BrickExplodeEffect, "qombi::BrickExplodeEffect") {
  t.Field("bPlayed", &BrickExplodeEffect::bPlayed);
}

void BrickExplodeEffect::Play() {
  if (bPlayed) return;
  bPlayed = true;
  std::vector<GameObject*> pieces;
  for (engine::Transform* ch : transform().children())
    if (ch->gameObject()->GetComponent<engine::BoxCollider>()) pieces.push_back(ch->gameObject());
  int i = 0;
  for (GameObject* piece : pieces) {
    auto* rb = piece->GetComponent<Rigidbody>();
    if (!rb) rb = piece->AddComponent<Rigidbody>();
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    rb->constraints = engine::kFreezePositionZ;
    // Away from the middle and a little up, every other piece to the other
    // side, tumbling: the set falls open.
    Vec3 out = piece->transform().localPosition();
    float side = i++ % 2 ? 1.f : -1.f;
    rb->SetVelocity({out.x * 3 + side * 2.5f, out.y * 2 + 4, 0});
    rb->SetAngularVelocity({0, 0, side * 6});
    rb->WakeUp();
  }
  DestroyLater(gameObject(), kLifeTime);
}

void DestroyLater(GameObject* obj, float seconds) {
  engine::Component* host = nullptr;
  for (auto& c : obj->components())
    if (!c->destroyed()) host = c.get();
  if (!host) host = obj->AddComponent<BrickExplodeEffect>();
  engine::Ref<GameObject> ref(obj);
  engine::Runtime* rt = obj->runtime();
  common::MyBehaviourExt::DelayRun(host, seconds, [ref, rt] {
    if (GameObject* g = ref.get()) rt->Destroy(g);
  });
}

GameObject* SpawnEffectAt(engine::Runtime& rt, const char* key, const Vec3& pos, const engine::Quat& rot) {
  engine::Transform* under = nullptr;
  if (GameV2::instance && GameV2::instance->mStage) under = &GameV2::instance->mStage->transform();
  const engine::AssetRef<engine::Template>* ref = nullptr;
  if (QOMBIRes* res = QOMBIApp::Res()) {
    std::string k = key;
    if (k == "pf_brickEffet_vert") ref = &res->pf_brickEffet_vert;
    else if (k == "pf_brickEffet_hor") ref = &res->pf_brickEffet_hor;
    else if (k == "pf_brickSpring") ref = &res->pf_brickSpring;
    else if (k == "pf_boomEffect") ref = &res->pf_boomEffect;
  }
  GameObject* o = SpawnContent(rt, ref, key, under);
  if (!o) return nullptr;
  o->transform().SetPosition(pos);
  o->transform().SetRotation(rot);
  return o;
}

unsigned BombCheckedMask() {
  return PhySetting::GetMask(LayerNames::Default) | PhySetting::GetMask(LayerNames::PlayerModel) |
         PhySetting::GetMask(LayerNames::Enemy) | PhySetting::GetMask(LayerNames::Ground) |
         PhySetting::GetMask(LayerNames::Animal);
}

int ExplodeAround(GameObject* bomb, float radius, unsigned mask) {
  engine::Runtime& rt = *bomb->runtime();
  const Vec3 at = bomb->transform().position();
  if (GameObject* fx = SpawnEffectAt(rt, "pf_boomEffect", at, engine::Quat{1, 0, 0, 0})) {
    for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
    DestroyLater(fx, 2.f);
  }
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayBombSound();
  return Blast(rt, at, radius, mask);
}

int Blast(engine::Runtime& rt, const Vec3& at, float radius, unsigned mask) {
  std::vector<ExplodableV2*> targets = FindExplodables(rt, at, radius, mask);
  // Held weakly: an explosion may destroy what a later one would reach.
  std::vector<engine::Ref<ExplodableV2>> refs(targets.begin(), targets.end());
  for (auto& r : refs)
    if (ExplodableV2* e = r.get()) e->DoExplode();
  return static_cast<int>(refs.size());
}

std::vector<ExplodableV2*> FindExplodables(engine::Runtime& rt, const Vec3& at, float radius, unsigned mask) {
  std::vector<engine::Collider*> hits;
  if (auto* ps = engine::PhysicsSystem::Of(&rt)) hits = ps->OverlapSphere(at, radius, mask);
  MyLog::Info("colliders.size:" + std::to_string(hits.size()));
  std::vector<ExplodableV2*> targets;
  for (engine::Collider* c : hits) {
    MyLog::Info("name:" + c->gameObject()->name);
    auto* e = c->gameObject()->GetComponentInParent<ExplodableV2>();
    if (e && std::find(targets.begin(), targets.end(), e) == targets.end()) targets.push_back(e);
  }
  return targets;
}

void CutOwnRopes(RopeConnector* c) {
  std::vector<engine::Ref<Rope>> first;
  for (auto& r : c->lst)
    if (r && first.size() < 2) first.push_back(r);
  for (auto& r : first) {
    Rope* rope = r.get();
    if (!rope) continue;
    engine::Transform* node = rope->GetLastRopeItem();
    if (!node) {
      MyLog::Info(c->gameObject()->name + ": a rope without nodes is not cut");
      continue;
    }
    rope->SliceRope(node);
  }
}

// ---------------- detonator set ----------------

ENGINE_REGISTER(DT_Anim, "qombi::DT_Anim") {
  t.Field("m_objPack", &DT_Anim::m_objPack).Field("bBlinking", &DT_Anim::bBlinking);
}

void DT_Anim::Start() {
  if (m_objPack) m_objPack->SetActive(false);
}

void DT_Anim::PlayBlinkAnim() {
  if (!m_objPack) return;
  StartRoutine(Blink());
}

engine::Routine DT_Anim::Blink() {
  bBlinking = true;
  bool on = true;
  for (int i = 0; i < kBlinkStates; ++i) {
    if (m_objPack) m_objPack->SetActive(on);
    on = !on;
    co_await engine::Seconds{kBlinkInterval};
  }
  if (m_objPack) m_objPack->SetActive(false);
  bBlinking = false;
}

ENGINE_REGISTER(TBBomb, "qombi::TBBomb") {
  t.Field("m_ExplodeCount", &TBBomb::m_ExplodeCount).Handler("CB_WakeUp", &TBBomb::CB_WakeUp);
}

void TBBomb::Start() { iCheckedMask = BombCheckedMask(); }

void TBBomb::Explode() {
  ++m_ExplodeCount;
  if (auto* c = GetComponent<FallableTBControlConnector>()) c->DismissRopeByExplode();
  ExplodeAround(gameObject(), kExplodeRadius, iCheckedMask ? iCheckedMask : BombCheckedMask());
  gameObject()->SetActive(false);
}

void TBBomb::CB_WakeUp() {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->WakeUp();
    rb->AddForce({0, -1, 0}, engine::ForceMode::Impulse);
  }
}

ENGINE_REGISTER(TBController, "qombi::TBController") {
  t.Field("m_DTAnim", &TBController::m_DTAnim)
      .Field("m_TouchCount", &TBController::m_TouchCount)
      .Field("m_FiredCount", &TBController::m_FiredCount)
      .Property("Used", &TBController::Used);
}

void TBController::Start() {
  engine::Transform* parent = transform().parent();
  if (parent) mTBBomb.reset(parent->gameObject()->GetComponentInChildren<TBBomb>(true));
  if (!mTBBomb)
    MyLog::Error("qombi: " + gameObject()->name + ": a detonator without its bomb (no TBBomb beside it); it is off");
}

bool TBController::ActiveTBBomb() {
  ++m_TouchCount;
  if (m_Used || !enabled()) return false;
  if (!mTBBomb) {
    MyLog::Error("qombi: " + gameObject()->name + ": a detonator without its bomb; nothing fires");
    return false;
  }
  if (m_DTAnim) m_DTAnim->PlayBlinkAnim();
  m_Used = true;
  ++m_FiredCount;
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  engine::Ref<TBBomb> bomb = mTBBomb;
  common::MyBehaviourExt::DelayRun(this, kDelayTime, [bomb] {
    if (TBBomb* b = bomb.get()) b->Explode();
  });
  return true;
}

// ---------------- springs ----------------

ENGINE_REGISTER_DERIVED(BigSpring, "qombi::BigSpring", SpringV2) {}

// The kinds a Path spring has no points for are named once, in one line,
// when it starts; it throws none of them.
void SpringV2::Start() {
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  std::string missing;
  auto check = [&missing](const char* who, MoveType type, bool points) {
    if (type == MoveType::Path && !points) missing += (missing.empty() ? "" : ", ") + std::string(who);
  };
  check("hero", m_PlayerMoveType, PlayerPathReady());
  check("enemy", m_EnemyMoveType, (m_tEnemyLeftPos1 && m_tEnemyLeftPos2) || (m_tEnemyRightPos1 && m_tEnemyRightPos2));
  check("animal", m_AnimalMoveType, m_tAnimalPos1 && m_tAnimalPos2);
  if (!missing.empty())
    MyLog::Warn("qombi: " + gameObject()->name + ": a Path spring without path points for " + missing +
                "; it throws none of them");
}

void SpringV2::PlaySpringAnim() {
  ++m_SpringCount;
  if (auto* s = QOMBIApp::SoundMgr()) s->PlaySpringSound();
  if (mAnimator) mAnimator->PlayFrom("Base Layer.弹起", 0);
}

void SpringV2::Broken() {
  if (m_Broken) return;
  m_Broken = true;
  if (GameObject* fx = SpawnEffectAt(*runtime(), "pf_brickSpring", transform().position(), transform().rotation()))
    if (auto* e = fx->GetComponent<BrickExplodeEffect>()) e->Play();
  gameObject()->SetActive(false);
}

}  // namespace qombi::rescue
