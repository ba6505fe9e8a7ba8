// HousePaint's rule core: the level text, the move length with its
// completion cut, painting, and the level map.
#include <gtest/gtest.h>

#include "housepaint/rules.h"
#include "housepaint/solver.h"

using namespace housepaint;

namespace {

// Rows of text: '#' block (66), '.' free, 'o' painted, 'E' the entry.
HpWallFace Wall(const std::vector<std::string>& rows) {
  HpWallFace f;
  f.m_RowCount = static_cast<int>(rows.size());
  f.m_ColumnCount = static_cast<int>(rows[0].size());
  for (int r = 0; r < f.m_RowCount; ++r)
    for (int c = 0; c < f.m_ColumnCount; ++c) {
      char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      f.m_Data.push_back(ch == '#' ? TileId::Block_1 : ch == 'o' ? TileId::Filled : TileId::Empty);
      if (ch == 'E') {
        f.m_EntryRowIdx = r;
        f.m_EntryColIdx = c;
      }
    }
  return f;
}

std::string Face(const std::string& body) {
  return R"({"m_ValidCount":1,"m_Faces":[{"m_WallIdx":0,)" + body + "}]}";
}

const char* kGood = R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":1,"m_EntryColIdx":0,"m_Data":[66,0,5,0])";

}  // namespace

TEST(HousePaintParse, ReadsNumbersAndDigitTextsAndClearsTheEntry) {
  HpLevelData level;
  std::string err;
  const std::string text =
      R"({"m_ValidCount":"1","m_Faces":[{"m_WallIdx":0,"m_RowCount":"2","m_ColumnCount":2,)"
      R"("m_EntryRowIdx":1,"m_EntryColIdx":"0","m_Data":["66",9999,"5",0]}]})";
  ASSERT_TRUE(ParseLevel(text, level, err)) << err;
  ASSERT_EQ(level.m_Faces.size(), 1u);
  const HpWallFace& f = level.m_Faces[0];
  EXPECT_EQ(f.m_RowCount, 2);
  EXPECT_EQ(f.At(0, 0), 66);
  EXPECT_EQ(f.At(0, 1), TileId::Filled);
  EXPECT_EQ(f.At(1, 0), TileId::Empty) << "the entry marker becomes a free cell";
  EXPECT_EQ(f.At(1, 1), TileId::Empty);
  // Written back and read again, the level is the same.
  HpLevelData again;
  ASSERT_TRUE(ParseLevel(WriteLevel(level), again, err)) << err;
  EXPECT_EQ(again.m_Faces[0].m_Data, f.m_Data);
}

TEST(HousePaintParse, RejectsBadLevelsWithAReason) {
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"not json", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"m_ValidCount":0,"m_Faces":[]})", "outside 1..4"},
      {R"({"m_ValidCount":5,"m_Faces":[]})", "outside 1..4"},
      {R"({"m_ValidCount":2,"m_Faces":[{"m_WallIdx":0,)" + std::string(kGood) + "}]}", "1 faces for 2 walls"},
      {R"({"m_Faces":[]})", "m_ValidCount: missing"},
      {R"({"m_ValidCount":1.5,"m_Faces":[]})", "not a 32-bit integer"},
      {R"({"m_ValidCount":"1x","m_Faces":[]})", "not a 32-bit integer"},
      {R"({"m_ValidCount":true,"m_Faces":[]})", "not a 32-bit integer"},
      {R"({"m_ValidCount":4294967297,"m_Faces":[]})", "not a 32-bit integer"},
      {R"({"m_ValidCount":1,"m_Faces":{}})", "expected a list"},
      {R"({"m_ValidCount":1,"m_Faces":[3]})", "expected an object"},
      {Face(R"("m_RowCount":0,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[])"), "each side 1..64"},
      {Face(R"("m_RowCount":65,"m_ColumnCount":1,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[])"), "each side 1..64"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[0,0,0])"),
       "3 values for 4 cells"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[0,0,0,"a"])"),
       "m_Data[3]: not a 32-bit integer"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":2,"m_EntryColIdx":0,"m_Data":[0,0,0,0])"),
       "off the grid"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":-1,"m_Data":[0,0,0,0])"),
       "off the grid"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[66,0,0,0])"),
       "on a blocked cell"},
      {Face(R"("m_RowCount":2,"m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[0,9998,0,0])"),
       "9998 is not a tile"},
      {Face(R"("m_ColumnCount":2,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[0,0,0,0])"), "m_RowCount: missing"},
  };
  for (const Case& c : cases) {
    HpLevelData level;
    level.m_ValidCount = 7;
    std::string err;
    EXPECT_FALSE(ParseLevel(c.text, level, err)) << c.text;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.text << " -> " << err;
    EXPECT_EQ(level.m_ValidCount, 7) << "a failed parse leaves the output alone";
  }
}

TEST(HousePaintParse, ReadInt32TakesExactlyThirtyTwoBitDecimals) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"0", true, 0},           {"-5", true, -5},           {"+7", false, 0},
               {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
               {"2147483648", false, 0}, {"-2147483649", false, 0}, {"", false, 0},
               {"-", false, 0},          {" 1", false, 0},          {"1e3", false, 0},
               {"0x10", false, 0},       {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    int v = 12345;
    EXPECT_EQ(ReadInt32(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(HousePaintMove, SlidesOverFreeAndPaintedCellsUntilABlockOrTheEdge) {
  // Nothing completes the wall here (the '.' at (2,3) stays), so no cut applies.
  HpWallFace f = Wall({"E.o.#", "..#..", "o...."});
  struct Case {
    int row, col;
    MoveDir dir;
    int n;
  } cases[] = {
      {0, 0, MoveDir::Right, 3},  // over free and painted, stops before the block
      {0, 0, MoveDir::Left, 0},   // at the edge
      {0, 0, MoveDir::Up, 0},
      {0, 0, MoveDir::Down, 2},   // to the bottom edge over a painted cell
      {1, 1, MoveDir::Right, 0},  // a block right next to the role
      {2, 4, MoveDir::Left, 4},
      {2, 4, MoveDir::Up, 1},
      {0, 1, MoveDir::Unknow, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveCount(f, c.row, c.col, c.dir), c.n) << c.row << "," << c.col;
  EXPECT_EQ(CheckMoveCount(f, static_cast<MoveDir>(9), 0, 0, 2), -1);
  EXPECT_EQ(CheckMoveCount(f, MoveDir::Right, 0, 0, 0), 0);
  EXPECT_EQ(Wall({"E.o.#", "..#..", "o...."}).m_Data, f.m_Data) << "the length rule leaves the grid as it was";
}

TEST(HousePaintMove, CompletingMoveStopsOnTheFarthestNewlyPaintedCell) {
  struct Case {
    std::vector<std::string> rows;
    int row, col;
    MoveDir dir;
    int n;
  } cases[] = {
      {{"o.oo"}, 0, 0, MoveDir::Right, 1},        // paints the last cell, does not slide on over paint
      {{"o..o"}, 0, 0, MoveDir::Right, 2},
      {{"ooo."}, 0, 0, MoveDir::Right, 3},        // the last cell is the far end
      {{"o.o.", "#..#"}, 0, 0, MoveDir::Right, 3},  // the wall is not completed: no cut
      {{"oooo"}, 0, 0, MoveDir::Right, 0},        // a complete wall: every move has length 0
      {{".", "o", "o", "o"}, 3, 0, MoveDir::Up, 3},
      {{"o", "o", ".", "o"}, 0, 0, MoveDir::Down, 2},
  };
  for (const Case& c : cases) {
    HpWallFace f = Wall(c.rows);
    EXPECT_EQ(MoveCount(f, c.row, c.col, c.dir), c.n) << c.rows[0];
  }
}

TEST(HousePaintMove, ApplyPaintsThePathAndMoves) {
  HpWallFace f = Wall({"...", "E#.", "..."});
  int row = 1, col = 0;
  f.At(row, col) = TileId::Filled;
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Down), 1);
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Right), 2);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(f.At(2, 1), TileId::Filled);
  EXPECT_FALSE(IsWallFullFilled(f));
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Right), 0);
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Up), 2);
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Left), 2);
  EXPECT_TRUE(IsWallFullFilled(f));
  EXPECT_EQ(ApplyMove(f, row, col, MoveDir::Down), 0) << "a complete wall takes no move";
}

TEST(HousePaintMove, FirstLevelIsWonByRightThenUp) {
  HpWallFace f = Wall({"###.", "###.", "###.", "E..."});
  EXPECT_TRUE(ReplayWall(f, {MoveDir::Right, MoveDir::Up}));
  EXPECT_FALSE(ReplayWall(f, {MoveDir::Up, MoveDir::Right, MoveDir::Up})) << "a move of length 0";
  EXPECT_FALSE(ReplayWall(f, {MoveDir::Right})) << "incomplete";
  WallProof p = ProveWall(f);
  ASSERT_TRUE(p.solved);
  EXPECT_EQ(common::MovesToLetters(p.moves), "RU");
}

TEST(HousePaintSolve, FindsShortestAndReportsDeadEnds) {
  struct Case {
    std::vector<std::string> rows;
    bool solved;
    size_t moves;      // shortest, when solved
    size_t deadStates;
  } cases[] = {
      {{"E#."}, false, 0, 1},            // the far cell is never reached
      {{"E.."}, true, 1, 0},
      {{"...", ".#.", "E.."}, true, 4, 0},  // round the block
      {{"..#", "#..", "E.."}, true, 0, 0},
  };
  for (const Case& c : cases) {
    HpWallFace f = Wall(c.rows);
    WallProof p = ProveWall(f, true);
    EXPECT_EQ(p.solved, c.solved) << c.rows[0];
    if (!c.solved) {
      EXPECT_EQ(p.deadStates, c.deadStates) << c.rows[0];
      continue;
    }
    EXPECT_TRUE(ReplayWall(f, p.moves)) << c.rows[0];
    if (c.moves) {
      EXPECT_EQ(p.moves.size(), c.moves) << c.rows[0];
      EXPECT_EQ(p.deadStates, c.deadStates) << c.rows[0];
    }
    // The shortest search agrees with the exploring one.
    EXPECT_EQ(ProveWall(f).moves.size(), p.moves.size()) << c.rows[0];
  }
}

TEST(HousePaintLevels, VirtualLevelsWrapOntoTheHundred) {
  struct Case {
    int v, real;
  } cases[] = {{1, 1}, {100, 100}, {101, 1}, {200, 100}, {250, 50}, {0, 1}, {-3, 1}};
  for (const Case& c : cases) EXPECT_EQ(CalculateRealLevel(c.v), c.real) << c.v;
}
