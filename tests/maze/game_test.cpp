// The Maze scene's pieces in a real runtime without the app: the sound
// rules for pick-ups and laid plates, the camera's level start and
// crossings, the win pay, the skins file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "maze/maze_game.h"
#include "maze/shipped_files.h"

namespace {

using namespace maze;
using engine::Vec3;

using maze_test::LevelText;
using maze_test::ReadAll;

struct GameScene : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  void TearDown() override { rt.Shutdown(); }

  MazeStage* Spawn(int level) {
    std::string err;
    auto t = engine::Template::Parse(LevelText(level), "level.prefab", &err);
    EXPECT_TRUE(t) << err;
    if (!t) return nullptr;
    engine::GameObject* root = t->Instantiate(rt, nullptr, nullptr);
    MazeStage* s = root ? root->GetComponent<MazeStage>() : nullptr;
    for (int i = 0; i < 12; ++i) rt.Frame(1.f / 60);  // every block and bridge set up
    return s;
  }
};

// A pick-up plays a combo note on the first, fourth, seventh... plate of a
// move, the note rising with the stack and stopping at the last one.
TEST(MazeSounds, ComboNoteTable) {
  struct Case {
    int init, count, want;
  } cases[] = {
      {1, 2, 0},    // the first pick-up of a move from one plate
      {1, 3, -1},   // the second
      {1, 4, -1},   // the third
      {1, 5, 1},    // the fourth: count 5 plays note 5 / 3 = 1
      {1, 8, 2},    // the seventh
      {1, 20, 4},   // count 20 would be note 6: the last of five
      {7, 8, 2},    // the note follows the stack, not the move
      {7, 7, -1},   // nothing picked up yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(MazeSoundMgr::ComboIndex(c.init, c.count, 5), c.want) << c.init << " -> " << c.count;
  EXPECT_EQ(MazeSoundMgr::ComboIndex(1, 2, 0), -1);
}

TEST_F(GameScene, TheAwardRunDropsASoundEveryThirdPlate) {
  auto* s = rt.CreateObject("Sound")->AddComponent<MazeSoundMgr>();
  // Nine plates at the exit, laid one by one: after each decrement.
  for (int count = 8; count >= 0; --count) s->MazeDropPanziSound(9, count, 3);
  int drops = 0;
  for (const auto& h : s->m_History) drops += h == s->m_Fx_Maze_DropPanzi;
  EXPECT_EQ(drops, 3);  // counts 7, 4 and 1: count - 9 - 1 a multiple of 3
  s->m_History.clear();
  s->MazeGetPanziSound(1, 2);
  ASSERT_EQ(s->m_History.size(), 1u);
  EXPECT_EQ(s->m_History[0], "maze_combo1");
}

// The win pays the box coins and the multiplier × 20 rounded, so a
// perfect finish of quotient 3 (1 + 0.3 - 0.1 in single precision) pays 24.
TEST_F(GameScene, TheWinPayRoundsTheMultiplier) {
  auto* g = rt.CreateObject("MazeGame")->AddComponent<MazeGame>();
  auto* stage = rt.CreateObject("Level")->AddComponent<MazeStage>();
  g->m_MazeStage = stage;
  struct Case {
    float times;
    int box, want;
  } cases[] = {{1.0f + 0.1f * 3 - 0.1f, 30, 54}, {1.0f + 0.1f * 1, 0, 22}, {1.0f, 20, 40}, {1.0f + 0.1f * 9, 0, 38}};
  for (const Case& c : cases) {
    stage->AwardTimes = c.times;
    stage->BoxCoin = c.box;
    EXPECT_EQ(g->StageBonusCoin(), c.want) << c.times;
  }
  g->m_MazeStage = nullptr;
  EXPECT_EQ(g->StageBonusCoin(), 0);
}

// A level start frames the first block from nothing: the pull-back of a
// wide block of the level before is not carried over, and the camera looks
// down at 60 degrees whatever the win flight left.
TEST_F(GameScene, InitCameraStartsFromNoPullBack) {
  MazeStage* narrow = Spawn(1);
  ASSERT_TRUE(narrow && narrow->IsValid());
  MazeBlock* wide = nullptr;
  for (int n = 2; n <= kMaxLevel && !wide; ++n) {
    MazeStage* s = Spawn(n);
    if (!s || !s->IsValid()) continue;
    for (MazeBlock* b : s->m_Blocks)
      if (b && b->GetBlockData().m_ColCount >= 10) wide = b;
  }
  ASSERT_TRUE(wide) << "no shipped block of 10 columns or more";
  auto* cam = rt.CreateObject("Camera");
  cam->AddComponent<engine::Camera>();
  auto* player = rt.CreateObject("Player")->AddComponent<MazeCameraFollow>();
  player->m_tCamera = &cam->transform();

  player->m_LastOffset = {3, 4, 5};
  player->m_Acc = {1, 1, 1};
  cam->transform().SetLocalEulerAngles({20, 45, 0});
  player->InitCamera(wide);
  const float back = static_cast<float>(wide->GetBlockData().m_ColCount - MazeCameraFollow::kStrandColumnCount);
  const Vec3 fwd = engine::Forward(engine::Euler(Vec3{60, 0, 0}));
  EXPECT_NEAR(player->m_LastOffset.y, -fwd.y * back, 1e-4);
  EXPECT_NEAR(player->m_LastOffset.z, -fwd.z * back, 1e-4);
  EXPECT_NEAR(cam->transform().position().y, 20 - fwd.y * back, 1e-3);
  const Vec3 e = cam->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 60, 1e-3);
  EXPECT_EQ(player->m_CameraMode, CameraMode::NoFollow);

  player->InitCamera(narrow->m_Blocks[0]);
  EXPECT_EQ(player->m_LastOffset, Vec3(0, 0, 0));
  EXPECT_EQ(player->m_Acc, Vec3(0, 0, 0));
  EXPECT_NEAR(cam->transform().position().y, 20, 1e-4);
  EXPECT_NEAR(cam->transform().position().z, -10, 1e-4);
}

TEST_F(GameScene, AFramingGlideLastsAtLeastFourFrames) {
  MazeStage* s = Spawn(2);
  ASSERT_TRUE(s && s->IsValid());
  auto* cam = rt.CreateObject("Camera");
  auto* f = rt.CreateObject("Player")->AddComponent<MazeCameraFollow>();
  f->m_tCamera = &cam->transform();
  f->InitCamera(s->m_Blocks[0]);
  struct Case {
    int count;
    float want;
  } cases[] = {{0, 0.16f}, {1, 0.16f}, {5, 0.16f}, {6, 0.18f}, {12, 0.36f}};
  for (const Case& c : cases) {
    f->UnlockFollow(s->m_Blocks[1], Vec3{0, 0, 10}, c.count);
    EXPECT_NEAR(f->m_Duration, c.want, 1e-5) << c.count;
    EXPECT_TRUE(f->m_Animing);
  }
}

TEST(MazeSkins, TheShippedFileHasDistinctFullSkins) {
  std::vector<MazeSkin> skins;
  std::string err;
  ASSERT_TRUE(ParseSkins(ReadAll(std::string(PASTIME_SOURCE_DIR) + "/content/data/maze/skins.json"), skins, err)) << err;
  EXPECT_GE(skins.size(), 6u);
  for (size_t i = 0; i < skins.size(); ++i)
    for (size_t j = i + 1; j < skins.size(); ++j) {
      const auto &a = skins[i].m_WallColor1, &b = skins[j].m_WallColor1;
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.15f)
          << skins[i].name << " and " << skins[j].name << " look alike";
    }
}

TEST(MazeSkins, ABadFileIsRefusedWholeWithItsReason) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"[]", "not an object"},
      {"{\"skins\": []}", "no skins"},
      {"{\"skins\": [{\"m_BaseColor\": \"#FFFFFF\"}]}", "skin 0"},
      {"{\"skins\": [{\"m_BaseColor\": \"#FFFFFF\", \"m_WallColor1\": \"#FFF\", \"m_WallColor2\": \"#000000\","
       " \"m_RoadColor\": \"#000000\", \"m_EndDefaultColor\": \"#000000\"}]}",
       "skin 0"},
  };
  for (const Case& c : cases) {
    std::vector<MazeSkin> skins(1);
    std::string err;
    EXPECT_FALSE(ParseSkins(c.text, skins, err)) << c.text;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(skins.size(), 1u);  // nothing lost
  }
}

}  // namespace

namespace {

// The scene's move flow on a drawn level (tests/maze/fixtures): a climb up a
// ramp that runs on along the deck into the sea, then the revive.
struct FlowScene : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  MazeGame* game = nullptr;
  MazePlayer* player = nullptr;
  MazeStage* stage = nullptr;

  void SetUp() override {
    engine::Log::ClearCapture();
    auto* cam = rt.CreateObject("Camera");
    cam->AddComponent<engine::Camera>();
    engine::GameObject* root = rt.CreateObject("MazeGame");
    game = root->AddComponent<MazeGame>();
    engine::GameObject* p = rt.CreateObject("Player", &root->transform());
    player = p->AddComponent<MazePlayer>();
    p->AddComponent<MazeCameraFollow>()->m_tCamera = &cam->transform();
    game->m_Player = player;
    Frames(1);  // the controller's own start finds no asset system and starts nothing
  }
  void Open(const std::string& text) {
    std::string err;
    auto t = engine::Template::Parse(text, "level.prefab", &err);
    ASSERT_TRUE(t) << err;
    engine::GameObject* level = t->Instantiate(rt, &game->transform(), nullptr);
    stage = level ? level->GetComponent<MazeStage>() : nullptr;
    ASSERT_TRUE(stage);
    game->m_MazeStage = stage;
    Frames(3);
    ASSERT_TRUE(stage->IsValid()) << (stage->m_Errors.empty() ? "" : stage->m_Errors[0]);
    game->AttachStage();
    player->InitPlayer(stage->m_Blocks[0], [this] { game->GameStarted = true; });
    Frames(40);
  }
  void TearDown() override { rt.Shutdown(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1.f / 60);
  }
  // One move and its end, as the reader would start it.
  bool Move(MoveDir d) {
    stage->InitCountThisTurn = player->Count;
    bool moved = stage->Move(d);
    for (int i = 0; i < 200 && (game->Animing || (game->Moving && !stage->State().fell)); ++i) Frames(1);
    return moved;
  }
};

TEST_F(FlowScene, AFallAfterAClimbRevivesOnTheGroundWhereTheMoveBegan) {
  Open(ReadAll(std::string(PASTIME_SOURCE_DIR) + "/tests/maze/fixtures/climb_fall.prefab"));
  ASSERT_TRUE(game->GameStarted);
  ASSERT_TRUE(Move(MoveDir::Up));
  ASSERT_TRUE(Move(MoveDir::Right));
  ASSERT_TRUE(Move(MoveDir::Up));
  EXPECT_EQ(player->RowIdx, 1);
  EXPECT_EQ(player->ColIdx, 5);
  const int before = player->Count;
  ASSERT_TRUE(Move(MoveDir::Left));  // up the ramp, along the deck, off column 0
  Frames(90);                        // the slide and the fall
  EXPECT_EQ(stage->m_LayerIdx, 1);
  EXPECT_TRUE(game->Moving);         // input stays closed
  EXPECT_LT(player->transform().position().y, -10);
  EXPECT_GT(player->Count, before);  // the plates of the climb stay with the player
  const int after = player->Count;
  game->Revive();
  game->Moving = false;
  EXPECT_EQ(stage->m_LayerIdx, 0);
  EXPECT_EQ(stage->m_BlockIdx, 0);
  EXPECT_EQ(player->RowIdx, 1);
  EXPECT_EQ(player->ColIdx, 5);
  EXPECT_EQ(player->Count, after);
  RoadItem* cell = stage->m_Blocks[0]->GetRoadItem(0, 1, 5);
  ASSERT_TRUE(cell);
  EXPECT_NEAR(player->transform().position().x, cell->transform().position().x, 1e-4);
  EXPECT_NEAR(player->transform().position().y, cell->transform().position().y, 1e-4);
  // Play goes on from there.
  EXPECT_TRUE(Move(MoveDir::Down));
  EXPECT_EQ(player->RowIdx, 3);
}

// Level 2's first up runs over block 0's exit onto the bridge: the camera
// follows from the exit; the way back down frames block 0 again with a glide.
TEST_F(FlowScene, TheCameraFollowsOverTheBridgeAndFramesTheBlockOnTheWayBack) {
  Open(LevelText(2));
  ASSERT_TRUE(game->GameStarted);
  MazeCameraFollow* cam = player->CameraFollow();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->m_CameraMode, CameraMode::NoFollow);
  ASSERT_TRUE(Move(MoveDir::Up));
  EXPECT_TRUE(player->InCurve);
  EXPECT_EQ(cam->m_CameraMode, CameraMode::Follow);
  EXPECT_FALSE(Move(MoveDir::Left));  // refused on the bridge
  ASSERT_TRUE(Move(MoveDir::Down));
  EXPECT_FALSE(player->InCurve);
  EXPECT_EQ(cam->m_CameraMode, CameraMode::NoFollow);
  EXPECT_TRUE(engine::Log::Contains("后退 noFollow"));
  Frames(30);
  EXPECT_FALSE(cam->m_Animing);  // the glide has ended
}

}  // namespace

namespace {

// The map coin is taken when a slide passes its cell: it goes, and the
// controller opens the coin dialog. (Where the stage puts it is the stage's
// test; here it lies on the first cell of level 1's first slide.)
TEST_F(FlowScene, PassingTheMapCoinTakesItAndOpensTheCoinDialog) {
  Open(LevelText(1));
  ASSERT_TRUE(game->GameStarted);
  PlayState probe = stage->State();
  MovePlan plan;
  ASSERT_TRUE(PlanMove(stage->Shape(), probe, MoveDir::Up, plan));
  const PathCell first = plan.path.front();
  engine::GameObject* coin = rt.CreateObject("Coin", &stage->transform());
  stage->m_ObjCoin.reset(coin);
  stage->m_CoinBlock = first.block;
  stage->m_CoinCell = {first.row, first.col};
  PathCell elsewhere = first;
  elsewhere.col = static_cast<int16_t>(first.col + 1);
  EXPECT_FALSE(stage->TakeCoinAt(elsewhere));
  EXPECT_FALSE(game->m_CoinDialogShown);
  ASSERT_TRUE(Move(MoveDir::Up));
  EXPECT_TRUE(game->m_CoinDialogShown);
  Frames(1);
  EXPECT_FALSE(stage->m_ObjCoin);
  EXPECT_FALSE(stage->TakeCoinAt(first));  // once
}

}  // namespace
