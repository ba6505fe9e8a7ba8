#pragma once
// Popcan's rules, free of the engine: the board of floor and blocked cells,
// the level file with its bounding-rectangle rule, the can's pose, a move and
// the cells it covers, the win test.
//
// On this board Up increases the row index and Down decreases it; Right
// increases the column index and Left decreases it.
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_types.h"

namespace popcan {

using common::MoveDir;

constexpr int kBlocked = 0;
constexpr int kEmpty = 100;   // floor, not yet covered
constexpr int kFilled = 101;  // floor, covered
constexpr int kMaxLevel = 605;
// The largest board the reader accepts; shipped levels are far smaller.
constexpr int kMaxSide = 64;

enum class LayDir { Stand = 0, LayHor = 1, LayVert = 2 };

struct Grid {
  int rows = 0, cols = 0;
  std::vector<int> cells;  // rows * cols, row-major
  int At(int r, int c) const { return cells[r * cols + c]; }
  int& At(int r, int c) { return cells[r * cols + c]; }
  bool Inside(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < cols; }
  // Inside and not blocked (covered or not).
  bool Valid(int r, int c) const { return Inside(r, c) && At(r, c) != kBlocked; }
  bool IsValidPosition(int r0, int c0, int r1, int c1) const { return Valid(r0, c0) && Valid(r1, c1); }
  bool operator==(const Grid& o) const { return rows == o.rows && cols == o.cols && cells == o.cells; }
};

struct Pose {
  LayDir lay = LayDir::Stand;
  int r0 = -1, c0 = -1, r1 = -1, c1 = -1;
  friend bool operator==(const Pose&, const Pose&) = default;
};

struct Level {
  Grid board;
  int startRow = 0, startCol = 0;
  int minx = 0, miny = 0;  // of the floor items, for the board builder
  std::vector<common::IndexPair> floor;  // (row, col) of each floor item in file order
};

// Parses a level file: {"arrToolData": [{"id": 1|3, "x": X, "y": Y}, ...]};
// values are 32-bit ints given as JSON integers or digit strings. The board
// is the bounding rectangle of the id-3 items; the start is the last id-1
// item and must be a floor cell.
bool ParseLevel(std::string_view json, Level& out, std::string& err);
std::string WriteLevel(const Grid& b, int startRow, int startCol);

// Cells the move would go: 1 for a tip or a stand-up that fits, the roll
// length for a roll, 0 when blocked.
int MoveCount(const Grid& b, const Pose& p, MoveDir d);

// A move's result: the new pose and the cells it covers in order (a roll
// covers each pair it passes). Returns false (and changes nothing) when the
// move is blocked.
struct MoveResult {
  Pose pose;
  int count = 0;
  bool roll = false;
  std::vector<common::IndexPair> covered;
};
bool PlanMove(const Grid& b, const Pose& p, MoveDir d, MoveResult& out);
// Applies a planned or fresh move to the board's cells and the pose.
bool ApplyMove(Grid& b, Pose& p, MoveDir d);

bool IsWin(const Grid& b);
int FloorCount(const Grid& b);
// The can standing on the start cell, which the landing covers.
Pose StartPose(Grid& b, int row, int col);

// The same for the floor with its start cell in any of the eight
// orientations: two levels with equal keys are one puzzle turned round.
std::string SymmetryKey(const Grid& b, int startRow, int startCol);

int CalculateRealLevel(int vLevel);

}  // namespace popcan
