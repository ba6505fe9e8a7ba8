#include "housepaint/solver.h"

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

struct Node {
  int parent = -1;
  MoveDir move = MoveDir::Unknow;
  std::vector<int> next;  // successors, only when exploring
};

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

}  // namespace

WallProof ProveWall(const HpWallFace& wall, bool explore, size_t stateLimit) {
  WallProof out;
  std::vector<int> freeIdx(wall.m_Data.size(), -1);
  std::vector<int> cells;
  for (size_t i = 0; i < wall.m_Data.size(); ++i)
    if (Passable(wall.m_Data[i])) {
      freeIdx[i] = static_cast<int>(cells.size());
      cells.push_back(static_cast<int>(i));
    }
  const int entry = wall.m_EntryRowIdx * wall.m_ColumnCount + wall.m_EntryColIdx;
  if (cells.size() > 128 || !wall.InGrid(wall.m_EntryRowIdx, wall.m_EntryColIdx) || freeIdx[entry] < 0) {
    out.gaveUp = cells.size() > 128;
    return out;
  }
  auto setBit = [](State& s, int i) { (i < 64 ? s.lo : s.hi) |= uint64_t{1} << (i & 63); };
  auto bit = [](const State& s, int i) { return ((i < 64 ? s.lo : s.hi) >> (i & 63)) & 1; };

  HpWallFace grid = wall;
  auto load = [&](const State& s) {
    for (size_t k = 0; k < cells.size(); ++k)
      grid.m_Data[static_cast<size_t>(cells[k])] = bit(s, static_cast<int>(k)) ? TileId::Filled : TileId::Empty;
  };

  State start;
  start.pos = entry;
  setBit(start, freeIdx[entry]);
  std::unordered_map<State, int, StateHash> seen;
  std::vector<State> states;
  std::vector<Node> nodes;
  std::vector<int> wins;
  seen.emplace(start, 0);
  states.push_back(start);
  nodes.push_back({});
  auto full = [&](const State& s) {
    for (size_t k = 0; k < cells.size(); ++k)
      if (!bit(s, static_cast<int>(k))) return false;
    return true;
  };
  if (full(start)) wins.push_back(0);
  int found = full(start) ? 0 : -1;
  for (size_t head = 0; head < states.size() && (explore || found < 0); ++head) {
    const State cur = states[head];
    if (full(cur)) continue;  // a complete wall ends play on it
    load(cur);
    for (MoveDir d : kDirs) {
      int row = cur.pos / wall.m_ColumnCount, col = cur.pos % wall.m_ColumnCount;
      const int n = MoveCount(grid, row, col, d);
      if (n <= 0) continue;
      State nx = cur;
      for (int i = 1; i <= n; ++i) {
        int r = cur.pos / wall.m_ColumnCount, c = cur.pos % wall.m_ColumnCount;
        Step(d, i, r, c);
        setBit(nx, freeIdx[static_cast<size_t>(r * wall.m_ColumnCount + c)]);
      }
      Step(d, n, row, col);
      nx.pos = row * wall.m_ColumnCount + col;
      auto [it, added] = seen.emplace(nx, static_cast<int>(states.size()));
      if (explore) nodes[head].next.push_back(it->second);
      if (!added) continue;
      states.push_back(nx);
      nodes.push_back({static_cast<int>(head), d, {}});
      if (full(nx)) {
        wins.push_back(it->second);
        if (found < 0) found = it->second;
        if (!explore) break;
      }
      if (states.size() >= stateLimit) {
        out.gaveUp = true;
        break;
      }
    }
    if (out.gaveUp) break;
  }
  out.states = states.size();
  if (found >= 0) {
    out.solved = true;
    for (int i = found; nodes[static_cast<size_t>(i)].parent >= 0; i = nodes[static_cast<size_t>(i)].parent)
      out.moves.insert(out.moves.begin(), nodes[static_cast<size_t>(i)].move);
  }
  if (explore && !out.gaveUp) {
    // States that can still complete the wall: backwards from the wins.
    std::vector<std::vector<int>> prev(states.size());
    for (size_t i = 0; i < nodes.size(); ++i)
      for (int j : nodes[i].next) prev[static_cast<size_t>(j)].push_back(static_cast<int>(i));
    std::vector<char> live(states.size(), 0);
    std::deque<int> q(wins.begin(), wins.end());
    for (int w : wins) live[static_cast<size_t>(w)] = 1;
    while (!q.empty()) {
      int s = q.front();
      q.pop_front();
      for (int p : prev[static_cast<size_t>(s)])
        if (!live[static_cast<size_t>(p)]) {
          live[static_cast<size_t>(p)] = 1;
          q.push_back(p);
        }
    }
    for (char l : live) out.deadStates += l ? 0 : 1;
    for (int j : nodes[0].next) out.deadEndMoves += live[static_cast<size_t>(j)] ? 0 : 1;
  }
  return out;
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
