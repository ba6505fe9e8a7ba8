// The stage on shipped level templates in a real runtime: set-up a block
// and a curve a frame, refusal of a broken level, and the cell objects'
// plates and slots following the rule core move by move.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "common/grid_tools.h"
#include "maze/rules.h"
#include "maze/shipped_files.h"
#include "maze/solver.h"
#include "maze/stage.h"

namespace {

using namespace maze;
using nlohmann::json;
constexpr float kStep = 1.f / 60;

using maze_test::LevelText;
using maze_test::ReadAll;

struct StageScene : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  MazeStage* stage = nullptr;

  void SetUp() override { engine::Log::ClearCapture(); }
  void TearDown() override { rt.Shutdown(); }

  MazeStage* Spawn(const std::string& text) {
    std::string err;
    auto t = engine::Template::Parse(text, "level.prefab", &err);
    EXPECT_TRUE(t) << err;
    if (!t) return nullptr;
    std::vector<std::string> errors;
    engine::GameObject* root = t->Instantiate(rt, nullptr, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    stage = root ? root->GetComponent<MazeStage>() : nullptr;
    return stage;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }
};

// The cell objects against the core, cell by cell: a block cell's object is
// active while its plate is there, a slot's while it is filled.
void ExpectMirrors(const MazeStage& s, const PlayState& core, int level, size_t move) {
  const LevelShape& lv = s.Shape();
  for (size_t bi = 0; bi < lv.blocks.size(); ++bi) {
    const BlockShape& b = lv.blocks[bi];
    for (int l = 0; l < 2; ++l)
      for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c) {
          if (b.ObjValue(l, r, c) < 0) continue;
          RoadItem* item = s.m_Blocks[bi]->GetRoadItem(l, r, c);
          ASSERT_TRUE(item) << level << " block " << bi << " <" << r << "," << c << ">";
          int v = item->Value();
          bool plateCell = v == MazeId::Road || MazeId::IsTriangle(v) || MazeId::IsSlope(v);
          if (!plateCell) continue;
          ASSERT_EQ(item->gameObject()->activeSelf(), core.IsActive(lv, static_cast<int>(bi), l, r, c))
              << "level " << level << " after move " << move << ": block " << bi << " layer " << l << " <" << r << ","
              << c << ">";
        }
  }
  for (size_t ci = 0; ci < lv.curveSlots.size(); ++ci)
    for (int i = 0; i < lv.curveSlots[ci]; ++i)
      ASSERT_EQ(s.m_Curves[ci]->GetRoadItem(i)->gameObject()->activeSelf(), i < core.filled[ci])
          << "level " << level << " after move " << move << ": curve " << ci << " slot " << i;
}

TEST_F(StageScene, SetsUpABlockAndACurveAFrame) {
  ASSERT_TRUE(Spawn(LevelText(100)));
  Frames(1);
  ASSERT_TRUE(stage->IsValid());
  EXPECT_EQ(stage->m_BlockIdx, 0);
  EXPECT_TRUE(stage->m_Blocks[0]->m_Inited);
  ASSERT_GT(stage->m_Blocks.size(), 2u);
  EXPECT_FALSE(stage->m_Blocks[2]->m_Inited);
  EXPECT_FALSE(engine::Log::Contains("block init ok!"));
  Frames(static_cast<int>(stage->m_Blocks.size()) + 1);
  EXPECT_TRUE(stage->AllInited());
  EXPECT_TRUE(engine::Log::Contains("block init ok!"));
  EXPECT_TRUE(engine::Log::Contains("curve init ok!"));
  EXPECT_FLOAT_EQ(stage->EndAnimTotalTime,
                  (stage->m_AwardLayer->ItemCount() * 5 + MazeConstant::kEndGridCount) * MazeConstant::kEndMovePieceTime);
  EXPECT_EQ(stage->m_AwardLayer->GetCount(), stage->m_AwardLayer->ItemCount() * 5);
  // The entry's plate is the player's first.
  RoadItem* entry = stage->GetRoadItem();
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->gameObject()->activeSelf());
}

TEST_F(StageScene, RefusesABrokenBlockWithItsReason) {
  std::string text = LevelText(100);
  json j = json::parse(text);
  json& block1 = j["children"][0]["children"][1]["components"][0];
  block1["m_TxtAsset"] = "{\"m_LayerCount\": 3}";
  ASSERT_TRUE(Spawn(j.dump()));
  Frames(3);
  EXPECT_FALSE(stage->IsValid());
  EXPECT_TRUE(engine::Log::Contains("maze: level_100 block 1 (?): "));
  EXPECT_FALSE(stage->m_Blocks[0]->m_Inited);  // nothing is set up
  EXPECT_FALSE(engine::Log::Contains("block init ok!"));
  EXPECT_FALSE(stage->ToUp());
  EXPECT_EQ(stage->GetRoadItem(), nullptr);
}

// Every shipped level's solution, played on the stage: after each move the
// cell objects show the core's plates and slots, and the line wins perfect.
TEST_F(StageScene, CellObjectsFollowTheCore) {
  std::vector<json> manifest;
  std::string err;
  ASSERT_TRUE(common::ParseManifest(ReadAll(std::string(PASTIME_RES_DIR) + "/mazeLevels/manifest.json"), kMaxLevel, manifest, err)) << err;
  for (int n = 1; n <= kMaxLevel; ++n) {
    rt.Shutdown();
    ASSERT_TRUE(Spawn(LevelText(n))) << n;
    Frames(8);
    ASSERT_TRUE(stage->AllInited()) << n;
    std::vector<SolutionMove> moves;
    ASSERT_TRUE(SolutionFromText(manifest[n]["solution"].get<std::string>(), moves));
    // The same line on a core of its own, independently of the stage.
    PlayState core = NewPlay(stage->Shape());
    MovePlan plan;
    ExpectMirrors(*stage, core, n, 0);
    for (size_t i = 0; i < moves.size(); ++i) {
      Swipe(stage->Shape(), core, moves[i].dir, !moves[i].quick, plan);
      // The stage runs the swipe's chain as the input reader would.
      PlayState& st = stage->MutableState();
      if (!moves[i].quick) {
        for (double t : st.postDownAt) st.clock = std::max(st.clock, t);
      }
      MoveDir next = moves[i].dir;
      while (next != MoveDir::Unknow) {
        stage->InitCountThisTurn = st.count;
        if (!stage->Move(next)) break;
        Advance(st, stage->LastOutcome().duration);
        next = stage->LastOutcome().next;
        if (st.won || st.fell) break;
      }
      ASSERT_NO_FATAL_FAILURE(ExpectMirrors(*stage, core, n, i + 1));
      EXPECT_EQ(stage->m_BlockIdx, core.blockIdx) << n << " move " << i + 1;
      EXPECT_EQ(stage->m_LayerIdx, core.layerIdx) << n << " move " << i + 1;
    }
    EXPECT_TRUE(stage->State().won) << n;
    EXPECT_TRUE(stage->Perfect) << n;
    EXPECT_FLOAT_EQ(stage->AwardTimes, core.awardTimes) << n;
  }
}

// A post passed rises at once on the stage's object and sinks after five
// seconds of game time.
TEST_F(StageScene, PostObjectsRiseAndSink) {
  std::vector<json> manifest;
  std::string err;
  ASSERT_TRUE(common::ParseManifest(ReadAll(std::string(PASTIME_RES_DIR) + "/mazeLevels/manifest.json"), kMaxLevel, manifest, err)) << err;
  for (int n = 40; n <= 100; ++n) {
    rt.Shutdown();
    ASSERT_TRUE(Spawn(LevelText(n)));
    Frames(8);
    std::vector<SolutionMove> moves;
    ASSERT_TRUE(SolutionFromText(manifest[n]["solution"].get<std::string>(), moves));
    PpPrevent* raised = nullptr;
    for (size_t i = 0; i < moves.size() && !raised; ++i) {
      stage->InitCountThisTurn = stage->State().count;
      if (!stage->Move(moves[i].dir)) continue;
      for (RoadItem* item : stage->m_RoadItemLst) {
        PpPrevent* p = item ? item->gameObject()->GetComponent<PpPrevent>() : nullptr;
        if (p && p->m_Raised) raised = p;
      }
      if (stage->State().won || stage->State().fell) break;
    }
    if (!raised) continue;
    ASSERT_TRUE(raised->m_tModel);
    EXPECT_FLOAT_EQ(raised->m_tModel->localPosition().y, PpPrevent::kRaisedY);
    Frames(static_cast<int>(4.8f / kStep));
    EXPECT_TRUE(raised->m_Raised);
    Frames(static_cast<int>(0.4f / kStep));
    EXPECT_FALSE(raised->m_Raised);
    EXPECT_FLOAT_EQ(raised->m_tModel->localPosition().y, PpPrevent::kLowered);
    return;
  }
  FAIL() << "no shipped line raises a post";
}

}  // namespace
