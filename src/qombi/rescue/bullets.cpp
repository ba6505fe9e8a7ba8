#include "qombi/rescue/bullets.h"

#include <cmath>
#include <set>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/physics.h"
#include "engine/runtime.h"
#include "qombi/app.h"
#include "qombi/collision.h"
#include "qombi/layers.h"
#include "qombi/rescue/living.h"
#include "qombi/rescue/props.h"

namespace qombi::rescue {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Vec3;

namespace {
// What a shot can meet: the living. Grounds are passed through.
unsigned SweepMask() { return cast::Mask({LayerNames::PlayerModel, LayerNames::Enemy, LayerNames::Animal}); }

Vec3 Unit(const Vec3& d) { return glm::length(d) > 1e-6f ? glm::normalize(d) : Vec3{1, 0, 0}; }
}  // namespace

void WorldBullet::Launch(const Vec3& dir, float speed, float lifetime) {
  m_CurDir = dir;
  m_CurSpeed = speed;
  m_Running = true;
  if (lifetime > 0) {
    engine::Ref<GameObject> self(gameObject());
    engine::Runtime* rt = runtime();
    MyBehaviourExt::DelayRun(this, lifetime, [self, rt] {
      if (GameObject* g = self.get()) rt->Destroy(g);
    });
  }
}

void WorldBullet::FixedUpdate() {
  if (!m_Running) return;
  engine::Transform& t = transform();
  Vec3 from = t.position();
  Vec3 move = m_CurDir * (m_CurSpeed * cast::kStep);
  float len = glm::length(move);
  t.SetPosition(from + move);
  if (len < 1e-6f) return;
  auto hits = engine::Physics::RaycastAll(from, move / len, len, SweepMask(), engine::TriggerInteraction::Collide);
  engine::Ref<GameObject> self(gameObject());
  for (auto& h : hits) {
    if (!self || !m_Running) return;  // a rule took the shot away
    GameObject* o = h.gameObject;
    if (!o || o->destroyed() || !m_Met.insert(o->GetInstanceID()).second) continue;
    if (CollisionMgr::instance) CollisionMgr::instance->Report(gameObject(), o, true);
  }
}

void WorldBullet::StopRun() {
  m_Running = false;
  runtime()->Destroy(gameObject());
}

void AimedBullet::Shoot(const Vec3& dir) {
  mDir = Unit(dir);
  bRuning = true;
  Launch(mDir, mSpeed, 5);
}

ENGINE_REGISTER(EnemyBullet, "qombi::EnemyBullet") {
  t.Field("mSpeed", static_cast<float EnemyBullet::*>(&EnemyBullet::mSpeed))
      .Property("Running", &EnemyBullet::Running)
      .Property("Hits", &EnemyBullet::Hits)
      .Property("Speed", &EnemyBullet::Speed);
}

ENGINE_REGISTER(KnifeBullet, "qombi::KnifeBullet") {
  t.Field("mSpeed", static_cast<float KnifeBullet::*>(&KnifeBullet::mSpeed))
      .Property("Running", &KnifeBullet::Running)
      .Property("Hits", &KnifeBullet::Hits)
      .Property("DirY", [](const KnifeBullet* k) { return k->mDir.y; })
      .Property("RotZ", [](const KnifeBullet* k) { return cast::Degrees(k->transform().eulerAngles().z); });
}

ENGINE_REGISTER(CannoBullet, "qombi::CannoBullet") {
  t.Field("m_Speed", &CannoBullet::m_Speed)
      .Property("Running", &CannoBullet::Running)
      .Property("VelX", [](const CannoBullet* c) { return std::round(c->Dir().x * c->Speed() * 1000) / 1000; })
      .Property("VelY", [](const CannoBullet* c) { return std::round(c->Dir().y * c->Speed() * 1000) / 1000; });
}

void CannoBullet::Shoot(const Vec3& direction, float speed) {
  dir = direction;
  if (std::abs(dir.x) > std::abs(dir.y))
    dir.y = 0;
  else
    dir.x = 0;
  dir.z = 0;
  m_Speed = speed;
  bStart = true;
  Launch(dir, m_Speed, 5);
}

ENGINE_REGISTER(FlyingKnifeBullet, "qombi::FlyingKnifeBullet") {
  t.Field("mSpeed", &FlyingKnifeBullet::mSpeed)
      .Property("Running", &FlyingKnifeBullet::Running)
      .Property("RotY", [](const FlyingKnifeBullet* k) { return cast::Degrees(k->transform().eulerAngles().y); });
}

void FlyingKnifeBullet::Run(const Vec3& d) {
  mDir = Unit(d);
  bRunning = true;
  Launch(mDir, mSpeed, 0);
}

void FlyingKnifeBullet::StopRun() {
  bRunning = false;
  WorldBullet::StopRun();
}

// ---------------- the grenade ----------------

ENGINE_REGISTER(GrenadeBullet, "qombi::GrenadeBullet") {
  t.Field("m_Force", &GrenadeBullet::m_Force)
      .Field("mExplodeRadius", &GrenadeBullet::mExplodeRadius)
      .Property("Exploded", [](const GrenadeBullet* g) { return g->m_Exploded; });
}

void GrenadeBullet::Start() {
  iCheckedMask = BombCheckedMask();
}

void GrenadeBullet::Shoot(int dir) {
  if (auto* rb = GetComponent<engine::Rigidbody>()) {
    rb->WakeUp();
    rb->SetVelocity({m_Force.x * static_cast<float>(dir), m_Force.y, m_Force.z});
  }
  engine::Ref<GameObject> self(gameObject());
  engine::Runtime* rt = runtime();
  MyBehaviourExt::DelayRun(this, 5, [self, rt] {
    if (GameObject* g = self.get()) rt->Destroy(g);
  });
}

void GrenadeBullet::SetForceAndRadius(const Vec3& force, float radius) {
  m_Force = force;
  mExplodeRadius = radius;
}

// The bombs' explosion: the effect, the sound and one blast.
void GrenadeBullet::Explode() {
  if (m_Exploded) return;  // two ground contacts in one step blast once
  m_Exploded = true;
  if (!iCheckedMask) Start();
  ExplodeAround(gameObject(), mExplodeRadius, iCheckedMask);
  runtime()->Destroy(gameObject());
}

}  // namespace qombi::rescue
