/*
 * Searches outward from the start pose, one swipe at a time, and reads the winning path back from
 * the parent links. Solve packs the covered cells and the pose into a State, stores each new one
 * as a Node, and stops at the first whose covered bits equal the goal. Replay plays a list of
 * moves through ApplyMove on its own copy of the board, which gives a separate check of a
 * solution.
 */
#include "popcan/solver.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace popcan {

namespace {

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

struct State {
  // One bit per cell, numbered row by row: with 8 columns, row 9, column 7 is bit 79, which is bit
  // 15 of the second word.
  std::array<uint64_t, 2> covered{};
  uint8_t lay = 0, r = 0, c = 0;  // the pose, by its lower cell
  bool operator==(const State& o) const { return covered == o.covered && lay == o.lay && r == o.r && c == o.c; }
};
struct StateHash {
  size_t operator()(const State& s) const noexcept {
    uint64_t h = (static_cast<uint64_t>(s.lay) << 16 | s.r << 8 | s.c) * 0x9E3779B97F4A7C15ull;
    h ^= s.covered[0] + 0x7f4a7c15 + (h << 6) + (h >> 2);
    h ^= s.covered[1] + 0x1234567 + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

}  // namespace

SolveResult Solve(const Grid& board, int startRow, int startCol, size_t stateLimit) {
  SolveResult res;
  // The two words hold 128 cells. A larger board or an invalid start returns unsolved, with gaveUp
  // still false.
  if (board.rows * board.cols > 128 || !board.Valid(startRow, startCol)) return res;
  Grid b = board;
  Pose start = StartPose(b, startRow, startCol);
  auto bit = [&](int r, int c) { return r * b.cols + c; };
  auto encode = [&](const Grid& bb, const Pose& p) {
    State s;
    for (int r = 0; r < bb.rows; ++r)
      for (int c = 0; c < bb.cols; ++c)
        if (bb.At(r, c) == kFilled) s.covered[bit(r, c) / 64] |= 1ull << (bit(r, c) % 64);
    s.lay = static_cast<uint8_t>(p.lay);
    s.r = static_cast<uint8_t>(std::min(p.r0, p.r1));
    s.c = static_cast<uint8_t>(std::min(p.c0, p.c1));
    return s;
  };
  std::array<uint64_t, 2> goal{};
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      if (b.At(r, c) != kBlocked) goal[bit(r, c) / 64] |= 1ull << (bit(r, c) % 64);

  struct Node {
    State s;
    Pose pose;
    int parent;
    uint8_t dir;
  };
  std::vector<Node> nodes;
  std::unordered_map<State, int, StateHash> seen;
  State s0 = encode(b, start);
  nodes.push_back({s0, start, -1, 0});
  seen.emplace(s0, 0);
  int found = s0.covered == goal ? 0 : -1;
  for (size_t head = 0; found < 0 && head < nodes.size(); ++head) {
    // Tested before a node is expanded, so the list can pass the limit by up to four. Running out
    // of nodes instead means there is no solution, and gaveUp stays false.
    if (nodes.size() > stateLimit) {
      res.gaveUp = true;
      break;
    }
    // A copy, because push_back below may move the vector's storage and leave a reference
    // dangling.
    const Node cur = nodes[head];
    for (int d = 0; d < 4; ++d) {
      MoveResult mr;
      if (!PlanMove(board, cur.pose, kDirs[d], mr)) continue;  // validity does not depend on covering
      State nx = cur.s;
      for (auto& cell : mr.covered) nx.covered[bit(cell.rowIdx, cell.colIdx) / 64] |= 1ull << (bit(cell.rowIdx, cell.colIdx) % 64);
      nx.lay = static_cast<uint8_t>(mr.pose.lay);
      nx.r = static_cast<uint8_t>(std::min(mr.pose.r0, mr.pose.r1));
      nx.c = static_cast<uint8_t>(std::min(mr.pose.c0, mr.pose.c1));
      if (seen.count(nx)) continue;
      int id = static_cast<int>(nodes.size());
      seen.emplace(nx, id);
      nodes.push_back({nx, mr.pose, static_cast<int>(head), static_cast<uint8_t>(d)});
      if (nx.covered == goal) {
        found = id;
        break;
      }
    }
  }
  res.states = nodes.size();
  if (found < 0) return res;
  res.solved = true;
  // Only the start has parent -1, so the walk collects the moves last to first.
  for (int i = found; nodes[i].parent >= 0; i = nodes[i].parent) res.moves.push_back(kDirs[nodes[i].dir]);
  std::reverse(res.moves.begin(), res.moves.end());
  return res;
}

bool Replay(Grid board, int startRow, int startCol, const std::vector<MoveDir>& moves) {
  if (!board.Valid(startRow, startCol)) return false;
  Pose p = StartPose(board, startRow, startCol);
  for (MoveDir d : moves)
    if (!ApplyMove(board, p, d)) return false;
  return IsWin(board);
}

}  // namespace popcan
