#pragma once
// A game's scene in a test, in-process on the fixed clock: the engine of
// support/engine_world.h over the built resources, with a scratch overlay
// and a settings store of its own.
//
//   struct MyScene : test_support::SceneTest {};
//   TEST_F(MyScene, Starts) {
//     Overlay("letsPopLevels/level_0", "...");   // read instead of the built-in file
//     ASSERT_TRUE(OpenScene("LetPopGame"));
//     Run(0.5f);
//   }
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/store/settings_store.h"
#include "engine/template.h"
#include "support/engine_world.h"

namespace test_support {

// Per test: a scratch directory (the store in data/, overlay/ laid over the
// built resources), the log capture cleared, the shell's singletons reset,
// and a fresh world (`world`, `rt()`).
class SceneTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 60;

  void SetUp() override {
    engine::Log::ClearCapture();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = std::filesystem::temp_directory_path() / ("pastime-scene-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    overlay = dir / "overlay";
    std::filesystem::create_directories(overlay);
    engine::SettingsStore::Open((dir / "data").string());
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::Resources::AddOverlay(overlay.string());
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
    ResetShell();
    NewWorld();
  }

  void TearDown() override {
    world.reset();
    ResetShell();
    engine::Resources::ClearOverlays();
    engine::SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }

  engine::Runtime& rt() { return world->rt; }

  // A file read instead of the built-in one at that resource path.
  void Overlay(const std::string& path, const std::string& text) {
    std::filesystem::path p = overlay / path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // Everything of the last world gone, a new one (on the input's default screen).
  void NewWorld() {
    world.reset();
    ResetShell();
    world = std::make_unique<EngineWorld>();
  }

  // The scene file scenes/NAME.json built in the world; false (and a test
  // failure with the reason) when it does not build whole.
  bool OpenScene(const std::string& name) {
    const std::string file = name + ".json";
    auto text = engine::Resources::ReadText("scenes/" + file);
    if (!text) {
      ADD_FAILURE() << "no scene " << file;
      return false;
    }
    std::string err;
    auto scene = engine::Template::Parse(*text, file, &err);
    if (!scene) {
      ADD_FAILURE() << err;
      return false;
    }
    std::vector<std::string> errors;
    bool ok = scene->Instantiate(world->rt, nullptr, &errors) != nullptr && errors.empty();
    if (!ok) ADD_FAILURE() << file << ": " << (errors.empty() ? "does not build" : errors.front());
    return ok;
  }

  // Fixed steps until that much time has passed (a part step counts whole).
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kStep) world->rt.Frame(kStep);
  }

  std::filesystem::path dir, overlay;
  std::unique_ptr<EngineWorld> world;

 private:
  static void ResetShell() {
    common::GameData::instance = nullptr;
    common::DialogMgr::instance = nullptr;
  }
};

}  // namespace test_support
