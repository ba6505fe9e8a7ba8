#pragma once
// The four screens every grid game ends or interrupts a level with: the win
// layer with the multiplier needle, the skip dialog, the pause dialog and
// the coin-pickup dialog. Each is written once as a class template over a
// small kit type of the game (its controller slot, base coin, report key,
// replay skin rule, whether it loads the next level ahead, and the names its
// classes are registered under); the games' classes are the instances at
// the bottom (LetPopWin, PopcanSkipDialog, ...). The screens speak to the
// game only through ILevelGame (level_kit.h), so they run before, and
// without, the game's own code.
//
// The win layer is the controller's own child (the next StartLevel destroys
// it); the three dialogs live under DialogMgr, which survives scene loads,
// so a dialog that leaves the scene closes itself first.
#include <string>

#include "common/coin_anim.h"
#include "common/game_data.h"
#include "common/img_arrow.h"
#include "common/level_kit.h"
#include "common/my_android.h"
#include "common/my_log.h"
#include "engine/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace common {

// What the screens do outside the game: kept out of the templates so the
// header stays small and the shell's calls sit in one place.
namespace level_kit {
inline constexpr float kVideoGuard = 0.7f;    // a video button ignores taps this long after a request
inline constexpr float kCoinCountSeconds = 1.5f;
inline constexpr float kSmallphoneNextShift = 40;
inline constexpr int kSkipCost = 200;
inline constexpr int kPickupCoins = 25;

// The controller of the game, or null with an error line naming the screen.
ILevelGame* GameOf(LevelGameKey key, const char* screen);
// The real level a cached game loads for a virtual level: levels past the
// game's period wrap onto 1..period, a multiple of it being the last.
int WrapLevel(int vLevel, int period);
void PrepareDialog(engine::Transform* content);  // scale 0 when created
void PopIn(engine::Transform* content);          // to 1 over 0.3 s, out-back
void CloseDialog();                              // the topmost, through DialogMgr
void CloseDialog(engine::GameObject* dialog);     // that one, if it is still open
// Saves the game's record, then the global record (a purchase just changed them).
void SaveRecords(ILevelGame* game);
void NaviHome();
void CoinToast(int count);
// Sets the flag now and clears it after the guard time (a routine of host).
void GuardVideo(engine::Component* host, bool* flag);
void SetActive(engine::GameObject* obj, bool on);
// Shows a level screen's button and fades it in over `seconds` as a whole
// (its own colours, its label and icons), through a canvas group on it.
void FadeInButton(engine::GameObject* button, float seconds);
// Hides the button at once, stopping a fade that still runs.
void HideButton(engine::GameObject* button);
void SetText(engine::Text* text, const std::string& s);

// Win layer steps that do not depend on the game.
void WinCreated(CoinAnim* coinAnim, engine::Transform* content);
// One more level passed, the pop-in and the take-coins button's pulse.
void WinStarted(engine::Transform* content, engine::Transform* btnGet);
// Small phones (GameData.Smallphone) lift the next button clear of the banner.
void ShiftForSmallphone(engine::GameObject* btnNext);
void PlayWinCoins(engine::Component* host, engine::Text* lbCoin, int from, int to, CoinAnim* coinAnim,
                  engine::Transform* iconCoin, std::function<void()> arrived);
// The next-level advert when GameData says so; then the counter restarts.
void MaybeShowNextLevelAd();
engine::GameObject* ShowDialog(const char* templateKey);
}  // namespace level_kit

// ---------------------------------------------------------------- win layer

template <class Kit>
class LevelWin : public engine::Component {
  ENGINE_TYPE(LevelWin)
 public:
  static constexpr int BaseCoin = Kit::BaseCoin;

  int m_AdTime = 0;  // the multiplier won by the video; 0 until then
  engine::Transform* m_tContent = nullptr;
  engine::Text* m_lbCoin = nullptr;
  engine::Text* m_lbAwardCoin = nullptr;
  ImgArrow* m_ImgArrow = nullptr;
  engine::Button* m_BtnAdTime = nullptr;
  engine::Transform* m_RTIconCoin = nullptr;
  CoinAnim* m_CoinAnim = nullptr;
  engine::GameObject* m_ObjBtnNext = nullptr;
  engine::Transform* m_tBtnGet = nullptr;
  engine::Text* m_lbExtraCoin = nullptr;
  bool m_Animing = false;
  bool m_ReqingVideo = false;

  int CalAwardCoin() const {
    ILevelGame* g = LevelGames::Get(Kit::kGame);
    return m_AdTime * BaseCoin + BaseCoin + (g ? g->StageBonusCoin() : 0);
  }

  void Btn_Next() {
    if (m_Animing) return;
    level_kit::SetActive(m_ObjBtnNext, false);
    if (ILevelGame* g = Game()) g->PlayCoinSound();
    m_Animing = true;
    int old = GameData::Coin();
    int now = GameData::AddCoin(CalAwardCoin());
    engine::Ref<LevelWin> self(this);
    level_kit::PlayWinCoins(this, m_lbCoin, old, now, m_CoinAnim, m_RTIconCoin, [self] {
      LevelWin* w = self.get();
      if (!w) return;
      level_kit::MaybeShowNextLevelAd();
      w->m_Animing = false;
      level_kit::SetText(w->m_lbCoin, std::to_string(GameData::Coin()));
      // Starting the level destroys this layer: nothing of it is touched after.
      if (ILevelGame* g = w->Game()) g->StartLevel(g->RecordVirtualLevel(), -1);
    });
  }

  void Btn_Stop() {
    ILevelGame* g = Game();
    if (g) g->PlayBtnSound();
    if (m_Animing || m_ReqingVideo) return;
    level_kit::GuardVideo(this, &m_ReqingVideo);
    engine::Ref<LevelWin> self(this);
    MyAndroid::PlayVideoAd("commin_win", [self] {
      if (LevelWin* w = self.get()) w->OnVideoWatched();
    });
  }

  void Btn_Home() {
    if (m_Animing) return;
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    level_kit::NaviHome();
  }

  void OnCreate() override { level_kit::WinCreated(m_CoinAnim, m_tContent); }

  void Start() override {
    level_kit::WinStarted(m_tContent, m_tBtnGet);
    ILevelGame* g = Game();
    int v = g ? g->CurLevel() : 0;
    if (g) {
      g->SetRecordVirtualLevel(v + 1);
      g->SaveRecord();
    }
    if (GlobalPsData* gd = GameData::GlobalData()) gd->SaveData();
    MyAndroid::Report(Kit::kPassLevelReport, std::to_string(v));
    level_kit::SetText(m_lbAwardCoin, "+" + std::to_string(CalAwardCoin()));
    level_kit::SetText(m_lbCoin, std::to_string(GameData::Coin()));
    level_kit::ShiftForSmallphone(m_ObjBtnNext);
    MyAndroid::ShowDialogAd();
    MyAndroid::LogPassLevelCount();
    if constexpr (Kit::kCachePeriod > 0) {
      if (g) g->CacheLevel(level_kit::WrapLevel(v + 1, Kit::kCachePeriod));
    }
  }

  void Update() override {
    if (!m_ImgArrow || m_ImgArrow->Stoped()) return;
    level_kit::SetText(m_lbExtraCoin, "+" + std::to_string(m_ImgArrow->GetCurTimes() * BaseCoin));
  }

  void OnDestroy() override { MyAndroid::HideDialogAd(); }

 private:
  ILevelGame* Game() const { return level_kit::GameOf(Kit::kGame, Kit::kWinName); }

  void OnVideoWatched() {
    if (m_AdTime != 0) return;  // the multiplier is won once per layer
    MyAndroid::Report("video_coins");
    m_AdTime = m_ImgArrow ? m_ImgArrow->Stop() : 2;
    MyLog::Info("停在了 " + std::to_string(m_AdTime) + " 倍.");
    level_kit::SetText(m_lbAwardCoin, "+" + std::to_string(CalAwardCoin()));
    if (m_BtnAdTime) m_BtnAdTime->gameObject()->SetActive(false);
  }
};

template <class Kit>
const engine::TypeInfo& LevelWin<Kit>::StaticType() {
  static engine::TypeInfo* info = [] {
    auto* i = engine::detail::NewTypeInfo<LevelWin>(Kit::kWinName, nullptr);
    engine::TypeBuilder<LevelWin> b(*i);
    Reflect(b);
    engine::TypeRegistry::Get().Add(i);
    return i;
  }();
  return *info;
}

template <class Kit>
void LevelWin<Kit>::Reflect(engine::TypeBuilder<LevelWin>& t) {
  t.Field("m_AdTime", &LevelWin::m_AdTime)
      .Field("m_tContent", &LevelWin::m_tContent)
      .Field("m_lbCoin", &LevelWin::m_lbCoin)
      .Field("m_lbAwardCoin", &LevelWin::m_lbAwardCoin)
      .Field("m_ImgArrow", &LevelWin::m_ImgArrow)
      .Field("m_BtnAdTime", &LevelWin::m_BtnAdTime)
      .Field("m_RTIconCoin", &LevelWin::m_RTIconCoin)
      .Field("m_CoinAnim", &LevelWin::m_CoinAnim)
      .Field("m_ObjBtnNext", &LevelWin::m_ObjBtnNext)
      .Field("m_tBtnGet", &LevelWin::m_tBtnGet)
      .Field("m_lbExtraCoin", &LevelWin::m_lbExtraCoin)
      .Field("m_Animing", &LevelWin::m_Animing)
      .Field("m_ReqingVideo", &LevelWin::m_ReqingVideo)
      .Property("AwardCoin", &LevelWin::CalAwardCoin)
      .Handler("Btn_Next", &LevelWin::Btn_Next)
      .Handler("Btn_Stop", &LevelWin::Btn_Stop)
      .Handler("Btn_Home", &LevelWin::Btn_Home);
}

// -------------------------------------------------------------- skip dialog

template <class Kit>
class LevelSkipDialog : public engine::Component {
  ENGINE_TYPE(LevelSkipDialog)
 public:
  static constexpr int kSpendCount = level_kit::kSkipCost;

  engine::Transform* m_tContent = nullptr;
  engine::Button* m_BtnCoin = nullptr;
  std::string m_GrayMaterial = "grey";
  bool m_ReqingVideo = false;
  bool m_SkipSuccess = false;

  void Btn_Close() {
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    level_kit::CloseDialog();
  }

  void Btn_CoinSkip() {
    MyAndroid::Report("coins_skip_level");
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    if (GameData::Coin() >= kSpendCount) {
      m_SkipSuccess = true;
      GameData::UseCoin(kSpendCount);
      Skip();
    }
    level_kit::CloseDialog();
  }

  void Btn_VideoSkip() {
    if (m_ReqingVideo) return;
    level_kit::GuardVideo(this, &m_ReqingVideo);
    engine::Ref<LevelSkipDialog> self(this);
    MyAndroid::PlayVideoAd("skip", [self] {
      LevelSkipDialog* d = self.get();
      if (!d) return;
      d->m_SkipSuccess = true;
      MyAndroid::Report("video_skip_level");
      if (ILevelGame* g = d->Game()) g->PlayBtnSound();
      d->Skip();
      // The reward may come late: close this dialog, not whatever is on top now.
      level_kit::CloseDialog(d->gameObject());
    });
  }

  // To the level after the one played. The skip is paid for, so the level
  // and the coin balance are saved at once: a kill or a trip home right
  // after must not give the level back or lose the coins.
  void Skip() {
    ILevelGame* g = Game();
    if (!g) return;
    int next = g->CurLevel() + 1;
    g->SetRecordVirtualLevel(next);
    level_kit::SaveRecords(g);
    g->StartLevel(next, -1);
  }

  void OnCreate() override { level_kit::PrepareDialog(m_tContent); }

  void Start() override {
    level_kit::PopIn(m_tContent);
    if (m_BtnCoin) {
      bool enough = GameData::Coin() >= kSpendCount;
      m_BtnCoin->SetInteractable(enough);
      if (auto* img = m_BtnCoin->gameObject()->template GetComponent<engine::Graphic>())
        img->material = enough ? std::string() : m_GrayMaterial;
    }
    MyAndroid::ShowDialogAd();
  }

  void OnDestroy() override {
    MyAndroid::HideDialogAd();
    // After a skip the new level's start decides about the banner.
    if (!m_SkipSuccess) MyAndroid::ShowBanner();
  }

 private:
  ILevelGame* Game() const { return level_kit::GameOf(Kit::kGame, Kit::kSkipName); }
};

template <class Kit>
const engine::TypeInfo& LevelSkipDialog<Kit>::StaticType() {
  static engine::TypeInfo* info = [] {
    auto* i = engine::detail::NewTypeInfo<LevelSkipDialog>(Kit::kSkipName, nullptr);
    engine::TypeBuilder<LevelSkipDialog> b(*i);
    Reflect(b);
    engine::TypeRegistry::Get().Add(i);
    return i;
  }();
  return *info;
}

template <class Kit>
void LevelSkipDialog<Kit>::Reflect(engine::TypeBuilder<LevelSkipDialog>& t) {
  t.Field("m_tContent", &LevelSkipDialog::m_tContent)
      .Field("m_BtnCoin", &LevelSkipDialog::m_BtnCoin)
      .Field("m_GrayMaterial", &LevelSkipDialog::m_GrayMaterial)
      .Field("m_ReqingVideo", &LevelSkipDialog::m_ReqingVideo)
      .Field("m_SkipSuccess", &LevelSkipDialog::m_SkipSuccess)
      .Handler("Btn_Close", &LevelSkipDialog::Btn_Close)
      .Handler("Btn_CoinSkip", &LevelSkipDialog::Btn_CoinSkip)
      .Handler("Btn_VideoSkip", &LevelSkipDialog::Btn_VideoSkip)
      .Handler("Skip", &LevelSkipDialog::Skip);
}

// ------------------------------------------------------------- pause dialog

template <class Kit>
class LevelPauseDialog : public engine::Component {
  ENGINE_TYPE(LevelPauseDialog)
 public:
  engine::Transform* m_tContent = nullptr;
  engine::Toggle* m_TgSound = nullptr;
  engine::GameObject* m_ObjDisSoundImg = nullptr;
  engine::Toggle* m_TgVibrate = nullptr;
  engine::GameObject* m_ObjDisVibrateImg = nullptr;
  // Replay restarts the level; its start decides about the banner (no
  // banner when the refresh advert was asked for).
  bool m_Replayed = false;

  void Btn_Continue() {
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    level_kit::CloseDialog();
  }

  void Btn_Home() {
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    level_kit::CloseDialog();
    level_kit::NaviHome();
  }

  void Btn_Replay() {
    MyAndroid::Report("refresh_game");
    ILevelGame* g = Game();
    if (g) g->PlayBtnSound();
    m_Replayed = true;
    level_kit::CloseDialog();
    if (GameData::instance) GameData::instance->ShowRefreshAd();
    if (g) g->StartLevel(g->CurLevel(), Kit::kReplayKeepsSkin ? g->SkinIdx() : -1);
  }

  // The toggles call these when they change; the click sounds under the old switch.
  void Btn_Sound() {
    ILevelGame* g = Game();
    if (g) g->PlayBtnSound();
    bool on = m_TgSound && m_TgSound->isOn;
    level_kit::SetActive(m_ObjDisSoundImg, !on);
    if (GlobalPsData* gd = GameData::GlobalData()) gd->SetSoundState(on);
    if (g) g->UpdateMusicState();
  }

  void Btn_Vibrate() {
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    bool on = m_TgVibrate && m_TgVibrate->isOn;
    level_kit::SetActive(m_ObjDisVibrateImg, !on);
    if (GlobalPsData* gd = GameData::GlobalData()) gd->SetVibrateState(on);
  }

  void OnCreate() override { level_kit::PrepareDialog(m_tContent); }

  void Start() override {
    level_kit::PopIn(m_tContent);
    GlobalPsData* gd = GameData::GlobalData();
    bool sound = !gd || gd->SoundEnable();
    bool vibrate = !gd || gd->VibrateEnable();
    if (m_TgSound) m_TgSound->SetIsOnWithoutNotify(sound);
    level_kit::SetActive(m_ObjDisSoundImg, !sound);
    if (m_TgVibrate) m_TgVibrate->SetIsOnWithoutNotify(vibrate);
    level_kit::SetActive(m_ObjDisVibrateImg, !vibrate);
    MyAndroid::ShowDialogAd();
  }

  void OnDestroy() override {
    MyAndroid::HideDialogAd();
    if (!m_Replayed) MyAndroid::ShowBanner();
  }

 private:
  ILevelGame* Game() const { return level_kit::GameOf(Kit::kGame, Kit::kPauseName); }
};

template <class Kit>
const engine::TypeInfo& LevelPauseDialog<Kit>::StaticType() {
  static engine::TypeInfo* info = [] {
    auto* i = engine::detail::NewTypeInfo<LevelPauseDialog>(Kit::kPauseName, nullptr);
    engine::TypeBuilder<LevelPauseDialog> b(*i);
    Reflect(b);
    engine::TypeRegistry::Get().Add(i);
    return i;
  }();
  return *info;
}

template <class Kit>
void LevelPauseDialog<Kit>::Reflect(engine::TypeBuilder<LevelPauseDialog>& t) {
  t.Field("m_tContent", &LevelPauseDialog::m_tContent)
      .Field("m_TgSound", &LevelPauseDialog::m_TgSound)
      .Field("m_ObjDisSoundImg", &LevelPauseDialog::m_ObjDisSoundImg)
      .Field("m_TgVibrate", &LevelPauseDialog::m_TgVibrate)
      .Field("m_ObjDisVibrateImg", &LevelPauseDialog::m_ObjDisVibrateImg)
      .Field("m_Replayed", &LevelPauseDialog::m_Replayed)
      .Handler("Btn_Continue", &LevelPauseDialog::Btn_Continue)
      .Handler("Btn_Home", &LevelPauseDialog::Btn_Home)
      .Handler("Btn_Replay", &LevelPauseDialog::Btn_Replay)
      .Handler("Btn_Sound", &LevelPauseDialog::Btn_Sound)
      .Handler("Btn_Vibrate", &LevelPauseDialog::Btn_Vibrate);
}

// ------------------------------------------------------- coin-pickup dialog

template <class Kit>
class LevelCoin3dDialog : public engine::Component {
  ENGINE_TYPE(LevelCoin3dDialog)
 public:
  static constexpr int kAwardCount = level_kit::kPickupCoins;

  engine::Transform* m_tContent = nullptr;

  void Btn_Close() {
    if (ILevelGame* g = Game()) g->PlayBtnSound();
    level_kit::CloseDialog();
  }

  void Btn_Free() {
    if (ILevelGame* g = Game()) g->PlayCoinSound();
    level_kit::CoinToast(kAwardCount);
    GameData::AddCoin(kAwardCount);
    level_kit::CloseDialog();
  }

  void OnCreate() override { level_kit::PrepareDialog(m_tContent); }
  void Start() override {
    level_kit::PopIn(m_tContent);
    MyAndroid::ShowDialogAd();
  }
  void OnDestroy() override {
    MyAndroid::HideDialogAd();
    MyAndroid::ShowBanner();
  }

 private:
  ILevelGame* Game() const { return level_kit::GameOf(Kit::kGame, Kit::kCoinName); }
};

template <class Kit>
const engine::TypeInfo& LevelCoin3dDialog<Kit>::StaticType() {
  static engine::TypeInfo* info = [] {
    auto* i = engine::detail::NewTypeInfo<LevelCoin3dDialog>(Kit::kCoinName, nullptr);
    engine::TypeBuilder<LevelCoin3dDialog> b(*i);
    Reflect(b);
    engine::TypeRegistry::Get().Add(i);
    return i;
  }();
  return *info;
}

template <class Kit>
void LevelCoin3dDialog<Kit>::Reflect(engine::TypeBuilder<LevelCoin3dDialog>& t) {
  t.Field("m_tContent", &LevelCoin3dDialog::m_tContent)
      .Handler("Btn_Close", &LevelCoin3dDialog::Btn_Close)
      .Handler("Btn_Free", &LevelCoin3dDialog::Btn_Free);
}

// ------------------------------------------------------------ the games

// kCachePeriod: 0 for games that load levels from files; else the number of
// real levels, for the win layer's look-ahead load of the next one.
struct LetPopKit {
  static constexpr LevelGameKey kGame = LevelGameKey::LetsPop;
  static constexpr int BaseCoin = 30;
  static constexpr const char* kPassLevelReport = "pass_level_vebo";
  static constexpr bool kReplayKeepsSkin = true;
  static constexpr int kCachePeriod = 0;
  static constexpr const char* kWinName = "common::LetPopWin";
  static constexpr const char* kSkipName = "common::LetPopSkipDialog";
  static constexpr const char* kPauseName = "common::LetPopPauseDialog";
  static constexpr const char* kCoinName = "common::LetPopCoin3dDialog";
  static constexpr const char* pf_Win = "pf_LetPopWin";
  static constexpr const char* pf_SkipDialog = "pf_LetPopSkipDialog";
  static constexpr const char* pf_PauseDialog = "pf_LetPopPauseDialog";
  static constexpr const char* pf_Coin3dDialog = "pf_LetPopCoin3dDialog";
};

struct MazeKit {
  static constexpr LevelGameKey kGame = LevelGameKey::Maze;
  static constexpr int BaseCoin = 20;
  static constexpr const char* kPassLevelReport = "pass_level_kiru";
  static constexpr bool kReplayKeepsSkin = false;
  static constexpr int kCachePeriod = 100;
  static constexpr const char* kWinName = "common::MazeWin";
  static constexpr const char* kSkipName = "common::MazeSkipDialog";
  static constexpr const char* kPauseName = "common::MazePauseDialog";
  static constexpr const char* kCoinName = "common::MazeCoin3dDialog";
  static constexpr const char* pf_Win = "pf_MazeWin";
  static constexpr const char* pf_SkipDialog = "pf_MazeSkipDialog";
  static constexpr const char* pf_PauseDialog = "pf_MazePauseDialog";
  static constexpr const char* pf_Coin3dDialog = "pf_Coin3dDialog";
};

struct HpKit {
  static constexpr LevelGameKey kGame = LevelGameKey::HousePaint;
  static constexpr int BaseCoin = 30;
  static constexpr const char* kPassLevelReport = "pass_level_mano";
  static constexpr bool kReplayKeepsSkin = true;
  static constexpr int kCachePeriod = 100;
  static constexpr const char* kWinName = "common::HpWin";
  static constexpr const char* kSkipName = "common::HpSkipDialog";
  static constexpr const char* kPauseName = "common::HpPauseDialog";
  static constexpr const char* kCoinName = "common::HpCoin3dDialog";
  static constexpr const char* pf_Win = "pf_HpWin";
  static constexpr const char* pf_SkipDialog = "pf_HpSkipDialog";
  static constexpr const char* pf_PauseDialog = "pf_HpPauseDialog";
  static constexpr const char* pf_Coin3dDialog = "pf_HpCoin3dDialog";
};

struct PopcanKit {
  static constexpr LevelGameKey kGame = LevelGameKey::Popcan;
  static constexpr int BaseCoin = 30;
  static constexpr const char* kPassLevelReport = "pass_level_pelu";
  static constexpr bool kReplayKeepsSkin = true;
  static constexpr int kCachePeriod = 0;
  static constexpr const char* kWinName = "common::PopcanWin";
  static constexpr const char* kSkipName = "common::PopcanSkipDialog";
  static constexpr const char* kPauseName = "common::PopcanPauseDialog";
  static constexpr const char* kCoinName = "common::PopcanCoin3dDialog";
  static constexpr const char* pf_Win = "pf_WinLayer";
  static constexpr const char* pf_SkipDialog = "pf_PopcanSkipDialog";
  static constexpr const char* pf_PauseDialog = "pf_PopcanPauseDialog";
  static constexpr const char* pf_Coin3dDialog = "pf_PopcanCoin3dDialog";
};

using LetPopWin = LevelWin<LetPopKit>;
using LetPopSkipDialog = LevelSkipDialog<LetPopKit>;
using LetPopPauseDialog = LevelPauseDialog<LetPopKit>;
using LetPopCoin3dDialog = LevelCoin3dDialog<LetPopKit>;
using MazeWin = LevelWin<MazeKit>;
using MazeSkipDialog = LevelSkipDialog<MazeKit>;
using MazePauseDialog = LevelPauseDialog<MazeKit>;
using MazeCoin3dDialog = LevelCoin3dDialog<MazeKit>;
using HpWin = LevelWin<HpKit>;
using HpSkipDialog = LevelSkipDialog<HpKit>;
using HpPauseDialog = LevelPauseDialog<HpKit>;
using HpCoin3dDialog = LevelCoin3dDialog<HpKit>;
using PopcanWin = LevelWin<PopcanKit>;
using PopcanSkipDialog = LevelSkipDialog<PopcanKit>;
using PopcanPauseDialog = LevelPauseDialog<PopcanKit>;
using PopcanCoin3dDialog = LevelCoin3dDialog<PopcanKit>;

// Opens a game's dialog through DialogMgr and gives its component (null,
// logged, when the dialog manager or the template is missing).
template <class Dialog>
Dialog* OpenLevelDialog(const char* templateKey) {
  engine::GameObject* d = level_kit::ShowDialog(templateKey);
  return d ? d->GetComponent<Dialog>() : nullptr;
}

}  // namespace common
