#pragma once
// The launcher scene as the app runs it: the built resources, the desktop
// host, the asset system with a scratch cache, stored settings in a scratch
// directory, the UI on a 450 x 800 screen, and the fixed 1/60 s frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "common/game_data.h"
#include "common/new_launcher.h"
#include "common/toast_mgr.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace launcher_test {

namespace fs = std::filesystem;

inline std::string ScratchDir(const char* what) {
  fs::path d = fs::temp_directory_path() /
               (std::string("pastime-launcher-") + what + "-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// One launch of the app; the data directory outlives it, so a second World
// on the same directory is the next launch.
class World {
 public:
  explicit World(const std::string& dataDir, bool desktopHost = true, const std::string& contentUrl = "") {
    engine::SettingsStore::Open(dataDir);
    rt.AddSystem(&host);
    if (desktopHost) host.Attach(std::make_unique<engine::DesktopHost>());
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    app::UseResourceReaders();
    assets.SetCacheDir(dataDir + "/content-cache");
    if (!contentUrl.empty()) assets.SetContentUrl(contentUrl);
    rt.input.screenSize = {450, 800};
    app::RegisterSceneFiles(rt, {PASTIME_RES_DIR});
  }
  ~World() {
    rt.SetPaused(true);
    rt.Shutdown();
    engine::SettingsStore::Close();
  }

  void Open(const std::string& scene = "NewLaunch") { rt.LoadScene(scene); }
  // Frames of the fixed clock; downloads finish at the frame they would.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  void Frame() {
    rt.Frame(1.f / 60);
    if (slowWorkers && assets.HasRunningWorkers()) usleep(2000);  // let a slow server get ahead a little
  }

  common::NewLauncher* launcher() const { return rt.FindFirst<common::NewLauncher>(); }
  common::ToastMgr* toasts() const { return common::ToastMgr::instance; }

  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::AudioSystem audio{rt, false};
  engine::HostBridge host;
  engine::Assets assets{rt};
  engine::UiSystem ui{rt};
  bool slowWorkers = false;
};

}  // namespace launcher_test
