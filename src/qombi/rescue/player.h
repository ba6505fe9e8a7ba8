#pragma once
// The hero: hangs on its ropes, drops when the last one is cut, walks along
// the grounds it lands on towards the point each names, and wins at the exit.
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace qombi::rescue {

class LineAround;
class PlayerV2;
class PipePack;
class SpringV2;

// What a walkable ground tells the hero, enemies and animals.
class MyGround : public engine::Component {
  ENGINE_TYPE(MyGround)
 public:
  enum class ToPlayer { Default = 0, DirPoint = 1, Target = 2 };
  enum class ToEnemy { NoPoint = 0, OnePoint = 1, TwoPoint = 2 };
  enum class ToAnimal { NoPoint = 0, OnePoint = 1, TwoPoint = 2 };
  ToPlayer m_ToPlayer = ToPlayer::Default;
  engine::Transform* m_tTarget = nullptr;
  ToEnemy m_ToEnemy = ToEnemy::NoPoint;
  engine::Transform* m_tEnemyTargetPos1 = nullptr;
  engine::Transform* m_tEnemyTargetPos2 = nullptr;
  ToAnimal m_ToAnimal = ToAnimal::NoPoint;
  engine::Transform* m_tAnimalTargetPos1 = nullptr;
  engine::Transform* m_tAnimalTargetPos2 = nullptr;
  void DeActiveSelf() { gameObject()->SetActive(false); }
  void CB_ActiveSelf() { gameObject()->SetActive(true); }
};

struct PlayerAnimNames {
  static constexpr const char* Idle = "Base Layer.待机";
  static constexpr const char* Run = "Base Layer.跑";
  static constexpr const char* Shake = "Base Layer.摇头";
  static constexpr const char* RaiseHand = "Base Layer.抬手";
  static constexpr const char* PreJump = "Base Layer.躬身";
  static constexpr const char* FallGround = "Base Layer.倒地";
  static constexpr const char* DiedOnRope = "Base Layer.死在绳子上";
};

class PlayerAnimations : public engine::Component {
  ENGINE_TYPE(PlayerAnimations)
 public:
  engine::Animator* mAnimator = nullptr;
  engine::AnimStateInfo stateinfo;
  std::function<void()> animEndAction;
  std::string listenName;

  void PlayAnim(const std::string& name);
  void PlayAnim(const std::string& name, std::function<void()> action);
  bool IsCurrent(const std::string& name) const;
  void Update() override;
};

class PlayerSkinModel : public engine::Component {
  ENGINE_TYPE(PlayerSkinModel)
 public:
  engine::Transform* mObjPsParent = nullptr;
  engine::Ref<engine::GameObject> m_objLeftPs, m_objRightPs;
  // Which of the hero skins this is (set when the hero puts it on).
  int m_SkinIdx = -1;
  void InitDiedAnim();
  void Play(engine::GameObject* obj);
};

// Puts on the hero skin the player chose (`QOMBIData.PlayerSkinIdx` modulo
// the skins there are) under `parent`, at its origin with identity rotation,
// its died animation ready and both effect objects hidden. The animator that
// drives the skin's parts by name is the caller's to rebind. nullptr (logged)
// when there is no skin to put on.
PlayerSkinModel* PutOnChosenSkin(engine::Runtime& rt, engine::Transform* parent);

// Moves a transform along a quadratic curve in a given time.
class PlayerSpring : public engine::Component {
  ENGINE_TYPE(PlayerSpring)
 public:
  float mTotalTime = 0, mElapsedTime = 0;
  engine::Vec3 p0{0}, p1{0}, p2{0};
  engine::Transform* tTarget = nullptr;
  engine::Vec3 targetPos{0};
  bool bStartMove = false;
  std::function<void()> mEndCallback;
  virtual bool Died() const { return false; }
  void StartMove(engine::Transform* model, engine::Transform* pos1, engine::Transform* pos2, float totalTime,
                 std::function<void()> callback);
  void Update() override;
};

class QOMBIPlayerSpring : public PlayerSpring {
  ENGINE_TYPE(QOMBIPlayerSpring)
 public:
  bool Died() const override;
};

// A pipe the hero travels through.
class PipePack : public engine::Component {
  ENGINE_TYPE(PipePack)
 public:
  engine::GameObject* m_objVirtualGround = nullptr;
  engine::Transform* m_tPos1 = nullptr;
  engine::Transform* m_tPos2 = nullptr;
  engine::Transform* m_tPos3 = nullptr;
  engine::Transform* m_tPos4 = nullptr;
  void Start() override;
  void EnableVirtualGround();
};

// The spring pad as the hero sees it: how it throws him.
class SpringV2 : public engine::Component {
  ENGINE_TYPE(SpringV2)
 public:
  enum class MoveType { Velocity = 0, Path = 1 };
  MoveType m_PlayerMoveType = MoveType::Path;
  float m_PlayerSpeedX = 0, m_PlayerSpeedY = 0;
  engine::Transform* m_tPlayerPos1 = nullptr;
  engine::Transform* m_tPlayerPos2 = nullptr;
  float m_PlayerTotalTime = 2;
  // How it throws enemies (left and right path points by the side they come from) and animals.
  MoveType m_EnemyMoveType = MoveType::Path;
  float m_EnemySpeedX = 0, m_EnemySpeedY = 0;
  engine::Transform* m_tEnemyLeftPos1 = nullptr;
  engine::Transform* m_tEnemyLeftPos2 = nullptr;
  engine::Transform* m_tEnemyRightPos1 = nullptr;
  engine::Transform* m_tEnemyRightPos2 = nullptr;
  float m_EnemyTotalTime = 2;
  MoveType m_AnimalMoveType = MoveType::Path;
  float m_AnimalSpeedX = 0, m_AnimalSpeedY = 0;
  engine::Transform* m_tAnimalPos1 = nullptr;
  engine::Transform* m_tAnimalPos2 = nullptr;
  float m_AnimalTotalTime = 2;
  engine::Animator* mAnimator = nullptr;
  // Times it threw something.
  int m_SpringCount = 0;
  bool m_Broken = false;
  void Start() override;
  // A Path throw of the hero needs both points (checked when it starts).
  bool PlayerPathReady() const { return m_tPlayerPos1 && m_tPlayerPos2; }
  void PlaySpringAnim();
  // Breaks into its fragment set and hides (a bear or tiger landing on it).
  void Broken();
};

class PlayerFSM {
 public:
  static constexpr float kMoveSpeed = 10;
  struct State {
    static constexpr int Invalid = -1, Default = 1, Moving = 2, Died = 3, SpringUp = 4, Win = 5, GoThroughPipe = 6;
  };
  explicit PlayerFSM(PlayerV2* player);

  PlayerV2* mPlayer;
  int mCurStateValue = State::Invalid;
  bool bWillWin = false;
  engine::Ref<MyGround> mTargetGround;
  engine::Vec3 mTestPos{0};
  float fHalfHeight = 1, fRadius = 0.6f;
  engine::Vec3 mPlayerCenter{0}, mCenterOffset{0};
  PlayerAnimations* mPlayerAnimCtrl = nullptr;
  unsigned iGroundLayerMask = 0;
  bool bJump = false;
  bool bMoving = false;
  bool Released = false;

  void ChangeState(int s) { mCurStateValue = s; }
  void Step();
  void MovingUpdate();
  bool IsOnGround();
  void CollisionWithGround(MyGround* ground);
  bool HasDied() const { return mCurStateValue == State::Died; }
  bool HasWin() const { return mCurStateValue == State::Win; }
  bool IsSpringUpState() const { return mCurStateValue == State::SpringUp; }
  bool IsMovingState() const { return mCurStateValue == State::Moving; }
  bool IsGoThroughPipeState() const { return mCurStateValue == State::GoThroughPipe; }
  int CurrentStateValue() const { return mCurStateValue; }
  bool IsMoving() const { return bMoving; }
};

class PlayerV2 : public engine::Component {
  ENGINE_TYPE(PlayerV2)
 public:
  static constexpr const char* kFootstepsClip = "slide";
  engine::Transform* m_tHelpMe = nullptr;
  engine::Transform* m_tLinkPoint = nullptr;
  LineAround* m_tieLineAround = nullptr;
  engine::Event m_releaseListener;
  PlayerAnimations* mPlayerAnimCtrl = nullptr;
  engine::Rigidbody* mLinkPointRigidbody = nullptr;
  engine::Rigidbody* mRigidbody = nullptr;
  engine::CapsuleCollider* mCollider = nullptr;
  engine::AudioSource* mRunAudioSource = nullptr;
  bool Detached = false;
  bool WillWait = false;
  std::unique_ptr<PlayerFSM> mFSM;
  engine::Ref<PlayerSkinModel> mPlayerSkinModel;
  // Where the skin model goes (the hero's object when unset).
  engine::Transform* m_tSkinParent = nullptr;

  PlayerV2();
  ~PlayerV2() override;

  bool Died() const { return mFSM && mFSM->HasDied(); }
  bool Win() const { return mFSM && mFSM->HasWin(); }
  int StateValue() const { return mFSM ? mFSM->CurrentStateValue() : PlayerFSM::State::Invalid; }

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void PlayHelpMeAnim();
  void ReleaseFromRope();
  void RemoveHelpMe();
  void TryDetatchPlayerRope();
  void DismissTiedLine();
  void OnReceiveDied();
  bool ReleasedFromRope() const;
  void SpringUp(SpringV2* spring);
  void CollisionWithGround(MyGround* myGround);
  void CollisionWithPipe(PipePack* pipePack);
  void ActiveTBBomb();
  void WillWin();
  engine::Vec3 GetCenter() const;
  PlayerAnimations* GetPlayerAnimationCtrl() const { return mPlayerAnimCtrl; }

 private:
  engine::Routine HelpMeRoutine();
  engine::Routine FootstepsRoutine();
  engine::Routine WinWalk();
  void InstallSkin();
};

}  // namespace qombi::rescue
