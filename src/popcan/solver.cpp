#include "popcan/solver.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/grid_tools.h"

namespace popcan {

namespace {

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

// The covered cells and the can's pose. Two poses on the same cells are one
// state whichever cell the can lists first.
struct State {
  std::array<uint64_t, 2> covered{};
  Pose pose;
  uint8_t lay() const { return static_cast<uint8_t>(pose.lay); }
  uint8_t r() const { return static_cast<uint8_t>(std::min(pose.r0, pose.r1)); }
  uint8_t c() const { return static_cast<uint8_t>(std::min(pose.c0, pose.c1)); }
  bool operator==(const State& o) const {
    return covered == o.covered && lay() == o.lay() && r() == o.r() && c() == o.c();
  }
};
struct StateHash {
  size_t operator()(const State& s) const noexcept {
    uint64_t h = (static_cast<uint64_t>(s.lay()) << 16 | s.r() << 8 | s.c()) * 0x9E3779B97F4A7C15ull;
    h ^= s.covered[0] + 0x7f4a7c15 + (h << 6) + (h >> 2);
    h ^= s.covered[1] + 0x1234567 + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

}  // namespace

SolveResult Solve(const Grid& board, int startRow, int startCol, size_t stateLimit) {
  if (board.rows * board.cols > 128 || !board.Valid(startRow, startCol)) return {};
  Grid b = board;
  Pose start = StartPose(b, startRow, startCol);
  return SolveFrom(b, start, stateLimit);
}

SolveResult SolveFrom(const Grid& b, const Pose& start, size_t stateLimit) {
  if (b.rows * b.cols > 128) return {};
  const Grid& board = b;
  auto bit = [&](int r, int c) { return r * b.cols + c; };
  std::array<uint64_t, 2> goal{};
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      if (b.At(r, c) != kBlocked) goal[bit(r, c) / 64] |= 1ull << (bit(r, c) % 64);
  State s0;
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      if (b.At(r, c) == kFilled) s0.covered[bit(r, c) / 64] |= 1ull << (bit(r, c) % 64);
  s0.pose = start;

  auto expand = [&](const State& cur, auto&& emit) {
    for (MoveDir d : kDirs) {
      MoveResult mr;
      if (!PlanMove(board, cur.pose, d, mr)) continue;  // validity does not depend on covering
      State nx = cur;
      for (auto& cell : mr.covered)
        nx.covered[bit(cell.rowIdx, cell.colIdx) / 64] |= 1ull << (bit(cell.rowIdx, cell.colIdx) % 64);
      nx.pose = mr.pose;
      emit(d, nx);
    }
  };
  return common::BreadthFirstSearch<MoveDir, State, StateHash>(
      s0, expand, [&](const State& s) { return s.covered == goal; }, stateLimit);
}

bool Replay(Grid board, int startRow, int startCol, const std::vector<MoveDir>& moves) {
  if (!board.Valid(startRow, startCol)) return false;
  Pose p = StartPose(board, startRow, startCol);
  for (MoveDir d : moves)
    if (!ApplyMove(board, p, d)) return false;
  return IsWin(board);
}

}  // namespace popcan
