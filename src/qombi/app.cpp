#include "qombi/app.h"

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/toast_mgr.h"
#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "qombi/layers.h"
#include "qombi/rescue/nav.h"
#include "qombi/run/nav.h"

namespace qombi {

using common::MyLog;

void Toast(const std::string& text) {
  MyLog::Warn("toast: " + text);
  if (common::ToastMgr::instance) common::ToastMgr::instance->Tip(text);
}

// ---------------- resources and sound ----------------

ENGINE_REGISTER(QOMBIRes, "qombi::QOMBIRes") {
  t.Field("pf_ropeNode", &QOMBIRes::pf_ropeNode)
      .Field("pf_brickEffet_vert", &QOMBIRes::pf_brickEffet_vert)
      .Field("pf_brickEffet_hor", &QOMBIRes::pf_brickEffet_hor)
      .Field("pf_brickSpring", &QOMBIRes::pf_brickSpring)
      .Field("pf_boomEffect", &QOMBIRes::pf_boomEffect)
      .Field("pf_fallingRope", &QOMBIRes::pf_fallingRope)
      .Field("pf_bullet_1", &QOMBIRes::pf_bullet_1)
      .Field("pf_bullet_2", &QOMBIRes::pf_bullet_2)
      .Field("pf_bullet_knife", &QOMBIRes::pf_bullet_knife)
      .Field("pf_grenade", &QOMBIRes::pf_grenade)
      .Field("pf_CannoBullet", &QOMBIRes::pf_CannoBullet)
      .Field("pf_win", &QOMBIRes::pf_win)
      .Field("pf_fail", &QOMBIRes::pf_fail)
      .Field("pf_home", &QOMBIRes::pf_home)
      .Field("pf_qombGame", &QOMBIRes::pf_qombGame)
      .Field("pf_Skin", &QOMBIRes::pf_Skin)
      .Field("pf_levelDialog", &QOMBIRes::pf_levelDialog)
      .Field("pf_settingDialog", &QOMBIRes::pf_settingDialog)
      .Field("pf_CoinDialog", &QOMBIRes::pf_CoinDialog)
      .Field("pf_RGUnlockDialog", &QOMBIRes::pf_RGUnlockDialog)
      .Field("pf_flyingKnife", &QOMBIRes::pf_flyingKnife)
      .Field("m_PlayerSkinLst", &QOMBIRes::m_PlayerSkinLst)
      .Field("pf_SkinItem", &QOMBIRes::pf_SkinItem)
      .Field("pf_LeftPs", &QOMBIRes::pf_LeftPs)
      .Field("pf_RightPs", &QOMBIRes::pf_RightPs)
      .Field("pf_RunGame", &QOMBIRes::pf_RunGame)
      .Field("pf_RunGameHome", &QOMBIRes::pf_RunGameHome)
      .Field("pf_RunGameWin", &QOMBIRes::pf_RunGameWin)
      .Field("pf_RunGameFail", &QOMBIRes::pf_RunGameFail)
      .Field("pf_RunGameLevelDialog", &QOMBIRes::pf_RunGameLevelDialog)
      .Field("pf_DecoLst", &QOMBIRes::pf_DecoLst)
      .Field("m_RoleLst", &QOMBIRes::m_RoleLst)
      .Field("m_SpUnlockBg", &QOMBIRes::m_SpUnlockBg)
      .Field("m_SpLockedBg", &QOMBIRes::m_SpLockedBg)
      .Field("m_SpRedBg", &QOMBIRes::m_SpRedBg)
      .Field("m_SpGreenBg", &QOMBIRes::m_SpGreenBg)
      .Field("m_SpUnselected", &QOMBIRes::m_SpUnselected)
      .Field("m_SpSelected", &QOMBIRes::m_SpSelected)
      .Field("pf_SkipDialog", &QOMBIRes::pf_SkipDialog);
}

ENGINE_REGISTER(QOMBISoundMgr, "qombi::QOMBISoundMgr") {
  t.Field("m_SoundPlayer", &QOMBISoundMgr::m_SoundPlayer)
      .Field("m_MusicPlayer", &QOMBISoundMgr::m_MusicPlayer)
      .Field("m_AcBtn", &QOMBISoundMgr::m_AcBtn)
      .Field("m_AcFail1", &QOMBISoundMgr::m_AcFail1)
      .Field("m_AcWin", &QOMBISoundMgr::m_AcWin)
      .Field("m_AcSlice", &QOMBISoundMgr::m_AcSlice)
      .Field("m_AcPlayerDied", &QOMBISoundMgr::m_AcPlayerDied)
      .Field("m_AcCanno", &QOMBISoundMgr::m_AcCanno)
      .Field("m_AcGun", &QOMBISoundMgr::m_AcGun)
      .Field("m_AcSpring", &QOMBISoundMgr::m_AcSpring)
      .Field("m_AcBomb", &QOMBISoundMgr::m_AcBomb)
      .Field("m_AcBear", &QOMBISoundMgr::m_AcBear)
      .Field("m_Music", &QOMBISoundMgr::m_Music)
      .Field("m_Played", &QOMBISoundMgr::m_Played)
      .Property("MusicPlaying",
                [](const QOMBISoundMgr* m) { return m->m_MusicPlayer && m->m_MusicPlayer->isPlaying(); });
}

void QOMBISoundMgr::PlaySound(const std::string& clip) {
  if (clips_.PlayOneShot(m_SoundPlayer, clip)) ++m_Played;
}

void QOMBISoundMgr::UpdateMusicState() { clips_.UpdateMusic(m_MusicPlayer, m_Music); }

// ---------------- top-level states ----------------

SkinState::SkinState(QOMBIApp* app) : QOMBIStateBase(app, "skin"), app_(app) {}

void SkinState::OnEnter() {
  if (app_->m_QOMBIRes && app_->m_QOMBIRes->pf_Skin) {
    m_Obj.reset(app_->Spawn(app_->m_QOMBIRes->pf_Skin));
    return;
  }
  // The hero-skin shop comes with the screens' own work; until then the
  // button says so and the rescue game stays.
  Toast("皮肤商店即将开放");
  common::MyBehaviourExt::DelayOneFrameRun(app_, [app = app_] { app->ShowMainHome(); });
}

void SkinState::OnExit() {
  if (auto* o = m_Obj.get()) app_->runtime()->Destroy(o);
  m_Obj.reset();
}

// ---------------- the app ----------------

QOMBIApp* QOMBIApp::instance = nullptr;

ENGINE_REGISTER(QOMBIApp, "qombi::QOMBIApp") {
  t.Field("m_QOMBISoundMgr", &QOMBIApp::m_QOMBISoundMgr)
      .Field("m_QOMBIRes", &QOMBIApp::m_QOMBIRes)
      .Field("m_QOMBIData", &QOMBIApp::m_QOMBIData)
      .Field("m_MainCamera", &QOMBIApp::m_MainCamera)
      .Field("m_Light", &QOMBIApp::m_Light)
      .Field("m_tUiRoot", &QOMBIApp::m_tUiRoot)
      .Property("CurState", &QOMBIApp::CurStateName)
      .Property("SubState", [](const QOMBIApp* a) {
        return a->m_QOMBIStateNav ? a->m_QOMBIStateNav->SubStateName() : std::string();
      })
      .Property("RunSubState", [](const QOMBIApp* a) {
        return a->m_RunGameStateNav ? a->m_RunGameStateNav->SubStateName() : std::string();
      })
      .Property("UnlockDialogs", [](const QOMBIApp* a) {
        return a->m_QOMBIStateNav ? a->m_QOMBIStateNav->m_UnlockDialogCount : 0;
      })
      .Handler("ShowSkin", &QOMBIApp::ShowSkin)
      .Handler("ShowMainHome", &QOMBIApp::ShowMainHome)
      .Handler("ShowRunGame", &QOMBIApp::ShowRunGame);
}

QOMBIApp::QOMBIApp() = default;
QOMBIApp::~QOMBIApp() = default;

std::string QOMBIApp::CurStateName() const {
  auto* s = dynamic_cast<QOMBIStateBase*>(cur_);
  return s ? s->m_Name : "";
}

void QOMBIApp::OnCreate() {
  instance = this;
  ExportLayerName::Apply();
  ExportTagName::Apply();
}

void QOMBIApp::OnDestroy() {
  if (cur_) {
    // Leaving the scene: the navigator's game root goes with the scene.
    cur_ = nullptr;
  }
  if (instance == this) instance = nullptr;
}

void QOMBIApp::Start() {
  m_QOMBIStateNav = std::make_unique<QOMBINav>(this);
  m_SkinState = std::make_unique<SkinState>(this);
  m_RunGameStateNav = std::make_unique<RunGameNav>(this);
  Go();
}

void QOMBIApp::Go() {
  if (m_MainCamera) {
    engine::Transform& t = m_MainCamera->transform();
    t.SetPosition({0, 28.1f, -40});
    t.SetEulerAngles({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    m_MainCamera->nearClipPlane = 0.3f;
    m_MainCamera->farClipPlane = 1000;
    m_MainCamera->fieldOfView = 60;
    m_MainCamera->orthographic = false;
  }
  if (m_Light) {
    m_Light->transform().SetEulerAngles({37.5f, -7.6f, 53.4f});
    m_Light->intensity = 1.3f;
    m_Light->color = {1, 0.9137255f, 0.8627451f, 1};
  }
  StartFSM(m_QOMBIStateNav.get());
}

void QOMBIApp::ShowSkin() { cur_ ? cur_->ChangeState(m_SkinState.get()) : StartFSM(m_SkinState.get()); }
void QOMBIApp::ShowMainHome() {
  cur_ ? cur_->ChangeState(m_QOMBIStateNav.get()) : StartFSM(m_QOMBIStateNav.get());
}
void QOMBIApp::ShowRunGame() {
  cur_ ? cur_->ChangeState(m_RunGameStateNav.get()) : StartFSM(m_RunGameStateNav.get());
}

engine::GameObject* QOMBIApp::Spawn(const engine::AssetRef<engine::Template>& t, engine::Transform* parent) {
  if (!t) {
    MyLog::Error("QOMBIApp: template \"" + t.key + "\" is not set");
    return nullptr;
  }
  std::vector<std::string> errors;
  engine::GameObject* o = t->Instantiate(*runtime(), parent ? parent : &transform(), &errors);
  if (!o) MyLog::Error("QOMBIApp: cannot instantiate \"" + t.key + "\"" + (errors.empty() ? "" : ": " + errors[0]));
  return o;
}

}  // namespace qombi
