// The HousePaint scene run in-process on the fixed clock, over level
// templates written here: templates that cannot be played, the map coin on
// a one-swipe level, the scale rule, and the trail pool across a restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/global_ps_data.h"
#include "engine/log.h"
#include "engine/template.h"
#include "housepaint/hp_game.h"
#include "support/scene_world.h"

using namespace housepaint;

namespace {

// A level template: one wall "wallA" (unless `walls` says otherwise) with
// the given tile names under Emptys and the level text on the stage.
std::string Template(const std::string& text, const std::vector<std::string>& tiles,
                     const std::vector<std::string>& walls = {"wallA", "wallB", "wallC", "wallD"}) {
  nlohmann::json emptys = nlohmann::json::array();
  for (size_t i = 0; i < tiles.size(); ++i)
    emptys.push_back({{"name", tiles[i]},
                      {"position", {static_cast<float>(i), 0, 0}},
                      {"components", {{{"type", "MeshFilter"}, {"mesh", "cube"}}, {{"type", "MeshRenderer"}}}}});
  nlohmann::json children = nlohmann::json::array();
  for (const std::string& w : walls)
    children.push_back({{"name", w},
                        {"children", {{{"name", "Emptys"}, {"children", w == "wallA" ? emptys : nlohmann::json::array()}},
                                      {{"name", "Decos"}}}}});
  return nlohmann::json{{"name", "Level_7"},
                        {"components", {{{"type", "housepaint::HpStage"}, {"m_TxtLevel", text}}}},
                        {"children", children}}
      .dump();
}

std::string Row(int cols) {
  // One row: the entry on the left, the rest free.
  std::string data;
  for (int c = 0; c < cols; ++c) data += (c ? ",0" : "0");
  return R"({"m_ValidCount":1,"m_Faces":[{"m_WallIdx":0,"m_RowCount":1,"m_ColumnCount":)" + std::to_string(cols) +
         R"(,"m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[)" + data + "]}]}";
}

std::vector<std::string> RowTiles(int cols) {
  std::vector<std::string> t;
  for (int c = 0; c < cols; ++c) t.push_back("Empty_0_" + std::to_string(c));
  return t;
}

class HousePaintScene : public test_support::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(OpenScene("HousePaintGame"));
    Run(1.5f);
    game_ = HousePaintGame::instance;
    ASSERT_TRUE(game_);
    ASSERT_TRUE(game_->GameStarted) << "level 1 starts";
  }
  // Replaces the running level by a template written here, as a level start would.
  HpStage* Play(const std::string& json) {
    game_->StartLevel(1, 0);
    Run(0.5f);
    if (auto* l = game_->m_ObjLevel.get()) rt().Destroy(l);
    game_->GameStarted = false;
    auto t = engine::Template::Parse(json, "fixture", nullptr);
    EXPECT_TRUE(t);
    if (!t) return nullptr;
    game_->m_ObjLevel.reset(t->Instantiate(rt(), &game_->transform()));
    game_->CheckGameStart();
    Run(1.0f);
    return game_->Stage();
  }

  HousePaintGame* game_ = nullptr;
};

}  // namespace

TEST_F(HousePaintScene, TemplatesThatCannotBePlayedAreLoggedAndDoNotStart) {
  const std::string good = Row(3);
  struct Case {
    const char* name;
    std::string json;
    const char* reason;
  } cases[] = {
      {"text not JSON", Template("{\"m_ValidCount\":", RowTiles(3)), "not valid JSON"},
      {"five walls", Template(R"({"m_ValidCount":5,"m_Faces":[]})", RowTiles(3)), "$.m_ValidCount: 5 is outside 1..4"},
      {"a free cell without a tile", Template(good, {"Empty_0_0", "Empty_0_1"}), "wall 0: the free cell (0,2) has no tile"},
      {"the entry without a tile", Template(good, {"Empty_0_1", "Empty_0_2"}), "wall 0: the entry (0,0) has no tile"},
      {"a missing wall node", Template(good, RowTiles(3), {"wallB", "wallC", "wallD"}), "no wall node \"wallA\""},
      {"a non-integer tile name", Template(good, {"Empty_0_0", "Empty_0_1", "Empty_0_x2"}),
       "wall 0: the free cell (0,2) has no tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Log::ClearCapture();
    HpStage* stage = Play(c.json);
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->m_Broken);
    EXPECT_FALSE(game_->GameStarted);
    EXPECT_TRUE(engine::Log::Contains(std::string("housepaint: hpLevels/level_7: ") + c.reason))
        << "the level and the reason are logged";
    // No swipe reaches a broken stage; restart waits; the info layer still works.
    game_->m_HpInfoLayer->Btn_Reset();
    EXPECT_FALSE(game_->GameStarted);
    game_->StartLevel(2, -1);
    Run(1.6f);
    EXPECT_TRUE(game_->GameStarted) << "another level still starts";
  }
}

TEST_F(HousePaintScene, ATileNameWithNonIntegerPartsIsSkippedWithAWarning) {
  engine::Log::ClearCapture();
  HpStage* stage = Play(Template(Row(2), {"Empty_0_0", "Empty_0_1", "Empty_a_1"}));
  ASSERT_TRUE(stage);
  EXPECT_FALSE(stage->m_Broken);
  EXPECT_TRUE(game_->GameStarted);
  EXPECT_TRUE(engine::Log::Contains("wallA/Emptys/Empty_a_1\" has no row and column; skipped"));
  EXPECT_EQ(stage->m_Dicts[0].size(), 2u);
}

TEST_F(HousePaintScene, MapCoinNeverOnTheEntryAndPaysOnTheCompletingMove) {
  auto* gd = common::GameData::instance;
  ASSERT_TRUE(gd);
  gd->InnerMapCoinToggle = true;
  // One free cell besides the entry: the coin can only lie there, and the
  // one swipe that takes it completes the last wall.
  HpStage* stage = Play(Template(Row(2), RowTiles(2)));
  ASSERT_TRUE(stage);
  ASSERT_TRUE(stage->m_ObjCoin);
  EXPECT_EQ(stage->m_CoinCell.colIdx, 1);
  const int before = common::GameData::Coin();
  game_->m_HpInfoLayer->m_GameInput->m_Queue.push_back(MoveDir::Right);
  Run(0.5f);
  EXPECT_TRUE(game_->HasWin);
  EXPECT_FALSE(stage->m_ObjCoin) << "the coin is taken";
  EXPECT_EQ(common::GameData::Coin(), before + 25);
  EXPECT_FALSE(rt().FindFirst<common::HpCoin3dDialog>()) << "no dialog when the move wins";

  // Picked up before the last wall is done, it opens the coin dialog instead.
  stage = Play(Template(R"({"m_ValidCount":1,"m_Faces":[{"m_WallIdx":0,"m_RowCount":2,"m_ColumnCount":2,)"
                        R"("m_EntryRowIdx":0,"m_EntryColIdx":0,"m_Data":[0,0,66,0]}]})",
                        {"Empty_0_0", "Empty_0_1", "Empty_1_1"}));
  ASSERT_TRUE(stage && stage->m_ObjCoin);
  const bool onTheWay = stage->m_CoinCell.rowIdx == 0;
  game_->m_HpInfoLayer->m_GameInput->m_Queue.push_back(MoveDir::Right);
  Run(0.5f);
  EXPECT_EQ(static_cast<bool>(rt().FindFirst<common::HpCoin3dDialog>()), onTheWay);
  gd->InnerMapCoinToggle = false;
}

TEST_F(HousePaintScene, WideHousesAreShrunkToFiveUnits) {
  struct Case {
    int cols;
    float scale;
  } cases[] = {{5, 1.0f}, {6, 5.0f / 6}, {10, 0.5f}};
  for (const Case& c : cases) {
    HpStage* stage = Play(Template(Row(c.cols), RowTiles(c.cols)));
    ASSERT_TRUE(stage);
    EXPECT_NEAR(stage->transform().localScale().x, c.scale, 1e-5) << c.cols;
  }
}

TEST_F(HousePaintScene, TrailPoolSkipsParticlesDestroyedWithTheLevel) {
  HpParticalPool* pool = game_->m_Pool;
  ASSERT_TRUE(pool);
  // Level 1's first swipe leaves trail puffs under the level; restart in the
  // middle of the trail destroys them while the pool may hold them.
  game_->m_HpInfoLayer->m_GameInput->m_Queue.push_back(MoveDir::Right);
  Run(0.45f);
  game_->m_HpInfoLayer->Btn_Reset();
  Run(1.5f);
  ASSERT_TRUE(game_->GameStarted);
  game_->m_HpInfoLayer->m_GameInput->m_Queue.push_back(MoveDir::Right);
  Run(1.0f);
  EXPECT_LE(pool->SizeInPool(), pool->m_PoolSize);
  for (const auto& ref : pool->m_Objs) EXPECT_TRUE(ref) << "only live objects are kept";
  EXPECT_GT(pool->AllCount(), 0);
}

TEST_F(HousePaintScene, AStartCancelsThePendingEndShowAndJoinsALoadAlreadyRunning) {
  // Level 1 won: right, up. Before the end show opens the win layer, a start
  // (the developer's next button, say) takes over.
  auto& queue = game_->m_HpInfoLayer->m_GameInput->m_Queue;
  queue.push_back(MoveDir::Right);
  Run(0.3f);
  queue.push_back(MoveDir::Up);
  Run(1.2f);
  ASSERT_TRUE(game_->HasWin);
  ASSERT_FALSE(game_->m_ObjWinLayer);
  // The next level's template is asked for ahead (as the win layer does) and
  // again at once by the start: one load serves both.
  const int loads = game_->m_LevelCache.Requests();
  game_->CacheLevel(7);
  game_->StartLevel(7, -1);
  EXPECT_TRUE(queue.empty());
  Run(3.0f);
  EXPECT_FALSE(game_->m_ObjWinLayer) << "the old level's end show opened nothing";
  EXPECT_TRUE(game_->GameStarted);
  EXPECT_FALSE(game_->HasWin);
  EXPECT_EQ(game_->CurLevel(), 7);
  EXPECT_EQ(game_->m_LoadFailures, 0);
  EXPECT_EQ(game_->m_LevelCache.Requests(), loads + 1);
  // A level in the cache starts without a load.
  game_->StartLevel(7, -1);
  Run(1.6f);
  EXPECT_EQ(game_->m_LevelCache.Requests(), loads + 1);
  EXPECT_TRUE(game_->GameStarted);
  ASSERT_TRUE(game_->m_ObjLevel);
  EXPECT_EQ(game_->m_ObjLevel->name, "Level_7");
  EXPECT_EQ(rt().FindAll<HpStage>().size(), 1u) << "one level object";
}
