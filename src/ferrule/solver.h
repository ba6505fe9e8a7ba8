#pragma once
// A depth-first solver with a memory of visited positions (posts are
// interchangeable, so positions are compared with their posts sorted). It
// plays by the real rules only: no undo and no extra post.
#include <cstddef>
#include <string_view>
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
// The same search from a position in play: `from` carries the posts
// completed by moves so far and the level's colours (the game's own count).
// Not solved and not gaveUp is a proof that no line wins from there.
SolveResult SolveFrom(const Playthrough& from, size_t nodeLimit);

// The hint's and the stuck notice's budget: nodes, chosen so that a search
// on the largest shipped level stays within 50 ms (bench/ferrule_bench.cpp).
inline constexpr size_t kHintNodes = 20'000;

// A recorded line, "from>to" pairs of post indices separated by commas (the
// manifest's "solution"); false on anything else.
bool ParseMoves(std::string_view text, std::vector<Move>& out);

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
