#include "housepaint/solver.h"

#include "common/grid_tools.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace housepaint {
namespace {

struct State {
  uint64_t lo = 0, hi = 0;  // painted free cells, by free-cell index
  int pos = 0;              // role cell, row * columns + column
  friend bool operator==(const State&, const State&) = default;
};

struct StateHash {
  size_t operator()(const State& s) const noexcept {
    uint64_t h = s.lo * 0x9E3779B97F4A7C15ull ^ (s.hi + 0x632BE59BD9B4E019ull + (s.lo << 6) + (s.lo >> 2));
    return static_cast<size_t>(h ^ (static_cast<uint64_t>(s.pos) * 0xBF58476D1CE4E5B9ull));
  }
};

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

}  // namespace

namespace {
// The search from (row, col): at the entry of a fresh wall, or where the role
// stands with the wall's painted cells (`painted`) in play.
WallProof Prove(const HpWallFace& wall, int row, int col, bool painted, bool explore, size_t stateLimit) {
  WallProof out;
  std::vector<int> freeIdx(wall.m_Data.size(), -1);
  std::vector<int> cells;
  for (size_t i = 0; i < wall.m_Data.size(); ++i)
    if (Passable(wall.m_Data[i])) {
      freeIdx[i] = static_cast<int>(cells.size());
      cells.push_back(static_cast<int>(i));
    }
  if (cells.size() > 128) {
    out.gaveUp = true;
    return out;
  }
  if (!wall.InGrid(row, col)) return out;
  const int entry = row * wall.m_ColumnCount + col;
  if (freeIdx[static_cast<size_t>(entry)] < 0) return out;

  auto setBit = [](State& s, int i) { (i < 64 ? s.lo : s.hi) |= uint64_t{1} << (i & 63); };
  auto bit = [](const State& s, int i) { return ((i < 64 ? s.lo : s.hi) >> (i & 63)) & 1; };
  auto full = [&](const State& s) {
    for (size_t k = 0; k < cells.size(); ++k)
      if (!bit(s, static_cast<int>(k))) return false;
    return true;
  };
  HpWallFace grid = wall;
  // Every move of the game's own rule from a state; a complete wall has none.
  auto expand = [&](const State& cur, auto&& emit) {
    if (full(cur)) return;
    for (size_t k = 0; k < cells.size(); ++k)
      grid.m_Data[static_cast<size_t>(cells[k])] = bit(cur, static_cast<int>(k)) ? TileId::Filled : TileId::Empty;
    for (MoveDir d : kDirs) {
      const int r0 = cur.pos / wall.m_ColumnCount, c0 = cur.pos % wall.m_ColumnCount;
      const int n = MoveCount(grid, r0, c0, d);
      if (n <= 0) continue;
      State nx = cur;
      for (int i = 1; i <= n; ++i) {
        int r = r0, c = c0;
        Step(d, i, r, c);
        setBit(nx, freeIdx[static_cast<size_t>(r * wall.m_ColumnCount + c)]);
      }
      int r = r0, c = c0;
      Step(d, n, r, c);
      nx.pos = r * wall.m_ColumnCount + c;
      emit(d, nx);
    }
  };

  State start;
  start.pos = entry;
  setBit(start, freeIdx[static_cast<size_t>(entry)]);
  if (painted)
    for (size_t k = 0; k < cells.size(); ++k)
      if (wall.m_Data[static_cast<size_t>(cells[k])] == TileId::Filled) setBit(start, static_cast<int>(k));
  auto shortest = common::BreadthFirstSearch<MoveDir, State, StateHash>(start, expand, full, stateLimit);
  out.solved = shortest.solved;
  out.gaveUp = shortest.gaveUp;
  out.moves = std::move(shortest.moves);
  out.states = shortest.states;
  if (!explore || out.gaveUp) return out;

  // The whole reachable graph, then backwards from the complete states: what
  // is left over can no longer complete the wall.
  std::unordered_map<State, int, StateHash> seen{{start, 0}};
  std::vector<State> states{start};
  std::vector<std::vector<int>> next(1);
  for (size_t head = 0; head < states.size(); ++head) {
    const State cur = states[head];
    expand(cur, [&](MoveDir, const State& nx) {
      auto [it, added] = seen.emplace(nx, static_cast<int>(states.size()));
      if (added) {
        states.push_back(nx);
        next.emplace_back();
      }
      next[head].push_back(it->second);
    });
    if (states.size() > stateLimit) {
      out.gaveUp = true;
      return out;
    }
  }
  out.states = states.size();
  std::vector<std::vector<int>> prev(states.size());
  for (size_t i = 0; i < next.size(); ++i)
    for (int j : next[i]) prev[static_cast<size_t>(j)].push_back(static_cast<int>(i));
  std::vector<char> live(states.size(), 0);
  std::deque<int> q;
  for (size_t i = 0; i < states.size(); ++i)
    if (full(states[i])) {
      live[i] = 1;
      q.push_back(static_cast<int>(i));
    }
  while (!q.empty()) {
    const int s = q.front();
    q.pop_front();
    for (int p : prev[static_cast<size_t>(s)])
      if (!live[static_cast<size_t>(p)]) {
        live[static_cast<size_t>(p)] = 1;
        q.push_back(p);
      }
  }
  for (char l : live) out.deadStates += l ? 0 : 1;
  for (int j : next[0]) out.deadEndMoves += live[static_cast<size_t>(j)] ? 0 : 1;
  return out;
}
}  // namespace

WallProof ProveWall(const HpWallFace& wall, bool explore, size_t stateLimit) {
  return Prove(wall, wall.m_EntryRowIdx, wall.m_EntryColIdx, false, explore, stateLimit);
}

WallProof SolveWallFrom(const HpWallFace& wall, int row, int col, size_t stateLimit) {
  return Prove(wall, row, col, true, false, stateLimit);
}

std::string SymmetryKey(const HpWallFace& f) {
  std::string best;
  const int R = f.m_RowCount, C = f.m_ColumnCount;
  for (int t = 0; t < 8; ++t) {
    bool swap = t & 4;
    if (swap && R != C) continue;
    std::string s = std::to_string(swap ? C : R) + "x" + std::to_string(swap ? R : C) + ":";
    int outR = swap ? C : R, outC = swap ? R : C;
    for (int r = 0; r < outR; ++r)
      for (int c = 0; c < outC; ++c) {
        int sr = swap ? c : r, sc = swap ? r : c;
        if (t & 1) sr = R - 1 - sr;
        if (t & 2) sc = C - 1 - sc;
        bool entry = sr == f.m_EntryRowIdx && sc == f.m_EntryColIdx;
        s += entry ? 'E' : Passable(f.At(sr, sc)) ? '.' : '#';
      }
    if (best.empty() || s < best) best = s;
  }
  return best;
}

}  // namespace housepaint
