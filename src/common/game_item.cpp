/*
 * Takes one launcher tile from a tap to the opened game scene. StartLoadGame chooses by state:
 * DownloadRoutine fetches the content of an UnLoad tile, SwitchRoutine reads it back for a Loaded
 * one. Both poll an asset handle once a frame, carry its progress in m_Percent for the cover, and
 * end in OnResDownloadComplete, which navigates. After a failure the tile can be tapped again, as
 * UnLoad after a download and still as Loaded after a switch.
 */
#include "common/game_item.h"

#include <cstdio>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/my_time_utils.h"
#include "common/scene_navi.h"
#include "common/toast_mgr.h"
#include "engine/assets/assets.h"

namespace common {

ENGINE_REGISTER(GameItem, "common::GameItem") {
  t.Field("m_State", &GameItem::m_State)
      .Field("m_imgDownloading", &GameItem::m_imgDownloading)
      .Field("m_ObjIcDownload", &GameItem::m_ObjIcDownload)
      .Field("m_Jumping", &GameItem::m_Jumping)
      .Field("m_ShowLoadingAtLoadedState", &GameItem::m_ShowLoadingAtLoadedState)
      .Field("m_Percent", &GameItem::m_Percent)
      .Property("ItemState", &GameItem::ItemState, &GameItem::SetItemState);
}

namespace {

// Now() and startMs are in milliseconds, so a difference of 2500 is logged as 2.500s.
std::string SpendLine(double startMs) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "res 下载完毕! spend:%.3fs", (MyTimeUtils::Now() - startMs) / 1000.0);
  return buf;
}

void ShowFailure(const std::string& key, const engine::AssetHandle& h) {
  // A handle that was never filled has no error to read, so a fixed text stands in for it.
  MyLog::Info("res 下载失败! key:" + key + " " + (h.valid() ? h.Error() : std::string("no asset system")));
  if (ToastMgr* toast = ToastMgr::instance) toast->Tip(GameItem::kDownloadFailedTip);
}

}  // namespace

// With 0.2 shown and a progress of 0.7 the next frames show 0.3, then 0.38; with 0.5 shown and a
// progress of 0.3 it stays at 0.5. A progress of 0.95 is shown at once.
float GameItem::EaseShownPercent(float shown, float progress) {
  if (progress >= 0.9f) return progress;
  if (progress > shown) shown += (progress - shown) * 0.2f;
  return shown;
}

void GameItem::SetItemState(State s) {
  // The same state brings no redraw, so progress within Loading needs its own UpdateInfo call, as
  // DownloadRoutine makes.
  if (s == m_State) return;
  m_State = s;
  UpdateInfo();
}

void GameItem::ShowCover(bool shown) {
  if (engine::UiImage* cover = m_imgDownloading.get()) {
    cover->gameObject()->SetActive(shown);
    // Reads m_Percent as it stands, so callers set it first: 0.25 loaded leaves the cover filled
    // to 0.75.
    cover->SetFillAmount(1 - m_Percent);
  }
}

void GameItem::UpdateInfo() {
  engine::GameObject* icon = m_ObjIcDownload.get();
  switch (m_State) {
    case State::Loaded:
      if (icon) icon->SetActive(false);
      if (auto* cover = m_imgDownloading.get()) cover->gameObject()->SetActive(false);
      break;
    case State::Loading:
      if (icon) icon->SetActive(false);
      ShowCover(true);
      break;
    case State::UnLoad:
      // Reset before ShowCover, so the hidden cover is already full for the next download.
      m_Percent = 0;
      if (icon) icon->SetActive(true);
      ShowCover(false);
      break;
  }
}

// Puts the cover up while m_State stays Loaded. UpdateInfo would hide it again in that state,
// which is how SwitchRoutine takes it down after a failure.
void GameItem::ShowLoadingAtLoadedState() {
  if (auto* icon = m_ObjIcDownload.get()) icon->SetActive(false);
  ShowCover(true);
}

void GameItem::OnResDownloadComplete(const std::string& sceneName) {
  m_Percent = 1;
  // Coming from SwitchRoutine the state is already Loaded, so nothing is redrawn and a cover that
  // is up stays up while the scene changes.
  SetItemState(State::Loaded);
  SceneNavi::Navi(sceneName);
}

void GameItem::StartLoadGame(const std::string& sceneName, const std::string& anyResKey,
                             std::function<void()> loadCallback) {
  switch (m_State) {
    case State::UnLoad:
      // Refused before the state changes, so the tile stays in UnLoad and can be tapped again.
      if (anyResKey.empty()) {
        MyLog::Error("请填写  m_AnyResKey");
        return;
      }
      // The state changes before the routine starts, so a second tap lands in the Loading case and
      // cannot start a second download.
      SetItemState(State::Loading);
      StartRoutine(DownloadRoutine(sceneName, anyResKey, std::move(loadCallback)));
      break;
    case State::Loading:
      MyLog::Info("...... 正在下载中 ......");
      break;
    case State::Loaded:
      // The state stays Loaded during a switch, so this flag is what stops a second tap.
      // SwitchRoutine clears it only on failure; on success the scene is about to change.
      if (m_Jumping) {
        MyLog::Info("===正在跳转...");
        return;
      }
      // A quick read from the device never shows the cover; a slow one does
      // once this has fired.
      MyBehaviourExt::DelayRun(this, 0.15f, [this] { m_ShowLoadingAtLoadedState = true; });
      m_Jumping = true;
      StartRoutine(SwitchRoutine(sceneName, anyResKey));
      break;
  }
}

// The arguments are taken by value because the routine runs on over many frames, after the
// caller's strings may be gone.
engine::Routine GameItem::DownloadRoutine(std::string sceneName, std::string anyResKey,
                                          std::function<void()> loadCallback) {
  m_Percent = 0;
  double start = MyTimeUtils::Now();
  engine::AssetHandle h;
  if (engine::Assets* assets = engine::Assets::Current()) h = assets->Load(anyResKey);
  // Without an asset system the handle stays invalid, the loop is skipped and the failure path
  // below runs.
  while (h.valid() && !h.IsDone()) {
    m_Percent = EaseShownPercent(m_Percent, h.Progress());
    UpdateInfo();
    co_await engine::NextFrame{};
  }
  if (h.valid() && h.Status() == engine::AssetStatus::Succeeded) {
    MyLog::Info(SpendLine(start));
    h.Release();  // only the download mattered
    if (loadCallback) loadCallback();
    OnResDownloadComplete(sceneName);
    co_return;
  }
  // The error text is read from the handle, so this comes before Release.
  ShowFailure(anyResKey, h);
  h.Release();
  m_Percent = 0;
  SetItemState(State::UnLoad);
}

engine::Routine GameItem::SwitchRoutine(std::string sceneName, std::string anyResKey) {
  // Cleared on entry, so a flag raised during an earlier failed attempt does not bring the cover
  // up at once.
  m_ShowLoadingAtLoadedState = false;
  m_Percent = 0;
  double start = MyTimeUtils::Now();
  engine::AssetHandle h;
  if (engine::Assets* assets = engine::Assets::Current()) h = assets->Load(anyResKey);
  while (h.valid() && !h.IsDone()) {
    // The load's own progress is shown here, without the easing used for downloads.
    m_Percent = h.Progress();
    if (m_ShowLoadingAtLoadedState) ShowLoadingAtLoadedState();
    co_await engine::NextFrame{};
  }
  if (h.valid() && h.Status() == engine::AssetStatus::Succeeded) {
    MyLog::Info(SpendLine(start));
    h.Release();
    OnResDownloadComplete(sceneName);
    co_return;
  }
  ShowFailure(anyResKey, h);
  h.Release();
  // Lets the next tap try again. The state is still Loaded, so UpdateInfo hides the cover.
  m_Jumping = false;
  UpdateInfo();
}

void GameItem::Start() { UpdateInfo(); }

}  // namespace common
