#pragma once
// The HousePaint scene: the stage on each level template (walls, grids,
// slides, painting, wall turns, the win), the role, the pop-out fittings,
// the map coin, the code-built pieces, the swipe reader, and around them the
// controller with its camera show, info layer, sounds, trail pool, light
// strip and stored progress. The rules live in rules.h.
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/hint_service.h"
#include "common/key_link.h"
#include "common/base_data.h"
#include "common/grid_types.h"
#include "common/level_ui_kit.h"
#include "common/my_cache.h"
#include "common/sound_bank.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics/contact.h"
#include "engine/reflect.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "housepaint/rules.h"

namespace housepaint {

// Each real level's walls' recorded solutions (index = level), from the
// generator's manifest in the built-in pack; read once.
const std::vector<std::vector<std::string>>& WallSolutions();

using common::IndexPair;

class HousePaintGame;

// ---------------------------------------------------------------- the role

class HpRole : public engine::Component {
  ENGINE_TYPE(HpRole)
 public:
  static constexpr float kScale = 0.5f;
  engine::Transform* m_tModel = nullptr;
  int m_RowIdx = 0;
  int m_ColIdx = 0;

  int RowIdx() const { return m_RowIdx; }
  int ColIdx() const { return m_ColIdx; }
  void SetIndex(int rowIdx, int colIdx) {
    m_RowIdx = rowIdx;
    m_ColIdx = colIdx;
  }
  void ScaleOut();
  void ScaleIn(int wallIdx, std::function<void()> callback);
  void Start() override;
};

// ------------------------------------------------------ pop-out fittings

enum class BulgedKind : int { LetterBox1 = 0, LetterBox2 = 1, Extinguisher = 2, ElectricityBox = 3, AirVent = 4 };

class BulgedComp : public engine::Component {
  ENGINE_TYPE(BulgedComp)
 public:
  int m_BulgedType = 0;
  engine::Transform* m_tModel = nullptr;
  float m_InitScale = 0.1f;
  float m_FinalScale = 1.5f;
  engine::Vec3 m_Scale{1, 1, 1};
  bool m_Recoverd = false;

  void OnCreate() override;
  void Recover();
};

// ----------------------------------------------------------- the map coin

class HpCoin3d : public engine::Component {
  ENGINE_TYPE(HpCoin3d)
 public:
  std::function<void()> m_Callback;
  void SetTriggerCallback(std::function<void()> cb) { m_Callback = std::move(cb); }
  void Update() override;
  void OnTriggerEnter(const engine::Contact& c) override;
};

// A visual piece of a wall (door, window, bush, block, fitting, roof,
// ground), its mesh built in code on creation and shared by every piece of
// the same shape and size.
class HpPiece : public engine::Component {
  ENGINE_TYPE(HpPiece)
 public:
  std::string m_Piece;  // "pf_Door1", "pf_B5", "roof", ...
  int m_Cols = 1;
  int m_Rows = 1;
  int m_Seed = 0;  // picks a colour among the piece's own
  void OnCreate() override;
};

// ---------------------------------------------------------- swipe reader

class HpGameInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(HpGameInput)
 public:
  bool ValidDrag = false;
  engine::Vec2 m_AccDelta{0, 0};
  std::deque<MoveDir> m_Queue;
  float m_LastAcceptTime = -1000;
  int m_Accepted = 0;  // directions dispatched, for scripts and the autoplayer

  bool CanAccept() const;
  void ResetInput() { m_AccDelta = {0, 0}; }
  // Drops queued swipes and the running drag (a level start).
  void Clear();
  // The drag rule alone: one movement in window pixels.
  void Feed(engine::Vec2 delta);
  // A swipe from the keyboard: the drag's rule without its distance.
  bool OfferSwipe(MoveDir d);
  void Update() override;

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }

 private:
  bool TakesMoves() const;
  void Push(MoveDir d);
  bool Hint();  // H: the paid hint
  common::KeyLink m_Keys{this, {.swipe = [this](MoveDir d) { return OfferSwipe(d); }, .hint = [this] { return Hint(); }}};
};

// ------------------------------------------------------------- the stage

class HpStage : public engine::Component {
  ENGINE_TYPE(HpStage)
 public:
  static constexpr float TileSize = 1.0f;
  static constexpr float kFixedAnimTime = 0.03f;

  std::string m_TxtLevel;  // the level text
  int m_WallCount = 0;
  HpRole* m_Role = nullptr;
  int m_CurWallIdx = 0;
  std::vector<std::unordered_map<IndexPair, engine::Transform*>> m_Dicts;
  std::vector<HpWallFace> m_Faces;
  engine::Transform* m_tWalls[4] = {};
  std::map<int, std::vector<BulgedComp*>> m_BulgeDict;
  // Set when the template cannot be played (the reason is logged once).
  bool m_Broken = false;
  std::string m_Error;
  bool m_TurnPending = false;  // a wall turn has started and not yet ended
  bool m_WinStarted = false;
  engine::Ref<engine::GameObject> m_ObjCoin;
  int m_CoinWall = -1;
  IndexPair m_CoinCell{-1, -1};

  int WallCount() const { return m_WallCount; }
  HpRole* Player() const { return m_Role; }
  int WallIdx() const { return m_CurWallIdx; }
  // "hpLevels/level_N" from the root's name, for log lines.
  std::string LevelName() const;

  void OnCreate() override;
  void Start() override;

  void StartGame();
  void UserMove();
  void ToLeft() { Move(MoveDir::Left); }
  void ToRight() { Move(MoveDir::Right); }
  void ToUp() { Move(MoveDir::Up); }
  void ToDown() { Move(MoveDir::Down); }
  int CalLeftMoveCount() { return CalMoveCount(MoveDir::Left); }
  int CalRightMoveCount() { return CalMoveCount(MoveDir::Right); }
  int CalUpMoveCount() { return CalMoveCount(MoveDir::Up); }
  int CalDownMoveCount() { return CalMoveCount(MoveDir::Down); }
  int CheckMoveCount(MoveDir dir, int rowIdx, int colIdx, int moveCount);
  int GetValue(int wallIdx, int rowIdx, int colIdx) const;
  bool IsWallFullFilled(int wallIdx) const;
  void Check();
  bool WillWin() const;
  void DelayPaint(float delay, int wallIdx, int rowIdx, int colIdx);
  void InitRoleByWalIdx(int wallIdx, std::function<void()> callback);
  void BulgeRecover(int recoverWallIdx);
  engine::Transform* GetRoadTransform(int wallIdx, int rowIdx, int colIdx) const;
  void OnPickCoin3d();
  std::unordered_map<IndexPair, engine::Transform*> ProcessWall(const std::string& wallName);
  engine::Tween OnEndMoveHorAnim();
  engine::Tween OnEndMoveVertAnim();

 private:
  int CalMoveCount(MoveDir dir);
  void Move(MoveDir dir);
  void Fail(const std::string& reason);
  void PlaceCoin();
  engine::Routine TurnRoutine();
  engine::Routine WinRoutine();
  engine::Routine QueryBulges();
};

// ------------------------------------------------------- stored progress

class HousePaintPsData : public common::VirtualLevelData {
  ENGINE_TYPE(HousePaintPsData)
 public:
  static constexpr const char* Pref_VirtualLevel = "hp_virtual_level";
  static constexpr int MaxLevel = kMaxLevel;
  const char* Key() const override { return Pref_VirtualLevel; }
  int VirtualLevel() const { return m_VirtualLevel; }
  static void ClearData();
  static int CalculateRealLevel(int vLevel) { return housepaint::CalculateRealLevel(vLevel); }
};

class HousePaintRes : public engine::Component {
  ENGINE_TYPE(HousePaintRes)
 public:
  std::string pf_HpRole = "pf_HpRole";
  std::string pf_HpWin = common::HpKit::pf_Win;
  std::string pf_HpPauseDialog = common::HpKit::pf_PauseDialog;
  std::string pf_HpSkipDialog = common::HpKit::pf_SkipDialog;
  std::string pf_HpCoin3d = "pf_HpCoin3d";
  std::string pf_HpCoin3dDialog = common::HpKit::pf_Coin3dDialog;
};

class HpSoundMgr : public engine::Component {
  ENGINE_TYPE(HpSoundMgr)
 public:
  engine::AudioSource* m_MusicPlayer = nullptr;
  engine::AudioSource* m_SoundPlayer = nullptr;
  std::string m_Music = "music_housepaint";
  std::string m_FxBtn = "click";
  std::string m_GetCoin = "coin";
  std::string m_Win = "win";
  std::string m_HpCollisionWall = "bump";
  std::string m_HpChangeWall = "turn";
  int m_Played = 0;  // one-shots played, for scripts

  void Start() override;
  void PlaySound(const std::string& clip, float volumn = 1);
  void UpdateMusicState();
  void BtnSound() { PlaySound(m_FxBtn); }
  void GetCoinSound() { PlaySound(m_GetCoin); }
  void FireworksSound() { PlaySound(m_Win); }
  void HpCollisionWall() { PlaySound(m_HpCollisionWall); }
  void HpChangeWall() { PlaySound(m_HpChangeWall); }

 private:
  common::SoundBank m_Bank;
};

class HpInfoLayer : public engine::Component {
  ENGINE_TYPE(HpInfoLayer)
 public:
  engine::Text* m_LbLevel = nullptr;
  engine::UiImage* m_ImgBtnSkip = nullptr;
  engine::GameObject* m_ObjBtnPre = nullptr;   // developer mode only
  engine::GameObject* m_ObjBtnNext = nullptr;  // developer mode only
  HpGameInput* m_GameInput = nullptr;

  void Start() override;
  void Init(int vLevel);
  void ShowSkipBtn();
  void Btn_Home();
  void Btn_Hint();  // the paid hint
  void Btn_Pre();
  void Btn_Next();
  void Btn_Skip();
  void Btn_Pause();
  void Btn_Reset();
};

// Idle trail particles. Objects handed out live under the level, which a
// restart destroys: the pool keeps weak references and skips the dead.
class HpParticalPool : public engine::Component {
  ENGINE_TYPE(HpParticalPool)
 public:
  std::list<engine::Ref<engine::GameObject>> m_Objs;
  std::string pf_Lizi = "pf_Lizi";
  int m_PoolSize = 20;
  int m_AllCount = 0;

  int AllCount() const { return m_AllCount; }
  int SizeInPool();
  engine::GameObject* Get(engine::Transform* parent);
  void Release(engine::GameObject* obj);
  void OnDestroy() override { m_Objs.clear(); }
};

class HpLight : public engine::Component {
  ENGINE_TYPE(HpLight)
 public:
  engine::Material* m_Material = nullptr;
  void Start() override;
  void Update() override;
};

// --------------------------------------------------------- the controller

class HousePaintGame : public engine::Component, public common::LevelGameLink<HousePaintGame> {
  ENGINE_TYPE(HousePaintGame)
 public:
  static HousePaintGame* instance;
  static HousePaintRes* Res();
  static HpSoundMgr* SoundMgr();
  static HousePaintPsData* HpData();
  static HpInfoLayer* InfoLayer();

  bool HasWin = false;
  bool Moving = false;
  bool Animing = false;
  bool GameStarted = false;
  int m_CurLevel = 1;
  engine::Ref<engine::GameObject> m_ObjWinLayer;
  engine::Ref<engine::GameObject> m_ObjLevel;
  common::MyCache<engine::Template> m_LevelCache{3};
  HousePaintPsData* m_HpData = nullptr;
  engine::Camera* m_GameCamera = nullptr;
  engine::Light* m_GameLight = nullptr;
  HousePaintRes* m_HousePaintRes = nullptr;
  HpSoundMgr* m_HpSoundMgr = nullptr;
  HpInfoLayer* m_HpInfoLayer = nullptr;
  engine::Transform* m_tSky = nullptr;
  std::vector<engine::Color> m_FillColors;
  HpParticalPool* m_Pool = nullptr;
  std::vector<engine::Color> m_ParticeColors;
  engine::ParticleSystem* m_WinPs = nullptr;
  int CameraRotateCount = 0;
  engine::Ref<HpStage> m_Stage;  // none once the level object is gone
  int UserMoveStep = 0;

  // The paid hint (common/hint_service.h): an arrow from the painter for 2 s,
  // searched on the wall being painted.
  common::HintTracker<MoveDir> m_Hint{"housepaint"};
  std::string m_LastHint;  // for scripts: the direction shown, "nowin" or ""
  int m_HintsShown = 0;
  void AskHint();
  void Update() override;
  int m_SkinIdx = 0;
  int m_LoadFailures = 0;  // loads that failed, for scripts

  engine::Color FilledColor() const;
  HpStage* Stage() const { return m_Stage.get(); }

  // The shared level screens' view of the game (common::LevelGameLink forwards the rest).
  HousePaintPsData* LevelRecord() const { return m_HpData; }
  HpSoundMgr* LevelSound() const { return m_HpSoundMgr; }
  void CacheLevel(int realLevel) override;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void StartLevel(int vLevel, int skinIdx) override;
  void LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback);
  void CheckGameStart();
  void ResetCameraAndLight();
  void AsyncRotateCamera(std::function<void()> callback);
  void PlayCameraEndAnim();
  void PlayWinPs();
  void ShowWinLayer();
  void PlayPs(engine::Transform* node, MoveDir moveDir, int count);
  void CheckWin();

 private:
  int m_StartSerial = 0;  // bumped by every StartLevel: older loads' callbacks do nothing
  int m_EndShow = 0;      // the routine waiting to open the win layer
};

}  // namespace housepaint
