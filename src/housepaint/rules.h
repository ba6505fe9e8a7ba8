#pragma once
// HousePaint's rules, free of the engine: the level text (parser, validator,
// writer), a slide's length with the completion cut, painting, the wall's
// completion test and the virtual-to-real level map. The stage, the level
// generator, the solver and the autoplayer all use these.
//
// Row 0 is a wall's top row; rows grow downward and columns to the right as
// the wall is seen from the camera. Up decreases the row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_types.h"

namespace housepaint {

using common::MoveDir;

// Cell values. Play knows three classes: kEmpty (free, unpainted), kFilled
// (painted) and everything else (blocks).
namespace TileId {
inline constexpr int Ignore = -1;
inline constexpr int Empty = 0;
inline constexpr int Entry = 5;
inline constexpr int Bush_1 = 58, Bush_2 = 59, Bush_3 = 60;
inline constexpr int Wd_1 = 61, Wd_2 = 62, Wd_3 = 63, Wd_4 = 64, Wd_5 = 65;
inline constexpr int Block_1 = 66, Block_2 = 67, Block_3 = 68, Block_4 = 69, Block_5 = 70, Block_6 = 71,
                     Block_7 = 72, Block_8 = 73;
inline constexpr int ElectricityBox = 74;
inline constexpr int Vent = 75;
inline constexpr int LetterBox_1 = 76;
inline constexpr int Block_9 = 77;
inline constexpr int Wd_6 = 78;
inline constexpr int Door_1 = 79, Door_2 = 80, Door_3 = 81, Door_4 = 82, Door_5 = 83;
inline constexpr int Wd_7 = 84, Wd_8 = 85, Wd_9 = 86;
inline constexpr int Block_10 = 87, Block_11 = 88;
inline constexpr int Block_12 = 92, Block_13 = 93, Block_14 = 94;
inline constexpr int Extinguisher = 95;
inline constexpr int LetterBox_2 = 96;
inline constexpr int Block_15 = 97;
inline constexpr int PreFilled = 9998;  // only inside the move-length rule
inline constexpr int Filled = 9999;
}  // namespace TileId

inline bool Passable(int v) { return v == TileId::Empty || v == TileId::Filled; }

constexpr int kMaxWalls = 4;
constexpr int kMaxSide = 64;

// One wall's grid (row-major) and its entry cell.
struct HpWallFace {
  int m_WallIdx = 0;
  int m_RowCount = 0;
  int m_ColumnCount = 0;
  int m_EntryRowIdx = 0;
  int m_EntryColIdx = 0;
  std::vector<int> m_Data;

  bool InGrid(int r, int c) const { return r >= 0 && r < m_RowCount && c >= 0 && c < m_ColumnCount; }
  int At(int r, int c) const { return m_Data[static_cast<size_t>(r * m_ColumnCount + c)]; }
  int& At(int r, int c) { return m_Data[static_cast<size_t>(r * m_ColumnCount + c)]; }
};

struct HpLevelData {
  int m_ValidCount = 0;
  std::vector<HpWallFace> m_Faces;  // at least m_ValidCount, in wall order
};

// Reads a text as the level text's scalars are read: decimal digits with an
// optional leading '-', within 32 bits. False for anything else (tile names
// use it for their row and column).
bool ReadInt32(std::string_view text, int& out);

// Parses and checks a level text: JSON object, m_ValidCount 1..4, at least
// that many faces, sides 1..64, m_Data of rows x columns integers, the entry
// on the grid and on a passable cell (kEntry counts), no reserved 9998. The
// entry cell is stored as kEmpty. False with the reason in err.
bool ParseLevel(std::string_view json, HpLevelData& out, std::string& err);

// The level text of a level (every face written, scalars as JSON numbers).
std::string WriteLevel(const HpLevelData& level);

// Cells the role can step from (row, col) in dir over free or painted cells,
// before a block or the edge (no cut).
int ScanMoveCount(const HpWallFace& f, int row, int col, MoveDir dir);

// The completion cut: when the n cells of the path would complete the wall,
// the move ends on the farthest cell it newly paints instead of sliding on
// over paint. The grid is left as it was. n < 1 returns n; a direction
// other than the four returns -1.
int CheckMoveCount(HpWallFace& f, MoveDir dir, int row, int col, int n);

// ScanMoveCount followed by CheckMoveCount: the length of the swipe.
inline int MoveCount(HpWallFace& f, int row, int col, MoveDir dir) {
  return CheckMoveCount(f, dir, row, col, ScanMoveCount(f, row, col, dir));
}

// The cell i steps from (row, col) in dir.
void Step(MoveDir dir, int i, int& row, int& col);

// One swipe: paints the path and moves (row, col). Returns its length.
int ApplyMove(HpWallFace& f, int& row, int& col, MoveDir dir);

// No cell holds kEmpty.
bool IsWallFullFilled(const HpWallFace& f);

int FreeCellCount(const HpWallFace& f);  // kEmpty or kFilled cells

// Endless virtual levels map onto 1..kMaxLevel (a multiple of it is the last).
constexpr int kMaxLevel = 100;
int CalculateRealLevel(int vLevel);

// Plays one wall from its entry (painted first); true when the moves
// complete it and every move has a length (none is wasted).
bool ReplayWall(HpWallFace f, const std::vector<MoveDir>& moves);

}  // namespace housepaint
