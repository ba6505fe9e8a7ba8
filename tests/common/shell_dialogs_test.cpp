// The sign-in, free-coin and settings dialogs, built from their real
// templates, with the wall clock set by the test.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "common/coin_dialog.h"
#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_materials.h"
#include "common/global_ps_data.h"
#include "common/my_data_utils.h"
#include "common/my_utils.h"
#include "common/setting_dialog.h"
#include "common/sign_dialog.h"
#include "engine/assets/resources.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

using namespace common;
using engine::GameObject;

namespace {

// A local date and time as the wall clock's instant.
std::chrono::system_clock::time_point Local(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // A negative value lets mktime work out whether summer time applies, so the hour isn't shifted
  // on dates that have it.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Keeps the names of the messages a dialog sends, in order, and drops their arguments, so a test
// can compare the whole sequence.
struct RecordingHost : IHost {
  std::vector<std::string> msgs;
  void Call(const std::string& msg, const std::any&) override { msgs.push_back(msg); }
};

// Builds the shell as the dialogs expect it. The order within a test matters: seed the settings,
// attach a host if videos are needed, call MakeShell, then Open a dialog. The store is open from
// SetUp on, so values can be seeded before GlobalPsData reads them.
struct Dialogs : ::testing::Test {
  std::filesystem::path dir;
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::HostBridge bridge;
  engine::DesktopHost* desktop = nullptr;
  RecordingHost host;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("pastime-dialogs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::SettingsStore::Open(dir);
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    // The clock is fixed, so running frames never changes the day; a test that needs another date
    // sets it itself.
    rt.clock.SetFixed(Local(2026, 3, 10, 12, 0));
    rt.AddSystem(&bridge);
    engine::Log::ClearCapture();
  }
  void TearDown() override {
    // The runtime goes first, while the store, the host bridge and the asset roots its objects use
    // are still in place.
    rt.Shutdown();
    GameData::instance = nullptr;
    engine::SettingsStore::Close();
    std::filesystem::remove_all(dir);
    engine::Resources::SetRoot("");
    engine::RenderAssets::SetRoot("");
  }
  // The desktop host answers videos after `delay` seconds, or never.
  void UseHost(bool videosComplete, float delay = 0.5f) {
    auto h = std::make_unique<engine::DesktopHost>();
    h->videosComplete = videosComplete;
    h->videoDelay = delay;
    // Stays null in tests that don't call this, so VideoRequests may be used only after it. Call
    // it before MakeShell, whose frame runs the start-up that reads host values.
    desktop = h.get();
    bridge.Attach(std::move(h));
  }
  void MakeShell() {
    // GameData, its saved record and the materials must all exist before one of them starts.
    rt.buildDepth++;
    GameObject* o = rt.CreateObject("GameData");
    o->AddComponent<GameData>();
    o->AddComponent<GlobalPsData>();
    o->AddComponent<GlobalMaterials>();
    rt.buildDepth--;
    rt.Activate(o);
    auto mgr = Parse("templates/pf_DialogMgr.json");
    mgr->Instantiate(rt);
    // Runs the components' Start, which comes with the first frame after activation.
    rt.Frame(1.f / 60);
  }
  std::shared_ptr<engine::Template> Parse(const std::string& path) {
    auto text = engine::Resources::ReadText(path);
    EXPECT_TRUE(text) << path;
    std::string err;
    // A missing file is parsed as an empty text, so it ends in a reported failure and the empty
    // optional is not read.
    auto t = engine::Template::Parse(text ? *text : "", path, &err);
    EXPECT_TRUE(t) << err;
    return t;
  }
  template <class D>
  D* Open(const std::string& name) {
    GameObject* d = DialogMgr::instance->ShowDialog(*Parse("templates/" + name + ".json"));
    EXPECT_TRUE(d) << name;
    D* dlg = d ? d->GetComponent<D>() : nullptr;
    // Set before frames run, so that no message the dialog sends while opening is lost.
    if (dlg) dlg->SetHost(&host);
    // 24 frames, longer than the 0.3 s pop-in, so the content has settled at full scale.
    Run(0.4f);
    return dlg;
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) rt.Frame(1.f / 60);
  }
  GlobalPsData* G() { return GameData::GlobalData(); }
  int VideoRequests() const {
    int n = 0;
    // rfind from position 0 matches only at the very start, so this is a prefix test; each match
    // adds 1.
    for (auto& c : desktop->calls()) n += c.rfind("showVideoAd", 0) == 0;
    return n;
  }
};

// Writes the seven days as one letter each, G for taken, C for today's and U for still to come, so
// the table below can be read at a glance.
std::string Looks(int total, bool canSign) {
  std::string s;
  for (int d = 0; d < 7; ++d) {
    auto l = SignDialog::LookOf(d, total, canSign);
    s += l == SignDialog::DayLook::Getted ? 'G' : l == SignDialog::DayLook::Cur ? 'C' : 'U';
  }
  return s;
}

// The count of sign-ins is taken in weeks of seven: 15 is two full weeks and one day, so only the
// first day is taken. A count of 7 is the special case, as it shows a full week until the next
// sign-in is allowed and an empty one after that.
TEST(SignDays, TheStripFollowsTheCountOfSignIns) {
  struct Case {
    int total;
    bool canSign;
    const char* looks;
  } cases[] = {
      {0, true, "CUUUUUU"},                          // never signed
      {1, false, "GUUUUUU"},                         // signed day 1 today
      {3, true, "GGGCUUU"},   {6, true, "GGGGGGC"},  // the last day of the week
      {7, false, "GGGGGGG"},                         // the week finished today
      {7, true, "CUUUUUU"},                          // the eighth sign-in starts over
      {15, false, "GUUUUUU"},
  };
  for (auto& c : cases) EXPECT_EQ(Looks(c.total, c.canSign), c.looks) << c.total << " " << c.canSign;
}

TEST_F(Dialogs, TheFirstSignInPaysDayOneSavesAndTheSameDayShowsItTaken) {
  MakeShell();
  auto* sign = Open<SignDialog>("pf_SignDialog");
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->m_SignIndex, 0);
  EXPECT_FLOAT_EQ(sign->m_tContent->localScale().x, 1.f);  // popped in
  EXPECT_EQ(sign->m_DayItems[0]->sprite.key, "panel_orange");
  EXPECT_EQ(sign->m_DayItems[1]->sprite.key, "panel_blue");
  EXPECT_TRUE(sign->m_btnSign->interactable);
  EXPECT_EQ(sign->m_btnSign->target()->material, "");

  sign->Btn_Sign();
  Run(0.1f);
  EXPECT_EQ(GameData::Coin(), 100);
  EXPECT_EQ(G()->TotalSignCount, 1);
  // Read from the store with no pause in between, so signing saves by itself and doesn't wait for
  // the app to go to the background.
  EXPECT_EQ(engine::SettingsStore::Get().GetInt(GlobalPsData::Pref_Total_SignCount), 1);
  EXPECT_EQ(engine::SettingsStore::Get().GetInt(GlobalPsData::Pref_Coin), 100);
  EXPECT_EQ(DialogMgr::instance->DialogCount(), 0);
  EXPECT_EQ(host.msgs, (std::vector<std::string>{"btn_sound", "check_signtip"}));
  EXPECT_FALSE(MyUtils::CanSign());

  sign = Open<SignDialog>("pf_SignDialog");
  // -1 means there is no day to sign, which also disables the button and turns it grey.
  EXPECT_EQ(sign->m_SignIndex, -1);
  EXPECT_FALSE(sign->m_btnSign->interactable);
  EXPECT_EQ(sign->m_btnSign->target()->material, GlobalMaterials::Get()->m_MtUIGray);
  EXPECT_EQ(sign->m_DayItems[0]->sprite.key, "panel_grey");
  EXPECT_FALSE(sign->m_DayItems[0]->transform().Find("Reward")->gameObject()->activeSelf());
  auto* day2 = sign->m_DayItems[1]->transform().Find("Reward")->gameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(day2->text, "150");
  // Calls the handler directly, past the disabled button, so the handler has to refuse a second
  // sign-in on its own.
  sign->Btn_Sign();  // spent: pays nothing
  EXPECT_EQ(GameData::Coin(), 100);
}

TEST_F(Dialogs, SigningAtMidnightsEdgeOpensTheNextDayAndTheEighthStartsOver) {
  // Six earlier sign-ins make this the seventh day, index 6. It must be written before MakeShell,
  // as the record loads its values when it is created.
  engine::SettingsStore::Get().SetInt(GlobalPsData::Pref_Total_SignCount, 6);
  rt.clock.SetFixed(Local(2026, 2, 28, 23, 59));
  MakeShell();
  auto* sign = Open<SignDialog>("pf_SignDialog");
  EXPECT_EQ(sign->m_SignIndex, 6);
  sign->Btn_Sign();
  Run(0.1f);
  EXPECT_EQ(GameData::Coin(), 400);
  sign = Open<SignDialog>("pf_SignDialog");
  EXPECT_EQ(sign->m_DayItems[6]->sprite.key, "panel_grey");  // the whole week taken
  sign->Btn_Close();
  Run(0.1f);

  rt.clock.SetFixed(Local(2026, 3, 1, 0, 1));  // a new month, two minutes later
  EXPECT_TRUE(MyUtils::CanSign());
  sign = Open<SignDialog>("pf_SignDialog");
  // Seven sign-ins are stored by now, and 7 % 7 = 0 opens a new week at its first day.
  EXPECT_EQ(sign->m_SignIndex, 0);
  sign->Btn_Sign();
  // Checked without running a frame: the coins are added within the call, and 400 + 100 = 500.
  EXPECT_EQ(GameData::Coin(), 500);
}

TEST_F(Dialogs, AStoredSignDateThatDoesNotParseCountsAsNeverSigned) {
  // Text that can't be read as a date must leave the sign-in open; otherwise a damaged entry would
  // lock the player out.
  engine::SettingsStore::Get().SetString(GlobalPsData::Pref_LastSignTime, "yesterday-ish");
  MakeShell();
  EXPECT_TRUE(MyUtils::CanSign());
}

TEST_F(Dialogs, FreeCoinsIgnoreTapsForSevenTenthsAndPayOnlyForAFinishedVideo) {
  UseHost(false);
  MakeShell();
  auto* coin = Open<CoinDialog>("pf_CoinDialog");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->m_lbAwardCount->text, "50");
  coin->Btn_Free();
  Run(0.5f);
  // 0.5 s after the first tap, so no request goes out. At 0.8 s the next tap is past the limit and
  // does.
  coin->Btn_Free();  // inside the 0.7 s: ignored
  EXPECT_EQ(VideoRequests(), 1);
  Run(0.3f);
  coin->Btn_Free();
  EXPECT_EQ(VideoRequests(), 2);
  // Long enough for both videos to end, so a late reward would show up in the balance.
  Run(2);
  EXPECT_EQ(GameData::Coin(), 0);  // the videos were closed early
  EXPECT_EQ(DialogMgr::instance->DialogCount(), 1);
  // Two sounds for three taps: the ignored one stays silent as well. No message for closing is
  // sent, as the dialog is still open.
  EXPECT_EQ(host.msgs, (std::vector<std::string>{"btn_sound", "btn_sound"}));
}

TEST_F(Dialogs, AFinishedVideoPaysFiftyReportsAndCloses) {
  UseHost(true, 0.5f);
  MakeShell();
  auto* coin = Open<CoinDialog>("pf_CoinDialog");
  coin->Btn_Free();
  // 0.2 s is before the host's answer at 0.5 s, so the balance shows that asking for a video pays
  // nothing yet.
  Run(0.2f);
  EXPECT_EQ(GameData::Coin(), 0);
  Run(1.0f);
  EXPECT_EQ(GameData::Coin(), 50);
  EXPECT_EQ(DialogMgr::instance->DialogCount(), 0);
  bool reported = false;
  // Searched for anywhere in the recorded calls, since the video request and the report are both
  // among them.
  for (auto& c : desktop->calls()) reported = reported || c.find("video_coins") != std::string::npos;
  EXPECT_TRUE(reported);
}

// The coin dialog closed before its video's reward came, the settings
// dialog opened since: the reward pays and leaves the settings open.
TEST_F(Dialogs, ALateRewardPaysAndLeavesTheDialogOpenedSinceAlone) {
  UseHost(true, 1.0f);
  MakeShell();
  auto* coin = Open<CoinDialog>("pf_CoinDialog");
  coin->Btn_Free();
  coin->Btn_Close();
  Run(0.1f);
  GameObject* settings = DialogMgr::instance->ShowDialog(*Parse("templates/pf_SettingDialog.json"));
  ASSERT_TRUE(settings);
  engine::Ref<GameObject> alive(settings);
  Run(1.2f);
  EXPECT_EQ(GameData::Coin(), 50);
  EXPECT_TRUE(alive);
  EXPECT_EQ(DialogMgr::instance->TopDialog(), settings);
}

TEST_F(Dialogs, SettingsShowTheSwitchesAndCancellationClearsCoinsAndHousePaintOnly) {
  auto& store = engine::SettingsStore::Get();
  // Written before MakeShell, so the record starts with sound off. Vibration isn't stored and
  // keeps its default, which is on.
  store.SetInt(GlobalPsData::Pref_Sound, 0);
  store.SetInt(GlobalPsData::Pref_Coin, 300);
  store.SetInt("hp_virtual_level", 7);
  store.SetInt("letpop_virtual_level", 5);
  MakeShell();
  auto* s = Open<SettingDialog>("pf_SettingDialog");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->m_TgSound->isOn);
  EXPECT_TRUE(s->m_ObjDisSoundImg->activeSelf());
  EXPECT_TRUE(s->m_TgVibrate->isOn);
  EXPECT_FALSE(s->m_ObjDisVibrateImg->activeSelf());
  EXPECT_FALSE(s->m_ObjZX->activeSelf());

  s->m_TgVibrate->SetIsOn(false);  // the toggle's event calls Btn_Vibrate
  EXPECT_TRUE(s->m_ObjDisVibrateImg->activeSelf());
  EXPECT_FALSE(G()->VibrateEnable());

  s->Btn_ShowZXDialog();
  EXPECT_TRUE(s->m_ObjZX->activeSelf());
  s->Btn_ZX_Ok();
  EXPECT_FALSE(s->m_ObjZX->activeSelf());
  EXPECT_EQ(GameData::Coin(), 0);
  // The default of -1 tells a stored 0 from a missing key: the balance is written as zero, while
  // the level key below is removed.
  EXPECT_EQ(store.GetInt(GlobalPsData::Pref_Coin, -1), 0);
  EXPECT_FALSE(store.HasKey("hp_virtual_level"));
  // The clearing goes by key, so progress kept under another prefix has to survive.
  EXPECT_EQ(store.GetInt("letpop_virtual_level"), 5);
}

}  // namespace
