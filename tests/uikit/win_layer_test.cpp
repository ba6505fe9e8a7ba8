// The multiplier needle and the win layer, driven through the stand-in game.
#include "uikit/level_kit_fixture.h"

#include <cmath>

#include "common/img_arrow.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

using namespace common;
using namespace kit_test;
using engine::GameObject;

TEST(ImgArrow, ZonesWithTheirBoundaries) {
  const std::pair<float, int> cases[] = {
      {0, 5},  {12, 5},      {-12, 5},  {12.01f, 3}, {13, 3},   {-13, 3}, {24, 3},
      {-24, 3}, {24.01f, 2}, {-30, 2},  {36, 2},     {-36, 2},
  };
  for (auto [angle, times] : cases) EXPECT_EQ(ImgArrow::TimesAt(angle), times) << angle;
}

TEST(ImgArrow, SwingsFromTheLeftEndAndTurnsBackAtEitherEnd) {
  engine::Runtime rt;
  GameObject* o = rt.CreateObject("Arrow");
  auto* a = o->AddComponent<ImgArrow>();
  rt.Frame(0);  // starts: at -36, moving towards +36 at 80 degrees a second
  EXPECT_FLOAT_EQ(a->m_rz, -36);
  struct Step {
    float dt, angle, speed;
  } steps[] = {
      {0.45f, 0, 80},      // half a sweep
      {0.45f, 36, 80},     // lands on the end exactly: no turn yet
      {0.05f, 36, -80},    // past it: held at the end, turned
      {0.5f, -4, -80},
      {0.5f, -36, 80},     // past the other end
      {0.2f, -20, 80},
  };
  for (const Step& s : steps) {
    a->Swing(s.dt);
    EXPECT_NEAR(a->m_rz, s.angle, 1e-3) << "after " << s.dt;
    EXPECT_FLOAT_EQ(a->m_Speed, s.speed);
    EXPECT_NEAR(std::remainder(o->transform().localEulerAngles().z - s.angle, 360.f), 0, 1e-3);
  }
  // Stopped, frames leave it where it is and the stop gives that zone.
  EXPECT_EQ(a->Stop(), 3);
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  EXPECT_NEAR(a->m_rz, -20, 1e-3);
  EXPECT_TRUE(a->Stoped());
}

using WinLayer = KitFixture;

TEST_F(WinLayer, StartCountsTheWinSavesBothRecordsAndReportsTheLevel) {
  game->level = 7;
  global().PassedLevel = 4;
  SetCoins(100);
  gd().CompleteLevelCount = 2;
  size_t before = host->calls().size();
  GameObject* win = ShowWin();
  ASSERT_TRUE(win);
  // Counted when created, before the first frame.
  EXPECT_EQ(gd().MapCoinCounter, 1);
  EXPECT_EQ(gd().CompleteLevelCount, 3);
  EXPECT_EQ(gd().NextLevelAdCounter, 1);
  auto* w = win->GetComponent<LetPopWin>();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->m_CoinAnim->gameObject()->activeSelf());
  EXPECT_EQ(w->m_tContent->localScale().x, 0);
  Run(kStep);

  EXPECT_EQ(global().PassedLevel, 5);
  EXPECT_EQ(game->record->m_VirtualLevel, 8);
  auto& store = engine::SettingsStore::Get();
  EXPECT_EQ(store.GetInt("letpop_virtual_level", -1), 8);
  EXPECT_EQ(store.GetInt("global_passedlevel", -1), 5);
  EXPECT_FALSE(store.HasPendingChanges());  // saved and flushed
  int report = IndexOfCall("report(\"pass_level_vebo\", \"7\")", before);
  int dialogAd = IndexOfCall("showDialogAd", before);
  int passCount = IndexOfCall("logPassLevelCount", before);
  EXPECT_GE(report, 0);
  EXPECT_GT(dialogAd, report);
  EXPECT_GT(passCount, dialogAd);
  EXPECT_EQ(w->m_lbAwardCoin->text, "+30");
  EXPECT_EQ(w->m_lbCoin->text, "100");
  EXPECT_TRUE(game->cached.empty());  // LetsPop loads levels from files

  // The panel pops in; the extra coins follow the needle's zone.
  Run(0.35f);
  EXPECT_NEAR(w->m_tContent->localScale().x, 1, 1e-4);
  for (float angle : {-30.f, -18.f, 0.f}) {
    w->m_ImgArrow->m_rz = angle;
    w->m_ImgArrow->m_Speed = 0;
    Run(kStep);
    EXPECT_EQ(w->m_lbExtraCoin->text, "+" + std::to_string(ImgArrow::TimesAt(angle) * 30)) << angle;
  }

  // Leaving the layer hides the dialog advert.
  size_t n = host->calls().size();
  rt.Destroy(win);
  Run(kStep);
  EXPECT_GE(IndexOfCall("hideDialogAd", n), 0);
}

TEST_F(WinLayer, TheVideoStopsTheNeedleAndMultipliesTheAward) {
  const std::pair<float, int> cases[] = {{13, 120}, {12, 180}, {-30, 90}};
  for (auto [angle, award] : cases) {
    size_t from = host->calls().size();
    GameObject* win = ShowWin();
    auto* w = win->GetComponent<LetPopWin>();
    Run(0.4f);
    w->m_ImgArrow->m_rz = angle;
    w->m_ImgArrow->m_Speed = 0;  // held there while the video plays
    ASSERT_TRUE(Tap(w->m_BtnAdTime->gameObject()));
    EXPECT_EQ(CountCalls("showVideoAd(\"commin_win\")", from), 1);
    EXPECT_FALSE(w->m_ImgArrow->Stoped());  // not before the host says the video was watched
    Run(0.6f);
    EXPECT_TRUE(w->m_ImgArrow->Stoped()) << angle;
    EXPECT_EQ(w->CalAwardCoin(), award) << angle;
    EXPECT_EQ(w->m_lbAwardCoin->text, "+" + std::to_string(award));
    EXPECT_FALSE(w->m_BtnAdTime->gameObject()->activeSelf());
    EXPECT_TRUE(engine::Log::Contains("停在了 " + std::to_string(award / 30 - 1) + " 倍."));
    EXPECT_EQ(CountCalls("report(\"video_coins\")", from), 1);
    rt.Destroy(win);
    Run(kStep);
  }
}

TEST_F(WinLayer, AVideoRequestIgnoresTapsForAFractionOfASecondAndAClosedVideoGivesNothing) {
  host->videosComplete = false;
  GameObject* win = ShowWin();
  auto* w = win->GetComponent<LetPopWin>();
  Run(0.4f);
  GameObject* btn = w->m_BtnAdTime->gameObject();
  ASSERT_TRUE(Tap(btn));
  Run(0.3f);
  ASSERT_TRUE(Tap(btn));  // 0.33 s after the first: ignored
  EXPECT_EQ(CountCalls("showVideoAd"), 1);
  EXPECT_EQ(game->btnSoundsUnderSwitch.size(), 2u);  // every tap clicks
  Run(0.5f);
  EXPECT_FALSE(w->m_ImgArrow->Stoped());  // the video was closed early
  EXPECT_EQ(w->m_AdTime, 0);
  EXPECT_EQ(w->m_lbAwardCoin->text, "+30");
  ASSERT_TRUE(Tap(btn));  // past the guard: a new request
  EXPECT_EQ(CountCalls("showVideoAd"), 2);
}

TEST_F(WinLayer, NextAddsTheCoinsOnceCountsThemUpAndStartsTheSavedLevel) {
  SetCoins(100);
  game->level = 7;
  GameObject* win = ShowWin();
  auto* w = win->GetComponent<LetPopWin>();
  Run(0.4f);
  engine::Ref<GameObject> layer(win);
  GameObject* next = w->m_ObjBtnNext;
  auto nextRect = engine::ui::ScreenRect(next);
  ASSERT_TRUE(nextRect);
  ASSERT_TRUE(Tap(next));
  EXPECT_EQ(global().Coin, 130);
  EXPECT_FALSE(next->activeSelf());
  EXPECT_TRUE(w->m_Animing);
  EXPECT_EQ(game->coinSounds, 1);
  w->Btn_Next();  // a second press while counting
  EXPECT_EQ(global().Coin, 130);
  EXPECT_TRUE(w->m_CoinAnim->gameObject()->activeSelf());
  Run(0.75f);
  int shown = std::stoi(w->m_lbCoin->text);
  EXPECT_GT(shown, 100);
  EXPECT_LT(shown, 130);
  w->Btn_Home();  // ignored while counting
  Run(kStep);
  EXPECT_NE(rt.sceneName(), "NewLaunch");

  Run(1.0f);  // the last coin lands 1.38 s after the press
  ASSERT_EQ(game->starts.size(), 1u);
  EXPECT_EQ(game->starts[0].vLevel, 8);
  EXPECT_EQ(game->starts[0].skinIdx, -1);
  EXPECT_FALSE(layer);  // the next level's start removed the layer
  EXPECT_EQ(global().Coin, 130);
  EXPECT_EQ(CountCalls("showNextLevelAd"), 0);  // no advert values: never
}

TEST_F(WinLayer, HomeLeavesWithoutTheCoins) {
  SetCoins(100);
  GameObject* win = ShowWin();
  auto* w = win->GetComponent<LetPopWin>();
  Run(0.4f);
  ASSERT_TRUE(Tap(win->transform().Find("TopBar/BtnHome")->gameObject()));
  Run(kStep);
  EXPECT_EQ(rt.sceneName(), "NewLaunch");
  EXPECT_EQ(global().Coin, 100);
  (void)w;
}

TEST_F(WinLayer, OnSmallPhonesTheNextButtonSitsHigher) {
  for (bool small : {false, true}) {
    gd().Smallphone = small;
    GameObject* win = ShowWin();
    auto* w = win->GetComponent<LetPopWin>();
    float before = w->m_ObjBtnNext->transform().anchoredPosition.y;
    Run(kStep);
    EXPECT_FLOAT_EQ(w->m_ObjBtnNext->transform().anchoredPosition.y - before, small ? 40.f : 0.f);
    rt.Destroy(win);
    Run(kStep);
  }
}

// Next-level adverts: from the third level won on, every second one.
struct NextLevelAd : KitFixture {
  std::vector<std::pair<std::string, std::string>> HostConfig() override {
    return {{"nextLevelCPAdsStart", "3"}, {"nextLevelCPAds", "2"}};
  }
};

TEST_F(NextLevelAd, ShownWhenGameDataSaysSoAndBeforeTheNextLevelStarts) {
  ASSERT_EQ(gd().m_NextLevelCPAds, 2);
  struct Case {
    int completedBefore, counterBefore;
    bool seenBefore;  // an advert was shown earlier in the run
    bool shown;
  } cases[] = {
      {1, 0, false, false},  // third win not reached yet
      {2, 0, false, true},   // third win, counter 1: (1 - 1) % 2 == 0
      {5, 0, true, false},   // the first win after an advert
      {5, 1, true, true},    // the second
  };
  for (const Case& c : cases) {
    gd().CompleteLevelCount = c.completedBefore;
    gd().NextLevelAdCounter = c.counterBefore;
    gd().NextLevelAdSeen = c.seenBefore;
    size_t from = host->calls().size();
    size_t startsBefore = game->starts.size();
    GameObject* win = ShowWin();
    auto* w = win->GetComponent<LetPopWin>();
    Run(0.4f);
    w->Btn_Next();
    Run(1.5f);
    ASSERT_EQ(game->starts.size(), startsBefore + 1);
    int ad = IndexOfCall("showNextLevelAd", from);
    EXPECT_EQ(ad >= 0, c.shown) << c.completedBefore << "/" << c.counterBefore;
    if (c.shown) {
      EXPECT_LT(static_cast<size_t>(ad), game->starts.back().hostCallsBefore);
      EXPECT_EQ(gd().NextLevelAdCounter, 0);
      EXPECT_TRUE(engine::Log::Contains("播放 <过关开屏>"));
    } else {
      EXPECT_EQ(gd().NextLevelAdCounter, c.counterBefore + 1);
    }
  }
}

// Each game's member of the kit, placed on a bare object (none of its
// screen parts): its award, its report key and whether it loads the next
// level ahead.
template <class Win>
std::function<int()> AddWin(GameObject* o, int multiplier) {
  auto* w = o->AddComponent<Win>();
  w->m_AdTime = multiplier;
  return [w] { return w->CalAwardCoin(); };
}

TEST_F(WinLayer, EachGamesWinLayerHasItsOwnAwardReportAndLookAhead) {
  struct Case {
    LevelGameKey key;
    std::function<int()> (*add)(GameObject*, int);
    const char* report;
    int bonus, multiplier, award, level;
    std::vector<int> cached;
  } cases[] = {
      {LevelGameKey::LetsPop, &AddWin<LetPopWin>, "pass_level_vebo", 0, 3, 120, 5, {}},
      {LevelGameKey::Popcan, &AddWin<PopcanWin>, "pass_level_pelu", 0, 5, 180, 605, {}},
      {LevelGameKey::HousePaint, &AddWin<HpWin>, "pass_level_mano", 0, 2, 90, 99, {100}},
      {LevelGameKey::HousePaint, &AddWin<HpWin>, "pass_level_mano", 0, 0, 30, 100, {1}},
      {LevelGameKey::HousePaint, &AddWin<HpWin>, "pass_level_mano", 0, 0, 30, 199, {100}},
      // The maze adds its stage's coins to 20 + 20 m.
      {LevelGameKey::Maze, &AddWin<MazeWin>, "pass_level_kiru", 7, 3, 20 + 60 + 7, 250, {51}},
  };
  LevelGames::Clear(LevelGameKey::LetsPop, game);
  for (const Case& c : cases) {
    LevelGames::Set(c.key, game);
    game->level = c.level;
    game->bonus = c.bonus;
    game->cached.clear();
    size_t from = host->calls().size();
    GameObject* o = rt.CreateObject("Win", &game->transform());
    std::function<int()> award = c.add(o, c.multiplier);
    Run(kStep);
    EXPECT_EQ(award(), c.award) << c.report;
    std::string report = "report(\"" + std::string(c.report) + "\", \"" + std::to_string(c.level) + "\")";
    EXPECT_EQ(CountCalls(report, from), 1);
    EXPECT_EQ(game->cached, c.cached) << c.report << " " << c.level;
    rt.Destroy(o);
    Run(kStep);
    LevelGames::Clear(c.key, game);
  }
}

// On a 450 x 800 screen the multiplier labels of both win layers stand
// apart, and the header strip under the win layer's home button and coins
// covers the level screen's own top buttons (they reach 200 design pixels
// down from the top).
TEST_F(WinLayer, MultiplierLabelsStandApartAndTheHeaderCoversTheLevelScreensButtons) {
  rt.input.screenSize = {450, 800};
  for (const char* key : {"pf_LetPopWin", "pf_WinLayer"}) {
    GameObject* win = ShowWin(key);
    ASSERT_TRUE(win) << key;
    Run(0.4f);  // popped in
    std::vector<engine::Rect> drawn;
    for (int i = 0; i < 5; ++i) {
      engine::Transform* t = win->transform().Find("Content/Dial/Lb" + std::to_string(i));
      ASSERT_TRUE(t) << key << " Lb" << i;
      auto box = engine::ui::ScreenRect(t->gameObject());
      auto* text = t->gameObject()->GetComponent<engine::Text>();
      ASSERT_TRUE(box && text);
      float scale = 450.f / 720.f;
      engine::Vec2 e = text->PreferredSize() * scale;
      engine::Vec2 c = box->center();
      drawn.push_back({c.x - e.x / 2, c.y - e.y / 2, e.x, e.y});
    }
    for (size_t i = 0; i < drawn.size(); ++i)
      for (size_t j = i + 1; j < drawn.size(); ++j) {
        const engine::Rect &a = drawn[i], &b = drawn[j];
        bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << key << ": Lb" << i << " and Lb" << j << " overlap";
      }
    engine::Transform* bar = win->transform().Find("HeaderBar");
    engine::Transform* btnHome = win->transform().Find("TopBar/BtnHome");
    ASSERT_TRUE(bar && btnHome) << key;
    auto header = engine::ui::ScreenRect(bar->gameObject());
    auto home = engine::ui::ScreenRect(btnHome->gameObject());
    ASSERT_TRUE(header && home);
    EXPECT_NEAR(header->y + header->h, 800, 1);  // from the top edge
    EXPECT_LE(header->y, 800 - 200 * 450.f / 720.f + 1);
    EXPECT_GE(home->y, header->y);
    EXPECT_FLOAT_EQ(bar->gameObject()->GetComponent<engine::Graphic>()->color.a, 1);
    rt.Destroy(win);
    Run(kStep);
  }
}
