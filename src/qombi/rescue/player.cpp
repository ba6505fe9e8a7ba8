#include "qombi/rescue/player.h"

#include <cmath>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "qombi/app.h"
#include "qombi/layers.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/rope.h"

namespace qombi::rescue {

using common::MyLog;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace tw = engine::tween;

engine::GameObject* SpawnContent(engine::Runtime& rt, const engine::AssetRef<engine::Template>* ref,
                                 const char* fallbackKey, engine::Transform* parent);

ENGINE_REGISTER(MyGround, "qombi::MyGround") {
  t.Field("m_ToPlayer", &MyGround::m_ToPlayer)
      .Field("m_tTarget", &MyGround::m_tTarget)
      .Field("m_ToEnemy", &MyGround::m_ToEnemy)
      .Field("m_tEnemyTargetPos1", &MyGround::m_tEnemyTargetPos1)
      .Field("m_tEnemyTargetPos2", &MyGround::m_tEnemyTargetPos2)
      .Field("m_ToAnimal", &MyGround::m_ToAnimal)
      .Field("m_tAnimalTargetPos1", &MyGround::m_tAnimalTargetPos1)
      .Field("m_tAnimalTargetPos2", &MyGround::m_tAnimalTargetPos2)
      .Handler("DeActiveSelf", &MyGround::DeActiveSelf)
      .Handler("CB_ActiveSelf", &MyGround::CB_ActiveSelf);
}

// ---------------- animations ----------------

ENGINE_REGISTER(PlayerAnimations, "qombi::PlayerAnimations") {
  t.Field("mAnimator", &PlayerAnimations::mAnimator)
      .Field("listenName", &PlayerAnimations::listenName)
      .Property("CurrentState", [](const PlayerAnimations* a) { return a->stateinfo.fullName; });
}

void PlayerAnimations::PlayAnim(const std::string& name) {
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (mAnimator) {
    mAnimator->PlayFrom(name, 0);
    stateinfo = mAnimator->currentState();
  }
}

void PlayerAnimations::PlayAnim(const std::string& name, std::function<void()> action) {
  PlayAnim(name);
  listenName = name;
  animEndAction = std::move(action);
}

bool PlayerAnimations::IsCurrent(const std::string& name) const {
  return mAnimator && mAnimator->currentState().IsName(name);
}

void PlayerAnimations::Update() {
  if (!mAnimator) mAnimator = gameObject()->GetComponentInChildren<engine::Animator>();
  if (!mAnimator) return;
  stateinfo = mAnimator->currentState();
  if (!listenName.empty() && stateinfo.IsName(listenName) && stateinfo.normalizedTime >= 1) {
    MyLog::Info("监听到动画完毕! normalizedTime:" + std::to_string(stateinfo.normalizedTime));
    auto action = std::move(animEndAction);
    animEndAction = nullptr;
    listenName.clear();
    if (action) action();
  }
}

// ---------------- skin model ----------------

ENGINE_REGISTER(PlayerSkinModel, "qombi::PlayerSkinModel") {
  t.Field("mObjPsParent", &PlayerSkinModel::mObjPsParent)
      .Field("m_objLeftPs", &PlayerSkinModel::m_objLeftPs)
      .Field("m_objRightPs", &PlayerSkinModel::m_objRightPs)
      .Field("m_SkinIdx", &PlayerSkinModel::m_SkinIdx);
}

void PlayerSkinModel::InitDiedAnim() {
  Transform* parent = mObjPsParent ? mObjPsParent : &transform();
  QOMBIRes* res = QOMBIApp::Res();
  if (GameObject* l = SpawnContent(*runtime(), res ? &res->pf_LeftPs : nullptr, "pf_qombiLeftPs", parent))
    m_objLeftPs.reset(l);
  if (GameObject* r = SpawnContent(*runtime(), res ? &res->pf_RightPs : nullptr, "pf_qombiRightPs", parent))
    m_objRightPs.reset(r);
}

void PlayerSkinModel::Play(GameObject* obj) {
  if (!obj) return;
  obj->SetActive(true);
  for (auto* ps : obj->GetComponentsInChildren<engine::ParticleSystem>()) {
    ps->Clear();
    ps->Play();
  }
}

// ---------------- springs and pipes ----------------

ENGINE_REGISTER(SpringV2, "qombi::SpringV2") {
  t.Field("m_PlayerMoveType", &SpringV2::m_PlayerMoveType)
      .Field("m_PlayerSpeedX", &SpringV2::m_PlayerSpeedX)
      .Field("m_PlayerSpeedY", &SpringV2::m_PlayerSpeedY)
      .Field("m_tPlayerPos1", &SpringV2::m_tPlayerPos1)
      .Field("m_tPlayerPos2", &SpringV2::m_tPlayerPos2)
      .Field("m_PlayerTotalTime", &SpringV2::m_PlayerTotalTime)
      .Field("m_EnemyMoveType", &SpringV2::m_EnemyMoveType)
      .Field("m_EnemySpeedX", &SpringV2::m_EnemySpeedX)
      .Field("m_EnemySpeedY", &SpringV2::m_EnemySpeedY)
      .Field("m_tEnemyLeftPos1", &SpringV2::m_tEnemyLeftPos1)
      .Field("m_tEnemyLeftPos2", &SpringV2::m_tEnemyLeftPos2)
      .Field("m_tEnemyRightPos1", &SpringV2::m_tEnemyRightPos1)
      .Field("m_tEnemyRightPos2", &SpringV2::m_tEnemyRightPos2)
      .Field("m_EnemyTotalTime", &SpringV2::m_EnemyTotalTime)
      .Field("m_AnimalMoveType", &SpringV2::m_AnimalMoveType)
      .Field("m_AnimalSpeedX", &SpringV2::m_AnimalSpeedX)
      .Field("m_AnimalSpeedY", &SpringV2::m_AnimalSpeedY)
      .Field("m_tAnimalPos1", &SpringV2::m_tAnimalPos1)
      .Field("m_tAnimalPos2", &SpringV2::m_tAnimalPos2)
      .Field("m_AnimalTotalTime", &SpringV2::m_AnimalTotalTime)
      .Field("mAnimator", &SpringV2::mAnimator)
      .Field("m_SpringCount", &SpringV2::m_SpringCount)
      .Field("m_Broken", &SpringV2::m_Broken);
}

ENGINE_REGISTER(PlayerSpring, "qombi::PlayerSpring") {
  t.Field("mTotalTime", &PlayerSpring::mTotalTime).Field("bStartMove", &PlayerSpring::bStartMove);
}
ENGINE_REGISTER_DERIVED(QOMBIPlayerSpring, "qombi::QOMBIPlayerSpring", PlayerSpring) {}

void PlayerSpring::StartMove(Transform* model, Transform* pos1, Transform* pos2, float totalTime,
                             std::function<void()> callback) {
  tTarget = model;
  p0 = model->position();
  p1 = pos1 ? pos1->position() : p0;
  p2 = pos2 ? pos2->position() : p1;
  mTotalTime = totalTime;
  mElapsedTime = 0;
  mEndCallback = std::move(callback);
  bStartMove = true;
}

void PlayerSpring::Update() {
  if (!bStartMove || !tTarget || Died()) return;
  mElapsedTime += runtime()->time.deltaTime;
  if (mElapsedTime >= mTotalTime) {
    tTarget->SetPosition(p2);
    bStartMove = false;
    if (auto cb = std::move(mEndCallback)) cb();
    return;
  }
  float t = mElapsedTime / mTotalTime;
  Vec3 p = (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * p1 + t * t * p2;
  targetPos = {p.x, p.y, 0};
  tTarget->SetPosition(targetPos);
}

bool QOMBIPlayerSpring::Died() const {
  auto* p = GetComponent<PlayerV2>();
  return p && p->Died();
}

ENGINE_REGISTER(PipePack, "qombi::PipePack") {
  t.Field("m_objVirtualGround", &PipePack::m_objVirtualGround)
      .Field("m_tPos1", &PipePack::m_tPos1)
      .Field("m_tPos2", &PipePack::m_tPos2)
      .Field("m_tPos3", &PipePack::m_tPos3)
      .Field("m_tPos4", &PipePack::m_tPos4);
}

void PipePack::Start() {
  if (m_objVirtualGround) m_objVirtualGround->SetActive(false);
}

void PipePack::EnableVirtualGround() {
  if (m_objVirtualGround) m_objVirtualGround->SetActive(true);
}

// ---------------- the state machine ----------------

PlayerFSM::PlayerFSM(PlayerV2* player) : mPlayer(player) {
  if (auto* c = player->mCollider) {
    mCenterOffset = c->center;
    fHalfHeight = c->height / 2;
    fRadius = c->radius + 0.1f;
  }
  mPlayerAnimCtrl = player->mPlayerAnimCtrl;
  iGroundLayerMask = PhySetting::GetMask(LayerNames::Ground);
}

void PlayerFSM::Step() {
  if (mCurStateValue == State::Moving) MovingUpdate();
}

bool PlayerFSM::IsOnGround() {
  Transform& t = mPlayer->transform();
  mPlayerCenter = t.TransformPoint(mCenterOffset);
  float len = fHalfHeight + 0.2f;
  for (float dx : {0.f, -fRadius, fRadius}) {
    mTestPos = mPlayerCenter + Vec3{dx, 0, 0};
    if (engine::Physics::Raycast(mTestPos, {0, -1, 0}, nullptr, len, iGroundLayerMask,
                                 engine::TriggerInteraction::Ignore))
      return true;
  }
  return false;
}

void PlayerFSM::MovingUpdate() {
  if (bWillWin || !mTargetGround) {
    bMoving = false;
    return;
  }
  bMoving = false;
  if (IsOnGround()) {
    bMoving = true;
    if (mPlayer->WillWait) {
      if (mPlayerAnimCtrl && !mPlayerAnimCtrl->IsCurrent(PlayerAnimNames::Idle))
        mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::Idle);
      return;
    }
    if (mPlayerAnimCtrl && !mPlayerAnimCtrl->IsCurrent(PlayerAnimNames::Run))
      mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::Run);
    Transform& t = mPlayer->transform();
    Vec3 p = t.position();
    float tx = mTargetGround->m_tTarget ? mTargetGround->m_tTarget->position().x : p.x;
    Vec3 g{tx, p.y, p.z};
    Vec3 d = p - g;
    if (std::abs(d.x) > 1e-4f) t.SetRotation(engine::LookRotation(glm::normalize(d)));
    // Walking is a physics-step hook: the step is the frame time here.
    float maxStep = kMoveSpeed * 0.02f;
    Vec3 np = glm::length(g - p) <= maxStep ? g : p + glm::normalize(g - p) * maxStep;
    if (mPlayer->mRigidbody)
      mPlayer->mRigidbody->MovePosition(np);
    t.SetPosition(np);
    if (glm::length(np - g) <= 0.1f) {
      MyLog::Info("到达终点");
      if (mTargetGround->m_ToPlayer == MyGround::ToPlayer::Target) {
        MyLog::Info("准备过关!");
        bWillWin = true;
        mPlayer->WillWin();
      }
    }
    return;
  }
  if (bJump) return;
  Vec3 c = mPlayer->transform().TransformPoint(mCenterOffset);
  if (!engine::Physics::Raycast(c, {0, -1, 0}, nullptr, fHalfHeight + 1, iGroundLayerMask,
                                engine::TriggerInteraction::Ignore))
    if (mPlayerAnimCtrl && !mPlayerAnimCtrl->IsCurrent(PlayerAnimNames::PreJump))
      mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::PreJump);
  bJump = true;
  mTargetGround.reset();
}

void PlayerFSM::CollisionWithGround(MyGround* ground) {
  bJump = false;
  mPlayer->TryDetatchPlayerRope();
  if (mPlayerAnimCtrl) mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::Run);
  if (ground->m_ToPlayer == MyGround::ToPlayer::Default) {
    MyLog::Info("角色和普通Ground相撞!");
    return;
  }
  mTargetGround.reset(ground);
}

// ---------------- the hero ----------------

ENGINE_REGISTER(PlayerV2, "qombi::PlayerV2") {
  t.Field("m_tHelpMe", &PlayerV2::m_tHelpMe)
      .Field("m_tLinkPoint", &PlayerV2::m_tLinkPoint)
      .Field("m_tieLineAround", &PlayerV2::m_tieLineAround)
      .Field("m_releaseListener", &PlayerV2::m_releaseListener)
      .Field("mPlayerAnimCtrl", &PlayerV2::mPlayerAnimCtrl)
      .Field("mRunAudioSource", &PlayerV2::mRunAudioSource)
      .Field("m_tSkinParent", &PlayerV2::m_tSkinParent)
      .Field("Detached", &PlayerV2::Detached)
      .Field("WillWait", &PlayerV2::WillWait)
      .Property("Died", &PlayerV2::Died)
      .Property("Win", &PlayerV2::Win)
      .Property("State", &PlayerV2::StateValue)
      .Property("Released", [](const PlayerV2* p) { return p->mFSM && p->mFSM->Released; })
      .Property("Moving", [](const PlayerV2* p) { return p->mFSM && p->mFSM->bMoving; })
      .Property("SkinName", [](const PlayerV2* p) {
        return p->mPlayerSkinModel ? p->mPlayerSkinModel->gameObject()->name : std::string();
      });
}

PlayerV2::PlayerV2() = default;
PlayerV2::~PlayerV2() = default;

PlayerSkinModel* PutOnChosenSkin(engine::Runtime& rt, Transform* parent) {
  QOMBIRes* res = QOMBIApp::Res();
  QOMBIData* data = QOMBIApp::Data();
  if (!res || res->m_PlayerSkinLst.empty()) {
    MyLog::Info("qombi: no hero skins to put on");
    return nullptr;
  }
  int n = static_cast<int>(res->m_PlayerSkinLst.size());
  int idx = data ? ((data->PlayerSkinIdx % n) + n) % n : 0;
  GameObject* o = SpawnContent(rt, &res->m_PlayerSkinLst[static_cast<size_t>(idx)], "pf_qombiHero0", parent);
  if (!o) return nullptr;
  o->transform().SetLocalPosition({0, 0, 0});
  o->transform().SetLocalRotation(engine::Quat{1, 0, 0, 0});
  auto* skin = o->GetComponent<PlayerSkinModel>();
  if (!skin) skin = o->AddComponent<PlayerSkinModel>();
  skin->m_SkinIdx = idx;
  skin->InitDiedAnim();
  if (skin->m_objLeftPs) skin->m_objLeftPs->SetActive(false);
  if (skin->m_objRightPs) skin->m_objRightPs->SetActive(false);
  return skin;
}

void PlayerV2::InstallSkin() {
  PlayerSkinModel* skin = PutOnChosenSkin(*runtime(), m_tSkinParent ? m_tSkinParent : &transform());
  if (!skin) return;
  mPlayerSkinModel.reset(skin);
  if (!mPlayerAnimCtrl) mPlayerAnimCtrl = GetComponent<PlayerAnimations>();
  // The hero's animator drives the skin's parts by name: it starts once
  // they exist.
  if (auto* anim = GetComponent<engine::Animator>()) {
    anim->Rebind();
    anim->SetEnabled(true);
    if (mPlayerAnimCtrl) mPlayerAnimCtrl->mAnimator = anim;
  }
}

void PlayerV2::Start() {
  if (GameV2::instance) GameV2::instance->player.reset(this);
  InstallSkin();
  if (m_tLinkPoint) mLinkPointRigidbody = m_tLinkPoint->gameObject()->GetComponent<engine::Rigidbody>();
  mRigidbody = GetComponent<engine::Rigidbody>();
  mCollider = GetComponent<engine::CapsuleCollider>();
  if (!mPlayerAnimCtrl) mPlayerAnimCtrl = GetComponent<PlayerAnimations>();
  if (m_tHelpMe) m_tHelpMe->gameObject()->SetActive(false);
  if (GameV2::instance && GameV2::instance->AutoStart) PlayHelpMeAnim();
  if (mRunAudioSource && !mRunAudioSource->clip) {
    std::string err;
    if (auto c = engine::LoadAudioClip(kFootstepsClip, err))
      mRunAudioSource->SetClip(c);
    else
      MyLog::Warn(std::string("footsteps clip \"") + kFootstepsClip + "\": " + err);
  }
  StartRoutine(FootstepsRoutine());
  mFSM = std::make_unique<PlayerFSM>(this);
  mFSM->ChangeState(PlayerFSM::State::Default);
  if (mPlayerAnimCtrl) mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::Idle);
}

void PlayerV2::OnDestroy() {
  if (GameV2::instance && GameV2::instance->player.get() == this) GameV2::instance->player.reset();
}

void PlayerV2::FixedUpdate() {
  if (mFSM) mFSM->Step();
}

void PlayerV2::PlayHelpMeAnim() { StartRoutine(HelpMeRoutine()); }

engine::Routine PlayerV2::HelpMeRoutine() {
  co_await engine::Seconds{0.1f};
  if (!m_tHelpMe) co_return;
  Transform* t = m_tHelpMe;
  t->gameObject()->SetActive(true);
  engine::Ref<GameObject> ref(t->gameObject());
  engine::Runtime* rt = runtime();
  auto seq = tw::NewSequence();
  seq.Append(tw::Scale(*t, 1.2f, 0.5f))
      .AppendInterval(0.2f)
      .Append(tw::Scale(*t, 1.f, 0.5f))
      .Append(tw::Scale(*t, 1.2f, 0.5f))
      .Append(tw::Scale(*t, 1.f, 0.5f))
      .AppendCallback([this, ref, rt] {
        if (GameObject* g = ref.get()) {
          g->SetActive(false);
          rt->Destroy(g);
        }
        if (m_tHelpMe && ref.get() == nullptr) m_tHelpMe = nullptr;
      });
  seq.SetLink(this);
}

void PlayerV2::RemoveHelpMe() {
  if (!m_tHelpMe) return;
  runtime()->Destroy(m_tHelpMe->gameObject());
  m_tHelpMe = nullptr;
}

engine::Routine PlayerV2::FootstepsRoutine() {
  while (true) {
    if (Died()) {
      if (mRunAudioSource) mRunAudioSource->Stop();
      co_return;
    }
    if (mRunAudioSource && mFSM) {
      bool playing = mRunAudioSource->isPlaying();
      // The engine's sources have no pause: a looping footsteps clip is
      // started and stopped instead.
      if (mFSM->bMoving && !playing) mRunAudioSource->Play();
      if (!mFSM->bMoving && playing) mRunAudioSource->Stop();
    }
    co_await engine::NextFrame{};
  }
}

bool PlayerV2::ReleasedFromRope() const {
  auto* c = GetComponent<PlayerRopeConnector>();
  if (!c && transform().parent()) c = transform().parent()->gameObject()->GetComponentInChildren<PlayerRopeConnector>();
  return !c || c->RestRopeCount() == 0;
}

void PlayerV2::ReleaseFromRope() {
  if (m_tieLineAround) m_tieLineAround->PutRight();
  if (auto* f = GetComponent<PhysicsFollowBy>()) runtime()->DestroyImmediate(f);
  if (mLinkPointRigidbody) mLinkPointRigidbody->SetKinematic(true);
  if (m_tLinkPoint) {
    auto* follow = m_tLinkPoint->gameObject()->AddComponent<Follow>();
    follow->StartFollow(gameObject(), {0, 0, 0});
  }
  if (mCollider) mCollider->SetIsTrigger(false);
  if (mRigidbody) {
    Vec3 v = mRigidbody->velocity();
    mRigidbody->SetVelocity({v.x, 0, 0});
    mRigidbody->AddForce({0, -10, 0}, engine::ForceMode::Impulse);
  }
  m_releaseListener.Invoke();
  if (mFSM) {
    mFSM->Released = true;
    mFSM->ChangeState(PlayerFSM::State::Moving);
  }
}

void PlayerV2::TryDetatchPlayerRope() {
  if (Detached || !m_tLinkPoint) return;
  auto* follow = m_tLinkPoint->gameObject()->GetComponent<Follow>();
  if (!follow) return;
  MyLog::Info("## Detach 成功!");
  follow->StopFollow();
  for (auto* c : m_tLinkPoint->gameObject()->GetComponents<engine::Collider>()) c->SetEnabled(true);
  if (mLinkPointRigidbody) {
    mLinkPointRigidbody->SetVelocity({0, -1, 0});
    mLinkPointRigidbody->SetKinematic(false);
    mLinkPointRigidbody->WakeUp();
  }
  if (m_tieLineAround) m_tieLineAround->StartAnim();
}

void PlayerV2::DismissTiedLine() {
  if (Detached) {
    MyLog::Info("已经detach了");
    return;
  }
  Detached = true;
  if (mLinkPointRigidbody) mLinkPointRigidbody->SetKinematic(true);
  if (m_tieLineAround) {
    auto* line = m_tieLineAround->lineRenderer;
    engine::Ref<GameObject> ref(m_tieLineAround->gameObject());
    engine::Runtime* rt = runtime();
    if (line) {
      tw::ToAlpha([line] { return line->startColor; },
                  [line](engine::Color c) {
                    line->startColor = c;
                    line->endColor.a = c.a;
                  },
                  0.5f, 1.f)
          .SetEase(engine::Ease::Linear)
          .SetLink(m_tieLineAround)
          .OnComplete([ref, rt] {
            MyLog::Info("dismiss player tiedLineAround...");
            if (GameObject* g = ref.get()) rt->Destroy(g);
          });
    }
    m_tieLineAround = nullptr;
  }
  auto* c = GetComponent<PlayerRopeConnector>();
  if (!c && transform().parent()) c = transform().parent()->gameObject()->GetComponentInChildren<PlayerRopeConnector>();
  if (c) c->PlayDismissAnim();
}

void PlayerV2::OnReceiveDied() {
  if (Died()) {
    MyLog::Info("主角已经死了!");
    return;
  }
  if (auto* g = common::GameData::GlobalData(); g && g->VibrateEnable()) common::MyAndroid::Vibrate(50);
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayPlayerDiedSound();
  if (mFSM) mFSM->ChangeState(PlayerFSM::State::Died);
  MyLog::Info("##### 主角GG了!");
  bool released = mFSM && mFSM->Released;
  if (released) {
    gameObject()->SetLayer(PhySetting::GetLayer(LayerNames::Damaged));
    if (mRigidbody) {
      mRigidbody->SetKinematic(false);
      mRigidbody->SetUseGravity(true);
      mRigidbody->SetVelocity({0, -1, 0});
      mRigidbody->WakeUp();
    }
    if (mCollider) mCollider->SetIsTrigger(false);
  } else {
    if (mRigidbody) {
      mRigidbody->SetKinematic(true);
      mRigidbody->SetVelocity({0, 0, 0});
    }
    if (mCollider) mCollider->SetEnabled(false);
    if (auto* f = GetComponent<PhysicsFollowBy>()) f->SetEnabled(false);
  }
  if (mPlayerSkinModel)
    mPlayerSkinModel->Play(transform().position().x > 0 ? mPlayerSkinModel->m_objRightPs.get()
                                                        : mPlayerSkinModel->m_objLeftPs.get());
  auto fail = [] {
    MyLog::Info("游戏失败!");
    if (GameV2::instance) GameV2::instance->GameFail();
  };
  if (!released) {
    if (mPlayerAnimCtrl && mPlayerAnimCtrl->mAnimator)
      mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::DiedOnRope, fail);
    else
      common::MyBehaviourExt::DelayRun(this, 1.f, fail);
  } else {
    TryDetatchPlayerRope();
    if (mPlayerAnimCtrl && mPlayerAnimCtrl->mAnimator)
      mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::FallGround, fail);
    else
      common::MyBehaviourExt::DelayRun(this, 1.f, fail);
  }
}

// Only a released, living hero is thrown (walking or already in the air);
// a new throw replaces a running path.
void PlayerV2::SpringUp(SpringV2* spring) {
  if (!spring || !mFSM || !mFSM->Released) return;
  if (!mFSM->IsMovingState() && !mFSM->IsSpringUpState()) return;
  if (spring->m_PlayerMoveType == SpringV2::MoveType::Path && !spring->PlayerPathReady()) return;
  spring->PlaySpringAnim();
  if (spring->m_PlayerMoveType == SpringV2::MoveType::Path) {
    auto* mover = GetComponent<QOMBIPlayerSpring>();
    if (!mover) mover = gameObject()->AddComponent<QOMBIPlayerSpring>();
    if (mRigidbody) mRigidbody->SetKinematic(true);
    engine::Ref<QOMBIPlayerSpring> mref(mover);
    mover->StartMove(&transform(), spring->m_tPlayerPos1, spring->m_tPlayerPos2, spring->m_PlayerTotalTime,
                     [this, mref] {
                       if (mRigidbody) mRigidbody->SetKinematic(false);
                       if (auto* m = mref.get()) runtime()->Destroy(m);
                       if (!Died() && mFSM) mFSM->ChangeState(PlayerFSM::State::Moving);
                     });
  } else if (mRigidbody) {
    mRigidbody->SetVelocity({spring->m_PlayerSpeedX, spring->m_PlayerSpeedY, 0});
  }
  if (mPlayerAnimCtrl) mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::PreJump);
  if (mFSM) mFSM->ChangeState(PlayerFSM::State::SpringUp);
}

void PlayerV2::CollisionWithGround(MyGround* myGround) {
  if (!mFSM || !myGround) return;
  MyLog::Info("CollisionWithGround================ " + std::to_string(mFSM->mCurStateValue));
  if (mFSM->IsSpringUpState()) mFSM->ChangeState(PlayerFSM::State::Moving);
  if (!mFSM->IsMovingState()) {
    MyLog::Info("当前状态为:" + std::to_string(mFSM->mCurStateValue));
    return;
  }
  mFSM->CollisionWithGround(myGround);
}

void PlayerV2::CollisionWithPipe(PipePack* pipe) {
  if (!pipe || !mFSM || mFSM->IsGoThroughPipeState()) return;
  TryDetatchPlayerRope();
  mFSM->ChangeState(PlayerFSM::State::GoThroughPipe);
  if (mRigidbody) mRigidbody->SetKinematic(true);
  Transform& t = transform();
  auto seq = tw::NewSequence();
  if (pipe->m_tPos1) seq.Append(tw::Move(t, pipe->m_tPos1->position(), 0.4f));
  if (pipe->m_tPos2) seq.Append(tw::Move(t, pipe->m_tPos2->position(), 1.f));
  engine::Ref<PipePack> pref(pipe);
  seq.AppendCallback([this, pref] {
    if (pref && pref->m_tPos3) transform().SetPosition(pref->m_tPos3->position());
  });
  if (pipe->m_tPos4) seq.Append(tw::Move(t, pipe->m_tPos4->position(), 1.f));
  seq.AppendCallback([this, pref] {
    if (Died()) {
      MyLog::Info("player已经死了,还搞个毛线!");
      return;
    }
    if (mRigidbody) {
      mRigidbody->SetKinematic(false);
      mRigidbody->WakeUp();
    }
    mFSM->ChangeState(PlayerFSM::State::Moving);
    if (auto* p = pref.get()) p->EnableVirtualGround();
  });
  seq.SetLink(this);
}

void PlayerV2::ActiveTBBomb() {
  WillWait = true;
  common::MyBehaviourExt::DelayRun(this, 0.5f, [this] { WillWait = false; });
}

void PlayerV2::WillWin() {
  if (mRigidbody) mRigidbody->SetKinematic(true);
  transform().SetEulerAngles({0, 180, 0});
  if (GameV2::instance && GameV2::instance->mStage) GameV2::instance->mStage->OpenDoor();
  StartRoutine(WinWalk());
}

engine::Routine PlayerV2::WinWalk() {
  co_await engine::Seconds{0.2f};
  tw::MoveZ(transform(), 4, 1.f).OnComplete([this] {
    if (Died()) return;
    transform().SetEulerAngles({0, 0, 0});
    if (mPlayerAnimCtrl) mPlayerAnimCtrl->PlayAnim(PlayerAnimNames::RaiseHand);
    MyLog::Info("恭喜过关");
    if (GameV2::instance) GameV2::instance->GameWin();
    if (mFSM) mFSM->ChangeState(PlayerFSM::State::Win);
  });
}

Vec3 PlayerV2::GetCenter() const {
  if (mCollider) {
    Vec3 mn, mx;
    mCollider->Bounds(mn, mx);
    return (mn + mx) * 0.5f;
  }
  return transform().position();
}

}  // namespace qombi::rescue
