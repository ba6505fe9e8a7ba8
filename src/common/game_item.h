#pragma once
// One game tile of the launcher: whether the game's downloadable content is
// on the device, the progress cover while it is fetched, and the fetch and
// the scene switch themselves.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/ui/graphic.h"

namespace common {

class GameItem : public engine::Component {
  ENGINE_TYPE(GameItem)
 public:
  enum class State : uint8_t { UnLoad = 0, Loading = 1, Loaded = 2 };

  State m_State = State::UnLoad;
  // Covers the tile; its fill is what is still to come (1 - m_Percent).
  engine::Ref<engine::UiImage> m_imgDownloading;
  engine::Ref<engine::GameObject> m_ObjIcDownload;
  bool m_Jumping = false;
  bool m_ShowLoadingAtLoadedState = false;
  float m_Percent = 0;

  State ItemState() const { return m_State; }
  // A different value is stored and shown; the same value does nothing.
  void SetItemState(State s);

  void UpdateInfo();
  // By state: fetch the content (UnLoad), ignore the tap (Loading), or open
  // the scene once the content has been read back (Loaded). loadCallback runs
  // after a successful fetch, before the scene opens.
  void StartLoadGame(const std::string& sceneName, const std::string& anyResKey,
                     std::function<void()> loadCallback);
  void ShowLoadingAtLoadedState();
  void OnResDownloadComplete(const std::string& sceneName);

  // The progress shown one frame on, given the load's own: below 0.9 it eases
  // a fifth of the way toward it and never goes back; from 0.9 on it is taken
  // as it is.
  static float EaseShownPercent(float shown, float progress);

  static constexpr const char* kDownloadFailedTip = "资源下载失败,请重试!";

  void Start() override;

 private:
  engine::Routine DownloadRoutine(std::string sceneName, std::string anyResKey,
                                  std::function<void()> loadCallback);
  engine::Routine SwitchRoutine(std::string sceneName, std::string anyResKey);
  void ShowCover(bool shown);
};

}  // namespace common
