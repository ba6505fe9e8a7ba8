#include "qombi/run/role.h"

#include <algorithm>
#include <limits>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/game.h"
#include "qombi/run/bg.h"
#include "qombi/run/cast.h"
#include "qombi/run/game.h"
#include "qombi/run/nav.h"
#include "qombi/run/rope2.h"

namespace qombi::run {

using common::MyBehaviourExt;
using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace tw = engine::tween;

namespace {
RunGameNav* Nav() { return QOMBIApp::instance ? QOMBIApp::instance->GetRunGameNav() : nullptr; }
void StopBg() {
  if (RunGame* g = RunGame::instance())
    if (g->m_BgLayer) g->m_BgLayer->StopMove();
}
}  // namespace

// ---------------- end markers and spring flight ----------------

ENGINE_REGISTER(EndPoint, "qombi::run::EndPoint") { t.Field("m_EndPointLst", &EndPoint::m_EndPointLst); }

int EndPoint::CheckWin() const {
  Vec3 p = transform().position();
  for (size_t i = 0; i < m_EndPointLst.size(); ++i) {
    GameObject* e = m_EndPointLst[i].m_ObjEndPoint.get();
    if (!e) continue;
    Vec3 d = e->transform().position() - p;
    if (glm::dot(d, d) < 0.5f) return static_cast<int>(i);
  }
  return -1;
}

Vec3 EndPoint::GetFinalPoint(int idx) const {
  if (idx < 0 || idx >= static_cast<int>(m_EndPointLst.size())) return transform().position();
  GameObject* f = m_EndPointLst[static_cast<size_t>(idx)].m_ObjFinalPoint.get();
  return f ? f->transform().position() : transform().position();
}

ENGINE_REGISTER_DERIVED(RunGamePlayerSpring, "qombi::run::RunGamePlayerSpring", rescue::PlayerSpring) {}

bool RunGamePlayerSpring::Died() const {
  auto* r = GetComponent<Role>();
  return r && r->Died();
}

// ---------------- the state machine ----------------

RoleFSM::RoleFSM(Role* role) : m_Role(role) {
  m_Animator = role->m_Animator;
  m_CharacterController = role->m_CharacterController;
  m_GroundMask = PhySetting::GetMask(LayerNames::Ground);
  m_MiddleMask = PhySetting::GetMask(LayerNames::Middle);
}

void RoleFSM::Step() {
  if (mCurStateValue == RoleFSMState::Moving) MovingUpdate(engine::Time::kFixedStep);
}

bool RoleFSM::FindPipeEnter() const {
  Vec3 probe = m_Role->m_ObjTestBall ? m_Role->m_ObjTestBall->transform().position() : m_Role->transform().position();
  for (auto* c : engine::Physics::OverlapSphere(probe, 1, m_MiddleMask, engine::TriggerInteraction::Collide))
    if (c->gameObject()->CompareTag(TagNames::PipeEnter)) {
      MyLog::Info(">>>>>>>>>>>>>>>>>found pipe enter....");
      return true;
    }
  return false;
}

void RoleFSM::SimpleMove(Vec3 speed, float dt) {
  if (!m_CharacterController) return;
  // On ground the fall speed resets to a small push down that keeps the
  // controller's ground contact from one step to the next.
  if (m_CharacterController->isGrounded())
    m_FallSpeed = -kStickSpeed;
  else
    m_FallSpeed -= kGravity * dt;
  m_CharacterController->Move(Vec3{speed.x, m_FallSpeed, speed.z} * dt);
}

void RoleFSM::MovingUpdate(float dt) {
  if (!m_CharacterController) return;
  Vec3 probe = m_Role->m_ObjTestBall ? m_Role->m_ObjTestBall->transform().position() : m_Role->transform().position();
  bool nearGround =
      !engine::Physics::OverlapSphere(probe, 1, m_GroundMask, engine::TriggerInteraction::Ignore).empty();
  bool grounded = m_CharacterController->isGrounded();
  engine::Animator* a = m_Role->m_Animator;
  if (!nearGround && !grounded) {
    if (a && a->IsState(RoleAnimNames::Run) && a->normalizedTime() > 0.2f) {
      MyLog::Info("===== Run->PreJump");
      m_Role->PlayAnim(RoleAnimNames::PreJump);
    }
    m_FallSpeed = 0;
    m_CharacterController->Move(m_FallDownSpeed * dt);
  } else if (grounded) {
    if (!m_Transition && a && a->IsState(RoleAnimNames::PreJump) && a->normalizedTime() > 0.2f) {
      if (FindPipeEnter()) return;
      m_Transition = true;
      MyLog::Info("===== PreJump->Run");
      if (a->HasState(RoleAnimNames::Run)) a->CrossFade(RoleAnimNames::Run, 0.2f);
      MyBehaviourExt::DelayRun(m_Role, 0.21f, [this] { m_Transition = false; });
    }
    SimpleMove(m_Speed, dt);
  } else {
    m_FallSpeed = 0;
    m_CharacterController->Move(m_DownSpeed * dt);
  }
  m_Role->CheckGame();
}

// ---------------- the runner ----------------

ENGINE_REGISTER(Role, "qombi::run::Role") {
  t.Field("m_Animator", &Role::m_Animator)
      .Field("m_ObjTestBall", &Role::m_ObjTestBall)
      .Field("m_tSkinParent", &Role::m_tSkinParent)
      .Field("m_CameraOffset", &Role::m_CameraOffset)
      .Property("State", &Role::State)
      .Property("HasWin", &Role::HasWin)
      .Property("Died", &Role::Died)
      .Property("Position", [](const Role* r) { return r->transform().position(); })
      .Property("Grounded", [](const Role* r) { return r->m_CharacterController && r->m_CharacterController->isGrounded(); });
}

Role::Role() = default;
Role::~Role() = default;

void Role::PlayAnim(const char* state) {
  if (m_Animator && m_Animator->HasState(state)) m_Animator->PlayFrom(state, 0);
}

void Role::Start() {
  // The skin hangs from a pivot turned so that the model faces +x (skins
  // face the camera at identity).
  mPlayerSkinModel.reset(rescue::PutOnChosenSkin(*runtime(), m_tSkinParent ? m_tSkinParent : &transform()));
  if (!m_Animator) m_Animator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (m_Animator) {
    m_Animator->Rebind();
    m_Animator->SetEnabled(true);
  }
  PlayAnim(RoleAnimNames::Run);
  m_EndPoint = GetComponent<EndPoint>();
  RunGame* game = RunGame::instance();
  m_GameCamera = game ? game->m_GameCamera : nullptr;
  if (m_GameCamera) {
    Vec3 p = transform().position();
    m_GameCamera->transform().SetPosition({kDefaultCameraPos.x, kDefaultCameraPos.y + p.y, kDefaultCameraPos.z});
    m_CameraOffset = p - m_GameCamera->transform().position();
  }
  m_CharacterController = GetComponent<engine::CharacterController>();
  if (game) game->m_Role = this;
  m_RoleFSM = std::make_unique<RoleFSM>(this);
  m_RoleFSM->ChangeState(RoleFSMState::Default);
  m_DeadZoneLayer = PhySetting::GetLayer(LayerNames::DeadZone);
  m_MiddleLayer = PhySetting::GetLayer(LayerNames::Middle);
  m_AnimalLayer = PhySetting::GetLayer(LayerNames::Animal);
  // The lowest ground top of the level: a runner far below it has fallen out.
  m_LowestGround = std::numeric_limits<float>::max();
  if (game && game->m_RunStage) {
    int ground = PhySetting::GetLayer(LayerNames::Ground);
    for (auto* c : game->m_RunStage->gameObject()->GetComponentsInChildren<engine::Collider>()) {
      if (c->gameObject()->layer() != ground) continue;
      Vec3 lo, hi;
      c->Bounds(lo, hi);
      m_LowestGround = std::min(m_LowestGround, hi.y);
    }
  }
  if (m_LowestGround == std::numeric_limits<float>::max()) m_LowestGround = transform().position().y;
}

void Role::BeginRun() {
  MyLog::Info("BeginRun...");
  PlayAnim(RoleAnimNames::Run);
  if (m_RoleFSM) m_RoleFSM->ChangeState(RoleFSMState::Moving);
}

void Role::FixedUpdate() {
  if (!m_RoleFSM) return;
  m_RoleFSM->Step();
  if (!Died() && !HasWin() && transform().position().y < m_LowestGround - kFallOutDepth) OnReceiveDied();
}

void Role::LateUpdate() {
  if (!m_RoleFSM || !m_GameCamera || Died() || HasWin()) return;
  m_GameCamera->transform().SetPosition(transform().position() - m_CameraOffset);
}

void Role::CheckGame() {
  if (!m_EndPoint || !m_RoleFSM || HasWin() || Died()) return;
  int i = m_EndPoint->CheckWin();
  if (i < 0) return;
  m_RoleFSM->ChangeState(RoleFSMState::Win);
  float x = m_EndPoint->GetFinalPoint(i).x;
  auto seq = tw::NewSequence();
  seq.Append(tw::MoveX(transform(), x, 1.f).SetEase(engine::Ease::Linear))
      .AppendCallback([this] {
        MyLog::Info("==============游戏过关!");
        tw::Rotate(transform(), engine::Vec3{0, 90, 0}, 0.1f).SetLink(gameObject()).OnComplete([this] {
          PlayAnim(RoleAnimNames::RaiseHand);
          StopBg();
          MyBehaviourExt::DelayRun(this, 0.5f, [] {
            if (RunGameNav* n = Nav()) n->ShowWin();
          });
        });
      });
  seq.SetLink(gameObject());
}

void Role::OnReceiveDied() {
  if (!m_RoleFSM || Died()) return;
  MyLog::Info("玩家挂了................");
  m_RoleFSM->ChangeState(RoleFSMState::Died);
  if (auto* g = common::GameData::GlobalData(); g && g->VibrateEnable()) common::MyAndroid::Vibrate(100);
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayPlayerDiedSound();
  if (auto* f = GetComponent<RunGamePlayerSpring>()) runtime()->Destroy(f);
  if (mPlayerSkinModel) mPlayerSkinModel->Play(mPlayerSkinModel->m_objRightPs.get());
  gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
  PlayAnim(RoleAnimNames::FallDown);
  StopBg();
  MyBehaviourExt::DelayRun(this, 1.f, [] {
    MyLog::Info("游戏失败!");
    if (RunGameNav* n = Nav()) n->ShowFail();
  });
}

void Role::SpringUp(RunGameSpring* spring) {
  if (!spring || !m_RoleFSM) return;
  MyLog::Info("SpringUp Called!");
  spring->PlaySpringAnim();
  auto* flight = GetComponent<RunGamePlayerSpring>();
  if (!flight) flight = gameObject()->AddComponent<RunGamePlayerSpring>();
  engine::Ref<RunGamePlayerSpring> fref(flight);
  flight->StartMove(&transform(), spring->m_tPos1, spring->m_tPos2, spring->m_TotalTime, [this, fref] {
    if (auto* f = fref.get()) runtime()->Destroy(f);
    if (!Died()) ChangeToMovingState();
  });
  PlayAnim(RoleAnimNames::PreJump);
  m_RoleFSM->ChangeState(RoleFSMState::SpringUp);
}

void Role::ChangeToMovingState() {
  if (!m_RoleFSM) return;
  m_RoleFSM->ChangeState(RoleFSMState::Moving);
  if (m_CharacterController) m_CharacterController->Move({0, -0.01f, 0});
}

void Role::CollisionWithPipe(RunGamePipe* pipe) {
  if (!pipe || !m_RoleFSM || m_RoleFSM->IsGoThroughPipeState() || Died()) return;
  m_RoleFSM->ChangeState(RoleFSMState::GoThroughPipe);
  engine::Ref<RunGamePipe> pref(pipe);
  auto seq = tw::NewSequence();
  if (pipe->m_tPos2) seq.Append(tw::Move(transform(), pipe->m_tPos2->position(), 0.4f));
  seq.AppendCallback([this, pref] {
    if (pref && pref->m_tPos3) transform().SetPosition(pref->m_tPos3->position());
  });
  if (pipe->m_tPos4) seq.Append(tw::Move(transform(), pipe->m_tPos4->position(), 1.f));
  seq.AppendCallback([this, pref] {
    if (Died()) {
      MyLog::Info("管道里已经挂了");
      return;
    }
    ChangeToMovingState();
    if (pref) pref->EnableVirtualGround();
  });
  seq.SetLink(gameObject());
}

void Role::OnTriggerEnter(const engine::Contact& c) {
  // Only trigger colliders reach this table; solid ones arrive as hits.
  if (!c.otherIsTrigger || !c.gameObject || !m_RoleFSM) return;
  GameObject* o = c.gameObject;
  int layer = o->layer();
  if (layer == m_DeadZoneLayer) {
    TouchDeadZone(o);
  } else if (layer == m_AnimalLayer && o->CompareTag(TagNames::Crocoidle)) {
    OnReceiveDied();
    if (auto* cr = o->GetComponentInParent<RunGameCrocodile>()) cr->Attack();
  } else if (layer == m_MiddleLayer && o->CompareTag(TagNames::PipeEnter)) {
    if (auto* p = o->GetComponentInParent<RunGamePipe>()) CollisionWithPipe(p);
  } else if (layer == m_MiddleLayer && o->CompareTag(TagNames::RG_Outter)) {
    MyLog::Info("玩家和 enemy 相撞!");
    if (Transform* parent = o->transform().parent())
      if (auto* gun = parent->gameObject()->GetComponentInChildren<RunGameEnemyGun>()) gun->Shoot(&transform());
  }
}

void Role::TouchDeadZone(GameObject* o) {
  OnReceiveDied();
  if (o->CompareTag(TagNames::Bomb)) {
    if (auto* b = o->GetComponent<FallableBombConnector2>()) b->Explode();
  } else if (o->CompareTag(TagNames::CannoBullet)) {
    runtime()->Destroy(o);
  } else if (o->CompareTag(TagNames::Trip_2)) {
    if (auto* t = o->GetComponentInParent<Trip2>()) t->PlayAttackAnim();
  } else if (o->CompareTag(TagNames::Boxing)) {
    if (auto* t = o->GetComponentInParent<Boxing>()) t->PlayAttackAnim();
  } else if (o->CompareTag(TagNames::FlyKnifeBullet)) {
    if (auto* k = o->GetComponent<FlyingKnifeBullet>()) k->StopRun();
  } else if (o->CompareTag(TagNames::FolderX)) {
    if (auto* f = o->GetComponentInParent<FolderX>()) f->PlayAttackAnim();
  }
}

void Role::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  GameObject* o = hit.gameObject;
  if (!o || !m_RoleFSM || Died()) return;
  int layer = o->layer();
  if (layer == m_MiddleLayer && o->CompareTag(TagNames::Spring_1)) {
    if (m_RoleFSM->IsSpringUpState()) return;
    if (auto* s = o->GetComponentInParent<RunGameSpring>()) {
      SpringUp(s);
      o->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
    }
  } else if (layer == m_MiddleLayer && o->CompareTag(TagNames::TB_Controller)) {
    if (auto* tb = o->GetComponentInParent<TBController2>()) tb->ActiveTBBomb();
  } else if (layer == m_AnimalLayer) {
    OnReceiveDied();
    if (auto* a = o->GetComponentInParent<RunGameAnimal>()) a->PlayAttackAnim();
  } else if (layer == m_DeadZoneLayer) {
    OnReceiveDied();
    if (o->CompareTag(TagNames::Bullet_Grenade))
      if (auto* g = o->GetComponent<GrenadeBullet>()) g->Explode();
  }
}

// ---------------- input and trail ----------------

ENGINE_REGISTER(MyTrail, "qombi::run::MyTrail") {
  t.Field("m_RenderCamera", &MyTrail::m_RenderCamera).Field("m_TrailRenderer", &MyTrail::m_TrailRenderer);
}

void MyTrail::OnCreate() {
  if (!m_TrailRenderer) m_TrailRenderer = GetComponent<engine::TrailRenderer>();
}

ENGINE_REGISTER(RunInput, "qombi::run::RunInput") {
  t.Field("m_MyTrail", &RunInput::m_MyTrail)
      .Field("testBallCenter", &RunInput::testBallCenter)
      .Field("testBallRadius", &RunInput::testBallRadius)
      .Field("m_CutCount", &RunInput::m_CutCount);
}

void RunInput::Start() {
  if (RunGame* g = RunGame::instance()) m_GameCamera = g->m_GameCamera;
  iRopeItemColliderMask = PhySetting::GetMask(LayerNames::RopeItemCollider);
  if (m_MyTrail) m_MyTrail->gameObject()->SetActive(false);
}

void RunInput::OnTouchBegin(engine::Vec2) {
  if (m_MyTrail && m_MyTrail->m_TrailRenderer) m_MyTrail->m_TrailRenderer->Clear();
}

void RunInput::OnTouchMove(engine::Vec2 p, engine::Vec2 d) {
  if (m_MyTrail) {
    GameObject* to = m_MyTrail->gameObject();
    if (!to->activeSelf()) to->SetActive(true);
    if (m_MyTrail->m_TrailRenderer && !m_MyTrail->m_TrailRenderer->enabled()) m_MyTrail->m_TrailRenderer->SetEnabled(true);
    engine::Camera* cam = m_MyTrail->m_RenderCamera ? m_MyTrail->m_RenderCamera : m_GameCamera;
    if (cam) to->transform().SetPosition(cam->ScreenToWorldPoint({p.x, p.y, 10}));
  }
  CutAlong(p, d);
}

bool RunInput::CutAlong(engine::Vec2 p, engine::Vec2 d) {
  if (!m_GameCamera)
    if (RunGame* g = RunGame::instance()) m_GameCamera = g->m_GameCamera;
  // The run ropes are rescue ropes with their own prop side: one cut test.
  if (!rescue::CutRopeAlong(m_GameCamera, p, d, iRopeItemColliderMask, testBallCenter, testBallRadius)) return false;
  ++m_CutCount;
  return true;
}

void RunInput::OnPointerDown(const engine::PointerEvent& e) { OnTouchBegin(e.position); }
void RunInput::OnDrag(const engine::PointerEvent& e) {
  OnTouchMove(e.position, e.delta);
}
void RunInput::OnPointerUp(const engine::PointerEvent& e) {
  OnTouchEnd(e.position);
}

void RunInput::OnTouchEnd(engine::Vec2) {
  if (!m_MyTrail) return;
  if (auto* tr = m_MyTrail->m_TrailRenderer) {
    tr->Clear();
    tr->SetEnabled(false);
  }
  m_MyTrail->gameObject()->SetActive(false);
}

}  // namespace qombi::run
