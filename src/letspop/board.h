#pragma once
// LetsPop's rules, free of the engine: the 14 x 14 grid, the level file
// parser, the slide, the win test. The game's components, the level
// generator, the solver and the autoplayer all use these.
//
// Row 0 is the far edge of the board (top of the screen), column 0 the left
// edge. Up decreases the row, Down increases it, Left decreases the column,
// Right increases it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_types.h"

namespace letspop {

using common::MoveDir;

constexpr int kRowCount = 14;
constexpr int kColumnCount = 14;
constexpr int kWall = 0;
constexpr int kEmpty = 1;   // road, not yet covered
constexpr int kFilled = 2;  // road, covered

struct Grid {
  std::array<std::array<int, kColumnCount>, kRowCount> cells{};  // all kWall
  int mapX = 0;  // the largest column (1-based) of an accepted item
  int mapY = 0;  // the largest row (1-based)

  int At(int row, int col) const { return cells[row][col]; }
  int& At(int row, int col) { return cells[row][col]; }
  bool operator==(const Grid& o) const { return cells == o.cells; }
};

struct Pos {
  int row = -1;
  int col = -1;
  bool valid() const { return row >= 0 && col >= 0; }
  friend bool operator==(const Pos&, const Pos&) = default;
};

// Parses a level file: {"arrToolData": [{"id": 1|3, "x": 1..14, "y": 1..14}, ...]}.
// id 1 is the ball's start (a covered road), id 3 a road, other ids are
// skipped; a later item overwrites an earlier one on the same cell. Every
// value must be a JSON integer and every coordinate within 1..14; anything
// else fails with the reason in err.
bool LoadAlbumData(std::string_view json, Grid& out, std::string& err);

// Writes a level file for the grid (the ball at `ball`).
std::string WriteAlbumData(const Grid& g, Pos ball);

// Where the board builder puts the ball: the last covered cell in row-major
// order (the start cell of a well-formed level). Invalid when there is none.
Pos BallStart(const Grid& g);

// Cells the ball would slide from pos in dir: it passes roads, covered or
// not, and stops before a wall or the grid's edge.
int SlideLength(const Grid& g, Pos pos, MoveDir dir);

// One move: marks the cells passed as covered and moves pos. Returns the
// slide length (0: nothing happened).
int ApplyMove(Grid& g, Pos& pos, MoveDir dir);

// No uncovered road left.
bool IsGameWin(const Grid& g);

int RoadCount(const Grid& g);

// The same for the board's roads (the start included) in any of its eight
// orientations: two levels with equal keys are one puzzle turned round.
std::string SymmetryKey(const Grid& g);

// Virtual levels past the last map back onto 1..kMaxLevel.
constexpr int kMaxLevel = 198;
int CalculateRealLevel(int vLevel);

}  // namespace letspop
