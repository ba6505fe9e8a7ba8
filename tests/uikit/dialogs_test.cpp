// The skip, pause and coin-pickup dialogs, opened through the dialog stack
// and pressed through real taps.
#include "uikit/level_kit_fixture.h"

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

using namespace common;
using namespace kit_test;
using engine::GameObject;

namespace {

// Opens dialogs by template key and presses their parts with Tap. The tests keep
// host->calls().size() as a mark just before an action and pass it as `from`, so that calls made
// while opening a dialog cannot satisfy the checks that follow.
struct Dialogs : KitFixture {
  template <class D>
  D* Open(const char* key) {
    // Marked before opening, because a test may open several dialogs and an earlier one's
    // showDialogAd must not count for this one.
    size_t from = host->calls().size();
    D* d = OpenLevelDialog<D>(key);
    EXPECT_TRUE(d) << key;
    Run(0.4f);  // popped in
    EXPECT_GE(IndexOfCall("showDialogAd", from), 0) << key;
    return d;
  }
  // The path starts at the dialog's own transform. A wrong path records a failure and gives null,
  // which Tap turns into false, so the caller's ASSERT_TRUE ends the test there.
  GameObject* Child(engine::Component* d, const char* path) {
    engine::Transform* t = d->transform().Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->gameObject() : nullptr;
  }
  // Overload without arguments: the number of dialogs on the stack, not an opening.
  int Open() const { return DialogMgr::instance->DialogCount(); }
};

}  // namespace

TEST_F(Dialogs, SkipWithCoinsCostsTwoHundredAndStartsTheNextLevel) {
  SetCoins(250);
  game->level = 7;
  auto* d = Open<LetPopSkipDialog>("pf_LetPopSkipDialog");
  EXPECT_TRUE(d->m_BtnCoin->interactable);
  EXPECT_EQ(d->m_BtnCoin->GetComponent<engine::Graphic>()->material, "");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(d->m_BtnCoin->gameObject()));
  EXPECT_EQ(global().Coin, 50);
  ASSERT_EQ(game->starts.size(), 1u);
  EXPECT_EQ(game->starts[0].vLevel, 8);
  EXPECT_EQ(game->starts[0].skinIdx, -1);
  EXPECT_EQ(game->record->m_VirtualLevel, 8);
  // Paid for, so stored at once: a kill now keeps the level and the lower balance.
  EXPECT_EQ(engine::SettingsStore::Get().GetInt("letpop_virtual_level", 0), 8);
  EXPECT_EQ(engine::SettingsStore::Get().GetInt("global_coin", -1), 50);
  EXPECT_EQ(CountCalls("report(\"coins_skip_level\")", from), 1);
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  // The new level decides about the banner, not the closing dialog.
  EXPECT_GE(IndexOfCall("hideDialogAd", from), 0);
  EXPECT_EQ(CountCalls("showBanner", from), 0);
}

TEST_F(Dialogs, ShortOfCoinsTheCoinSkipIsGreyAndDeadButTheVideoSkipWorks) {
  SetCoins(150);
  game->level = 7;
  auto* d = Open<LetPopSkipDialog>("pf_LetPopSkipDialog");
  EXPECT_FALSE(d->m_BtnCoin->interactable);
  EXPECT_EQ(d->m_BtnCoin->GetComponent<engine::Graphic>()->material, "grey");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(d->m_BtnCoin->gameObject()));
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(global().Coin, 150);
  EXPECT_TRUE(game->starts.empty());
  EXPECT_EQ(CountCalls("report", from), 0);

  GameObject* video = Child(d, "Content/BtnVideo");
  ASSERT_TRUE(Tap(video));
  ASSERT_TRUE(Tap(video));  // within the guard: one request
  EXPECT_EQ(CountCalls("showVideoAd(\"skip\")", from), 1);
  EXPECT_TRUE(game->starts.empty());
  Run(0.6f);  // the host reports it watched
  ASSERT_EQ(game->starts.size(), 1u);
  EXPECT_EQ(game->starts[0].vLevel, 8);
  EXPECT_EQ(game->record->m_VirtualLevel, 8);
  EXPECT_EQ(engine::SettingsStore::Get().GetInt("letpop_virtual_level", 0), 8);
  EXPECT_EQ(global().Coin, 150);
  EXPECT_EQ(CountCalls("report(\"video_skip_level\")", from), 1);
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(CountCalls("showBanner", from), 0);
}

TEST_F(Dialogs, ClosingWithoutASkipBringsTheBannerBack) {
  auto* d = Open<LetPopSkipDialog>("pf_LetPopSkipDialog");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(Child(d, "Content/BtnClose")));
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  int hide = IndexOfCall("hideDialogAd", from), banner = IndexOfCall("showBanner", from);
  // IndexOfCall gives -1 for a missing call. With hide known to be 0 or more, the comparison below
  // also proves that showBanner was called.
  EXPECT_GE(hide, 0);
  EXPECT_GT(banner, hide);
  EXPECT_TRUE(game->starts.empty());
  // PlayBtnSound adds one entry per call, so the size is the number of clicks heard.
  EXPECT_EQ(game->btnSoundsUnderSwitch.size(), 1u);
}

// Replay asks for the refresh advert only when the host configured one.
struct Replay : Dialogs, ::testing::WithParamInterface<int> {
  // SetUp calls this while building the host, before GameData exists, so the parameter is in place
  // when the shell starts.
  std::vector<std::pair<std::string, std::string>> HostConfig() override {
    return {{"gameRefreshCPAds", std::to_string(GetParam())}};
  }
};

TEST_P(Replay, RestartsTheSameLevelWithTheSameSkin) {
  game->level = 12;
  game->skin = 4;
  auto* d = Open<LetPopPauseDialog>("pf_LetPopPauseDialog");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(Child(d, "Content/BtnReplay")));
  ASSERT_EQ(game->starts.size(), 1u);
  EXPECT_EQ(game->starts[0].vLevel, 12);
  EXPECT_EQ(game->starts[0].skinIdx, 4);
  EXPECT_EQ(CountCalls("report(\"refresh_game\")", from), 1);
  EXPECT_EQ(CountCalls("showSingleDialogAd", from), GetParam() > 0 ? 1 : 0);
  EXPECT_EQ(gd().WillShowSingleDialogAd, GetParam() > 0);
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  // The closing dialog leaves the banner to the level's start, which finds
  // the no-banner flag still set.
  EXPECT_EQ(CountCalls("showBanner", from), 0);
  EXPECT_EQ(gd().WillShowSingleDialogAd, GetParam() > 0);
}

// A video reward that arrives after its dialog was closed and another opened
// leaves the new one alone.
TEST_F(Dialogs, ALateSkipRewardClosesOnlyItsOwnDialog) {
  auto* skip = Open<LetPopSkipDialog>("pf_LetPopSkipDialog");
  ASSERT_TRUE(Tap(Child(skip, "Content/BtnVideo")));
  auto* pause = Open<LetPopPauseDialog>("pf_LetPopPauseDialog");
  engine::Ref<GameObject> pauseObj(pause->gameObject());
  Run(0.3f);  // the reward arrives with the pause dialog on top
  ASSERT_EQ(game->starts.size(), 1u);
  Run(kStep);
  EXPECT_TRUE(pauseObj);
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(DialogMgr::instance->TopDialog(), pauseObj.get());
}
INSTANTIATE_TEST_SUITE_P(RefreshAdverts, Replay, ::testing::Values(0, 1));

TEST_F(Dialogs, TheMazeReplaysWithANewSkinTheOthersKeepTheirs) {
  // Each row names a controller slot, a replay action and the skin expected. The lambdas capture
  // nothing, so they convert to plain function pointers, and they call Btn_Replay directly without
  // a dialog template or a tap.
  struct Case {
    LevelGameKey key;
    void (*replay)(GameObject*);
    int skin;
  } cases[] = {
      {LevelGameKey::Maze, [](GameObject* o) { o->AddComponent<MazePauseDialog>()->Btn_Replay(); }, -1},
      {LevelGameKey::HousePaint, [](GameObject* o) { o->AddComponent<HpPauseDialog>()->Btn_Replay(); }, 4},
      {LevelGameKey::Popcan, [](GameObject* o) { o->AddComponent<PopcanPauseDialog>()->Btn_Replay(); }, 4},
  };
  game->skin = 4;
  for (const Case& c : cases) {
    LevelGames::Set(c.key, game);
    game->starts.clear();
    GameObject* o = rt.CreateObject("Pause");
    c.replay(o);
    ASSERT_EQ(game->starts.size(), 1u);
    EXPECT_EQ(game->starts[0].skinIdx, c.skin);
    rt.Destroy(o);
    Run(kStep);
    // The controller's OnDestroy clears just the slot in its own key, LetsPop, so a slot filled by
    // hand has to be emptied by hand or it would keep a pointer to a dead controller.
    LevelGames::Clear(c.key, game);
  }
}

TEST_F(Dialogs, PauseContinueAndHome) {
  auto* d = Open<LetPopPauseDialog>("pf_LetPopPauseDialog");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(Child(d, "Content/BtnContinue")));
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  EXPECT_GT(IndexOfCall("showBanner", from), IndexOfCall("hideDialogAd", from));
  EXPECT_TRUE(game->starts.empty());

  d = Open<LetPopPauseDialog>("pf_LetPopPauseDialog");
  // Ref tests false once its object is destroyed, which a raw pointer could not show after the
  // scene change.
  engine::Ref<GameObject> dialog(d->gameObject());
  ASSERT_TRUE(Tap(Child(d, "Content/BtnHome")));
  Run(kStep);
  EXPECT_EQ(rt.sceneName(), "NewLaunch");
  // Closed before leaving: the dialog stack outlives the scene.
  EXPECT_FALSE(dialog);
  EXPECT_EQ(Open(), 0);
}

TEST_F(Dialogs, TheSwitchesShowTheStoredStateAndSetIt) {
  // The two switches start in opposite states, so a dialog that mixed them up would fail. They are
  // set before opening because the dialog shows what is stored at that time.
  global().SetSoundState(true);
  global().SetVibrateState(false);
  auto* d = Open<LetPopPauseDialog>("pf_LetPopPauseDialog");
  EXPECT_TRUE(d->m_TgSound->isOn);
  EXPECT_FALSE(d->m_ObjDisSoundImg->activeSelf());
  EXPECT_FALSE(d->m_TgVibrate->isOn);
  EXPECT_TRUE(d->m_ObjDisVibrateImg->activeSelf());
  EXPECT_EQ(game->musicUpdates, 0);  // opening changes nothing

  ASSERT_TRUE(Tap(d->m_TgSound->gameObject()));
  EXPECT_FALSE(global().SoundEnable());
  EXPECT_TRUE(d->m_ObjDisSoundImg->activeSelf());
  EXPECT_EQ(game->musicUpdates, 1);
  ASSERT_EQ(game->btnSoundsUnderSwitch.size(), 1u);
  EXPECT_TRUE(game->btnSoundsUnderSwitch[0]);  // the click sounds under the old switch

  ASSERT_TRUE(Tap(d->m_TgVibrate->gameObject()));
  EXPECT_TRUE(global().VibrateEnable());
  EXPECT_FALSE(d->m_ObjDisVibrateImg->activeSelf());
  // Vibration has no bearing on the music, so the count stays at 1.
  EXPECT_EQ(game->musicUpdates, 1);

  ASSERT_TRUE(Tap(d->m_TgSound->gameObject()));
  EXPECT_TRUE(global().SoundEnable());
  EXPECT_FALSE(d->m_ObjDisSoundImg->activeSelf());
  EXPECT_EQ(game->musicUpdates, 2);
  // Saved with the record's next save.
  EXPECT_EQ(engine::SettingsStore::Get().GetInt("global_vibrate", -1), -1);
  global().SaveData();
  // -1 is the fallback for a key that is not stored, so the check before the save saw no entry,
  // and 1 is the switch turned on above.
  EXPECT_EQ(engine::SettingsStore::Get().GetInt("global_vibrate", -1), 1);
}

TEST_F(Dialogs, TheCoinPickupGivesTwentyFiveOrNothing) {
  SetCoins(10);
  auto* d = Open<LetPopCoin3dDialog>("pf_LetPopCoin3dDialog");
  size_t from = host->calls().size();
  ASSERT_TRUE(Tap(Child(d, "Content/BtnFree")));
  // 10 + 25 = 35. Closing the second dialog further down must leave it there, not at 60.
  EXPECT_EQ(global().Coin, 35);
  EXPECT_EQ(game->coinSounds, 1);
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  EXPECT_GT(IndexOfCall("showBanner", from), IndexOfCall("hideDialogAd", from));

  d = Open<LetPopCoin3dDialog>("pf_LetPopCoin3dDialog");
  ASSERT_TRUE(Tap(Child(d, "Content/BtnClose")));
  Run(kStep);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(global().Coin, 35);
}

TEST_F(Dialogs, WithNoGameRunningTheButtonsOnlyLog) {
  // The controller took this slot in OnCreate. Clearing it leaves the object alive, so
  // game->starts can still be read.
  LevelGames::Clear(LevelGameKey::LetsPop, game);
  auto* d = Open<LetPopSkipDialog>("pf_LetPopSkipDialog");
  // More than the price of 200, so a shortage of coins cannot be the reason that nothing starts.
  SetCoins(300);
  d->Skip();
  EXPECT_TRUE(game->starts.empty());
  EXPECT_TRUE(engine::Log::Contains("common::LetPopSkipDialog: no game controller is running"));
}

// Popcan's screens are its own templates on the same kit.
TEST_F(Dialogs, PopcanHasItsOwnScreens) {
  // Moves the same controller from one slot to the other, so Popcan's screens can find it only
  // through their own slot.
  LevelGames::Clear(LevelGameKey::LetsPop, game);
  LevelGames::Set(LevelGameKey::Popcan, game);
  SetCoins(500);
  game->level = 40;
  auto* skip = Open<PopcanSkipDialog>("pf_PopcanSkipDialog");
  ASSERT_TRUE(Tap(skip->m_BtnCoin->gameObject()));
  ASSERT_EQ(game->starts.size(), 1u);
  EXPECT_EQ(game->starts[0].vLevel, 41);
  Run(kStep);
  auto* pause = Open<PopcanPauseDialog>("pf_PopcanPauseDialog");
  ASSERT_TRUE(Tap(Child(pause, "Content/BtnContinue")));
  auto* coin = Open<PopcanCoin3dDialog>("pf_PopcanCoin3dDialog");
  ASSERT_TRUE(Tap(Child(coin, "Content/BtnFree")));
  // 500 - 200 for the skip + 25 for the pickup = 325.
  EXPECT_EQ(global().Coin, 325);
  GameObject* win = ShowWin("pf_WinLayer");
  ASSERT_TRUE(win && win->GetComponent<PopcanWin>());
  Run(kStep);
  EXPECT_GE(IndexOfCall("report(\"pass_level_pelu\", \"41\")"), 0);
  // Needed for the same reason as in the maze test: OnDestroy would clear LetsPop's slot, not this
  // one.
  LevelGames::Clear(LevelGameKey::Popcan, game);
}
