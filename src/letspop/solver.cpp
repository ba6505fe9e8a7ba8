#include "letspop/solver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "common/grid_tools.h"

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
  if (!ball.valid()) return {};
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
        Grid g = start;
        Pos p{r, c};
        Slide& s = slides[r * kColumnCount + c][d];
        s.mask = {};
        int n = ApplyMove(g, p, kDirs[d]);
        s.moves = n > 0;
        s.to = static_cast<uint8_t>(p.row * kColumnCount + p.col);
        // The cells passed are those between the old and new position.
        int dr = (p.row > r) - (p.row < r), dc = (p.col > c) - (p.col < c);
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

  auto expand = [&](const State& cur, auto&& emit) {
    for (int d = 0; d < 4; ++d) {
      const Slide& sl = slides[cur.cell][d];
      if (!sl.moves) continue;
      State nx;
      nx.cell = sl.to;
      for (int w = 0; w < 4; ++w) nx.covered[w] = cur.covered[w] | sl.mask[w];
      emit(kDirs[d], nx);
    }
  };
  return common::BreadthFirstSearch<MoveDir, State, StateHash>(
      s0, expand, [&](const State& s) { return s.covered == goal; }, stateLimit);
}

bool Replay(Grid g, Pos ball, const std::vector<MoveDir>& moves) {
  for (MoveDir d : moves) ApplyMove(g, ball, d);
  return IsGameWin(g);
}

}  // namespace letspop
