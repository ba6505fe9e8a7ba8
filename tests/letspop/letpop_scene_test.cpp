// The LetsPop scene run in-process on the fixed clock: level files that are
// missing or bad, the camera fit, a start-only level, slide timing and the
// skin table. Level files are laid over the built-in ones from a scratch dir.
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "letspop/letpop_game.h"
#include "support/scene_world.h"

using namespace letspop;

namespace {

// The scene's level files are laid over the built-in ones; each Open makes a
// fresh world, as a new start of the scene would.
class LetPopScene : public test_support::SceneTest {
 protected:
  // Real level n (1-based) read from the overlay instead of the built-in file.
  void Level(int n, const std::string& text) { Overlay("letsPopLevels/level_" + std::to_string(n - 1), text); }
  LetPopGame* Open() {
    NewWorld();
    if (!OpenScene("LetPopGame")) return nullptr;
    Run(0.05f);
    return LetPopGame::instance;
  }
};

struct BadLevel {
  const char* name;
  const char* text;
};

TEST_F(LetPopScene, BadLevelFilesStopTheSetUpWithTheFileAndReasonLoggedAndTheGameStaysUsable) {
  const BadLevel cases[] = {
      {"not JSON", "{\"arrToolData\": [ {\"id\": 1"},
      {"a string value", R"({"arrToolData":[{"id":1,"x":"1","y":1},{"id":3,"x":2,"y":1}]})"},
      {"an item outside 1..14", R"({"arrToolData":[{"id":1,"x":1,"y":1},{"id":3,"x":15,"y":1}]})"},
      {"no item list", R"({"items":[]})"},
      // A 32-bit cast would read this id as 3, a road next to the start.
      {"an id outside the 32-bit range", R"({"arrToolData":[{"id":1,"x":1,"y":1},{"id":4294967299,"x":2,"y":1}]})"},
  };
  for (const BadLevel& c : cases) {
    SCOPED_TRACE(c.name);
    Level(1, c.text);
    LetPopGame* g = Open();
    ASSERT_TRUE(g);
    Run(2);
    EXPECT_FALSE(g->GameStarted);
    EXPECT_TRUE(g->m_EmptyLst.empty());
    EXPECT_TRUE(engine::Log::Contains("letsPopLevels/level_0: ")) << "the file is named";
    if (std::string(c.name).find("32-bit") != std::string::npos) {
      EXPECT_TRUE(engine::Log::Contains("4294967299 is outside the 32-bit range")) << "and the reason";
    }
    // Reset waits for a started level; another level still plays.
    g->m_InfoLayer->Btn_Reset();
    EXPECT_FALSE(g->GameStarted);
    g->StartLevel(2, -1);
    Run(1.6f);
    EXPECT_TRUE(g->GameStarted);
    EXPECT_GT(g->m_EmptyLst.size(), 0u);
    engine::Log::ClearCapture();
  }
}

TEST_F(LetPopScene, AMissingLevelFileIsLoggedAndBuildsNothing) {
  LetPopGame* g = Open();
  ASSERT_TRUE(g);
  bool called = false;
  // Level 203 is past the last one and maps to file level_202. InitMap has to return false and
  // also never run its callback.
  EXPECT_FALSE(g->InitMap(kMaxLevel + 5, [&] { called = true; }));
  Run(2);
  EXPECT_FALSE(called);
  EXPECT_TRUE(engine::Log::Contains("letsPopLevels/level_202: missing"));
}

TEST_F(LetPopScene, TheCameraFitsTheLevelsExtents) {
  // Both cases follow the same sums: x is (columns * 0.5 - 7) * 0.6, giving 0 for 14 columns and
  // -3.6 for 2, and z is -2 - (rows - 1) * 0.3, giving -5.9 for 14 rows and -2.3 for 2.
  struct Case {
    const char* level;
    engine::Vec3 camera;
  } cases[] = {
      // 14 columns: centred on x = 0 and 8.7 + 0.9 * 8 high.
      {R"({"arrToolData":[{"id":1,"x":1,"y":1},{"id":3,"x":14,"y":1},{"id":3,"x":14,"y":14}]})",
       {0, 15.9f, -2 - 13 * 0.3f}},
      // 2 x 2: no higher than 8.7, centred on its two columns.
      {R"({"arrToolData":[{"id":1,"x":2,"y":1},{"id":3,"x":1,"y":1},{"id":3,"x":1,"y":2}]})",
       {(2 * 0.5f - 7) * 0.6f, 8.7f, -2 - 0.3f}},
  };
  for (const Case& c : cases) {
    Level(1, c.level);
    LetPopGame* g = Open();
    ASSERT_TRUE(g);
    engine::Vec3 p = g->m_Camera->transform().position();
    EXPECT_NEAR(p.x, c.camera.x, 1e-4);
    EXPECT_NEAR(p.y, c.camera.y, 1e-4);
    EXPECT_NEAR(p.z, c.camera.z, 1e-4);
    EXPECT_NEAR(g->m_Camera->transform().eulerAngles().x, 85, 1e-3);
  }
}

TEST_F(LetPopScene, AStartOnlyLevelIsWonByTheFirstDispatchedSwipe) {
  Level(1, R"({"arrToolData":[{"id":1,"x":3,"y":3}]})");
  LetPopGame* g = Open();
  ASSERT_TRUE(g);
  Run(1.6f);
  ASSERT_TRUE(g->GameStarted);
  // The lone cell is covered from the start, yet the win is noticed only once a swipe is taken
  // from the queue.
  EXPECT_FALSE(g->HasWin);
  EXPECT_FALSE(g->m_ObjCoin) << "no road for a coin";
  g->m_GameInput->InsertQueue(MoveDir::Left);
  Run(0.05f);
  EXPECT_TRUE(g->HasWin);
  EXPECT_EQ(g->UserMoveStep, 0) << "nowhere to go: no move counted";
}

TEST_F(LetPopScene, ASlideOfNCellsTakesPointZeroFourNSecondsAndCoversWhatItPasses) {
  // Start at column 1 of row 1, six roads to its right, one below the start.
  Level(1, R"({"arrToolData":[{"id":1,"x":1,"y":1},{"id":3,"x":2,"y":1},{"id":3,"x":3,"y":1},
    {"id":3,"x":4,"y":1},{"id":3,"x":5,"y":1},{"id":3,"x":6,"y":1},{"id":3,"x":7,"y":1},{"id":3,"x":1,"y":2}]})");
  LetPopGame* g = Open();
  ASSERT_TRUE(g);
  Run(1.6f);
  ASSERT_TRUE(g->GameStarted);
  EXPECT_EQ(g->CalRightMoveCount(), 6);
  EXPECT_EQ(g->CalUpMoveCount(), 0);
  g->m_GameInput->InsertQueue(MoveDir::Right);
  // One frame is enough for the queued move to be taken and the slide to begin.
  Run(1 / 60.f);
  EXPECT_TRUE(g->Moving);
  for (int c = 0; c < 7; ++c) EXPECT_EQ(g->m_LevelData.At(0, c), kFilled) << "marked when the move starts";
  // The slide lasts 6 * 0.04 = 0.24 s. This runs 12 more frames, 13 in all or about 0.217 s, so
  // the ball is still rolling; the next 3 frames bring it to about 0.267 s, past the end.
  Run(6 * 0.04f - 3 / 60.f);
  EXPECT_TRUE(g->Moving);
  Run(3 / 60.f);
  EXPECT_FALSE(g->Moving);
  EXPECT_EQ(g->UserMoveStep, 1);
  EXPECT_EQ(g->m_Ball->ColIdx, 6);
  // CellPosition counts from 1 while ColIdx counts from 0, so column 7 here is the same cell as
  // ColIdx 6.
  EXPECT_NEAR(g->m_tBall->transform().position().x, LetPopGame::CellPosition(1, 7, 0).x, 1e-3);
  EXPECT_NEAR(g->m_tBall->transform().eulerAngles().y, 90, 1e-2);
  // The roads the ball rolled over took the skin's covered material.
  int covered = 0;
  for (Road* r : g->m_EmptyLst) covered += r->Popped;
  // Seven is the start cell plus the six roads passed.
  EXPECT_EQ(covered, 7);
  EXPECT_FALSE(g->HasWin) << "the road below the start is left";
}

// A restart while the ball slides (reset and replay take it): the slide of
// the level left counts no move and does not carry the ball off on the new
// board, and a restart during the board's fly-in starts the game once.
TEST_F(LetPopScene, ARestartDuringASlideOrTheFlyInCancelsWhatTheOldLevelHadPending) {
  Level(1, R"({"arrToolData":[{"id":1,"x":1,"y":1},{"id":3,"x":2,"y":1},{"id":3,"x":3,"y":1},
    {"id":3,"x":4,"y":1},{"id":3,"x":5,"y":1},{"id":3,"x":6,"y":1},{"id":3,"x":7,"y":1},{"id":3,"x":1,"y":2}]})");
  LetPopGame* g = Open();
  ASSERT_TRUE(g);
  Run(1.6f);
  ASSERT_TRUE(g->GameStarted);
  g->m_GameInput->InsertQueue(MoveDir::Right);
  Run(3 / 60.f);
  ASSERT_TRUE(g->Moving);
  g->StartLevel(1, g->m_SkinIdx);
  Run(1.6f);
  EXPECT_TRUE(g->GameStarted);
  EXPECT_FALSE(g->Moving);
  EXPECT_EQ(g->UserMoveStep, 0);
  EXPECT_EQ(g->m_Ball->ColIdx, 0);
  EXPECT_NEAR(g->m_tBall->transform().position().x, LetPopGame::CellPosition(1, 1, 0).x, 1e-3);

  // Restarted in the fly-in: the first start's end never comes.
  g->StartLevel(1, g->m_SkinIdx);
  Run(0.5f);
  EXPECT_FALSE(g->GameStarted);
  g->StartLevel(1, g->m_SkinIdx);
  Run(0.9f);
  EXPECT_FALSE(g->GameStarted) << "the first fly-in would have ended by now";
  Run(0.7f);
  EXPECT_TRUE(g->GameStarted);
}

TEST(LetPopSkins, SixOrMoreDistinctSkinsShipAndBadEntriesAreSkipped) {
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  auto text = engine::Resources::ReadText("letspop/skins.json");
  ASSERT_TRUE(text);
  auto skins = LetPopSkin::Parse(*text, "letspop/skins.json");
  ASSERT_GE(skins.size(), 6u);
  for (size_t i = 0; i < skins.size(); ++i)
    for (size_t j = i + 1; j < skins.size(); ++j) {
      engine::Color a = skins[i].filledMat->color, b = skins[j].filledMat->color;
      // Two skins count as distinct when their covered colours differ by more than 0.15, summed
      // over the three channels.
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.15f) << i << " vs " << j;
    }
  engine::Log::ClearCapture();
  // The second entry has a colour that isn't in hex form. It is dropped and logged under its
  // 0-based index, and the good entry before it is kept.
  auto some = LetPopSkin::Parse(
      R"({"skins":[{"initColor":"#FFFFFF","filledColor":"#FF0000","psColor":"#00FF00"},{"initColor":"red"}]})",
      "x.json");
  EXPECT_EQ(some.size(), 1u);
  EXPECT_TRUE(engine::Log::Contains("x.json: skins[1]"));
  // A document without the expected object gives an empty list rather than a failure the caller
  // must catch.
  EXPECT_TRUE(LetPopSkin::Parse("[1]", "y.json").empty());
}

}  // namespace
