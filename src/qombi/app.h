#pragma once
// The QOMBI scene's root: the save data, the resource table, the sound
// manager, the camera and light, and the top-level state machine (rescue
// navigator, skin screen, run-game navigator).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/clip_cache.h"
#include "common/fsm.h"
#include "engine/audio/audio.h"
#include "engine/reflect.h"
#include "engine/template.h"
#include "engine/ui/sprite.h"
#include "qombi/rescue/qombi_data.h"

namespace engine {
class Camera;
class Light;
}  // namespace engine

namespace qombi {

namespace rescue {
class GameV2;
}

class QOMBIRes : public engine::Component {
  ENGINE_TYPE(QOMBIRes)
 public:
  using T = engine::AssetRef<engine::Template>;
  T pf_ropeNode, pf_brickEffet_vert, pf_brickEffet_hor, pf_brickSpring, pf_boomEffect, pf_fallingRope, pf_bullet_1,
      pf_bullet_2, pf_bullet_knife, pf_grenade, pf_CannoBullet, pf_win, pf_fail, pf_home, pf_qombGame, pf_Skin,
      pf_levelDialog, pf_settingDialog, pf_CoinDialog, pf_RGUnlockDialog, pf_flyingKnife;
  std::vector<T> m_PlayerSkinLst;
  T pf_SkinItem, pf_LeftPs, pf_RightPs, pf_RunGame, pf_RunGameHome, pf_RunGameWin, pf_RunGameFail,
      pf_RunGameLevelDialog;
  std::vector<T> pf_DecoLst;
  // The skin shop's portraits (one per hero skin) and its item sprites.
  using S = engine::AssetRef<engine::Sprite>;
  std::vector<S> m_RoleLst;
  S m_SpUnlockBg, m_SpLockedBg, m_SpRedBg, m_SpGreenBg, m_SpUnselected, m_SpSelected;
  // The skip-level dialog the in-game top bar opens.
  T pf_SkipDialog;
};

class QOMBISoundMgr : public engine::Component {
  ENGINE_TYPE(QOMBISoundMgr)
 public:
  engine::AudioSource* m_SoundPlayer = nullptr;
  engine::AudioSource* m_MusicPlayer = nullptr;
  // Clip keys, loaded when first played; a missing clip is logged once.
  std::string m_AcBtn, m_AcFail1, m_AcWin, m_AcSlice, m_AcPlayerDied, m_AcCanno, m_AcGun, m_AcSpring, m_AcBomb,
      m_AcBear, m_Music;
  int m_Played = 0;

  void Start() override { UpdateMusicState(); }
  void PlaySound(const std::string& clip);
  void BtnSound() { PlaySound(m_AcBtn); }
  void PlayFailSound() { PlaySound(m_AcFail1); }
  void PlaySliceSound() { PlaySound(m_AcSlice); }
  void PlayWinSound() { PlaySound(m_AcWin); }
  void PlayPlayerDiedSound() { PlaySound(m_AcPlayerDied); }
  void PlayCannoSound() { PlaySound(m_AcCanno); }
  void PlayGunSound() { PlaySound(m_AcGun); }
  void PlaySpringSound() { PlaySound(m_AcSpring); }
  void PlayBombSound() { PlaySound(m_AcBomb); }
  void PlayBearSound() { PlaySound(m_AcBear); }
  void UpdateMusicState();

 private:
  common::ClipCache clips_{"QOMBISoundMgr"};
};

class QOMBIApp;

class QOMBINav;

class QOMBIStateBase : public common::FSMState {
 public:
  QOMBIStateBase(common::IFSM* owner, const char* name) : FSMState(owner), m_Name(name) {}
  const char* m_Name;
};

// The skin screen (its template comes with the screens issue).
class SkinState : public QOMBIStateBase {
 public:
  explicit SkinState(QOMBIApp* app);
  void OnEnter() override;
  void OnExit() override;
  QOMBIApp* app_;
  engine::Ref<engine::GameObject> m_Obj;
};

// The run game's navigator (qombi/run/nav.h).
class RunGameNav;

class QOMBIApp : public engine::Component, public common::IFSM {
  ENGINE_TYPE(QOMBIApp)
 public:
  static QOMBIApp* instance;
  QOMBISoundMgr* m_QOMBISoundMgr = nullptr;
  QOMBIRes* m_QOMBIRes = nullptr;
  QOMBIData* m_QOMBIData = nullptr;
  engine::Camera* m_MainCamera = nullptr;
  engine::Light* m_Light = nullptr;
  // The canvas the screens go under.
  engine::Transform* m_tUiRoot = nullptr;
  std::unique_ptr<QOMBINav> m_QOMBIStateNav;
  std::unique_ptr<SkinState> m_SkinState;
  std::unique_ptr<RunGameNav> m_RunGameStateNav;

  QOMBIApp();
  ~QOMBIApp() override;

  static QOMBIData* Data() { return instance ? instance->m_QOMBIData : nullptr; }
  static QOMBIRes* Res() { return instance ? instance->m_QOMBIRes : nullptr; }
  static QOMBISoundMgr* SoundMgr() { return instance ? instance->m_QOMBISoundMgr : nullptr; }
  QOMBINav* GetQOMBINav() const { return m_QOMBIStateNav.get(); }
  RunGameNav* GetRunGameNav() const { return m_RunGameStateNav.get(); }

  common::FSMState* CurState() const override { return cur_; }
  void SetCurState(common::FSMState* s) override { cur_ = s; }
  std::string CurStateName() const;

  void ShowSkin();
  void ShowMainHome();
  void ShowRunGame();
  void Go();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  // Instantiates a template under the app (or under parent); logs and
  // returns null when it cannot.
  engine::GameObject* Spawn(const engine::AssetRef<engine::Template>& t, engine::Transform* parent = nullptr);

 private:
  common::FSMState* cur_ = nullptr;
};

// A toast over the current screen (the shell's toast when the launcher's is
// up, else one of the scene's own).
void Toast(const std::string& text);

}  // namespace qombi
