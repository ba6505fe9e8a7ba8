#pragma once
// A breadth-first solver over the can's pose x the covered cells: the
// shortest list of swipes that covers the whole floor.
#include <cstddef>
#include <vector>

#include "popcan/board.h"

namespace popcan {

struct SolveResult {
  bool solved = false;
  bool gaveUp = false;
  std::vector<MoveDir> moves;
  size_t states = 0;
};

// The board as loaded (the start not yet covered) and the start cell.
SolveResult Solve(const Grid& board, int startRow, int startCol, size_t stateLimit = 4'000'000);
bool Replay(Grid board, int startRow, int startCol, const std::vector<MoveDir>& moves);

}  // namespace popcan
