// Ferrule's rule core and its shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ferrule/board.h"
#include "ferrule/solver.h"

using namespace ferrule;

namespace {
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

TEST(FerruleParse, ReadsTheLevelAndRejectsBrokenOnes) {
  Grid g;
  std::string err;
  ASSERT_TRUE(GetLevelData("1,2,1,2/2,1,2,1/0,0,0,0;0,0,1,1/0,0,1,1,9", 1, g, err)) << err;
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0], (Post{1, 2, 1, 2}));
  EXPECT_EQ(g[2], (Post{0, 0, 0, 0}));
  ASSERT_TRUE(GetLevelData("1,2,1,2/2,1,2,1/0,0,0,0;0,0,1,1/0,0,1,1,9", 2, g, err)) << err;  // extra pieces ignored
  EXPECT_EQ(g[1], (Post{0, 0, 1, 1}));
  EXPECT_EQ(CalculateTypeCount(g), 1);

  const std::pair<const char*, const char*> bad[] = {
      {"0,0,1,1/0,0,1,1", "level 2 is not in the level text"},
      {"0,0,1/0,1,1,1", "fewer than four slots"},
      {"0,0,1,x/0,1,1,1", "\"x\" is not a colour"},
      {"0,0,1,14/0,0,0,0", "\"14\" is not a colour"},
      {"0,0,1,-1/0,0,0,0", "is not a colour"},
      {"1,0,1,1/0,0,0,1", "floats above an empty slot"},
      {"0,1,1,1/0,0,0,0", "colour 1 has 3 rings"},
  };
  for (auto& [text, why] : bad) {
    Grid out;
    std::string e;
    int level = std::string(why).find("level 2") == 0 ? 2 : 1;
    EXPECT_FALSE(GetLevelData(text, level, out, e)) << text;
    EXPECT_NE(e.find(why), std::string::npos) << text << " -> " << e;
  }
}

TEST(FerruleRules, TopRunsRoomAndDrops) {
  // Lifting from [0, 1, 1, 2] lifts the two 1s; on [0, 0, 0, 1] both fit.
  Grid g{{0, 1, 1, 2}, {0, 0, 0, 1}};
  ferrule::Run r = TopRun(g[0]);
  EXPECT_EQ(r.color, 1);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.topSlot, 1);
  EXPECT_EQ(CanGo(g[1], 1), 3);
  EXPECT_EQ(Drop(g, 0, 1), 2);
  EXPECT_EQ(g[1], (Post{0, 1, 1, 1}));
  EXPECT_EQ(g[0], (Post{0, 0, 0, 2}));

  // A run of three onto one free slot moves one ring; two stay where they rest.
  Grid h{{0, 3, 3, 3}, {0, 3, 4, 4}};
  EXPECT_EQ(Drop(h, 0, 1), 1);
  EXPECT_EQ(h[1], (Post{3, 3, 4, 4}));
  EXPECT_EQ(h[0], (Post{0, 0, 3, 3}));

  // Another colour on top, a full post, the same post, a complete post: nothing moves.
  Grid k{{0, 0, 5, 6}, {0, 0, 7, 6}, {1, 1, 1, 1}, {2, 2, 2, 9}, {0, 0, 0, 0}};
  Grid before = k;
  EXPECT_EQ(Drop(k, 0, 1), 0);
  EXPECT_EQ(Drop(k, 0, 3), 0);
  EXPECT_EQ(Drop(k, 0, 0), 0);
  EXPECT_EQ(Drop(k, 2, 4), 0);  // complete posts are never lifted
  EXPECT_EQ(k, before);

  bool completed = false;
  Grid w{{0, 0, 0, 8}, {0, 8, 8, 8}, {0, 0, 0, 0}};
  Grid w0 = w;
  EXPECT_EQ(Drop(w, 0, 1, &completed), 1);
  EXPECT_TRUE(completed);
  Playthrough play(w0);
  EXPECT_EQ(play.Move(0, 1), 1);
  EXPECT_TRUE(play.won);
  const std::pair<int, int> wraps[] = {{1, 1}, {1000, 1000}, {1001, 1}, {2000, 1000}, {2001, 1}};
  for (auto [v, real] : wraps) EXPECT_EQ(CalculateRealLevel(v), real);
}

TEST(FerruleRules, OnlyPostsCompletedByMovesCountTowardsTheWin) {
  struct Case {
    const char* what;
    Grid start;
    std::vector<Move> moves;
    bool won;
  } cases[] = {
      {"the move that completes the last colour wins", {{0, 0, 1, 1}, {0, 0, 1, 1}}, {{0, 1}}, true},
      {"one colour complete at the start: sorting the other is not enough",
       {{2, 2, 2, 2}, {0, 0, 1, 1}, {0, 0, 1, 1}}, {{1, 2}}, false},
      {"every post complete at the start: won by no move", {{1, 1, 1, 1}, {0, 0, 0, 0}}, {}, false},
      {"completing one of two colours", {{0, 1, 1, 1}, {0, 0, 0, 1}, {0, 2, 2, 2}, {0, 0, 0, 2}}, {{1, 0}}, false},
  };
  for (const Case& c : cases) {
    Playthrough play(c.start);
    for (const Move& m : c.moves) EXPECT_GT(play.Move(m.from, m.to), 0) << c.what;
    EXPECT_EQ(play.won, c.won) << c.what;
    // The replay of a recorded solution uses the same rule.
    if (!c.moves.empty()) {
      EXPECT_EQ(Replay(c.start, c.moves), c.won) << c.what;
    }
  }
  // A post complete at the start is never certified: no solution exists
  // without undo, though every post ends sorted.
  Grid startsComplete{{3, 3, 3, 3}, {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 0, 0}};
  EXPECT_FALSE(Solve(startsComplete).solved);
  EXPECT_FALSE(Solve({{5, 5, 5, 5}, {0, 0, 0, 0}}).solved);
  EXPECT_TRUE(WinsAfterCompleting(2, 2));
  EXPECT_FALSE(WinsAfterCompleting(1, 2));
}

TEST(FerruleSolver, WinsByTheRulesOrReportsNoWin) {
  Grid g{{1, 2, 1, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  SolveResult s = Solve(g);
  ASSERT_TRUE(s.solved);
  EXPECT_TRUE(Replay(g, s.moves));
  // Two full mixed posts and no room: no move at all is possible.
  Grid stuck{{1, 2, 1, 2}, {2, 1, 2, 1}};
  EXPECT_FALSE(Solve(stuck).solved);
}

TEST(FerruleLevels, EveryShippedLevelIsWinnableWithoutHelpAndDistinct) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_RES_DIR) / "ferruleLevels";
  std::string text = ReadFile(dir / "levels");
  ASSERT_EQ(LevelCount(text), kMaxLevel);
  auto manifest = nlohmann::json::parse(ReadFile(dir / "manifest.json"));
  std::set<std::string> seen;
  int lastColors = 0;
  for (int n = 1; n <= kMaxLevel; ++n) {
    Grid g;
    std::string err;
    ASSERT_TRUE(GetLevelData(text, n, g, err)) << err;
    ASSERT_LE(g.size(), static_cast<size_t>(kMaxPosts));
    EXPECT_EQ(CompleteCount(g), 0) << "level " << n << " starts with a complete post";
    const auto& m = manifest[n - 1];
    // The recorded solution wins under the real rules (no undo, no extra
    // post); a spread is also solved afresh.
    std::vector<Move> moves;
    std::stringstream sol(m["solution"].get<std::string>());
    for (std::string step; std::getline(sol, step, ',');)
      moves.push_back({std::stoi(step.substr(0, step.find('>'))), std::stoi(step.substr(step.find('>') + 1))});
    EXPECT_TRUE(Replay(g, moves)) << "level " << n;
    if (n % 50 == 0) {
      EXPECT_TRUE(Solve(g, 400'000).solved) << "level " << n;
    }
    if (n > 3) {
      EXPECT_GE(m["colors"].get<int>(), lastColors) << "level " << n;
      lastColors = m["colors"].get<int>();
    }
    EXPECT_TRUE(seen.insert(WriteLevel(g)).second) << "level " << n << " repeats";
  }
  EXPECT_EQ(manifest.back()["colors"].get<int>(), 13);
  EXPECT_EQ(manifest.back()["posts"].get<int>(), 15);
}

TEST(FerruleRules, TheTrapMeasureCountsPositionsThatCanNoLongerBeWon) {
  // Two colours on three posts with four free slots: six first moves, two of
  // which (by the solver, which searches on its own) leave no win.
  Grid fork{{0, 1, 2, 2}, {0, 1, 2, 1}, {0, 0, 1, 2}};
  Trap f = MeasureTrap(fork);
  EXPECT_TRUE(f.complete);
  EXPECT_EQ(f.firstMoves, 6);
  int losing = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      Grid after = fork;
      if (a != b && Drop(after, a, b) > 0) losing += !Solve(after).solved;
    }
  EXPECT_EQ(losing, 2);
  EXPECT_EQ(f.losingFirstMoves, losing);
  EXPECT_GE(f.deadStates, 2u) << "at least the two positions those moves reach";
  EXPECT_LT(f.deadStates, f.states);
  // No move at all: the one position is dead, and there is no first move.
  Trap stuck = MeasureTrap({{1, 2, 1, 2}, {2, 1, 2, 1}});
  EXPECT_EQ(stuck.states, 1u);
  EXPECT_EQ(stuck.deadStates, 1u);
  EXPECT_EQ(stuck.firstMoves, 0);
  // Moves onto either of two empty posts are one choice: four pairs of posts
  // move rings here, but there are two different first moves, both winning.
  Trap two = MeasureTrap({{1, 1, 1, 2}, {2, 2, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  EXPECT_TRUE(two.complete);
  EXPECT_EQ(two.firstMoves, 2);
  EXPECT_EQ(two.losingFirstMoves, 0);
  // A level that starts complete can never be won by the rules alone.
  EXPECT_EQ(MeasureTrap({{7, 7, 7, 7}, {0, 0, 0, 0}}).deadStates, 1u);
  // A cut-short count says so.
  EXPECT_FALSE(MeasureTrap({{1, 2, 3, 1}, {2, 3, 1, 2}, {3, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 20).complete);
}

TEST(FerruleLevels, EachColourBandRampsUpByTheTrapMeasureAndTheFirstHundredHaveNoLosingMove) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_RES_DIR) / "ferruleLevels";
  std::string text = ReadFile(dir / "levels");
  auto manifest = nlohmann::json::parse(ReadFile(dir / "manifest.json"));
  ASSERT_EQ(manifest.size(), static_cast<size_t>(kMaxLevel));
  double last = -1;
  int lastColors = 0;
  for (int n = 4; n <= kMaxLevel; ++n) {
    const auto& m = manifest[n - 1];
    if (m["colors"].get<int>() != lastColors) last = -1;  // a new band starts low again
    lastColors = m["colors"].get<int>();
    double d = m["difficulty"].get<double>();
    EXPECT_GE(d, last) << "level " << n << " is easier than the one before it in its band";
    last = d;
    // The recorded figures make up the measure.
    double dead = m["deadShare"].get<double>();
    double losing = static_cast<double>(m["losingFirstMoves"].get<int>()) / m["firstMoves"].get<int>();
    EXPECT_NEAR(d, dead + losing + m["moves"].get<int>() / 200.0, 1e-9) << "level " << n;
  }
  // The measure recomputed from the level text: all of the first hundred
  // (none may have a losing first move) and a spread of the rest.
  for (int n = 1; n <= kMaxLevel; n += n < 100 ? 1 : 150) {
    Grid g;
    std::string err;
    ASSERT_TRUE(GetLevelData(text, n, g, err)) << err;
    Trap t = MeasureTrap(g);
    const auto& m = manifest[n - 1];
    ASSERT_TRUE(t.complete) << "level " << n;
    EXPECT_EQ(t.states, m["states"].get<size_t>()) << "level " << n;
    EXPECT_EQ(t.firstMoves, m["firstMoves"].get<int>()) << "level " << n;
    EXPECT_EQ(t.losingFirstMoves, m["losingFirstMoves"].get<int>()) << "level " << n;
    EXPECT_NEAR(t.DeadShare(), m["deadShare"].get<double>(), 1e-9) << "level " << n;
    if (n <= 100) {
      EXPECT_EQ(t.losingFirstMoves, 0) << "level " << n << " has a losing first move";
    }
  }
}

TEST(FerruleLevels, TheTutorialLevelsPlayAsTheGuideTeaches) {
  std::string text = ReadFile(std::filesystem::path(PASTIME_RES_DIR) / "ferruleLevels" / "levels");
  Grid g;
  std::string err;
  ASSERT_TRUE(GetLevelData(text, 1, g, err));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(Replay(g, {{0, 1}}));  // left to right
  ASSERT_TRUE(GetLevelData(text, 2, g, err));
  ASSERT_EQ(g.size(), 3u);
  EXPECT_TRUE(Replay(g, {{2, 0}, {2, 1}}));  // right to left, then right to middle
  EXPECT_EQ(TopColor(g[1]), 7);              // the second colour is pink
  ASSERT_TRUE(GetLevelData(text, 3, g, err));
  EXPECT_TRUE(Solve(g).solved);
}
