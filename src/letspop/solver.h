#pragma once
// A breadth-first solver over (ball cell, covered roads): the shortest list
// of swipes that covers every road, or none when the level cannot be won.
#include <optional>
#include <vector>

#include "letspop/board.h"

namespace letspop {

struct SolveResult {
  bool solved = false;
  std::vector<MoveDir> moves;  // shortest, when solved
  size_t statesVisited = 0;
  bool gaveUp = false;  // hit the state limit
};

SolveResult Solve(const Grid& start, Pos ball, size_t stateLimit = 4'000'000);

// Plays moves on a copy of the grid; true when they win it.
bool Replay(Grid g, Pos ball, const std::vector<MoveDir>& moves);

}  // namespace letspop
