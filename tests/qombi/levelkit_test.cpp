// The rescue levels' kit: its random numbers, the description's faults
// (each named with its JSON path), reproducible expansion, and every motif
// giving levels that pass the game's level check inside the safe frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "levelkit/expand.h"
#include "qombi/qombi_scene.h"
#include "qombi/rescue/game.h"

using namespace qombi::levelkit;

namespace {

json Description() {
  std::ifstream in(std::string(PASTIME_SOURCE_DIR) + "/content/packs/qombi/rescue_levels.json");
  return json::parse(in);
}

TEST(LevelKitRng, KnownOutputs) {
  SplitMix64 sm(0);
  EXPECT_EQ(sm.Next(), 0xe220a8397b1dcdafull);
  EXPECT_EQ(sm.Next(), 0x6e789e6aa1b965f4ull);
  Rng r(1);
  EXPECT_EQ(r.Next(), 0xb3f2af6d0fc710c5ull);
  EXPECT_EQ(r.Next(), 0x853b559647364ceaull);
  EXPECT_EQ(r.Next(), 0x92f89756082a4514ull);
  Rng u(7);
  EXPECT_DOUBLE_EQ(u.Unit(), 0.7005764821796896);
}

TEST(LevelKitRng, RangesHoldAndEveryValueComes) {
  Rng r(99);
  bool seen[5] = {};
  for (int i = 0; i < 2000; ++i) {
    int64_t v = r.Int(-2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    seen[v + 2] = true;
    double d = r.Uniform(3, 4);
    ASSERT_GE(d, 3);
    ASSERT_LT(d, 4);
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(r.Int(5, 5), 5);
  EXPECT_EQ(r.Int(5, 1), 5);
}

// A one-level description around the given level object text.
std::string One(const std::string& level) { return R"({"levels": [)" + level + "]}"; }
const std::string kRig = R"({"kind": "ropes", "params": {"x": 0, "y": 25, "count": 2, "spread": 4, "rise": 6}})";
// The rig the tiers and hazards are tried under: room to the right.
const std::string kHost = R"({"kind": "ropes", "params": {"x": -6, "y": 27, "count": 2, "spread": 3, "rise": 6}})";

TEST(LevelKitDescription, FaultsAreNamedWithTheirPath) {
  struct Case {
    std::string text, path, reason;
  } cases[] = {
      {R"({"levels": 3})", "$.levels", "expected a list"},
      {One(R"({"level": 1, "motifs": [{"kind": "trampoline"}]})"), "$.levels[0].motifs[0].kind", "is not a motif"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"count": 4}}]})"),
       "$.levels[0].motifs[0].params.count", "4 is outside 1 … 3"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"count": 1.5}}]})"),
       "$.levels[0].motifs[0].params.count", "not a whole number"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"colour": 1}}]})"),
       "$.levels[0].motifs[0].params.colour", "not a parameter of ropes"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"y": "high"}}]})"),
       "$.levels[0].motifs[0].params.y", "expected a number"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(], "plan": {"steps": [{"rope": "RopeC", "node": 2}]}})"),
       "$.levels[0].plan.steps[0].rope", "the level has no rope \"RopeC\" (RopeA, RopeB)"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(], "plan": {"steps": [{"rope": "RopeA", "node": 14}]}})"),
       "$.levels[0].plan.steps[0].node", "14 is not a node of RopeA (0 … 13)"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(], "plan": {"steps": [{"rope": "RopeA", "node": 2, "wait": "soon"}]}})"),
       "$.levels[0].plan.steps[0].wait", "expected \"still\" or seconds"},
      {One(R"({"level": 1, "motifs": [)" + kRig +
           R"(], "plan": {"steps": [{"rope": "RopeA", "node": 2, "period": 2, "phase": 2}]}})"),
       "$.levels[0].plan.steps[0].phase", "not below the period"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(], "plan": {"steps": []}})"), "$.levels[0].plan.steps",
       "expected a list of cuts"},
      {One(R"({"level": 1, "motifs": [{"kind": "shelf"}]})"), "$.levels[0].motifs", "needs exactly one rig"},
      {One(R"({"level": 1, "motifs": [)" + kRig + "," + kRig + "]}"), "$.levels[0].motifs", "needs exactly one rig"},
      {One(R"({"level": 0, "motifs": [)" + kRig + "]}"), "$.levels[0].level", "0 is outside 1 … 260"},
      {One(R"({"level": 261, "motifs": [)" + kRig + "]}"), "$.levels[0].level", "261 is outside 1 … 260"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(], "colour": 2})"), "$.levels[0].colour", "not a level field"},
      {R"({"levels": [{"level": 7, "motifs": [)" + kRig + R"(]}, {"level": 7, "motifs": [)" + kRig + "]}]}",
       "$.levels[1].level", "7 is described twice (also $.levels[0])"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"x": -8, "count": 2, "spread": 6}}]})"),
       "$.levels[0].motifs[0]", "AnchorA at (-14, 32) is outside the safe frame"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(, {"kind": "shelf", "params": {"drop": 2}}]})"),
       "$.levels[0].motifs[1].params.drop", "is outside 4 … 14"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"y": 36, "x": -4}}, {"kind": "shelf", "params": {"drop": 6}},
            {"kind": "shelf", "params": {"drop": 4.5}}]})"),
       "$.levels[0].motifs[2].params.drop", "the tier's top 25.5 is less than 5 below the tier above (30)"},
      {One(R"({"level": 1, "motifs": [{"kind": "ropes", "params": {"y": 20, "x": -4}}, {"kind": "shelf"},
            {"kind": "shelf"}]})"),
       "$.levels[0].motifs[1].params.drop", "the tier's top 19 is less than 4 below the hero (20)"},
      {One(R"({"level": 1, "motifs": [{"kind": "swing", "params": {"x": -5, "y": 24}}, {"kind": "shelf"},
            {"kind": "pipe"}]})"),
       "$.levels[0].motifs[1].params.drop", "the rig's pieces leave the first tier no room (its top 19 would be above 16.8)"},
      {One(R"({"level": 1, "motifs": [)" + kRig + R"(, {"kind": "saw"}, {"kind": "saw"}]})"),
       "$.levels[0].motifs[2]", "no floor has the 3 units of walk saw needs (left: 0.5)"},
  };
  for (const Case& c : cases) {
    json doc = json::parse(c.text);
    try {
      ExpandDescription(doc);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ExpandError& e) {
      EXPECT_EQ(e.path, c.path) << c.text << "\n" << e.reason;
      EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
      EXPECT_EQ(e.Text("d.json"), "d.json: " + e.path + ": " + e.reason);
    }
  }
}

TEST(LevelKitDescription, ExpandingTwiceGivesTheSameBytes) {
  json doc = Description();
  auto a = ExpandDescription(doc), b = ExpandDescription(doc);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].templ.dump(1), b[i].templ.dump(1)) << a[i].level;
    EXPECT_EQ(a[i].hash, b[i].hash);
  }
  EXPECT_EQ(Manifest(a).dump(1), Manifest(b).dump(1));
}

// Levels 1-5 keep the ropes and plans the scenarios and the autoplayer use.
TEST(LevelKitDescription, TheTutorialLevelsKeepTheirRopesAndPlans) {
  auto levels = ExpandDescription(Description());
  ASSERT_GE(levels.size(), 5u);
  const char* expect[] = {
      R"([{"node":8,"rope":"Rope","wait":"still"}])",
      R"([{"node":8,"rope":"RopeA","wait":1.0},{"node":8,"rope":"RopeB","wait":"still"}])",
      R"([{"node":6,"rope":"RopeB","wait":1.0},{"node":6,"rope":"RopeA","wait":"still"}])",
      R"([{"node":6,"rope":"Rope","wait":"still"}])",
      R"([{"node":6,"rope":"RopeA","wait":1.0},{"node":6,"rope":"RopeB","wait":"still"}])",
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(levels[i].level, i + 1);
    EXPECT_EQ(levels[i].templ["name"], "Level_" + std::to_string(i + 1));
    EXPECT_EQ(levels[i].manifest["steps"].dump(), expect[i]) << i + 1;
    EXPECT_EQ(levels[i].manifest["key"], "new_lv_" + std::to_string(i + 1));
  }
  EXPECT_EQ(levels[3].manifest["timeout"], 14);
}

struct LevelKitCheck : QombiScene {
  // Expanded, the template passes the game's level check and every plan
  // rope is one of its root's ropes.
  void ExpectPlayable(const Expanded& e, const std::string& what) {
    EXPECT_EQ(qombi::rescue::CheckLevelText(rt, e.templ.dump(), e.key), "") << what;
    std::set<std::string> ropes;
    for (const json& c : e.templ["children"])
      for (const json& comp : c.value("components", json::array()))
        if (comp.value("type", "") == "qombi::Rope") ropes.insert(c["name"].get<std::string>());
    for (const json& s : e.manifest["steps"]) EXPECT_TRUE(ropes.count(s["rope"].get<std::string>())) << what << " " << s;
  }
};

TEST_F(LevelKitCheck, TheDescriptionsLevelsPassTheLevelCheck) {
  for (const Expanded& e : ExpandDescription(Description())) ExpectPlayable(e, e.key);
  EXPECT_EQ(rt.Roots().size(), 0u);
}

// Every motif, with its defaults and with parameters drawn from a few
// seeds, composed with a rig (and a tier for hazards that want one): the
// level passes the check; a draw that does not fit is refused by the
// expander with a reason, never written outside the frame.
TEST_F(LevelKitCheck, EveryMotifMakesPlayableLevels) {
  auto& reg = Registry::Get();
  ASSERT_FALSE(reg.Kinds().empty());
  for (const std::string& kind : reg.Kinds()) {
    const MotifDef* def = reg.Find(kind);
    int built = 0, refused = 0;
    for (uint64_t seed = 0; seed < 12; ++seed) {
      Rng rng(seed);
      json params = seed == 0 ? json::object() : DrawJson(kind, rng);
      json motifs = json::array();
      if (def->role != Role::Rig) motifs.push_back(json::parse(kHost));
      motifs.push_back({{"kind", kind}, {"params", params}});
      json level = {{"level", 100}, {"seed", seed}, {"motifs", motifs}};
      try {
        Expanded e = ExpandLevel(level);
        ExpectPlayable(e, kind + " seed " + std::to_string(seed));
        EXPECT_FALSE(e.plan.empty());
        ++built;
      } catch (const ExpandError& err) {
        ++refused;
        EXPECT_FALSE(err.reason.empty());
        if (seed < 4) std::printf("%s seed %d refused: %s: %s\n", kind.c_str(), int(seed), err.path.c_str(), err.reason.c_str());
        EXPECT_NE(seed, 0u) << kind << " with its defaults: " << err.path << ": " << err.reason;
      }
    }
    EXPECT_GE(built, 4) << kind << ": " << refused << " of 12 refused";
  }
  EXPECT_EQ(rt.Roots().size(), 0u);
}

}  // namespace
