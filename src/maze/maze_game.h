#pragma once
// The Maze scene around the stage (stage.h): the controller with its level
// cache, skins and win and fail layers, the player on its plate stack with
// the step runner and the award run, the camera follower, the swipe reader,
// the info layer, the fail layer and the sounds. The rules stay in rules.h:
// a move is planned and applied by the core when it starts; the player then
// shows it over frames and the end of the move does what the core decided.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base_data.h"
#include "common/grid_types.h"
#include "common/hint_service.h"
#include "common/key_link.h"
#include "common/level_ui_kit.h"
#include "common/my_cache.h"
#include "common/sound_bank.h"
#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "maze/rules.h"
#include "maze/stage.h"

namespace maze {

class MazeGame;
class MazePlayer;

// ------------------------------------------------------------- the camera

enum class CameraMode : int { Unknow = 0, Follow = 1, NoFollow = 2, Win = 3 };

class MazeCameraFollow : public engine::Component {
  ENGINE_TYPE(MazeCameraFollow)
 public:
  static constexpr float KCameraPiece = 1.0f;
  static constexpr int kStrandColumnCount = 9;
  engine::Transform* m_tCamera = nullptr;
  engine::Vec3 m_TestOffset{0, 20, -10};
  CameraMode m_CameraMode = CameraMode::Unknow;
  bool m_Animing = false;
  float m_InitPointX = 0, m_DstPointX = 0;
  float m_Duration = 0, m_Elapsed = 0;
  engine::Vec3 m_CameraPoint{0, 0, 0};
  engine::Vec3 m_LastOffset{0, 0, 0}, m_DeltaOffset{0, 0, 0}, m_Acc{0, 0, 0};
  float m_yVelocity = 0, m_zVelocity = 0;
  engine::Vec3 m_tmpRoadItemPos{0, 0, 0};
  float m_Endt = 1;
  engine::Vec3 p0{0, 0, 0}, p1{0, 0, 0}, p2{0, 0, 0};
  bool m_Closing = false;

  void Start() override;
  void LateUpdate() override;
  // A new level: zeroes the pull-back bookkeeping, faces (60, 0, 0), frames block.
  void InitCamera(MazeBlock* block);
  void LockFollow();
  void UnlockFollow(MazeBlock* block, engine::Vec3 lastCellPos, int count);
  void UpdateDeltaOffset(MazeBlock* block);
  // The x of the block's middle column.
  float CalculateX(MazeBlock* block) const;
  void FocusPlayer(float animTime);
  void CloseToPlayer();
  engine::Vec3 Calculate(float t) const;
  void UpdateCameraForward(engine::Transform* target, float t);
  // Ends a glide, the win flight and the closing in (a level start).
  void StopAll();

 private:
  engine::Transform* Marker() const;
  int m_CloseRoutine = 0;
};

// ----------------------------------------------------------- the player

class MazePlayer : public engine::Component {
  ENGINE_TYPE(MazePlayer)
 public:
  static constexpr float kPieceTime = 0.03f;
  engine::Transform* m_tAcceptedCube = nullptr;
  engine::Transform* m_tAccModel = nullptr;
  engine::Transform* m_tRole = nullptr;
  engine::Transform* m_tModel = nullptr;
  engine::Animator* m_Animator = nullptr;
  engine::ParticleSystem* m_PsSmoke = nullptr;
  engine::ParticleSystem* m_PsBoom = nullptr;
  MazeCameraFollow* m_MazeCameraFollow = nullptr;
  int m_TotalCount = 1;
  int Count = 1;
  int RowIdx = 0, ColIdx = 0;
  bool InCurve = false;
  int m_Bands = 0;  // stripes drawn on the stack model

  void OnCreate() override;
  void Start() override;

  MazeCameraFollow* CameraFollow() const { return m_MazeCameraFollow; }
  void InitPlayer(MazeBlock* block, std::function<void()> callback);
  void SetIdx(int r, int c) {
    RowIdx = r;
    ColIdx = c;
  }
  void SetTo(int r, int c, RoadItem* cell);
  void UpdateAcceptTransform(RoadItem* cell, int count, engine::Vec3 pos, engine::Quat q);
  engine::Quat GetRoadItemQuaternion(RoadItem* cell) const;
  void TurnTo(MoveDir dir);
  void PlayWinMove(int gridCount, std::function<void()> callback);
  void PlayFailMove(MoveDir dir, std::function<void()> callback);
  void MoveToNextHole(RoadItem* cell);
  void Shake(MoveDir dir);
  void PlayWin(bool perfect);
  void PlayBoom();
  void PlaySmoke();
  void StopSmoke();
  void Add1();
  void Minus1();
  float CalHeight() const { return Count * MazeConstant::kItemHeight + MazeConstant::kBottonHeight; }

  // The slide: one cell a frame at most, interpolated.
  void StartMove(const MovePlan& plan, std::function<void()> callback);
  // The award run over the strip's first n slots.
  void SmoothMove(int n, std::function<void()> callback);
  // Per cell of a slide.
  void UpdateRoadItem(MazeStage* stage, const PathCell& cell, const PathCell& last, int count, int i, bool marked);
  // Stops the slide, the award run and every scripted tween (a level start).
  void StopAll();

 private:
  engine::Routine ProcessBrick2(std::vector<PathCell> path, bool marked, std::function<void()> callback);
  engine::Routine AsyncUpdate(int n, std::function<void()> callback);
  void Place(RoadItem* cell);
  void BuildModel();
  int m_StepRoutine = 0;
  int m_AwardRoutine = 0;
  int m_StartBlock = 0;
  bool m_StartInCurve = false;
};

// ---------------------------------------------------------- swipe reader

class MazeGameInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(MazeGameInput)
 public:
  bool ValidDrag = false;
  engine::Vec2 m_AccDelta{0, 0};
  std::deque<MoveDir> m_Queue;
  float m_LastAcceptTime = -1000;
  int m_Accepted = 0;  // directions dispatched
  int m_Forced = 0;    // queued moves since the last swipe

  bool CanAccept() const;
  void InsertQueue(MoveDir d);
  // A move the stage queues (arrow, triangle); false once the chain is cut.
  bool InsertForced(MoveDir d, const std::string& where);
  void Clear();
  void Feed(engine::Vec2 delta);
  bool OfferSwipe(MoveDir d);
  void Update() override;

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }

 private:
  bool TakesMoves() const;
  bool Hint();  // H: the paid hint
  common::KeyLink m_Keys{this, {.swipe = [this](MoveDir d) { return OfferSwipe(d); }, .hint = [this] { return Hint(); }}};
};

// ------------------------------------------------------------ the screens

class MazeInfoLayer : public engine::Component {
  ENGINE_TYPE(MazeInfoLayer)
 public:
  engine::Text* m_LbLevel = nullptr;
  engine::Text* m_LbRemain = nullptr;
  engine::Text* m_LbTotal = nullptr;
  engine::UiImage* m_ImgBtnSkip = nullptr;
  engine::GameObject* m_ObjTestBtns = nullptr;  // developer mode only
  engine::Transform* m_tBtnReset = nullptr;     // pulses while the position is lost

  void Start() override;
  void Init(int vLevel);
  void UpdateCount(int total, int cur);
  void ShowSkipBtn();
  void Btn_Home();
  void Btn_Reset();
  void Btn_Hint();  // the paid hint
  void Btn_Skip();
  void Btn_Pause();
  void Btn_Add1();
  void Btn_Minus1();
  void Btn_PreLevel();
  void Btn_NextLevel();
};

class MazeFail : public engine::Component {
  ENGINE_TYPE(MazeFail)
 public:
  bool m_ReqingVideo = false;
  engine::Transform* m_tContent = nullptr;
  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
  void Btn_Home();
  void Btn_Replay();
  void Btn_Revive();
};

class MazeSoundMgr : public engine::Component {
  ENGINE_TYPE(MazeSoundMgr)
 public:
  engine::AudioSource* m_MusicPlayer = nullptr;
  engine::AudioSource* m_SoundPlayer = nullptr;
  std::string m_Music = "music_maze";
  std::string m_FxBtn = "click";
  std::string m_GetCoin = "coin";
  std::string m_Win = "win";
  std::string m_Fx_Maze_Failed = "fail";
  std::string m_Fx_Maze_DropPanzi = "maze_drop";
  std::vector<std::string> m_Fx_Maze_ComboLst{"maze_combo1", "maze_combo2", "maze_combo3", "maze_combo4",
                                              "maze_combo5"};
  std::string m_Fx_Maze_NoPanzi = "maze_noplate";
  int m_Played = 0;
  std::vector<std::string> m_History;  // the last one-shots asked for, for tests

  void Start() override;
  void PlaySound(const std::string& clip, float volumn = 1);
  void UpdateMusicState();
  void BtnSound() { PlaySound(m_FxBtn); }
  void GetCoinSound() { PlaySound(m_GetCoin); }
  void FireworksSound() { PlaySound(m_Win); }
  void MazeNoPanziSound() { PlaySound(m_Fx_Maze_NoPanzi); }
  void MazeFailedSound() { PlaySound(m_Fx_Maze_Failed); }
  void MazeGetPanziSound(int initCount, int count);
  void MazeDropPanziSound(int initCount, int count, int space);
  // Which combo note a pick-up plays, or -1 (the rule, for tests).
  static int ComboIndex(int initCount, int count, int notes);

 private:
  common::SoundBank m_Bank;
};

// Hooked to the player's animator: the "jump" state opens the box.
class CeleBrate : public engine::Component {
  ENGINE_TYPE(CeleBrate)
 public:
  std::string m_State = "jump";
  void Start() override;
  void OnDestroy() override;

 private:
  int m_Listener = -1;
};

// -------------------------------------------------------- stored progress

class MazePsData : public common::VirtualLevelData {
  ENGINE_TYPE(MazePsData)
 public:
  static constexpr const char* Pref_VirtualLevel = "maze_virtual_level";
  static constexpr int MaxLevel = kMaxLevel;
  const char* Key() const override { return Pref_VirtualLevel; }
  static void ClearData();
  static int CalculateRealLevel(int v) { return maze::CalculateRealLevel(v); }
};

class MazeRes : public engine::Component {
  ENGINE_TYPE(MazeRes)
 public:
  std::string pf_MazeFail = "pf_MazeFail";
  std::string pf_MazeWin = common::MazeKit::pf_Win;
  std::string pf_MazeSkipDialog = common::MazeKit::pf_SkipDialog;
  std::string pf_MazePauseDialog = common::MazeKit::pf_PauseDialog;
  std::string pf_NormalCoin3d = "pf_NormalCoin3d";
  std::string pf_Coin3dDialog = common::MazeKit::pf_Coin3dDialog;
};

struct MazeSkin {
  std::string name;
  engine::Color m_BaseColor, m_WallColor1, m_WallColor2, m_RoadColor, m_EndDefaultColor;
};
// The skins of a skins file ("maze/skins.json"); false with the reason.
bool ParseSkins(const std::string& text, std::vector<MazeSkin>& out, std::string& err);

// --------------------------------------------------------- the controller

class MazeGame : public engine::Component, public common::LevelGameLink<MazeGame> {
  ENGINE_TYPE(MazeGame)
 public:
  static MazeGame* instance;
  static MazeRes* Res() { return instance ? instance->m_MazeRes : nullptr; }
  static MazeSoundMgr* SoundMgr() { return instance ? instance->m_MazeSoundMgr : nullptr; }
  static MazePsData* MazeData() { return instance ? instance->m_MazeData : nullptr; }
  static engine::Camera* GameCamera() { return instance ? instance->m_Camera : nullptr; }

  bool HasWin = false;
  bool Moving = false;
  bool Animing = false;
  bool GameStarted = false;
  int UserMoveStep = 0;
  int m_CurLevel = 1;
  MazePlayer* m_Player = nullptr;
  MazeStage* m_MazeStage = nullptr;
  engine::Ref<engine::GameObject> m_ObjWinOrFailLayer;
  engine::Ref<engine::GameObject> m_ObjLevel;
  common::MyCache<engine::Template> m_LevelCache{3};
  MazePsData* m_MazeData = nullptr;
  engine::Camera* m_Camera = nullptr;
  engine::Light* m_Light = nullptr;
  MazeRes* m_MazeRes = nullptr;
  MazeSoundMgr* m_MazeSoundMgr = nullptr;
  engine::Transform* m_tFakePlayer = nullptr;
  MazeInfoLayer* m_MazeInfoLayer = nullptr;
  MazeGameInput* m_MazeGameInput = nullptr;
  std::string m_SkinsFile = "maze/skins.json";
  std::vector<MazeSkin> m_Skins;
  std::vector<engine::Color> m_EndColors;
  int m_SkinIdx = 0;
  int m_LoadFailures = 0;
  bool m_CoinDialogShown = false;
  // Help (docs/help.md): the paid hint and the notice of a lost position.
  common::HintTracker<MoveDir> m_Hint{"maze"};
  common::StuckWatch m_Stuck;
  std::string m_LastHint;  // for scripts: the direction shown, "nowin" or ""
  int m_HintsShown = 0;
  int m_StuckNotices = 0;
  void AskHint();

  MazePlayer* Player() const { return m_Player; }
  MazeStage* Stage() const { return m_MazeStage; }
  MazeInfoLayer* InfoLayer() const { return m_MazeInfoLayer; }
  MazeGameInput* GameInput() const { return m_MazeGameInput; }
  const MazeSkin* Skin() const;
  engine::Color GetColor(int index) const;
  int RandomSkinIdx();
  void UpdateSkin();
  // A serial bumped by every level start: deferred work of an older level checks it.
  int Serial() const { return m_StartSerial; }

  // The shared level screens' view of the game (common::LevelGameLink forwards the rest).
  MazePsData* LevelRecord() const { return m_MazeData; }
  MazeSoundMgr* LevelSound() const { return m_MazeSoundMgr; }
  int StageBonusCoin() const override;
  void CacheLevel(int realLevel) override;

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartLevel(int vLevel, int pSkinIdx) override;
  void LoadLevel(int realLevel, std::function<void(engine::AssetHandle&)> callback);
  void CheckGameStart();
  // Hands the stage's moves and map coin to this controller.
  void AttachStage();
  void ShowWinLayer();
  void ShowFailLayer();
  void CloseFailLayer();
  void ResetCameraAndLight() {}

  // The move flow (the stage hands each planned move here).
  void DoMoveAnim(const MovePlan& plan);
  void CheckCamera(const PathCell& cell, const PathCell& last, int count);
  void OnEndWinMove();
  void OnEndFailMove();
  void Revive();
  void OnPickCoin3d();

 private:
  void OnEndMove(const MovePlan& plan, const MoveOutcome& out);
  // The position on the board settled (a move and its forced chain ended, a
  // revive): proves in the background whether it can still be won.
  void CheckStuck();
  void Later(float seconds, std::function<void()> f);
  int m_StartSerial = 0;
  MovePlan m_Plan;
  std::shared_ptr<const LevelShape> m_HelpShape;  // the level's shape, shared with the searches
};

}  // namespace maze
