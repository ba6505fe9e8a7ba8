#include "qombi/run/actors.h"

#include <cmath>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/player.h"
#include "qombi/run/cast.h"
#include "qombi/run/game.h"
#include "qombi/run/rope2.h"

namespace qombi::run {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace tw = engine::tween;

Vec3 ColliderCenter(const engine::Collider* c) {
  Vec3 lo, hi;
  c->Bounds(lo, hi);
  return (lo + hi) * 0.5f;
}

void PlayAnim(engine::Animator* a, const char* state) {
  if (a && a->HasState(state)) a->Play(state);
}

namespace {
int DamagedLayer() { return PhySetting::GetLayer(LayerNames::Damaged); }

void PlayPs(engine::ParticleSystem* ps) {
  if (!ps) return;
  ps->gameObject()->SetActive(true);
  ps->Clear();
  ps->Play();
}

// A template of the resource table instantiated at p, under the stage of
// the level the host belongs to: a shot goes with the level it was fired in (under the run game's
// object it would outlive it, and a bullet or grenade still flying would
// meet the runner of the next level). Under the run game's object when the
// host is in no level.
GameObject* SpawnAt(engine::Component* host, const engine::AssetRef<engine::Template>& t, Vec3 p, engine::Quat q,
                    const char* what) {
  if (!t) {
    MyLog::Warn(std::string("run game: no ") + what + " template");
    return nullptr;
  }
  Transform* parent = nullptr;
  if (auto* stage = host->gameObject()->GetComponentInParent<RunStage>())
    parent = &stage->transform();
  else if (RunGame* g = RunGame::instance())
    parent = &g->transform();
  GameObject* o = t->Instantiate(*host->runtime(), parent, nullptr);
  if (!o) return nullptr;
  o->transform().SetPosition(p);
  o->transform().SetRotation(q);
  return o;
}
}  // namespace

// ---------------- animals ----------------

ENGINE_REGISTER(RunGameAnimal, "qombi::run::RunGameAnimal") {
  t.Field("m_AttractedByChicken", &RunGameAnimal::m_AttractedByChicken)
      .Property("Died", &RunGameAnimal::Died)
      .Handler("CB_FalldownAndWakeUp", &RunGameAnimal::CB_FalldownAndWakeUp);
}
ENGINE_REGISTER_DERIVED(RunGameDog, "qombi::run::RunGameDog", RunGameAnimal) {
  t.Field("m_PsDogBlood", &RunGameDog::m_PsDogBlood);
}
ENGINE_REGISTER_DERIVED(RunGameBear, "qombi::run::RunGameBear", RunGameAnimal) {
  t.Field("m_PsBearBlood", &RunGameBear::m_PsBearBlood);
}
ENGINE_REGISTER_DERIVED(RunGameTiger, "qombi::run::RunGameTiger", RunGameAnimal) {
  t.Field("m_PsTigerBlood", &RunGameTiger::m_PsTigerBlood);
}

void RunGameDog::PlayDiedParticleEffect() { PlayPs(m_PsDogBlood); }
void RunGameBear::PlayDiedParticleEffect() { PlayPs(m_PsBearBlood); }
void RunGameTiger::PlayDiedParticleEffect() { PlayPs(m_PsTigerBlood); }

void RunGameAnimal::Start() {
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  m_Collider = GetComponent<engine::CapsuleCollider>();
  m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
  PlayAnim(m_Animator, IdleAnimName());
}

void RunGameAnimal::OnReceiveDied() {
  if (m_Died) {
    MyLog::Info("经死了!");
    return;
  }
  m_Died = true;
  if (m_Rigidbody && !m_Rigidbody->isKinematic) m_Rigidbody->SetVelocity({0, 0, 0});
  gameObject()->SetLayer(DamagedLayer());
  if (m_Collider) {
    m_Collider->SetIsTrigger(false);
    m_Collider->height = 0.2f;
    m_Collider->radius = 0.2f;
    m_Collider->center = {0, 0, 0};
    m_Collider->Refresh();
  }
  PlayDiedParticleEffect();
  PlayAnim(m_Animator, DiedAnimName());
}

void RunGameAnimal::PlayAttackAnim() {
  MyLog::Info("PlayAttackAnim Called!");
  PlayAnim(m_Animator, AttackAnimName());
  MyBehaviourExt::DelayRun(this, 1.5f, [this] { PlayAnim(m_Animator, IdleAnimName()); });
}

Vec3 RunGameAnimal::GetCenter() const {
  if (m_Collider) return ColliderCenter(m_Collider);
  return transform().position();
}

void RunGameAnimal::MoveToChicken(float x) {
  if (m_AttractedByChicken) return;
  m_AttractedByChicken = true;
  if (m_Collider) m_Collider->SetIsTrigger(true);
  float c = GetCenter().x;
  float offset;
  if (x > c) {
    transform().SetEulerAngles({0, 180, 0});
    offset = -1.5f;
  } else {
    transform().SetEulerAngles({0, 0, 0});
    offset = 1.5f;
  }
  PlayAnim(m_Animator, RunAnimName());
  float to = transform().position().x + (x - c + offset);
  tw::MoveX(transform(), to, 0.5f).SetEase(engine::Ease::Linear).SetLink(gameObject()).OnComplete([this] {
    PlayAnim(m_Animator, EatMeatAnimName());
  });
}

void RunGameAnimal::SpringUp(RunGameSpring* spring) {
  if (!spring) return;
  bool right = spring->m_tPos1 && spring->m_tPos2 && spring->m_tPos2->position().x - spring->m_tPos1->position().x > 0;
  transform().SetRotation(engine::LookRotation(right ? Vec3{0, 0, 1} : Vec3{0, 0, -1}, {0, 1, 0}));
  if (m_Rigidbody) m_Rigidbody->SetKinematic(true);
  auto* flight = gameObject()->AddComponent<rescue::PlayerSpring>();
  engine::Ref<RunGameAnimal> self(this);
  engine::Ref<rescue::PlayerSpring> fref(flight);
  flight->StartMove(&transform(), spring->m_tPos1, spring->m_tPos2, spring->m_TotalTime, [self, fref] {
    if (!self) return;
    if (self->m_Rigidbody) self->m_Rigidbody->SetKinematic(false);
    if (auto* f = fref.get()) self->runtime()->Destroy(f);
  });
  spring->Broken();
}

void RunGameAnimal::CB_FalldownAndWakeUp(float) {
  Vec3 imp = FallDownImpulse();
  if (!m_Rigidbody || imp == Vec3{0, 0, 0}) return;
  m_Rigidbody->SetKinematic(false);
  m_Rigidbody->AddForce(imp, engine::ForceMode::Impulse);
  m_Rigidbody->WakeUp();
}

// ---------------- crocodile ----------------

ENGINE_REGISTER(RunGameCrocodile, "qombi::run::RunGameCrocodile") {
  t.Field("m_tStart", &RunGameCrocodile::m_tStart)
      .Field("bAttackCD", &RunGameCrocodile::bAttackCD)
      .Field("m_AttackCount", &RunGameCrocodile::m_AttackCount)
      .Property("Died", &RunGameCrocodile::Died);
}

void RunGameCrocodile::Start() {
  mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  mBoxCollider = GetComponent<engine::BoxCollider>();
  checkMask = engine::Layers::GetMask({LayerNames::PlayerModel, LayerNames::Enemy, LayerNames::Ground});
  m_GroundLayer = PhySetting::GetLayer(LayerNames::Ground);
}

void RunGameCrocodile::Update() {
  if (bAttackCD && !m_Died && CanAttack()) Attack();
}

bool RunGameCrocodile::CanAttack() const {
  Vec3 from = m_tStart ? m_tStart->position() : transform().position();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, kShootDir, &hit, kCheckArea, checkMask)) return false;
  return hit.collider && hit.collider->gameObject()->layer() != m_GroundLayer;
}

void RunGameCrocodile::Attack() {
  ++m_AttackCount;
  PlayAnim(mAnimator, "张嘴");
  float y0 = transform().position().y;
  bAttackCD = false;
  auto seq = tw::NewSequence();
  seq.Append(tw::MoveY(transform(), y0 + 2, 0.2f))
      .Append(tw::MoveY(transform(), y0, 0.2f))
      .AppendCallback([this] {
        MyLog::Info("移动动画完毕....");
        PlayAnim(mAnimator, "待机");
      });
  seq.SetLink(gameObject());
  MyBehaviourExt::DelayRun(this, 2.f, [this] { bAttackCD = true; });
}

void RunGameCrocodile::OnReceiveDied() {
  if (m_Died) {
    MyLog::Info("鳄鱼已经死了!");
    return;
  }
  m_Died = true;
  if (mBoxCollider) mBoxCollider->SetEnabled(false);
  gameObject()->SetLayer(DamagedLayer());
  PlayAnim(mAnimator, "倒地");
  float y0 = transform().position().y;
  auto seq = tw::NewSequence();
  seq.Append(tw::MoveY(transform(), y0 + 2, 0.5f))
      .Append(tw::MoveY(transform(), y0 - 5, 1.f))
      .AppendCallback([this] { gameObject()->SetActive(false); });
  seq.SetLink(gameObject());
}

Vec3 RunGameCrocodile::GetCenter() const { return mBoxCollider ? mBoxCollider->center : Vec3{0}; }

// ---------------- chicken leg ----------------

ENGINE_REGISTER(RunGameChickenLeg, "qombi::run::RunGameChickenLeg") {
  t.Field("m_ObjAnimal", &RunGameChickenLeg::m_ObjAnimal).Field("m_IgnoreCheck", &RunGameChickenLeg::m_IgnoreCheck);
}

void RunGameChickenLeg::Start() {
  m_Collider = GetComponent<engine::Collider>();
  m_GroundLayerMask = PhySetting::GetMask(LayerNames::Ground);
  if (!m_ObjAnimal || !m_ObjAnimal->GetComponent<RunGameAnimal>()) {
    MyLog::Warn("RunGameChickenLeg " + engine::PathOf(gameObject()) + ": no animal to lure; skipped");
    m_IgnoreCheck = true;
  }
}

void RunGameChickenLeg::Update() {
  if (m_IgnoreCheck || !m_ObjAnimal) return;
  auto* animal = m_ObjAnimal->GetComponent<RunGameAnimal>();
  if (!animal || animal->Died()) return;
  Vec3 a = m_Collider ? ColliderCenter(m_Collider) : transform().position();
  Vec3 b = animal->GetCenter();
  float d = glm::length(b - a);
  if (d > 1e-4f && engine::Physics::Raycast(a, (b - a) / d, nullptr, d, m_GroundLayerMask)) return;
  MyLog::Info("准备移动");
  animal->MoveToChicken(a.x);
  m_IgnoreCheck = true;
}

// ---------------- spring and pipe ----------------

ENGINE_REGISTER(RunGameSpring, "qombi::run::RunGameSpring") {
  t.Field("m_tPos1", &RunGameSpring::m_tPos1)
      .Field("m_tPos2", &RunGameSpring::m_tPos2)
      .Field("m_TotalTime", &RunGameSpring::m_TotalTime);
}

void RunGameSpring::Start() { mAnimator = gameObject()->GetComponentInChildren<engine::Animator>(); }

void RunGameSpring::PlaySpringAnim() {
  if (auto* s = QOMBIApp::SoundMgr()) s->PlaySpringSound();
  PlayAnim(mAnimator, "弹起");
  if (!mAnimator) {
    // No clip: a squash of the pad stands in for it.
    if (Transform* pad = transform().Find("Pad"))
      tw::PunchScale(*pad, {0.3f, -0.5f, 0.3f}, 0.4f).SetLink(gameObject());
  }
}

void RunGameSpring::Broken() {
  if (QOMBIRes* res = QOMBIApp::Res())
    if (GameObject* fx = SpawnAt(this, res->pf_brickSpring, transform().position(), transform().rotation(), "pf_brickSpring"))
      for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>()) ps->Play();
  gameObject()->SetActive(false);
}

ENGINE_REGISTER_DERIVED(RunGamePipe, "qombi::run::RunGamePipe", rescue::PipePack) {}

// ---------------- cannon ----------------

ENGINE_REGISTER(RunGameCanno, "qombi::run::RunGameCanno") {
  t.Field("m_CheckLength", &RunGameCanno::m_CheckLength)
      .Field("m_ObjShootPoint", &RunGameCanno::m_ObjShootPoint)
      .Field("m_PsFlash", &RunGameCanno::m_PsFlash)
      .Field("m_Broken", &RunGameCanno::m_Broken)
      .Field("m_ObjBrick", &RunGameCanno::m_ObjBrick)
      .Field("m_ShotCount", &RunGameCanno::m_ShotCount)
      .Field("m_IsBroken", &RunGameCanno::m_IsBroken)
      .Handler("CB_FallDown", &RunGameCanno::CB_FallDown);
}

void RunGameCanno::Start() {
  m_AttackMask = engine::Layers::GetMask({LayerNames::Ground, LayerNames::PlayerModel});
  m_PlayerLayer = PhySetting::GetLayer(LayerNames::PlayerModel);
  m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
}

void RunGameCanno::Update() {
  if (m_CDing || m_IsBroken || !CanShoot()) return;
  Shoot();
  m_CDing = true;
  MyBehaviourExt::DelayRun(this, 1.f, [this] { m_CDing = false; });
}

Vec3 RunGameCanno::UpdateCannoDir() const {
  Vec3 v = (m_ObjShootPoint ? m_ObjShootPoint->position() : transform().position() + Vec3{-1, 0, 0}) -
           transform().position();
  if (std::abs(v.x) > std::abs(v.y))
    v.y = 0;
  else
    v.x = 0;
  v.z = 0;
  float l = glm::length(v);
  return l > 0 ? v / l : Vec3{-1, 0, 0};
}

bool RunGameCanno::CanShoot() {
  m_CannoDir = UpdateCannoDir();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform().position(), m_CannoDir, &hit, m_CheckLength, m_AttackMask,
                                engine::TriggerInteraction::Collide))
    return false;
  return hit.collider && hit.collider->gameObject()->layer() == m_PlayerLayer;
}

void RunGameCanno::Shoot() {
  ++m_ShotCount;
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayCannoSound();
  if (QOMBIRes* res = QOMBIApp::Res()) {
    Vec3 at = m_ObjShootPoint ? m_ObjShootPoint->position() : transform().position();
    if (GameObject* b = SpawnAt(this, res->pf_CannoBullet, at, engine::Quat{1, 0, 0, 0}, "pf_CannoBullet"))
      if (auto* cb = b->GetComponent<CannoBullet>()) cb->Shoot(m_CannoDir, 130);
  }
  PlayPs(m_PsFlash);
}

void RunGameCanno::CB_FallDown(float forceY) {
  if (auto* rb = GetComponent<engine::Rigidbody>()) rb->AddForce({0, forceY, 0}, engine::ForceMode::Impulse);
}

void RunGameCanno::Broken() {
  if (!m_Broken) {
    MyLog::Error("不是可破碎的炮台,不会破碎");
    return;
  }
  if (m_IsBroken) return;
  m_IsBroken = true;
  if (auto* c = GetComponent<FallableCannoConnector2>()) c->DetachLinkPoint();
  if (m_ObjBrick) m_ObjBrick->SetActive(false);
  gameObject()->SetLayer(DamagedLayer());
  if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
  PlayAnim(m_Animator, "Broken");
  MyBehaviourExt::DelayRun(this, 1.5f, [this] { gameObject()->SetActive(false); });
}

// ---------------- gunman and grenadier ----------------

void EnemyDies(engine::Component* self, engine::CapsuleCollider* c, engine::Rigidbody* rb, engine::Animator* a,
               GameObject* leftPs) {
  PlayAnim(a, "Base Layer.倒地");
  if (rb && !rb->isKinematic) rb->SetVelocity({0, 0, 0});
  if (c) {
    c->height = 0.8f;
    c->center = {0, 0.46f, 0};
    c->SetIsTrigger(false);
    c->Refresh();
  }
  self->gameObject()->SetLayer(DamagedLayer());
  if (leftPs) {
    leftPs->SetActive(true);
    for (auto* ps : leftPs->GetComponentsInChildren<engine::ParticleSystem>()) {
      ps->Clear();
      ps->Play();
    }
    engine::Ref<GameObject> ref(leftPs);
    MyBehaviourExt::DelayRun(self, 3.f, [ref] {
      if (auto* o = ref.get()) o->SetActive(false);
    });
  }
}

ENGINE_REGISTER(RunGameEnemyGun, "qombi::run::RunGameEnemyGun") {
  t.Field("m_LeftPs", &RunGameEnemyGun::m_LeftPs)
      .Field("m_ShotCount", &RunGameEnemyGun::m_ShotCount)
      .Property("Died", &RunGameEnemyGun::Died)
      .Handler("CB_FalldownAndWakeUp", &RunGameEnemyGun::CB_FalldownAndWakeUp);
}

void RunGameEnemyGun::Start() {
  m_Collider = GetComponent<engine::CapsuleCollider>();
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (m_LeftPs) m_LeftPs->SetActive(false);
}

Vec3 RunGameEnemyGun::GetCenter() const {
  return m_Collider ? ColliderCenter(m_Collider) : transform().position();
}

void RunGameEnemyGun::FaceToRight() { transform().SetRotation(engine::LookRotation({-1, 0, 0}, {0, 1, 0})); }
void RunGameEnemyGun::FaceToLeft() { transform().SetRotation(engine::LookRotation({1, 0, 0}, {0, 1, 0})); }

void RunGameEnemyGun::Shoot(Transform* target) {
  if (m_Died || !target) return;
  ++m_ShotCount;
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayGunSound();
  Vec3 c = GetCenter();
  Vec3 dir{-1, 0, 0};
  if (c.x < target->position().x) {
    FaceToRight();
    dir = {1, 0, 0};
  } else {
    FaceToLeft();
  }
  if (QOMBIRes* res = QOMBIApp::Res())
    if (GameObject* b = SpawnAt(this, res->pf_bullet_1, c, engine::Quat{1, 0, 0, 0}, "pf_bullet_1"))
      if (auto* eb = b->GetComponent<EnemyBullet>()) eb->Shoot(dir);
  PlayAnim(m_Animator, "Base Layer.开枪");
  MyBehaviourExt::DelayRun(this, 0.7f, [this] {
    transform().SetRotation(engine::Quat{1, 0, 0, 0});
    if (!m_Died) PlayAnim(m_Animator, "Base Layer.待机");
  });
}

void RunGameEnemyGun::OnReceiveDied() {
  if (m_Died) return;
  m_Died = true;
  EnemyDies(this, m_Collider, m_Rigidbody, m_Animator, m_LeftPs);
}

void RunGameEnemyGun::CB_FalldownAndWakeUp() {
  if (!m_Rigidbody) return;
  m_Rigidbody->SetKinematic(false);
  m_Rigidbody->AddForce({0, -10, 0}, engine::ForceMode::Impulse);
  m_Rigidbody->WakeUp();
}

ENGINE_REGISTER(RunGameEnemyGrenade, "qombi::run::RunGameEnemyGrenade") {
  t.Field("m_LeftPs", &RunGameEnemyGrenade::m_LeftPs)
      .Field("m_tThrowPoint", &RunGameEnemyGrenade::m_tThrowPoint)
      .Field("m_Override", &RunGameEnemyGrenade::m_Override)
      .Field("m_newForce", &RunGameEnemyGrenade::m_newForce)
      .Field("m_newExplodeRadius", &RunGameEnemyGrenade::m_newExplodeRadius)
      .Field("m_ThrowCount", &RunGameEnemyGrenade::m_ThrowCount)
      .Property("Died", &RunGameEnemyGrenade::Died);
}

void RunGameEnemyGrenade::Start() {
  m_Collider = GetComponent<engine::CapsuleCollider>();
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (m_LeftPs) m_LeftPs->SetActive(false);
  m_DirValue = m_tThrowPoint && m_tThrowPoint->position().x > transform().position().x ? ThrowToRight : ThrowToLeft;
}

void RunGameEnemyGrenade::ThrowGrenade() {
  if (m_Throwing) return;
  Throw();
  m_Throwing = true;
  MyBehaviourExt::DelayRun(this, 3.f, [this] { m_Throwing = false; });
}

void RunGameEnemyGrenade::Throw() {
  ++m_ThrowCount;
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayGunSound();
  PlayAnim(m_Animator, m_DirValue == ThrowToLeft ? "往左扔" : "Base Layer.往右扔");
  QOMBIRes* res = QOMBIApp::Res();
  if (!res) return;
  Vec3 at = m_tThrowPoint ? m_tThrowPoint->position() : transform().position();
  if (GameObject* g = SpawnAt(this, res->pf_grenade, at, engine::Quat{1, 0, 0, 0}, "pf_grenade"))
    if (auto* gb = g->GetComponent<GrenadeBullet>()) {
      if (m_Override) gb->SetForceAndRadius(m_newForce, m_newExplodeRadius);
      gb->Shoot(m_DirValue);
    }
}

void RunGameEnemyGrenade::OnReceiveDied() {
  if (m_Died) return;
  m_Died = true;
  EnemyDies(this, m_Collider, m_Rigidbody, m_Animator, m_LeftPs);
}

// ---------------- fly knife ----------------

ENGINE_REGISTER(RunGameFlyKnife, "qombi::run::RunGameFlyKnife") {
  t.Field("m_knifeTransform", &RunGameFlyKnife::m_knifeTransform)
      .Field("m_targetTransform", &RunGameFlyKnife::m_targetTransform)
      .Field("m_Used", &RunGameFlyKnife::m_Used)
      .Field("m_ShootDir", &RunGameFlyKnife::m_ShootDir);
}

void RunGameFlyKnife::Start() {
  m_CheckLayerMask = engine::Layers::GetMask({LayerNames::Animal, LayerNames::PlayerModel, LayerNames::Enemy});
  Vec3 d = (m_targetTransform ? m_targetTransform->position() : transform().position() + Vec3{-1, 0, 0}) -
           transform().position();
  if (std::abs(d.x) > std::abs(d.y)) {
    if (d.x > 0) {
      m_Dir = {1, 0, 0};
      m_Quat = engine::Euler(0, 180, 0);
      MyLog::Info(" 朝右射");
      m_ShootDir = Dir::Right;
    } else {
      m_Dir = {-1, 0, 0};
      m_Quat = engine::Quat{1, 0, 0, 0};
      MyLog::Info(" 朝左射");
      m_ShootDir = Dir::Left;
    }
  } else if (d.y > 0) {
    m_Dir = {0, 1, 0};
    m_Quat = engine::Euler(0, 0, -90);
    MyLog::Info(" 朝上射");
    m_ShootDir = Dir::Up;
  } else {
    m_Dir = {0, -1, 0};
    m_Quat = engine::Euler(0, 0, 90);
    MyLog::Info(" 朝下射");
    m_ShootDir = Dir::Down;
  }
  m_RayOrigin = transform().position();
}

void RunGameFlyKnife::Update() {
  if (m_Used) return;
  if (engine::Physics::Raycast(m_RayOrigin, m_Dir, nullptr, kCheckDistance, m_CheckLayerMask,
                               engine::TriggerInteraction::Collide))
    Shoot();
}

void RunGameFlyKnife::Shoot() {
  if (m_Used) return;
  m_Used = true;
  if (QOMBIRes* res = QOMBIApp::Res()) {
    Vec3 at = m_knifeTransform ? m_knifeTransform->position() : transform().position();
    if (GameObject* k = SpawnAt(this, res->pf_flyingKnife, at, m_Quat, "pf_flyingKnife"))
      if (auto* fk = k->GetComponent<FlyingKnifeBullet>()) fk->Run(m_Dir);
  }
  if (m_knifeTransform) m_knifeTransform->gameObject()->SetActive(false);
  gameObject()->SetLayer(DamagedLayer());
  for (auto* c : gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(false);
}

ENGINE_REGISTER(Ground2, "qombi::run::Ground2") {}

}  // namespace qombi::run
