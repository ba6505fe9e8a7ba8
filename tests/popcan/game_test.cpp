// The Popcan scene on the fixed clock: the real scene document with its
// templates, moves taken from the swipe reader's queue, level files swapped
// in through a resource overlay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/global_ps_data.h"
#include "engine/log.h"
#include "engine/ui/text.h"
#include "popcan/game.h"
#include "support/scene_world.h"

using namespace popcan;
using common::MoveDir;

namespace {

struct PopcanScene : test_support::SceneTest {
  PopcanGame* game = nullptr;

  // Level files to put over the shipped ones ("Level_0" → text). By default
  // level 1 is a fixed board, so the tests' moves do not follow the generator:
  // five floor cells, the start at the corner, won by Right then Up.
  virtual std::vector<std::pair<std::string, std::string>> Levels() {
    return {{"Level_0", R"({"arrToolData":[{"id":1,"x":0,"y":0},{"id":3,"x":0,"y":0},{"id":3,"x":1,"y":0},)"
                        R"({"id":3,"x":2,"y":0},{"id":3,"x":1,"y":1},{"id":3,"x":2,"y":1}]})"}};
  }

  void SetUp() override {
    SceneTest::SetUp();
    for (auto& [file, text] : Levels()) Overlay("popcanLevels/" + file, text);
    rt().input.screenSize = {720, 1280};
    ASSERT_TRUE(OpenScene("PopcanGame"));
    game = PopcanGame::instance;
    ASSERT_TRUE(game);
  }

  // Whole steps, the nearest count to that time.
  void Run(float seconds) {
    int n = std::max(1, static_cast<int>(std::lround(seconds / kStep)));
    for (int i = 0; i < n; ++i) rt().Frame(kStep);
  }
  void Land() {
    for (int i = 0; i < 120 && !game->GameStarted; ++i) rt().Frame(kStep);
    ASSERT_TRUE(game->GameStarted);
  }
  Board& board() { return *game->m_MapLayer->m_Board; }
  Player& can() { return *game->player(); }
  // A move as the swipe reader takes it: queued, then taken in the next frame.
  void Swipe(MoveDir d) {
    game->m_InfoLayer->m_GameInput->m_Queue.push_back(d);
    rt().Frame(kStep);
  }
  std::shared_ptr<engine::Texture> TextureOf(int r, int c) {
    auto it = board().m_BricksDict.find({r, c});
    if (it == board().m_BricksDict.end() || !it->second) return nullptr;
    auto* mr = it->second->GetComponentInChildren<engine::MeshRenderer>(true);
    return mr ? mr->sharedMaterial()->mainTexture : nullptr;
  }
};

TEST(PopcanLayout, BoardScaleAndCameraFollowTheScreen) {
  // Up to five columns keep full size. Wider boards shrink to 5 / columns, so 8 columns give 0.625
  // and 10 give 0.5.
  struct {
    int cols;
    float factor;
  } scales[] = {{10, 0.5f}, {8, 0.625f}, {6, 5.f / 6}, {5, 1}, {3, 1}};
  for (auto& s : scales) EXPECT_FLOAT_EQ(MapLayer::FactorFor(s.cols), s.factor) << s.cols;

  // Only the shape of the screen matters: 450 x 800 gives the same as 720 x 1280. From 16:9 to 2:1
  // the camera rises by 5 and moves back by 1.5, and by the same again at 20:9. A squatter screen
  // such as 720 x 1000 stays at the 16:9 values.
  struct {
    float w, h, height, distance;
  } screens[] = {{720, 1280, 38, 12.39f}, {450, 800, 38, 12.39f}, {720, 1440, 43, 13.89f},
                 {720, 1600, 48, 15.39f}, {1080, 2400, 48, 15.39f}, {720, 1000, 38, 12.39f}};
  for (auto& s : screens) {
    float h, d;
    PopcanGame::CameraFor(s.w, s.h, h, d);
    EXPECT_NEAR(h, s.height, 1e-3) << s.w << "x" << s.h;
    EXPECT_NEAR(d, s.distance, 1e-3) << s.w << "x" << s.h;
  }
}

TEST(PopcanLayout, RollTimesAndRealLevels) {
  // The time does not grow evenly with each cell: 3 and 4 cells both take 0.16 s. The 0.24 s for 7
  // cells is what the roll test below relies on.
  EXPECT_FLOAT_EQ(Player::CalTotalTime(1), 0.08f);
  EXPECT_FLOAT_EQ(Player::CalTotalTime(3), 0.16f);
  EXPECT_FLOAT_EQ(Player::CalTotalTime(4), 0.16f);
  EXPECT_FLOAT_EQ(Player::CalTotalTime(7), 0.24f);
  // Levels repeat after 605 and count from 1, so 1210 is level 605 and not 0.
  EXPECT_EQ(PopcansPsData::CalculateRealLevel(605), 605);
  EXPECT_EQ(PopcansPsData::CalculateRealLevel(606), 1);
  EXPECT_EQ(PopcansPsData::CalculateRealLevel(1210), 605);
}

TEST_F(PopcanScene, LevelOneStartsWithTheCameraFittedAndTheStartCovered) {
  Land();
  EXPECT_EQ(game->CurLevel, 1);
  engine::Vec3 cam = game->m_Camera->transform().position();
  EXPECT_NEAR(cam.y, 38, 1e-3);
  // The camera's distance is applied towards negative z.
  EXPECT_NEAR(cam.z, -12.39, 1e-3);
  EXPECT_EQ(game->m_InfoLayer->m_txtLevel->text, "第1关");
  EXPECT_FALSE(game->m_InfoLayer->skipShown());
  // Level 1: two rows, three columns, five floor cells; the landing covers the start.
  EXPECT_EQ(board().rows(), 2);
  EXPECT_EQ(board().cols(), 3);
  // Five floor cells less the one covered by the landing.
  EXPECT_EQ(board().emptyCount(), 4);
  EXPECT_EQ(board().m_Data.At(0, 0), kFilled);
  EXPECT_EQ(TextureOf(0, 0), game->GetSkin()->fill);
  EXPECT_EQ(TextureOf(0, 1), game->GetSkin()->init);
  EXPECT_NEAR(can().transform().localPosition().y, 1, 1e-4);
  EXPECT_FLOAT_EQ(game->m_MapLayer->Factor, 1);
}

TEST_F(PopcanScene, SkinsHaveDistinctTextures) {
  ASSERT_GE(game->m_Skins.size(), 3u);
  std::vector<std::vector<uint8_t>> seen;
  for (PopcanSkin* s : game->m_Skins) {
    // The pixels are generated and compared directly, so two skins with separate texture objects
    // but the same picture would still fail.
    auto init = PopcanSkin::Pattern(s->m_Pattern, s->m_InitA, s->m_InitB, 16);
    auto fill = PopcanSkin::Pattern(s->m_Pattern, s->m_FillA, s->m_FillB, 16);
    EXPECT_NE(init, fill);
    // Only covered patterns are compared across skins; two skins may share an uncovered one.
    for (auto& o : seen) EXPECT_NE(fill, o);
    seen.push_back(fill);
  }
}

// A tall board: the can tips onto its side, then rolls the whole height.
struct PopcanRoll : PopcanScene {
  std::vector<std::pair<std::string, std::string>> Levels() override {
    // The start cell is listed here as id 1 and again as id 3 in the loop, because a start that
    // isn't also a floor cell is rejected.
    std::string items = R"({"id":1,"x":0,"y":0})";
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 3; ++x) items += R"(,{"id":3,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}";
    return {{"Level_0", R"({"arrToolData":[)" + items + "]}"}};
  }
};

TEST_F(PopcanRoll, TipThenRollCoverEachCellAsTheCanReachesIt) {
  Land();
  Swipe(MoveDir::Right);
  EXPECT_TRUE(game->Moving);
  EXPECT_TRUE(game->Animing);
  // The step is counted when the move begins, not when it ends.
  EXPECT_EQ(game->UserMoveStep, 1);
  Run(0.5f);
  EXPECT_FALSE(game->Moving);
  EXPECT_FALSE(game->Animing);
  EXPECT_EQ(can().m_LayDir, LayDir::LayHor);
  // The tip from (0, 0) lays the can over columns 1 and 2 of row 0.
  EXPECT_EQ(TextureOf(0, 2), game->GetSkin()->fill);

  // Lying across the swipe: it rolls seven rows in 0.24 s.
  EXPECT_EQ(can().CalMoveUpCount(), 7);
  Swipe(MoveDir::Up);
  // The can's indices jump to the final row at once, while its model is still rolling there.
  EXPECT_EQ(can().m_RowIdx0, 7);
  EXPECT_EQ(board().m_Data.At(7, 1), kFilled);  // the state at once, the look on arrival
  EXPECT_EQ(TextureOf(7, 1), game->GetSkin()->init);
  // With the frame run by Swipe() this is 7 frames, about 0.117 s of the 0.24 s roll: row 1 has
  // been reached and row 7 has not.
  Run(0.1f);
  EXPECT_EQ(TextureOf(1, 1), game->GetSkin()->fill);
  EXPECT_EQ(TextureOf(7, 1), game->GetSkin()->init);
  // Now 16 frames, about 0.267 s, have passed. The roll is over and Moving is clear, but Animing
  // lasts until the squash ends, so the two flags must not be treated as one.
  Run(0.15f);
  EXPECT_EQ(TextureOf(7, 2), game->GetSkin()->fill);
  EXPECT_FALSE(game->Moving);
  EXPECT_TRUE(game->Animing);  // the squash is still running
  Run(0.2f);
  EXPECT_FALSE(game->Animing);
  // Column 0 will do although the can lies on columns 1 and 2, since only the row's z is compared.
  EXPECT_NEAR(can().transform().localPosition().z, board().GetPosition(7, 0).z, 1e-3);
  EXPECT_FALSE(game->m_InfoLayer->skipShown());  // two moves: no skip yet

  // Against the edge: a shake, no move counted.
  Swipe(MoveDir::Up);
  EXPECT_EQ(game->UserMoveStep, 2);
  EXPECT_TRUE(game->Animing);
  Run(0.3f);
  EXPECT_FALSE(game->Animing);
  EXPECT_EQ(can().m_RowIdx0, 7);
  Swipe(MoveDir::Left);  // lying along the swipe: it stands up on column 0
  Run(0.5f);
  EXPECT_EQ(can().m_LayDir, LayDir::Stand);
  EXPECT_EQ(game->UserMoveStep, 3);
  // The skip button appears with the third counted move; the blocked swipe before it did not add
  // one.
  EXPECT_TRUE(game->m_InfoLayer->skipShown());
}

TEST_F(PopcanScene, WinningRunsTheWaveThenOpensTheWinLayer) {
  Land();
  // Level 1 has five floor cells. Landing covers (0, 0), this tip covers the rest of row 0, and
  // the roll up covers columns 1 and 2 of row 1, which leaves none.
  Swipe(MoveDir::Right);
  Run(0.5f);
  Swipe(MoveDir::Up);
  // The win is set in the frame that takes the swipe, before the roll has been shown.
  EXPECT_TRUE(game->HasWin);
  // Input stops once won.
  game->m_InfoLayer->m_GameInput->AddDrag({500, 0});
  EXPECT_EQ(game->m_InfoLayer->m_GameInput->queued(), 0);
  Run(0.5f);
  // Half a second in, the wave is still running and the win layer must not have opened over it.
  EXPECT_FALSE(board().winAnimDone());
  EXPECT_FALSE(game->m_ObjWinLayer);
  Run(1.5f);
  EXPECT_TRUE(board().winAnimDone());
  EXPECT_TRUE(game->m_ObjWinLayer);
}

TEST_F(PopcanScene, CoinPickedAfterTheWinPaysAtOnce) {
  Land();
  // The cells are filled directly, so the board counts as won without the game having gone through
  // its own win sequence.
  for (int r = 0; r < board().rows(); ++r)
    for (int c = 0; c < board().cols(); ++c) board().FillDelay(r, c, 0);
  ASSERT_TRUE(board().IsWin());
  int before = common::GameData::Coin();
  game->m_MapLayer->OnPickCoin3d();
  EXPECT_EQ(common::GameData::Coin(), before + 25);
  EXPECT_FALSE(game->m_InfoLayer->m_GameInput->ValidDrag);
}

TEST_F(PopcanScene, CoinTakesOnlyTheCan) {
  Land();
  engine::GameObject* coin = engine::InstantiateByKey(rt(), "pf_PopcanCoin3d", &board().transform());
  ASSERT_TRUE(coin);
  engine::Ref<engine::GameObject> alive(coin);
  auto* c = coin->GetComponent<PopcanCoin3d>();
  int picked = 0;
  c->callback = [&picked] { ++picked; };
  engine::GameObject* other = rt().CreateObject("Stone");
  c->Touch(other);
  EXPECT_EQ(picked, 0);
  EXPECT_TRUE(alive);
  // The can's tag sits on its root; a part of it counts too.
  c->Touch(can().transform().Find("Body")->gameObject());
  EXPECT_EQ(picked, 1);
  EXPECT_FALSE(alive);
}

TEST_F(PopcanScene, SimpleWinLayerPaysOnceAndStartsTheStoredLevel) {
  Land();
  engine::GameObject* obj = rt().CreateObject("Win", &game->transform());
  auto* win = obj->AddComponent<WinLayer>();
  Run(0.1f);
  EXPECT_EQ(game->m_PopcanData->m_VirtualLevel, 2);
  int before = common::GameData::Coin();
  win->Btn_Next();
  EXPECT_TRUE(win->Animing);
  win->Btn_Next();  // ignored while counting
  EXPECT_EQ(common::GameData::Coin(), before + WinLayer::kAwardCount);
  Run(1.6f);
  EXPECT_EQ(common::GameData::Coin(), before + WinLayer::kAwardCount);
  EXPECT_EQ(game->CurLevel, 2);
}

// Bad level files: each is logged with the file and the reason, no board is
// left half built, and the next good level plays.
struct PopcanBadLevel : PopcanScene, ::testing::WithParamInterface<std::pair<std::string, std::string>> {
  std::vector<std::pair<std::string, std::string>> Levels() override { return {{"Level_0", GetParam().first}}; }
};

TEST_P(PopcanBadLevel, IsLoggedAndTheGameStaysUsable) {
  Run(0.1f);
  EXPECT_TRUE(engine::Log::Contains("popcanLevels/Level_0")) << GetParam().second;
  if (GetParam().second.find("32-bit") != std::string::npos) {
    EXPECT_TRUE(engine::Log::Contains("is outside the 32-bit range")) << "the reason is logged";
  }
  EXPECT_TRUE(engine::Log::Contains("level 1 did not start"));
  EXPECT_FALSE(game->m_MapLayer->m_ObjBoard);
  EXPECT_FALSE(game->GameStarted);
  game->m_InfoLayer->Btn_Next();
  Land();
  EXPECT_EQ(game->CurLevel, 2);
  EXPECT_TRUE(game->m_MapLayer->m_Board);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PopcanBadLevel,
    ::testing::Values(std::pair<std::string, std::string>{"not json at all", "not JSON"},
                      std::pair<std::string, std::string>{R"({"arrToolData":[{"id":1,"x":0,"y":0}]})", "no floor"},
                      std::pair<std::string, std::string>{R"({"arrToolData":[{"id":3,"x":0,"y":0}]})", "no start"},
                      std::pair<std::string, std::string>{
                          R"({"arrToolData":[{"id":1,"x":5,"y":0},{"id":3,"x":0,"y":0},{"id":3,"x":1,"y":0}]})",
                          "start off the floor"},
                      std::pair<std::string, std::string>{
                          R"({"arrToolData":[{"id":1,"x":0,"y":0},{"id":3,"x":0,"y":0},{"id":3,"x":2000000000,"y":0}]})",
                          "absurd coordinates"},
                      std::pair<std::string, std::string>{R"({"arrToolData":[{"id":1,"x":"0","y":"0"},{"id":3,"x":"0x","y":0}]})",
                                                          "a coordinate that is not digits"},
                      // A 64-bit read would wrap the second x to -1: a board of two cells that plays.
                      std::pair<std::string, std::string>{
                          R"({"arrToolData":[{"id":1,"x":0,"y":0},{"id":3,"x":0,"y":0},{"id":3,"x":18446744073709551615,"y":0}]})",
                          "a coordinate outside the 32-bit range"}));

}  // namespace
