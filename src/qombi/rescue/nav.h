#pragma once
// The rescue navigator: home, gaming, win and fail sub-states over one
// instantiated game root.
#include <memory>
#include <string>

#include "common/fsm.h"
#include "engine/object.h"
#include "qombi/app.h"

namespace qombi {

namespace rescue {
class GameV2;
}

class QOMBINav;

class QOMBISubState : public QOMBIStateBase {
 public:
  QOMBISubState(QOMBINav* nav, const char* name);
  QOMBINav* nav_;
  engine::Ref<engine::GameObject> m_Obj;
};

class QOMBIHomeState : public QOMBISubState {
 public:
  explicit QOMBIHomeState(QOMBINav* nav) : QOMBISubState(nav, "home") {}
  void OnEnter() override;
  void OnExit() override;
};

class QOMBIGamingState : public QOMBISubState {
 public:
  explicit QOMBIGamingState(QOMBINav* nav) : QOMBISubState(nav, "gaming") {}
  void OnEnter() override;
  void OnExit() override {}
};

class QOMBIWinState : public QOMBISubState {
 public:
  explicit QOMBIWinState(QOMBINav* nav) : QOMBISubState(nav, "win") {}
  void OnEnter() override;
  void OnExit() override;
};

class QOMBIFailState : public QOMBISubState {
 public:
  explicit QOMBIFailState(QOMBINav* nav) : QOMBISubState(nav, "fail") {}
  void OnEnter() override;
  void OnExit() override;
};

class QOMBINav : public QOMBIStateBase, public common::IFSM {
 public:
  explicit QOMBINav(QOMBIApp* app);
  ~QOMBINav() override;
  QOMBIApp* app_;
  std::unique_ptr<QOMBIHomeState> m_Home;
  std::unique_ptr<QOMBIWinState> m_Win;
  std::unique_ptr<QOMBIFailState> m_Fail;
  std::unique_ptr<QOMBIGamingState> m_Gaming;
  std::unique_ptr<common::EmptyState> m_Empty;
  engine::Ref<engine::GameObject> m_ObjGame;

  void OnEnter() override;
  void OnExit() override;
  common::FSMState* CurState() const override { return cur_; }
  void SetCurState(common::FSMState* s) override { cur_ = s; }
  std::string SubStateName() const;

  void ShowHome();
  void ShowGame();
  void ShowWin();
  void ShowFail();
  void LoadLevel(int virtualLevel, bool autoStart);
  bool IsHomeWrap() const { return cur_ == m_Home.get(); }
  engine::Transform* GetObjGameTransform() const { return m_ObjGame ? &m_ObjGame->transform() : nullptr; }
  rescue::GameV2* GameRef() const;
  // Unlock dialogs opened by the gaming state (once per unlock).
  int m_UnlockDialogCount = 0;
  bool m_LoadFailed = false;

 private:
  void ShowHome_();
  common::FSMState* cur_ = nullptr;
};

}  // namespace qombi
