// The cast motifs of the level kit: each expands, in every variant and
// walking either way, into a level that passes the game's level check;
// its hazard cut names one of the level's ropes and comes before the
// hero's release; its props hang pinned and are let go by the scene event
// its rope's cut raises; what a landed weapon would leave on the hero's
// walk hangs behind it; and a variant that does not fit its stretch, or
// whose blast would reach the hanging hero, is refused with the reason.
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "levelkit/expand.h"
#include "qombi/rescue/game.h"

using namespace qombi::levelkit;

namespace {

// The hero on the left walking right to the door, with a long stretch of
// floor; or on a shelf walking left.
const json kLeftRig = json::parse(R"({"kind": "ropes", "params": {"x": -8, "y": 27, "count": 1, "rise": 6}})");
const json kRightRig = json::parse(R"({"kind": "ropes", "params": {"x": 4, "y": 28, "count": 1, "rise": 7}})");
const json kLeftShelf =
    json::parse(R"({"kind": "shelf", "params": {"drop": 8, "width": 10, "back": 1, "reach": 3, "flip": 0}})");

json Level(const json& hazard, bool onShelf) {
  json motifs = onShelf ? json::array({kRightRig, kLeftShelf}) : json::array({kLeftRig});
  motifs.push_back(hazard);
  return {{"level", 40}, {"seed", 40}, {"motifs", motifs}};
}

const json* Child(const json& templ, const std::string& name) {
  for (const json& c : templ["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

const json* Component(const json& node, const std::string& type) {
  if (!node.contains("components")) return nullptr;
  for (const json& c : node["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

struct Variant {
  const char* motif;
  const char* params;
  const char* actor;    // expected in the manifest's actors
  const char* prop;     // the pinned prop's root name
  const char* handler;  // the scene event its rope's cut raises
  bool aside;           // the prop hangs in front of the walk (its target a little less so)
};

const Variant kVariants[] = {
    {"drop", R"({"enemy": 0})", "pf_qombiGunman", "Weight", "CB_Lv30", true},
    {"drop", R"({"enemy": 1, "spiked": 1})", "pf_qombiKnifeThrower", "Spikes", "CB_Lv30", true},
    {"drop", R"({"enemy": 2, "gap": 4})", "pf_qombiGrenadier", "Weight", "CB_Lv30", true},
    {"shove", R"({"enemy": 0})", "pf_qombiGunman", "Block", "CB_223", true},
    {"shove", R"({"enemy": 2, "gap": 1.6, "at": 1})", "pf_qombiGrenadier", "Block", "CB_223", true},
    {"lure", R"({"beast": 0, "gap": 1})", "pf_qombiTiger", "Leg", "CB_Lv30", false},
    {"lure", R"({"beast": 1, "gap": 1})", "pf_qombiBear", "Leg", "CB_Lv30", false},
    {"brick", "{}", "pf_qombiDog", "Brick", "CB_Lv30", true},
    {"bucket", "{}", "Bonfires", "Bucket", "CB_Lv30", false},
    {"croc", "{}", "pf_qombiCrocodile", "Weight", "CB_Lv30", true},
    {"blast", R"({"at": 0})", "pf_qombiBreakableTurret", "Bomb", "CB_Lv30", false},
    {"blast", R"({"detonator": 1, "at": 0})", "pf_qombiBreakableTurret", "Weight", "CB_Lv30", true},
    {"blast", R"({"board": 1, "beast": 1, "space": 1, "at": 0})", "pf_qombiBear", "Bomb", "CB_Lv30", false},
};

struct LevelKitCast : ::testing::Test {
  engine::Runtime rt;
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  void SetUp() override {
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
  }
  void TearDown() override { rt.Shutdown(); }
};

TEST_F(LevelKitCast, EveryVariantIsAPlayableLevelWithItsCutFirst) {
  for (const Variant& v : kVariants) {
    for (bool onShelf : {false, true}) {
      json hazard = {{"kind", v.motif}, {"params", json::parse(v.params)}};
      std::string what = std::string(v.motif) + " " + v.params + (onShelf ? " on the shelf" : " on the floor");
      Expanded e;
      try {
        e = ExpandLevel(Level(hazard, onShelf));
      } catch (const ExpandError& err) {
        // Only the floor is long enough for the long variants.
        if (onShelf) continue;
        ADD_FAILURE() << what << ": " << err.path << ": " << err.reason;
        continue;
      }
      SCOPED_TRACE(what);
      EXPECT_EQ(qombi::rescue::CheckLevelText(rt, e.templ.dump(), e.key), "");
      // Two cuts: the hazard's rope, then the hero's.
      ASSERT_EQ(e.plan.size(), 2u);
      EXPECT_EQ(e.plan[1].rope, "Rope");
      const std::string& rope = e.plan[0].rope;
      const json* r = Child(e.templ, rope);
      ASSERT_NE(r, nullptr) << rope;
      const json* rc = Component(*r, "qombi::Rope");
      ASSERT_NE(rc, nullptr);
      // The rope holds the pinned prop and its cut frees it.
      std::string prop = (*rc)["m_targetTransform"].get<std::string>();
      prop = prop.substr(0, prop.find('/'));
      EXPECT_EQ(prop.rfind(v.prop, 0), 0u) << prop;
      ASSERT_TRUE(rc->contains("m_ropeSliceListener"));
      const json& l = (*rc)["m_ropeSliceListener"][0];
      EXPECT_EQ(l["target"], prop);
      EXPECT_EQ(l["type"], "qombi::GiveForceComp");
      EXPECT_EQ(l["handler"], v.handler);
      const json* p = Child(e.templ, prop);
      ASSERT_NE(p, nullptr);
      const json* body = Component(*p, "Rigidbody");
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->value("isKinematic", false), true);
      EXPECT_NE(Component(*p, "qombi::GiveForceComp"), nullptr);
      // In front of the walk, and cut next to its anchor where the drag cuts.
      double z = (*p)["position"][2].get<double>();
      if (v.aside) {
        EXPECT_LT(z, -1.0);
        EXPECT_GE(e.plan[0].node, 0);
      } else {
        EXPECT_EQ(z, 0);
      }
      bool actor = false;
      for (const json& a : e.manifest["actors"]) actor = actor || a == v.actor;
      EXPECT_TRUE(actor) << e.manifest["actors"];
      EXPECT_EQ(e.manifest["hazards"], 1);
      // A fixed wait after the hazard's cut (a grenadier or a saw elsewhere
      // would keep the level from ever being still).
      EXPECT_GT(e.plan[0].wait, 0.9);
    }
  }
  EXPECT_EQ(rt.Roots().size(), 0u);
}

// On a slanted rope only the top nodes lie near the plane the drag cuts
// in: the plan cuts the second node from the anchor.
TEST(LevelKitCastRopes, SlantedRopesAreCutNextToTheirAnchor) {
  for (int n : {5, 6, 7, 8}) {
    json hazard = {{"kind", "drop"}, {"params", {{"rope", n}}}};
    Expanded e = ExpandLevel(Level(hazard, false));
    EXPECT_EQ(e.plan[0].rope, "WeightRope");
    EXPECT_EQ(e.plan[0].node, 1) << n;
    // The rope's anchor lies n / 2 + 0.05 above the link point, so the
    // slant gives it as many nodes in depth as in the plane.
    const json* a = Child(e.templ, "WeightAnchor");
    const json* w = Child(e.templ, "Weight");
    ASSERT_TRUE(a && w);
    double link = (*w)["position"][1].get<double>() + 0.9;
    EXPECT_NEAR((*a)["position"][1].get<double>() - link, n / 2.0 + 0.05, 1e-3);
    EXPECT_EQ((*a)["position"][2], 0);
  }
}

// A shooter a weapon comes down on stands in front of the walk, near
// enough for its shots to meet the hero; the weapon is in front of it,
// clear of him (and of his walk back through the door).
TEST(LevelKitCastRopes, TargetsStandBetweenTheWalkAndTheirWeapons) {
  for (const char* kind : {"drop", "shove", "brick", "croc"}) {
    Expanded e = ExpandLevel(Level({{"kind", kind}, {"params", json::object()}}, false));
    int front = 0, between = 0, behind = 0;
    for (const json& c : e.templ["children"]) {
      if (!c.contains("position")) continue;
      double z = c["position"][2].get<double>();
      if (z < -1.2) ++front;
      if (z < -0.3 && z > -0.6) ++between;
      if (z > 0) ++behind;
    }
    EXPECT_EQ(front, 1) << kind;
    EXPECT_EQ(behind, 0) << kind;
    EXPECT_EQ(between, kind == std::string("croc") ? 2 : 1) << kind;  // the crocodile and its pool
  }
}

json LowOverShelf(const json& hazard) {
  json shelf = kLeftShelf;
  shelf["params"]["drop"] = 4;
  return {{"level", 40}, {"motifs", json::array({kRightRig, shelf, hazard})}};
}

TEST(LevelKitCastFaults, WhatDoesNotFitOrWouldReachTheHeroIsRefused) {
  struct Case {
    json level;
    std::string path, reason;
  } cases[] = {
      // A bear, 2.5 to the leg and the leg: more than the shelf's 5.5.
      {Level({{"kind", "lure"}, {"params", {{"beast", 1}, {"gap", 2.5}}}}, true), "$.motifs[2]",
       "the lure needs 6.4 units of the way; the stretch has 5.5 units"},
      {Level({{"kind", "blast"}, {"params", {{"board", 1}, {"detonator", 1}}}}, false), "$.motifs[1]",
       "the board and its detonator needs"},
      // The hero hanging 4 over a shelf, its turret's bomb next to him.
      {LowOverShelf({{"kind", "blast"}, {"params", {{"at", 1}}}}), "$.motifs[2]", "would reach the hanging hero"},
      // A grenadier too near where the hero comes down may throw past him.
      {LowOverShelf({{"kind", "drop"}, {"params", {{"enemy", 2}, {"at", 1}}}}), "$.motifs[2].params.at",
       "it needs 7 units to be sure of him"},
      // Farther along, its grenades come down next to him.
      {LowOverShelf({{"kind", "drop"}, {"params", {{"enemy", 2}, {"at", 0}}}}), "$.motifs[2]",
       "the grenades' blast at ("},
      // Under the shelf (its bottom at 18.8) there is no room for a long rope.
      {Level({{"kind", "drop"}, {"params", {{"tier", 1}, {"gap", 5}, {"rope", 8}}}}, true), "$.motifs[2].params.rope",
       "the Weight's anchor (y 22.35) is above the room it has (18.8)"},
  };
  for (const Case& c : cases) {
    try {
      ExpandLevel(c.level);
      ADD_FAILURE() << "accepted: " << c.level.dump();
    } catch (const ExpandError& err) {
      EXPECT_EQ(err.path, c.path) << err.reason;
      EXPECT_NE(err.reason.find(c.reason), std::string::npos) << err.reason;
    }
  }
}

}  // namespace
