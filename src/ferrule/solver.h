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

// How easily a player gets stuck in a level, by the real rules (no undo, no
// extra post), over every position reachable from the start (posts are
// interchangeable, so positions are compared with their posts sorted).
struct Trap {
  size_t states = 0;        // reachable positions
  size_t deadStates = 0;    // of those, positions from which the level can no longer be won
  int firstMoves = 0;       // different moves possible at the start (onto either of two empty posts is one)
  int losingFirstMoves = 0; // of those, moves after which the level can no longer be won
  bool complete = true;     // false when the state limit cut the count short
  double DeadShare() const { return states ? static_cast<double>(deadStates) / states : 0; }
  double LosingFirstShare() const { return firstMoves ? static_cast<double>(losingFirstMoves) / firstMoves : 0; }
};
Trap MeasureTrap(const Grid& start, size_t stateLimit = 3'000'000);

}  // namespace ferrule
