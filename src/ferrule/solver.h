#pragma once
// A depth-first solver with a memory of visited positions (posts are
// interchangeable, so positions are compared with their posts sorted). It
// plays by the real rules only: no undo and no extra post.
#include <cstddef>
#include <utility>
#include <vector>

#include "ferrule/board.h"

namespace ferrule {

struct Move {
  int from = 0;
  int to = 0;
  friend bool operator==(const Move&, const Move&) = default;
};

struct SolveResult {
  bool solved = false;
  bool gaveUp = false;  // the node limit ran out before an answer
  std::vector<Move> moves;
  size_t nodes = 0;
};

SolveResult Solve(const Grid& start, size_t nodeLimit = 2'000'000);

// Plays the moves; true when each moves something and the last wins.
bool Replay(Grid g, const std::vector<Move>& moves);

}  // namespace ferrule
