#pragma once
// Simple models of the rescue cast that the run game reuses: explodable
// crates, the fire, the traps, the detonator's blink and the projectiles.
// The run game reaches them only through the names below; when the rescue
// cast's own classes are in, the `using` lines at the end are the seam.
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace qombi::run {

namespace cast {

// Something a blast destroys (crate, animal, enemy, brick wall).
class ExplodableV2 : public engine::Component {
  ENGINE_TYPE(ExplodableV2)
 public:
  bool m_Exploded = false;
  void DoExplode();
};

// A fire on the path: its dead zone kills the runner until a bucket puts it out.
class Bonfires : public engine::Component {
  ENGINE_TYPE(Bonfires)
 public:
  bool m_WipedOut = false;
  void WipeOut();
};

// The standing traps: they play their attack when something touches them.
class Trap : public engine::Component {
  ENGINE_TYPE(Trap)
 public:
  int m_AttackCount = 0;
  void PlayAttackAnim();
};
class Trip2 : public Trap {
  ENGINE_TYPE(Trip2)
};
class Boxing : public Trap {
  ENGINE_TYPE(Boxing)
};
class FolderX : public Trap {
  ENGINE_TYPE(FolderX)
};

// The detonator's blinking light.
class DT_Anim : public engine::Component {
  ENGINE_TYPE(DT_Anim)
 public:
  int m_BlinkCount = 0;
  void PlayBlinkAnim();
};

// A projectile moved along a straight line every physics step; it is gone
// 4 s after it was shot.
class Bullet : public engine::Component {
  ENGINE_TYPE(Bullet)
 public:
  engine::Vec3 m_Velocity{0};
  bool m_Running = false;
  float m_Life = 4;
  void Run(engine::Vec3 velocity);
  void StopRun();
  void FixedUpdate() override;
};
class CannoBullet : public Bullet {
  ENGINE_TYPE(CannoBullet)
 public:
  void Shoot(engine::Vec3 dir, float speed) { Run(glm::normalize(dir) * speed); }
};
class EnemyBullet : public Bullet {
  ENGINE_TYPE(EnemyBullet)
 public:
  void Shoot(engine::Vec3 dir) { Run(glm::normalize(dir) * 40.f); }
};
class FlyingKnifeBullet : public Bullet {
  ENGINE_TYPE(FlyingKnifeBullet)
 public:
  void Shoot(engine::Vec3 dir) { Run(glm::normalize(dir) * 30.f); }
};
// A thrown grenade: a body given a throw impulse; it blows up on the ground.
class GrenadeBullet : public engine::Component {
  ENGINE_TYPE(GrenadeBullet)
 public:
  engine::Vec3 m_Force{6, 8, 0};
  float m_ExplodeRadius = 3;
  bool m_Exploded = false;
  void SetForceAndRadius(engine::Vec3 force, float radius) {
    m_Force = force;
    m_ExplodeRadius = radius;
  }
  void Shoot(int dir);
  void Explode();
};

}  // namespace cast

// The seam: these names are what the run game uses.
using cast::Bonfires;
using cast::Boxing;
using cast::CannoBullet;
using cast::DT_Anim;
using cast::EnemyBullet;
using cast::ExplodableV2;
using cast::FlyingKnifeBullet;
using cast::FolderX;
using cast::GrenadeBullet;
using cast::Trip2;

// Creates a boom effect at p (pf_boomEffect when the table has it) that goes
// after 2 s.
void PlayBoomEffectAt(engine::Component* host, engine::Vec3 p);

}  // namespace qombi::run
