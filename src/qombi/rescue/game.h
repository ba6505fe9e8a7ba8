#pragma once
// The rescue game's controller and level pieces: loading a level with its
// room skin (both cached), the level's root, the touch input that cuts
// ropes, the room, its door and the small helpers of the level content.
#include <memory>
#include <string>
#include <vector>

#include "common/my_cache.h"
#include "engine/assets/assets.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/components.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"
#include "qombi/collision.h"

namespace engine {
class Camera;
class ParticleSystem;
class TrailRenderer;
class Template;
}  // namespace engine

namespace qombi::rescue {

class PlayerV2;
class InfoLayerV2;

struct LevelSkin {
  int skinIdx = 0;
  engine::Color mainColor{1, 1, 1, 1};
  std::shared_ptr<engine::Texture> texRoombg, texTop, texWallbg;
  double lastUsedTime = 0;
  static const std::vector<engine::Color>& lstMainColor();
  void ReleaseAsset();
};

struct World {
  // Filled by the cast as it starts (animals, enemies, lures).
  std::vector<engine::Ref<engine::GameObject>> lstSeduce, mEnemyLst, mBearLst, mCrocodileLst, mDogLst;
};

class Stage : public engine::Component {
  ENGINE_TYPE(Stage)
 public:
  std::vector<IgnoreCollisionPair> m_IgnoreCollisionPair;
  std::vector<engine::GameObject*> m_lstMainColorObj;
  std::unique_ptr<World> mWorld = std::make_unique<World>();
  LevelSkin mLevelSkin;
  // The real level this stage plays (for the banner rule).
  int m_RealLevel = 0;
  // Game seconds when the level was put in place (timed cuts count from it).
  double m_PlacedTime = 0;

  void SetSkin(const LevelSkin& skin);
  void OpenDoor();
  void Start() override;
};

class DoorCtrl : public engine::Component {
  ENGINE_TYPE(DoorCtrl)
 public:
  engine::Rigidbody* mRigidbody = nullptr;
  bool m_Opened = false;
  void OpenDoor();
};

class PsWin1 : public engine::Component {
  ENGINE_TYPE(PsWin1)
 public:
  engine::ParticleSystem* m_psWin1 = nullptr;
};

class RoomObj : public engine::Component {
  ENGINE_TYPE(RoomObj)
 public:
  bool bIgnoreSkin = false;
  engine::Transform* tTop = nullptr;
  engine::Transform* tRoom = nullptr;
  engine::Transform* tWallBg = nullptr;
  engine::GameObject* m_objDoorBack = nullptr;
  // How many of the three surfaces took the level's skin texture when the room started.
  int m_SkinnedSurfaces = 0;
  void Start() override;
  void PlayWin1();
};

class LRHelpMeV2 : public engine::Component {
  ENGINE_TYPE(LRHelpMeV2)
 public:
  engine::GameObject* m_objLeft = nullptr;
  engine::GameObject* m_objRight = nullptr;
  void Start() override;
};

class MoveFixPoint : public engine::Component {
  ENGINE_TYPE(MoveFixPoint)
 public:
  engine::Transform* tLeft = nullptr;
  engine::Transform* tRight = nullptr;
  int dir = 1;
  engine::Vec3 targetPos{0};
  float speed = 4;
  void Start() override { targetPos = transform().position(); }
  void Update() override;
};

class Tutorial : public engine::Component {
  ENGINE_TYPE(Tutorial)
 public:
  engine::Transform* m_tHand = nullptr;
  void Start() override;
  void CB_CloseTutorial();

 private:
  engine::Routine HandLoop();
};

class GameInputV2 : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(GameInputV2)
 public:
  engine::TrailRenderer* m_fbTrailRenderer = nullptr;
  engine::Camera* m_mainCamera = nullptr;
  unsigned iRopeItemColliderMask = 0;
  engine::Vec3 testBallCenter{0};
  float testBallRadius = 0;
  int m_CutCount = 0;

  void Start() override;
  void OnDestroy() override;
  void OnTouchBegin(engine::Vec2 pos);
  void OnTouchMove(engine::Vec2 pos, engine::Vec2 delta);
  void OnTouchEnd(engine::Vec2 pos);
  // The cut test of one drag step, from screen point p − d to p; true when
  // a rope node was cut.
  bool CutAlong(engine::Vec2 p, engine::Vec2 d);

  bool TakesDrag() const override { return true; }
  engine::Component* handlerComponent() override { return this; }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
};

// The cut test of one drag step, from screen point p − d to p seen by cam:
// the sphere between the two points at the level's plane (into center and
// radius) against mask; the rope of the first node found is cut there. True
// when a rope was cut. Both modes' inputs use it.
bool CutRopeAlong(engine::Camera* cam, engine::Vec2 p, engine::Vec2 d, unsigned mask, engine::Vec3& center,
                  float& radius);

// What is wrong with an instantiated level, or "" when it can be played.
std::string CheckLevel(engine::GameObject* root);
// The same for a level document: parsed, built (no component of it runs),
// checked and destroyed again in rt. "" when it can be played.
std::string CheckLevelText(engine::Runtime& rt, std::string_view text, const std::string& file);

class GameV2 : public engine::Component {
  ENGINE_TYPE(GameV2)
 public:
  static GameV2* instance;
  static constexpr int kSolverIterations = 60;
  InfoLayerV2* m_InfoLayer = nullptr;
  engine::GameObject* m_psWinEffect = nullptr;
  engine::Transform* m_tTextNice = nullptr;
  engine::Ref<PlayerV2> player;
  engine::Ref<Stage> mStage;
  engine::Ref<engine::GameObject> mObjLevel;
  std::unique_ptr<LevelSkin> m_TmpLevelSkin;
  std::shared_ptr<engine::Template> m_TmpLevelPrefab;
  bool AutoStart = false;
  common::MyCache<engine::Template> m_LevelCache{4};
  common::MyCache<engine::Texture> m_SkinCache{9};
  double m_StartLoadTime = 0;
  // Grows with every LoadGame: a continuation of an older request finds
  // a newer number and does nothing.
  int m_LoadSerial = 0;
  int m_LoadedLevel = 0;

  static PlayerV2* GetPlayer() { return instance ? instance->player.get() : nullptr; }
  static World* GetWorld() {
    return instance && instance->mStage ? instance->mStage->mWorld.get() : nullptr;
  }

  using Done = std::function<void()>;
  using Failed = std::function<void(const std::string& reason)>;
  void LoadGame(int virtualLevel, bool autoStart, Done callback, Failed failed = nullptr);
  void LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback, Failed failed);
  void LoadSkin(int skinIdx, std::function<void(engine::AssetHandle&)> callback, Failed failed);
  void CacheLevel(int realLevel, int skinIdx);
  void GameWin();
  void GameFail();
  void PlayWinEffect();
  void ShowInfoLayer();
  void HideInfoLayer();

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void TryInstantiate(int serial, int realLevel, Done callback, Failed failed);
  engine::Routine LoadRoutine(int key, std::vector<std::string> keys, bool skin,
                              std::function<void(engine::AssetHandle&)> callback, Failed failed);
  bool m_SkinReady = false;
  int m_LoadingRealLevel = 0;
};

}  // namespace qombi::rescue
