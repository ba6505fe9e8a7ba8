#pragma once
// The Ferrule scene's root: the save record, the resource table, the sound
// manager and the three-state machine (home, game, skin shop).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base_data.h"
#include "common/clip_cache.h"
#include "common/fsm.h"
#include "common/sound_switch.h"
#include "engine/audio/audio.h"
#include "engine/reflect.h"
#include "engine/template.h"

namespace ferrule {

class Game;

// Leaves the game for the launcher.
void GoHome();
// A short notice over the current screen (also logged).
void Toast(const std::string& text);

class FerrulePsData : public common::BaseData {
  ENGINE_TYPE(FerrulePsData)
 public:
  // These strings name the values in players' stored settings; changing one orphans what was saved
  // under it.
  static constexpr const char* Pref_VirtualLevel = "ferrule_virtual_level";
  static constexpr const char* Pref_FerruleSkinIndex = "ferrule_skinIdx";
  static constexpr const char* Pref_BgSkinIndex = "ferrule_bgSkinIdx";
  static constexpr const char* Pref_BaseSkinIndex = "ferrule_baseSkinIdx";
  static constexpr const char* Pref_FerruleSkinLst = "ferrule_skinlst";
  static constexpr const char* Pref_BgSkinLst = "ferrule_bgSkinlst";
  static constexpr const char* Pref_BaseSkinLst = "ferrule_baseSkinlst";
  // The same value as kMaxLevel in board.h, which is the one the level mapping uses; change both
  // together.
  static constexpr int MaxLevel = 1000;
  // These numbers are saved inside the lists, so renumbering them changes the meaning of old
  // saves. LoadSkinList accepts 0 to 2 and would reset a list holding a fourth state.
  static constexpr int kLocked = 0;
  static constexpr int kUnlockNotUse = 1;
  static constexpr int kUsing = 2;
  // LoadSkinList falls back on this without checking it again, so it must itself have six entries
  // and a single 2.
  static constexpr const char* kDefaultSkinLst = "2,0,0,0,0,0";

  // Progress, which may pass MaxLevel: 1001 plays shipped level 1.
  int m_VirtualLevel = 1;
  int FerruleSkinIdx = 0;
  int BgSkinIdx = 0;
  int BaseSkinIdx = 0;
  std::vector<int> FerruleSkinLst;
  std::vector<int> BgSkinLst;
  std::vector<int> BaseSkinLst;
  // While set, each Load wipes the stored keys first. Save does not write it.
  bool m_ClearData = false;

  // Changes the field without a range check and does not store it; Save does that.
  void SetVirtualLevel(int v) { m_VirtualLevel = v; }
  int GetVirtualLevel() const { return m_VirtualLevel; }
  static int CalculateRealLevel(int v);
  static void ClearData();

  void Load() override;
  void Save() override;
  // The level and the skins owned: both are won or paid for.
  void DurableValues(std::vector<int>& out) const override {
    out.push_back(m_VirtualLevel);
    for (const auto* l : {&FerruleSkinLst, &BgSkinLst, &BaseSkinLst}) out.insert(out.end(), l->begin(), l->end());
  }
};

class FerrulerRes : public engine::Component {
  ENGINE_TYPE(FerrulerRes)
 public:
  engine::AssetRef<engine::Template> pf_Home, pf_Game, pf_Win, pf_Skin, pf_SettingDialog, pf_FreeCoin,
      pf_PauseDialog;
};

class FerruleSoundMgr : public engine::Component {
  ENGINE_TYPE(FerruleSoundMgr)
 public:
  engine::AudioSource* m_MusicPlayer = nullptr;
  engine::AudioSource* m_SoundPlayer = nullptr;
  // Clip keys, loaded when first played: a missing clip is logged once and
  // the game plays on silently.
  std::string m_FxBtn, m_FxWin, m_FxDown, m_FxUp, m_FxMove, m_FxMoveEnd, m_Music;

  void Start() override { UpdateMusicState(); }
  void PlaySound(const std::string& ac, float volumn = 1);
  // The music follows the sound switch when it is flipped outside the settings screen (the M key).
  common::SoundSwitch::Follower m_SoundFollower{[this] { UpdateMusicState(); }};
  void BtnSound() { PlaySound(m_FxBtn); }
  void WinSound() { PlaySound(m_FxWin); }
  void DownSound() { PlaySound(m_FxDown); }
  void UpSound() { PlaySound(m_FxUp); }
  void MoveSound() { PlaySound(m_FxMove); }
  void MoveEndSound() { PlaySound(m_FxMoveEnd); }
  void UpdateMusicState();
  // Counts what was played, for scripts.
  int m_Played = 0;

 private:
  common::ClipCache clips_{"FerruleSoundMgr"};
};

class FerruleState : public common::FSMState {
 public:
  FerruleState(common::IFSM* fsm, const char* name) : FSMState(fsm), m_Name(name) {}
  engine::Ref<engine::GameObject> m_Obj;
  // Kept as a plain pointer, so pass a literal or another string that outlives the state.
  const char* m_Name;
};

class HomeState;
class GameState;
class SkinState;

class FerruleApp : public engine::Component, public common::IFSM {
  ENGINE_TYPE(FerruleApp)
 public:
  static FerruleApp* instance;
  FerrulerRes* m_FerrulerRes = nullptr;
  FerrulePsData* m_FerrulerData = nullptr;
  FerruleSoundMgr* m_FerruleSoundMgr = nullptr;
  // Where screens and dialogs are put (a canvas under the app).
  engine::Transform* m_tUiRoot = nullptr;

  // Null until Start, which is why GetGameInstance checks first.
  std::unique_ptr<HomeState> m_HomeState;
  std::unique_ptr<GameState> m_GameState;
  std::unique_ptr<SkinState> m_SkinState;

  FerruleApp();
  ~FerruleApp() override;

  static FerrulePsData* FerruleData() { return instance ? instance->m_FerrulerData : nullptr; }
  static FerrulerRes* Res() { return instance ? instance->m_FerrulerRes : nullptr; }
  static FerruleSoundMgr* SoundMgr() { return instance ? instance->m_FerruleSoundMgr : nullptr; }

  common::FSMState* CurState() const override { return cur_; }
  void SetCurState(common::FSMState* s) override { cur_ = s; }
  std::string CurStateName() const;

  void GotoHome();
  void GotoSkin();
  void StartGame(int level);
  Game* GetGameInstance() const;

  // The dialog stack of the scene: a dialog is a child of the UI root, the
  // topmost the last opened.
  engine::GameObject* ShowDialog(const engine::AssetRef<engine::Template>& t);
  void CloseDialog();
  // That dialog only, if it is still open.
  void CloseDialog(engine::GameObject* dialog);
  int DialogCount() const;
  // Saves the Ferrule record, then the global record: called when a
  // purchase or a paid-for extra has just changed them.
  static void SaveRecords();

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  engine::GameObject* Spawn(const engine::AssetRef<engine::Template>& t, engine::Transform* parent);

 private:
  // Not owned. Null until the machine starts, and Update and the screen changes do nothing until
  // then.
  common::FSMState* cur_ = nullptr;
  // Oldest first, used when there is no DialogMgr; entries may outlive their dialogs.
  std::vector<engine::Ref<engine::GameObject>> dialogs_;
};

class HomeState : public FerruleState {
 public:
  explicit HomeState(FerruleApp* app) : FerruleState(app, "home"), app_(app) {}
  void OnEnter() override;
  void OnExit() override;
  FerruleApp* app_;
};

class GameState : public FerruleState {
 public:
  explicit GameState(FerruleApp* app) : FerruleState(app, "game"), app_(app) {}
  void OnEnter() override;
  void OnExit() override;
  Game* GetGame() const;
  engine::Ref<Game> m_Game;
  FerruleApp* app_;
};

class SkinState : public FerruleState {
 public:
  explicit SkinState(FerruleApp* app) : FerruleState(app, "skin"), app_(app) {}
  void OnEnter() override;
  void OnExit() override;
  FerruleApp* app_;
};

}  // namespace ferrule
