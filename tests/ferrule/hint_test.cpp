// The hint and the stuck notice on Ferrule's rule core: over every position
// reachable in a few shipped levels, the stuck proof says "dead" exactly
// where no line wins any more, and each hint is the first move of a line
// that wins when replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ferrule/board.h"
#include "ferrule/game.h"
#include "ferrule/solver.h"

using namespace ferrule;

namespace {

Grid ShippedLevel(int level) {
  std::ifstream f(std::filesystem::path(PASTIME_RES_DIR) / "ferruleLevels" / "levels", std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  Grid g;
  std::string err;
  EXPECT_TRUE(GetLevelData(s.str(), level, g, err)) << err;
  return g;
}

std::string Key(const Playthrough& p) {
  std::vector<std::string> posts;
  for (const Post& q : p.grid) posts.push_back(WriteLevel({q}));
  std::sort(posts.begin(), posts.end());
  std::string k = std::to_string(p.completedByMoves);
  for (auto& s : posts) k += "|" + s;
  return k;
}

// Every position reachable by the real rules, with whether a line still
// wins from it (found backwards over the whole graph, not by the solver).
struct Reachable {
  std::vector<Playthrough> states;
  std::vector<std::vector<Move>> paths;  // a shortest way from the start
  std::vector<char> live;
};

Reachable Explore(const Grid& start) {
  Reachable r;
  std::map<std::string, int> seen;
  std::vector<std::vector<int>> next;
  r.states.push_back(Playthrough(start));
  r.paths.push_back({});
  seen[Key(r.states[0])] = 0;
  for (size_t i = 0; i < r.states.size(); ++i) {
    next.emplace_back();
    if (r.states[i].won) continue;
    int n = static_cast<int>(r.states[i].grid.size());
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        if (a == b) continue;
        Playthrough p = r.states[i];
        if (p.Move(a, b) == 0) continue;
        auto [it, fresh] = seen.emplace(Key(p), static_cast<int>(r.states.size()));
        if (fresh) {
          r.states.push_back(p);
          r.paths.push_back(r.paths[i]);
          r.paths.back().push_back({a, b});
        }
        next[i].push_back(it->second);
      }
  }
  r.live.assign(r.states.size(), 0);
  for (size_t i = 0; i < r.states.size(); ++i) r.live[i] = r.states[i].won;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < r.states.size(); ++i)
      if (!r.live[i] && std::any_of(next[i].begin(), next[i].end(), [&](int j) { return r.live[j]; }))
        r.live[i] = changed = true;
  }
  return r;
}

TEST(FerruleStuck, TheProofSaysDeadExactlyWhereNoLineWinsAndEachHintReplaysToAWin) {
  for (int level : {4, 39, 52, 84}) {
    Reachable r = Explore(ShippedLevel(level));
    int dead = 0;
    for (size_t i = 0; i < r.states.size(); ++i) {
      const Playthrough& p = r.states[i];
      common::Liveness l = Game::Prove(p);
      ASSERT_NE(l, common::Liveness::Unknown) << "level " << level << ": the budget ran out on a small level";
      EXPECT_EQ(l == common::Liveness::Dead, !r.live[i]) << "level " << level << " position " << i;
      dead += !r.live[i];
      if (p.won || !r.live[i]) continue;
      common::HintSearch<Move> s = Game::SearchFrom(p);
      ASSERT_TRUE(s.solved) << "level " << level << " position " << i;
      Playthrough q = p;
      for (const Move& m : s.line) ASSERT_GT(q.Move(m.from, m.to), 0) << "level " << level;
      EXPECT_TRUE(q.won) << "level " << level << " position " << i;
    }
    if (level != 4) {
      EXPECT_GT(dead, 0) << "level " << level << " has no dead position to test";
    }
  }
}

// The way the scenario ferrule_stuck plays into a dead position of level 52.
TEST(FerruleStuck, ShortestWayIntoADeadPositionOfLevel52) {
  Reachable r = Explore(ShippedLevel(52));
  size_t first = 0;
  while (first < r.states.size() && r.live[first]) ++first;
  ASSERT_LT(first, r.states.size());
  std::string way;
  for (const Move& m : r.paths[first]) way += (way.empty() ? "" : ",") + std::to_string(m.from) + ">" + std::to_string(m.to);
  EXPECT_EQ(way, "2>4,1>2,3>5");
}

}  // namespace
