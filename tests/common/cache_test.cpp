// Level caches, resource keys and pools.
#include <gtest/gtest.h>

#include "common/lv_cache.h"
#include "common/my_cache.h"
#include "common/my_object_pool.h"
#include "common/res_load_path.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"

using namespace common;
using engine::AssetHandle;

namespace {

constexpr const char* kText = "Assets/Test/Builtin/greeting.txt";
constexpr const char* kPrefab = "Assets/Test/Builtin/badge.prefab";

// Each test gets its own runtime and assets, a clock that stands still, and an empty log capture.
struct Loads : ::testing::Test {
  engine::Runtime rt;
  std::unique_ptr<engine::Assets> assets;
  void SetUp() override {
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    assets = std::make_unique<engine::Assets>(rt);
    // With the clock fixed, use times differ only where a test calls Later, which makes the
    // eviction order repeatable.
    rt.clock.SetFixed(std::chrono::system_clock::from_time_t(1'800'000'000));
    engine::Log::ClearCapture();
  }
  void TearDown() override {
    // The runtime ends before the assets go, so components that release handles as they are
    // destroyed still have the assets behind them.
    rt.Shutdown();
    assets.reset();
    engine::Resources::SetRoot("");
  }
  // Loads finish during frames, so this runs up to 100 of them. A load that fails marks the test
  // as failed but still returns its handle.
  AssetHandle Loaded(const char* key = kText) {
    AssetHandle h = assets->Load(key);
    for (int i = 0; i < 100 && !h.IsDone(); ++i) rt.Frame(1.f / 60);
    EXPECT_EQ(h.Status(), engine::AssetStatus::Succeeded) << h.Error();
    return h;
  }
  void Later() { rt.clock.Advance(1.0); }
};

// Which of the given levels still hold their asset (a released handle holds nothing).
std::vector<int> Alive(const std::map<int, AssetHandle>& copies) {
  std::vector<int> out;
  for (auto& [lv, h] : copies)
    if (h.Asset()) out.push_back(lv);
  return out;
}

TEST_F(Loads, TheLeastRecentlyUsedLevelIsEvictedAndReleased) {
  MyCache<engine::TextAsset> cache(3);
  std::map<int, AssetHandle> copies;
  for (int lv : {1, 2, 3}) {
    // The test keeps its own copy of each handle. When the cache releases a level, the copy loses
    // its asset too, and that is how Alive can tell.
    copies[lv] = Loaded();
    cache.Add(lv, copies[lv]);
    Later();
  }
  // Levels 1, 2 and 3 were added at seconds 0, 1 and 2. Touching level 1 at second 3 leaves level
  // 2 as the oldest, so adding level 4 must push out 2 and not 1.
  cache.Get(1)->UpdateUsedTime();
  Later();
  copies[4] = Loaded();
  cache.Add(4, copies[4]);
  EXPECT_FALSE(cache.ContainsKey(2));
  EXPECT_TRUE(cache.ContainsKey(1) && cache.ContainsKey(3) && cache.ContainsKey(4));
  EXPECT_EQ(Alive(copies), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(engine::Log::Contains("level cache 卸载 关卡2."));

  engine::Log::ClearCapture();
  cache.CleanUp();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(Alive(copies).empty());
  EXPECT_TRUE(engine::Log::Contains("清除所有的关卡缓存!"));
  cache.CleanUp();  // empty: only the log line
  EXPECT_EQ(cache.Count(), 0);
}

TEST_F(Loads, AmongEqualTimesTheFirstAddedGoesAndAReAddedKeyKeepsItsPlace) {
  MyCache<engine::TextAsset> cache(3);
  std::map<int, AssetHandle> copies;
  for (int lv : {7, 5, 6, 8, 9}) copies[lv] = Loaded();
  AssetHandle again = Loaded();
  for (int lv : {7, 5, 6}) cache.Add(lv, copies[lv]);  // one instant: only the walk order decides
  cache.Add(5, again);  // full, but 5 is present: replaced in its place, nothing evicted
  EXPECT_TRUE(cache.ContainsKey(7));
  EXPECT_EQ(cache.m_dict[1].first, 5);
  EXPECT_EQ(cache.Count(), 3);
  cache.Add(8, copies[8]);  // all tie: the first in walk order (7) goes
  EXPECT_FALSE(cache.ContainsKey(7));
  cache.Add(9, copies[9]);  // 5 (replaced, but kept its place) and 6 tie with 8; 5 goes
  EXPECT_FALSE(cache.ContainsKey(5));
  EXPECT_TRUE(cache.ContainsKey(6) && cache.ContainsKey(8) && cache.ContainsKey(9));
}

// Adding a key: a new one evicts (and releases) the oldest only when full; a
// present one swaps its handle, releases the old one unless it is the very
// same load, and never evicts another entry.
TEST_F(Loads, AddingAPresentKeyReleasesTheOldHandleAndEvictsNothing) {
  struct Case {
    const char* name;
    std::vector<int> before;  // added in order, one second apart (the first is the oldest)
    int key;
    bool sameLoad;            // re-add a copy of the handle the key already holds
    std::vector<int> keys;    // cache keys afterwards, in walk order
    std::vector<int> alive;   // handles still holding their asset (-1: the new handle)
  };
  const Case cases[] = {
      {"new key, room left", {1, 2}, 3, false, {1, 2, 3}, {-1, 1, 2}},
      {"new key, full: the oldest goes", {1, 2, 3}, 4, false, {2, 3, 4}, {-1, 2, 3}},
      {"present key, room left", {1, 2}, 1, false, {1, 2}, {-1, 2}},
      {"present key, full: nothing evicted", {1, 2, 3}, 2, false, {1, 2, 3}, {-1, 1, 3}},
      {"present oldest key, full", {1, 2, 3}, 1, false, {1, 2, 3}, {-1, 2, 3}},
      {"present key, same load kept", {1, 2, 3}, 3, true, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MyCache<engine::TextAsset> cache(3);
    std::map<int, AssetHandle> copies;
    for (int lv : c.before) {
      copies[lv] = Loaded();
      cache.Add(lv, copies[lv]);
      Later();
    }
    AssetHandle fresh = c.sameLoad ? copies[c.key] : Loaded();
    cache.Add(c.key, fresh);
    std::vector<int> keys;
    for (auto& [k, item] : cache.m_dict) keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
    if (!c.sameLoad) copies[-1] = fresh;
    EXPECT_EQ(Alive(copies), c.alive);
    ASSERT_NE(cache.Get(c.key), nullptr);
    EXPECT_NE(cache.Get(c.key)->Result(), nullptr);  // the entry holds the live handle
    cache.CleanUp();
  }
}

TEST_F(Loads, ASizeOfOneOrLessStillCachesOneAndSaysSo) {
  MyCache<engine::TextAsset> cache(1);
  EXPECT_TRUE(engine::Log::Contains("==============没用使用缓存"));
  cache.Add(1, Loaded());
  // With room for one, adding level 2 pushes out level 1.
  cache.Add(2, Loaded());
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_TRUE(cache.ContainsKey(2));
}

// Stands in for a game controller: it owns a cache, loads through it, and cleans it up when it is
// destroyed.
struct Controller : engine::Component {
  MyCache<engine::Template> m_Cache{3};
  std::vector<std::string> answers;
  void Load(int lv, const std::string& key) {
    // Each answer records the level and whether a template came with it, so the list shows both
    // how often and with what the callback ran.
    m_Cache.LoadLevel(this, lv, key, [this, lv](AssetHandle& h) {
      answers.push_back(std::to_string(lv) + (h.Get<engine::Template>() ? ":ok" : ":none"));
    });
  }
  void OnDestroy() override { m_Cache.CleanUp(); }
};

TEST_F(Loads, TheControllersPatternLoadsOnceAndAFailedLoadCachesAndCallsNothing) {
  auto* c = rt.CreateObject("Game")->AddComponent<Controller>();
  c->Load(1, kPrefab);
  EXPECT_TRUE(c->answers.empty());  // loads finish in a later frame
  for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(c->answers, (std::vector<std::string>{"1:ok"}));
  // No frame runs between this call and the check, which proves that a cached level answers inside
  // the call itself.
  c->Load(1, kPrefab);  // cached: at once
  EXPECT_EQ(c->answers.size(), 2u);

  c->Load(2, "Assets/Test/Builtin/nothing_here.prefab");
  for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60);
  // The count stays at two: a failed load does not even add a "2:none" answer, so a caller cannot
  // count on its callback to hear of the failure.
  EXPECT_EQ(c->answers.size(), 2u);
  EXPECT_FALSE(c->m_Cache.ContainsKey(2));
  EXPECT_TRUE(engine::Log::Contains("加载关卡失败"));

  // The cache goes away with its controller, so a copy of the handle is taken first to see
  // afterwards that it was released.
  AssetHandle held = c->m_Cache.Get(1)->m_Handle;
  rt.Destroy(c->gameObject());
  rt.Frame(1.f / 60);
  EXPECT_FALSE(held.Asset());  // the controller's end released its handles
}

// A second request for a level whose load is running joins it: one load,
// both callbacks; a failed load tells the failure callback whether anyone
// was waiting.
TEST_F(Loads, ARequestDuringALoadJoinsItAndAFailureIsReported) {
  auto* c = rt.CreateObject("Game")->AddComponent<Controller>();
  std::vector<std::string> fails;
  auto onFail = [&](const std::string& why, bool waited) { fails.push_back(waited ? "waited" : "ahead"); };
  c->m_Cache.LoadLevel(c, 1, kPrefab, [&](AssetHandle&) { c->answers.push_back("a"); }, onFail);
  c->m_Cache.LoadLevel(c, 1, kPrefab, [&](AssetHandle&) { c->answers.push_back("b"); }, onFail);
  c->m_Cache.LoadLevel(c, 1, kPrefab, nullptr, onFail);  // a load ahead joins too
  EXPECT_EQ(c->m_Cache.Requests(), 1);
  for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(c->answers, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c->m_Cache.Count(), 1);

  c->m_Cache.LoadLevel(c, 2, "Assets/Test/Builtin/nothing_here.prefab", nullptr, onFail);
  c->m_Cache.LoadLevel(c, 3, "Assets/Test/Builtin/nothing_here.prefab", [&](AssetHandle&) { c->answers.push_back("c"); },
                       onFail);
  for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(c->answers.size(), 2u);
  EXPECT_EQ(fails, (std::vector<std::string>{"ahead", "waited"}));
  EXPECT_EQ(c->m_Cache.Requests(), 3);
}

TEST_F(Loads, LvCacheAnswersFromItselfOnTheNextFrameAndDropsWithoutReleasing) {
  auto* lc = rt.CreateObject("LvCache")->AddComponent<LvCache>();
  ASSERT_EQ(LvCache::instance, lc);
  EXPECT_EQ(LvCache::CalKey(GameName::HousePaint, 3), "hp_level_3");
  EXPECT_EQ(LvCache::CalKey(GameName::Maze, 12), "maze_level_12");
  EXPECT_EQ(LvCache::CalLevelPath(GameName::HousePaint, 3), "Assets/AllRes/hpLevels/level_3.prefab");
  EXPECT_EQ(LvCache::CalLevelPath(GameName::Maze, 12), "Assets/AllRes/mazeLevels/level_12.prefab");
  // A value outside the known games gives an empty key and a log line rather than a failure.
  EXPECT_EQ(LvCache::CalKey(static_cast<GameName>(7), 1), "");
  EXPECT_TRUE(engine::Log::Contains("未定义的游戏类型"));

  // The build has no such level files; the cache is filled the way a load would.
  std::map<int, AssetHandle> copies;
  // The use times are set by hand as 1 to 5, so level 1 starts as the oldest. Loading it below
  // renews its time, which leaves level 2 as the next to go.
  for (int lv = 1; lv <= 5; ++lv) {
    copies[lv] = Loaded(kPrefab);
    lc->mMaps[LvCache::CalKey(GameName::Maze, lv)] = {static_cast<double>(lv),
                                                      copies[lv].Get<engine::Template>(), copies[lv]};
  }
  int calls = 0;
  // A template adds 1 and a null adds 100, so a total of exactly 1 means one call with a real
  // template.
  lc->LoadLevel(GameName::Maze, 1, [&](std::shared_ptr<engine::Template> t) { calls += t ? 1 : 100; });
  EXPECT_EQ(calls, 0);  // never within the call
  EXPECT_TRUE(engine::Log::Contains("LoadLevel 直接从缓存中取"));
  rt.Frame(1.f / 60);
  EXPECT_EQ(calls, 1);

  lc->RemoveOldest();  // level 2 now: 1 was just used
  EXPECT_FALSE(lc->mMaps.count("maze_level_2"));
  EXPECT_EQ(lc->mMaps.size(), 4u);
  EXPECT_TRUE(copies[2].Asset());  // dropped, yet its load is kept (MyCache would release it)

  // This callback would add 10, so an unchanged total shows that a failed load calls nothing; no
  // entry is left under its key either.
  lc->LoadLevel(GameName::HousePaint, 9, [&](std::shared_ptr<engine::Template>) { calls += 10; });
  for (int i = 0; i < 5; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(lc->mMaps.count("hp_level_9"));
}

TEST(ResLoadPath, EveryKeyTheControllersAskFor) {
  EXPECT_EQ(ResLoadPath::QOMBILevelKey(12), "Assets/GameMain/QOMBI/RescueGame/levels_v2/new_lv_12.prefab");
  EXPECT_EQ(ResLoadPath::QOMBIRunGameLevelKey(6),
            "Assets/GameMain/QOMBI/RunGame/rungame_levels/run_level_6.prefab");
  EXPECT_EQ(ResLoadPath::MazeLevelKey(100), "Assets/GameMain/Maze/Res/mazeLevels/level_100.prefab");
  EXPECT_EQ(ResLoadPath::HousePaintLevelKey(1), "Assets/GameMain/HousePaint/Res/hpLevels/level_1.prefab");
  // Skin index 0 asks for the folder skin1, as the folders count from one.
  EXPECT_EQ(ResLoadPath::QOMBISkinKeys(0),
            (std::vector<std::string>{"Assets/GameMain/QOMBI/RescueGame/RoomSkins/skin1/wall_bg.jpg",
                                      "Assets/GameMain/QOMBI/RescueGame/RoomSkins/skin1/room.jpg",
                                      "Assets/GameMain/QOMBI/RescueGame/RoomSkins/skin1/top.jpg"}));
  EXPECT_EQ(ResLoadPath::PreloadMazeKeys(),
            (std::vector<std::string>{"Assets/GameMain/Maze/Res/Prefabs/MazeWin.prefab",
                                      "Assets/GameMain/Maze/Res/Prefabs/blocks/block_1_a.prefab",
                                      "Assets/GameMain/Maze/Res/Prefabs/game/Treasurebox.prefab"}));
}

TEST(Pools, CountsFollowGetsAndReleasesAndADoubleReleaseIsReported) {
  // Counts runs of the get callback, which must happen for a new object and for a reused one: two
  // Gets, one object, got is 2.
  int got = 0;
  MyObjectPool<std::vector<int>> pool([&](std::vector<int>&) { ++got; },
                                      [](std::vector<int>& v) { v.clear(); });
  auto* a = pool.Get();
  EXPECT_EQ(pool.countAll(), 1);
  EXPECT_EQ(pool.countActive(), 1);
  a->push_back(3);
  pool.Release(a);
  EXPECT_EQ(pool.countInactive(), 1);
  EXPECT_EQ(pool.countActive(), 0);
  // The release callback has emptied the vector. The pool keeps the object alive, so the pointer
  // can still be read here.
  EXPECT_TRUE(a->empty());
  EXPECT_EQ(pool.Get(), a);  // reused, not made
  EXPECT_EQ(pool.countAll(), 1);
  EXPECT_EQ(got, 2);

  engine::Log::ClearCapture();
  // A proper release, paired with the second Get, so it must log nothing. The repeat below is
  // reported in the log and does not stop the program.
  pool.Release(a);
  EXPECT_FALSE(engine::Log::Contains("already released"));
  pool.Release(a);
  EXPECT_TRUE(
      engine::Log::Contains("Internal error. Trying to destroy object that is already released to pool."));

  // This pool is static and shared. Text left in a released string must be gone for whoever gets
  // it next.
  auto* sb = MyCache<>::s_StringBuilders.Get();
  *sb += "1,2";
  MyCache<>::s_StringBuilders.Release(sb);
  EXPECT_TRUE(MyCache<>::s_StringBuilders.Get()->empty());

  auto* l = MyListPool<int>::Get();
  l->assign({1, 2});
  MyListPool<int>::Release(l);
  EXPECT_TRUE(l->empty());
  // The list pool is static as well, so the count of one holds only while nothing else in the
  // process has left an int list in it.
  EXPECT_EQ(MyListPool<int>::s_ListPool.countInactive(), 1);
}

}  // namespace
