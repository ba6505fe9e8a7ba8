/*
 * Solve numbers the roads, works out each slide from each road cell once, then searches states
 * breadth first by merging bit masks, so the search loop never touches a grid. One node list
 * serves as both the queue and the record of parents, and the answer is read back from the goal
 * through those parents. Replay checks a move list independently, by running it through ApplyMove
 * and asking IsGameWin.
 */
#include "letspop/solver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace letspop {

namespace {

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

struct State {
  std::array<uint64_t, 4> covered{};  // bit i: road i covered
  uint8_t cell = 0;                   // row * 14 + col
  bool operator==(const State& o) const { return cell == o.cell && covered == o.covered; }
};

struct StateHash {
  size_t operator()(const State& s) const noexcept {
    uint64_t h = 1469598103934665603ull ^ s.cell;
    for (uint64_t w : s.covered) h = (h ^ w) * 1099511628211ull ^ (h >> 29);
    return static_cast<size_t>(h);
  }
};

}  // namespace

SolveResult Solve(const Grid& start, Pos ball, size_t stateLimit) {
  SolveResult res;
  if (!ball.valid()) return res;
  // Number the roads; precompute each cell's slide in each direction: the
  // destination and the mask of roads passed.
  std::array<int, kRowCount * kColumnCount> roadIndex;
  roadIndex.fill(-1);
  int roads = 0;
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (start.At(r, c) != kWall) roadIndex[r * kColumnCount + c] = roads++;
  struct Slide {
    uint8_t to;
    bool moves;
    std::array<uint64_t, 4> mask;
  };
  std::array<std::array<Slide, 4>, kRowCount * kColumnCount> slides{};
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c) {
      if (start.At(r, c) == kWall) continue;
      for (int d = 0; d < 4; ++d) {
        // ApplyMove changes the grid and position it is given, so each trial gets fresh copies.
        // The slides come from the start grid and serve every state, which relies on covered roads
        // not changing where the ball stops.
        Grid g = start;
        Pos p{r, c};
        Slide& s = slides[r * kColumnCount + c][d];
        s.mask = {};
        int n = ApplyMove(g, p, kDirs[d]);
        s.moves = n > 0;
        s.to = static_cast<uint8_t>(p.row * kColumnCount + p.col);
        // The cells passed are those between the old and new position.
        int dr = (p.row > r) - (p.row < r), dc = (p.col > c) - (p.col < c);
        // Counting starts at 1, so the cell the ball leaves is not in the mask. Road 70, for
        // example, sets bit 6 of word 1.
        for (int i = 1; i <= n; ++i) {
          int idx = roadIndex[(r + dr * i) * kColumnCount + (c + dc * i)];
          s.mask[idx / 64] |= 1ull << (idx % 64);
        }
      }
    }
  std::array<uint64_t, 4> goal{};
  for (int i = 0; i < roads; ++i) goal[i / 64] |= 1ull << (i % 64);

  State s0;
  s0.cell = static_cast<uint8_t>(ball.row * kColumnCount + ball.col);
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (start.At(r, c) == kFilled) {
        int idx = roadIndex[r * kColumnCount + c];
        s0.covered[idx / 64] |= 1ull << (idx % 64);
      }

  struct Node {
    State s;
    int parent;
    uint8_t dir;
  };
  std::vector<Node> nodes;
  std::unordered_map<State, int, StateHash> seen;
  nodes.push_back({s0, -1, 0});
  seen.emplace(s0, 0);
  // A level that starts fully covered is solved with an empty move list.
  int found = s0.covered == goal ? 0 : -1;
  for (size_t head = 0; found < 0 && head < nodes.size(); ++head) {
    // Tested before a node is expanded, so the list can pass the limit by up to four nodes.
    if (nodes.size() > stateLimit) {
      res.gaveUp = true;
      break;
    }
    State cur = nodes[head].s;
    for (int d = 0; d < 4; ++d) {
      const Slide& sl = slides[cur.cell][d];
      if (!sl.moves) continue;
      State nx;
      nx.cell = sl.to;
      for (int w = 0; w < 4; ++w) nx.covered[w] = cur.covered[w] | sl.mask[w];
      // Breadth-first order means the first arrival at a state used the fewest moves, so later
      // arrivals are dropped.
      if (seen.count(nx)) continue;
      int id = static_cast<int>(nodes.size());
      seen.emplace(nx, id);
      nodes.push_back({nx, static_cast<int>(head), static_cast<uint8_t>(d)});
      if (nx.covered == goal) {
        found = id;
        break;
      }
    }
  }
  res.statesVisited = nodes.size();
  if (found < 0) return res;
  res.solved = true;
  // The walk ends at the root, whose parent is -1, and yields the moves last to first.
  for (int i = found; nodes[i].parent >= 0; i = nodes[i].parent) res.moves.push_back(kDirs[nodes[i].dir]);
  std::reverse(res.moves.begin(), res.moves.end());
  return res;
}

bool Replay(Grid g, Pos ball, const std::vector<MoveDir>& moves) {
  for (MoveDir d : moves) ApplyMove(g, ball, d);
  return IsGameWin(g);
}

}  // namespace letspop
