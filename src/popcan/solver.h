#pragma once
// A breadth-first solver over the can's pose x the covered cells: the
// shortest list of swipes that covers the whole floor.
#include <cstddef>
#include <vector>

#include "common/grid_tools.h"

#include "popcan/board.h"

namespace popcan {

// solved, gaveUp (hit the state limit), the shortest moves, states stored.
using SolveResult = common::SearchResult<MoveDir>;

// The board as loaded (the start not yet covered) and the start cell.
SolveResult Solve(const Grid& board, int startRow, int startCol, size_t stateLimit = 4'000'000);
// The same search from a position in play: the board with the cells covered
// so far and the can's pose.
SolveResult SolveFrom(const Grid& board, const Pose& pose, size_t stateLimit);
// The hint's budget in states, chosen so that a search on the largest
// shipped level stays within 50 ms (bench/popcan_bench.cpp).
inline constexpr size_t kHintStates = 200'000;

bool Replay(Grid board, int startRow, int startCol, const std::vector<MoveDir>& moves);

}  // namespace popcan
