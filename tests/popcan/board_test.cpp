// Popcan's rule core and its shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "popcan/board.h"
#include "popcan/solver.h"

using namespace popcan;
using common::IndexPair;

namespace {

// Rows of text, the first string is row 0 (Up increases the row): '#' blocked, '.' floor.
Grid FromRows(const std::vector<std::string>& rows) {
  Grid b;
  b.rows = static_cast<int>(rows.size());
  b.cols = static_cast<int>(rows[0].size());
  b.cells.assign(b.rows * b.cols, kBlocked);
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c) b.At(r, c) = rows[r][c] == '#' ? kBlocked : kEmpty;
  return b;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<MoveDir> FromLetters(const std::string& s) {
  std::vector<MoveDir> out;
  EXPECT_TRUE(common::LettersToMoves(s, out)) << s;
  return out;
}

}  // namespace

TEST(PopcanParse, TheBoardIsTheBoundingRectangleOfTheFloor) {
  Level lv;
  std::string err;
  ASSERT_TRUE(ParseLevel(R"({"arrToolData": [{"id": 3, "x": 5, "y": "7"}, {"id": 3, "x": 7, "y": 8},
      {"id": 1, "x": 9, "y": 9}, {"id": 3, "x": "6", "y": 7}, {"id": 2, "x": 100, "y": 100},
      {"id": 1, "x": 6, "y": 7}]})", lv, err)) << err;
  EXPECT_EQ(lv.board.rows, 2);
  EXPECT_EQ(lv.board.cols, 3);
  EXPECT_EQ(lv.minx, 5);
  EXPECT_EQ(lv.miny, 7);
  EXPECT_EQ(lv.board.At(0, 0), kEmpty);
  EXPECT_EQ(lv.board.At(0, 1), kEmpty);
  EXPECT_EQ(lv.board.At(1, 2), kEmpty);
  EXPECT_EQ(lv.board.At(1, 0), kBlocked);
  // The last start item wins.
  EXPECT_EQ(lv.startRow, 0);
  EXPECT_EQ(lv.startCol, 1);
}

TEST(PopcanParse, BadFilesAreRejectedWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"nope", "not JSON"},
      {R"({"items": []})", "no \"arrToolData\""},
      {R"({"arrToolData": [{"id": 1, "x": 0, "y": 0}]})", "no floor cell"},
      {R"({"arrToolData": [{"id": 3, "x": 0, "y": 0}]})", "no start cell"},
      {R"({"arrToolData": [{"id": 3, "x": 0, "y": 0}, {"id": 3, "x": 2, "y": 0}, {"id": 1, "x": 1, "y": 0}]})",
       "is not a floor cell"},
      {R"({"arrToolData": [{"id": 3, "x": 0, "y": 0}, {"id": 1, "x": 5, "y": 5}]})", "is not a floor cell"},
      {R"({"arrToolData": [{"id": 3, "x": 0.5, "y": 0}, {"id": 1, "x": 0, "y": 0}]})",
       "arrToolData[0].x is not a 32-bit integer"},
      {R"({"arrToolData": [{"id": 3, "x": "1x", "y": 0}]})", "arrToolData[0].x is not a 32-bit integer"},
      {R"({"arrToolData": [{"id": 3, "x": 4294967296, "y": 0}]})", "4294967296 is outside the 32-bit range"},
      // A 64-bit read would wrap this to -1, a cell next to 0.
      {R"({"arrToolData": [{"id": 3, "x": 0, "y": 0}, {"id": 3, "x": 18446744073709551615, "y": 0},
          {"id": 1, "x": 0, "y": 0}]})", "arrToolData[1].x is not a 32-bit integer: 18446744073709551615 is outside"},
      {R"({"arrToolData": [{"id": 4294967299, "x": 0, "y": 0}]})", "arrToolData[0].id is not a 32-bit integer"},
      {R"({"arrToolData": [{"id": 3, "x": 0, "y": "-2147483649"}]})", "arrToolData[0].y is not a 32-bit integer"},
      {R"({"arrToolData": [{"id": 3, "x": -2147483648, "y": 0}, {"id": 3, "x": 2147483647, "y": 0},
          {"id": 1, "x": 0, "y": 0}]})", "at most 64 a side"},
  };
  for (auto& [doc, why] : cases) {
    Level lv;
    std::string err;
    EXPECT_FALSE(ParseLevel(doc, lv, err)) << doc;
    EXPECT_NE(err.find(why), std::string::npos) << doc << " -> " << err;
  }
}

TEST(PopcanRules, TipsStandUpsAndRollsFollowTheLayDirection) {
  Grid b = FromRows({
      ".....",
      ".#...",
      ".....",
  });
  Pose p = StartPose(b, 0, 0);
  EXPECT_EQ(b.At(0, 0), kFilled);  // the landing covers the start
  // Standing: a tip needs both cells; Right lays it along the row.
  EXPECT_EQ(MoveCount(b, p, MoveDir::Left), 0);
  EXPECT_EQ(MoveCount(b, p, MoveDir::Up), 1);  // (1,0) and (2,0) are floor
  ASSERT_TRUE(ApplyMove(b, p, MoveDir::Right));
  EXPECT_EQ(p, (Pose{LayDir::LayHor, 0, 1, 0, 2}));
  // Lying along the swipe: stands on the cell beyond its end.
  Pose standUp = p;
  Grid b2 = b;
  ASSERT_TRUE(ApplyMove(b2, standUp, MoveDir::Right));
  EXPECT_EQ(standUp, (Pose{LayDir::Stand, 0, 3, 0, 3}));
  // Lying across: rolls as far as the floor goes (the blocked cell at (1,1) stops it at once).
  EXPECT_EQ(MoveCount(b, p, MoveDir::Up), 0);
  Pose q{LayDir::LayHor, 0, 2, 0, 3};
  MoveResult r;
  ASSERT_TRUE(PlanMove(b, q, MoveDir::Up, r));
  EXPECT_TRUE(r.roll);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.pose, (Pose{LayDir::LayHor, 2, 2, 2, 3}));
  ASSERT_EQ(r.covered.size(), 4u);
  EXPECT_EQ(r.covered[0], (IndexPair{1, 2}));
  EXPECT_EQ(r.covered[3], (IndexPair{2, 3}));
  // A standing can cannot tip over a one-cell gap; lying along it can stand on one cell.
  Grid gap = FromRows({".#."});
  Pose s = StartPose(gap, 0, 2);
  EXPECT_EQ(MoveCount(gap, s, MoveDir::Left), 0);
  Grid single = FromRows({"...#"});
  Pose l{LayDir::LayHor, 0, 0, 0, 1};
  EXPECT_EQ(MoveCount(single, l, MoveDir::Right), 1);
  // Tip cell order: Up puts cell 0 on the far row.
  Grid col = FromRows({".", ".", "."});
  Pose u = StartPose(col, 0, 0);
  ASSERT_TRUE(ApplyMove(col, u, MoveDir::Up));
  EXPECT_EQ(u, (Pose{LayDir::LayVert, 2, 0, 1, 0}));
  EXPECT_TRUE(IsWin(col));
  const std::pair<int, int> wraps[] = {{605, 605}, {606, 1}, {1210, 605}, {1211, 1}};
  for (auto [v, real] : wraps) EXPECT_EQ(CalculateRealLevel(v), real);
}

TEST(PopcanLevels, TheSymmetryKeyFollowsTheBoardWithItsStart) {
  // An L of four cells, its start on the corner; the eight orientations of
  // the floor and the start agree, a start on another cell does not.
  Grid l = FromRows({"..", ".#", ".#"});
  std::string key = SymmetryKey(l, 0, 0);
  Grid turned = FromRows({"...", "##."});  // a quarter turn: the corner moves to (0, 2)
  Grid flipped = FromRows({"..", "#.", "#."});
  EXPECT_EQ(SymmetryKey(turned, 0, 2), key);
  EXPECT_NE(SymmetryKey(turned, 0, 0), key);
  EXPECT_EQ(SymmetryKey(flipped, 0, 1), key);
  EXPECT_NE(SymmetryKey(l, 2, 0), key) << "the same floor, the start at the other end";
  EXPECT_NE(SymmetryKey(FromRows({"...", ".##"}), 0, 1), SymmetryKey(FromRows({"...", "#.#"}), 0, 1)) << "L and T";
}

TEST(PopcanSolver, FindsShortestWinsAndRejectsUnwinnableBoards) {
  Grid b = FromRows({"...", "..."});
  SolveResult s = Solve(b, 0, 0);
  ASSERT_TRUE(s.solved);
  EXPECT_TRUE(Replay(b, 0, 0, s.moves));
  Grid island = FromRows({".#."});  // the far cell is never reachable
  EXPECT_FALSE(Solve(island, 0, 0).solved);
}

TEST(PopcanLevels, EveryShippedLevelIsWinnableDistinctAndOrdered) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_RES_DIR) / "popcanLevels";
  auto manifest = nlohmann::json::parse(ReadFile(dir / "manifest.json"));
  ASSERT_EQ(manifest.size(), static_cast<size_t>(kMaxLevel));
  std::set<std::string> boards;
  std::map<std::string, int> orientations;  // symmetry key -> first level
  double last = -1;
  for (int n = 1; n <= kMaxLevel; ++n) {
    Level lv;
    std::string err;
    ASSERT_TRUE(ParseLevel(ReadFile(dir / ("Level_" + std::to_string(n - 1))), lv, err)) << n << ": " << err;
    const auto& e = manifest[n - 1];
    // The recorded solution wins the level under the real rules...
    auto moves = FromLetters(e["solution"].get<std::string>());
    EXPECT_TRUE(Replay(lv.board, lv.startRow, lv.startCol, moves)) << "level " << n;
    EXPECT_EQ(static_cast<int>(moves.size()), e["minMoves"].get<int>());
    // ...and for a spread of levels the solver confirms it is the shortest.
    if (n <= 30 || n % 20 == 0) {
      SolveResult s = Solve(lv.board, lv.startRow, lv.startCol);
      ASSERT_TRUE(s.solved) << "level " << n;
      EXPECT_EQ(s.moves.size(), moves.size()) << "level " << n;
    }
    EXPECT_GE(e["difficulty"].get<double>(), last);
    last = e["difficulty"].get<double>();
    EXPECT_LE(lv.board.cols, 8);
    EXPECT_LE(lv.board.rows, 10);
    EXPECT_TRUE(boards.insert(WriteLevel(lv.board, lv.startRow, lv.startCol)).second) << "level " << n;
    // Nor is any level an earlier one turned or mirrored with its start.
    auto [it, fresh] = orientations.emplace(SymmetryKey(lv.board, lv.startRow, lv.startCol), n);
    EXPECT_TRUE(fresh) << "level " << n << " is level " << it->second << " turned round";
  }
}
