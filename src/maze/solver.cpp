#include "maze/solver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace maze {

namespace {

constexpr MoveDir kDirs[4] = {MoveDir::Up, MoveDir::Left, MoveDir::Right, MoveDir::Down};

// The state's identity, as bytes: only the current block and its bridge
// matter, since the player never returns to an earlier block.
std::string Key(const LevelShape& lv, const PlayState& st) {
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
  put(st.blockIdx < static_cast<int>(st.filled.size()) ? st.filled[st.blockIdx] : 0);
  const BlockShape& b = lv.blocks[st.blockIdx];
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
  put(st.delayPost + 1);
  return k;
}

struct Node {
  int parent;
  SolutionMove move;
};

}  // namespace

SolveResult Solve(const LevelShape& lv, size_t stateLimit) {
  SolveResult res;
  std::vector<Node> nodes;
  std::unordered_map<std::string, int> seen;
  std::vector<std::pair<int, PlayState>> frontier, next;
  PlayState start = NewPlay(lv);
  nodes.push_back({-1, {}});
  seen.emplace(Key(lv, start), 0);
  frontier.push_back({0, start});
  MovePlan plan;
  std::vector<std::pair<int, int>> wins;  // (node, plates at the exit) in the order found
  int depth = 0;
  while (!frontier.empty()) {
    ++depth;
    next.clear();
    for (auto& [id, st] : frontier) {
      bool raised = st.AnyPostRaised();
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
            res.forcedLoop = true;
            res.why = r.log;
            res.states = nodes.size();
            return res;
          }
          if (r.timingRisk && !settled) continue;
          if (r.backward || s.fell) continue;
          int nid = static_cast<int>(nodes.size());
          if (s.won) {
            nodes.push_back({id, {d, !settled}});
            if (res.fewestSwipes == 0) res.fewestSwipes = depth;
            wins.push_back({nid, s.exitCount});
            continue;
          }
          auto [it, fresh] = seen.emplace(Key(lv, s), nid);
          if (!fresh) continue;
          nodes.push_back({id, {d, !settled}});
          next.push_back({nid, std::move(s)});
          if (nodes.size() > stateLimit) {
            res.gaveUp = true;
            res.why = "the search gave up after " + std::to_string(stateLimit) + " states";
            res.states = nodes.size();
            return res;
          }
        }
      }
    }
    frontier.swap(next);
  }
  res.states = nodes.size();
  if (wins.empty()) {
    res.why = "no swipes win";
    return res;
  }
  // The strip is sized to the most plates any line brings to the exit; the
  // line kept is the shortest that still fills it (found first, as the
  // search goes by swipes).
  int bestCount = 0;
  for (const auto& w : wins) bestCount = std::max(bestCount, w.second);
  int fill = AwardItemsFor(bestCount) * kAwardItemSlots + 1;
  int bestNode = -1, lineCount = 0;
  for (const auto& w : wins)
    if (w.second >= fill) {
      bestNode = w.first;
      lineCount = w.second;
      break;
    }
  if (bestNode < 0) {
    res.why = "no line fills the award strip";
    return res;
  }
  for (int n = bestNode; nodes[n].parent >= 0; n = nodes[n].parent) res.moves.push_back(nodes[n].move);
  std::reverse(res.moves.begin(), res.moves.end());
  res.solved = true;
  res.bestCount = bestCount;
  res.lineCount = lineCount;
  ReplayResult rp = Replay(lv, res.moves);
  res.forcedMoves = rp.forcedMoves;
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
