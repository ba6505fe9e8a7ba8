#pragma once
// The projectiles of the enemies and traps. All but the grenade move in
// world space by their own step; each move is swept against the living
// (hero, enemies, animals), so a fast shot cannot pass a target between two
// steps, and every object it meets is reported once to the pair rules as a
// trigger contact. They pass through grounds.
#include <unordered_set>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace qombi::rescue {

class WorldBullet : public engine::Component {
 public:
  // Whether it is moving.
  bool Running() const { return m_Running; }
  void FixedUpdate() override;
  // Stops and, for those that die with it, goes away.
  virtual void StopRun();
  // How many objects its sweeps have met.
  int Hits() const { return static_cast<int>(m_Met.size()); }
  float Speed() const { return m_CurSpeed; }
  engine::Vec3 Dir() const { return m_CurDir; }

 protected:
  void Launch(const engine::Vec3& dir, float speed, float lifetime);
  bool m_Running = false;
  float m_CurSpeed = 0;
  engine::Vec3 m_CurDir{1, 0, 0};
  std::unordered_set<uint64_t> m_Met;
};

// A shot along a unit direction at its speed, gone 5 s after Shoot.
class AimedBullet : public WorldBullet {
 public:
  float mSpeed = 40;
  engine::Vec3 mDir{1, 0, 0};
  bool bRuning = false;
  void Shoot(const engine::Vec3& dir);
  void SetSpeed(float v) { mSpeed = v; }
};

// The gunman's shot ("bullet_1") and the cannon gunman's ("bullet_2").
class EnemyBullet : public AimedBullet {
  ENGINE_TYPE(EnemyBullet)
};

class KnifeBullet : public AimedBullet {
  ENGINE_TYPE(KnifeBullet)
};

// The turret's ball: flies along the larger axis of the given direction
// (the other part zeroed, not re-normalised).
class CannoBullet : public WorldBullet {
  ENGINE_TYPE(CannoBullet)
 public:
  static constexpr float kDefaultSpeed = 60;
  float m_Speed = kDefaultSpeed;
  engine::Vec3 dir{1, 0, 0};
  bool bStart = false;
  void Shoot(const engine::Vec3& direction, float speed);
};

class FlyingKnifeBullet : public WorldBullet {
  ENGINE_TYPE(FlyingKnifeBullet)
 public:
  float mSpeed = 45;
  engine::Vec3 mDir{-1, 0, 0};
  bool bRunning = false;
  void Run(const engine::Vec3& dir);
  void StopRun() override;
};

// A physics body thrown in an arc; explodes on a ground.
class GrenadeBullet : public engine::Component {
  ENGINE_TYPE(GrenadeBullet)
 public:
  engine::Vec3 m_Force{10, 2, 0};
  float mExplodeRadius = 4;
  unsigned iCheckedMask = 0;
  bool m_Exploded = false;
  void Start() override;
  void Shoot(int dir);
  void SetForceAndRadius(const engine::Vec3& force, float radius);
  void Explode();
};

}  // namespace qombi::rescue
