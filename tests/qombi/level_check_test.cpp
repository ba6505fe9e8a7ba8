// The level check that guards every load: what a level must have to be
// played, and the reason given for each fault. The shipped levels pass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "qombi/rescue/game.h"

using qombi::rescue::CheckLevelText;

namespace {

struct LevelCheck : ::testing::Test {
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

// A playable level, with parts replaced per case.
std::string Level(const std::string& stage, const std::string& hero, const std::string& door,
                  const std::string& floor, const std::string& rope) {
  return R"({"name": "Level", )" + stage + R"("children": [)" + door + floor +
         R"({"name": "Exit", "position": [7, 10, 0]},)" + hero +
         R"({"name": "Anchor", "position": [0, 32, 0], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CharacterJoint"}]})" +
         rope + "]}";
}
const std::string kStage = R"("components": [{"type": "qombi::Stage"}], )";
const std::string kHero = R"({"template": "pf_qombiHero", "position": [0, 25, 0]},)";
const std::string kDoor = R"({"name": "Door", "components": [{"type": "Rigidbody"}, {"type": "qombi::DoorCtrl"}]},)";
const std::string kFloor =
    R"({"name": "Floor", "components": [{"type": "BoxCollider"}, {"type": "qombi::MyGround", "m_ToPlayer": 2, "m_tTarget": "Exit"}]},)";
const std::string kRope =
    R"(,{"name": "Rope", "components": [{"type": "qombi::Rope", "m_fixTransform": "Anchor", "m_targetTransform": "Hero/LinkPoint"}]})";

}  // namespace

TEST_F(LevelCheck, EachFaultIsNamed) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a part of the reason; "" for a playable level
  } cases[] = {
      {"playable", Level(kStage, kHero, kDoor, kFloor, kRope), ""},
      {"not JSON", R"({"name": "Level", "children": [)", "parse error"},
      {"no Stage", Level("", kHero, kDoor, kFloor, kRope), "no Stage at the root"},
      {"no hero", Level(kStage, "", kDoor, kFloor, ""), "not exactly one PlayerV2 (0)"},
      {"two heroes", Level(kStage, kHero + R"({"template": "pf_qombiHero", "name": "Hero2"},)", kDoor, kFloor, kRope),
       "not exactly one PlayerV2 (2)"},
      {"no door", Level(kStage, kHero, "", kFloor, kRope), "no DoorCtrl"},
      {"no exit ground", Level(kStage, kHero, kDoor, R"({"name": "Floor", "components": [{"type": "qombi::MyGround"}]},)", kRope),
       "no Target ground"},
      {"exit without point",
       Level(kStage, kHero, kDoor, R"({"name": "Floor", "components": [{"type": "qombi::MyGround", "m_ToPlayer": 2}]},)", kRope),
       "Floor: a DirPoint/Target ground without m_tTarget"},
      {"rope without anchor body",
       Level(kStage, kHero, kDoor, kFloor,
             R"(,{"name": "Rope", "components": [{"type": "qombi::Rope", "m_fixTransform": "Exit", "m_targetTransform": "Hero/LinkPoint"}]})"),
       "Rope: a rope without anchor body"},
      {"rope without target",
       Level(kStage, kHero, kDoor, kFloor,
             R"(,{"name": "Rope", "components": [{"type": "qombi::Rope", "m_fixTransform": "Anchor"}]})"),
       "Rope: a rope without target body"},
      {"rope without connector",
       Level(kStage, kHero, kDoor, kFloor,
             R"(,{"name": "Crate", "children": [{"name": "Box", "components": [{"type": "Rigidbody"}]}]},{"name": "Rope", "components": [{"type": "qombi::Rope", "m_fixTransform": "Anchor", "m_targetTransform": "Crate/Box", "m_linkedType": 2}]})"),
       "Rope: a rope without connector"},
      {"hero rope too short",
       Level(kStage, kHero, kDoor, kFloor,
             R"(,{"name": "Near", "position": [0, 25.3, 0], "components": [{"type": "Rigidbody"}]},{"name": "Rope", "components": [{"type": "qombi::Rope", "m_fixTransform": "Near", "m_targetTransform": "Hero/LinkPoint"}]})"),
       "a hero rope shorter than 0.5"},
  };
  for (const auto& c : cases) {
    std::string why = CheckLevelText(rt, c.text, "case.prefab");
    if (!*c.reason)
      EXPECT_EQ(why, "") << c.what;
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  EXPECT_EQ(rt.Roots().size(), 0u) << "nothing is left behind";
}

TEST_F(LevelCheck, TheShippedLevelsPass) {
  for (int n = 1; n <= 5; ++n) {
    std::string path = std::string(PASTIME_BINARY_DIR) + "/generated/packs/qombi/levels_v2/new_lv_" + std::to_string(n) + ".prefab";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(CheckLevelText(rt, ss.str(), path), "") << n;
  }
}

// The cast fixtures are levels like any other; the fuzz seed of the cast's
// fields binds every field and fails only for its missing hero.
TEST_F(LevelCheck, TheCastFixturesPassAndTheCastSeedBinds) {
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  std::string dir = std::string(PASTIME_SOURCE_DIR) + "/tests/fixtures/qombi_cast/levels/cast_";
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29})
    EXPECT_EQ(CheckLevelText(rt, read(dir + std::to_string(n) + ".prefab"), "cast"), "") << n;
  std::string seed = read(std::string(PASTIME_SOURCE_DIR) + "/tests/fuzz/corpus/qombi_level/cast_fields.prefab");
  EXPECT_NE(CheckLevelText(rt, seed, "cast_fields.prefab").find("not exactly one PlayerV2"), std::string::npos);
  EXPECT_EQ(rt.Roots().size(), 0u);
}
