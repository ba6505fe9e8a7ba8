#pragma once
// The animals of a rescue level: dogs, tigers and bears stand on grounds,
// look left and right along their floor and charge what they see; a lure
// within reach holds them; the crocodile lies in wait and snaps upwards.
// The bite itself is a contact rule (rules_actors.cpp).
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

struct TigerAnimNames {
  static constexpr const char* Idle = "Base Layer.待机";
  static constexpr const char* Run = "Base Layer.跑";
  static constexpr const char* FallDown = "Base Layer.倒地";
  static constexpr const char* Attack = "Base Layer.攻击";
  static constexpr const char* EatBeat = "啃肉";
};
struct DogAnimNames {
  static constexpr const char* Idle = "Base Layer.待机";
  static constexpr const char* Run = "Base Layer.跑";
  static constexpr const char* FallDown = "Base Layer.倒地";
  static constexpr const char* Attack = "Base Layer.攻击";
  static constexpr const char* EatBeat = "Base Layer.啃肉";
};
struct BearAnimNames {
  static constexpr const char* Idle = "Base Layer.待机";
  static constexpr const char* Walk = "Base Layer.走";
  static constexpr const char* FallDown = "Base Layer.倒地";
  static constexpr const char* Attack = "Base Layer.攻击";
  static constexpr const char* EatBeat = "Base Layer.啃肉";
};
struct CrocodileAnimNames {
  static constexpr const char* Idle = "待机";
  static constexpr const char* OpenMouse = "张嘴";
  static constexpr const char* Death = "倒地";
};

// The path jump of an animal: the hero's curve mover, which never freezes.
class AnimalSpring : public PlayerSpring {
  ENGINE_TYPE(AnimalSpring)
};

class WalkingAnimal;

// How one kind of walking animal differs from the others.
struct AnimalKind {
  const char* name;          // in logs: "Tiger", "Dog", "Bear"
  float probeOffset;         // the two ground probes, ± in x from the centre
  float probeExtra;          // added to the collider's half height
  const char* chargeAnim;    // played while charging
  const char* arrivedLog;    // "…移动到了目标位置"
  const char* idleAnim, *eatAnim, *attackAnim, *fallAnim;
  float lureDy;              // lure search band in y
  bool lureInclusive;        // |dy| <= band rather than <
  bool lureNeedsSight;
  float patrolSpeed;         // 0: no patrol
  const char* patrolArrivedLog;
};

// The state machine shared by the three walking animals; each kind keeps
// its own state numbers.
class WalkingAnimalFSM : public PatrolRoute {
 public:
  struct States {
    int Invalid, Default, Moving, Attacking, Died, BeSeduce, AttackAnim, SpringUp, Patrol;
  };
  static constexpr float kPatrolPosPrecision = 0.2f;

  WalkingAnimalFSM(WalkingAnimal* animal, const States& states);
  virtual ~WalkingAnimalFSM() = default;

  const States S;
  int mCurStateValue = -1;
  WalkingAnimal* mAnimal;
  engine::Vec3 mTestPoint{0};
  float mOffsetX = 1.5f;
  float mHalfHeight = 0.5f;
  engine::Animator* mAnimator = nullptr;
  int iGroundLayer = 0;
  unsigned iGroundMask = 0, iAttackMask = 0;
  engine::Ref<MyGround> mTargetGround;
  SeduceType mSeduceType = SeduceType::None;
  engine::Ref<engine::GameObject> mTarget;

  void Step();
  void ChangeState(int s);
  bool HasDied() const { return mCurStateValue == S.Died; }
  bool IsBeSeduce() const { return mCurStateValue == S.BeSeduce; }
  bool IsOnGround();
  engine::GameObject* FindSeduce();
  virtual engine::GameObject* FindAttackTarget();
  virtual void DefaultUpdate();
  void AttackUpdate();
  void PatrolUpdate();
  virtual void LureUpdate();
  bool MoveTowards(const engine::Vec3& point);
  void CollisionWithGround(MyGround* ground);

 protected:
  engine::GameObject* SideTarget(unsigned mask, bool (*accept)(engine::GameObject*));
};

class TigerFSM : public WalkingAnimalFSM {
 public:
  static constexpr float kPatrolMoveSpeed = 4;
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, BeSeduce = 5,
                         AttackAnim = 6, SpringUp = 7, Patrol = 8;
  };
  explicit TigerFSM(WalkingAnimal* a);
};

class DogFSM : public WalkingAnimalFSM {
 public:
  static constexpr float kPatrolMoveSpeed = 2;
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Attacking = 3, Died = 4, Patrol = 5, SpringUp = 7,
                         BeSeduce = 8, AttackAnim = 9;
  };
  explicit DogFSM(WalkingAnimal* a);
  engine::GameObject* FindAttackTarget() override;
  void LureUpdate() override { DefaultUpdate(); }
};

class BearFSM : public WalkingAnimalFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Attacking = 3, Died = 4, BeSeduce = 5, AttackAnim = 6,
                         SpringUp = 7;
  };
  explicit BearFSM(WalkingAnimal* a);
  engine::GameObject* FindAttackTarget() override;
  void DefaultUpdate() override;
};

// Tiger, dog and bear.
class WalkingAnimal : public engine::Component, public IAnimal {
 public:
  engine::Animator* mAnimator = nullptr;
  engine::Rigidbody* mRigidbody = nullptr;
  engine::Collider* mCollider = nullptr;
  std::unique_ptr<WalkingAnimalFSM> mFSM;

  virtual const AnimalKind& Kind() const = 0;
  virtual float AttackSpeed() const = 0;
  virtual engine::ParticleSystem* Blood() const = 0;
  bool Died() const { return mFSM && mFSM->HasDied(); }
  int StateValue() const { return mFSM ? mFSM->mCurStateValue : -1; }
  engine::Vec3 GetCenter() const;
  // What it last went for (empty when nothing).
  std::string TargetName() const;
  // Half the collider's extent across its probes (capsule radius, half the box's height).
  float HalfHeight() const;
  float FullHeight() const;

  void Start() override;
  void FixedUpdate() override;

  void OnReceiveDied() override;
  void PlayAttackAnim() override;
  void CollisionWithChickenLeg(engine::GameObject* objMiddle) override;
  void CollisionWithBasketBall(engine::GameObject* objMiddle) override;
  void SpringUp(SpringV2* spring) override;
  void CollisionWithMyGround(MyGround* myGround);

 protected:
  virtual std::unique_ptr<WalkingAnimalFSM> MakeFSM() = 0;
  virtual const char* DeadLog() const = 0;
  virtual const char* DyingLog() const { return nullptr; }
  virtual void ShrinkCollider();
  // The leg is held for good (trigger + kinematic) except by the dog.
  virtual bool HoldsOnLeg() const { return true; }
  virtual bool BallGetsDrag() const { return true; }
  virtual bool BiteEndsFromDefault() const { return true; }
};

class Tiger : public WalkingAnimal {
  ENGINE_TYPE(Tiger)
 public:
  engine::ParticleSystem* m_PsTigerBlood = nullptr;
  float mAttackSpeed = 30;
  const AnimalKind& Kind() const override;
  float AttackSpeed() const override { return mAttackSpeed; }
  engine::ParticleSystem* Blood() const override { return m_PsTigerBlood; }

 protected:
  std::unique_ptr<WalkingAnimalFSM> MakeFSM() override { return std::make_unique<TigerFSM>(this); }
  const char* DeadLog() const override { return "老虎已经死了!"; }
  const char* DyingLog() const override { return "老虎马上死了!"; }
};

class Dog : public WalkingAnimal {
  ENGINE_TYPE(Dog)
 public:
  engine::ParticleSystem* m_PsDogBlood = nullptr;
  float mAttackSpeed = 30;
  const AnimalKind& Kind() const override;
  float AttackSpeed() const override { return mAttackSpeed; }
  engine::ParticleSystem* Blood() const override { return m_PsDogBlood; }
  void Start() override;

 protected:
  std::unique_ptr<WalkingAnimalFSM> MakeFSM() override { return std::make_unique<DogFSM>(this); }
  const char* DeadLog() const override { return "狗已经死了!"; }
  const char* DyingLog() const override { return "狗马上死了!"; }
  void ShrinkCollider() override;
  bool HoldsOnLeg() const override { return false; }
  bool BiteEndsFromDefault() const override { return false; }
};

class BearV2 : public WalkingAnimal {
  ENGINE_TYPE(BearV2)
 public:
  engine::ParticleSystem* m_PsBearBlood = nullptr;
  float mSpeed = 20;
  const AnimalKind& Kind() const override;
  float AttackSpeed() const override { return mSpeed; }
  engine::ParticleSystem* Blood() const override { return m_PsBearBlood; }
  void Start() override;
  void PlayAttackAnim() override;
  void CB_WakeUp();

 protected:
  std::unique_ptr<WalkingAnimalFSM> MakeFSM() override { return std::make_unique<BearFSM>(this); }
  const char* DeadLog() const override { return "熊已经死了!"; }
  bool BallGetsDrag() const override { return false; }
  bool BiteEndsFromDefault() const override { return false; }
};

class CrocodileV2 : public engine::Component, public IAnimal {
  ENGINE_TYPE(CrocodileV2)
 public:
  static constexpr float kCheckArea = 3;
  static constexpr float kAttackTime = 0.2f;
  engine::Animator* mAnimator = nullptr;
  engine::Transform* m_tStart = nullptr;
  engine::Vec3 mShootDir{0, 1, 0};
  unsigned checkMask = 0;
  bool bAttackCD = true;
  engine::BoxCollider* mBoxCollider = nullptr;
  bool m_Died = false;
  int m_Snaps = 0;
  float m_StartY = 0;
  int m_CdSerial = 0;

  bool Died() const { return m_Died; }
  void Start() override;
  void Update() override;
  bool CanAttack() const;
  bool IsAttacking() const { return !bAttackCD; }
  void Attack();
  void PlayAttackAnim() override;
  void OnReceiveDied() override;
  void CollisionWithChickenLeg(engine::GameObject* objMiddle) override;
  void CollisionWithBasketBall(engine::GameObject* objMiddle) override;
  void SpringUp(SpringV2*) override {}
};

}  // namespace qombi::rescue
