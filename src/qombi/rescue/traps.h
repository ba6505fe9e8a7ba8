#pragma once
// Standing traps and the small components of the level content: the
// boxing glove, the folding trap, the spike trip, the fire, the moving box
// and what rides it, the moving lethal zone, the special shelf, the force
// giver and the marker that retires a board.
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace qombi::rescue {

// Strikes once: "Attack", onto "Damaged", collider off.
class Boxing : public engine::Component {
  ENGINE_TYPE(Boxing)
 public:
  engine::Animator* mAnimator = nullptr;
  bool bUsed = false;
  void Start() override;
  void PlayAttackAnim();
};

class FolderX : public engine::Component {
  ENGINE_TYPE(FolderX)
 public:
  static constexpr const char* Attack = "Attack";
  engine::Animator* mAnimator = nullptr;
  bool bUsed = false;
  void Start() override;
  void PlayAttackAnim();
};

// Strikes every time.
class Trip2 : public engine::Component {
  ENGINE_TYPE(Trip2)
 public:
  static constexpr const char* AnimAttack = "attack";
  engine::Animator* mAnimator = nullptr;
  int m_AttackCount = 0;
  void Start() override;
  void PlayAttackAnim();
};

class Bonfires : public engine::Component {
  ENGINE_TYPE(Bonfires)
 public:
  engine::ParticleSystem* m_psFire = nullptr;
  bool m_WipedOut = false;
  void Start() override;
  void WipeOut();
};

// A box going to and fro between two x positions.
class EBox : public engine::Component {
  ENGINE_TYPE(EBox)
 public:
  static constexpr float kStep = 0.1f;
  engine::Transform* m_tLeft = nullptr;
  engine::Transform* m_tRight = nullptr;
  engine::Vec3 mTargetPos{0};
  void Start() override;
  void FixedUpdate() override;

 private:
  bool ready_ = false;
};

// An object riding an EBox (two levels below it).
class BoxAndEnemy : public engine::Component {
  ENGINE_TYPE(BoxAndEnemy)
 public:
  bool m_Separated = false;
  void Start() override;
  void CB_SeparateFromEBox();
};

class MoveableDeadZone : public engine::Component {
  ENGINE_TYPE(MoveableDeadZone)
 public:
  static constexpr float kMoveSpeed = 5;
  engine::Transform* m_ObjPos1 = nullptr;
  engine::Transform* m_ObjPos2 = nullptr;
  engine::Transform* mObjTarget = nullptr;
  void Start() override;
  void Update() override;
};

class SpecialShelve : public engine::Component {
  ENGINE_TYPE(SpecialShelve)
 public:
  engine::Event m_specialEvent;
  int m_CallbackCount = 0;
  void ExecCallback();
  void CB_ActiveSelf();
};

class GiveForceComp : public engine::Component {
  ENGINE_TYPE(GiveForceComp)
 public:
  engine::Rigidbody* mRigidbody = nullptr;
  void Start() override;
  void GiveForce();
  void CB_Lv30();
  void CB_223();
};

// Retires a board: it and its direct children move onto "Damaged".
class InvalidSelf : public engine::Component {
  ENGINE_TYPE(InvalidSelf)
 public:
  void Invalid();
};

}  // namespace qombi::rescue
