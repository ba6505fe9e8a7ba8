#pragma once
// The Popcan scene: the board and the rolling can on top of the rule core
// (board.h), the controller, the map layer, the swipe reader, the screens,
// the stored progress, the skins and the sounds.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/base_data.h"
#include "common/hint_service.h"
#include "common/key_link.h"
#include "common/level_kit.h"
#include "common/grid_types.h"
#include "engine/audio/audio.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/render/components.h"
#include "engine/render/texture.h"
#include "engine/routine.h"
#include "popcan/board.h"

namespace engine {
class Text;
class UiImage;
class Light;
class Camera;
class BoxCollider;
}  // namespace engine

namespace popcan {

using common::IndexPair;

enum class Axis { X = 0, Y = 1, Z = 2 };

// Home through the launcher; the one place that names the launcher scene.
void GoHome();

// Ties a scene object to its grid cell, so code that holds the object can tell its row and column.
class BrickItem : public engine::Component {
  ENGINE_TYPE(BrickItem)
 public:
  int RowIdx = 0;
  int ColIdx = 0;
};

// The scene side of the grid: m_Data holds the state of the cells, and the scene objects show it.
// Init has to run before the other methods have a grid to work on.
class Board : public engine::Component {
  ENGINE_TYPE(Board)
 public:
  // Taken from the rule core rather than numbered again, so values read from m_Data compare
  // correctly under either name.
  static constexpr int kBlocked = popcan::kBlocked;
  static constexpr int kEmpty = popcan::kEmpty;
  static constexpr int kFilled = popcan::kFilled;
  static constexpr float kWallInitY = 0.2f;
  static constexpr float kEmptyInitY = -0.5f;
  static constexpr float kItemSize = 1.0f;

  // The cell states, shared with the rule core so the moves are the solver's.
  Grid m_Data;
  std::vector<engine::Vec3> m_Positions;
  std::unordered_map<IndexPair, engine::Ref<engine::GameObject>> m_BricksDict;
  // The floor cells, with the can's starting cell among them. MapLayer::Init relies on that: it
  // wants more than one entry before it looks for a place for the coin.
  std::vector<BrickItem*> m_EmptyLst;
  engine::Transform* m_tWallLayer = nullptr;
  engine::Transform* m_tEmptyLayer = nullptr;
  engine::Transform* m_tUp = nullptr;
  engine::Transform* m_tDown = nullptr;
  engine::Transform* m_tLeft = nullptr;
  engine::Transform* m_tRight = nullptr;

  // lst holds (x, y) authoring coordinates of the floor items.
  void Init(int rowCount, int columnCount, const std::vector<IndexPair>& lstXY, int minx, int miny);
  // Serves as a position local to the board object; MapLayer sets the coin's local position from
  // it.
  engine::Vec3 GetPosition(int rowIdx, int colIdx) const;
  engine::GameObject* CreateReplacedItem(float x, float y, float z);
  engine::GameObject* CreateEmptyItem(float x, float y, float z);
  // Takes two cells because a lying can covers two; the answer comes from the rule core's grid.
  bool IsValidPosition(int rowIdx0, int colIdx0, int rowIdx1, int colIdx1) const {
    return m_Data.IsValidPosition(rowIdx0, colIdx0, rowIdx1, colIdx1);
  }
  // False (logged) for a cell outside the grid.
  bool FillDelay(int rowIdx, int colIdx, float delay);
  // Worked out from m_Data on each call, so it follows the cell states and not the progress of an
  // animation.
  bool IsWin() const { return popcan::IsWin(m_Data); }
  // cb has to run in the end: PopcanGame::WaitAndWave waits for it and opens the win layer only
  // afterwards.
  void WinAnim(std::function<void()> cb);
  // The cell may be the one under the can, so a caller that needs a clear cell must test it with
  // Player::At and draw again, as MapLayer::Init does.
  IndexPair RandomBrick() const;
  std::string ToString() const;
  int rows() const { return m_Data.rows; }
  int cols() const { return m_Data.cols; }
  // Returns a copy, so changing the result leaves the board as it is.
  std::vector<int> boardMap() const { return m_Data.cells; }
  int emptyCount() const;
  bool winAnimDone() const { return m_WinAnimDone; }

 private:
  void ShowFilled(int rowIdx, int colIdx);
  bool m_WinAnimDone = false;
};

// Keeps the can's logical pose, a lay direction with two cells, next to the animations that show
// it. m_Board must be set before Init; MapLayer does so each time it builds a level.
class Player : public engine::Component {
  ENGINE_TYPE(Player)
 public:
  static constexpr float kAnimTime = 0.08f;
  static constexpr float kStandScale = 2.12f;
  static constexpr float kOffsetPaintTime = 0.01f;
  // Works out to 0.08 * 2.12 = 0.1696, so it follows any change to kAnimTime.
  static constexpr float kTipTime = kAnimTime * kStandScale;

  LayDir m_LayDir = LayDir::Stand;
  common::MoveDir m_MoveDir = common::MoveDir::Unknow;
  // The two cells the can covers. They start at -1, which is no cell of the grid, so At is false
  // for every real cell until a pose is set.
  int m_RowIdx0 = -1, m_ColumnIdx0 = -1, m_RowIdx1 = -1, m_ColumnIdx1 = -1;
  engine::Vec3 m_DebugRotatePoint{0, 0, 0};
  engine::BoxCollider* m_BoxCollider = nullptr;
  int m_Total = 0, m_Complete = 0;
  // Not owned. It belongs to the same board object as this component, so both go when the level is
  // replaced.
  Board* m_Board = nullptr;

  void OnCreate() override;
  void Init(int rowIdx, int colIdx, std::function<void()> callback);
  bool ToLeft() { return Move(common::MoveDir::Left); }
  bool ToRight() { return Move(common::MoveDir::Right); }
  bool ToUp() { return Move(common::MoveDir::Up); }
  bool ToDown() { return Move(common::MoveDir::Down); }
  bool Move(common::MoveDir d);
  int CalMoveLeftCount() const { return CalMoveCount(common::MoveDir::Left); }
  int CalMoveRightCount() const { return CalMoveCount(common::MoveDir::Right); }
  int CalMoveUpCount() const { return CalMoveCount(common::MoveDir::Up); }
  int CalMoveDownCount() const { return CalMoveCount(common::MoveDir::Down); }
  int CalMoveCount(common::MoveDir d) const;
  // A match on either cell is enough, as a lying can covers both. With cells (2, 3) and (2, 4),
  // At(2, 4) is true and At(3, 3) is false.
  bool At(int rowIdx, int colIdx) const {
    return (m_RowIdx0 == rowIdx && m_ColumnIdx0 == colIdx) || (m_RowIdx1 == rowIdx && m_ColumnIdx1 == colIdx);
  }
  // A snapshot in the rule core's own type; the values are listed in the order Pose declares its
  // fields, so a change there must be matched here.
  Pose pose() const { return {m_LayDir, m_RowIdx0, m_ColumnIdx0, m_RowIdx1, m_ColumnIdx1}; }
  void StandShake(common::MoveDir op);
  void Step(common::MoveDir moveDir, float spendTime, std::function<void()> callback);
  // False for a direction that is none of the four (logged).
  bool GetRotateInfo(common::MoveDir moveDir, engine::Vec3& worldAxis, float& degress, engine::Vec3& worldPos);
  void RollHor(common::MoveDir moveDir, float totalTime, int count, std::function<void()> callback);
  void RollVert(common::MoveDir moveDir, float totalTime, int count, std::function<void()> callback);
  void UpdateLeftRightLayDir(float spendTime, std::function<void()> callback);
  void UpdateTopDownLayDir(float spendTime, std::function<void()> callback);
  void OpEndAnim(Axis axis, bool needDelay, std::function<void()> callback);
  void DelayEndAnim(float time);
  void ResetAnimCount(int total);
  void OnAllAnimEnd();
  static float CalTotalTime(int count);
  // The collider's world bounds (centre, size).
  void ColliderBounds(engine::Vec3& centre, engine::Vec3& size) const;
  // Sets the can where its pose says, upright or lying, at rest.
  void SnapToPose();

 private:
  void RotateAround(const engine::Vec3& pivot, const engine::Vec3& axis, float degrees);
  void UpdateLayDir(LayDir lying, Axis axis, float spendTime, std::function<void()> callback);
};

// One look for the floor: a texture for unfilled cells and one for filled cells, both drawn in
// code from the colours below.
class PopcanSkin : public engine::Component {
  ENGINE_TYPE(PopcanSkin)
 public:
  // The textures are drawn from these: two tones and a pattern
  // (0 checker, 1 stripes, 2 dots, 3 diamonds).
  engine::Color m_InitA{1, 1, 1, 1}, m_InitB{0.9f, 0.9f, 0.9f, 1};
  // The tones of the filled look. Both looks share m_Pattern, so these colours alone set filled
  // cells apart.
  engine::Color m_FillA{1, 0.6f, 0.2f, 1}, m_FillB{1, 0.8f, 0.4f, 1};
  // A number outside 0 to 3 draws the checker.
  int m_Pattern = 0;
  // Null until Build has run, which makes this texture and fill together.
  std::shared_ptr<engine::Texture> init;
  std::shared_ptr<engine::Texture> fill;
  void OnCreate() override;
  // The textures, made on first use (a skin may be read before it is created).
  void Build();
  static std::vector<uint8_t> Pattern(int pattern, engine::Color a, engine::Color b, int size);
};

class PopcansPsData : public common::BaseData {
  ENGINE_TYPE(PopcansPsData)
 public:
  static constexpr const char* Pref_VirtualLevel = "popcan_virtual_level";
  static constexpr int MaxLevel = popcan::kMaxLevel;
  int m_VirtualLevel = 1;
  void Load() override;
  void Save() override;
  int GetVirtualLevel() const { return m_VirtualLevel; }
  void SetVirtualLevel(int v) { m_VirtualLevel = v; }
  void ClearData();
  static int CalculateRealLevel(int vLevel) { return popcan::CalculateRealLevel(vLevel); }
  void DurableValues(std::vector<int>& out) const override { out.push_back(m_VirtualLevel); }
};

// Template keys, kept as data so that a scene can swap a template without a code change. The
// defaults equal the literals that the map layer and the controller fall back on when no PopcanRes
// is present, so change both together.
class PopcanRes : public engine::Component {
  ENGINE_TYPE(PopcanRes)
 public:
  std::string pf_BrickItem = "pf_BrickItem";
  std::string pf_BrickEmpty = "pf_BrickEmpty";
  std::string pf_Board = "pf_Board";
  std::string pf_WinLayer = "pf_WinLayer";
  std::string pf_PopcanPauseDialog = "pf_PopcanPauseDialog";
  std::string pf_PopcanSkipDialog = "pf_PopcanSkipDialog";
  std::string pf_PopcanCoin3d = "pf_PopcanCoin3d";
  std::string pf_PopcanCoin3dDialog = "pf_PopcanCoin3dDialog";
};

// Plays the music and the short effects. The named methods pass their key to PlaySound, which
// drops the request while sound is off. A key left empty plays nothing and gives no warning.
class PopcanSoundMgr : public engine::Component {
  ENGINE_TYPE(PopcanSoundMgr)
 public:
  // Music has a source of its own, so UpdateMusicState can stop it without touching the effects.
  engine::AudioSource* m_MusicPlayer = nullptr;
  engine::AudioSource* m_SoundPlayer = nullptr;
  // Clip keys, loaded when first played: a missing clip is logged once and
  // the game plays on silently.
  std::string m_FxBtn, m_GetCoin, m_Win, m_PopCanPlayerInit, m_PopCanFallDown, m_PopCanCollisionWall,
      m_PopCanRoll, m_PopCanStandUp, m_PopCanWin, m_MusicKey;
  // Clips played, newest last (a bounded record for checks and diagnostics).
  std::vector<std::string> m_Played;

  void Start() override;
  void PlaySound(const std::string& ac, float volumn = 1);
  std::shared_ptr<engine::AudioClip> Clip(const std::string& key);
  void UpdateMusicState();
  void BtnSound() { PlaySound(m_FxBtn); }
  void GetCoinSound() { PlaySound(m_GetCoin); }
  void FireworksSound() { PlaySound(m_Win); }
  void PopcanPlayerInit() { PlaySound(m_PopCanPlayerInit); }
  void PopcanFallDown() { PlaySound(m_PopCanFallDown); }
  void PopcanCollisionWall() { PlaySound(m_PopCanCollisionWall); }
  void PopcanRoll() { PlaySound(m_PopCanRoll); }
  void PopcanStandUp() { PlaySound(m_PopCanStandUp); }
  void PopcanWin() { PlaySound(m_PopCanWin); }
  // Empty before the first effect. A request made while sound is off is not recorded and leaves
  // the last name standing.
  std::string lastPlayed() const { return m_Played.empty() ? "" : m_Played.back(); }
  static bool SoundOn();

 private:
  // Clips by key. A null entry marks a load that failed and is not tried again.
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> m_Clips;
};

// A spinning pick-up. Contact with an object tagged Player, or with a child of one, runs the
// callback and destroys the coin.
class PopcanCoin3d : public engine::Component {
  ENGINE_TYPE(PopcanCoin3d)
 public:
  // May be left empty, in which case the coin just disappears. MapLayer sets it to OnPickCoin3d.
  std::function<void()> callback;
  void Update() override;
  void OnTriggerEnter(const engine::Contact& c) override;
  // What a trigger contact with `other` does (also for tests without physics).
  void Touch(engine::GameObject* other);
};

class GameInput;

// Builds and replaces the board object of the current level and, when wanted, puts a coin on it.
class MapLayer : public engine::Component {
  ENGINE_TYPE(MapLayer)
 public:
  Board* m_Board = nullptr;
  Player* m_Player = nullptr;
  // The root of the current level. m_Board and m_Player point into it, so they must not be kept
  // across a call to Init.
  engine::Ref<engine::GameObject> m_ObjBoard;
  // A child of the board. It can vanish in mid-level when the can touches it, so check it before
  // use.
  engine::Ref<engine::GameObject> m_ObjCoin;
  float Factor = 1;

  // False (logged) when the level file is missing or bad; the old board is gone then.
  bool Init(int virtualLevel, std::function<void()> callback);
  void AdapterScreen(int columnCount);
  void OnPickCoin3d();
  // Keeps a wide board within the width of five columns: 8 columns give 5 / 8 = 0.625, and 8 *
  // 0.625 is 5 again. Five columns or fewer stay at full size.
  static float FactorFor(int columnCount) { return columnCount > 5 ? 5.0f / columnCount : 1.0f; }
};

class InfoLayer : public engine::Component {
  ENGINE_TYPE(InfoLayer)
 public:
  engine::Text* m_txtLevel = nullptr;
  engine::UiImage* m_ImgBtnSkip = nullptr;
  engine::GameObject* m_ObjTestBtns = nullptr;
  GameInput* m_GameInput = nullptr;

  void Start() override;
  void Init(int level);
  void ShowBtnSkip();
  bool skipShown() const;
  void Btn_Home();
  void Btn_Hint();  // the paid hint
  void Btn_Reset();
  void Btn_Skip();
  void Btn_Pause();
  void Btn_Setting();
  void Btn_Next();
  void Btn_Pre();
};

class GameInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(GameInput)
 public:
  // Also cleared from outside: MapLayer::OnPickCoin3d turns it off when the can picks up the coin.
  bool ValidDrag = false;
  engine::Vec2 m_AccDelta{0, 0};
  std::deque<common::MoveDir> m_Queue;
  // Starts far in the past, so that no recent move is on record at first.
  float m_LastAcceptTime = -1000;

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const engine::PointerEvent&) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent&) override;
  engine::Component* handlerComponent() override { return this; }
  // The drag's movement in window pixels, as the pointer path delivers it.
  void AddDrag(engine::Vec2 delta);
  bool CanAccept() const;
  // A swipe that has met the distance already (a key): queued when the game
  // takes moves and CanAccept allows; false when refused.
  bool OfferSwipe(common::MoveDir d);
  void Update() override;
  int queued() const { return static_cast<int>(m_Queue.size()); }
  // H: the paid hint.
  bool Hint();
  common::KeyLink m_Keys{this, {.swipe = [this](common::MoveDir d) { return OfferSwipe(d); }, .hint = [this] { return Hint(); }}};

 private:
  bool TakesMoves() const;
  void Push(common::MoveDir d);
};

// The screen shown after a win. PopcanGame::ShowWinLayer makes it as a child of the controller,
// and the next StartLevel destroys it.
class WinLayer : public engine::Component {
  ENGINE_TYPE(WinLayer)
 public:
  static constexpr int kAwardCount = 20;
  engine::Transform* m_tContent = nullptr;
  engine::Text* m_LbCoin = nullptr;
  engine::Text* m_LbAward = nullptr;
  engine::Transform* m_RtCoinIcon = nullptr;
  engine::GameObject* m_CoinAnim = nullptr;
  // This screen's own flag, apart from PopcanGame::Animing, which holds back the win sequence.
  bool Animing = false;

  void OnCreate() override;
  void Start() override;
  void Btn_Next();
  void Btn_10();
  void Btn_Home();
  void Btn_Level();
  void PlayCoinAnim(int count, std::function<void(int)> callback);
  void OnEndCoinAnim(int count);

 private:
  float m_Shown = 0;
};

class PopcanGame : public engine::Component {
  ENGINE_TYPE(PopcanGame)
 public:
  // Set in OnCreate and cleared in OnDestroy, so it can be null; the static getters below pass
  // that on as null instead of failing.
  static PopcanGame* instance;
  static PopcansPsData* PopcanData() { return instance ? instance->m_PopcanData : nullptr; }
  static PopcanRes* Res() { return instance ? instance->m_PopcanRes : nullptr; }
  static PopcanSoundMgr* SoundMgr() { return instance ? instance->m_SoundMgr : nullptr; }

  PopcansPsData* m_PopcanData = nullptr;
  MapLayer* m_MapLayer = nullptr;
  InfoLayer* m_InfoLayer = nullptr;
  std::vector<PopcanSkin*> m_Skins;
  engine::Light* m_Light = nullptr;
  engine::Camera* m_Camera = nullptr;
  PopcanRes* m_PopcanRes = nullptr;
  PopcanSoundMgr* m_SoundMgr = nullptr;
  // The floor's own copy of the default material. StartLevel puts the skin's unfilled texture on
  // it.
  std::shared_ptr<engine::Material> m_Mat;
  int m_SkinIdx = 0;
  // The round's flags, all reset by StartLevel. CheckWin sets HasWin, the map layer's callback
  // sets GameStarted, and WaitAndWave holds the win layer back while Moving or Animing is true.
  bool HasWin = false, Moving = false, Animing = false, GameStarted = false;
  int CurLevel = 1;
  int UserMoveStep = 0;
  engine::Ref<engine::GameObject> m_ObjWinLayer;
  // Win layers opened in this scene (the autoplayer waits on it).
  int m_WinLayersShown = 0;

  // The paid hint (common/hint_service.h): an arrow from the can for 2 s.
  common::HintTracker<common::MoveDir> m_Hint{"popcan"};
  std::string m_LastHint;  // for scripts: the direction shown, "nowin" or ""
  int m_HintsShown = 0;
  void AskHint();
  void Update() override;

  MapLayer* mapLayer() const { return m_MapLayer; }
  Player* player() const { return m_MapLayer ? m_MapLayer->m_Player : nullptr; }
  InfoLayer* infoLayer() const { return m_InfoLayer; }
  int SkinIdx() const { return m_SkinIdx; }

  void OnCreate() override;
  void Start() override;
  void OnDestroy() override;
  void StartLevel(int vLevel, int skinIdx);
  void CheckWin();
  void ShowWinLayer();
  PopcanSkin* GetSkin() const;
  void ResetCameraAndLight();
  // The camera's height and distance for a screen (pixels).
  static void CameraFor(float width, float height, float& camHeight, float& camDistance);

 private:
  // What the shared level screens see of this game.
  struct KitLink : common::ILevelGame {
    // Must be set before the link is registered, because the methods use it unchecked.
    PopcanGame* g = nullptr;
    int CurLevel() const override { return g->CurLevel; }
    int SkinIdx() const override { return g->m_SkinIdx; }
    void StartLevel(int vLevel, int skinIdx) override { g->StartLevel(vLevel, skinIdx); }
    int RecordVirtualLevel() const override;
    void SetRecordVirtualLevel(int vLevel) override;
    void SaveRecord() override;
    void PlayBtnSound() override;
    void PlayCoinSound() override;
    void UpdateMusicState() override;
  };
  // Held by value, so the address given to the registry stays good for exactly as long as the
  // controller lives.
  KitLink m_Kit;
  engine::Routine WaitAndWave();
};

}  // namespace popcan
