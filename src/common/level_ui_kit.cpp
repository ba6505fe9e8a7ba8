#include "common/level_ui_kit.h"

#include "common/dialog_mgr.h"
#include "common/my_behaviour_ext.h"
#include "common/my_utils.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_tweens.h"

namespace common {

// Each game's screens register under their own names ("LetPopWin", ...).
static const bool kLevelKitRegistered = [] {
  // StaticType is called for its effect of registering the type and the result is dropped. This
  // runs during static initialization, and the screens of a further game have to be added here.
  LetPopWin::StaticType(), LetPopSkipDialog::StaticType(), LetPopPauseDialog::StaticType(),
      LetPopCoin3dDialog::StaticType();
  MazeWin::StaticType(), MazeSkipDialog::StaticType(), MazePauseDialog::StaticType(),
      MazeCoin3dDialog::StaticType();
  HpWin::StaticType(), HpSkipDialog::StaticType(), HpPauseDialog::StaticType(), HpCoin3dDialog::StaticType();
  PopcanWin::StaticType(), PopcanSkipDialog::StaticType(), PopcanPauseDialog::StaticType(),
      PopcanCoin3dDialog::StaticType();
  return true;
}();

namespace level_kit {

// The result may be null, and callers have to leave out their game calls then; screen only names
// the caller in the log.
ILevelGame* GameOf(LevelGameKey key, const char* screen) {
  ILevelGame* g = LevelGames::Get(key);
  if (!g) engine::Log::Error(std::string(screen) + ": no game controller is running; skipped");
  return g;
}

// Maps an endless level number onto 1 to period: with a period of 10, level 10 stays 10, 11
// becomes 1, 20 becomes 10 and 25 becomes 5. A period of zero or less leaves the number alone and
// never reaches the modulo.
int WrapLevel(int vLevel, int period) {
  if (period <= 0 || vLevel <= period) return vLevel;
  int r = vLevel % period;
  return r == 0 ? period : r;
}

void PrepareDialog(engine::Transform* content) {
  if (content) DialogMgr::PreparePopIn(content);
}

void PopIn(engine::Transform* content) {
  if (content) DialogMgr::PopIn(content);
}

void CloseDialog() {
  if (DialogMgr::instance)
    DialogMgr::instance->CloseDialog();
  else
    engine::Log::Error("level dialog: no dialog manager to close the dialog with");
}

void CloseDialog(engine::GameObject* dialog) {
  if (DialogMgr::instance) DialogMgr::instance->CloseDialog(dialog);
}

void SaveRecords(ILevelGame* game) {
  if (game) game->SaveRecord();
  if (GlobalPsData* g = GameData::GlobalData()) g->SaveData();
}

engine::GameObject* ShowDialog(const char* templateKey) {
  if (!DialogMgr::instance) {
    engine::Log::Error(std::string("level dialog ") + templateKey + ": no dialog manager to open it with");
    return nullptr;
  }
  return DialogMgr::instance->ShowDialog(std::string(templateKey));
}

void NaviHome() { SceneNavi::NaviHome(); }

void CoinToast(int count) {
  if (ToastMgr::instance) ToastMgr::instance->CoinToast(count);
}

// Raises the flag at once and lowers it after kVideoGuard seconds. The flag must be a member of
// host or outlive it, because the callback keeps only its address.
void GuardVideo(engine::Component* host, bool* flag) {
  *flag = true;
  // The routine dies with its host, so the flag it clears is still there.
  MyBehaviourExt::DelayRun(host, kVideoGuard, [flag] { *flag = false; });
}

void SetActive(engine::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

void FadeInButton(engine::GameObject* button, float seconds) {
  if (!button) return;
  auto* group = button->GetComponent<engine::CanvasGroup>();
  if (!group) group = button->AddComponent<engine::CanvasGroup>();
  engine::tween::Kill(group);
  button->SetActive(true);
  group->alpha = 0;
  engine::tween::Fade(*group, 1, seconds);
}

void HideButton(engine::GameObject* button) {
  if (!button) return;
  if (auto* group = button->GetComponent<engine::CanvasGroup>()) {
    engine::tween::Kill(group);
    group->alpha = 1;
  }
  button->SetActive(false);
}

void SetText(engine::Text* text, const std::string& s) {
  if (text) text->SetText(s);
}

void WinCreated(CoinAnim* coinAnim, engine::Transform* content) {
  if (coinAnim) coinAnim->gameObject()->SetActive(false);
  // Shrunk to nothing until WinStarted pops it in, so the layer does not flash at full size first.
  if (content) content->SetLocalScale({0, 0, 0});
  // These counters feed NeedMapCoin and NeedShowNextLevel, so this must run once for each win.
  if (GameData* gd = GameData::instance) {
    gd->MapCoinCounter++;
    gd->CompleteLevelCount++;
    gd->NextLevelAdCounter++;
  }
}

void WinStarted(engine::Transform* content, engine::Transform* btnGet) {
  // Raised in memory only; the record still has to be saved for the level to count after a
  // restart.
  if (GlobalPsData* g = GameData::GlobalData()) g->PassedLevel++;
  PopIn(content);
  if (btnGet) {
    // A pulse of 0.8 s up to 1.15 and 0.8 s back, repeated without end. The link ties it to the
    // button, so the endless loop does not outlive its target.
    auto seq = engine::tween::NewSequence();
    seq.Append(engine::tween::Scale(*btnGet, 1.15f, 0.8f)).Append(engine::tween::Scale(*btnGet, 1.0f, 0.8f));
    seq.SetLoops(-1).SetLink(btnGet->gameObject());
  }
}

void ShiftForSmallphone(engine::GameObject* btnNext) {
  if (!btnNext || !GameData::instance || !GameData::instance->Smallphone) return;
  engine::Transform& t = btnNext->transform();
  t.anchoredPosition.y += kSmallphoneNextShift;
  // The position is written straight into the field, so the transform has to be told that its
  // rectangle changed.
  t.MarkRectChanged();
}

// Counts the label from one value to the other and hands arrived to the coin burst, or to a timer
// as long as the count when there is no burst. A missing label only drops the counting.
void PlayWinCoins(engine::Component* host, engine::Text* lbCoin, int from, int to, CoinAnim* coinAnim,
                  engine::Transform* iconCoin, std::function<void()> arrived) {
  if (lbCoin) MyUtils::PlayTxtCoinAnim(lbCoin, from, to, kCoinCountSeconds).SetLink(lbCoin);
  if (coinAnim && coinAnim->transform().childCount() > 0 && iconCoin) {
    coinAnim->PlayAnim(iconCoin, std::move(arrived));
    // arrived has been moved away by now, so going on to the fallback would schedule an emptied
    // callback.
    return;
  }
  // A layer without its coin burst still moves on once the count is up.
  engine::Log::Error("win layer: no coin burst to play; going on after the count-up");
  MyBehaviourExt::DelayRun(host, kCoinCountSeconds, std::move(arrived));
}

void MaybeShowNextLevelAd() {
  GameData* gd = GameData::instance;
  if (!gd || !gd->NeedShowNextLevel()) return;
  MyLog::Info("播放 <过关开屏>");
  MyAndroid::ShowNextLevelAd();
  gd->NextLevelAdShown();
}

}  // namespace level_kit
}  // namespace common
