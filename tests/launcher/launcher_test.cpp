// The launcher's tiles, toasts and downloads, on the real NewLaunch scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "../engine/assets_fixture.h"
#include "common/game_item.h"
#include "common/global_ps_data.h"
#include "launcher_fixture.h"

using namespace common;
using launcher_test::World;
using State = GameItem::State;

namespace {

TEST(GameItem, TheShownProgressEasesTowardTheLoadNeverBackAndJumpsFromNinetyPercent) {
  // A load that reports 0.5 at once: a fifth of the gap every frame.
  float shown = 0;
  // Each result is fed back in, so the gap shrinks: 0 + 0.5 / 5 = 0.1, then 0.1 + 0.4 / 5 = 0.18,
  // then 0.18 + 0.32 / 5 = 0.244.
  for (float expected : {0.1f, 0.18f, 0.244f, 0.2952f}) {
    shown = GameItem::EaseShownPercent(shown, 0.5f);
    EXPECT_NEAR(shown, expected, 1e-5f);
  }
  struct Case {
    float shown, progress, expected;
  } cases[] = {
      {0.3f, 0.2f, 0.3f},                           // behind the shown value: it stays
      {0.3f, 0.3f, 0.3f},   {0.2f, 0.9f, 0.9f},     // from 0.9 on the real value is shown
      {0.5f, 0.95f, 0.95f}, {0.97f, 0.92f, 0.92f},  // ... even below what was shown
      {0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GameItem::EaseShownPercent(c.shown, c.progress), c.expected, 1e-6f)
        << c.shown << " " << c.progress;
}

// A tile on its own: the cover and the download icon it drives.
struct Tile {
  // Declared first because the initialisers below create their objects from it, and members are
  // built in declaration order and destroyed in reverse.
  engine::Runtime rt;
  engine::GameObject* obj = rt.CreateObject("Tile");
  engine::GameObject* icon = rt.CreateObject("IcDownload", &obj->transform());
  engine::GameObject* cover = rt.CreateObject("Cover", &obj->transform());
  GameItem* item;
  engine::UiImage* img;
  // Wires by hand the two references the tile works through, so its states can be checked with no
  // scene loaded.
  Tile() {
    img = cover->AddComponent<engine::UiImage>();
    item = obj->AddComponent<GameItem>();
    item->m_imgDownloading.reset(img);
    item->m_ObjIcDownload.reset(icon);
  }
};

TEST(GameItem, EachStateShowsItsIconAndCoverAndWritingTheSameStateDoesNothing) {
  // percent is set before the state change and percentAfter is read after it. The cover's fill is
  // what is still to come, so 0.25 loaded leaves 0.75, while going to UnLoad also puts the percent
  // back to 0.
  struct Case {
    State state;
    float percent;
    bool icon, cover;
    float fill, percentAfter;
  } cases[] = {
      {State::Loading, 0.25f, false, true, 0.75f, 0.25f},
      {State::Loaded, 0.25f, false, false, 1.f, 0.25f},  // a hidden cover is left as it was
      {State::UnLoad, 0.4f, true, false, 1.f, 0.f},
  };
  for (const Case& c : cases) {
    Tile t;
    // The start state is written to the field directly and has to differ from the target, since
    // SetItemState ignores a value equal to the current one. Only the UnLoad case therefore starts
    // from Loaded.
    t.item->m_State = c.state == State::UnLoad ? State::Loaded : State::UnLoad;
    t.item->m_Percent = c.percent;
    t.item->SetItemState(c.state);
    EXPECT_EQ(t.icon->activeSelf(), c.icon) << int(c.state);
    EXPECT_EQ(t.cover->activeSelf(), c.cover) << int(c.state);
    EXPECT_NEAR(t.img->fillAmount, c.fill, 1e-6f) << int(c.state);
    EXPECT_FLOAT_EQ(t.item->m_Percent, c.percentAfter);
    // The same value again runs nothing: what was shown stays as it is.
    t.icon->SetActive(!c.icon);
    t.item->SetItemState(c.state);
    EXPECT_EQ(t.icon->activeSelf(), !c.icon);
  }
}

TEST(GameItem, TapsThatCannotStartAreRefusedWithTheirLogLines) {
  Tile t;
  // Log lines captured by earlier tests would otherwise satisfy the Contains checks below.
  engine::Log::ClearCapture();
  t.item->StartLoadGame("MazeGame", "", nullptr);
  EXPECT_TRUE(engine::Log::Contains("请填写  m_AnyResKey"));
  EXPECT_EQ(t.item->ItemState(), State::UnLoad);

  // From here on the key is not empty, so the refusal comes from the state alone. Setting the
  // field directly starts no load, and a routine count of 0 then shows that the tap started none
  // either.
  t.item->m_State = State::Loading;
  t.item->StartLoadGame("MazeGame", "any", nullptr);
  EXPECT_TRUE(engine::Log::Contains("...... 正在下载中 ......"));
  EXPECT_EQ(t.item->routineCount(), 0);

  // A Loaded tile may normally be opened; it is the jump already under way that turns this tap
  // away.
  t.item->m_State = State::Loaded;
  t.item->m_Jumping = true;
  t.item->StartLoadGame("MazeGame", "any", nullptr);
  EXPECT_TRUE(engine::Log::Contains("===正在跳转..."));
  EXPECT_EQ(t.item->routineCount(), 0);
}

// Serves bytes in small pieces with a pause before each, so a pack takes
// many frames to arrive.
void ServeSlowly(httplib::Server& svr, const std::string& file, std::vector<uint8_t> bytes, size_t piece) {
  // The handler runs after this function has returned, so it holds its own copy of the bytes and
  // the piece size.
  svr.Get("/" + file, [bytes, piece](const httplib::Request&, httplib::Response& res) {
    // The library calls the provider again and again with the offset reached and the length left,
    // until the full size has been sent.
    res.set_content_provider(bytes.size(), "application/octet-stream",
                             [bytes, piece](size_t offset, size_t length, httplib::DataSink& sink) {
                               // The pause is real time on the server's side, not frame time. A
                               // pack cut into twelfths takes at least 12 x 15 = 180 ms.
                               std::this_thread::sleep_for(std::chrono::milliseconds(15));
                               // The last piece may be shorter than the rest, and the smaller of
                               // the two lengths keeps the read inside the buffer.
                               sink.write(reinterpret_cast<const char*>(bytes.data()) + offset,
                                          std::min(piece, length));
                               return true;
                             });
  });
}

// The path is relative to the resource root, which World's constructor sets, so call this once a
// World exists. A missing pack fails the test but still returns an empty vector, so the caller
// runs on.
std::vector<uint8_t> BuiltPack(const std::string& file) {
  auto b = engine::Resources::ReadBytes("packs/" + file);
  EXPECT_TRUE(b) << file;
  return b ? *b : std::vector<uint8_t>{};
}

// Two launches share one data directory. The inner scopes matter: the first World must shut down
// and close the settings store before the second opens it.
TEST(Launcher, TheMazeTileDownloadsSlowlyWithRisingProgressThenOpensAndIsKnownOnTheNextLaunch) {
  std::string data = launcher_test::ScratchDir("maze");
  assets_test::Server server;
  {
    World w(data, true, server.url());
    auto pack = BuiltPack("maze.tar.gz");
    // The lower bound of 1 keeps the piece from being zero for a pack under 12 bytes, which would
    // never make progress.
    ServeSlowly(server.svr(), "maze.tar.gz", pack, std::max<size_t>(1, pack.size() / 12));
    // Frames here are not tied to real time and could run out before the server has sent anything.
    // With this set, each frame waits 2 ms while a worker is running.
    w.slowWorkers = true;
    w.Open();
    w.Seconds(1.6f);
    GameItem* maze = w.launcher()->m_ItemMaze.get();
    ASSERT_TRUE(maze);
    EXPECT_EQ(maze->ItemState(), State::UnLoad);
    EXPECT_TRUE(maze->m_ObjIcDownload->activeSelf());

    w.launcher()->Btn_Maze();
    std::vector<float> shown, fills;
    // The cap turns a stuck download into a failed scene check below instead of an endless loop.
    for (int i = 0; i < 2000 && w.rt.sceneName() == "NewLaunch"; ++i) {
      w.Frame();
      // The tile belongs to the launcher scene, so the pointer must not be read once a frame has
      // switched scenes.
      if (w.rt.sceneName() != "NewLaunch" || !w.launcher()) break;
      shown.push_back(maze->m_Percent);
      fills.push_back(maze->m_imgDownloading->fillAmount);
      if (maze->ItemState() == State::Loading) {
        EXPECT_FALSE(maze->m_ObjIcDownload->activeSelf());
        EXPECT_TRUE(maze->m_imgDownloading->gameObject()->activeSelf());
      }
    }
    EXPECT_EQ(w.rt.sceneName(), "MazeGame");
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // Sorted when read from last to first means never growing from first to last; equal neighbours
    // are allowed.
    EXPECT_TRUE(std::is_sorted(fills.rbegin(), fills.rend())) << "the cover only shrinks";
    std::vector<float> steps;
    // Keeps only new highs strictly between 0 and 1, so 0, 0.1, 0.1, 0.18, 1 counts as two steps.
    // A jump straight to the end would leave too few.
    for (float p : shown)
      if (p > 0 && p < 1 && (steps.empty() || p > steps.back())) steps.push_back(p);
    EXPECT_GE(steps.size(), 5u) << "the shown progress rose in only " << steps.size() << " steps";
    EXPECT_LT(fills.front(), 1.f + 1e-6f);
    EXPECT_EQ(engine::SettingsStore::Get().GetInt("global_maze_loaded", 0), 1);
    EXPECT_TRUE(engine::Log::Contains("res 下载完毕! spend:"));
    EXPECT_EQ(w.assets.downloadsStarted(), 1);
  }
  // With the server gone, the second launch can only get the pack from the cache.
  server.Stop();
  {
    // The next launch knows the game is on the device, and opens it from the cache.
    World w(data, true, server.url());
    w.Open();
    w.Seconds(1.6f);
    GameItem* maze = w.launcher()->m_ItemMaze.get();
    EXPECT_EQ(maze->ItemState(), State::Loaded);
    EXPECT_FALSE(maze->m_ObjIcDownload->activeSelf());
    EXPECT_FALSE(maze->m_imgDownloading->gameObject()->activeSelf());
    w.launcher()->Btn_Maze();
    w.Frames(3);
    EXPECT_EQ(w.rt.sceneName(), "MazeGame");
    EXPECT_EQ(w.assets.downloadsStarted(), 0);
  }
  std::filesystem::remove_all(data);
}

TEST(Launcher, ASlowSwitchShowsTheCoverOnlyAfterASeventhOfASecondAndAQuickOneNever) {
  std::string data = launcher_test::ScratchDir("switch");
  assets_test::Server server;
  {
    // Marked as fetched, but the content cache was emptied: the switch fetches again.
    World w(data, true, server.url());
    // Written after World has opened the store and before the scene loads, so the tile comes up as
    // Loaded although the scratch cache is empty.
    engine::SettingsStore::Get().SetInt("global_maze_loaded", 1);
    auto pack = BuiltPack("maze.tar.gz");
    ServeSlowly(server.svr(), "maze.tar.gz", pack, std::max<size_t>(1, pack.size() / 12));
    w.slowWorkers = true;
    w.Open();
    w.Seconds(1.6f);
    GameItem* maze = w.launcher()->m_ItemMaze.get();
    ASSERT_EQ(maze->ItemState(), State::Loaded);
    w.launcher()->Btn_Maze();
    EXPECT_TRUE(maze->m_Jumping);
    // Frames are counted from 1 after the tap. A cover that never shows leaves firstCover at -1,
    // which fails the lower bound below.
    int frame = 0, firstCover = -1;
    while (w.rt.sceneName() == "NewLaunch" && frame < 2000) {
      w.Frame();
      ++frame;
      if (w.rt.sceneName() != "NewLaunch") break;
      if (firstCover < 0 && maze->m_imgDownloading->gameObject()->activeSelf()) firstCover = frame;
      EXPECT_FALSE(maze->m_ObjIcDownload->activeSelf());
    }
    EXPECT_EQ(w.rt.sceneName(), "MazeGame");
    // The launcher must still be up past frame 11, the last one allowed for the cover, for the
    // range below to mean anything.
    EXPECT_GE(frame, 12) << "the load was too quick to tell";
    // 0.15 s is 9 frames; the cover shows from the frame after the flag is set.
    EXPECT_GE(firstCover, 9);
    EXPECT_LE(firstCover, 11);
  }
  server.Stop();
  {
    // The first launch filled the cache, so this switch ends within 5 frames, well before the 9
    // that bring up the cover.
    World w(data, true, server.url());
    w.Open();
    w.Seconds(1.6f);
    GameItem* maze = w.launcher()->m_ItemMaze.get();
    w.launcher()->Btn_Maze();
    for (int i = 0; i < 5 && w.rt.sceneName() == "NewLaunch"; ++i) {
      EXPECT_FALSE(maze->m_imgDownloading->gameObject()->activeSelf());
      w.Frame();
    }
    EXPECT_EQ(w.rt.sceneName(), "MazeGame");
  }
  std::filesystem::remove_all(data);
}

TEST(ToastMgr, ASecondTipReplacesTheFirstAtOnceAndHidesOnItsOwnTime) {
  std::string data = launcher_test::ScratchDir("tip");
  {
    World w(data);
    w.Open();
    w.Frames(2);
    ToastMgr* t = w.toasts();
    ASSERT_TRUE(t);
    engine::GameObject* bg = t->m_BgTransform.get();
    EXPECT_FALSE(bg->activeSelf());
    t->Tip("第一条");
    w.Seconds(0.2f);
    EXPECT_GT(bg->transform().anchoredPosition.y, -300.f);
    // Sent while the first tip is still rising, so position and scale must go back to their start
    // values at once.
    t->Tip("第二条");
    EXPECT_EQ(t->m_LbMsg->text, "第二条");
    EXPECT_EQ(bg->transform().anchoredPosition, (engine::Vec2{0, -300}));
    EXPECT_EQ(bg->transform().localScale(), (engine::Vec3{0, 0, 1}));
    EXPECT_TRUE(t->bAniming);
    w.Seconds(0.5f);
    EXPECT_NEAR(bg->transform().anchoredPosition.y, -220.f, 0.01f);
    EXPECT_NEAR(bg->transform().localScale().x, 1.f, 1e-4f);
    // The first toast's end step (due 1.1 s after it, 0.9 s after the second) never runs.
    w.Seconds(0.5f);
    EXPECT_TRUE(bg->activeSelf());
    w.Seconds(0.05f);
    EXPECT_TRUE(bg->activeSelf());
    // 30 + 30 + 3 + 6 = 69 frames, or 1.15 s after the second tip, just past its own end at 1.1 s.
    w.Seconds(0.1f);
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_FALSE(t->bAniming);
  }
  std::filesystem::remove_all(data);
}

TEST(ToastMgr, CoinToastsStackAndEachGoesAPointOneSecondAfterItCame) {
  std::string data = launcher_test::ScratchDir("coins");
  {
    World w(data);
    w.Open();
    w.Frames(2);
    ToastMgr* t = w.toasts();
    // Counts live toasts only: one that is already destroyed is skipped even if it is still listed
    // as a child.
    auto count = [&] {
      int n = 0;
      for (engine::Transform* c : t->transform().children())
        n += c->gameObject()->name == "CoinToast" && !c->gameObject()->destroyed();
      return n;
    };
    t->CoinToast(100);
    engine::Transform* first = t->transform().Find("CoinToast");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Find("txt")->gameObject()->GetComponent<engine::Text>()->text, "+100");
    EXPECT_EQ(first->anchoredPosition, (engine::Vec2{0, -161}));
    // The toasts come at 0, 0.3 and 0.6 s and are due to go at 1.1, 1.4 and 1.7 s. The counts
    // below are taken at 1.05, 1.15, 1.45 and 1.75 s.
    w.Seconds(0.3f);
    t->CoinToast(150);
    w.Seconds(0.3f);
    t->CoinToast(200);
    EXPECT_EQ(count(), 3);
    w.Seconds(0.45f);  // 1.05 s after the first
    EXPECT_EQ(count(), 3);
    w.Seconds(0.1f);
    EXPECT_EQ(count(), 2);
    w.Seconds(0.3f);
    EXPECT_EQ(count(), 1);
    w.Seconds(0.3f);
    EXPECT_EQ(count(), 0);
  }
  std::filesystem::remove_all(data);
}

TEST(Launcher, OnASmallphoneTheTitleMovesDownAndTheLoadingOverlayIsTheToastLayers) {
  std::string data = launcher_test::ScratchDir("title");
  {
    World w(data);
    // Must be set before the scene opens, as it replaces the 450 x 800 that World sets. That
    // default is the small phone of the second half, where the title sits 90 lower.
    w.rt.input.screenSize = {1080, 2400};  // a tall phone: the title keeps its place
    w.Open();
    w.Frames(2);
    EXPECT_FALSE(GameData::instance->Smallphone);
    EXPECT_EQ(w.launcher()->m_tTitle->transform().anchoredPosition, (engine::Vec2{0, 380}));
    GameData::ShowLoading();
    EXPECT_TRUE(w.toasts()->m_ObjLoading->activeSelf());
    GameData::HideLoading();
    EXPECT_FALSE(w.toasts()->m_ObjLoading->activeSelf());
  }
  {
    World w(data);
    w.Open();
    w.Frames(2);
    EXPECT_TRUE(GameData::instance->Smallphone);
    EXPECT_EQ(w.launcher()->m_tTitle->transform().anchoredPosition, (engine::Vec2{0, 290}));
  }
  std::filesystem::remove_all(data);
}

}  // namespace

namespace {

TEST(CommonSoundMgr, TheButtonSoundPlaysOnlyWhileTheSoundSwitchIsOn) {
  std::string data = launcher_test::ScratchDir("sound");
  {
    World w(data);
    w.Open();
    w.Frames(2);
    CommonSoundMgr* s = w.launcher()->m_SoundMgr.get();
    ASSERT_TRUE(s);
    // Without a clip nothing could play, and the silence checked at the end would prove nothing.
    ASSERT_TRUE(s->m_FxBtn) << "the click sound resolves by key";
    w.launcher()->CommonBtnSound();
    EXPECT_TRUE(s->m_SoundPlayer->isPlaying());
    // The click has to run out first, so that the last check cannot be seeing a sound started
    // before the switch went off.
    w.Seconds(0.5f);
    EXPECT_FALSE(s->m_SoundPlayer->isPlaying());
    GameData::GlobalData()->SetSoundState(false);
    s->CommonCoinSound();
    w.launcher()->CommonBtnSound();
    EXPECT_FALSE(s->m_SoundPlayer->isPlaying());
  }
  std::filesystem::remove_all(data);
}

}  // namespace
