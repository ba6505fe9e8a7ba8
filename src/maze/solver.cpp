#include "maze/solver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace maze {

namespace {

constexpr MoveDir kDirs[4] = {MoveDir::Up, MoveDir::Left, MoveDir::Right, MoveDir::Down};

// The state's identity, as bytes. `whole`: every block, bridge and post
// (a search that may go back to earlier blocks); otherwise only the current
// block and its bridge matter, since the player never returns to an earlier
// block.
std::string Key(const LevelShape& lv, const PlayState& st, bool whole) {
  std::string k;
  auto put = [&k](int v) {
    k.push_back(static_cast<char>(v & 0xff));
    k.push_back(static_cast<char>((v >> 8) & 0xff));
  };
  put(st.blockIdx);
  put(st.layerIdx);
  put(st.rowIdx);
  put(st.colIdx);
  put(st.inCurve);
  put(st.count);
  const int first = whole ? 0 : st.blockIdx;
  const int last = whole ? static_cast<int>(lv.blocks.size()) - 1 : st.blockIdx;
  for (int bi = first; bi <= last; ++bi) {
    put(bi < static_cast<int>(st.filled.size()) ? st.filled[bi] : 0);
    const BlockShape& b = lv.blocks[bi];
    int n = 2 * b.rows * b.cols;
    uint8_t acc = 0;
    for (int i = 0; i < n; ++i) {
      acc = static_cast<uint8_t>(acc | (st.active[b.cellBase + i] << (i & 7)));
      if ((i & 7) == 7 || i == n - 1) {
        k.push_back(static_cast<char>(acc));
        acc = 0;
      }
    }
    for (size_t p = 0; p < b.posts.size(); ++p) {
      double left = st.postDownAt[b.postBase + p] - st.clock;
      // Whole seconds: finer timers would split states that play alike, and
      // the line found is replayed on the exact clock anyway.
      put(left > 0 ? static_cast<int>(std::ceil(left)) : 0);
    }
  }
  put(st.delayPost + 1);
  return k;
}

struct Node {
  int parent;
  SolutionMove move;
};

// What the breadth-first search over swipes met.
struct Explored {
  std::vector<Node> nodes;
  std::vector<std::pair<int, int>> wins;  // (node, plates at the exit) in the order found
  int fewestSwipes = 0;
  bool gaveUp = false, forcedLoop = false;
  bool timed = false;  // a state with a raised post was met
  std::string why;
};

// `back`: moves back to earlier blocks are offered too (every block in the key).
Explored Explore(const LevelShape& lv, const PlayState& start, size_t stateLimit, bool back) {
  Explored ex;
  std::vector<Node>& nodes = ex.nodes;
  std::unordered_map<std::string, int> seen;
  std::vector<std::pair<int, PlayState>> frontier, next;
  nodes.push_back({-1, {}});
  seen.emplace(Key(lv, start, back), 0);
  frontier.push_back({0, start});
  MovePlan plan;
  int depth = 0;
  while (!frontier.empty()) {
    ++depth;
    next.clear();
    for (auto& [id, st] : frontier) {
      const bool raised = st.AnyPostRaised();
      if (raised) ex.timed = true;
      for (MoveDir d : kDirs) {
        // With posts up, the quick swipe first; the settled one only when the
        // quick one meets a raised post or hangs on timing.
        bool needSettled = !raised;
        for (int variant = 0; variant < 2; ++variant) {
          bool settled = raised ? variant == 1 : variant == 0;
          if (raised && variant == 1 && !needSettled) break;
          if (!raised && variant == 1) break;
          PlayState s = st;
          SwipeResult r = Swipe(lv, s, d, settled, plan);
          if (!settled && (r.timingRisk || r.metRaised)) needSettled = true;
          if (!r.moved) continue;
          if (r.chainCut) {
            ex.forcedLoop = true;
            ex.why = r.log;
            return ex;
          }
          if (r.timingRisk && !settled) continue;
          if ((r.backward && !back) || s.fell) continue;
          int nid = static_cast<int>(nodes.size());
          if (s.won) {
            nodes.push_back({id, {d, !settled}});
            if (ex.fewestSwipes == 0) ex.fewestSwipes = depth;
            ex.wins.push_back({nid, s.exitCount});
            continue;
          }
          auto [it, fresh] = seen.emplace(Key(lv, s, back), nid);
          if (!fresh) continue;
          nodes.push_back({id, {d, !settled}});
          next.push_back({nid, std::move(s)});
          if (nodes.size() > stateLimit) {
            ex.gaveUp = true;
            ex.why = "the search gave up after " + std::to_string(stateLimit) + " states";
            return ex;
          }
        }
      }
    }
    frontier.swap(next);
  }
  return ex;
}

std::vector<SolutionMove> LineTo(const std::vector<Node>& nodes, int node) {
  std::vector<SolutionMove> moves;
  for (int n = node; nodes[n].parent >= 0; n = nodes[n].parent) moves.push_back(nodes[n].move);
  std::reverse(moves.begin(), moves.end());
  return moves;
}

}  // namespace

SolveResult Solve(const LevelShape& lv, size_t stateLimit) {
  SolveResult res;
  Explored ex = Explore(lv, NewPlay(lv), stateLimit, false);
  res.states = ex.nodes.size();
  res.fewestSwipes = ex.fewestSwipes;
  res.gaveUp = ex.gaveUp;
  res.forcedLoop = ex.forcedLoop;
  res.why = ex.why;
  if (ex.gaveUp || ex.forcedLoop) return res;
  if (ex.wins.empty()) {
    res.why = "no swipes win";
    return res;
  }
  // The strip is sized to the most plates any line brings to the exit; the
  // line kept is the shortest that still fills it (found first, as the
  // search goes by swipes).
  int bestCount = 0;
  for (const auto& w : ex.wins) bestCount = std::max(bestCount, w.second);
  int fill = AwardItemsFor(bestCount) * kAwardItemSlots + 1;
  int bestNode = -1, lineCount = 0;
  for (const auto& w : ex.wins)
    if (w.second >= fill) {
      bestNode = w.first;
      lineCount = w.second;
      break;
    }
  if (bestNode < 0) {
    res.why = "no line fills the award strip";
    return res;
  }
  res.moves = LineTo(ex.nodes, bestNode);
  res.solved = true;
  res.bestCount = bestCount;
  res.lineCount = lineCount;
  ReplayResult rp = Replay(lv, res.moves);
  res.forcedMoves = rp.forcedMoves;
  return res;
}

SolveResult SolveFrom(const LevelShape& lv, const PlayState& start, size_t stateLimit) {
  SolveResult res;
  if (start.won || start.fell) {
    res.gaveUp = true;
    res.why = "the position is not in play";
    return res;
  }
  // Forward first (the smaller space, where the lines of the levels lie);
  // only when it finds no win, again with moves back to earlier blocks, which
  // may still win and without which "no line" is no proof.
  Explored ex = Explore(lv, start, stateLimit, false);
  size_t spent = 0;
  if (ex.wins.empty() && !ex.forcedLoop) {
    spent = ex.nodes.size();
    ex = Explore(lv, start, stateLimit > spent ? stateLimit - spent : 1, true);
    ex.gaveUp = ex.gaveUp || spent >= stateLimit;
  }
  res.states = spent + ex.nodes.size();
  res.fewestSwipes = ex.fewestSwipes;
  res.forcedLoop = ex.forcedLoop;
  res.why = ex.why;
  if (!ex.wins.empty()) {
    // The shortest line that still fills the strip, else the shortest win.
    const int fill = lv.AwardSlots() + 1;
    auto kept = ex.wins.front();
    for (const auto& w : ex.wins)
      if (w.second >= fill) {
        kept = w;
        break;
      }
    for (const auto& w : ex.wins) res.bestCount = std::max(res.bestCount, w.second);
    res.moves = LineTo(ex.nodes, kept.first);
    res.lineCount = kept.second;
    res.solved = true;
    return res;
  }
  // No win found is a proof only when every line of the player was offered:
  // no budget cut, no chain cut, and no raised post (whose timers the search
  // rounds and whose quick swipes it restricts).
  res.gaveUp = ex.gaveUp || ex.forcedLoop || ex.timed;
  if (!res.gaveUp) res.why = "no plate count reaches the exit";
  else if (ex.timed && res.why.empty()) res.why = "raised posts: the search offers only some timings";
  return res;
}

PlayResult PlayLine(const LevelShape& lv, PlayState st, const std::vector<SolutionMove>& moves) {
  PlayResult res;
  MovePlan plan;
  for (size_t i = 0; i < moves.size(); ++i) {
    SwipeResult r = Swipe(lv, st, moves[i].dir, !moves[i].quick, plan);
    if (!r.moved || st.fell) return res;
    if (st.won) {
      res.won = i + 1 == moves.size();
      res.exitCount = st.exitCount;
      return res;
    }
  }
  return res;
}

ReplayResult Replay(const LevelShape& lv, const std::vector<SolutionMove>& moves) {
  ReplayResult res;
  PlayState st = NewPlay(lv);
  MovePlan plan;
  for (size_t i = 0; i < moves.size(); ++i) {
    int before = st.count;
    int block = st.blockIdx;
    int unfilled = block < static_cast<int>(lv.curveSlots.size()) ? lv.curveSlots[block] - st.filled[block] : 0;
    SwipeResult r = Swipe(lv, st, moves[i].dir, !moves[i].quick, plan);
    if (!r.moved) {
      res.why = "swipe " + std::to_string(i + 1) + " does nothing";
      return res;
    }
    res.forcedMoves += r.forced;
    if (st.blockIdx > block && before + (st.totalCount - 0) >= 0) {
      // A crossing: how many plates were left over once the bridge was full.
      int spare = st.count - 1;
      (void)unfilled;
      if (spare <= 1) ++res.tightCrossings;
    }
    if (st.fell) {
      res.why = "swipe " + std::to_string(i + 1) + " falls";
      return res;
    }
    if (st.won) {
      if (i + 1 != moves.size()) {
        res.why = "won before the last swipe";
        return res;
      }
      res.won = true;
      res.exitCount = st.exitCount;
      res.perfect = st.perfect;
      res.awardTimes = st.awardTimes;
      return res;
    }
  }
  res.why = "the swipes end without a win";
  return res;
}

}  // namespace maze
