#pragma once
// Maze's rules, free of the engine: the tile ids, the block data file, the
// shape of a level (grids, cell objects, ramps, holes, posts, bridges, the
// award strip), the validator that builds that shape from a level's parts,
// and the play state with its moves. The stage, the solver, the generator
// and the autoplayer all move the player through these functions, so a move
// means the same thing everywhere.
//
// On a block, Up decreases the row index and Down increases it; Left
// decreases the column index and Right increases it. Blocks are passed in
// order by moving up: a block's exit (row 0) leads over its bridge to the
// next block's entry (bottom row).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_types.h"

namespace maze {

using common::IndexPair;
using common::MoveDir;

struct MazeId {
  static constexpr int Block_1 = 1, Block_2 = 2, Nothing = 3, Road = 4;
  static constexpr int LT_Triangle = 9, LB_Triangle = 10, RB_Triangle = 11, RT_Triangle = 12;
  static constexpr int Out = 15, In = 16;
  static constexpr int Arrow_Down = 18, Arrow_Left = 19, Arrow_Right = 20, Arrow_Up = 21;
  static constexpr int Slope_Right = 22, Slope_Up = 23, Slope_Down = 24, Slope_Left = 25;
  static constexpr int Prevent = 26, Stop = 27, Blank = 28, Hole = 29, Bridge = 30;
  static constexpr int Hang = 1000, Wall = 1001;
  static bool IsTriangle(int v) { return v >= LT_Triangle && v <= RT_Triangle; }
  static bool IsSlope(int v) { return v >= Slope_Right && v <= Slope_Left; }
  static bool IsArrow(int v) { return v >= Arrow_Down && v <= Arrow_Up; }
};

struct MazeConstant {
  static constexpr float kBulgeHeight = 0.8f;
  static constexpr float kBottonHeight = 5.0f;
  static constexpr float kBlockHeight = 0.25f;
  static constexpr float kRoadHeight = 0.2f;
  static constexpr float kCurveBaseHeight = 0.25f;
  static constexpr float kBridgeHeight = 0.25f;
  static constexpr float kItemHeight = 0.2f;
  static constexpr float kTileSize = 1.0f;
  static constexpr int kEndGridCount = 11;
  static constexpr float kEndMovePieceTime = 0.035f;
};

// Timing of a move as the player carries it out; the posts' timers and the
// solver's notion of a quick swipe follow it.
struct MazeTiming {
  static constexpr double kPieceTime = 0.03;      // a block cell
  static constexpr double kSlotTime = 0.06;       // a bridge slot
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr double kPostTime = 5.0;        // a raised post stays up
  static constexpr double kDelayRaise = 0.1;      // a post stood on rises after the next move starts
  static constexpr double kShakeTime = 0.1;       // sideways bump
  static constexpr double kHoleTime = 0.9;        // sink, pass under, rise
  static constexpr int kMaxForcedMoves = 64;
};

constexpr int kMaxSide = 64;
constexpr int kMaxLevel = 100;
constexpr int kAwardItemSlots = 5;

// One block's data file.
struct BlockData {
  int m_LayerCount = 1;
  int m_RowCount = 0;
  int m_ColCount = 0;
  int m_InRowIdx = 0, m_InColIdx = 0;
  int m_OutRowIdx = 0, m_OutColIdx = 0;
  int m_TotalRoadCount = 0;
  std::string m_FileName;
  std::vector<std::vector<int>> m_FirstLayerData;   // [row][col]
  std::vector<std::vector<int>> m_SecondLayerData;  // empty for one layer

  BlockData() = default;
  BlockData(std::string fileName, int rowCount, int colCount);
  void SetInOut(int inRowIdx, int inColIdx, int outRowIdx, int outColIdx);
  bool Inside(int r, int c) const { return r >= 0 && r < m_RowCount && c >= 0 && c < m_ColCount; }
  // Layer 1's grid when layerIdx is 1, layer 0's otherwise.
  int GetValue(int layerIdx, int r, int c) const {
    return layerIdx == 1 ? m_SecondLayerData[r][c] : m_FirstLayerData[r][c];
  }
  bool HasSecondLayer() const { return m_LayerCount == 2; }
  std::string ToJson() const;
};

// A 32-bit integer from its decimal text (an optional '-', digits only), read
// by the grid games' strict level-file integer reader.
bool ParseInt32(std::string_view text, int& out);
// A cell object's name split at "_" ("Road_3_4" gives "Road", "3", "4").
std::vector<std::string_view> SplitName(std::string_view name);
// Parses a block data file. Integers may be JSON numbers or digit strings.
// False, with a reason, for anything that is not a whole, consistent block.
bool ParseBlockData(std::string_view text, BlockData& out, std::string& err);

// ---- The level as the template gives it -----------------------------------

// The names the stage reads off a block node, in child order.
struct BlockSource {
  std::string text;                           // the block data file
  std::vector<std::string> roads1, roads2;    // children of m_TRoads1 / m_TRoads2
  std::vector<bool> roads1PostModel;          // per roads1 child: has "警示柱/Cylinder001"
  bool hasRoads1 = false, hasRoads2 = false;
  std::vector<std::vector<std::string>> slopes;  // per ramp: the children of its "Roads"
  std::vector<bool> slopeHasRoads;
  std::vector<std::string> bridges;           // "Decos/Bridges" children
  std::vector<std::string> bases;             // "Decos/Bases" children
};
struct CurveSource {
  bool hasBase = false, hasRoad = false;
  int baseCount = 0, roadCount = 0;
};
struct LevelSource {
  int level = 0;  // for the log lines
  std::vector<BlockSource> blocks;
  std::vector<CurveSource> curves;
  bool hasAwardLayer = false;
  std::vector<int> awardItemSlots;  // slots per award item
  bool hasP1 = false, hasP2 = false, hasBox = false;
};

// Reads a LevelSource out of a level template's JSON (the generator's
// output), for tools and tests that have no engine. False if the text is not
// a template with a stage on its root.
bool SourceFromTemplateJson(std::string_view text, int level, LevelSource& out, std::string& err);

// ---- The level shape ------------------------------------------------------

struct BlockShape {
  BlockData data;
  int rows = 0, cols = 0;
  // Per layer, per cell (r * cols + c): the cell object's value after the
  // ramp and bridge replacements, or -1 where there is no object.
  std::vector<int> objValue[2];
  std::vector<uint8_t> inSlope;     // layer 0: the object is a ramp cell
  std::vector<int> holePartner;     // layer 0: partner cell index, or -1
  std::vector<int> postIdx;         // layer 0: index into posts, or -1
  std::vector<int> posts;           // cell index of each post
  std::vector<uint8_t> triModel;    // layer 0: a "Tri_r_c" model exists
  int cellBase = 0;                 // offset of this block's cells in the flat plate vector
  int postBase = 0;                 // offset of this block's posts
  int Cell(int r, int c) const { return r * cols + c; }
  int ObjValue(int layer, int r, int c) const { return objValue[layer == 1 ? 1 : 0][Cell(r, c)]; }
};

struct LevelShape {
  int level = 0;
  std::vector<BlockShape> blocks;
  std::vector<int> curveSlots;  // slots of the bridge after block i
  int awardItems = 0;
  int AwardSlots() const { return awardItems * kAwardItemSlots; }
  int totalCells = 0;  // both layers of every block
  int totalPosts = 0;
};

// Checks the whole level and builds its shape. Every fault found is one
// line "maze: level_N block i (m_FileName): reason" (or "maze: level_N curve
// i: ..." / "maze: level_N: ..." for the parts outside the blocks); false
// when there is any.
bool BuildLevel(const LevelSource& src, LevelShape& out, std::vector<std::string>& errors);

// ---- Play -----------------------------------------------------------------

struct RevivePointInfo {
  int reviveRowIdx = 0, reviveColIdx = 0, reviveLayerIdx = 0, reviveBlockIdx = 0;
  void UpdateInfo(int r, int c, int layer, int block) {
    reviveRowIdx = r;
    reviveColIdx = c;
    reviveLayerIdx = layer;
    reviveBlockIdx = block;
  }
  friend bool operator==(const RevivePointInfo&, const RevivePointInfo&) = default;
};

struct PlayState {
  int blockIdx = 0, layerIdx = 0;
  int rowIdx = 0, colIdx = 0;  // the slot index (both) while inCurve
  bool inCurve = false;
  int count = 1, totalCount = 1;
  int initCountThisTurn = 1;
  MoveDir curDir = MoveDir::Unknow;
  std::vector<uint8_t> active;      // per cell object of every block (flat): carries its plate
  std::vector<int> filled;          // per bridge: filled slots, always a prefix
  std::vector<uint8_t> awardFilled; // award strip slots
  std::vector<double> postDownAt;   // per post (flat): the clock at which it is lowered
  int delayPost = -1;               // flat post index stood on (DelayPrevent), or -1
  double clock = 0;
  RevivePointInfo revive;
  bool won = false, fell = false;
  // Set by the win: the plates at the exit, the award numbers.
  int exitCount = 0;
  bool perfect = false;
  float awardTimes = 0;
  int awardPathLen = 0;

  bool IsActive(const LevelShape& lv, int block, int layer, int r, int c) const;
  // Up from its rise (five seconds before postDownAt) until postDownAt.
  bool PostRaised(int flatPost) const {
    return clock < postDownAt[flatPost] && clock >= postDownAt[flatPost] - MazeTiming::kPostTime;
  }
  bool AnyPostRaised() const;
};

enum class CellKind : uint8_t { Block = 0, Curve = 1, Award = 2 };

struct PathCell {
  CellKind kind = CellKind::Block;
  int8_t layer = 0;   // -1 for slots
  int16_t block = 0;  // the block, or the bridge (curve index) of a slot
  int16_t row = 0, col = 0;
  int value = 0;      // the cell object's value (0 for slots)
  friend bool operator==(const PathCell&, const PathCell&) = default;
};

enum class PlanResult : uint8_t {
  Move = 0,     // a move along the path
  InCurve,      // left, right and up are refused on a bridge
  Empty,        // the first cell blocks: nothing at all happens
};

// A move worked out before it runs. The path buffer is reserved once and
// reused, so planning allocates nothing after the first plan.
struct MovePlan {
  MoveDir dir = MoveDir::Unknow;
  PlanResult result = PlanResult::Empty;
  std::vector<PathCell> path;
  int dstLayerIdx = 0, dstBlockIdx = 0, dstRowIdx = 0, dstColIdx = 0;
  bool willWin = false;
  bool marked = false;       // the last cell drives the camera (a crossing)
  bool toCurve = false;      // the move ends on a bridge slot
  RevivePointInfo revive;    // where a revive after this move puts the player
  int crossings = 0;         // bridges crossed whole (up) or walked back (down)
  std::vector<int> metPosts; // flat posts the slide passes or stops before
  MovePlan() {
    path.reserve(512);
    metPosts.reserve(64);
  }
};

// The cells of a straight slide from (r, c) on a layer of a block, not
// including the start cell, appended to path (the path rule).
void CalMoveCount(const LevelShape& lv, const PlayState& st, MoveDir dir, int block, int r, int c, int layer,
                  std::vector<PathCell>& path, std::vector<int>* metPosts = nullptr);
// Active cells of the path whose value is Road, a triangle or a slope.
int CalCount(const LevelShape& lv, const PlayState& st, const std::vector<PathCell>& path);
// Cells that will yield a plate: not slots, not arrows or 26-30, active.
int CalGetCount(const LevelShape& lv, const PlayState& st, const std::vector<PathCell>& path);
bool IsFailPoint(const BlockShape& b, MoveDir dir, int colIdx);
// The direction a triangle sends a move on, or Unknow.
MoveDir Deflect(MoveDir moving, int triangle);
MoveDir ArrowDir(int value);

// Works out the move in dir from the state; true when a move happens.
bool PlanMove(const LevelShape& lv, const PlayState& st, MoveDir dir, MovePlan& plan);

enum class MoveEnd : uint8_t { Bump = 0, Slot, Hole, Turn, Win, Fall, Stay };

struct MoveOutcome {
  MoveEnd end = MoveEnd::Bump;
  MoveDir next = MoveDir::Unknow;  // the queued move of an arrow or triangle
  double duration = 0;             // until input can reopen
  bool noPlate = false;            // the slide yields no plate
  int gained = 0, laid = 0;
};

// A new play of the level: every object with its plate (Blank cells
// without), the player dropped on block 0's entry with its one plate.
PlayState NewPlay(const LevelShape& lv);
// Carries a planned move out: the per-cell rule (plates, slots, posts),
// then the end of the move (fall, win with the award run, hole, turn, bump).
// Post times count from st.clock; the caller advances the clock.
MoveOutcome ApplyMove(const LevelShape& lv, PlayState& st, const MovePlan& plan);
void Advance(PlayState& st, double seconds);
// Puts the player back where the failed move began, on its block and layer.
void Revive(const LevelShape& lv, PlayState& st);

// The award strip for n plates on s slots.
struct Award {
  float awardTimes = 1;
  bool perfect = false;
  int pathLen = 0;
};
Award CalAward(int n, int slots);
// Coins for the multiplier, rounded: 1.2 pays 24.
int AwardCoins(float awardTimes);
// Award items a level gets for its best plate count at the exit, so the
// best line fills the strip.
int AwardItemsFor(int bestCount);

// A swipe and the forced moves that follow it (arrows, triangles), as the
// input reader runs them. Quick: at once; otherwise after every post is down.
struct SwipeResult {
  bool moved = false;        // the swipe did anything
  int forced = 0;            // queued moves that ran
  bool chainCut = false;     // stopped after kMaxForcedMoves queued moves
  bool timingRisk = false;   // a plan met a post within 12 frames of its fall
  bool backward = false;     // a move went back to an earlier block
  bool metRaised = false;    // a plan was stopped by a raised post
  std::string log;           // the cut's log line
  double duration = 0;
};
SwipeResult Swipe(const LevelShape& lv, PlayState& st, MoveDir dir, bool settled, MovePlan& plan);

// Solutions as text: L R U D, lower case for a quick swipe.
struct SolutionMove {
  MoveDir dir = MoveDir::Unknow;
  bool quick = false;
  friend bool operator==(const SolutionMove&, const SolutionMove&) = default;
};
std::string SolutionToText(const std::vector<SolutionMove>& moves);
bool SolutionFromText(std::string_view text, std::vector<SolutionMove>& out);

int CalculateRealLevel(int vLevel);

}  // namespace maze
