#pragma once
// The run game's navigator: a state of the app's machine that is itself a
// machine of home, gaming, win and fail over one instantiated run template.
#include <memory>
#include <string>

#include "common/fsm.h"
#include "engine/object.h"
#include "qombi/app.h"

namespace qombi {

namespace run {
class RunGame;
}

class RunGameNav;

class RunGameSubState : public QOMBIStateBase {
 public:
  RunGameSubState(RunGameNav* nav, const char* name);
  RunGameNav* nav_;
  engine::Ref<engine::GameObject> m_Obj;
  // Instantiates the screen template under the app's canvas.
  void SpawnScreen(const engine::AssetRef<engine::Template>& t);
  void DestroyScreen();
};

class RunGameHomeState : public RunGameSubState {
 public:
  explicit RunGameHomeState(RunGameNav* nav) : RunGameSubState(nav, "home") {}
  void OnEnter() override;
  void OnExit() override { DestroyScreen(); }
};
class RunGameGamingState : public RunGameSubState {
 public:
  explicit RunGameGamingState(RunGameNav* nav) : RunGameSubState(nav, "gaming") {}
  void OnEnter() override;
  void OnExit() override {}
};
class RunGameWinState : public RunGameSubState {
 public:
  explicit RunGameWinState(RunGameNav* nav) : RunGameSubState(nav, "win") {}
  void OnEnter() override;
  void OnExit() override { DestroyScreen(); }
};
class RunGameFailState : public RunGameSubState {
 public:
  explicit RunGameFailState(RunGameNav* nav) : RunGameSubState(nav, "fail") {}
  void OnEnter() override;
  void OnExit() override { DestroyScreen(); }
};

class RunGameNav : public QOMBIStateBase, public common::IFSM {
 public:
  explicit RunGameNav(QOMBIApp* app);
  ~RunGameNav() override;
  QOMBIApp* app_;
  std::unique_ptr<RunGameHomeState> m_HomeState;
  std::unique_ptr<RunGameGamingState> m_GamingState;
  std::unique_ptr<RunGameWinState> m_WinState;
  std::unique_ptr<RunGameFailState> m_FailState;
  std::unique_ptr<common::EmptyState> m_EmptyState;
  engine::Ref<engine::GameObject> m_ObjGame;
  run::RunGame* m_RunGame = nullptr;

  void OnEnter() override;
  void OnExit() override;
  common::FSMState* CurState() const override { return cur_; }
  void SetCurState(common::FSMState* s) override { cur_ = s; }
  std::string SubStateName() const;
  run::RunGame* GameRef() const { return m_RunGame; }

  void InitCameraParam();
  void ShowHome();
  void ShowGame();
  void ShowWin();
  void ShowFail();
  void LoadLevel(int vLevel, bool autoStart);
  // A level that failed to load: from the entry load the run home opens,
  // whose play tries again; any other screen stays up.
  void LoadFailed();
  engine::Transform* GetObjGameTransform() const { return m_ObjGame ? &m_ObjGame->transform() : nullptr; }

 private:
  common::FSMState* cur_ = nullptr;
};

}  // namespace qombi
