#pragma once
// Value types shared by the grid games. Engine-free, so the rule cores,
// generators and solvers can use them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The swipe direction of the grid games. What Up means on a grid is each
// game's own (LetsPop and Maze: the row index decreases).
enum class MoveDir : uint8_t { Unknow = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

const char* ToString(MoveDir d);

// A list of moves as letters L, R, U, D (the level manifests' solutions).
std::string MovesToLetters(const std::vector<MoveDir>& moves);
// The reverse; false when a letter is not one of the four.
bool LettersToMoves(std::string_view letters, std::vector<MoveDir>& out);

// The key of a grid cell: row, then column.
struct IndexPair {
  int rowIdx = 0;
  int colIdx = 0;
  friend bool operator==(const IndexPair&, const IndexPair&) = default;
  std::string ToString() const { return "<" + std::to_string(rowIdx) + "," + std::to_string(colIdx) + ">"; }
};

}  // namespace common

template <>
struct std::hash<common::IndexPair> {
  size_t operator()(const common::IndexPair& p) const noexcept { return static_cast<size_t>(p.rowIdx ^ p.colIdx); }
};
