#pragma once
// A breadth-first solver over (ball cell, covered roads): the shortest list
// of swipes that covers every road, or none when the level cannot be won.
#include <optional>
#include <vector>

#include "common/grid_tools.h"

#include "letspop/board.h"

namespace letspop {

// solved, gaveUp (hit the state limit), the shortest moves, states stored.
using SolveResult = common::SearchResult<MoveDir>;

SolveResult Solve(const Grid& start, Pos ball, size_t stateLimit = 4'000'000);

// The hint's budget in states, chosen so that a search on the largest
// shipped level stays within 50 ms (bench/letspop_bench.cpp).
inline constexpr size_t kHintStates = 200'000;

// Plays moves on a copy of the grid; true when they win it.
bool Replay(Grid g, Pos ball, const std::vector<MoveDir>& moves);

}  // namespace letspop
