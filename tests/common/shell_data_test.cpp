// The shell's persistent data, its decisions and its deferred runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fsm.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_data_utils.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"

using namespace common;
using engine::SettingsStore;

namespace {

// Opens a settings store in a directory of its own for the life of one test. The process id and
// test name keep parallel runs apart. Tests declare it before the runtime, so the store is still
// open while the runtime is destroyed.
struct StoreDir {
  std::filesystem::path dir;
  StoreDir() {
    dir = std::filesystem::temp_directory_path() /
          ("pastime-shell-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended early may have left under the same name.
    std::filesystem::remove_all(dir);
    SettingsStore::Open(dir.string());
  }
  ~StoreDir() {
    // The store is closed before its directory is deleted, so nothing is written there afterwards.
    SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }
};

// The launcher's shared object: GameData with GlobalPsData beside it.
engine::GameObject* MakeShared(engine::Runtime& rt) {
  rt.buildDepth++;  // as a template build: both exist before either is created
  // The name matters: the host is told to send its messages to the object called GameData, and the
  // duplicate test counts roots by it.
  engine::GameObject* o = rt.CreateObject("GameData");
  o->AddComponent<GameData>();
  o->AddComponent<GlobalPsData>();
  rt.buildDepth--;
  rt.Activate(o);
  return o;
}

}  // namespace

TEST(MyDataUtils, ListsBoolsAndDatesRoundTripAndBadTextsReadAsDefaults) {
  StoreDir store;
  MyDataUtils::SetArray<int>("k_list", {0, 3, 5});
  EXPECT_EQ(MyDataUtils::GetString("k_list"), "0,3,5");
  EXPECT_EQ(MyDataUtils::GetIntArray("k_list"), (std::vector<int>{0, 3, 5}));
  // An empty list is stored as an empty text under an existing key. It therefore reads back as an
  // empty list, and the default "7" is used only when the key is absent.
  MyDataUtils::SetArray<int>("k_empty", {});
  EXPECT_EQ(MyDataUtils::GetString("k_empty", "x"), "");
  EXPECT_TRUE(MyDataUtils::GetIntArray("k_empty", "7").empty());
  EXPECT_EQ(MyDataUtils::GetIntArray("k_absent", "0"), (std::vector<int>{0}));
  // One bad item rejects the whole list; the good 1 and 3 are not kept.
  MyDataUtils::SetString("k_bad", "1,x,3");
  EXPECT_EQ(MyDataUtils::GetIntArray("k_bad", "9"), (std::vector<int>{9}));
  // These values have exact binary forms, so they can be compared with == after the trip through
  // text.
  MyDataUtils::SetArray<float>("k_f", {0.5f, 3, -1.25f});
  EXPECT_EQ(MyDataUtils::GetFloatArray("k_f"), (std::vector<float>{0.5f, 3, -1.25f}));

  MyDataUtils::SetBool("k_b", true);
  EXPECT_TRUE(MyDataUtils::GetBool("k_b"));
  MyDataUtils::SetString("k_wrong", "text");
  EXPECT_EQ(MyDataUtils::GetInt("k_wrong", 4), 4);  // wrong type: default
  EXPECT_TRUE(engine::Log::Contains("is not an int"));

  DateTime t = *ParseDateTime("2026-12-23 08:30:05");
  MyDataUtils::SetDateTime("k_d", FormatDateTime(t));
  EXPECT_EQ(MyDataUtils::GetDateTime("k_d", MinDateTime()), t);
  MyDataUtils::SetString("k_d2", "yesterday");
  EXPECT_EQ(MyDataUtils::GetDateTime("k_d2", MinDateTime()), MinDateTime());
  // Slashes, a T, missing seconds, a date alone and surrounding spaces are all accepted. A day or
  // hour out of range is refused, not carried over: 30 February doesn't become 2 March.
  const std::pair<const char*, bool> parses[] = {{"2026/12/23 08:30:05", true}, {"2026-12-23T08:30", true},
                                                 {" 2026-12-23 ", true},          {"2026-02-30 00:00:00", false},
                                                 {"2026-12-23 25:00:00", false},  {"", false}};
  for (auto [text, ok] : parses) EXPECT_EQ(ParseDateTime(text).has_value(), ok) << text;
}

TEST(GlobalPsData, FirstLaunchDefaultsSaveAndTheContentVersionTest) {
  StoreDir store;
  engine::Runtime rt;
  // The singleton is static, so one left by an earlier test would make the object built next a
  // duplicate.
  GameData::instance = nullptr;
  MakeShared(rt);
  GlobalPsData* g = GameData::GlobalData();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->SoundEnable());
  EXPECT_TRUE(g->VibrateEnable());
  EXPECT_EQ(g->Coin, 0);
  EXPECT_EQ(g->PassedLevel, 0);
  EXPECT_FALSE(g->MazeLoaded);
  EXPECT_EQ(g->LastSignDateTime, MinDateTime());
  EXPECT_EQ(GameData::AddCoin(30), 30);
  // 30 - 40 goes below zero without being stopped; adding 50 afterwards gives the 40 that is saved
  // below.
  EXPECT_EQ(GameData::UseCoin(40), -10);  // the caller tests the balance first
  GameData::AddCoin(50);
  rt.SetPaused(true);  // every record saves when the app goes to the background
  // Read straight from the store with -1 as default, so a key that was never written can't pass
  // for a balance.
  EXPECT_EQ(SettingsStore::Get().GetInt("global_coin", -1), 40);
  EXPECT_FALSE(SettingsStore::Get().HasPendingChanges());

  // An old content version is replaced once.
  SettingsStore::Get().SetString("global_res_version", "0.9");
  // A second runtime over the same open store plays the part of the next launch. The static
  // instance is cleared first, so the new GameData takes its place and reads the saved values.
  engine::Runtime rt2;
  GameData::instance = nullptr;
  MakeShared(rt2);
  EXPECT_EQ(SettingsStore::Get().GetString("global_res_version", ""), "1.0.0");
  // The store already holds the new version while the record in memory keeps the one it loaded, so
  // code in this session can still tell that the content was old.
  EXPECT_EQ(GameData::GlobalData()->ResVersion, "0.9");  // until the next launch
  EXPECT_EQ(GameData::Coin(), 40);
  GameData::instance = nullptr;
}

TEST(GameData, AReturnToTheLauncherKeepsTheSingletonAndDropsTheDuplicate) {
  StoreDir store;
  engine::Runtime rt;
  GameData::instance = nullptr;
  rt.RegisterScene("NewLaunch", [](engine::Runtime& r) {
    MakeShared(r);
    return true;
  });
  rt.RegisterScene("Game", [](engine::Runtime& r) { return r.CreateObject("GameRoot") != nullptr; });
  rt.LoadScene("NewLaunch");
  GameData* first = GameData::instance;
  GameData::AddCoin(7);
  rt.LoadScene("Game");
  // Builds the shared object again. The new GameData finds the static instance taken and has to
  // remove its own object, leaving the coins of the first untouched.
  rt.LoadScene("NewLaunch");
  // Gives the duplicate's destruction a frame to finish before the roots are counted.
  rt.Frame(1.f / 60);
  EXPECT_EQ(GameData::instance, first);
  EXPECT_EQ(GameData::Coin(), 7);
  int shared = 0;
  for (auto* r : rt.Roots()) shared += r->name == "GameData";
  EXPECT_EQ(shared, 1);
  GameData::instance = nullptr;
}

TEST(GameData, AdvertAndCoinRhythms) {
  // Next-level adverts: the first on the first win at or past the start that
  // fits the rhythm, then one every m_NextLevelCPAds wins, as the win layer
  // counts them (one more per win, back to 0 when the advert showed).
  struct Case {
    int start, every;
    std::vector<int> shownOnWins;  // of wins 1..10
  } cases[] = {
      {0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, 3, {1, 4, 7, 10}},
      {2, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {2, 3, {4, 7, 10}},
      {2, 0, {}},
  };
  for (const Case& c : cases) {
    GameData gd;
    gd.m_NextLevelCPAdsStart = c.start;
    gd.m_NextLevelCPAds = c.every;
    std::vector<int> shown;
    for (int win = 1; win <= 10; ++win) {
      gd.CompleteLevelCount++;
      gd.NextLevelAdCounter++;
      if (!gd.NeedShowNextLevel()) continue;
      shown.push_back(win);
      gd.NextLevelAdShown();
    }
    EXPECT_EQ(shown, c.shownOnWins) << "start " << c.start << ", every " << c.every;
  }
  GameData gd;
  // Coin pickups are decided against the global record, so none without one.
  gd.m_MapCoins = 3;
  EXPECT_FALSE(gd.NeedMapCoin());
  gd.InnerMapCoinToggle = true;
  EXPECT_TRUE(gd.NeedMapCoin());
}

TEST(GameData, CoinPickupsFollowPassedLevelsAndTheCounter) {
  StoreDir store;
  engine::Runtime rt;
  GameData::instance = nullptr;
  MakeShared(rt);
  GameData* gd = GameData::instance;
  gd->m_MapCoins = 3;
  gd->m_MapCoinsStartLevel = 3;
  std::vector<bool> got;
  for (int passed : {0, 2, 3, 3, 3, 3, 3, 3, 3}) {
    GameData::GlobalData()->PassedLevel = passed;
    got.push_back(gd->NeedMapCoin());
    // The counter moves only once the start level is reached, and level 3 itself counts as
    // reached. From there it runs 0, 1, 2, 3 and on, and a pickup comes at 0, 3 and 6, the
    // multiples of m_MapCoins.
    if (passed >= 3) gd->MapCoinCounter++;
  }
  EXPECT_EQ(got, (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
  GameData::instance = nullptr;
}

TEST(GameData, ReadsTheHostValuesAndRewardsVideosThroughTheMessagePath) {
  StoreDir store;
  engine::Runtime rt;
  engine::HostBridge bridge;
  rt.AddSystem(&bridge);
  auto host = std::make_unique<engine::DesktopHost>(
      std::vector<std::pair<std::string, std::string>>{{"mapCoins", "2"}, {"mapCoinsStartLevel", "0"}});
  host->videoDelay = 0;
  // The bridge takes ownership of the host on the next line; this plain pointer stays usable for
  // as long as the bridge keeps it.
  engine::DesktopHost* desktop = host.get();
  bridge.Attach(std::move(host));
  GameData::instance = nullptr;
  MakeShared(rt);
  rt.Frame(1.f / 60);  // Start: host values and registration
  EXPECT_EQ(GameData::instance->m_MapCoins, 2);
  EXPECT_EQ(GameData::instance->m_MapCoinsStartLevel, 0);
  // The object and method names registered here form the path by which video results come back.
  EXPECT_EQ(desktop->calls().back(), "setHostInfo(\"GameData\", \"OnAndroidMsg\")");
  int rewarded = 0;
  MyAndroid::PlayVideoAd("skip", [&] { ++rewarded; });
  // Even with a delay of 0 the reward isn't given inside the call: it arrives as a message, which
  // needs frames to be delivered.
  EXPECT_EQ(rewarded, 0);
  for (int i = 0; i < 3; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(rewarded, 1);
  // With the host ignored, videos reward at once and values fall back.
  GameData::instance->m_IgnoreAndroid = true;
  MyAndroid::PlayVideoAd("skip", [&] { ++rewarded; });
  EXPECT_EQ(rewarded, 2);
  EXPECT_TRUE(MyAndroid::IsInExam());
  EXPECT_EQ(MyAndroid::MapCoinsStartLevel(), 3);
  GameData::instance = nullptr;
}

TEST(MyBehaviourExt, DelayedAndRepeatedRunsStopWithTheirHost) {
  engine::Runtime rt;
  struct Host : engine::Component {};
  auto* host = rt.CreateObject("H")->AddComponent<Host>();
  int delayed = 0, repeated = 0, oneFrame = 0;
  MyBehaviourExt::DelayRun(host, 0.5f, [&] { ++delayed; });
  MyBehaviourExt::DelayOneFrameRun(host, [&] { ++oneFrame; });
  MyBehaviourExt::RepeatRun(host, 0.25f, [&] { ++repeated; });
  EXPECT_EQ(repeated, 1);  // at once, not only after the first interval
  EXPECT_EQ(oneFrame, 0);
  rt.Frame(0.1f);
  EXPECT_EQ(oneFrame, 1);
  for (int i = 0; i < 5; ++i) rt.Frame(0.1f);  // 0.6 s in all
  EXPECT_EQ(delayed, 1);
  // Runs at 0, 0.25 and 0.5 s make three within 0.6 s.
  EXPECT_EQ(repeated, 3);
  rt.Destroy(host);
  // A further second would hold several more intervals, so an unchanged count shows that
  // destroying the component ended the repeat.
  for (int i = 0; i < 10; ++i) rt.Frame(0.1f);
  EXPECT_EQ(repeated, 3);
}

TEST(FSM, ChangesExitAndEnterAndFaultsAreErrors) {
  // The owner only stores the current state; the checks and the order of the calls lie in StartFSM
  // and ChangeState.
  struct Owner : IFSM {
    FSMState* cur = nullptr;
    FSMState* CurState() const override { return cur; }
    void SetCurState(FSMState* s) override { cur = s; }
  };
  struct Traced : FSMState {
    std::vector<std::string>* log;
    std::string name;
    Traced(IFSM* o, std::vector<std::string>* l, std::string n) : FSMState(o), log(l), name(std::move(n)) {}
    void OnEnter() override { log->push_back("enter " + name); }
    void OnExit() override { log->push_back("exit " + name); }
  };
  Owner a, b;
  std::vector<std::string> log;
  Traced s1(&a, &log, "1"), s2(&a, &log, "2"), other(&b, &log, "b");
  // The owner has no current state before StartFSM, and changing from nothing is an error, not an
  // implicit start.
  EXPECT_THROW(s1.ChangeState(&s2), FsmError);  // not started
  a.StartFSM(&s1);
  s1.ChangeState(&s1);  // the current state: nothing
  s1.ChangeState(&s2);
  // The old state exits before the new one enters, and the change from s1 to itself left no entry
  // at all.
  EXPECT_EQ(log, (std::vector<std::string>{"enter 1", "exit 1", "enter 2"}));
  EXPECT_THROW(s2.ChangeState(nullptr), FsmError);
  // A state is bound to the owner it was built with, so one machine can't enter a state that
  // belongs to another.
  EXPECT_THROW(s2.ChangeState(&other), FsmError);
}
