#pragma once
// The traps that fire on their own: the cannon turret, the flying-knife
// launcher and the falling knife.
#include <memory>

#include "engine/anim/animator.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"

namespace engine {
class ParticleSystem;
}

namespace qombi::rescue {

class CannoV2;
class FlyKnife;
class AutoFallKnifeV2;

// "Fires when the first thing on the ray is not a ground."
bool TrapSees(const engine::Vec3& from, const engine::Vec3& dir, float len, unsigned mask,
              const engine::GameObject* self);

class CannoFSM {
 public:
  static constexpr float kCannoBulletFrequency = 1;
  struct State {
    static constexpr int Invalid = -1, Default = 1, Shoot = 2, Damaged = 3;
  };
  explicit CannoFSM(CannoV2* c);
  int mCurStateValue = State::Invalid;
  CannoV2* mCanno;
  unsigned iAttackMask = 0;
  int iGroundLayer = 0;
  engine::Vec3 mCannoDir{1, 0, 0};
  void ChangeState(int s) { mCurStateValue = s; }
  void Step();
};

class CannoV2 : public engine::Component {
  ENGINE_TYPE(CannoV2)
 public:
  engine::ParticleSystem* m_psFlash = nullptr;
  engine::Transform* objShootPoint = nullptr;
  engine::Event m_FallOnGroundListener;
  bool m_bBroken = false;
  engine::Animator* mAnimator = nullptr;
  std::unique_ptr<CannoFSM> mFSM;
  engine::GameObject* m_objOutBrick = nullptr;
  int m_Shots = 0;

  void Start() override;
  void FixedUpdate() override;
  void PlayShootAnim();
  void UpdateCannoDir();
  void CB_DamageSelf();
  void FallOnGround();
  void Broken();
  int StateValue() const { return mFSM ? mFSM->mCurStateValue : -1; }
};

class FlyKnifeFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Died = 2;
  };
  explicit FlyKnifeFSM(FlyKnife* k);
  int mCurStateValue = State::Invalid;
  FlyKnife* mFlyKnife;
  unsigned iAttackMask = 0;
  int iGroundLayer = 0;
  void ChangeState(int s) { mCurStateValue = s; }
  void Step();
};

class FlyKnife : public engine::Component {
  ENGINE_TYPE(FlyKnife)
 public:
  enum class Dir : uint8_t { Up = 0, Down = 1, Left = 2, Right = 3 };
  engine::Transform* m_knifeTransform = nullptr;
  engine::Transform* m_targetTransform = nullptr;
  engine::Vec3 mDir{-1, 0, 0};
  engine::Quat mQuat{1, 0, 0, 0};
  Dir mShootDir = Dir::Left;
  std::unique_ptr<FlyKnifeFSM> mFSM;

  void Start() override;
  void FixedUpdate() override;
  void Shoot();
  int StateValue() const { return mFSM ? mFSM->mCurStateValue : -1; }
};

class AutoFallKnifeFSM {
 public:
  struct State {
    static constexpr int Invalid = -1, Default = 1, Droped = 4, UnUsed = 5;
  };
  explicit AutoFallKnifeFSM(AutoFallKnifeV2* k);
  int mCurStateValue = State::Invalid;
  AutoFallKnifeV2* mAutoKnife;
  unsigned iAttackMask = 0;
  int iGroundLayer = 0;
  void ChangeState(int s) { mCurStateValue = s; }
  void Step();
};

class AutoFallKnifeV2 : public engine::Component {
  ENGINE_TYPE(AutoFallKnifeV2)
 public:
  engine::BoxCollider* mCollider = nullptr;
  engine::Transform* m_tKnife = nullptr;
  float m_fallSpeed = -40;
  std::unique_ptr<AutoFallKnifeFSM> mFSM;
  bool m_Hidden = false;

  void Start() override;
  void FixedUpdate() override;
  void DropKnife();
  void ChangeColliderSize();
  void InvalidSelf();
  int StateValue() const { return mFSM ? mFSM->mCurStateValue : -1; }
};

}  // namespace qombi::rescue
