// The dialog stack, the pop-in, the coin burst and the shared helpers.
#include <gtest/gtest.h>

#include "common/coin_anim.h"
#include "common/dialog_mgr.h"
#include "common/global_materials.h"
#include "common/my_utils.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

using namespace common;
using engine::GameObject;

namespace {

// One fixed step for the whole file: the time tolerances below are about one or two of these steps
// wide.
constexpr float kStep = 0.01f;

// A text that doesn't parse fails the test with the parser's own message, which is more use than a
// null template further on.
std::shared_ptr<engine::Template> Parse(const std::string& text) {
  std::string err;
  auto t = engine::Template::Parse(text, "test.json", &err);
  EXPECT_TRUE(t) << err;
  return t;
}

// Anchors from 0 to 1 with a size of 0 stretch the manager over its parent. The text is used alone
// as a template and also spliced into a scene's list of roots, so it must stay one complete JSON
// object.
const char* kMgr =
    R"({"name": "DialogMgr", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [{"type": "DialogMgr"}]})";

std::shared_ptr<engine::Template> Dialog(const std::string& name) {
  return Parse(R"({"name": ")" + name +
               R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "children": [{"name": "Content", "rect": {"size": [500, 600]}, "components": [{"type": "Image"}]}]})");
}

// The tween system holds a reference to the runtime, so it is declared after it and destroyed
// before it. Tweens advance only through rt.Frame, which makes every duration here a count of
// frames.
struct Shell : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  void SetUp() override {
    engine::Log::ClearCapture();
    rt.input.screenSize = {720, 1280};
  }
  void TearDown() override { rt.Shutdown(); }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) rt.Frame(kStep);
  }
};

TEST_F(Shell, DialogsCloseTopmostFirstAndAnEmptyStackOnlyLogs) {
  auto mgrT = Parse(kMgr);
  GameObject* mgrObj = mgrT->Instantiate(rt);
  ASSERT_TRUE(DialogMgr::instance);
  auto a = Dialog("A"), b = Dialog("B");
  // A Ref turns false once its object is destroyed, so the test can go on asking about a dialog
  // after it has closed.
  engine::Ref<GameObject> da = DialogMgr::instance->ShowDialog(*a);
  engine::Ref<GameObject> db = DialogMgr::instance->ShowDialog(*b);
  ASSERT_TRUE(da && db);
  EXPECT_EQ(da->transform().parent(), &mgrObj->transform());
  EXPECT_EQ(DialogMgr::instance->TopDialog(), db.get());

  DialogMgr::instance->CloseDialog();
  // The dialog is checked after a frame has passed, which gives a deferred destruction time to
  // finish.
  rt.Frame(kStep);
  EXPECT_FALSE(db);
  EXPECT_TRUE(da);
  DialogMgr::instance->CloseDialog();
  rt.Frame(kStep);
  EXPECT_FALSE(da);

  // Emptied so that the message below can only come from closing on an empty stack.
  engine::Log::ClearCapture();
  DialogMgr::instance->CloseDialog();
  EXPECT_TRUE(engine::Log::Contains("没有diaolog需要删除!"));
  EXPECT_EQ(DialogMgr::instance->DialogCount(), 0);

  // The same templates are instantiated a second time; a template is not used up by the dialog
  // made from it.
  DialogMgr::instance->ShowDialog(*a);
  DialogMgr::instance->ShowDialog(*b);
  DialogMgr::instance->CloseAllDialog();
  rt.Frame(kStep);
  EXPECT_EQ(mgrObj->transform().childCount(), 0);
}

TEST_F(Shell, TheFirstManagerLivesAcrossScenesAndASecondOneDestroysItself) {
  auto mgrT = Parse(kMgr);
  auto scene = Parse(R"({"scene": "Launch", "roots": [{"name": "Canvas", "components": [{"type": "Canvas"}]},
    )" + std::string(kMgr) +
                     "]}");
  // The lambda holds the shared pointer by value, which keeps the template alive for every later
  // load of the scene.
  rt.RegisterScene("Launch", [scene](engine::Runtime& r) { return scene->Instantiate(r) != nullptr; });
  rt.RegisterScene("Other", [](engine::Runtime&) { return true; });
  rt.LoadScene("Launch");
  rt.Frame(kStep);
  DialogMgr* first = DialogMgr::instance;
  ASSERT_TRUE(first);
  // The manager's template lists no Canvas, so this one was added at run time. The manager needs
  // its own, because the scene's Canvas goes away with the scene.
  EXPECT_TRUE(first->gameObject()->GetComponent<engine::Canvas>());
  engine::Ref<GameObject> open = first->ShowDialog(*Dialog("Sign"));

  rt.LoadScene("Other");
  rt.Frame(kStep);
  EXPECT_EQ(DialogMgr::instance, first);
  EXPECT_TRUE(open);  // a dialog left open stays open

  // This load builds a second manager from the same scene. It has to give way without touching the
  // static instance or the dialog that is still open on the first.
  rt.LoadScene("Launch");
  rt.Frame(kStep);
  rt.Frame(kStep);
  EXPECT_EQ(DialogMgr::instance, first);
  EXPECT_EQ(rt.FindAll<DialogMgr>().size(), 1u);
  EXPECT_EQ(first->DialogCount(), 1);
}

TEST_F(Shell, DialogsPopInFromZeroToOneOverAThirdOfASecondOvershooting) {
  GameObject* content = rt.CreateObject("Content");
  // The scale is set to zero before the tween starts, so the dialog isn't seen at full size for a
  // frame.
  DialogMgr::PreparePopIn(&content->transform());
  EXPECT_EQ(content->transform().localScale().x, 0.f);
  DialogMgr::PopIn(&content->transform());
  float peak = 0;
  for (int i = 0; i < 29; ++i) {
    rt.Frame(kStep);
    // The highest scale is kept over all the frames, as the overshoot is over before the loop ends
    // and a single late sample would miss it.
    peak = std::max(peak, content->transform().localScale().x);
  }
  EXPECT_LT(content->transform().localScale().x, 1.1f);
  EXPECT_GT(peak, 1.0f);  // out-back goes past 1 before settling
  // Two more frames bring the total to 0.31 s, by which time the scale must rest at exactly 1.
  Run(0.02f);
  EXPECT_FLOAT_EQ(content->transform().localScale().x, 1.f);
}

// Adds a canvas with a counter and a coin burst to the shell. Make has to run first in each test,
// since the pointers are null until then. The counter hangs from the top left corner and the burst
// from its default anchor, so their anchored positions can't be compared directly.
struct Burst : Shell {
  GameObject* canvas = nullptr;
  CoinAnim* anim = nullptr;
  GameObject* counter = nullptr;
  void Make(int coins) {
    std::string kids;
    // The comma goes before each coin but the first, so zero coins leave an empty and still valid
    // JSON array.
    for (int i = 0; i < coins; ++i)
      kids += std::string(i ? "," : "") +
              R"({"name": "coin", "rect": {"size": [40, 40]}, "components": [{"type": "Image"}]})";
    auto t = Parse(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Counter",
       "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pos": [100, -60], "size": [80, 40]}},
      {"name": "Burst", "rect": {"pos": [0, -200], "size": [300, 300]}, "components": [{"type": "CoinAnim"}],
       "children": [)" +
                   kids + "]}]}");
    canvas = t->Instantiate(rt);
    anim = canvas->transform().Find("Burst")->gameObject()->GetComponent<CoinAnim>();
    counter = canvas->transform().Find("Counter")->gameObject();
  }
};

TEST_F(Burst, CoinsStartScatteredWithinTheirSpread) {
  Make(30);
  for (engine::Transform* c : anim->transform().children()) {
    engine::Vec2 p = c->anchoredPosition;
    // The range is half open: -120 can occur, 120 can't.
    EXPECT_TRUE(p.x >= -120 && p.x < 120 && p.y >= -120 && p.y < 120) << p.x << "," << p.y;
    // Offsets are whole numbers, so taking the floor changes nothing.
    EXPECT_EQ(p.x, std::floor(p.x));
  }
}

TEST_F(Burst, TenCoinsLeaveTwoHundredthsApartLandOnTheCounterAndCallBackOnce) {
  Make(10);
  const auto& coins = anim->transform().children();
  std::vector<engine::Vec2> start;
  // Coins are scattered at start-up, so their places must be recorded before the animation moves
  // them.
  for (auto* c : coins) start.push_back(c->anchoredPosition);
  // -1 means not moved yet; only the first frame in which a coin has left its start is recorded.
  std::vector<double> moved(coins.size(), -1);
  int calls = 0;
  double calledAt = -1;
  double t0 = rt.time.time;
  anim->PlayAnim(&counter->transform(), [&] {
    ++calls;
    calledAt = rt.time.time - t0;
  });
  // 200 steps make 2 s, well past the expected end, so a second callback would be counted too.
  for (int f = 0; f < 200; ++f) {
    rt.Frame(kStep);
    for (size_t i = 0; i < coins.size(); ++i)
      if (moved[i] < 0 && coins[i]->anchoredPosition != start[i]) moved[i] = rt.time.time - t0;
  }
  // Ten coins have nine gaps: 9 * 0.02 = 0.18 s between the first and the last to leave.
  EXPECT_NEAR(moved.back() - moved.front(), 0.18, 0.011);
  EXPECT_EQ(calls, 1);
  // With 0.18 s of that spent on staggering the start, 1.2 s is left for the last coin's own run.
  EXPECT_NEAR(calledAt, 1.38, 0.02);
  // Every coin ends over the counter's centre, hidden.
  auto target = engine::ui::ScreenRect(counter);
  ASSERT_TRUE(target);
  for (auto* c : coins) {
    // Must be tested before the next line switches the coin on again for measuring.
    EXPECT_FALSE(c->gameObject()->activeSelf()) << c->GetSiblingIndex();
    c->gameObject()->SetActive(true);
    auto r = engine::ui::ScreenRect(c->gameObject());
    ASSERT_TRUE(r);
    // Centres are compared, as a coin is 40 wide and the counter 80, so their edges don't meet.
    EXPECT_NEAR(r->x + r->w / 2, target->x + target->w / 2, 0.5f);
    EXPECT_NEAR(r->y + r->h / 2, target->y + target->h / 2, 0.5f);
  }
}

// The callback depends on a coin arriving, so a caller can't rely on it for work that must happen
// even when the burst is empty.
TEST_F(Burst, WithoutCoinsTheCallbackNeverComes) {
  Make(0);
  int calls = 0;
  anim->PlayAnim(&counter->transform(), [&] { ++calls; });
  Run(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(Shell, CoinLabelCountsUpAndTheHelpersDoWhatTheySay) {
  GameObject* o = rt.CreateObject("Label");
  auto* text = o->AddComponent<engine::Text>();
  MyUtils::PlayTxtCoinAnim(text, 100, 250, 1.5f);
  EXPECT_EQ(text->text, "100");
  Run(0.75f);
  int mid = std::stoi(text->text);
  // A linear count would stand at 175 here. Out-quad gives 1 - 0.5 * 0.5 = 0.75 of the way, about
  // 100 + 150 * 0.75 = 212.
  EXPECT_GT(mid, 175);  // the default ease is out-quad: well past halfway at half time
  EXPECT_LT(mid, 250);
  // 0.75 + 0.8 = 1.55 s, just past the 1.5 s duration, so the label must show the exact end value.
  Run(0.8f);
  EXPECT_EQ(text->text, "250");

  GameObject* parent = rt.CreateObject("P");
  for (int i = 0; i < 3; ++i) rt.CreateObject("c", &parent->transform());
  MyUtils::RemoveChildren(&parent->transform());
  // These children are counted after a frame, whereas MyEditorUtils::RemoveAllChildren is expected
  // to clear them at once.
  rt.Frame(kStep);
  EXPECT_EQ(parent->transform().childCount(), 0);

  EXPECT_EQ(MyUtils::GetPathFromAssets("GameMain/Maze"), "Assets/GameMain/Maze");
  // A static override of the data directory; it is cleared again below so that later tests don't
  // inherit it.
  MyUtils::s_DataDir = "/data/x";
  EXPECT_EQ(MyUtils::GetAbsoulePath("a/b.txt"), "/data/x/a/b.txt");
  MyUtils::s_DataDir.clear();
  EXPECT_TRUE(MyUtils::IsPC());
  EXPECT_FALSE(MyUtils::IsAndroid());
  // No object here carries a GlobalMaterials component, so Get must supply one with default values
  // by itself.
  EXPECT_EQ(GlobalMaterials::Get()->m_MtUIGray, "grey");
}

// The rule compares calendar dates, not elapsed time: two minutes across midnight open the
// sign-in, while almost 24 hours within one day don't. A date earlier than the last sign-in opens
// it as well, so the test is for a different day, not a later one.
TEST(MyUtilsSign, TheSignInOpensOnceEachCalendarDay) {
  struct Case {
    const char* last;
    const char* now;
    bool open;
  };
  const Case cases[] = {
      {"0001-01-01 00:00:00", "2026-12-23 08:00:00", true},   // never signed
      {"2026-12-23 00:00:05", "2026-12-23 23:59:59", false},  // same day
      {"2026-12-23 23:59:00", "2026-12-24 00:01:00", true},   // just past midnight
      {"2026-11-30 12:00:00", "2026-12-01 09:00:00", true},   // month change
      {"2026-12-31 12:00:00", "2027-01-01 09:00:00", true},   // year change
      {"2026-12-24 10:00:00", "2026-12-23 10:00:00", true},   // the clock set back
      {"2025-12-23 10:00:00", "2026-12-23 10:00:00", true},   // same day, other year
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyUtils::CanSign(*ParseDateTime(c.last), *ParseDateTime(c.now)), c.open)
        << c.last << " " << c.now;
  // Month and day keep their leading zeros.
  EXPECT_EQ(MyUtils::FormatDate(*ParseDateTime("2026-02-03 04:05:06")), "2026-02-03");
}

}  // namespace
