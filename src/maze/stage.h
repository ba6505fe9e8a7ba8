#pragma once
// The Maze stage inside a level template: blocks with their cells, bridges,
// holes, posts and the award strip's slots, set up from the template and
// its block data, and moved by the rule core (rules.h). The stage checks the
// whole level before anything is placed; a level it refuses does not start.
//
// Walls and bases are one mesh per block, built here from the grid; the cell
// objects carry the plates (active while the plate is there).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/grid_types.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "maze/rules.h"

namespace engine {
class Animator;
class Camera;
class Material;
class Text;
}

namespace maze {

class PpHole;
class PpPrevent;

class RoadItem : public engine::Component {
  ENGINE_TYPE(RoadItem)
 public:
  int m_RowIdx = 0;
  int m_ColIdx = 0;
  bool m_InCurve = false;
  bool m_InSlope = false;
  int m_LayerIdx = 0;
  int m_Value = 0;
  bool m_NeddUpdateCameraOffset = false;
  int Value() const { return m_Value; }
  void InitNormal(int layerIdx, int rowIdx, int colIdx, int pValue);
  void InitCurve(int idx);
  void InitSlope(int idx, int pValue);
};

class PpHole : public engine::Component {
  ENGINE_TYPE(PpHole)
 public:
  PpHole* m_NextHole = nullptr;
};

class PpPrevent : public engine::Component {
  ENGINE_TYPE(PpPrevent)
 public:
  static constexpr float kLowered = -0.47f;
  static constexpr float kRaisedY = 0.47f;
  bool m_Raised = false;
  engine::Transform* m_tModel = nullptr;
  void Start() override;
  // Up for five seconds, sinking back on a linear tween; a post already up
  // stays on its first timer.
  void Raise();
};

class MazeBlock : public engine::Component {
  ENGINE_TYPE(MazeBlock)
 public:
  std::string m_TxtAsset;  // the block data file
  engine::Transform* m_TRoads1 = nullptr;
  engine::Transform* m_TRoads2 = nullptr;
  std::unordered_map<IndexPair, RoadItem*> m_Dict1, m_Dict2;
  std::unordered_map<IndexPair, engine::Transform*> m_TriangleDict;
  bool m_Inited = false;

  const BlockData& GetBlockData() const { return m_BlockData; }
  int GetValue(int layerIdx, int rowIdx, int colIdx) const { return m_BlockData.GetValue(layerIdx, rowIdx, colIdx); }
  RoadItem* GetRoadItem(int layerIdx, int rowIdx, int colIdx) const;
  engine::Transform* GetTriangleTransform(int rowIdx, int colIdx) const;
  bool HasSecondLayer() const { return m_BlockData.HasSecondLayer(); }
  // Sets the block up from its data (already checked by the stage): cell
  // components, holes, posts, ramps, bridges, triangle models, the mesh.
  void InitBlock(const BlockData& data);
  // The level's map coin on one of this block's roads.
  void AddCoin3d();
  // What the stage reads off the block for the validator.
  BlockSource Source() const;

 private:
  BlockData m_BlockData;
  void BuildMesh();
};

class MazeCurve : public engine::Component {
  ENGINE_TYPE(MazeCurve)
 public:
  engine::Transform* base = nullptr;
  engine::Transform* road = nullptr;
  std::vector<RoadItem*> m_RoadItemLst;
  bool m_Inited = false;
  int GetCount() const;
  RoadItem* GetRoadItem(int index) const;
  int GetUnFilledCount() const;
  void InitCurve();
  CurveSource Source() const;
};

class AwardItem : public engine::Component {
  ENGINE_TYPE(AwardItem)
 public:
  std::string m_Label;
  int m_Index = 0;
};

// The award strip's data: every item's five slots, in order.
class AwardLayer : public engine::Component {
  ENGINE_TYPE(AwardLayer)
 public:
  std::vector<RoadItem*> m_RoadItemLst;
  void Init();
  int GetCount() const { return static_cast<int>(m_RoadItemLst.size()); }
  RoadItem* GetRoadItem(int index) const;
  int ItemCount() const;

  // Colouring reached items (the game's win run): every 0.06 s while the
  // flag is set, each item whose first slot is filled takes m_ColorOf(its
  // index) on its tiles and vibrates once.
  bool m_CheckFlag = false;
  std::function<engine::Color(int)> m_ColorOf;
  std::vector<uint8_t> m_Coloured;
  void StartCheck();
  void StopCheck() { m_CheckFlag = false; }
  int ColouredCount() const;

  // The items' labels ("1.0x" …), drawn as texts of a canvas of their own
  // under the game's screens, each placed every frame where its item's
  // middle slot shows on the screen and sized by how near it is. The
  // camera's follow places them again once it has moved, so they never
  // trail it by a frame.
  void MakeLabels();
  void PlaceLabels(const engine::Camera& camera);
  int LabelsShown() const;  // labels in front of the camera and on the screen
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::GameObject> m_LabelCanvas;
  std::vector<engine::Ref<engine::Text>> m_Labels;  // one per item, in order
};

class EndBlock : public engine::Component {
  ENGINE_TYPE(EndBlock)
 public:
  engine::Transform* m_tEnd = nullptr;
};

class Treasurebox : public engine::Component {
  ENGINE_TYPE(Treasurebox)
 public:
  engine::Animator* m_Animator = nullptr;
  bool m_Opened = false;
  void Start() override;
  // Plays "Open" and the player's burst.
  void Open();

 private:
  engine::Transform* m_tLid = nullptr;
};

class MazeCoin3d : public engine::Component {
  ENGINE_TYPE(MazeCoin3d)
 public:
  std::function<void()> m_Callback;
  void Update() override;
  void OnTriggerEnter(const engine::Contact& c) override;
};

class Sea : public engine::Component {
  ENGINE_TYPE(Sea)
 public:
  engine::Vec2 m_Speed{-0.01f, 0.01f};
  void Start() override;
  void Update() override;

 private:
  engine::Material* m_Mat = nullptr;
  engine::Vec2 m_Offset{0, 0};
};

class PanziPool : public engine::Component {
  ENGINE_TYPE(PanziPool)
 public:
  static constexpr int m_PoolSize = 70;
  std::string pf_Panzi = "pf_Panzi";
  int m_AllCount = 0;
  engine::GameObject* Get(engine::Transform* parent);
  void Release(engine::GameObject* obj);
  int IdleCount() const { return static_cast<int>(m_Idle.size()); }
  void OnDestroy() override { m_Idle.clear(); }

 private:
  std::vector<engine::Ref<engine::GameObject>> m_Idle;
};

// Authoring tables: no behaviour when the game runs.
class BlockPrefabs : public engine::Component {
  ENGINE_TYPE(BlockPrefabs)
 public:
  std::string pf_Block_1 = "pf_Block_1", pf_Block_2 = "pf_Block_2", pf_Road = "pf_Road", pf_BaseCube = "pf_BaseCube",
              pf_Bridge = "pf_Bridge", pf_SlopeUp = "pf_SlopeUp", pf_SlopeDown = "pf_SlopeDown",
              pf_SlopeLeft = "pf_SlopeLeft", pf_SlopeRight = "pf_SlopeRight", pf_LTTriangle = "pf_LTTriangle",
              pf_LBTriangle = "pf_LBTriangle", pf_RTTriangle = "pf_RTTriangle", pf_RBTriangle = "pf_RBTriangle",
              pf_Stop = "pf_Stop", pf_Prevent = "pf_Prevent", pf_Hole = "pf_Hole", pf_Arrow = "pf_Arrow";
};

class MazeGenAwards : public engine::Component {
  ENGINE_TYPE(MazeGenAwards)
 public:
  std::string pf_AwaedItem = "pf_AwaedItem", pf_Ends = "pf_Ends", pf_Paths = "pf_Paths";
  void Gen() {}
};

class MazeStage : public engine::Component {
  ENGINE_TYPE(MazeStage)
 public:
  std::vector<MazeBlock*> m_Blocks;
  std::vector<MazeCurve*> m_Curves;
  engine::Transform* m_tAwardLayer = nullptr;
  engine::Transform* m_tEndBlock = nullptr;
  AwardLayer* m_AwardLayer = nullptr;
  common::MoveDir m_CurDir = common::MoveDir::Unknow;
  int m_BlockIdx = 0;
  int m_LayerIdx = 0;
  std::vector<RoadItem*> m_RoadItemLst;
  RevivePointInfo m_RevivePointInfo;
  PpPrevent* DelayPrevent = nullptr;
  int InitCountThisTurn = 1;
  float EndAnimTotalTime = 0;
  bool Perfect = false;
  int BoxCoin = 0;
  float AwardTimes = 0;
  // The level number for log lines (set by whoever loads the level; the
  // root's name "Level_N" otherwise).
  int m_Level = 0;
  // False when the validator refused the level: nothing is set up.
  bool m_Valid = false;
  std::vector<std::string> m_Errors;

  void OnCreate() override;
  void Start() override;

  bool IsValid() const { return m_Valid; }
  const LevelShape& Shape() const { return m_Shape; }
  const PlayState& State() const { return m_State; }
  PlayState& MutableState() { return m_State; }
  // Every block and curve set up.
  bool AllInited() const;

  // The path rule and the counts (the core's, on this stage's state).
  void CalLeftMoveCount(std::vector<PathCell>& path, int blockIdx, int rowIdx, int colIdx, int layerIdx) const;
  void CalRightMoveCount(std::vector<PathCell>& path, int blockIdx, int rowIdx, int colIdx, int layerIdx) const;
  void CalUpMoveCount(std::vector<PathCell>& path, int blockIdx, int rowIdx, int colIdx, int layerIdx) const;
  void CalDownMoveCount(std::vector<PathCell>& path, int blockIdx, int rowIdx, int colIdx, int layerIdx) const;
  int CalCount(const std::vector<PathCell>& path) const;
  bool IsOutIndex(int rowIdx, int colIdx) const;
  bool IsInIndex(int rowIdx, int colIdx) const;
  bool IsFailPoint(int blockIdx, common::MoveDir dir, int colIdx) const;
  // The queued direction of an arrow or triangle (Unknow for none).
  common::MoveDir ProcessArrow(int value) const { return ArrowDir(value); }
  common::MoveDir ProcessTriangle(const RoadItem* cell) const;
  const BlockData& GetBlockData(int idx) const;
  RoadItem* GetRoadItem() const;
  RoadItem* CellObject(const PathCell& p) const;

  // The four moves: planned by the core and handed to DoMoveAnim. False
  // when nothing happens.
  bool ToLeft() { return Move(common::MoveDir::Left); }
  bool ToRight() { return Move(common::MoveDir::Right); }
  bool ToUp() { return Move(common::MoveDir::Up); }
  bool ToDown() { return Move(common::MoveDir::Down); }
  bool Move(common::MoveDir dir);
  // The last move's plan and what it did.
  const MovePlan& LastPlan() const { return m_Plan; }
  const MoveOutcome& LastOutcome() const { return m_Outcome; }
  // Carries the planned move out at once: the core's per-cell rule and end
  // of move, mirrored on the cell objects (plates, slots, posts). The game
  // scene runs the slide over frames instead.
  std::function<void(const MovePlan&)> onMoveAnim;
  void DoMoveAnim(const MovePlan& plan);
  // The core's side of a planned move alone, at its start (the post stood on
  // before rises, plates, slots, the end): the game then shows the cells
  // over frames with UpdateRoadItem and sets m_BlockIdx and m_LayerIdx at
  // the end.
  const MoveOutcome& ApplyCore(const MovePlan& plan);
  // Called per path cell by whoever runs the slide, and once at the end.
  void UpdateRoadItem(const PathCell& cell, bool last);
  void Revive();

  // The map coin (on block 1 or 2 when the game asks for one): taken when
  // the player passes its cell; onCoin then runs (the game's pickup dialog).
  engine::Ref<engine::GameObject> m_ObjCoin;
  int m_CoinBlock = -1;
  IndexPair m_CoinCell{-1, -1};
  std::function<void()> onCoin;
  bool TakeCoinAt(const PathCell& cell);

  // Set-up done by Start, a block and a curve a frame.
  void InitBlockAt(int i);
  void InitCurveAt(int i);

 private:
  engine::Routine InitBlocks();
  engine::Routine InitCurves();
  bool Validate();
  LevelShape m_Shape;
  PlayState m_State;
  MovePlan m_Plan;
  MoveOutcome m_Outcome;
};

// Shared materials of the maze pieces (one per kind), so a skin recolours
// every level at once.
struct MazeMaterials {
  std::shared_ptr<engine::Material> road, wall1, wall2, base, slope, curveBase, endBlock, awardLR, bridge, plate, post,
      hole, arrow, stop, triangle;
  static MazeMaterials& Get();
};

}  // namespace maze
