// The shipped rescue levels as the build expanded them: the manifest beside
// the templates. The first levels stay short, the difficulty's running
// median never falls, no two levels share a layout, and each level's
// motifs are the description's and each shows in its template.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "levelkit/expand.h"

using nlohmann::json;

namespace {

json ReadJson(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return json::parse(in, nullptr, false);
}

class ShippedManifest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    manifest_ = ReadJson(std::string(PASTIME_RES_DIR) + "/qombi/manifest.json");
    description_ = ReadJson(std::string(PASTIME_SOURCE_DIR) + "/content/packs/qombi/rescue_levels.json");
    for (const auto& e : manifest_["levels"]) byLevel_[e["level"].get<int>()] = e;
  }
  static json manifest_, description_;
  static std::map<int, json> byLevel_;
};
json ShippedManifest::manifest_, ShippedManifest::description_;
std::map<int, json> ShippedManifest::byLevel_;

TEST_F(ShippedManifest, EveryLevelOnce) {
  ASSERT_TRUE(manifest_.is_object());
  ASSERT_EQ(manifest_["levels"].size(), 260u);
  ASSERT_EQ(byLevel_.size(), 260u);
  EXPECT_EQ(byLevel_.begin()->first, 1);
  EXPECT_EQ(byLevel_.rbegin()->first, 260);
}

TEST_F(ShippedManifest, TheFirstTenLevelsTakeAtMostTwoCuts) {
  for (int lv = 1; lv <= 10; ++lv) {
    ASSERT_TRUE(byLevel_.count(lv)) << lv;
    EXPECT_LE(byLevel_[lv]["cuts"].get<int>(), 2) << "level " << lv;
    EXPECT_EQ(byLevel_[lv]["cuts"].get<size_t>(), byLevel_[lv]["steps"].size()) << "level " << lv;
  }
}

// The running median of levels 1..k never falls from the end of the
// tutorial (k = 5) on: each searched level is at least the median before it.
// (The five tutorial levels themselves go up and down.)
TEST_F(ShippedManifest, TheDifficultysRunningMedianRises) {
  std::vector<double> seen;
  double last = -1;
  for (const auto& [lv, e] : byLevel_) {
    ASSERT_TRUE(e["difficulty"].is_number()) << lv;
    seen.push_back(e["difficulty"].get<double>());
    std::vector<double> s = seen;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    const double median = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    if (lv > 5) {
      EXPECT_GE(median + 1e-9, last) << "the running median falls at level " << lv;
    }
    last = median;
  }
  // And it does rise: the last levels are harder than the first.
  ASSERT_FALSE(seen.empty());
  EXPECT_GT(last, seen.front());
}

TEST_F(ShippedManifest, NoLayoutTwice) {
  std::map<std::string, int> first;
  for (const auto& [lv, e] : byLevel_) {
    const std::string h = e["hash"].get<std::string>();
    EXPECT_FALSE(h.empty()) << lv;
    auto [it, fresh] = first.emplace(h, lv);
    EXPECT_TRUE(fresh) << "levels " << it->second << " and " << lv << " share the layout " << h;
  }
}

// The shipped template is the expansion of the description's motifs, and
// each motif leaves its mark: without it the level lays out otherwise (or
// does not expand at all).
TEST_F(ShippedManifest, EachLevelsMotifsAreInItsTemplate) {
  namespace kit = qombi::levelkit;
  std::map<int, json> described;
  for (const auto& e : description_["levels"]) described[e["level"].get<int>()] = e;
  for (const auto& [lv, e] : byLevel_) {
    ASSERT_TRUE(described.count(lv)) << lv;
    const json& level = described[lv];
    json kinds = json::array();
    for (const auto& m : level["motifs"]) kinds.push_back(m["kind"]);
    EXPECT_EQ(e["motifs"], kinds) << "level " << lv;
    const std::string file =
        std::string(PASTIME_BINARY_DIR) + "/generated/packs/qombi/levels_v2/new_lv_" + std::to_string(lv) + ".prefab";
    json shipped = ReadJson(file);
    ASSERT_TRUE(shipped.is_object()) << file;
    EXPECT_EQ(shipped["name"], "Level_" + std::to_string(lv));
    kit::Expanded full;
    try {
      full = kit::ExpandLevel(level);
    } catch (const kit::ExpandError& err) {
      FAIL() << "level " << lv << ": " << err.path << ": " << err.reason;
    }
    EXPECT_EQ(full.templ, shipped) << file;
    EXPECT_EQ(full.hash, e["hash"]) << lv;
    for (size_t i = 0; i < level["motifs"].size(); ++i) {
      json without = level;
      without.erase("plan");
      without.erase("measured");
      without.erase("comment");
      without["motifs"].erase(i);
      try {
        kit::Expanded less = kit::ExpandLevel(without);
        EXPECT_NE(less.hash, full.hash) << "level " << lv << ": motif " << i << " (" << kinds[i] << ") leaves no mark";
      } catch (const kit::ExpandError&) {
        // Without it the level is not a level: it is there.
      }
    }
  }
}

}  // namespace
