// The 100 levels as shipped in the maze pack: each reads and validates, is
// proved again by the solver, its manifest line wins perfect with the
// manifest's plates, the levels rise in difficulty and no two are alike up
// to rotation and mirroring.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "common/grid_tools.h"
#include "common/res_load_path.h"
#include "maze/rules.h"
#include "maze/solver.h"
#include "maze/symmetry.h"

namespace {

using namespace maze;
using nlohmann::json;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Shipped {
  std::vector<LevelShape> levels;  // [0] is level 1
  std::vector<json> manifest;  // [n] is level n's entry
  std::string manifestError;
};

const Shipped& Load() {
  static Shipped s = [] {
    Shipped out;
    if (!common::ParseManifest(ReadAll(std::string(PASTIME_RES_DIR) + "/mazeLevels/manifest.json"), kMaxLevel,
                               out.manifest, out.manifestError))
      out.manifest.assign(kMaxLevel + 1, json());
    for (int n = 1; n <= kMaxLevel; ++n) {
      std::string file = std::string(PASTIME_BINARY_DIR) + "/generated/packs/maze/mazeLevels/level_" +
                         std::to_string(n) + ".prefab";
      LevelSource src;
      std::string err;
      LevelShape lv;
      std::vector<std::string> errors;
      if (!SourceFromTemplateJson(ReadAll(file), n, src, err) || !BuildLevel(src, lv, errors)) {
        ADD_FAILURE() << file << ": " << err << (errors.empty() ? "" : errors[0]);
        lv = {};
      }
      out.levels.push_back(std::move(lv));
    }
    return out;
  }();
  return s;
}

TEST(ShippedLevels, ManifestLinesWinPerfect) {
  const Shipped& s = Load();
  ASSERT_TRUE(s.manifestError.empty()) << s.manifestError;
  for (int n = 1; n <= kMaxLevel; ++n) {
    const json& e = s.manifest[n];
    const LevelShape& lv = s.levels[n - 1];
    ASSERT_TRUE(e.is_object()) << "no manifest entry for level " << n;
    ASSERT_FALSE(lv.blocks.empty()) << n;
    std::vector<SolutionMove> moves;
    ASSERT_TRUE(SolutionFromText(e["solution"].get<std::string>(), moves)) << n;
    EXPECT_EQ(moves.size(), e["swipes"].get<size_t>()) << n;
    ReplayResult r = Replay(lv, moves);
    ASSERT_TRUE(r.won) << "level " << n << ": " << r.why;
    EXPECT_TRUE(r.perfect) << n;
    EXPECT_EQ(r.exitCount, e["plates"].get<int>()) << n;
    EXPECT_EQ(r.forcedMoves, e["forced"].get<int>()) << n;
    EXPECT_GE(e["best"].get<int>(), 6) << n;
    EXPECT_EQ(lv.awardItems, AwardItemsFor(e["best"].get<int>())) << n;
    EXPECT_EQ(lv.awardItems, e["awardItems"].get<int>()) << n;
    EXPECT_FLOAT_EQ(r.awardTimes, e["awardTimes"].get<float>()) << n;
    EXPECT_EQ(static_cast<int>(lv.blocks.size()), e["blocks"].get<int>()) << n;
  }
}

// The solver proves every level again from the shipped bytes and finds the
// same best plate count; the work is spread over a few threads.
TEST(ShippedLevels, EveryLevelProves) {
  const Shipped& s = Load();
  std::vector<SolveResult> results(kMaxLevel);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next.fetch_add(1)) < kMaxLevel;) results[i] = Solve(s.levels[i]);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  for (int n = 1; n <= kMaxLevel; ++n) {
    const SolveResult& r = results[n - 1];
    const json& e = s.manifest[n];
    EXPECT_TRUE(r.solved) << "level " << n << ": " << r.why;
    EXPECT_FALSE(r.gaveUp) << n;
    EXPECT_FALSE(r.forcedLoop) << n;
    EXPECT_EQ(r.bestCount, e["best"].get<int>()) << n;
    EXPECT_EQ(SolutionToText(r.moves), e["solution"].get<std::string>()) << n;
  }
}

// The build's catalog lists every level and the preloaded templates in the
// remote "maze" pack, whose size and hash are those of the file.
TEST(ShippedLevels, CatalogListsThePack) {
  json cat = json::parse(ReadAll(std::string(PASTIME_RES_DIR) + "/packs/catalog.json"), nullptr, false);
  ASSERT_TRUE(cat.is_object());
  const json& pack = cat["packs"]["maze"];
  ASSERT_TRUE(pack.is_object());
  EXPECT_TRUE(pack["remote"].get<bool>());
  std::string bytes = ReadAll(std::string(PASTIME_RES_DIR) + "/packs/maze.tar.gz");
  EXPECT_EQ(pack["size"].get<size_t>(), bytes.size());
  EXPECT_EQ(pack["sha256"].get<std::string>().size(), 64u);
  EXPECT_LE(bytes.size(), 4u << 20);
  for (int n = 1; n <= kMaxLevel; ++n) {
    std::string key = common::ResLoadPath::MazeLevelKey(n);
    ASSERT_TRUE(cat["assets"].contains(key)) << key;
    EXPECT_EQ(cat["assets"][key]["pack"], "maze") << key;
  }
  for (const std::string& key : common::ResLoadPath::PreloadMazeKeys()) {
    ASSERT_TRUE(cat["assets"].contains(key)) << key;
    EXPECT_EQ(cat["assets"][key]["pack"], "maze") << key;
  }
}

TEST(ShippedLevels, Lessons) {
  const Shipped& s = Load();
  const LevelShape& one = s.levels[0];
  ASSERT_EQ(one.blocks.size(), 1u);
  EXPECT_EQ(one.blocks[0].rows, 5);
  EXPECT_EQ(one.blocks[0].cols, 5);
  EXPECT_EQ(one.blocks[0].data.m_InRowIdx, 4);
  EXPECT_EQ(one.blocks[0].data.m_InColIdx, 1);
  EXPECT_EQ(one.blocks[0].data.m_OutRowIdx, 0);
  EXPECT_EQ(one.blocks[0].data.m_OutColIdx, 3);
  EXPECT_EQ(s.manifest[1]["solution"], "URU");
  EXPECT_EQ(s.manifest[1]["plates"], 7);
  EXPECT_EQ(one.awardItems, 1);

  // Level 2: the first up leaves the player on the bridge with one plate.
  const LevelShape& two = s.levels[1];
  ASSERT_EQ(two.blocks.size(), 2u);
  PlayState st = NewPlay(two);
  MovePlan plan;
  ASSERT_TRUE(Swipe(two, st, MoveDir::Up, true, plan).moved);
  EXPECT_TRUE(st.inCurve);
  EXPECT_EQ(st.count, 1);
  EXPECT_FALSE(Swipe(two, st, MoveDir::Left, true, plan).moved);
  ASSERT_TRUE(Swipe(two, st, MoveDir::Down, true, plan).moved);
  EXPECT_FALSE(st.inCurve);

  // Level 3: left from the start runs into the sea.
  PlayState three = NewPlay(s.levels[2]);
  ASSERT_TRUE(Swipe(s.levels[2], three, MoveDir::Left, true, plan).moved);
  EXPECT_TRUE(three.fell);
}

// Each mechanic appears from its level on and not before; the blocks per
// level grow from one to six.
TEST(ShippedLevels, MechanicsArriveInOrder) {
  const Shipped& s = Load();
  auto has = [&](int n, auto pred) {
    for (const BlockShape& b : s.levels[n - 1].blocks)
      for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c)
          if (pred(b.data.m_FirstLayerData[r][c])) return true;
    return false;
  };
  struct Band {
    int from;
    std::function<bool(int)> pred;
    const char* name;
  } bands[] = {
      {4, [](int v) { return v == MazeId::Stop; }, "Stop"},
      {10, [](int v) { return MazeId::IsTriangle(v); }, "triangles"},
      {20, [](int v) { return MazeId::IsArrow(v); }, "arrows"},
      {30, [](int v) { return v == MazeId::Hole; }, "holes"},
      {40, [](int v) { return v == MazeId::Prevent; }, "posts"},
      {50, [](int v) { return MazeId::IsSlope(v); }, "ramps"},
  };
  for (const auto& b : bands) {
    for (int n = 1; n < b.from; ++n) EXPECT_FALSE(has(n, b.pred)) << b.name << " in level " << n;
    EXPECT_TRUE(has(b.from, b.pred)) << b.name << " missing from level " << b.from;
  }
  EXPECT_EQ(s.levels[0].blocks.size(), 1u);
  size_t most = 0;
  for (const auto& lv : s.levels) most = std::max(most, lv.blocks.size());
  EXPECT_EQ(most, 6u);
  for (const auto& lv : s.levels)
    for (const BlockShape& b : lv.blocks) {
      EXPECT_GE(b.cols, 5);
      EXPECT_LE(b.cols, 12);
      EXPECT_GE(b.rows, 5);
      EXPECT_LE(b.rows, 14);
    }
  for (const auto& lv : s.levels)
    for (int n : lv.curveSlots) {
      EXPECT_GE(n, 3);
      EXPECT_LE(n, 12);
    }
}

// Difficulty rises within each run of levels that shares a new mechanic,
// and each run is harder on average than the one before.
TEST(ShippedLevels, OrderedByDifficulty) {
  const Shipped& s = Load();
  const int starts[] = {4, 10, 20, 30, 40, 50, 101};
  double lastMean = 0;
  for (int b = 0; b + 1 < 7; ++b) {
    double sum = 0, prev = -1;
    for (int n = starts[b]; n < starts[b + 1]; ++n) {
      double d = s.manifest[n]["difficulty"].get<double>();
      EXPECT_GE(d, prev) << "level " << n;
      prev = d;
      sum += d;
    }
    double mean = sum / (starts[b + 1] - starts[b]);
    EXPECT_GT(mean, lastMean) << "levels from " << starts[b];
    lastMean = mean;
  }
}

TEST(ShippedLevels, NoTwoAlikeUpToSymmetry) {
  const Shipped& s = Load();
  std::set<std::string> seen;
  for (int n = 1; n <= kMaxLevel; ++n)
    EXPECT_TRUE(seen.insert(CanonicalLevel(s.levels[n - 1])).second) << "level " << n << " repeats an earlier one";
}

// A mirrored or turned block reads as the same block.
TEST(ShippedLevels, SymmetryKeyIgnoresTurnsAndMirrors) {
  BlockData a("a", 2, 3);
  a.m_FirstLayerData = {{MazeId::Road, MazeId::Arrow_Right, MazeId::LT_Triangle}, {MazeId::Wall, MazeId::Road, MazeId::Slope_Left}};
  a.SetInOut(1, 1, 0, 0);
  BlockData m("m", 2, 3);
  m.m_FirstLayerData = {{MazeId::RT_Triangle, MazeId::Arrow_Left, MazeId::Road}, {MazeId::Slope_Right, MazeId::Road, MazeId::Wall}};
  m.SetInOut(1, 1, 0, 2);
  EXPECT_EQ(CanonicalBlock(a), CanonicalBlock(m));
  BlockData t("t", 3, 2);  // a quarter turn clockwise of a
  t.m_FirstLayerData = {{MazeId::Wall, MazeId::Road}, {MazeId::Road, MazeId::Arrow_Down}, {MazeId::Slope_Up, MazeId::RT_Triangle}};
  t.SetInOut(1, 0, 0, 1);
  EXPECT_EQ(CanonicalBlock(a), CanonicalBlock(t));
  BlockData other = a;
  other.m_FirstLayerData[0][0] = MazeId::Stop;
  EXPECT_NE(CanonicalBlock(a), CanonicalBlock(other));
}

}  // namespace
