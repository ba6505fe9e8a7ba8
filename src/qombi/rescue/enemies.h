#pragma once
// The armed enemies of a rescue level: the gunman, the cannon gunman, the
// knife thrower, the masked fighter and the grenadier. They stand on
// grounds, walk to a point or patrol, fall when a ground is taken away and
// fire at what they see; what their shots hit is a contact rule.
#include <memory>
#include <string>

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

namespace qombi::rescue {

struct EnemyAnimNames {
  static constexpr const char* Idle = "Base Layer.待机";
  static constexpr const char* Jump = "Base Layer.跳";
  static constexpr const char* Walk = "Base Layer.走";
  static constexpr const char* FallDown = "Base Layer.倒地";
};
struct GunEnemyAnimNames : EnemyAnimNames {
  static constexpr const char* Fire = "Base Layer.开枪";
};
struct CannoEnemyAnimNames : EnemyAnimNames {
  static constexpr const char* Fire = "Base Layer.开枪";
};
struct KnifeEnemyAnimNames : EnemyAnimNames {
  static constexpr const char* VertFire = "Base Layer.垂直扔";
  static constexpr const char* HorFire = "Base Layer.水平扔";
};
struct MaskEnemyAnimNames : EnemyAnimNames {
  static constexpr const char* Fire = "Base Layer.攻击";
};
struct GrenadeEnemyAnimNames : EnemyAnimNames {
  static constexpr const char* FireRight = "Base Layer.往右扔";
  static constexpr const char* FireLeft = "往左扔";
};

// The path jump of an enemy: the hero's curve mover without the death check.
class EnemySpring : public PlayerSpring {
  ENGINE_TYPE(EnemySpring)
};

class BaseEnemy;

// The state machine of the enemy family; each kind keeps its own numbers
// and says what it sees.
class BaseEnemyFSM : public PatrolRoute {
 public:
  struct States {
    int Invalid, Default, Moving, Attacking, Died, Patrol, Shoot, SpringUp, AttackAnim;
  };
  static constexpr float kMoveSpeed = 2;
  static constexpr float kPosPrecision = 0.2f;

  BaseEnemyFSM(BaseEnemy* enemy, const States& states);
  virtual ~BaseEnemyFSM() = default;

  const States S;
  int mCurStateValue = -1;
  BaseEnemy* mEnemy;
  engine::Vec3 mLeft{0}, mRight{0};
  float fHalfHeight = 1, fRadius = 0.6f;
  engine::Vec3 mCenterOffset{0};
  unsigned iGroundLayerMask = 0;
  bool bJump = false;
  engine::Ref<MyGround> mTargetGround;
  engine::Animator* mAnimator = nullptr;

  void ChangeState(int s);
  bool HasDied() const { return mCurStateValue == S.Died; }
  virtual void Step();
  bool IsOnGround();
  // Fires when it sees a target: state Shoot for 1 s. Whether it fired.
  bool CheckShoot();
  // The direction of a shot at what it sees now, if anything.
  virtual bool SeeTarget(engine::Vec3& dir) { return false; }
  virtual void DefaultUpdate();
  virtual void MoveUpdate();
  virtual void PatrolUpdate();
  void JumpOff(const char* log);
  bool StepTowards(const engine::Vec3& point);
  virtual void CollisionWithGround(MyGround* ground);

 protected:
  // The hero, by the gunman's rule (within 2 in y, nothing of "Ground" between).
  bool CanShoot(engine::Vec3& dir);
  // The first thing a 20-long ray to −x, then +x, meets, if it is not on "Ground".
  engine::GameObject* SideSight(unsigned mask);
};

class EnemyFSM : public BaseEnemyFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, Patrol = 5, Shoot = 6,
                         SpringUp = 7;
  };
  explicit EnemyFSM(BaseEnemy* e);
  bool SeeTarget(engine::Vec3& dir) override { return CanShoot(dir); }
};

class CannoEnemyFSM : public BaseEnemyFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, Patrol = 5, Shoot = 6,
                         SpringUp = 7;
  };
  unsigned iAnimalAndGroundMask = 0;
  int iAnimalLayer = 0;
  explicit CannoEnemyFSM(BaseEnemy* e);
  bool SeeTarget(engine::Vec3& dir) override;
};

class KnifeEnemyFSM : public BaseEnemyFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, SpringUp = 5, Patrol = 6,
                         Shoot = 7;
  };
  enum class ShootDir { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
  unsigned iAnimalGroundPlayerMask = 0;
  int iGroundLayer = 0;
  explicit KnifeEnemyFSM(BaseEnemy* e);
  ShootDir FindDir();
  bool SeeTarget(engine::Vec3& dir) override;
};

class MaskEnemyFSM : public BaseEnemyFSM {
 public:
  static constexpr float kAttackSpeed = 20;
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, Patrol = 5, AttackAnim = 6,
                         SpringUp = 7;
  };
  unsigned iAttackMask = 0;
  int iGroundLayer = 0;
  engine::Ref<engine::GameObject> mTarget;
  explicit MaskEnemyFSM(BaseEnemy* e);
  bool LookForTarget();
  void Step() override;
  void DefaultUpdate() override;
  void MoveUpdate() override;
  void PatrolUpdate() override;
  void AttackUpdate();
  void CollisionWithGround(MyGround* ground) override;
};

class GrenadeEnemyFSM : public BaseEnemyFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Died = 4, Shoot = 6, SpringUp = 7;
  };
  explicit GrenadeEnemyFSM(BaseEnemy* e);
  void Step() override;
  void CollisionWithGround(MyGround* ground) override;
};

// What the five enemies share.
class BaseEnemy : public engine::Component, public IBaseEnemy {
 public:
  engine::Animator* mAnimator = nullptr;
  engine::Rigidbody* mRigidbody = nullptr;
  engine::CapsuleCollider* mCollider = nullptr;
  engine::ParticleSystem* m_leftPs = nullptr;
  std::unique_ptr<BaseEnemyFSM> m_FSM;
  int m_Shots = 0;

  bool Died() const override { return m_FSM && m_FSM->HasDied(); }
  int StateValue() const { return m_FSM ? m_FSM->mCurStateValue : -1; }
  engine::Vec3 GetCenter() const override;
  engine::Transform* GetTransform() override { return &transform(); }
  void CollisioWithMyGround(MyGround* myGround) override;
  void SpringUp(SpringV2* spring) override;
  void OnReceiveDied() override;

  void Start() override;
  void FixedUpdate() override;
  void CB_WakeUp();
  void CB_RemovePosConstraint();

  // Fires along dir (a unit vector of ±x or ±y).
  virtual void Fire(const engine::Vec3& dir) {}
  virtual const char* JumpLog() const { return "[Enemy]=======播放jump动画"; }
  virtual const char* DeadLog() const { return "敌人已经死了!"; }

 protected:
  virtual std::unique_ptr<BaseEnemyFSM> MakeFSM() = 0;
  virtual bool ShrinksOnDeath() const { return true; }
  virtual void OnDeath() {}
  // Turns to face a shot along ±x and resets after 0.7 s.
  void TurnForShot(float dirX, const char* anim);
};

class EnemyV2 : public BaseEnemy {
  ENGINE_TYPE(EnemyV2)
 public:
  void Fire(const engine::Vec3& dir) override;

 protected:
  std::unique_ptr<BaseEnemyFSM> MakeFSM() override { return std::make_unique<EnemyFSM>(this); }
};

class CannoEnemy : public BaseEnemy {
  ENGINE_TYPE(CannoEnemy)
 public:
  void Fire(const engine::Vec3& dir) override;

 protected:
  std::unique_ptr<BaseEnemyFSM> MakeFSM() override { return std::make_unique<CannoEnemyFSM>(this); }
  bool ShrinksOnDeath() const override { return false; }
};

class KnifeEnemy : public BaseEnemy {
  ENGINE_TYPE(KnifeEnemy)
 public:
  static constexpr float kKnifeSpeed = 40;
  void Fire(const engine::Vec3& dir) override;
  const char* DeadLog() const override { return "KnifeEnemy 已经死了!"; }

 protected:
  std::unique_ptr<BaseEnemyFSM> MakeFSM() override { return std::make_unique<KnifeEnemyFSM>(this); }
  bool ShrinksOnDeath() const override { return false; }
};

class MaskEnemy : public BaseEnemy {
  ENGINE_TYPE(MaskEnemy)
 public:
  engine::Collider* mChopperCollider = nullptr;
  void Start() override;
  void PlayAttackAnim();
  const char* JumpLog() const override { return "[MaskEnemy]=======播放jump动画"; }

 protected:
  std::unique_ptr<BaseEnemyFSM> MakeFSM() override { return std::make_unique<MaskEnemyFSM>(this); }
  void OnDeath() override;
};

class GrenadeEnemy : public BaseEnemy {
  ENGINE_TYPE(GrenadeEnemy)
 public:
  static constexpr int ThrowToRight = 1, ThrowToLeft = -1;
  engine::Transform* m_tThrowPoint = nullptr;
  bool bOverride = false;
  engine::Vec3 m_newForce{10, 2, 0};
  float m_newExplodeRadius = 3;
  int mDirValue = ThrowToRight;
  void Start() override;
  void Throw();

 protected:
  std::unique_ptr<BaseEnemyFSM> MakeFSM() override { return std::make_unique<GrenadeEnemyFSM>(this); }
};

}  // namespace qombi::rescue
