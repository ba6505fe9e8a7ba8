// LetsPop's rule core and its shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "letspop/board.h"
#include "letspop/solver.h"

using namespace letspop;

namespace {

// Rows of text: '#' wall, '.' road, 'o' covered road, 'B' the ball (covered).
Grid FromRows(const std::vector<std::string>& rows, Pos* ball = nullptr) {
  // Cells that no text row reaches keep the default of Grid, which the parse test below shows to
  // be wall. Only cells are written: mapX and mapY stay as constructed.
  Grid g;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      char ch = rows[r][c];
      // Every character other than '#' and '.' becomes a covered road, so 'B' and 'o' give the
      // same cell and only the Pos output tells them apart.
      g.At(r, c) = ch == '#' ? kWall : (ch == '.' ? kEmpty : kFilled);
      if (ch == 'B' && ball) *ball = {static_cast<int>(r), static_cast<int>(c)};
    }
  return g;
}

// A file that can't be opened gives an empty string, not an error; LoadAlbumData then rejects it
// as "not JSON".
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(LetsPopParse, ItemsSetCellsAndExtents) {
  Grid g;
  std::string err;
  // Items are 1-based with x as the column and y as the row, while At takes a 0-based row and
  // column: x 2, y 1 is read back as At(0, 1). Id 3 lays an uncovered road and id 1 a covered one.
  ASSERT_TRUE(LoadAlbumData(R"({"arrToolData": [{"id": 3, "x": 2, "y": 1}, {"id": 1, "x": 1, "y": 1},
      {"id": 7, "x": 14, "y": 14}, {"id": 3, "x": 5, "y": 3}, {"id": 1, "x": 5, "y": 3}]})", g, err)) << err;
  EXPECT_EQ(g.At(0, 1), kEmpty);
  EXPECT_EQ(g.At(0, 0), kFilled);
  EXPECT_EQ(g.At(2, 4), kFilled);  // a later item overwrites an earlier one
  EXPECT_EQ(g.At(13, 13), kWall);  // unknown ids are skipped, and do not grow the extents
  EXPECT_EQ(g.mapX, 5);
  EXPECT_EQ(g.mapY, 3);
  Grid empty;
  ASSERT_TRUE(LoadAlbumData(R"({"arrToolData": []})", empty, err));
  // An empty item list is valid, and the extent stays at 1 rather than dropping to 0.
  EXPECT_EQ(empty.mapX, 1);
}

TEST(LetsPopParse, BadFilesAreRejectedWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "not JSON"},
      {"{", "not JSON"},
      {"[]", "no \"arrToolData\""},
      {R"({"arrToolData": {}})", "no \"arrToolData\""},
      {R"({"arrToolData": [{"id": "3", "x": 1, "y": 1}]})", "arrToolData[0].id"},
      {R"({"arrToolData": [{"id": 3, "x": 1.5, "y": 1}]})", "arrToolData[0].x"},
      {R"({"arrToolData": [{"id": 3, "x": 1}]})", "arrToolData[0].y"},
      {R"({"arrToolData": [{"id": 3, "x": 15, "y": 1}]})", "outside the 14 x 14 grid"},
      {R"({"arrToolData": [{"id": 3, "x": 1, "y": 1}, {"id": 1, "x": 0, "y": 1}]})", "arrToolData[1] lies outside"},
      {R"({"arrToolData": [7]})", "arrToolData[0] is not an object"},
      // A 32-bit cast would turn this id into 3, a road.
      {R"({"arrToolData": [{"id": 4294967299, "x": 1, "y": 1}]})",
       "arrToolData[0].id is not a 32-bit integer: 4294967299 is outside the 32-bit range"},
      {R"({"arrToolData": [{"id": 3, "x": 1, "y": -4294967295}]})", "arrToolData[0].y is not a 32-bit integer"},
      {R"({"arrToolData": [{"id": 7, "x": 18446744073709551615, "y": 1}]})", "arrToolData[0].x is not a 32-bit"},
  };
  for (auto& [doc, why] : cases) {
    Grid g = FromRows({".."});
    std::string err;
    EXPECT_FALSE(LoadAlbumData(doc, g, err)) << doc;
    EXPECT_NE(err.find(why), std::string::npos) << doc << " -> " << err;
    EXPECT_EQ(g.At(0, 0), kEmpty) << "a rejected file leaves the grid as it was";
  }
}

TEST(LetsPopRules, SlidesStopBeforeWallsAndEdgesAndCoverEverythingPassed) {
  Pos ball;
  Grid g = FromRows({
      "B..#.",
      ".#o..",
      "....#",
  }, &ball);
  // Rows grow downwards. From (0, 0), Right passes columns 1 and 2 before the wall at column 3,
  // and Down passes rows 1 and 2.
  struct Case {
    MoveDir dir;
    int length;
  } cases[] = {{MoveDir::Left, 0}, {MoveDir::Up, 0}, {MoveDir::Right, 2}, {MoveDir::Down, 2}};
  for (auto& c : cases) EXPECT_EQ(SlideLength(g, ball, c.dir), c.length) << common::ToString(c.dir);
  // A swipe toward a wall or the edge changes nothing.
  Grid before = g;
  // The moves work on a copy, so the start stays at hand for the comparison below.
  Pos p = ball;
  EXPECT_EQ(ApplyMove(g, p, MoveDir::Left), 0);
  EXPECT_EQ(g, before);
  EXPECT_EQ(p, ball);
  // Down covers both cells and stops on the last row; Right then runs to the wall.
  EXPECT_EQ(ApplyMove(g, p, MoveDir::Down), 2);
  EXPECT_EQ(p, (Pos{2, 0}));
  EXPECT_EQ(g.At(1, 0), kFilled);
  EXPECT_EQ(ApplyMove(g, p, MoveDir::Right), 3);
  EXPECT_EQ(p, (Pos{2, 3}));
  // Covered roads are passed like uncovered ones.
  EXPECT_EQ(SlideLength(g, {1, 4}, MoveDir::Left), 2);
  EXPECT_FALSE(IsGameWin(g));
  // The grid's own edge stops a slide on a full row of roads.
  Grid wide;
  for (int c = 0; c < kColumnCount; ++c) wide.At(5, c) = kEmpty;
  EXPECT_EQ(SlideLength(wide, {5, 0}, MoveDir::Right), 13);
}

TEST(LetsPopRules, AStartOnlyLevelIsAlreadyWonAndRealLevelsWrap) {
  Pos ball;
  Grid g = FromRows({"#B#"}, &ball);
  EXPECT_TRUE(IsGameWin(g));
  EXPECT_EQ(BallStart(g), ball);
  // Levels repeat every 198 with 1-based results: 199 returns to 1, and 396 gives 198, not 0.
  const std::pair<int, int> wraps[] = {{1, 1}, {198, 198}, {199, 1}, {396, 198}, {397, 1}, {200, 2}};
  for (auto [v, real] : wraps) EXPECT_EQ(CalculateRealLevel(v), real) << v;
}

TEST(LetsPopLevels, ABoardTurnedOrMirroredHasTheSameKeyWhereverItsStart) {
  Pos ball;
  Grid l = FromRows({
      "B..",
      ".##",
  }, &ball);
  // The same L turned a quarter, mirrored, and moved away from the corner.
  Grid turned = FromRows({
      "####",
      "##..",
      "###.",
      "###B",
  });
  Grid mirrored = FromRows({
      "..o",
      "##.",
  });
  Grid other = FromRows({
      "B..",
      "#.#",
  });
  EXPECT_EQ(SymmetryKey(turned), SymmetryKey(l));
  EXPECT_EQ(SymmetryKey(mirrored), SymmetryKey(l));
  EXPECT_NE(SymmetryKey(other), SymmetryKey(l));
}

TEST(LetsPopSolver, FindsTheShortestWinOrProvesThereIsNone) {
  Pos ball;
  Grid g = FromRows({
      "B..#",
      "##.#",
      "#...",
  }, &ball);
  SolveResult s = Solve(g, ball);
  ASSERT_TRUE(s.solved);
  EXPECT_TRUE(Replay(g, ball, s.moves));
  // Right, Down, then both ends of the bottom row.
  EXPECT_EQ(s.moves.size(), 4u);
  // A dead end: the ball can never reach the road behind the corner.
  Grid stuck = FromRows({
      "B.#",
      "##.",
  }, &ball);
  EXPECT_FALSE(Solve(stuck, ball).solved);
}

TEST(LetsPopLevels, EveryShippedLevelIsWinnableDistinctAndOrdered) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_RES_DIR) / "letsPopLevels";
  auto manifest = nlohmann::json::parse(ReadFile(dir / "manifest.json"));
  ASSERT_EQ(manifest.size(), static_cast<size_t>(kMaxLevel));
  std::set<std::string> boards;
  std::map<std::string, int> orientations;  // symmetry key -> first level
  double lastDifficulty = -1;
  for (int n = 1; n <= kMaxLevel; ++n) {
    std::string text = ReadFile(dir / ("level_" + std::to_string(n - 1)));
    Grid g;
    std::string err;
    ASSERT_TRUE(LoadAlbumData(text, g, err)) << "level " << n << ": " << err;
    Pos ball = BallStart(g);
    ASSERT_TRUE(ball.valid()) << "level " << n;
    SolveResult s = Solve(g, ball);
    ASSERT_TRUE(s.solved) << "level " << n;
    EXPECT_TRUE(Replay(g, ball, s.moves));
    const auto& e = manifest[n - 1];
    EXPECT_EQ(static_cast<int>(s.moves.size()), e["minMoves"].get<int>()) << "level " << n;
    EXPECT_GE(e["difficulty"].get<double>(), lastDifficulty) << "level " << n;
    lastDifficulty = e["difficulty"].get<double>();
    if (n <= 10) {
      EXPECT_GE(s.moves.size(), 2u) << "level " << n;
      EXPECT_LE(s.moves.size(), 4u) << "level " << n;
    }
    EXPECT_TRUE(boards.insert(WriteAlbumData(g, ball)).second) << "level " << n << " repeats a board";
    // Nor is any level an earlier one turned or mirrored.
    auto [it, fresh] = orientations.emplace(SymmetryKey(g), n);
    EXPECT_TRUE(fresh) << "level " << n << " is level " << it->second << " turned round";
  }
  EXPECT_GE(manifest.back()["width"].get<int>(), 13);
}
