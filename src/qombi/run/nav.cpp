#include "qombi/run/nav.h"

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "qombi/run/bg.h"
#include "qombi/run/game.h"
#include "qombi/run/role.h"

namespace qombi {

using common::MyLog;
using run::RunGame;

RunGameSubState::RunGameSubState(RunGameNav* nav, const char* name) : QOMBIStateBase(nav, name), nav_(nav) {}

void RunGameSubState::SpawnScreen(const engine::AssetRef<engine::Template>& t) {
  QOMBIApp* app = nav_->app_;
  m_Obj.reset(app->Spawn(t, app->m_tUiRoot));
  if (RunGame* g = nav_->GameRef()) g->HideInfoLayer();
}

void RunGameSubState::DestroyScreen() {
  if (auto* o = m_Obj.get()) nav_->app_->runtime()->Destroy(o);
  m_Obj.reset();
}

void RunGameHomeState::OnEnter() {
  if (QOMBIRes* r = nav_->app_->m_QOMBIRes) SpawnScreen(r->pf_RunGameHome);
}

void RunGameGamingState::OnEnter() {
  RunGame* g = nav_->GameRef();
  if (!g) return;
  g->ShowInfoLayer();
  if (g->m_Role) g->m_Role->BeginRun();
  common::MyAndroid::ShowBanner();
}

void RunGameWinState::OnEnter() {
  if (QOMBIRes* r = nav_->app_->m_QOMBIRes) SpawnScreen(r->pf_RunGameWin);
}

void RunGameFailState::OnEnter() {
  if (QOMBIRes* r = nav_->app_->m_QOMBIRes) SpawnScreen(r->pf_RunGameFail);
}

RunGameNav::RunGameNav(QOMBIApp* app) : QOMBIStateBase(app, "rungame"), app_(app) {
  m_HomeState = std::make_unique<RunGameHomeState>(this);
  m_GamingState = std::make_unique<RunGameGamingState>(this);
  m_WinState = std::make_unique<RunGameWinState>(this);
  m_FailState = std::make_unique<RunGameFailState>(this);
  m_EmptyState = std::make_unique<common::EmptyState>(this);
}

RunGameNav::~RunGameNav() = default;

std::string RunGameNav::SubStateName() const {
  if (!cur_) return "";
  if (cur_ == m_EmptyState.get()) return "empty";
  auto* s = dynamic_cast<QOMBIStateBase*>(cur_);
  return s ? s->m_Name : "";
}

void RunGameNav::InitCameraParam() {
  // The run template brings its own camera.
  if (app_->m_MainCamera) app_->m_MainCamera->gameObject()->SetActive(false);
}

void RunGameNav::OnEnter() {
  InitCameraParam();
  m_RunGame = nullptr;
  if (app_->m_QOMBIRes) m_ObjGame.reset(app_->Spawn(app_->m_QOMBIRes->pf_RunGame));
  if (m_ObjGame) m_RunGame = m_ObjGame->GetComponentInChildren<RunGame>(true);
  if (!m_RunGame) {
    MyLog::Error("RunGameNav: pf_RunGame has no RunGame; back to the rescue game");
    Toast("关卡加载失败,请重试!");
    if (auto* o = m_ObjGame.get()) app_->runtime()->Destroy(o);
    m_ObjGame.reset();
    common::MyBehaviourExt::DelayOneFrameRun(app_, [app = app_] { app->ShowMainHome(); });
    return;
  }
  StartFSM(m_EmptyState.get());
  ShowHome();
}

void RunGameNav::OnExit() {
  if (cur_) cur_->OnExit();
  cur_ = nullptr;
  m_RunGame = nullptr;
  if (auto* o = m_ObjGame.get()) app_->runtime()->Destroy(o);
  m_ObjGame.reset();
}

void RunGameNav::ShowHome() {
  QOMBIData* d = app_->m_QOMBIData;
  LoadLevel(d ? d->RunGameVirtualLevel : 1, false);
}

void RunGameNav::LoadLevel(int vLevel, bool autoStart) {
  RunGame* g = GameRef();
  QOMBIData* d = app_->m_QOMBIData;
  if (!g || !d) return;
  d->RunGameVirtualLevel = vLevel;
  g->UpdateLevelInfo(vLevel);
  int realLevel = QOMBIData::CalRunGameRealLevel(vLevel, 6);
  MyLog::Info("realLevel:" + std::to_string(realLevel));
  engine::Ref<RunGame> gref(g);
  g->LoadGame(realLevel, [this, gref, autoStart] {
    if (!gref) return;
    // The level's stage and runner start in the next frame.
    common::MyBehaviourExt::DelayOneFrameRun(gref.get(), [this, gref, autoStart] {
      if (!gref || !cur_) return;
      if (gref->m_BgLayer) gref->m_BgLayer->StartMove();
      cur_->ChangeState(autoStart ? static_cast<common::FSMState*>(m_GamingState.get()) : m_HomeState.get());
    });
  });
}

void RunGameNav::LoadFailed() {
  if (cur_ == m_EmptyState.get()) cur_->ChangeState(m_HomeState.get());
}

void RunGameNav::ShowGame() {
  if (!cur_) return;
  RunGame* g = GameRef();
  // After a failed load the home screen's play loads the level again.
  if (g && (g->m_LoadFailed || !g->m_Role)) {
    QOMBIData* d = app_->m_QOMBIData;
    LoadLevel(d ? d->RunGameVirtualLevel : 1, true);
    return;
  }
  cur_->ChangeState(m_GamingState.get());
}
void RunGameNav::ShowWin() {
  if (cur_) cur_->ChangeState(m_WinState.get());
}
void RunGameNav::ShowFail() {
  if (cur_) cur_->ChangeState(m_FailState.get());
}

}  // namespace qombi
