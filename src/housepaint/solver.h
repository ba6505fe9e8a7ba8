#pragma once
// Proves HousePaint walls: a breadth-first search over (role cell, painted
// cells) with the game's own move rule. Walls are independent (the role
// starts again at each wall's entry), so a level is proved wall by wall.
#include <cstddef>
#include <string>
#include <vector>

#include "housepaint/rules.h"

namespace housepaint {

struct WallProof {
  bool solved = false;
  bool gaveUp = false;          // the state limit was reached
  std::vector<MoveDir> moves;   // a shortest winning list, when solved
  size_t states = 0;            // states reached
  size_t deadStates = 0;        // reached states from which the wall cannot be completed
  int deadEndMoves = 0;         // moves from the entry state that can never complete the wall
};

// Searches one wall from its entry for a shortest win. With `explore` the
// whole reachable graph is walked too (for the dead-state figures and the
// state count). Walls with more than 128 free cells give up at once.
WallProof ProveWall(const HpWallFace& wall, bool explore = false, size_t stateLimit = 2'000'000);

// The same search from a wall in play: its painted cells as the grid holds
// them and the role at (row, col).
WallProof SolveWallFrom(const HpWallFace& wall, int row, int col, size_t stateLimit);
// The hint's budget in states, chosen so that a search on the largest
// shipped level stays within 50 ms (bench/housepaint_bench.cpp).
inline constexpr size_t kHintStates = 200'000;

// A wall's free/blocked pattern and entry, the same for each of its
// rotations and mirror images (two walls with one key play alike).
std::string SymmetryKey(const HpWallFace& wall);

}  // namespace housepaint
