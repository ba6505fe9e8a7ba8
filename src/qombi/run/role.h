#pragma once
// The runner of a run level, its small state machine, its end markers, its
// spring flight, and the finger input that cuts ropes with its trail.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/reflect.h"
#include "qombi/rescue/player.h"
#include "qombi/run/actors.h"

namespace engine {
class Camera;
class TrailRenderer;
}  // namespace engine

namespace qombi::run {

class Role;
class RunGamePipe;
class RunGameSpring;

struct RoleFSMState {
  static constexpr int Default = 1, Moving = 2, Died = 3, SpringUp = 4, Win = 5, GoThroughPipe = 6, Falling = 7;
};

struct RoleAnimNames {
  static constexpr const char* Run = "Base Layer.跑";
  static constexpr const char* PreJump = "Base Layer.躬身";
  static constexpr const char* FallDown = "Base Layer.倒地";
  static constexpr const char* RaiseHand = "Base Layer.抬手";
};

class RoleFSM {
 public:
  static constexpr float kGravity = 9.81f;
  static constexpr float kStickSpeed = 2.f;
  explicit RoleFSM(Role* role);
  engine::Vec3 m_Speed{10, 0, 0};
  engine::Vec3 m_FallDownSpeed{0.5f, -12, 0};
  engine::Vec3 m_DownSpeed{0, -12, 0};
  Role* m_Role;
  int mCurStateValue = RoleFSMState::Default;
  engine::Animator* m_Animator = nullptr;
  engine::CharacterController* m_CharacterController = nullptr;
  unsigned m_GroundMask = 0, m_MiddleMask = 0;
  bool m_Transition = false;
  // Vertical speed of the controller's own gravity while not grounded.
  float m_FallSpeed = 0;

  int CurState() const { return mCurStateValue; }
  bool IsWin() const { return mCurStateValue == RoleFSMState::Win; }
  bool IsDied() const { return mCurStateValue == RoleFSMState::Died; }
  bool IsSpringUpState() const { return mCurStateValue == RoleFSMState::SpringUp; }
  bool IsGoThroughPipeState() const { return mCurStateValue == RoleFSMState::GoThroughPipe; }
  void ChangeState(int s) { mCurStateValue = s; }
  void Step();
  void MovingUpdate(float dt);
  // Ground-following motion at `speed`: gravity integrated while not
  // grounded, reset on ground.
  void SimpleMove(engine::Vec3 speed, float dt);
  bool FindPipeEnter() const;
};

struct EndPointPair {
  engine::Ref<engine::GameObject> m_ObjEndPoint;
  engine::Ref<engine::GameObject> m_ObjFinalPoint;
};

class EndPoint : public engine::Component {
  ENGINE_TYPE(EndPoint)
 public:
  std::vector<EndPointPair> m_EndPointLst;
  int CheckWin() const;
  engine::Vec3 GetFinalPoint(int idx) const;
};

class RunGamePlayerSpring : public rescue::PlayerSpring {
  ENGINE_TYPE(RunGamePlayerSpring)
 public:
  bool Died() const override;
};

class Role : public engine::Component, public ILivingThing, public engine::ControllerHitHandler {
  ENGINE_TYPE(Role)
 public:
  static inline const engine::Vec3 kDefaultCameraPos{-36.5f, 14, -45};
  // A runner this far below the level's lowest ground dies.
  static constexpr float kFallOutDepth = 20;
  engine::Animator* m_Animator = nullptr;
  engine::GameObject* m_ObjTestBall = nullptr;
  // Where the skin goes (turned so that the model faces +x).
  engine::Transform* m_tSkinParent = nullptr;
  engine::Vec3 m_CameraOffset{0};
  engine::Camera* m_GameCamera = nullptr;
  EndPoint* m_EndPoint = nullptr;
  engine::CharacterController* m_CharacterController = nullptr;
  std::unique_ptr<RoleFSM> m_RoleFSM;
  int m_DeadZoneLayer = -1, m_MiddleLayer = -1, m_AnimalLayer = -1;
  engine::Ref<rescue::PlayerSkinModel> mPlayerSkinModel;
  float m_LowestGround = 0;

  Role();
  ~Role() override;
  int State() const { return m_RoleFSM ? m_RoleFSM->CurState() : -1; }
  bool Died() const { return m_RoleFSM && m_RoleFSM->IsDied(); }
  bool HasWin() const { return m_RoleFSM && m_RoleFSM->IsWin(); }

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void BeginRun();
  void OnReceiveDied() override;
  void CheckGame();
  void SpringUp(RunGameSpring* spring);
  void CollisionWithPipe(RunGamePipe* pipe);
  void ChangeToMovingState();
  void OnTriggerEnter(const engine::Contact& c) override;
  // The touch of a dead zone's trigger: the runner dies and the zone reacts
  // (a bomb explodes, a shot goes, a trap strikes).
  void TouchDeadZone(engine::GameObject* o);
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
  void PlayAnim(const char* state);
};

class MyTrail : public engine::Component {
  ENGINE_TYPE(MyTrail)
 public:
  engine::Camera* m_RenderCamera = nullptr;
  engine::TrailRenderer* m_TrailRenderer = nullptr;
  void OnCreate() override;
};

class RunInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(RunInput)
 public:
  engine::Camera* m_GameCamera = nullptr;
  unsigned iRopeItemColliderMask = 0;
  engine::Vec3 testBallCenter{0};
  float testBallRadius = 0;
  MyTrail* m_MyTrail = nullptr;
  int m_CutCount = 0;

  void Start() override;
  void OnTouchBegin(engine::Vec2 pos);
  void OnTouchMove(engine::Vec2 pos, engine::Vec2 delta);
  void OnTouchEnd(engine::Vec2 pos);
  bool CutAlong(engine::Vec2 p, engine::Vec2 d);

  bool TakesDrag() const override { return true; }
  engine::Component* handlerComponent() override { return this; }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
};

}  // namespace qombi::run

namespace engine {
// {"m_ObjEndPoint": path, "m_ObjFinalPoint": path}
template <>
struct Codec<qombi::run::EndPointPair> {
  static const char* Name() { return "end point pair"; }
  static Json Write(const qombi::run::EndPointPair& p) {
    return Json{{"m_ObjEndPoint", WriteObjectRef(p.m_ObjEndPoint.get())},
                {"m_ObjFinalPoint", WriteObjectRef(p.m_ObjFinalPoint.get())}};
  }
  static bool Read(qombi::run::EndPointPair& p, const Json& j, BindContext& ctx) {
    if (!j.is_object() || !j.contains("m_ObjEndPoint") || !j.contains("m_ObjFinalPoint")) {
      ctx.Error("expected {\"m_ObjEndPoint\": path, \"m_ObjFinalPoint\": path}, found " + JsonKind(j));
      return false;
    }
    bool a = Codec<Ref<GameObject>>::Read(p.m_ObjEndPoint, j["m_ObjEndPoint"], ctx);
    bool b = Codec<Ref<GameObject>>::Read(p.m_ObjFinalPoint, j["m_ObjFinalPoint"], ctx);
    return a && b;
  }
};
}  // namespace engine
