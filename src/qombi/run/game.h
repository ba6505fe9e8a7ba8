#pragma once
// The run game's controller (camera, overlay, background, the loaded level
// and its cache), the level root, and the run screens.
#include <functional>
#include <string>
#include <vector>

#include "common/my_cache.h"
#include "engine/assets/assets.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "qombi/collision.h"

namespace engine {
class Camera;
class ParticleSystem;
class Template;
}  // namespace engine

namespace qombi::run {

class BgLayer;
class Role;

class RunStage : public engine::Component {
  ENGINE_TYPE(RunStage)
 public:
  std::vector<IgnoreCollisionPair> m_IgnoreCollisionPair;
  Role* m_Role = nullptr;
  void Start() override;
};

// What is wrong with an instantiated run level, or "" when it can be played.
std::string CheckRunLevel(engine::GameObject* root);

class RunGame : public engine::Component {
  ENGINE_TYPE(RunGame)
 public:
  static constexpr int kCacheCapacity = 3;
  engine::Camera* m_GameCamera = nullptr;
  engine::GameObject* m_ObjInfo = nullptr;
  engine::Text* m_lbLevel = nullptr;
  BgLayer* m_BgLayer = nullptr;
  RunStage* m_RunStage = nullptr;
  Role* m_Role = nullptr;
  engine::Ref<engine::GameObject> m_ObjLevel;
  common::MyCache<engine::Template> m_LevelCache{kCacheCapacity};
  int m_LoadSerial = 0;
  int m_LoadedLevel = 0;
  bool m_LoadFailed = false;

  static RunGame* instance();
  static Role* GetRole();

  using Loaded = std::function<void()>;
  // Puts real level `level` in place, then calls back; a load that fails
  // (or a level that is not playable) logs, toasts and leaves the screen up.
  void LoadGame(int level, Loaded callback);
  void LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback,
                 std::function<void(const std::string&)> failed = nullptr);
  void CacheLevel(int realLevel);
  void UpdateLevelInfo(int logicLevel);
  void ShowInfoLayer();
  void HideInfoLayer();
  void Btn_Back();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadRoutine(int realLevel, std::function<void(engine::AssetHandle&)> callback,
                              std::function<void(const std::string&)> failed);
};

class RunGameHomeLayer : public engine::Component {
  ENGINE_TYPE(RunGameHomeLayer)
 public:
  void Btn_Play();
  void Btn_Back();
  void Btn_Level();
};

class RunGameWinLayer : public engine::Component {
  ENGINE_TYPE(RunGameWinLayer)
 public:
  static constexpr int kAwardCount = 15;
  engine::GameObject* m_objBtnLevel = nullptr;
  engine::ParticleSystem* m_psWin = nullptr;
  engine::Text* m_lbCoin = nullptr;
  bool m_Rewarded10 = false;
  void Start() override;
  void OnDisable() override;
  void Btn_Next();
  void Btn_Replay();
  void Btn_Level();
  void Btn_Home();
  void Btn_10(engine::GameObject* button);
};

class RunGameFailLayer : public engine::Component {
  ENGINE_TYPE(RunGameFailLayer)
 public:
  engine::GameObject* m_objBtnLevel = nullptr;
  void Start() override;
  void OnDisable() override;
  void Btn_Replay();
  void Btn_Level();
  void Btn_Home();
};

class RunGameLevelDialog : public engine::Component {
  ENGINE_TYPE(RunGameLevelDialog)
 public:
  static constexpr int kCountPerRow = 6;
  static constexpr int kLevelCount = 40;
  engine::AssetRef<engine::Template> pf_Btn;
  engine::Transform* m_tContent = nullptr;
  int m_ButtonCount = 0;
  // Anchored position of the button of row r, column c.
  static engine::Vec2 ButtonPos(int r, int c) { return {90.f * c - 270.f, 340.f - 90.f * r}; }
  void Start() override;
  void OnLevel(int level);
  void Btn_Back();
};

// Opens the run level dialog.
void OpenRunLevelDialog();

}  // namespace qombi::run
