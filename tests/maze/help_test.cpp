// The search behind Maze's hint and its stuck notice, on shipped levels: the
// hint from level 1's start is the recorded first move, a hint after a wrong
// move replays to a win, and over every reachable position of a few levels
// the verdicts agree with the positions' successors (live: its line wins;
// dead: no swipe leads to a live position).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "common/grid_tools.h"
#include "maze/rules.h"
#include "maze/shipped_files.h"
#include "maze/solver.h"

namespace {

using namespace maze;

LevelShape Shape(int n) {
  LevelSource src;
  std::string err;
  LevelShape lv;
  std::vector<std::string> errors;
  if (!SourceFromTemplateJson(maze_test::LevelText(n), n, src, err) || !BuildLevel(src, lv, errors)) return {};
  return lv;
}

std::vector<SolutionMove> Recorded(int n) {
  std::vector<nlohmann::json> manifest;
  std::string err;
  std::vector<SolutionMove> moves;
  if (common::ParseManifest(maze_test::ReadAll(std::string(PASTIME_RES_DIR) + "/mazeLevels/manifest.json"), kMaxLevel,
                            manifest, err) &&
      manifest[n].is_object())
    SolutionFromText(manifest[n]["solution"].get<std::string>(), moves);
  return moves;
}

TEST(MazeHint, LevelOneStartShowsTheRecordedFirstMove) {
  LevelShape lv = Shape(1);
  ASSERT_FALSE(lv.blocks.empty());
  auto recorded = Recorded(1);
  ASSERT_FALSE(recorded.empty());
  SolveResult r = SolveFrom(lv, NewPlay(lv));
  ASSERT_TRUE(r.solved) << r.why;
  EXPECT_EQ(r.moves.front().dir, recorded.front().dir);
  EXPECT_TRUE(PlayLine(lv, NewPlay(lv), r.moves).won);
}

// Off the recorded line of level 1 at each of its swipes (every other swipe
// that moves without falling): the hint's line wins from there.
TEST(MazeHint, AfterAWrongMoveTheLineReplaysToAWin) {
  LevelShape lv = Shape(1);
  ASSERT_FALSE(lv.blocks.empty());
  auto recorded = Recorded(1);
  ASSERT_FALSE(recorded.empty());
  int tried = 0;
  PlayState onLine = NewPlay(lv);
  MovePlan plan;
  for (const SolutionMove& next : recorded) {
    for (MoveDir d : {MoveDir::Up, MoveDir::Down, MoveDir::Left, MoveDir::Right}) {
      if (d == next.dir) continue;
      PlayState st = onLine;
      if (!Swipe(lv, st, d, true, plan).moved || st.fell || st.won) continue;
      ++tried;
      SolveResult r = SolveFrom(lv, st);
      ASSERT_TRUE(r.solved) << common::ToString(d) << ": " << r.why;
      EXPECT_TRUE(PlayLine(lv, st, r.moves).won) << common::ToString(d);
    }
    Swipe(lv, onLine, next.dir, !next.quick, plan);
  }
  EXPECT_GT(tried, 0) << "level 1 has no wrong swipe that moves";
}

// Every position reachable by settled swipes (a few thousand at most per
// level): a "live" verdict's line wins from there, a "dead" one has no swipe
// into a live position, and no position is called dead where a win is one
// swipe away. Level 31 has lost positions two swipes from its start
// (maze_stuck.scn plays into one).
TEST(MazeStuck, VerdictsAgreeWithTheSuccessorsOnShippedLevels) {
  // Up then left on level 31: no plate count reaches the exit any more.
  {
    LevelShape lv = Shape(31);
    ASSERT_FALSE(lv.blocks.empty());
    PlayState st = NewPlay(lv);
    MovePlan plan;
    ASSERT_TRUE(Swipe(lv, st, MoveDir::Up, true, plan).moved);
    EXPECT_TRUE(SolveFrom(lv, st).solved);
    ASSERT_TRUE(Swipe(lv, st, MoveDir::Left, true, plan).moved);
    SolveResult r = SolveFrom(lv, st);
    EXPECT_FALSE(r.solved);
    EXPECT_FALSE(r.gaveUp) << r.why;
  }
  int dead = 0, live = 0;
  for (int n : {1, 2, 3, 5, 8, 31}) {
    LevelShape lv = Shape(n);
    ASSERT_FALSE(lv.blocks.empty()) << n;
    std::vector<PlayState> todo{NewPlay(lv)};
    std::map<std::string, int> seen;
    MovePlan plan;
    size_t visited = 0;
    while (!todo.empty() && visited < 400) {
      PlayState st = todo.back();
      todo.pop_back();
      ++visited;
      SolveResult r = SolveFrom(lv, st);
      if (r.gaveUp) continue;  // raised posts: no verdict to check
      bool anyLive = false, winNext = false;
      for (MoveDir d : {MoveDir::Up, MoveDir::Down, MoveDir::Left, MoveDir::Right}) {
        PlayState s = st;
        if (!Swipe(lv, s, d, true, plan).moved || s.fell) continue;
        if (s.won) {
          winNext = true;
          continue;
        }
        SolveResult rs = SolveFrom(lv, s);
        anyLive |= rs.solved;
        std::string key = std::to_string(s.blockIdx) + "," + std::to_string(s.layerIdx) + "," +
                          std::to_string(s.rowIdx) + "," + std::to_string(s.colIdx) + "," + std::to_string(s.count) +
                          "," + std::string(s.active.begin(), s.active.end()) + "," +
                          std::string(s.filled.begin(), s.filled.end());
        if (seen.emplace(key, 1).second) todo.push_back(s);
      }
      if (r.solved) {
        ++live;
        EXPECT_TRUE(PlayLine(lv, st, r.moves).won) << "level " << n;
      } else {
        ++dead;
        EXPECT_FALSE(anyLive) << "level " << n << ": called dead with a swipe into a live position";
        EXPECT_FALSE(winNext) << "level " << n << ": called dead one swipe from a win";
      }
    }
  }
  EXPECT_GT(live, 0);
  EXPECT_GT(dead, 0) << "no lost position met: the dead side of the table is untested";
}

}  // namespace

