// The Ferrule save record and the round image's hit test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "ferrule/app.h"
#include "ferrule/screens.h"

namespace {

using engine::SettingsStore;
using ferrule::FerrulePsData;

// Gives a test its own empty settings store and closes it on scope exit. The process id and test
// name in the path keep parallel runs apart. Declare it before the Runtime: locals are destroyed
// in reverse order, so the store is then still open while the runtime is torn down.
struct StoreDir {
  std::filesystem::path dir;
  StoreDir() {
    dir = std::filesystem::temp_directory_path() /
          ("pastime-ferrule-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers before opening. The path is the same for every StoreDir within one test, so
    // a loop that builds several depends on this and on the destructor to start empty.
    std::filesystem::remove_all(dir);
    SettingsStore::Open(dir.string());
  }
  ~StoreDir() {
    // The store is closed first so that its directory is not deleted while it is still open.
    SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }
};

// The tests read loaded fields straight after this call, so anything the record should load must
// be in the store beforehand.
FerrulePsData* MakeRecord(engine::Runtime& rt) {
  engine::GameObject* o = rt.CreateObject("FerruleApp");
  return o->AddComponent<FerrulePsData>();
}

TEST(FerrulePsData, AFreshInstallStartsAtLevelOneWithSkinZeroInUseAndSavesEveryKey) {
  StoreDir store;
  engine::Runtime rt;
  FerrulePsData* d = MakeRecord(rt);
  EXPECT_EQ(d->GetVirtualLevel(), 1);
  // A 2 marks the skin in use, and its position is the skin index.
  EXPECT_EQ(d->FerruleSkinLst, (std::vector<int>{2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d->BgSkinIdx, 0);
  d->SetVirtualLevel(12);
  d->BgSkinLst = {1, 0, 0, 2, 0, 0};
  // Agrees with the list above, whose 2 sits at position 3.
  d->BgSkinIdx = 3;
  d->SaveData();
  // The fallbacks here differ from the expected values, so a key that was never saved fails the
  // check.
  EXPECT_EQ(SettingsStore::Get().GetInt("ferrule_virtual_level", 0), 12);
  EXPECT_EQ(SettingsStore::Get().GetString("ferrule_bgSkinlst", ""), "1,0,0,2,0,0");
  EXPECT_EQ(SettingsStore::Get().GetInt("ferrule_bgSkinIdx", -1), 3);
  FerrulePsData::ClearData();
  EXPECT_FALSE(SettingsStore::Get().Find("ferrule_bgSkinlst").has_value());
}

// A stored list that breaks the one-in-use rule falls back to the default.
TEST(FerrulePsData, ABrokenStoredSkinListIsReplacedAndTheIndexFollowsTheList) {
  struct Case {
    const char* stored;
    std::vector<int> loaded;
    int index;
  } cases[] = {
      {"1,2,0,0,0,0", {1, 2, 0, 0, 0, 0}, 1},  // valid: the index follows the list
      {"2,2,0,0,0,0", {2, 0, 0, 0, 0, 0}, 0},  // two in use
      {"1,1,0,0,0,0", {2, 0, 0, 0, 0, 0}, 0},  // none in use
      {"2,0,0", {2, 0, 0, 0, 0, 0}, 0},        // too short
      {"2,x,0,0,0,0", {2, 0, 0, 0, 0, 0}, 0},  // not numbers
      {"2,0,0,0,0,7", {2, 0, 0, 0, 0, 0}, 0},  // a state out of range
  };
  for (const Case& c : cases) {
    StoreDir store;
    SettingsStore::Get().SetString("ferrule_skinlst", c.stored);
    // No case expects index 4, so a pass shows that the index comes from the list: "1,2,0,0,0,0"
    // has its 2 at position 1 and gives 1.
    SettingsStore::Get().SetInt("ferrule_skinIdx", 4);
    engine::Runtime rt;
    FerrulePsData* d = MakeRecord(rt);
    EXPECT_EQ(d->FerruleSkinLst, c.loaded) << c.stored;
    EXPECT_EQ(d->FerruleSkinIdx, c.index) << c.stored;
  }
}

TEST(FerrulePsData, RealLevelsWrapAtOneThousand) {
  // Multiples of 1000 stay at 1000 rather than becoming 0, while 2999 drops two full rounds to
  // 999.
  for (auto [v, r] : {std::pair{1, 1}, {1000, 1000}, {1001, 1}, {2000, 1000}, {2999, 999}})
    EXPECT_EQ(FerrulePsData::CalculateRealLevel(v), r) << v;
}

TEST(CircleImage, APointCountsOnlyInsideTheOutline) {
  engine::Runtime rt;
  auto* c = rt.CreateObject("Round")->AddComponent<ferrule::CircleImage>();
  c->segements = 100;
  c->Rebuild();
  ASSERT_EQ(c->m_OutlineVertexList.size(), 100u);
  // Points are in unit coordinates around (0.5, 0.5). The point (0.05, 0.05) lies about 0.64 from
  // the centre, past the 0.5 radius, though still within the enclosing square.
  struct Case {
    engine::Vec2 p;
    bool inside;
  } cases[] = {{{0.5f, 0.5f}, true},   {{0.5f, 0.98f}, true},  {{0.02f, 0.5f}, true},
               {{0.05f, 0.05f}, false}, {{0.95f, 0.95f}, false}, {{1.2f, 0.5f}, false}};
  for (const Case& k : cases) EXPECT_EQ(c->IsInside(k.p), k.inside) << k.p.x << "," << k.p.y;
}

TEST(CircleImage, TheRayTestHandlesAConcaveOutline) {
  // A "U": the notch between the arms is outside.
  std::vector<engine::Vec2> u = {{0, 0}, {1, 0}, {1, 1}, {0.7f, 1}, {0.7f, 0.3f}, {0.3f, 0.3f}, {0.3f, 1}, {0, 1}};
  EXPECT_TRUE(ferrule::CircleImage::InsidePolygon(u, {0.15f, 0.8f}));
  EXPECT_TRUE(ferrule::CircleImage::InsidePolygon(u, {0.85f, 0.8f}));
  // From here a ray to the right crosses the edges at x = 0.7 and x = 1, an even count, so the
  // point is outside. From (0.15, 0.8) it also crosses x = 0.3, making three.
  EXPECT_FALSE(ferrule::CircleImage::InsidePolygon(u, {0.5f, 0.8f}));
  EXPECT_TRUE(ferrule::CircleImage::InsidePolygon(u, {0.5f, 0.1f}));
}

}  // namespace

TEST(CircleImage, ThePartPastShowPercentIsGrey) {
  engine::Runtime rt;
  auto* o = rt.CreateObject("Round");
  auto* img = o->AddComponent<engine::UiImage>();
  auto* c = o->AddComponent<ferrule::CircleImage>();
  c->segements = 100;
  c->showPercent = 0.25f;
  c->Rebuild();
  ASSERT_TRUE(img->mesh);
  const auto& m = *img->mesh;
  ASSERT_EQ(m.colors.size(), m.points.size());
  int shown = 0, grey = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    // A triangle is classed by its second corner alone. One of neither colour goes uncounted, so
    // the totals below would fall short of 100.
    const engine::Color& col = m.colors[m.indices[t + 1]];
    if (col == ferrule::CircleImage::GRAY_COLOR) ++grey;
    else if (col == engine::Color{1, 1, 1, 1}) ++shown;
  }
  EXPECT_EQ(shown, 25);
  EXPECT_EQ(grey, 75);
}
