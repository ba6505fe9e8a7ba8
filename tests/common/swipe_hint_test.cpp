// LetsPop's and Popcan's hints on the rule core: after each wrong first
// move of a spread of shipped levels, following the hints one move at a
// time wins, or the search proves that no line wins any more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/hint_service.h"
#include "letspop/board.h"
#include "letspop/solver.h"
#include "popcan/board.h"
#include "popcan/solver.h"

namespace {

namespace fs = std::filesystem;
using common::MoveDir;
constexpr MoveDir kDirs[] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Follows hints from a position (`apply` plays a move, `search` finds the
// line from the position now) until a win or a proof; returns "won",
// "nowin" or why it stopped.
template <class Apply, class Search, class Won>
std::string FollowHints(Apply apply, Search search, Won won) {
  for (int step = 0; step < 200; ++step) {
    if (won()) return "won";
    common::Hint<MoveDir> h = common::JudgeHint(search(), {}, {}, "test");
    if (h.verdict == common::HintVerdict::NoWin) return "nowin";
    if (h.verdict != common::HintVerdict::Move) return "the budget ran out";
    if (!apply(h.move)) return std::string("the hint ") + common::ToString(h.move) + " moves nothing";
  }
  return "no win after 200 hints";
}

TEST(LetsPopHint, AfterEachWrongFirstMoveTheHintsWinOrProveNoLine) {
  int followed = 0;
  for (int level : {1, 10, 50, 100, 150, 189, 198}) {
    letspop::Grid start;
    std::string err;
    ASSERT_TRUE(letspop::LoadAlbumData(
        ReadFile(fs::path(PASTIME_RES_DIR) / "letsPopLevels" / ("level_" + std::to_string(level - 1))), start, err))
        << err;
    letspop::Pos ball0 = letspop::BallStart(start);
    letspop::SolveResult first = letspop::Solve(start, ball0, letspop::kHintStates);
    ASSERT_TRUE(first.solved) << level;
    for (MoveDir d : kDirs) {
      if (d == first.moves.front()) continue;
      letspop::Grid g = start;
      letspop::Pos ball = ball0;
      if (letspop::ApplyMove(g, ball, d) == 0) continue;
      std::string end = FollowHints([&](MoveDir m) { return letspop::ApplyMove(g, ball, m) > 0; },
                                    [&] { return common::AsHintSearch(letspop::Solve(g, ball, letspop::kHintStates)); },
                                    [&] { return letspop::IsGameWin(g); });
      EXPECT_TRUE(end == "won" || end == "nowin") << "level " << level << " after " << common::ToString(d) << ": " << end;
      followed += end == "won";
    }
  }
  EXPECT_GT(followed, 0) << "no wrong move was followed to a win";
}

// Popcan's starts are dead ends (one move leads out), so the wrong moves are
// tried at every step of the first line found.
TEST(PopcanHint, AfterEachWrongMoveTheHintsWinOrProveNoLine) {
  int followed = 0;
  for (int level : {1, 10, 100, 300, 571, 605}) {
    popcan::Level lv;
    std::string err;
    ASSERT_TRUE(popcan::ParseLevel(
        ReadFile(fs::path(PASTIME_RES_DIR) / "popcanLevels" / ("Level_" + std::to_string(level - 1))), lv, err))
        << err;
    popcan::Grid start = lv.board;
    popcan::Pose pose0 = popcan::StartPose(start, lv.startRow, lv.startCol);
    popcan::SolveResult line = popcan::SolveFrom(start, pose0, popcan::kHintStates);
    ASSERT_TRUE(line.solved) << level;
    popcan::Grid on = start;
    popcan::Pose onPose = pose0;
    for (MoveDir next : line.moves) {
      for (MoveDir d : kDirs) {
        if (d == next) continue;
        popcan::Grid g = on;
        popcan::Pose pose = onPose;
        if (!popcan::ApplyMove(g, pose, d)) continue;
        std::string end = FollowHints(
            [&](MoveDir m) { return popcan::ApplyMove(g, pose, m); },
            [&] { return common::AsHintSearch(popcan::SolveFrom(g, pose, popcan::kHintStates)); },
            [&] { return popcan::IsWin(g); });
        EXPECT_TRUE(end == "won" || end == "nowin") << "level " << level << " after " << common::ToString(d) << ": " << end;
        followed += end == "won";
      }
      ASSERT_TRUE(popcan::ApplyMove(on, onPose, next));
    }
  }
  EXPECT_GT(followed, 0) << "no wrong move was followed to a win";
}

}  // namespace
