#pragma once
// The actors of a run level: animals, the crocodile, chicken legs, springs,
// pipes, cannons, gunmen, grenade throwers, fly knives and the ground marker.
#include "engine/anim/animator.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "qombi/rescue/living.h"
#include "qombi/rescue/player.h"

namespace engine {
class ParticleSystem;
}

namespace qombi::run {

class RunGameSpring;

// What can be killed: the one interface of both modes, so that a blast's
// explodable (rescue::KillLiving) and the run rules reach the same actors.
using ILivingThing = rescue::ILivingThing;

// Centre of a collider's world bounds.
engine::Vec3 ColliderCenter(const engine::Collider* c);
// Plays a state when the object has an animator that knows it.
void PlayAnim(engine::Animator* a, const char* state);

class RunGameAnimal : public engine::Component, public ILivingThing {
  ENGINE_TYPE(RunGameAnimal)
 public:
  bool m_Died = false;
  engine::Rigidbody* m_Rigidbody = nullptr;
  engine::CapsuleCollider* m_Collider = nullptr;
  engine::Animator* m_Animator = nullptr;
  bool m_AttractedByChicken = false;
  bool Died() const { return m_Died; }

  void Start() override;
  void OnReceiveDied() override;
  void PlayAttackAnim();
  engine::Vec3 GetCenter() const;
  void MoveToChicken(float x);
  void SpringUp(RunGameSpring* spring);
  void CB_FalldownAndWakeUp(float value);

  virtual void PlayDiedParticleEffect() {}
  virtual const char* DiedAnimName() const { return "Base Layer.倒地"; }
  virtual const char* EatMeatAnimName() const { return "Base Layer.啃肉"; }
  virtual const char* RunAnimName() const { return "Base Layer.跑"; }
  virtual const char* AttackAnimName() const { return "Base Layer.攻击"; }
  virtual const char* IdleAnimName() const { return "Base Layer.待机"; }
  virtual engine::Vec3 FallDownImpulse() const { return {0, 0, 0}; }
};

class RunGameDog : public RunGameAnimal {
  ENGINE_TYPE(RunGameDog)
 public:
  engine::ParticleSystem* m_PsDogBlood = nullptr;
  void PlayDiedParticleEffect() override;
};
class RunGameBear : public RunGameAnimal {
  ENGINE_TYPE(RunGameBear)
 public:
  engine::ParticleSystem* m_PsBearBlood = nullptr;
  void PlayDiedParticleEffect() override;
  const char* RunAnimName() const override { return "Base Layer.走"; }
  engine::Vec3 FallDownImpulse() const override { return {0, -50, 0}; }
};
class RunGameTiger : public RunGameAnimal {
  ENGINE_TYPE(RunGameTiger)
 public:
  engine::ParticleSystem* m_PsTigerBlood = nullptr;
  void PlayDiedParticleEffect() override;
  const char* EatMeatAnimName() const override { return "啃肉"; }
  engine::Vec3 FallDownImpulse() const override { return {0, -10, 0}; }
};

class RunGameCrocodile : public engine::Component, public ILivingThing {
  ENGINE_TYPE(RunGameCrocodile)
 public:
  static constexpr float kCheckArea = 2.0f;
  static constexpr float kAttackTime = 0.2f;
  static inline const engine::Vec3 kShootDir{0, 1, 0};
  engine::Animator* mAnimator = nullptr;
  engine::Transform* m_tStart = nullptr;
  unsigned checkMask = 0;
  bool bAttackCD = true;
  engine::BoxCollider* mBoxCollider = nullptr;
  int m_GroundLayer = -1;
  bool m_Died = false;
  int m_AttackCount = 0;
  bool Died() const { return m_Died; }

  void Start() override;
  void Update() override;
  bool CanAttack() const;
  void Attack();
  bool IsAttacking() const { return !bAttackCD; }
  void PlayAttackAnim() {
    if (bAttackCD) Attack();
  }
  void OnReceiveDied() override;
  engine::Vec3 GetCenter() const;
};

class RunGameChickenLeg : public engine::Component {
  ENGINE_TYPE(RunGameChickenLeg)
 public:
  engine::GameObject* m_ObjAnimal = nullptr;
  bool m_IgnoreCheck = false;
  engine::Collider* m_Collider = nullptr;
  unsigned m_GroundLayerMask = 0;
  void Start() override;
  void Update() override;
};

class RunGameSpring : public engine::Component {
  ENGINE_TYPE(RunGameSpring)
 public:
  engine::Transform* m_tPos1 = nullptr;
  engine::Transform* m_tPos2 = nullptr;
  float m_TotalTime = 2;
  engine::Animator* mAnimator = nullptr;
  void Start() override;
  void PlaySpringAnim();
  void Broken();
};

// The rescue pipe as the runner travels it: the same way points and the
// floor over its far end shown when the runner has passed.
class RunGamePipe : public rescue::PipePack {
  ENGINE_TYPE(RunGamePipe)
};

class RunGameCanno : public engine::Component {
  ENGINE_TYPE(RunGameCanno)
 public:
  float m_CheckLength = 30;
  engine::Transform* m_ObjShootPoint = nullptr;
  engine::ParticleSystem* m_PsFlash = nullptr;
  bool m_Broken = false;
  engine::GameObject* m_ObjBrick = nullptr;
  unsigned m_AttackMask = 0;
  int m_PlayerLayer = -1;
  engine::Vec3 m_CannoDir{0};
  bool m_CDing = false;
  engine::Animator* m_Animator = nullptr;
  int m_ShotCount = 0;
  bool m_IsBroken = false;

  void Start() override;
  void Update() override;
  engine::Vec3 UpdateCannoDir() const;
  bool CanShoot();
  void Shoot();
  void PlayShootAnim() { PlayAnim(m_Animator, "Shoot"); }
  void CB_FallDown(float forceY);
  void Broken();
};

class RunGameEnemyGun : public engine::Component, public ILivingThing {
  ENGINE_TYPE(RunGameEnemyGun)
 public:
  engine::CapsuleCollider* m_Collider = nullptr;
  engine::Rigidbody* m_Rigidbody = nullptr;
  engine::Animator* m_Animator = nullptr;
  engine::GameObject* m_LeftPs = nullptr;
  bool m_Died = false;
  int m_ShotCount = 0;
  bool Died() const { return m_Died; }
  void Start() override;
  void Shoot(engine::Transform* target);
  void FaceToRight();
  void FaceToLeft();
  engine::Vec3 GetCenter() const;
  void OnReceiveDied() override;
  void CB_FalldownAndWakeUp();
};

class RunGameEnemyGrenade : public engine::Component, public ILivingThing {
  ENGINE_TYPE(RunGameEnemyGrenade)
 public:
  static constexpr int ThrowToRight = 1;
  static constexpr int ThrowToLeft = -1;
  engine::CapsuleCollider* m_Collider = nullptr;
  engine::Rigidbody* m_Rigidbody = nullptr;
  engine::Animator* m_Animator = nullptr;
  engine::GameObject* m_LeftPs = nullptr;
  engine::Transform* m_tThrowPoint = nullptr;
  bool m_Override = false;
  engine::Vec3 m_newForce{0};
  float m_newExplodeRadius = 3;
  bool m_Died = false;
  bool m_Throwing = false;
  int m_DirValue = 1;
  int m_ThrowCount = 0;
  bool Died() const { return m_Died; }
  void Start() override;
  void Update() override { if (!m_Died) ThrowGrenade(); }
  void ThrowGrenade();
  void Throw();
  void OnReceiveDied() override;
};

class RunGameFlyKnife : public engine::Component {
  ENGINE_TYPE(RunGameFlyKnife)
 public:
  static constexpr float kCheckDistance = 15.0f;
  enum class Dir { Up = 0, Down = 1, Left = 2, Right = 3 };
  engine::Transform* m_knifeTransform = nullptr;
  engine::Transform* m_targetTransform = nullptr;
  engine::Vec3 m_Dir{-1, 0, 0};
  engine::Quat m_Quat{1, 0, 0, 0};
  Dir m_ShootDir = Dir::Left;
  engine::Vec3 m_RayOrigin{0};
  bool m_Used = false;
  unsigned m_CheckLayerMask = 0;
  void Start() override;
  void Update() override;
  void Shoot();
};

// Marks a floor piece of a run level; no behaviour.
class Ground2 : public engine::Component {
  ENGINE_TYPE(Ground2)
};

// Kills what a gunman-style death does to a capsule: height 0.8, centre
// (0, 0.46, 0), solid; layer "Damaged"; the hit effect for 3 s.
void EnemyDies(engine::Component* self, engine::CapsuleCollider* c, engine::Rigidbody* rb, engine::Animator* a,
               engine::GameObject* leftPs);

}  // namespace qombi::run
