#pragma once
// A small stand-in grid game for the level screens: a controller that
// implements ILevelGame in a game's slot, with a save record that stores
// through the real BaseData path, plus the shell the screens talk to
// (GameData with GlobalPsData, the dialog stack, the desktop host, tweens,
// the UI's hit testing) on the fixed clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base_data.h"
#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/level_kit.h"
#include "common/level_ui_kit.h"
#include "common/my_data_utils.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace kit_test {

constexpr float kStep = 1.f / 60;

// The game's save record: its virtual level under the game's key.
class TestPsData : public common::BaseData {
 public:
  std::string key = "letpop_virtual_level";
  int m_VirtualLevel = 1;
  void Load() override { m_VirtualLevel = common::MyDataUtils::GetInt(key, 1); }
  void Save() override { common::MyDataUtils::SetInt(key, m_VirtualLevel); }
};

// The controller. StartLevel does what a grid game's does to the kit: it
// destroys the win layer (its own children) and plays the level asked for.
class TestGame : public engine::Component, public common::ILevelGame {
 public:
  common::LevelGameKey key = common::LevelGameKey::LetsPop;
  TestPsData* record = nullptr;
  int level = 7;
  int skin = 3;
  int bonus = 0;
  struct Start {
    int vLevel, skinIdx;
    size_t hostCallsBefore;  // how many host calls had been made when it started
  };
  std::vector<Start> starts;
  std::vector<int> cached;
  std::vector<bool> btnSoundsUnderSwitch;  // the sound switch when each click played
  int coinSounds = 0, musicUpdates = 0;
  std::function<size_t()> hostCalls;

  int CurLevel() const override { return level; }
  int SkinIdx() const override { return skin; }
  void StartLevel(int vLevel, int skinIdx) override {
    starts.push_back({vLevel, skinIdx, hostCalls ? hostCalls() : 0});
    level = vLevel;
    for (engine::Transform* c : transform().children()) runtime()->Destroy(c->gameObject());
  }
  int RecordVirtualLevel() const override { return record->m_VirtualLevel; }
  void SetRecordVirtualLevel(int v) override { record->m_VirtualLevel = v; }
  void SaveRecord() override { record->SaveData(); }
  void PlayBtnSound() override {
    common::GlobalPsData* g = common::GameData::GlobalData();
    btnSoundsUnderSwitch.push_back(g && g->SoundEnable());
  }
  void PlayCoinSound() override { ++coinSounds; }
  void UpdateMusicState() override { ++musicUpdates; }
  int StageBonusCoin() const override { return bonus; }
  void CacheLevel(int realLevel) override { cached.push_back(realLevel); }

  void OnCreate() override { common::LevelGames::Set(key, this); }
  void OnDestroy() override { common::LevelGames::Clear(key, this); }
};

struct KitFixture : ::testing::Test {
  std::filesystem::path dir;
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::HostBridge bridge;
  engine::DesktopHost* host = nullptr;
  std::unique_ptr<engine::Assets> assets;
  std::unique_ptr<engine::UiSystem> ui;
  TestGame* game = nullptr;

  // Host answers (advert values) before the shell starts.
  virtual std::vector<std::pair<std::string, std::string>> HostConfig() { return {}; }
  // Picture tests make their renderer here, before the UI looks for it.
  virtual void MakeRenderer() {}

  void SetUp() override {
    engine::Log::ClearCapture();
    dir = std::filesystem::temp_directory_path() /
          ("pastime-uikit-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::SettingsStore::Open(dir.string());
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    rt.input.screenSize = {720, 1280};
    rt.AddSystem(&bridge);
    auto h = std::make_unique<engine::DesktopHost>(HostConfig());
    h->videoDelay = 0.5f;
    host = h.get();
    bridge.Attach(std::move(h));
    assets = std::make_unique<engine::Assets>(rt);
    MakeRenderer();
    ui = std::make_unique<engine::UiSystem>(rt);
    rt.RegisterScene("NewLaunch", [](engine::Runtime&) { return true; });
    common::GameData::instance = nullptr;
    common::DialogMgr::instance = nullptr;
    common::MyAndroid::mVideoCallbackDict.clear();

    rt.buildDepth++;  // GameData and its record exist before either is created
    engine::GameObject* shared = rt.CreateObject("GameData");
    shared->AddComponent<common::GameData>();
    shared->AddComponent<common::GlobalPsData>();
    rt.buildDepth--;
    rt.Activate(shared);
    ASSERT_TRUE(engine::InstantiateByKey(rt, "pf_DialogMgr"));

    engine::GameObject* g = rt.CreateObject("TestGame");
    rt.buildDepth++;
    auto* rec = g->AddComponent<TestPsData>();
    game = g->AddComponent<TestGame>();
    rt.buildDepth--;
    rt.Activate(g);
    game->record = rec;
    game->hostCalls = [this] { return host->calls().size(); };
    Run(kStep);  // everything starts
  }

  void TearDown() override {
    rt.Shutdown();
    common::GameData::instance = nullptr;
    common::DialogMgr::instance = nullptr;
    common::MyAndroid::mVideoCallbackDict.clear();
    bridge.Detach();
    rt.RemoveSystem(&bridge);
    engine::SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }

  void Run(float seconds) {
    int n = std::max(1, static_cast<int>(seconds / kStep + 0.5f));
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  common::GameData& gd() { return *common::GameData::instance; }
  common::GlobalPsData& global() { return *common::GameData::GlobalData(); }
  void SetCoins(int n) { global().Coin = n; }

  // The controller's win: the game's win template as its own child.
  engine::GameObject* ShowWin(const char* key = "pf_LetPopWin") {
    return engine::InstantiateByKey(rt, key, &game->transform());
  }

  // A real press and release on the centre of a UI object.
  bool Tap(engine::GameObject* obj) {
    auto r = obj ? engine::ui::ScreenRect(obj) : std::nullopt;
    if (!r) return false;
    engine::Vec2 c = r->center();
    rt.input.QueuePointerDown(c);
    rt.Frame(kStep);
    rt.input.QueuePointerUp(c);
    rt.Frame(kStep);
    return true;
  }

  // Host calls starting with prefix, from the from-th call on.
  int CountCalls(const std::string& prefix, size_t from = 0) const {
    return static_cast<int>(std::count_if(host->calls().begin() + std::min(from, host->calls().size()),
                                          host->calls().end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // Index of the first call starting with prefix, or -1.
  int IndexOfCall(const std::string& prefix, size_t from = 0) const {
    for (size_t i = from; i < host->calls().size(); ++i)
      if (host->calls()[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace kit_test
