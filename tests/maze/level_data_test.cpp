// The block data reader and the level validator: every way a level's parts
// can be wrong gives its own logged reason, and nothing is half built.
#include <gtest/gtest.h>

#include <functional>

#include "maze/rules.h"
#include "maze_fixture.h"

namespace {

using namespace maze;
using namespace maze_test;

std::string Good() {
  return R"({"m_LayerCount": 1, "m_RowCount": 2, "m_ColCount": 3, "m_InRowIdx": 1, "m_InColIdx": 1,
             "m_OutRowIdx": 0, "m_OutColIdx": 1, "m_TotalRoadCount": 2, "m_FileName": "b",
             "m_FirstLayerData": [1001, 4, 1001, 1001, "4", 1001]})";
}

std::string With(const std::string& key, const std::string& value) {
  std::string s = Good();
  size_t at = s.find("\"" + key + "\"");
  size_t colon = s.find(':', at);
  size_t end = s.find_first_of(",}", colon);
  if (key == "m_FirstLayerData") end = s.find(']', colon) + 1;
  return s.substr(0, colon + 1) + " " + value + s.substr(end);
}

TEST(BlockDataReader, ReadsIntegersThroughTheirText) {
  BlockData d;
  std::string err;
  ASSERT_TRUE(ParseBlockData(Good(), d, err)) << err;
  EXPECT_EQ(d.m_FirstLayerData[1][1], MazeId::Road);  // given as a string
  EXPECT_EQ(d.m_InRowIdx, 1);
  EXPECT_FALSE(d.HasSecondLayer());
  // And the JSON it writes reads back the same.
  BlockData again;
  ASSERT_TRUE(ParseBlockData(d.ToJson(), again, err)) << err;
  EXPECT_EQ(again.m_FirstLayerData, d.m_FirstLayerData);
  EXPECT_EQ(again.m_FileName, "b");
  ASSERT_TRUE(ParseBlockData(With("m_RowCount", "\"2\""), d, err)) << err;
}

TEST(BlockDataReader, RefusesWithAReason) {
  struct Row {
    std::string text;
    const char* reason;
  } rows[] = {
      {"{not json", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {With("m_LayerCount", "3"), "m_LayerCount 3 is not 1 or 2"},
      {With("m_LayerCount", "0"), "m_LayerCount 0"},
      {With("m_RowCount", "0"), "outside 1-64"},
      {With("m_ColCount", "65"), "outside 1-64"},
      {With("m_RowCount", "1.5"), "m_RowCount is not a 32-bit integer"},
      {With("m_RowCount", "\"2x\""), "m_RowCount is not a 32-bit integer"},
      {With("m_InRowIdx", "2147483648"), "m_InRowIdx is not a 32-bit integer"},
      {With("m_InRowIdx", "\"-2147483649\""), "m_InRowIdx is not a 32-bit integer"},
      {With("m_InRowIdx", "true"), "m_InRowIdx is not a 32-bit integer"},
      {With("m_FileName", "7"), "m_FileName is not a text"},
      {With("m_FirstLayerData", "[4, 4]"), "has 2 values, the grid needs 6"},
      {With("m_FirstLayerData", "[4, 4, 4, 4, 4, 4.5]"), "m_FirstLayerData[5] is not a 32-bit integer"},
      {With("m_FirstLayerData", "7"), "m_FirstLayerData is not a list"},
      {With("m_LayerCount", "2"), "missing key m_SecondLayerData"},
      {With("m_InRowIdx", "2"), "entry <2,1> is off the grid"},
      {With("m_OutColIdx", "-1"), "exit <0,-1> is off the grid"},
      {R"({"m_LayerCount": 1})", "missing key m_RowCount"},
  };
  for (const Row& r : rows) {
    BlockData d;
    d.m_FileName = "untouched";
    std::string err;
    EXPECT_FALSE(ParseBlockData(r.text, d, err)) << r.text;
    EXPECT_NE(err.find(r.reason), std::string::npos) << r.text << " -> " << err;
    EXPECT_EQ(d.m_FileName, "untouched");  // nothing half read
  }
}

TEST(BlockDataReader, Int32Limits) {
  int v = 0;
  EXPECT_TRUE(ParseInt32("2147483647", v));
  EXPECT_EQ(v, 2147483647);
  EXPECT_TRUE(ParseInt32("-2147483648", v));
  EXPECT_EQ(v, -2147483647 - 1);
  for (const char* bad : {"", "-", "+", "2147483648", "99999999999999999999", "1e3", " 1", "0x10"})
    EXPECT_FALSE(ParseInt32(bad, v)) << bad;
}

// A good two-block level, then one fault at a time.
LevelSource GoodLevel() {
  DrawnBlock a{{"#.#", "#P#", "#3#", "#.#"}, {3, 1}, {0, 1}, {}, {}};
  DrawnBlock b{{"#.#", "#.#"}, {1, 1}, {0, 1}, {}, {}};
  return LevelOf({a, b}, {3}, 1, 100);
}

struct Fault {
  const char* name;
  std::function<void(LevelSource&)> spoil;
  const char* line;  // expected in one of the log lines
};

TEST(LevelValidator, AcceptsTheGoodLevel) {
  LevelShape lv;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildLevel(GoodLevel(), lv, errors)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(lv.blocks.size(), 2u);
  EXPECT_EQ(lv.curveSlots, std::vector<int>{3});
  EXPECT_EQ(lv.blocks[0].posts.size(), 1u);
}

TEST(LevelValidator, LogsEachFault) {
  auto replaceText = [](LevelSource& s, size_t block, const std::string& from, const std::string& to) {
    std::string& t = s.blocks[block].text;
    size_t at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
  };
  const Fault faults[] = {
      {"not_json", [](LevelSource& s) { s.blocks[1].text = "{"; }, "maze: level_100 block 1 (?): block data is not JSON"},
      {"missing_key", [&](LevelSource& s) { replaceText(s, 1, "\"m_ColCount\"", "\"m_Cols\""); },
       "maze: level_100 block 1 (?): missing key m_ColCount"},
      {"bad_name", [](LevelSource& s) { s.blocks[0].roads1[0] = "Cell_0"; },
       "maze: level_100 block 0 (drawn_0): cell name \"Cell_0\" is not word_row_col"},
      {"name_off_grid", [](LevelSource& s) { s.blocks[0].roads1[0] = "Cell_9_1"; }, "\"Cell_9_1\" is off the grid"},
      {"name_not_number", [](LevelSource& s) { s.blocks[0].roads1[0] = "Cell_x_1"; }, "is not word_row_col"},
      {"no_object_on_the_way", [](LevelSource& s) { s.blocks[0].roads1.erase(s.blocks[0].roads1.begin() + 1);
                                                    s.blocks[0].roads1PostModel.erase(s.blocks[0].roads1PostModel.begin() + 1); },
       "reachable cell <1,1> on layer 0 has no cell object"},
      {"post_without_model", [](LevelSource& s) { s.blocks[0].roads1PostModel.assign(4, false); },
       "post <1,1> has no model 警示柱/Cylinder001"},
      {"triangle_without_model", [](LevelSource& s) { s.blocks[0].bases.clear(); }, "triangle <2,1> has no model Tri_2_1"},
      {"one_hole", [&](LevelSource& s) { replaceText(s, 1, "[1001,4,1001", "[1001,29,1001"); },
       "maze: level_100 block 1 (drawn_1): 1 holes; a block has none or two"},
      {"entry_not_passable", [&](LevelSource& s) { replaceText(s, 1, "1001,4,1001]", "1001,16,1001]"); },
       "entry <1,1> is not a passable cell with an object"},
      {"exit_without_object", [](LevelSource& s) { s.blocks[1].roads1.erase(s.blocks[1].roads1.begin()); },
       "exit <0,1> is not a passable cell with an object"},
      {"no_roads1", [](LevelSource& s) { s.blocks[0].hasRoads1 = false; s.blocks[0].roads1.clear(); }, "no m_TRoads1"},
      {"curve_unequal", [](LevelSource& s) { s.curves[0].baseCount = 2; },
       "maze: level_100 curve 0: 2 base and 3 road children"},
      {"curve_empty", [](LevelSource& s) { s.curves[0] = {true, true, 0, 0}; }, "curve 0: 0 base and 0 road"},
      {"curve_missing_road", [](LevelSource& s) { s.curves[0].hasRoad = false; }, "curve 0: no \"base\" or \"road\""},
      {"curves_miscounted", [](LevelSource& s) { s.curves.push_back({true, true, 3, 3}); },
       "maze: level_100: 2 curves for 2 blocks"},
      {"award_item_short", [](LevelSource& s) { s.awardItemSlots[0] = 4; }, "award item 0 has 4 slots, not 5"},
      {"no_award_layer", [](LevelSource& s) { s.hasAwardLayer = false; s.awardItemSlots.clear(); }, "no award layer"},
      {"no_p1", [](LevelSource& s) { s.hasP1 = false; }, "maze: level_100: no paths/p1"},
      {"no_p2", [](LevelSource& s) { s.hasP2 = false; }, "no paths/p2"},
      {"no_box", [](LevelSource& s) { s.hasBox = false; }, "no Ends/Treasurebox"},
      {"no_blocks", [](LevelSource& s) { s.blocks.clear(); s.curves.clear(); }, "maze: level_100: no blocks"},
  };
  for (const Fault& f : faults) {
    LevelSource src = GoodLevel();
    f.spoil(src);
    LevelShape lv;
    lv.level = -5;
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildLevel(src, lv, errors)) << f.name;
    bool found = false;
    for (const auto& e : errors) found = found || e.find(f.line) != std::string::npos;
    EXPECT_TRUE(found) << f.name << ": got " << (errors.empty() ? "nothing" : errors[0]);
    EXPECT_EQ(lv.level, -5) << f.name;  // the shape is left as it was
  }
}

TEST(LevelValidator, Ramps) {
  DrawnBlock good{{"####.##", "#.lll..", "#.....#", "####..#"}, {3, 4}, {0, 4},
                  {"#######", "#.~~~##", "#######", "#######"}, {{{1, 4}, {1, 3}, {1, 2}}}};
  LevelShape lv;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildLevel(LevelOf({good}, {}), lv, errors)) << errors[0];
  struct Row {
    const char* name;
    std::function<void(DrawnBlock&)> spoil;
    const char* line;
  } rows[] = {
      {"two_cells", [](DrawnBlock& b) { b.ramps[0].pop_back(); }, "ramp 0: 2 cells, a ramp has three"},
      {"not_in_line", [](DrawnBlock& b) { b.ramps[0][2] = {2, 2}; }, "not three equal slope cells"},
      {"landing_not_road", [](DrawnBlock& b) { b.deck[1] = "##~~~##"; }, "landing <1,1> is not on a layer-1 Road"},
      {"landing_off_grid", [](DrawnBlock& b) { b.rows[1] = "lll...."; b.deck[1] = "~~~####"; b.ramps[0] = {{1, 2}, {1, 1}, {1, 0}}; },
       "is not on a layer-1 Road"},
      {"one_layer", [](DrawnBlock& b) { b.deck.clear(); }, "is not on a layer-1 Road"},
      {"not_under_hang", [](DrawnBlock& b) { b.deck[1] = "#.~#~##"; }, "cell <1,3> is not under a layer-1 Hang"},
  };
  for (const auto& r : rows) {
    DrawnBlock b = good;
    r.spoil(b);
    EXPECT_FALSE(BuildLevel(LevelOf({b}, {}), lv, errors)) << r.name;
    bool found = false;
    for (const auto& e : errors) found = found || e.find(r.line) != std::string::npos;
    EXPECT_TRUE(found) << r.name << ": got " << (errors.empty() ? "nothing" : errors[0]);
  }
}

}  // namespace
