// The desktop keys' own rules: which post a key picks, and which reader a
// key reaches when several live. (What each key does in a game is shown by
// the scenario scripts tests/scenarios/*keys*.scn.)
#include <gtest/gtest.h>

#include "common/desktop_keys.h"
#include "common/key_link.h"
#include "engine/runtime.h"

namespace common {
namespace {

using engine::Key;

TEST(DesktopKeys, NumberKeysThenQToTPickPostsOneToFifteen) {
  struct Case {
    Key key;
    int item;
  } cases[] = {{Key::Num1, 0}, {Key::Num5, 4}, {Key::Num9, 8}, {Key::Num0, 9}, {Key::Q, 10},
               {Key::W, 11},   {Key::E, 12},   {Key::R, 13},   {Key::T, 14},   {Key::Y, -1},
               {Key::A, -1},   {Key::Z, -1},   {Key::Left, -1}, {Key::Enter, -1}};
  for (const Case& c : cases) EXPECT_EQ(DesktopKeys::PickIndex(c.key), c.item) << engine::KeyName(c.key);
}

struct Reader : engine::Component {
  int swipes = 0;
  KeyLink link{this, {.swipe = [this](MoveDir) { return ++swipes > 0; }}};
};

TEST(KeyLink, TheNewestLiveReaderComesFirstAndAGoneOneIsForgotten) {
  engine::Runtime rt;
  auto* older = rt.CreateObject("a")->AddComponent<Reader>();
  auto* newer = rt.CreateObject("b")->AddComponent<Reader>();
  auto live = KeyLink::Live(KeyLink::Hook::Swipe);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0], &newer->link);
  EXPECT_TRUE(KeyLink::Live(KeyLink::Hook::Pick).empty()) << "neither picks";

  newer->gameObject()->SetActive(false);
  live = KeyLink::Live(KeyLink::Hook::Swipe);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], &older->link) << "an inactive reader takes no keys";

  rt.DestroyImmediate(older->gameObject());
  EXPECT_TRUE(KeyLink::Live(KeyLink::Hook::Swipe).empty());
}

TEST(DesktopKeys, ASwipeKeyReachesOneReaderOnceAndOtherKeysPassThrough) {
  engine::Runtime rt;
  DesktopKeys keys(rt);
  auto* a = rt.CreateObject("a")->AddComponent<Reader>();
  auto* b = rt.CreateObject("b")->AddComponent<Reader>();
  rt.input.QueueKey(Key::Right);
  rt.input.QueueKey(Key::Right);  // still held
  rt.Frame(1 / 60.f);
  EXPECT_EQ(b->swipes, 1);
  EXPECT_EQ(a->swipes, 0);
  EXPECT_FALSE(rt.input.GetKeyDown(Key::Right)) << "the key was used";
  rt.input.QueueKey(Key::Right, false);
  rt.input.QueueKey(Key::S);
  rt.input.QueueKey(Key::Num3);  // no reader picks: the key is left alone
  rt.Frame(1 / 60.f);
  EXPECT_EQ(b->swipes, 2);
  EXPECT_TRUE(rt.input.GetKeyDown(Key::Num3));
}

}  // namespace
}  // namespace common
