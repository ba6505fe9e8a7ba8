// The UI canvas: layout from the design resolution to the window, hit
// testing, buttons and toggles through real input, texts, and what an
// offscreen frame of a panel shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"

using namespace engine;

namespace {

// Describes one UI rectangle. The defaults give a 100 x 100 box centred on the parent's middle.
// The tests fill it with positional braces, so the field order (anchorMin, anchorMax, pivot, size,
// pos) is part of its contract: swapping two Vec2 fields would still compile and would move the
// boxes.
struct RectSpec {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, size{100, 100}, pos{0, 0};
};

// Creates an object and marks its transform as a rectangle, then copies the spec into it. A null
// parent makes a root object. No component is added, so the result takes up space but neither
// draws nor takes hits until a test gives it a graphic.
GameObject* MakeUi(Runtime& rt, GameObject* parent, const std::string& name, const RectSpec& s = {}) {
  GameObject* o = rt.CreateObject(name, parent ? &parent->transform() : nullptr);
  Transform& t = o->transform();
  t.isRect = true;
  t.anchorMin = s.anchorMin;
  t.anchorMax = s.anchorMax;
  t.pivot = s.pivot;
  // The size is added to the span between the anchors, so it is the full size when both anchors
  // coincide and a grow or shrink amount on a stretched axis.
  t.sizeDelta = s.size;
  t.anchoredPosition = s.pos;
  return o;
}

// Sets the window size before the canvas exists, because the tests read the canvas scale and
// screen rectangles straight away, without running a frame first. All positions are in window
// pixels with the origin at the bottom-left and y pointing up.
GameObject* MakeCanvas(Runtime& rt, Vec2 screen) {
  rt.input.screenSize = screen;
  GameObject* c = rt.CreateObject("Canvas");
  c->AddComponent<Canvas>();
  return c;
}

// Anchors on the parent's opposite corners with nothing added to the size: the rectangle equals
// the parent's, whatever its size.
const RectSpec kFull{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

// A pointer handler that takes drags, like the games' swipe panels.
class SwipeCatcher : public Component, public PointerHandler {
 public:
  // Declares that this handler wants drags, which lets a press that began on a button above it
  // turn into a swipe here.
  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEvent&) override { ++downs; }
  // Sums the steps, so the total is the pointer's whole travel no matter how many move events it
  // was split into.
  void OnDrag(const PointerEvent& e) override { moved += e.delta; }
  void OnPointerUp(const PointerEvent&) override { ++ups; }
  Component* handlerComponent() override { return this; }
  int downs = 0, ups = 0;
  Vec2 moved{0, 0};
};

// The press and the release go into separate frames, so the handlers see a held state in between.
// Two frames have run on return, so click listeners have been called and the screen has been
// updated.
void Tap(Runtime& rt, Vec2 p) {
  rt.input.QueuePointerDown(p);
  rt.Frame(1 / 60.f);
  rt.input.QueuePointerUp(p);
  rt.Frame(1 / 60.f);
}

// ---------------- layout ----------------

TEST(UiLayout, RectTransformsPlaceTheirRectangleInTheParent) {
  // The canvas is 720 x 1280 design pixels on a 720 x 1280 window (scale 1).
  struct Case {
    // Appended to each failure message, since all the cases share the same assertions.
    const char* what;
    RectSpec spec;
    Rect expected;
  } cases[] = {
      {"centred", {}, {310, 590, 100, 100}},
      {"bottom-left corner, pivot at it", {{0, 0}, {0, 0}, {0, 0}, {200, 80}, {10, 20}}, {10, 20, 200, 80}},
      {"top-right corner, pivot at it",
       {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}},
       {610, 1220, 100, 50}},
      {"top edge, centred pivot",
       {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {100, 100}, {0, -60}},
       {310, 1170, 100, 100}},
      {"stretched with a 20 px inset",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}},
       {20, 20, 680, 1240}},
      {"stretched across the bottom", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 0}}, {0, 0, 720, 120}},
      {"stretched down the left, offset", {{0, 0}, {0, 1}, {0, 0.5f}, {60, -100}, {5, 0}}, {5, 50, 60, 1180}},
  };
  // The top-right case by numbers: the anchor is (720, 1280), the offset puts the pivot at (710,
  // 1270), and the pivot is the box's own top-right corner, so x = 710 - 100 = 610 and y = 1270 -
  // 50 = 1220. For the left strip the height is 1280 - 100 = 1180, and the centred pivot leaves 50
  // at each end.
  for (const Case& c : cases) {
    // A new runtime for each case keeps one case's canvas and objects out of the next.
    Runtime rt;
    GameObject* canvas = MakeCanvas(rt, {720, 1280});
    GameObject* o = MakeUi(rt, canvas, "o", c.spec);
    // No frame has run yet: the rectangle is worked out from the transforms when asked for.
    auto r = ui::ScreenRect(o);
    // The result can be empty, so this must hold before it is dereferenced below.
    ASSERT_TRUE(r) << c.what;
    EXPECT_NEAR(r->x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(r->y, c.expected.y, 1e-3) << c.what;
    EXPECT_NEAR(r->w, c.expected.w, 1e-3) << c.what;
    EXPECT_NEAR(r->h, c.expected.h, 1e-3) << c.what;
  }
}

TEST(UiLayout, NestedScaledAndRotatedObjectsTransformAboutTheirPivot) {
  Runtime rt;
  GameObject* canvas = MakeCanvas(rt, {720, 1280});
  // A 400 x 300 dialog in the middle, and a button anchored to its bottom-right.
  GameObject* dialog =
      MakeUi(rt, canvas, "Dialog", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 0}});
  // The dialog covers x 160 to 560 and y 490 to 790. The button's pivot is its bottom-right
  // corner, at (560 - 10, 490 + 10) = (550, 500), so its left edge is at 550 - 100 = 450.
  GameObject* button = MakeUi(rt, dialog, "Button", {{1, 0}, {1, 0}, {1, 0}, {100, 40}, {-10, 10}});
  EXPECT_EQ(*ui::ScreenRect(button), (Rect{450, 500, 100, 40}));

  // Half scale about the dialog's centre pivot: the button moves toward the centre.
  dialog->transform().SetLocalScale({0.5f, 0.5f, 1});
  // The parent's scale applies to the child's position as well as its size: the left edge goes
  // from 90 to 45 right of the centre, and the width from 100 to 50.
  Rect r = *ui::ScreenRect(button);
  EXPECT_NEAR(r.x, 360 + (450 - 360) * 0.5f, 1e-3);
  EXPECT_NEAR(r.y, 640 + (500 - 640) * 0.5f, 1e-3);
  EXPECT_NEAR(r.w, 50, 1e-3);
  Rect d = *ui::ScreenRect(dialog);
  EXPECT_NEAR(d.x, 260, 1e-3);
  EXPECT_NEAR(d.w, 200, 1e-3);

  // With the pivot at the bottom-left the same scale keeps that corner fixed.
  dialog->transform().pivot = {0, 0};
  // The anchors are still at the canvas centre (360, 640), so moving the pivot to the corner needs
  // this offset to put it at (160, 490), where the unscaled dialog's corner was.
  dialog->transform().anchoredPosition = {-200, -150};
  d = *ui::ScreenRect(dialog);
  EXPECT_NEAR(d.x, 160, 1e-3);
  EXPECT_NEAR(d.y, 490, 1e-3);
  EXPECT_NEAR(d.w, 200, 1e-3);

  // Scale 0 (a dialog tween's start) collapses onto the pivot.
  dialog->transform().SetLocalScale({0, 0, 1});
  // A rectangle of no size is still a rectangle: the result is present with width 0, unlike that
  // of an inactive object.
  d = *ui::ScreenRect(dialog);
  EXPECT_NEAR(d.w, 0, 1e-3);
  EXPECT_NEAR(d.x, 160, 1e-3);

  // A quarter turn about the centre swaps the bounding box's sides.
  dialog->transform().SetLocalScale({1, 1, 1});
  // Puts the centre pivot, the position and the full scale back, so that the rotation is the one
  // thing that differs from the first layout.
  dialog->transform().pivot = {0.5f, 0.5f};
  dialog->transform().anchoredPosition = {0, 0};
  // A quarter turn maps an offset (x, y) from the pivot to (-y, x), so the button centre's (140,
  // -120) becomes (120, 140). The rectangle returned is the upright box around the turned shape.
  dialog->transform().SetLocalEulerAngles({0, 0, 90});
  d = *ui::ScreenRect(dialog);
  EXPECT_NEAR(d.w, 300, 1e-3);
  EXPECT_NEAR(d.h, 400, 1e-3);
  EXPECT_NEAR(d.center().x, 360, 1e-3);
  // Positive z turns +x into +y: the button's centre, 140 right and 120 down
  // of the dialog's, goes 120 right and 140 up.
  Vec2 bc = ui::ScreenRect(button)->center();
  EXPECT_NEAR(bc.x, 360 + 120, 1e-3);
  EXPECT_NEAR(bc.y, 640 + 140, 1e-3);

  // Inactive objects and objects on no canvas have no screen rectangle.
  button->SetActive(false);
  // The dialog is still active here, so it is the button's own state that empties the result.
  EXPECT_FALSE(ui::ScreenRect(button));
  EXPECT_FALSE(ui::ScreenRect(rt.CreateObject("loose")));
}

// The design width is fixed at 720 and the scale is the window width divided by it: 450 / 720 =
// 0.625 and 1080 / 720 = 1.5. The canvas height is then the window height divided by the scale, so
// 2400 / 1.5 = 1600 design pixels on a tall screen.
TEST(UiLayout, TheCanvasMatchesTheWidthAndTheHeightFollowsTheScreen) {
  struct Case {
    Vec2 screen;
    float scale;
    float canvasHeight;
  } cases[] = {{{450, 800}, 0.625f, 1280}, {{1080, 2400}, 1.5f, 1600}, {{720, 1280}, 1, 1280}};
  for (const Case& c : cases) {
    Runtime rt;
    GameObject* canvas = MakeCanvas(rt, c.screen);
    Canvas* cv = canvas->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(cv->scale(), c.scale);
    EXPECT_FLOAT_EQ(cv->rect().w, 720);
    EXPECT_FLOAT_EQ(cv->rect().h, c.canvasHeight);
    // A top bar keeps to the top edge, a bottom bar to the bottom, full width: no bars of black.
    GameObject* top = MakeUi(rt, canvas, "Top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}});
    GameObject* bottom = MakeUi(rt, canvas, "Bottom", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 0}});
    Rect t = *ui::ScreenRect(top), b = *ui::ScreenRect(bottom);
    // With y pointing up, the top edge is y + h, and it must land on the window's height.
    EXPECT_NEAR(t.y + t.h, c.screen.y, 1e-3);
    // Sizes given in design pixels follow the scale: 100 becomes 62.5 in the 450-wide window and
    // 150 in the 1080-wide one.
    EXPECT_NEAR(t.h, 100 * c.scale, 1e-3);
    EXPECT_NEAR(t.w, c.screen.x, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);
    // A centred 720-wide element spans the window exactly.
    GameObject* mid =
        MakeUi(rt, canvas, "Mid", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {720, 100}, {0, 0}});
    Rect m = *ui::ScreenRect(mid);
    EXPECT_NEAR(m.x, 0, 1e-3);
    EXPECT_NEAR(m.w, c.screen.x, 1e-3);
    EXPECT_NEAR(m.center().y, c.screen.y / 2, 1e-3);
  }
}

// ---------------- hit testing ----------------

class UiInput : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, giving it a scale-1 canvas, so design pixels and pointer
  // positions are the same numbers. From then on the UiSystem does its work when the test calls
  // rt.Frame.
  void SetUp() override {
    canvas = MakeCanvas(rt, {720, 1280});
    ui = std::make_unique<UiSystem>(rt);
  }
  // Builds a button whose image gives the pointer a surface to hit and shows the state tints. Its
  // listener keeps its own copy of the name and appends it to `clicks`, so tests can check which
  // buttons clicked and in what order.
  Button* MakeButton(GameObject* parent, const std::string& name, const RectSpec& s) {
    GameObject* o = MakeUi(rt, parent, name, s);
    o->AddComponent<UiImage>();
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // Asks for the handlers under a window point directly, without queueing input or running a
  // frame, so pointer state such as pressed buttons stays out of it.
  std::vector<PointerHandler*> Hits(Vec2 p) {
    std::vector<PointerHandler*> out;
    ui->HitTest(p, out);
    return out;
  }
  // Declared before `ui`, so it is destroyed after the UiSystem that was built on it.
  Runtime rt;
  GameObject* canvas = nullptr;
  std::unique_ptr<UiSystem> ui;
  std::vector<std::string> clicks;
};

TEST_F(UiInput, HitsAreTopmostFirstAndRespectRaycastTargetMasksGroupsAndActivity) {
  // Under covers x 260 to 460 and, after the shift by 50, Over covers x 310 to 510. So x = 400 is
  // in both, and x = 280 is in Under alone.
  RectSpec a{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0}};
  RectSpec b = a;
  b.pos = {50, 0};
  Button* under = MakeButton(canvas, "Under", a);
  Button* over = MakeButton(canvas, "Over", b);  // later sibling: drawn and hit on top
  Vec2 both{400, 640}, onlyUnder{280, 640};
  EXPECT_EQ(Hits(both), (std::vector<PointerHandler*>{over, under}));
  EXPECT_EQ(Hits(onlyUnder), (std::vector<PointerHandler*>{under}));

  // Reordering siblings reorders the hits.
  under->transform().SetAsLastSibling();
  // The new order counts at once; no frame is needed between the change and the test.
  EXPECT_EQ(Hits(both), (std::vector<PointerHandler*>{under, over}));

  // A label on a button hits the button; a graphic that is not a raycast
  // target is passed through; a plain graphic blocks what is under it.
  GameObject* label = MakeUi(rt, under->gameObject(), "Label", kFull);
  // The text has no handler of its own and lies over the button, its parent. The button is still
  // listed once, not once for itself and once for its label.
  label->AddComponent<Text>()->text = "OK";
  EXPECT_EQ(Hits(both), (std::vector<PointerHandler*>{under, over}));
  GameObject* cover = MakeUi(rt, canvas, "Cover", kFull);
  auto* coverImage = cover->AddComponent<UiImage>();
  // The cover is the last sibling and has no handler on it, so the list is empty rather than
  // naming the buttons below.
  EXPECT_TRUE(Hits(both).empty());
  coverImage->raycastTarget = false;
  EXPECT_EQ(Hits(both).size(), 2u);
  coverImage->raycastTarget = true;
  cover->SetActive(false);
  EXPECT_EQ(Hits(both).size(), 2u);

  // A group that lets raycasts through hides its buttons from the pointer.
  auto* group = under->gameObject()->AddComponent<CanvasGroup>();
  // The group sits on Under itself, so it takes out the button on its own object and the label
  // below it, and the hit goes on to Over.
  group->blocksRaycasts = false;
  EXPECT_EQ(Hits(both), (std::vector<PointerHandler*>{over}));
  group->blocksRaycasts = true;

  // A scroll list's mask clips its content for hits as well as drawing.
  GameObject* list = MakeUi(rt, canvas, "List", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0}});
  // The mask is 100 x 100 at the canvas corner and the row inside it is 300 high. Both test points
  // are within the row, but (50, 250) is above the mask's top edge.
  list->AddComponent<RectMask>();
  Button* row = MakeButton(list, "Row", {{0, 0}, {0, 0}, {0, 0}, {100, 300}, {0, 0}});
  EXPECT_EQ(Hits({50, 50}), (std::vector<PointerHandler*>{row}));
  EXPECT_TRUE(Hits({50, 250}).empty());

  // Disabled components are not there for the pointer.
  over->SetEnabled(false);
  // The image is switched off along with the button, so neither a handler nor a blocking graphic
  // remains on the object.
  over->GetComponent<UiImage>()->SetEnabled(false);
  // x = 500 is inside Over but right of Under, which ends at 460, so nothing else could be hit
  // there.
  EXPECT_EQ(Hits({400 + 100, 640}).size(), 0u);
}

TEST_F(UiInput, AButtonClicksWhenReleasedOverItselfWithoutADrag) {
  // Covers x 260 to 460 and y 590 to 690, so the centre is inside and (10, 10), used below, is
  // well outside.
  Button* b = MakeButton(canvas, "Go", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
  UiImage* img = b->GetComponent<UiImage>();
  Vec2 centre{360, 640};

  rt.input.QueuePointerDown(centre);
  rt.Frame(1 / 60.f);
  // Checked between the press and the release, while the button is held and before a click can be
  // reported.
  EXPECT_TRUE(b->pressed());
  EXPECT_EQ(img->tint, b->pressedColor);  // the pressed look while held
  rt.input.QueuePointerUp(centre);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Go"}));
  EXPECT_EQ(img->tint, b->normalColor);

  // Released elsewhere: no click.
  clicks.clear();
  rt.input.QueuePointerDown(centre);
  rt.Frame(1 / 60.f);
  rt.input.QueuePointerUp({10, 10});
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(clicks.empty());

  // Greyed out: the press is swallowed but nothing clicks.
  b->SetInteractable(false);
  // The tint is read after a frame, which gives the change of state time to reach the image.
  rt.Frame(1 / 60.f);
  EXPECT_EQ(img->tint, b->disabledColor);
  Tap(rt, centre);
  EXPECT_TRUE(clicks.empty());

  // A group above can grey out a whole dialog.
  b->SetInteractable(true);
  // The group is on the canvas, an ancestor, and the button's own flag is on again, so the missing
  // click below is due to the group alone.
  auto* g = canvas->AddComponent<CanvasGroup>();
  g->interactable = false;
  Tap(rt, centre);
  EXPECT_TRUE(clicks.empty());
  g->interactable = true;
  Tap(rt, centre);
  // Exactly one: the taps made while the group was off were dropped, not kept for later.
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiInput, ASwipeStartingOnAButtonReachesTheSurfaceBehindItWithoutClicking) {
  // Created before the button, so it lies underneath and the press lands on the button first.
  GameObject* panel = MakeUi(rt, canvas, "SwipePanel", kFull);
  // Fully transparent, so it adds nothing to the picture but is still a graphic that takes hits.
  panel->AddComponent<UiImage>()->color = {1, 1, 1, 0};
  auto* swipe = panel->AddComponent<SwipeCatcher>();
  Button* b = MakeButton(canvas, "Hint", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});

  Vec2 p{360, 640};
  rt.input.QueuePointerDown(p);
  rt.Frame(1 / 60.f);
  // Five steps of 40 pixels, each in its own frame, reach 200 to the right. That is x = 560, past
  // the button's right edge at 460.
  for (int i = 1; i <= 5; ++i) {
    rt.input.QueuePointerMove(p + Vec2{40.f * i, 0});
    rt.Frame(1 / 60.f);
  }
  // Released exactly where the last move ended, so the release adds nothing to the distance summed
  // by the panel.
  rt.input.QueuePointerUp(p + Vec2{200, 0});
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(clicks.empty());
  // The panel gets one matching press and release, although the press began on the button above
  // it.
  EXPECT_EQ(swipe->downs, 1);
  EXPECT_EQ(swipe->ups, 1);
  EXPECT_NEAR(swipe->moved.x, 200, 1e-3);
  // The button has let go of its pressed state too, not just skipped the click.
  EXPECT_FALSE(b->pressed());

  // A swipe that ends back over the button still does not click it.
  rt.input.QueuePointerDown(p);
  rt.Frame(1 / 60.f);
  // 80 up is y = 720, above the button's top edge at 690. The release then comes back to its
  // centre, so being over the button at both ends is not enough for a click.
  rt.input.QueuePointerMove(p + Vec2{0, 80});
  rt.Frame(1 / 60.f);
  rt.input.QueuePointerUp(p);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiInput, TogglesFlipOnClickReportTheNewValueAndShareAGroup) {
  // Places a 100 x 100 toggle on the bottom edge at the given x: Sound covers 0 to 100, A 200 to
  // 300 and B 300 to 400, and the taps below aim at their middles. The check mark is a separate
  // child image, which the toggle shows or hides through its enabled state.
  auto makeToggle = [&](const std::string& name, float x) {
    GameObject* o = MakeUi(rt, canvas, name, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {x, 0}});
    o->AddComponent<UiImage>();
    GameObject* check = MakeUi(rt, o, "Check", kFull);
    auto* t = o->AddComponent<Toggle>();
    t->graphic.reset(check->AddComponent<UiImage>());
    return t;
  };
  Toggle* sound = makeToggle("Sound", 0);
  std::vector<bool> seen;
  // The event carries its value in a general argument, so the listener has to take the bool out of
  // it.
  sound->onValueChanged.AddListener([&](const EventArg& a) { seen.push_back(EventArgAs<bool>(a)); });
  // Lets the toggle bring its check mark in line with the initial off state before it is checked.
  rt.Frame(1 / 60.f);
  EXPECT_FALSE(sound->graphic->enabled());
  Tap(rt, {50, 50});
  Tap(rt, {50, 50});
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(sound->isOn);
  // Changes the value and the check mark at once, without a frame, while the listener's list stays
  // at the two entries from the taps.
  sound->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(sound->graphic->enabled());
  EXPECT_EQ(seen.size(), 2u);

  // Tabs: one on at a time, and the one that is on stays on when clicked.
  GameObject* tabs = rt.CreateObject("Tabs", &canvas->transform());
  // The group is a component on a separate object. The toggles are not its children and belong to
  // it through their `group` references alone.
  auto* group = tabs->AddComponent<ToggleGroup>();
  Toggle* a = makeToggle("A", 200);
  Toggle* b = makeToggle("B", 300);
  a->group.reset(group);
  b->group.reset(group);
  // A is switched on from code first, so that the tap on B has a toggle to turn off.
  a->SetIsOn(true);
  rt.Frame(1 / 60.f);
  Tap(rt, {350, 50});
  EXPECT_TRUE(b->isOn);
  EXPECT_FALSE(a->isOn);
  EXPECT_EQ(group->ActiveToggle(), b);
  Tap(rt, {350, 50});
  EXPECT_TRUE(b->isOn);
  // With this set, a click on the toggle that is on may leave the group with none on.
  group->allowSwitchOff = true;
  Tap(rt, {350, 50});
  EXPECT_FALSE(b->isOn);
  // The group going away leaves its toggles working on their own.
  rt.DestroyImmediate(tabs);
  // A has been off since B was chosen, so this tap must turn it on, with the group's object
  // already gone.
  Tap(rt, {250, 50});
  EXPECT_TRUE(a->isOn);
}

TEST_F(UiInput, AScrollListMovesWithDragsStartedOnItsRowsAndStaysInsideItsViewport) {
  // The view covers 0 to 200 on both axes. The content is 600 high and hangs from the view's top
  // edge, so it can move up by 600 - 200 = 400 and no further.
  GameObject* view = MakeUi(rt, canvas, "List", {{0, 0}, {0, 0}, {0, 0}, {200, 200}, {0, 0}});
  // Gives the list a surface of its own, so a drag can also start where no row is under the
  // pointer.
  view->AddComponent<UiImage>();
  view->AddComponent<RectMask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = MakeUi(rt, view, "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 600}, {0, 0}});
  scroll->content.reset(content);
  MakeButton(content, "Row", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}});
  // Presses, moves in four equal steps of one frame each, and releases at the end point, so the
  // whole distance is covered before the release.
  auto drag = [&](Vec2 from, Vec2 by) {
    rt.input.QueuePointerDown(from);
    rt.Frame(1 / 60.f);
    for (int i = 1; i <= 4; ++i) {
      rt.input.QueuePointerMove(from + by * (i / 4.f));
      rt.Frame(1 / 60.f);
    }
    rt.input.QueuePointerUp(from + by);
    rt.Frame(1 / 60.f);
  };
  // Without coasting, the content's position after a drag is exactly the distance dragged.
  scroll->inertia = false;
  drag({100, 150}, {0, 100});  // starts on the row's button
  EXPECT_TRUE(clicks.empty());
  EXPECT_NEAR(content->transform().anchoredPosition.y, 100, 1e-3);
  // 100 of the 400 possible pixels gives 0.25, so 0 is the start of the list and 1 its end.
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.25f, 1e-4);
  // From 100 the first drag leads to 280. The second would lead to 460 and is held at 400.
  drag({100, 20}, {0, 180});
  drag({100, 20}, {0, 180});
  EXPECT_NEAR(content->transform().anchoredPosition.y, 400, 1e-3)
      << "the list's end stops at the view's bottom";
  drag({100, 180}, {0, -150});
  EXPECT_NEAR(content->transform().anchoredPosition.y, 250, 1e-3);
  scroll->SetNormalizedPosition({0, 0});
  EXPECT_NEAR(content->transform().anchoredPosition.y, 0, 1e-3);
  // The content's bottom plus its height is its top edge, back at the view's top at 200.
  EXPECT_NEAR(ui::ScreenRect(content)->y + 600, 200, 1e-3);

  // A flick coasts on after release, slowing, and never leaves the bounds.
  scroll->inertia = true;
  drag({100, 20}, {0, 60});
  float released = content->transform().anchoredPosition.y;
  // 300 frames are five seconds, long enough for the motion to die out fully: the velocity is
  // compared with exactly zero below.
  for (int i = 0; i < 300; ++i) rt.Frame(1 / 60.f);
  float settled = content->transform().anchoredPosition.y;
  EXPECT_GT(settled, released);
  EXPECT_LE(settled, 400 + 1e-3);
  EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
  // A row scrolled out of the view is masked away from taps; back in view it clicks.
  scroll->SetNormalizedPosition({0, 1});
  GameObject* row = rt.Find("Canvas/List/Content/Row");
  // At the end of the list the row has moved up by 400, so its centre is at y = 550, far above the
  // view's top at 200. Its rectangle still exists; the mask is what keeps the tap away.
  Tap(rt, ui::ScreenRect(row)->center());
  EXPECT_TRUE(clicks.empty());
  scroll->SetNormalizedPosition({0, 0});
  Tap(rt, ui::ScreenRect(row)->center());
  EXPECT_EQ(clicks, (std::vector<std::string>{"Row"}));
}

TEST(UiTweens, FadesAndFillsRunOnTheFrameAndDieWithTheirComponent) {
  Runtime rt;
  // The tweens created below are advanced by rt.Frame, through this system.
  TweenSystem tweens(rt);
  GameObject* canvas = MakeCanvas(rt, {720, 1280});
  GameObject* o = MakeUi(rt, canvas, "Timer");
  auto* img = o->AddComponent<UiImage>();
  img->imageType = ImageType::Filled;
  img->color = {1, 0, 0, 1};
  auto* group = o->AddComponent<CanvasGroup>();
  // The arguments are the target, the end value and the duration in seconds; the start is the
  // current value. Linear easing makes the values at half time easy to state.
  tween::FillAmount(*img, 0.f, 1.f).SetEase(Ease::Linear);
  tween::Fade(*img, 0.f, 0.5f).SetEase(Ease::Linear);
  tween::Fade(*group, 0.5f, 1.f).SetEase(Ease::Linear);
  // Thirty frames are half a second. The fill is halfway from 1 to 0, the image's fade has just
  // finished, and the group is halfway from 1 to 0.5, at 0.75.
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-3);
  EXPECT_NEAR(img->color.a, 0, 1e-3);
  EXPECT_EQ(img->color.r, 1);  // only the alpha moved
  EXPECT_NEAR(group->alpha, 0.75f, 1e-3);
  // The fill tween still has half a second to run when its image goes. The group on the same
  // object lives on, and its own tween must still reach its end.
  rt.Destroy(img);
  for (int i = 0; i < 30; ++i) rt.Frame(1 / 60.f);  // a dead image is not written to
  EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
}

// ---------------- templates ----------------

class Launcher : public Component {
  // A component for templates to attach. Its two handlers just record what they were called with,
  // so the test can tell that an event named in JSON reached the right method.
  ENGINE_TYPE(Launcher)
 public:
  int signs = 0;
  bool sound = false;
  void Btn_Sign() { ++signs; }
  // Takes the toggle's new value, where the click handler takes no argument.
  void Tg_Sound(bool on) { sound = on; }
};
// Registers the type and handler names as text. The JSON below finds them by these strings, so a
// change here needs the same change there.
ENGINE_REGISTER(Launcher, "uitest::Launcher") {
  t.Handler("Btn_Sign", &Launcher::Btn_Sign).Handler("Tg_Sound", &Launcher::Tg_Sound);
}

TEST_F(UiInput, TemplatesBuildScreensAndBindButtonAndToggleEventsByName) {
  const char* doc = R"({
    "name": "Screen", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "components": [{"type": "uitest::Launcher"}],
    "children": [
      {"name": "Btn_Sign",
       "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                "size": [160, 80], "pos": [20, -20]},
       "components": [{"type": "Image", "color": "#3080F0", "shape": "RoundedRect", "cornerRadius": 20},
                      {"type": "Button",
                       "onClick": [{"target": "", "type": "uitest::Launcher", "handler": "Btn_Sign"}]}],
       "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                     "components": [{"type": "Text", "text": "签到", "fontSize": 36,
                                     "alignment": "MiddleCenter"}]}]},
      {"name": "Tg_Sound",
       "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                "size": [80, 80], "pos": [-20, -20]},
       "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.5},
                      {"type": "Toggle", "isOn": false,
                       "onValueChanged": [{"target": "", "type": "uitest::Launcher",
                                           "handler": "Tg_Sound"}]}]}
    ]})";
  // Parsing reports into a single string, while building the objects collects a list; the two
  // stages can fail separately.
  std::string err;
  auto tpl = Template::Parse(doc, "screen.json", &err);
  ASSERT_TRUE(tpl) << err;
  std::vector<std::string> errors;
  GameObject* screen = tpl->Instantiate(rt, &canvas->transform(), &errors);
  ASSERT_TRUE(screen) << (errors.empty() ? "" : errors[0]);
  auto* launcher = screen->GetComponent<Launcher>();
  GameObject* sign = rt.Find("Canvas/Screen/Btn_Sign");
  ASSERT_TRUE(sign);
  // The anchor and pivot are both top-left: the top edge is at 1280 - 20 = 1260, and 80 lower
  // gives the bottom at 1180.
  EXPECT_EQ(*ui::ScreenRect(sign), (Rect{20, 1180, 160, 80}));
  EXPECT_TRUE(sign->GetComponent<Button>()->onClick.BoundTo("Launcher", "Btn_Sign"));
  Tap(rt, ui::ScreenRect(sign)->center());
  Tap(rt, ui::ScreenRect(rt.Find("Canvas/Screen/Tg_Sound"))->center());
  EXPECT_EQ(launcher->signs, 1);
  EXPECT_TRUE(launcher->sound);

  // A bad enum name is an error naming the file and what is wrong.
  auto bad = Template::Parse(R"({"name": "X", "components": [{"type": "Text", "alignment": "Middle"}]})",
                             "bad.json", &err);
  // The JSON itself is well formed, so parsing succeeds. The bad name comes to light when the
  // component is built, which then returns no object.
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->Instantiate(rt, nullptr, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("bad.json"), std::string::npos);
  EXPECT_NE(errors.back().find("unknown TextAnchor \"Middle\""), std::string::npos);
}

TEST(UiSprites, KeysComeFromTheArtManifestWithTheirBordersOrArePaths) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("pastime_ui_sprites_" + std::to_string(::getpid()));
  fs::create_directories(dir / "ui");
  // A 2 x 1 uncompressed TGA (stb_image reads it), and a manifest naming it.
  const uint8_t tga[18 + 8] = {0, 0, 2, 0,  0, 0, 0, 0,   0,   0, 0,   0, 2,
                               0, 1, 0, 32, 8, 0, 0, 255, 255, 0, 255, 0, 255};
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before anything loads it.
  std::ofstream(dir / "ui/pair.tga", std::ios::binary).write(reinterpret_cast<const char*>(tga), sizeof tga);
  std::ofstream(dir / "ui/sprites.json") << R"({"pair": {"file": "ui/pair.tga", "border": [1, 0, 0, 0]},
                                               "broken": {"border": [1, 2]}})";
  // The asset root and the sprite cache are shared by the whole process. The old root is kept for
  // restoring, and the cache is emptied so that no sprite loaded under another root answers for
  // these keys.
  std::string oldRoot = RenderAssets::root();
  RenderAssets::SetRoot(dir.string());
  Sprite::ClearCache();
  // Drops earlier messages, so the manifest error looked for below must come from this load.
  Log::ClearCapture();

  std::string err;
  auto pair = Sprite::Load("pair", err);
  ASSERT_TRUE(pair) << err;
  EXPECT_EQ(pair->texture->width(), 2);
  EXPECT_EQ(pair->border, (Vec4{1, 0, 0, 0}));
  EXPECT_EQ(Sprite::Load("pair", err), pair) << "cached by key";
  // The entry without a file is reported by its place in the manifest, and does not stop "pair"
  // from loading.
  EXPECT_TRUE(Log::Contains("ui/sprites.json: $.broken: needs a \"file\" text"));
  auto byPath = Sprite::Load("ui/pair.tga", err);
  ASSERT_TRUE(byPath);
  // Loaded by path, the same picture has no border, since the border belongs to the manifest
  // entry.
  EXPECT_EQ(byPath->border, (Vec4{0, 0, 0, 0}));
  EXPECT_FALSE(Sprite::Load("nothing", err));
  EXPECT_NE(err.find("no sprite of that name"), std::string::npos) << err;

  // Templates name sprites by key.
  Runtime rt;
  auto tpl = Template::Parse(
      R"({"name": "P", "components": [{"type": "Image", "sprite": "pair", "imageType": "Sliced"}]})",
      "p.json", &err);
  ASSERT_TRUE(tpl) << err;
  std::vector<std::string> errors;
  GameObject* o = tpl->Instantiate(rt, nullptr, &errors);
  ASSERT_TRUE(o) << (errors.empty() ? "" : errors[0]);
  // The same object as the one loaded above: templates go through the same cache.
  EXPECT_EQ(o->GetComponent<UiImage>()->sprite.get(), pair.get());

  // The root and the cache go back to how other tests expect them before the files are deleted.
  RenderAssets::SetRoot(oldRoot);
  Sprite::ClearCache();
  fs::remove_all(dir);
}

// ---------------- text ----------------

TEST(UiText, ChineseTextIsMeasuredFromTheFontsGlyphs) {
  Font* font = Font::Default();
  ASSERT_TRUE(font) << "fonts-noto-cjk is needed";
  EXPECT_NE(font->family().find("CJK"), std::string::npos) << font->family();
  Vec2 level = ui::MeasureText("第1关", 40);
  // Two full-width characters and a digit.
  EXPECT_GT(level.x, 2 * 40 * 0.9f);
  EXPECT_LT(level.x, 3 * 40);
  EXPECT_GT(level.y, 40);
  EXPECT_LT(level.y, 40 * 1.6f);
  EXPECT_NEAR(ui::MeasureText("关关", 40).x, 2 * ui::MeasureText("关", 40).x, 1.0);
  // Twice the canvas scale: the same design size, rasterised twice as large.
  EXPECT_NEAR(ui::MeasureText("第1关", 40, 2).x, level.x, 1.0);

  // A text can be laid out by itself, with no object, canvas or runtime, by giving the box size
  // and the scale.
  Text t;
  t.text = "第1关";
  t.fontSize = 40;
  t.Layout({400, 100}, 1);
  // One quad for each character, not for each byte of the UTF-8 text.
  ASSERT_EQ(t.quads().size(), 3u);
  for (auto& q : t.quads()) EXPECT_TRUE(q.page) << "no glyph may fall back to a box";
}

TEST(UiText, OneFaceServesEverySizeAsIfOpenedAtThatSize) {
  Font* def = Font::Default();
  ASSERT_TRUE(def) << "fonts-noto-cjk is needed";
  std::string path;
  int face = 0;
  ASSERT_TRUE(Font::FindDefault(path, face));
  std::string err;
  // a switches sizes back and forth; each of the others sees only one size.
  auto a = Font::Open(path, face, err);
  ASSERT_TRUE(a) << err;
  const int sizes[] = {20, 57, 20, 96, 57};
  const uint32_t cps[] = {0x7B2C /* 第 */, '1', 0x5173 /* 关 */, 'g'};
  for (int px : sizes)
    for (uint32_t cp : cps) a->GetGlyph(cp, px);
  EXPECT_EQ(a->opens(), 1) << "the file is opened once, whatever the sizes";
  for (int px : {20, 57, 96}) {
    auto b = Font::Open(path, face, err);
    ASSERT_TRUE(b) << err;
    Font::Metrics ma = a->MetricsAt(px), mb = b->MetricsAt(px);
    EXPECT_EQ(ma.ascent, mb.ascent) << px;
    EXPECT_EQ(ma.descent, mb.descent) << px;
    EXPECT_EQ(ma.lineSkip, mb.lineSkip) << px;
    for (uint32_t cp : cps) {
      const Font::Glyph &ga = a->GetGlyph(cp, px), &gb = b->GetGlyph(cp, px);
      EXPECT_TRUE(ga.present);
      EXPECT_EQ(ga.advance, gb.advance) << px << " " << cp;
      EXPECT_EQ(ga.w, gb.w) << px << " " << cp;
      EXPECT_EQ(ga.h, gb.h) << px << " " << cp;
      EXPECT_EQ(ga.x, gb.x) << px << " " << cp;
      EXPECT_EQ(ga.y, gb.y) << px << " " << cp;
    }
    EXPECT_EQ(a->Kerning('A', 'V', px), b->Kerning('A', 'V', px)) << px;
  }
}

TEST(UiText, TheFontSearchIsRememberedAndARememberedFontThatCannotServeIsSearchedAgain) {
  namespace fs = std::filesystem;
  std::string path;
  int face = 0;
  ASSERT_TRUE(Font::FindDefault(path, face)) << "fonts-noto-cjk is needed";
  fs::path dir = fs::temp_directory_path() / ("font_cache_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cache = (dir / "font-path.txt").string();
  auto read = [&] {
    std::ifstream in(cache);
    std::string p;
    int f = -1;
    std::getline(in, p);
    in >> f;
    return std::make_pair(p, f);
  };
  auto write = [&](const std::string& p, int f) { std::ofstream(cache) << p << "\n" << f << "\n"; };
  auto fresh = [] {
    Font::SetOverridePath("");  // forgets the font found so far
    return Font::Default();
  };
  Font::SetSearchCacheFile(cache);
  // The first run searches and remembers.
  Font* first = fresh();
  ASSERT_TRUE(first);
  EXPECT_EQ(read(), std::make_pair(path, face));
  // Remembered fonts that cannot serve: gone, a bad face, no Chinese glyphs.
  struct Case {
    const char* what;
    std::string path;
    int face;
  } cases[] = {{"a font that is gone", (dir / "gone.ttc").string(), 0},
               {"a face the file does not have", path, 99},
               {"a garbled file", "", -3}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    all.push_back({"a font without Chinese", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0});
  for (const Case& c : all) {
    write(c.path, c.face);
    Font* f = fresh();
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->path(), path) << c.what;
    EXPECT_NE(f->family().find("CJK"), std::string::npos) << c.what;
    EXPECT_EQ(read(), std::make_pair(path, face)) << c.what << ": the search's answer is remembered again";
  }
  // A remembered font that serves is used as it is.
  write(path, face);
  Font* again = fresh();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path(), path);
  Font::SetSearchCacheFile("");
  Font::SetOverridePath("");
  fs::remove_all(dir);
}

// Kerning is asked for only of faces with a 'kern' table (the only one
// FreeType's pair query reads); whatever cannot be read as a font's table
// directory is taken to kern, so nothing is assumed away.
TEST(UiText, AFaceKernsWhenItsTableDirectoryHasAKernTable) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kern_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto be32 = [](std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
  };
  // An sfnt table directory with these tags (each record 16 bytes, tag first).
  auto directory = [&](uint32_t magic, std::initializer_list<const char*> tags, size_t at) {
    std::string d;
    be32(d, magic);
    be32(d, uint32_t(tags.size()) << 16);  // the count, then three search fields
    be32(d, 0);
    for (const char* t : tags) {
      d += std::string(t, 4);
      be32(d, 0);
      be32(d, uint32_t(at));
      be32(d, 0);
    }
    return d;
  };
  auto file = [&](const std::string& name, const std::string& bytes) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // A collection of two faces: the first kerns, the second does not.
  std::string ttc = "ttcf";
  be32(ttc, 0x00010000);
  be32(ttc, 2);
  be32(ttc, 20);
  be32(ttc, 20 + 12 + 2 * 16);
  ttc += directory(0x4F54544F, {"CFF ", "kern"}, 0);
  ttc += directory(0x4F54544F, {"CFF ", "GPOS"}, 0);
  struct Case {
    const char* what;
    std::string path;
    int face;
    bool kerns;
  } cases[] = {
      {"OpenType with kern", file("a.otf", directory(0x4F54544F, {"CFF ", "kern"}, 0)), 0, true},
      {"OpenType without", file("b.otf", directory(0x4F54544F, {"CFF ", "GPOS", "cmap"}, 0)), 0, false},
      {"TrueType with kern", file("c.ttf", directory(0x00010000, {"glyf", "kern"}, 0)), 0, true},
      {"TrueType without", file("d.ttf", directory(0x00010000, {"glyf"}, 0)), 0, false},
      {"collection, a face that kerns", file("e.ttc", ttc), 0, true},
      {"collection, a face that does not", (dir / "e.ttc").string(), 1, false},
      {"collection, no such face", (dir / "e.ttc").string(), 2, true},
      {"a single font asked for its second face", (dir / "b.otf").string(), 1, true},
      {"a directory cut short", file("f.otf", directory(0x4F54544F, {"CFF ", "GPOS"}, 0).substr(0, 30)), 0, true},
      {"not a font", file("g.txt", "hello, world"), 0, true},
      {"no file", (dir / "gone.ttf").string(), 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Font::HasKernTable(c.path, c.face), c.kerns) << c.what;
  fs::remove_all(dir);
}

TEST(UiText, WrappingBreaksChineseAnywhereAndLatinAtSpacesAndAlignsLines) {
  Text t;
  t.fontSize = 30;
  t.text = "恭喜你完成了今天的全部关卡";  // 13 characters, about 390 px
  t.horizontalOverflow = HorizontalWrap::Wrap;
  t.verticalOverflow = VerticalWrap::Overflow;
  // At size 30 a 200-wide line holds six full-width characters, so the thirteen split into 6 + 6 +
  // 1.
  t.Layout({200, 400}, 1);
  EXPECT_EQ(t.lineCount(), 3);
  for (auto& q : t.quads()) EXPECT_LE(q.r.x + q.r.w, 200 + 1);

  t.text = "tap to continue";
  t.Layout({130, 400}, 1);
  EXPECT_EQ(t.lineCount(), 2);  // "tap to" / "continue", not a broken word

  t.text = "一\n二\n三\n四";
  t.verticalOverflow = VerticalWrap::Truncate;
  // A line is somewhat taller than its font size, so three lines at size 30 need more than the 90
  // available and two are kept.
  t.Layout({200, 90}, 1);
  EXPECT_EQ(t.lineCount(), 2);  // only whole lines that fit

  // Right and centre alignment move the line, not its width.
  t.text = "关";
  t.alignment = TextAnchor::UpperLeft;
  // Changing a field does not move existing quads; each alignment needs a new layout before its
  // position is read.
  t.Layout({300, 100}, 1);
  float left = t.quads()[0].r.x;
  t.alignment = TextAnchor::UpperRight;
  t.Layout({300, 100}, 1);
  float right = t.quads()[0].r.x;
  t.alignment = TextAnchor::MiddleCenter;
  t.Layout({300, 100}, 1);
  float centre = t.quads()[0].r.x;
  // The character is about 30 wide in a 300 box, so it moves 270 from left to right and 135 from
  // left to centre.
  EXPECT_NEAR(right - left, 300 - 30, 3);
  EXPECT_NEAR(centre - left, (300 - 30) / 2.f, 3);
}

// A box lower than one line still shows the line (spilling over), and the
// content check's fit test says why a text does not fit.
TEST(UiText, ABoxTooLowForOneLineStillDrawsItAndTheFitTestSaysSo) {
  Text t;
  t.text = "过关啦!";
  t.fontSize = 84;
  t.alignment = TextAnchor::MiddleCenter;
  t.verticalOverflow = VerticalWrap::Truncate;
  const float line = t.PreferredSize().y;  // one line of this font
  ASSERT_GT(line, 84);
  struct Case {
    Vec2 box;
    bool fits;
    const char* says;
  } cases[] = {
      {{520, line + 2}, true, ""},
      {{520, line - 4}, false, "font size 84 needs"},
      {{520, 10}, false, "the box is 10 px high"},
  };
  for (const Case& c : cases) {
    t.Layout(c.box, 1);
    EXPECT_EQ(t.lineCount(), 1) << c.box.y;
    EXPECT_EQ(t.quads().size(), 4u) << c.box.y;
    std::string problem = t.FitProblem(c.box);
    EXPECT_EQ(problem.empty(), c.fits) << problem;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
  // Wrapped lines cut at the bottom do not fit either; with vertical
  // overflow allowed they spill and fit.
  t.text = "一 二 三 四";
  t.fontSize = 30;
  t.horizontalOverflow = HorizontalWrap::Wrap;
  EXPECT_NE(t.FitProblem({40, 100}).find("shows 2 of its 4 lines"), std::string::npos) << t.FitProblem({40, 100});
  t.verticalOverflow = VerticalWrap::Overflow;
  EXPECT_EQ(t.FitProblem({40, 100}), "");
}

TEST(UiText, AMissingFontIsOneErrorLineAndTextsDrawAsBoxes) {
  Log::ClearCapture();
  // The override applies to the whole process, which is why it is cleared at the end of the test.
  Font::SetOverridePath("/nonexistent/font.ttf", false);
  EXPECT_EQ(Font::Default(), nullptr);
  EXPECT_TRUE(Log::Contains("/nonexistent/font.ttf cannot be used"));
  Text t;
  t.text = "第1关";
  t.fontSize = 40;
  t.Layout({400, 100}, 1);
  // Layout still produces one quad per character without a font. A null page marks those to be
  // drawn as boxes.
  ASSERT_EQ(t.quads().size(), 3u);
  for (auto& q : t.quads()) EXPECT_EQ(q.page, nullptr);
  EXPECT_GT(ui::MeasureText("第1关", 40).x, 0);
  Font::SetOverridePath("");
  EXPECT_NE(Font::Default(), nullptr);
}

// No window is opened here, so the test checks counts and not pixels.
TEST(UiDraw, PlainShapesAndTextsShareOneDrawCall) {
  Runtime rt;
  Renderer r(rt, false);
  UiSystem ui(rt);
  GameObject* canvas = MakeCanvas(rt, {450, 800});
  // Ten rows at steps of 100 fit in the 1280-high canvas. With an image and a label each, they
  // make the 20 graphics expected below.
  for (int i = 0; i < 10; ++i) {
    GameObject* row = MakeUi(rt, canvas, "Row", {{0, 1}, {1, 1}, {0.5f, 1}, {-40, 80}, {0, -100.f * i}});
    row->AddComponent<UiImage>()->shape = ImageShape::RoundedRect;
    GameObject* label = MakeUi(rt, row, "Label", kFull);
    label->AddComponent<Text>()->text = "第" + std::to_string(i + 1) + "关";
  }
  rt.Frame(1 / 60.f);
  EXPECT_EQ(ui.graphicsDrawn(), 20);
  // Shapes and glyphs alternate in drawing order, so a single call means that switching between
  // them does not split the batch.
  EXPECT_EQ(r.stats().batchDrawCalls, 1);
}

// ---------------- pictures ----------------

bool EnsureContext(std::unique_ptr<Window>& own) {
  if (gl::ContextAlive()) return true;
  // Has to be set before the window is created, since SDL picks its video driver when it starts
  // up.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  own = std::make_unique<Window>();
  return own->Open({});
}

// Compares red, green and blue and leaves alpha out. The default tolerance is three steps of an
// 8-bit channel, which absorbs rounding.
bool Near(Color a, Color b, float eps = 3.f / 255) {
  return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

TEST(UiPicture, APanelShowsItsChineseTextAndTheButtonsColour) {
  // Declared first, so that a window opened here outlives the runtime and renderer below.
  std::unique_ptr<Window> own;
  ASSERT_TRUE(EnsureContext(own));
  Runtime rt;
  Renderer r(rt, true);
  // The same size as the canvas's window, so screen rectangles can be used directly as pixel
  // positions.
  r.SetFrameSize(450, 800);
  UiSystem ui(rt);
  GameObject* canvas = MakeCanvas(rt, {450, 800});
  GameObject* bg = MakeUi(rt, canvas, "Background", kFull);
  bg->AddComponent<UiImage>()->color = Color::FromHex(0x9ED8F0FF);
  GameObject* panel =
      MakeUi(rt, canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {560, 400}, {0, 100}});
  auto* pimg = panel->AddComponent<UiImage>();
  pimg->shape = ImageShape::RoundedRect;
  // In design pixels like the other sizes: at scale 0.625 the radius is 25 pixels on screen, the
  // shadow's offset 10 and its softness 15.
  pimg->cornerRadius = 40;
  pimg->shadowColor = {0, 0, 0, 0.4f};
  pimg->shadowOffset = {0, -16};
  pimg->shadowSoftness = 24;
  GameObject* title = MakeUi(rt, panel, "Title", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, -20}});
  auto* text = title->AddComponent<Text>();
  text->text = "第1关";
  text->fontSize = 72;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::FromHex(0x202020FF);
  GameObject* btn = MakeUi(rt, panel, "Btn_Next", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 100}, {0, 40}});
  btn->AddComponent<UiImage>()->color = Color::FromHex(0xF07020FF);
  btn->AddComponent<Button>();
  GameObject* locked = MakeUi(rt, canvas, "Locked", {{0, 0}, {0, 0}, {0, 0}, {120, 120}, {40, 40}});
  auto* limg = locked->AddComponent<UiImage>();
  limg->color = Color::FromHex(0xF02020FF);
  limg->material = "grey";
  rt.Frame(1 / 60.f);

  std::filesystem::create_directories(PASTIME_BINARY_DIR "/screenshots");
  // The picture is there for people to look at; the test itself asks only that it was written.
  EXPECT_TRUE(r.SaveScreenshot(PASTIME_BINARY_DIR "/screenshots/ui_panel.png"));

  // The button's colour at its centre, the background beside the panel.
  Vec2 bc = ui::ScreenRect(btn)->center();
  EXPECT_TRUE(Near(r.ReadPixel(int(bc.x), int(bc.y)), Color::FromHex(0xF07020FF)));
  // The panel is 350 pixels wide and starts at x = 50, so x = 5 is clear of it and of its shadow.
  EXPECT_TRUE(Near(r.ReadPixel(5, 400), Color::FromHex(0x9ED8F0FF)));
  // Rounded corners: the panel's very corner shows the background.
  Rect pr = *ui::ScreenRect(panel);
  // Two pixels in from the top-left corner is inside the panel's rectangle but outside its
  // 25-pixel curve.
  EXPECT_TRUE(Near(r.ReadPixel(int(pr.x + 2), int(pr.y + pr.h - 2)), Color::FromHex(0x9ED8F0FF)));
  EXPECT_TRUE(Near(r.ReadPixel(int(pr.x + 40), int(pr.y + 10)), {1, 1, 1}));
  // A soft shadow: darker than the background just under the panel, fading out further down.
  Color bgc = Color::FromHex(0x9ED8F0FF), under = r.ReadPixel(int(pr.center().x), int(pr.y - 3)),
        below = r.ReadPixel(int(pr.center().x), int(pr.y - 14));
  // The shadow reaches 10 pixels below the panel before its softness, so 3 pixels down is well
  // covered, 14 is in the fading part and 40 is past the end. Blue is compared because it is the
  // background's strongest channel.
  EXPECT_LT(under.b, bgc.b - 0.1f);
  EXPECT_GT(below.b, under.b);
  EXPECT_TRUE(Near(r.ReadPixel(int(pr.center().x), int(pr.y - 40)), bgc));
  // Text pixels: dark ink inside the title's box, and only there.
  Rect tr = *ui::ScreenRect(title);
  int dark = 0, outside = 0;
  // Reads the panel pixel by pixel, leaving out 45 at each side to stay clear of the rounded
  // corners and the shadow around them.
  for (int y = int(pr.y); y < int(pr.y + pr.h); ++y)
    for (int x = int(pr.x + 45); x < int(pr.x + pr.w - 45); x += 1) {
      Color c = r.ReadPixel(x, y);
      // Dark pixels are counted in one of two counters, depending on whether they lie in the
      // title's box. The ink is about 0.13 in each channel; the orange button has too much red to
      // count.
      if (c.r < 0.4f && c.g < 0.4f && c.b < 0.4f) (tr.Contains({float(x), float(y)}) ? dark : outside)++;
    }
  EXPECT_GT(dark, 300);
  EXPECT_EQ(outside, 0);
  // The grey material: red drawn as its luminance.
  Vec2 lc = ui::ScreenRect(locked)->center();
  Color g = r.ReadPixel(int(lc.x), int(lc.y));
  EXPECT_NEAR(g.r, g.g, 3.f / 255);
  EXPECT_NEAR(g.g, g.b, 3.f / 255);
  // Few draws are needed although the frame mixes a shadow, text and a second material.
  EXPECT_LT(r.stats().batchDrawCalls, 5);
}

TEST(UiPicture, FillsShapesSpritesAndMasksDrawWhereExpected) {
  std::unique_ptr<Window> own;
  ASSERT_TRUE(EnsureContext(own));
  Runtime rt;
  Renderer r(rt, true);
  r.SetFrameSize(720, 1280);
  UiSystem ui(rt);
  GameObject* canvas = MakeCanvas(rt, {720, 1280});  // scale 1: design pixels are pixels
  const Color bgc{0, 0, 0, 1}, red{1, 0, 0, 1};
  MakeUi(rt, canvas, "Bg", kFull)->AddComponent<UiImage>()->color = bgc;
  // Places an element by its bottom-left corner, so the pixels checked at the end can be worked
  // out from these numbers.
  auto at = [&](float x, float y, float w, float h) {
    return MakeUi(rt, canvas, "e", {{0, 0}, {0, 0}, {0, 0}, {w, h}, {x, y}});
  };
  // A scroll list: a 100 x 100 window on a 100 x 300 row.
  GameObject* list = at(20, 20, 100, 100);
  list->AddComponent<RectMask>();
  MakeUi(rt, list, "Row", {{0, 0}, {0, 0}, {0, 0}, {100, 300}, {0, 0}})->AddComponent<UiImage>()->color = red;
  // A bar filled halfway from the left, a ring a quarter from the top clockwise.
  auto* bar = at(200, 20, 200, 40)->AddComponent<UiImage>();
  bar->color = red;
  bar->imageType = ImageType::Filled;
  // The bar covers x 200 to 400, so half of it ends at 300: x = 250 is red and x = 350 is
  // background.
  bar->fillAmount = 0.5f;
  auto* clock = at(450, 20, 200, 200)->AddComponent<UiImage>();
  clock->color = red;
  clock->imageType = ImageType::Filled;
  clock->fillMethod = FillMethod::Radial360;
  // For a radial fill, 2 starts at the top. A quarter clockwise from there covers the top-right
  // part around the centre (550, 120), and the checks look at that part and two of the others.
  clock->fillOrigin = 2;
  clock->fillAmount = 0.25f;
  auto* disc = at(20, 300, 200, 200)->AddComponent<UiImage>();
  disc->color = red;
  disc->shape = ImageShape::Circle;
  // A 2 x 2 sprite: its top-left texel shows at the image's top-left.
  const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto tex = Texture::FromRGBA(2, 2, px, "quad");
  // Without blending between texels, each keeps its exact colour up to its edge, which the colour
  // checks depend on.
  tex->filter = Texture::Filter::Nearest;
  auto* spr = at(300, 300, 200, 200)->AddComponent<UiImage>();
  spr->SetTexture(tex);
  // Nine-slice: a 3 x 3 texture with 1-pixel borders keeps its red corners
  // and green edges one design pixel wide, the blue middle stretched.
  uint8_t nine[36];
  for (int i = 0; i < 9; ++i) {
    // The index runs row by row through the 3 x 3 grid, so 0, 2, 6 and 8 are the corners, 4 is the
    // middle and the rest are edges.
    bool corner = i == 0 || i == 2 || i == 6 || i == 8, middle = i == 4;
    uint8_t c[4] = {uint8_t(corner ? 255 : 0), uint8_t(!corner && !middle ? 255 : 0),
                    uint8_t(middle ? 255 : 0), 255};
    std::copy(c, c + 4, nine + 4 * i);
  }
  auto ninetex = Texture::FromRGBA(3, 3, nine, "nine");
  ninetex->filter = Texture::Filter::Nearest;
  auto* sliced = at(20, 600, 300, 100)->AddComponent<UiImage>();
  sliced->SetTexture(ninetex);
  sliced->imageType = ImageType::Sliced;
  // Set on the image itself, because a bare texture comes without the border a manifest could
  // give.
  sliced->border = {1, 1, 1, 1};
  // A 2 x 1 sprite keeping its aspect in a square shows as a centred band.
  auto wide = at(400, 600, 200, 200)->AddComponent<UiImage>();
  // Takes only the first 2 x 1 x 4 = 8 bytes of the pixels used above.
  auto widetex = Texture::FromRGBA(2, 1, px, "wide");
  widetex->filter = Texture::Filter::Nearest;
  wide->SetTexture(widetex);
  // A 2:1 picture in a 200 square is drawn 200 x 100, at y 650 to 750, so the points at 780 and
  // 610 show the background.
  wide->preserveAspect = true;
  // A bar filled a quarter down from the top.
  auto* drop = at(650, 600, 50, 200)->AddComponent<UiImage>();
  drop->color = red;
  drop->imageType = ImageType::Filled;
  drop->fillMethod = FillMethod::Vertical;
  // For a vertical fill, 1 starts at the top. A quarter of 200 is 50, so y 750 to 800 is red.
  drop->fillOrigin = 1;
  drop->fillAmount = 0.25f;
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(r.SaveScreenshot(PASTIME_BINARY_DIR "/screenshots/ui_shapes.png"));

  auto is = [&](int x, int y, Color c) { return Near(r.ReadPixel(x, y), c); };
  EXPECT_TRUE(is(70, 70, red));
  EXPECT_TRUE(is(70, 200, bgc)) << "the row is clipped above the mask";
  EXPECT_TRUE(is(250, 40, red));
  EXPECT_TRUE(is(350, 40, bgc));
  EXPECT_TRUE(is(600, 170, red)) << "top-right quarter";
  EXPECT_TRUE(is(500, 170, bgc));
  EXPECT_TRUE(is(600, 70, bgc));
  EXPECT_TRUE(is(120, 400, red));
  EXPECT_TRUE(is(25, 305, bgc)) << "the circle leaves the corner";
  EXPECT_TRUE(is(350, 450, {1, 0, 0}));
  EXPECT_TRUE(is(450, 450, {0, 1, 0}));
  EXPECT_TRUE(is(350, 350, {0, 0, 1}));
  EXPECT_TRUE(is(450, 350, {1, 1, 1}));
  EXPECT_TRUE(is(20, 600, {1, 0, 0}));
  // The last pixel of the 300 x 100 image that starts at (20, 600): 20 + 299 and 600 + 99.
  EXPECT_TRUE(is(319, 699, {1, 0, 0}));
  EXPECT_TRUE(is(20, 650, {0, 1, 0}));
  EXPECT_TRUE(is(170, 699, {0, 1, 0}));
  // One pixel in from the corner on both axes is already the middle, so the borders are exactly
  // one pixel wide and were not stretched.
  EXPECT_TRUE(is(21, 601, {0, 0, 1}));
  EXPECT_TRUE(is(170, 650, {0, 0, 1}));
  EXPECT_TRUE(is(500, 780, bgc));
  EXPECT_TRUE(is(450, 700, {1, 0, 0}));
  EXPECT_TRUE(is(550, 700, {0, 1, 0}));
  EXPECT_TRUE(is(500, 610, bgc));
  EXPECT_TRUE(is(675, 790, red));
  EXPECT_TRUE(is(675, 740, bgc));
}

TEST(UiPicture, TheDemoSceneShowsItsPanelButtonAndToggle) {
  std::unique_ptr<Window> own;
  ASSERT_TRUE(EnsureContext(own));
  std::ifstream f(PASTIME_SOURCE_DIR "/tests/scenes/UiDemo.json");
  std::stringstream text;
  text << f.rdbuf();
  std::string err;
  auto scene = Template::Parse(text.str(), "UiDemo.json", &err);
  ASSERT_TRUE(scene) << err;
  Runtime rt;
  // The canvas comes from the scene file here, so the window size that MakeCanvas would set is
  // given by hand, before the objects are built.
  rt.input.screenSize = {450, 800};
  Renderer r(rt, true);
  r.SetFrameSize(450, 800);
  UiSystem ui(rt);
  std::vector<std::string> errors;
  ASSERT_TRUE(scene->Instantiate(rt, nullptr, &errors)) << (errors.empty() ? "" : errors[0]);
  rt.Frame(1 / 60.f);
  EXPECT_TRUE(r.SaveScreenshot(PASTIME_BINARY_DIR "/screenshots/ui_demo.png"));

  // Reads the current frame each time it is called, so the same point can be compared before and
  // after the tap.
  auto at = [&](Vec2 p) { return r.ReadPixel(int(p.x), int(p.y)); };
  Rect title = *ui::ScreenRect(rt.Find("Canvas/Panel/Title"));
  int ink = 0;
  // Adds one for each pixel in the title's box whose red is below 0.3, which picks out the dark
  // letters.
  for (int y = int(title.y); y < int(title.y + title.h); ++y)
    for (int x = int(title.x); x < int(title.x + title.w); ++x) ink += r.ReadPixel(x, y).r < 0.3f;
  EXPECT_GT(ink, 200) << "the title's text";
  Rect btn = *ui::ScreenRect(rt.Find("Canvas/Panel/Btn_Demo"));
  // Near the left edge at half height, to stay away from a caption in the middle of the button.
  EXPECT_TRUE(Near(at({btn.x + 12, btn.center().y}), Color::FromHex(0xF07020FF)));
  Vec2 toggle = ui::ScreenRect(rt.Find("Canvas/Panel/Tg_Sound"))->center();
  EXPECT_TRUE(Near(at(toggle), Color::FromHex(0xC8C8C8FF))) << "off: no check mark";
  // The tap runs two frames, so the picture has been redrawn with the new state when the pixel is
  // read again.
  Tap(rt, toggle);
  EXPECT_TRUE(Near(at(toggle), Color::FromHex(0x30B050FF))) << "on: the check mark shows";
}

}  // namespace
