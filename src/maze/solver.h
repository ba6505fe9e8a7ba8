#pragma once
// Proves a maze level by breadth-first search over the player's swipes.
//
// A state is the block, layer and cell (or bridge slot), the plates left on
// the current block, the filled slots of its bridge, the plate count, the
// raised posts with their remaining frames and the post stood on. A
// transition is one swipe with the forced moves it sets off; a fall is a dead
// end, and a move back to an earlier block is not offered (a restriction of
// the player, so a win found is still a proof). A swipe is settled (made
// after every post is down) or quick (made as soon as input reopens); a
// quick plan that meets a post within 12 frames of its rise or fall is not
// offered, since the outcome would hang on timing.
//
// The search explores every reachable state. The most plates any line brings
// to the exit sets the award strip (AwardItemsFor); the line kept is the
// shortest one that fills that strip, so it finishes perfect.
#include <cstddef>
#include <string>
#include <vector>

#include "maze/rules.h"

namespace maze {

struct SolveResult {
  bool solved = false;
  bool gaveUp = false;      // more states than the limit
  bool forcedLoop = false;  // a reachable chain of forced moves does not end
  std::vector<SolutionMove> moves;
  int bestCount = 0;        // the most plates any line brings to the exit
  int lineCount = 0;        // plates at the exit on the line kept
  int forcedMoves = 0;      // forced moves along the best line
  int fewestSwipes = 0;     // the shortest win of any plate count
  size_t states = 0;
  std::string why;          // for a level that is not proved
};

SolveResult Solve(const LevelShape& lv, size_t stateLimit = 600'000);

// The hints' and the stuck notice's budget: states a search from a position
// in play may store. Maze's space is large (the largest shipped level holds
// some 87,000 states from its start), so the budget keeps the search within
// 50 ms (docs/benchmarks.md); past it the hint falls back to the recorded
// line and the notice stays quiet.
inline constexpr size_t kHintStates = 3'000;

// The same search from a position in play: forward first, then, when that
// finds no win, again with moves back to earlier blocks offered too. Solved: `moves` is the shortest line from there that still
// fills the award strip, else the shortest win of any plate count. Not
// solved and not gaveUp: a proof that no plate count reaches the exit.
// A search that met a raised post (whose timers it rounds and whose quick
// swipes it restricts), a forced loop or the budget proves nothing: gaveUp.
SolveResult SolveFrom(const LevelShape& lv, const PlayState& start, size_t stateLimit = kHintStates);

// Plays swipes from a position: whether they end in a win with the last one.
struct PlayResult {
  bool won = false;
  int exitCount = 0;
};
PlayResult PlayLine(const LevelShape& lv, PlayState st, const std::vector<SolutionMove>& moves);

// Plays a solution from a new play; the state it ends in.
struct ReplayResult {
  bool won = false;
  int exitCount = 0;
  bool perfect = false;
  float awardTimes = 0;
  int forcedMoves = 0;
  int tightCrossings = 0;  // crossings with at most one plate to spare
  std::string why;
};
ReplayResult Replay(const LevelShape& lv, const std::vector<SolutionMove>& moves);

}  // namespace maze
