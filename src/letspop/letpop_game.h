#pragma once
// The LetsPop scene: the controller, the road and ball pieces, the swipe
// reader, the info layer, the sound manager, the stored progress, the
// resource and skin tables, the 3D coin and a small animation test hook.
// The rules themselves live in board.h; these components only show them.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base_data.h"
#include "common/hint_service.h"
#include "common/key_link.h"
#include "common/level_kit.h"
#include "common/sound_bank.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics/contact.h"
#include "engine/reflect.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/render/material.h"
#include "engine/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "letspop/board.h"

namespace letspop {

// Leaves the game for the launcher; the one place that knows how.
void GoHome();

// One colour scheme of the board: materials shared by every road of a
// level (so the board stays a few instanced draws) and the particle colour.
struct LetPopSkin {
  std::string name;
  std::shared_ptr<engine::Material> initMat;    // uncovered road
  std::shared_ptr<engine::Material> filledMat;  // covered road, and the ball
  engine::Color psColor{1, 1, 1, 1};

  // Reads the skin list (a JSON data asset); bad entries are logged and skipped.
  static std::vector<LetPopSkin> Parse(const std::string& text, const std::string& file);
};

class LetPopPsData : public common::BaseData {
  ENGINE_TYPE(LetPopPsData)
 public:
  static constexpr const char* Pref_VirtualLevel = "letpop_virtual_level";
  static constexpr int MaxLevel = kMaxLevel;
  int m_VirtualLevel = 1;

  void Load() override;
  void Save() override;
  void SetVirtualLevel(int v) { m_VirtualLevel = v; }
  int GetVirtualLevel() const { return m_VirtualLevel; }
  void ClearData();
  static int CalculateRealLevel(int vLevel) { return letspop::CalculateRealLevel(vLevel); }
  void DurableValues(std::vector<int>& out) const override { out.push_back(m_VirtualLevel); }
};

class LetPopRes : public engine::Component {
  ENGINE_TYPE(LetPopRes)
 public:
  std::string pf_LetPopRoad = "pf_LetPopRoad";
  std::string pf_LetPopWall = "pf_LetPopWall";
  std::string pf_LetPopWin = "pf_LetPopWin";
  std::string pf_LetPopPauseDialog = "pf_LetPopPauseDialog";
  std::string pf_LetPopSkipDialog = "pf_LetPopSkipDialog";
  std::string pf_LetPopCoin3d = "pf_LetPopCoin3d";
  std::string pf_LetPopCoin3dDialog = "pf_LetPopCoin3dDialog";
};

class LetPopSoundMgr : public engine::Component {
  ENGINE_TYPE(LetPopSoundMgr)
 public:
  engine::AudioSource* m_MusicPlayer = nullptr;
  engine::AudioSource* m_SoundPlayer = nullptr;
  std::string m_Music = "music_letspop";
  std::string m_FxBtn = "click";
  std::string m_GetCoin = "coin";
  std::string m_Win = "win";
  std::string m_LetPopCollisionWall = "slide";
  std::string m_LetPopBottom = "pop";

  void Start() override;
  void PlaySound(const std::string& ac, float volumn = 1);
  void UpdateMusicState();
  void BtnSound() { PlaySound(m_FxBtn); }
  void GetCoinSound() { PlaySound(m_GetCoin); }
  void FireworksSound() { PlaySound(m_Win); }
  void LetPopCollisionWall() { PlaySound(m_LetPopCollisionWall); }
  void LetPopPaintBottom() { PlaySound(m_LetPopBottom); }

 private:
  common::SoundBank m_Bank;
};

class Road : public engine::Component {
  ENGINE_TYPE(Road)
 public:
  engine::ParticleSystem* ps = nullptr;
  engine::ParticleSystem* sputtering = nullptr;
  engine::Animator* elastic = nullptr;
  engine::MeshRenderer* m_MrSphere = nullptr;
  engine::MeshRenderer* m_MrHelix001 = nullptr;
  engine::MeshRenderer* m_MeshRenderer = nullptr;
  int RowIdx = -1;
  int ColIdx = -1;
  bool Popped = false;

  void SetIndex(int row, int col) { RowIdx = row; ColIdx = col; }
  void stopPs();
  void playSputtering();
  void Start() override;
  void OnTriggerEnter(const engine::Contact& c) override;
};

class Ball : public engine::Component {
  ENGINE_TYPE(Ball)
 public:
  engine::GameObject* m_ObjTail = nullptr;
  int RowIdx = 0;
  int ColIdx = 0;
  engine::Ref<engine::GameObject> road;

  void SetIndex(int row, int col) { RowIdx = row; ColIdx = col; }
  bool At(int row, int col) const { return RowIdx == row && ColIdx == col; }
  void ShowTail();
  void HideTail();
  void playSputtering();
  void OnTriggerEnter(const engine::Contact& c) override;
};

// A map coin. It is taken when the ball enters its cell, whatever the
// colliders touch: the ball's sphere and its landing squash reach over the
// neighbouring road, so a contact alone would take a coin next to the start
// before any move. Each frame the ball's path since the last frame (in the
// board's plane) is tested against the square of the coin's cell.
class LetPopCoin3d : public engine::Component {
  ENGINE_TYPE(LetPopCoin3d)
 public:
  static constexpr float kCellHalf = 0.3f;  // half the board's 0.6 pitch
  std::function<void()> callback;
  engine::Ref<engine::GameObject> m_Ball;  // the ball, a sibling under the board's box
  void Update() override;
  void OnTriggerEnter(const engine::Contact& c) override;

 private:
  bool m_HaveLast = false;
  engine::Vec3 m_LastBall{0, 0, 0};
  void Take();
};

class LetPopGameInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(LetPopGameInput)
 public:
  bool ValidDrag = false;
  engine::Vec2 m_AccDelta{0, 0};
  std::deque<MoveDir> m_Queue;
  float m_LastAcceptTime = -1000;
  int m_Accepted = 0;  // directions dispatched, for scripts

  void InsertQueue(MoveDir dir);
  bool CanAccept() const;
  // The drag rule alone, for tests: feeds one movement in window pixels.
  void Feed(engine::Vec2 delta);
  // A swipe that has met the distance already (a key): queued when the game
  // takes moves and CanAccept allows; false when refused.
  bool OfferSwipe(MoveDir dir);
  common::KeyLink m_Keys{this, {.swipe = [this](MoveDir d) { return OfferSwipe(d); }, .hint = [this] { return Hint(); }}};
  // H: the paid hint.
  bool Hint();
  void Update() override;

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }
};

class LetPopInfoLayer : public engine::Component {
  ENGINE_TYPE(LetPopInfoLayer)
 public:
  engine::Text* m_LbLevel = nullptr;
  engine::UiImage* m_ImgBtnSkip = nullptr;
  engine::GameObject* m_ObjBtnNext = nullptr;  // the test button, developer mode only

  void Start() override;
  void Init(int curLevel);
  void ShowSkipBtn();
  void Btn_Reset();
  void Btn_Skip();
  void Btn_Pause();
  void Btn_Setting();
  void Btn_Home();
  void Btn_Hint();  // the paid hint
  void Btn_Next();
};

class TestAnim : public engine::Component {
  ENGINE_TYPE(TestAnim)
 public:
  engine::Animator* m_Animator = nullptr;
  void Start() override;
  void Update() override;
};

class LetPopGame : public engine::Component, public common::LevelGameLink<LetPopGame> {
  ENGINE_TYPE(LetPopGame)
 public:
  static LetPopGame* instance;
  static LetPopRes* Res();
  static LetPopSoundMgr* SoundMgr();
  static LetPopPsData* LetPopData();

  engine::Light* m_Light = nullptr;
  engine::Camera* m_Camera = nullptr;
  LetPopRes* m_LetPopRes = nullptr;
  LetPopSoundMgr* m_LetPopSoundMgr = nullptr;
  LetPopPsData* m_LetPopData = nullptr;
  LetPopGameInput* m_GameInput = nullptr;
  LetPopInfoLayer* m_InfoLayer = nullptr;
  engine::GameObject* m_tBall = nullptr;
  Ball* m_Ball = nullptr;
  engine::GameObject* m_tBox = nullptr;
  engine::GameObject* m_tGameBoxLayer = nullptr;
  engine::ParticleSystem* m_PsWin = nullptr;
  std::string m_SkinsFile = "letspop/skins.json";
  std::vector<LetPopSkin> m_Skins;
  engine::Ref<engine::GameObject> m_ObjWinOrFailLayer;
  engine::Ref<engine::GameObject> m_ObjCoin;

  bool Moving = false;
  bool GameStarted = false;
  bool HasWin = false;
  int m_CurLevel = 1;
  int RealLevel = 1;
  Grid m_LevelData;
  int mapX = 0;
  int mapY = 0;
  int m_SkinIdx = 0;
  int UserMoveStep = 0;
  std::vector<Road*> m_EmptyLst;

  // The paid hint (common/hint_service.h): an arrow from the ball for 2 s.
  common::HintTracker<MoveDir> m_Hint{"letspop"};
  std::string m_LastHint;  // for scripts: the direction shown, "nowin" or ""
  int m_HintsShown = 0;
  void AskHint();
  void Update() override;

  // The shared level screens' view of the game (common::LevelGameLink forwards the rest).
  LetPopPsData* LevelRecord() const { return m_LetPopData; }
  LetPopSoundMgr* LevelSound() const { return m_LetPopSoundMgr; }
  int SkinCount() const { return static_cast<int>(m_Skins.size()); }
  const LetPopSkin* GetSkin() const;

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;

  void StartLevel(int vLevel, int skinIdx) override;
  // Loads and builds; false (logged) when the level file is missing or bad.
  bool InitMap(int realLevel, std::function<void()> callback);
  // Parses a level file into m_LevelData and the extents.
  bool LoadAlbumData(const std::string& json, const std::string& file);
  void setMapSize(int x, int y);

  void ToLeft() { Move(MoveDir::Left); }
  void ToRight() { Move(MoveDir::Right); }
  void ToUp() { Move(MoveDir::Up); }
  void ToDown() { Move(MoveDir::Down); }
  int CalLeftMoveCount() const { return SlideLength(m_LevelData, BallPos(), MoveDir::Left); }
  int CalRightMoveCount() const { return SlideLength(m_LevelData, BallPos(), MoveDir::Right); }
  int CalUpMoveCount() const { return SlideLength(m_LevelData, BallPos(), MoveDir::Up); }
  int CalDownMoveCount() const { return SlideLength(m_LevelData, BallPos(), MoveDir::Down); }
  void Dispatch(MoveDir dir);
  void DoMove(engine::Vec3 movePos, MoveDir moveDir, int moveNum);
  bool IsGameWin() const { return letspop::IsGameWin(m_LevelData); }
  void CheckWin();
  void ShowWinLayer();
  Road* RandomRoad();
  void OnPickCoin3d();
  // Opens one of the shared dialogs through the dialog stack (null, logged, without it).
  engine::GameObject* OpenDialog(const std::string& key);

  // The world x, z of display cell (row i, column J) with the box at its home.
  static engine::Vec3 CellPosition(int i, int j, float y);

 private:
  Pos BallPos() const { return m_Ball ? Pos{m_Ball->RowIdx, m_Ball->ColIdx} : Pos{}; }
  void Move(MoveDir dir);
  void BuildBoard();
  void PlaceCoin();
  void Squash(engine::GameObject* ball);
  engine::Routine WinRoutine();
  int m_WinRoutine = 0;
};

}  // namespace letspop
