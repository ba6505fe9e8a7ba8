#include "qombi/rescue/nav.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/player.h"

namespace qombi {

using common::MyLog;
using rescue::GameV2;

QOMBISubState::QOMBISubState(QOMBINav* nav, const char* name) : QOMBIStateBase(nav, name), nav_(nav) {}

void QOMBIHomeState::OnEnter() {
  QOMBIApp* app = nav_->app_;
  if (app->m_QOMBIRes) m_Obj.reset(app->Spawn(app->m_QOMBIRes->pf_home, app->m_tUiRoot));
  if (GameV2* g = nav_->GameRef()) g->HideInfoLayer();
}

void QOMBIHomeState::OnExit() {
  if (auto* o = m_Obj.get()) nav_->app_->runtime()->Destroy(o);
  m_Obj.reset();
}

void QOMBIGamingState::OnEnter() {
  QOMBIApp* app = nav_->app_;
  GameV2* g = nav_->GameRef();
  if (g && GameV2::GetPlayer()) GameV2::GetPlayer()->PlayHelpMeAnim();
  if (g) g->ShowInfoLayer();
  QOMBIData* d = app->m_QOMBIData;
  if (d && !d->IsRunGameUnLock() && d->QOMBIVirtualLevel == d->RGUnlockLevel + 1) {
    if (common::DialogMgr::instance && app->m_QOMBIRes && app->m_QOMBIRes->pf_RGUnlockDialog)
      common::DialogMgr::instance->ShowDialog(app->m_QOMBIRes->pf_RGUnlockDialog);
    ++nav_->m_UnlockDialogCount;
    d->m_RunGameLockState = 1;
  }
}

void QOMBIWinState::OnEnter() {
  QOMBIApp* app = nav_->app_;
  if (app->m_QOMBIRes) m_Obj.reset(app->Spawn(app->m_QOMBIRes->pf_win, app->m_tUiRoot));
}
void QOMBIWinState::OnExit() {
  if (auto* o = m_Obj.get()) nav_->app_->runtime()->Destroy(o);
  m_Obj.reset();
}

void QOMBIFailState::OnEnter() {
  QOMBIApp* app = nav_->app_;
  if (app->m_QOMBIRes) m_Obj.reset(app->Spawn(app->m_QOMBIRes->pf_fail, app->m_tUiRoot));
}
void QOMBIFailState::OnExit() {
  if (auto* o = m_Obj.get()) nav_->app_->runtime()->Destroy(o);
  m_Obj.reset();
}

QOMBINav::QOMBINav(QOMBIApp* app) : QOMBIStateBase(app, "rescue"), app_(app) {
  m_Home = std::make_unique<QOMBIHomeState>(this);
  m_Win = std::make_unique<QOMBIWinState>(this);
  m_Fail = std::make_unique<QOMBIFailState>(this);
  m_Gaming = std::make_unique<QOMBIGamingState>(this);
  m_Empty = std::make_unique<common::EmptyState>(this);
}

QOMBINav::~QOMBINav() = default;

std::string QOMBINav::SubStateName() const {
  if (cur_ == m_Empty.get()) return "empty";
  auto* s = dynamic_cast<QOMBIStateBase*>(cur_);
  return s ? s->m_Name : "";
}

GameV2* QOMBINav::GameRef() const {
  return m_ObjGame ? m_ObjGame->GetComponentInChildren<GameV2>(true) : nullptr;
}

void QOMBINav::OnEnter() {
  if (app_->m_MainCamera) app_->m_MainCamera->gameObject()->SetActive(true);
  if (app_->m_QOMBIRes) m_ObjGame.reset(app_->Spawn(app_->m_QOMBIRes->pf_qombGame));
  StartFSM(m_Empty.get());
  ShowHome();
}

void QOMBINav::OnExit() {
  if (cur_) cur_->OnExit();
  cur_ = nullptr;
  if (auto* o = m_ObjGame.get()) app_->runtime()->Destroy(o);
  m_ObjGame.reset();
}

void QOMBINav::ShowHome() {
  QOMBIData* d = app_->m_QOMBIData;
  int v = d ? d->QOMBIVirtualLevel : 1;
  LoadLevel(v, v == 1);
}

void QOMBINav::LoadLevel(int virtualLevel, bool autoStart) {
  GameV2* g = GameRef();
  if (!g) {
    MyLog::Error("QOMBINav: no game root to load level " + std::to_string(virtualLevel) + " into");
    return;
  }
  common::GameData::ShowLoading();
  engine::Ref<GameV2> gref(g);
  g->LoadGame(
      virtualLevel, autoStart,
      [this, gref, autoStart] {
        common::GameData::HideLoading();
        if (!gref) return;
        common::MyBehaviourExt::DelayOneFrameRun(gref.get(), [this, autoStart] {
          if (autoStart) ShowGame();
          else ShowHome_();
        });
      },
      [this, virtualLevel](const std::string& why) {
        // The screen that was up stays usable; from the entry load that is
        // the home screen, whose Start tries again.
        MyLog::Warn("关卡加载失败: level " + std::to_string(virtualLevel) + ": " + why);
        common::GameData::HideLoading();
        Toast("关卡加载失败,请重试!");
        if (cur_ == m_Empty.get()) cur_->ChangeState(m_Home.get());
        m_LoadFailed = true;
      });
}

void QOMBINav::ShowHome_() {
  if (cur_) cur_->ChangeState(m_Home.get());
}

void QOMBINav::ShowGame() {
  if (!cur_) return;
  // After a failed load the home screen's start loads the level again.
  if (m_LoadFailed || !GameV2::GetPlayer()) {
    m_LoadFailed = false;
    QOMBIData* d = app_->m_QOMBIData;
    LoadLevel(d ? d->QOMBIVirtualLevel : 1, true);
    return;
  }
  cur_->ChangeState(m_Gaming.get());
}
void QOMBINav::ShowWin() {
  if (cur_) cur_->ChangeState(m_Win.get());
}
void QOMBINav::ShowFail() {
  if (cur_) cur_->ChangeState(m_Fail.get());
}

}  // namespace qombi
