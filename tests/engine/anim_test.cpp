// Animation: state names, the replay and cross-fade rules, normalised time,
// entry and exit hooks, clips bound by path, events at a moment, and the
// document checks.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"

using namespace engine;

namespace {

// A two-second looping idle, a one-second clamped wave, a pose-only state.
constexpr const char* kController = R"({
  "default": "待机",
  "clips": {
    "idle": {"wrap": "loop", "length": 2,
             "tracks": [{"path": "Body/Arm", "property": "position", "keys": [[0, [0, 0, 0]], [2, [2, 0, 0]]]}],
             "events": [{"time": 0.5, "name": "Step", "arg": 7}]},
    "wave": {"wrap": "clamp",
             "tracks": [{"path": "Body/Arm", "property": "position", "keys": [[0, [0, 10, 0]], [1, [0, 20, 0]]]},
                        {"path": "Lid", "property": "active", "keys": [[0, true], [0.5, false]]}]}
  },
  "states": [{"name": "待机", "clip": "idle"}, {"name": "wave", "clip": "wave"}, {"name": "idle", "clip": "idle"},
             {"name": "fast", "clip": "wave", "speed": 2}]
})";

// The check is an EXPECT because an ASSERT can't be used in a function that returns a value. After
// a failed parse the caller gets a null pointer, and the parser's message is already in the test
// output.
std::shared_ptr<const AnimController> Controller(const char* text = kController) {
  std::string err;
  auto c = ParseAnimation(text, "test.anim.json", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Root with Body/Arm and Lid; `extra` adds unrelated nodes so two models
// differ in everything but the animated names.
GameObject* Model(Runtime& rt, const std::string& name, bool extra) {
  // The clips name their targets by path from the animator's object, so "Body/Arm" and "Lid" must
  // keep these names and this nesting to match kController.
  GameObject* root = rt.CreateObject(name);
  if (extra) rt.CreateObject("Hat", &root->transform());
  GameObject* body = rt.CreateObject("Body", &root->transform());
  if (extra) rt.CreateObject("Leg", &body->transform());
  rt.CreateObject("Arm", &body->transform());
  rt.CreateObject("Lid", &root->transform());
  return root;
}

// The animator goes on the model's root, where the track paths begin. Setting the controller
// enters its default state at once, so the returned animator is already playing "待机" at time 0.
Animator* Animated(Runtime& rt, GameObject* root) {
  auto* a = root->AddComponent<Animator>();
  a->SetController(Controller());
  return a;
}

// Local position is what the position tracks write. The result of Find is used unchecked, so call
// this only while Body/Arm exists.
Vec3 Arm(GameObject* root) { return root->transform().Find("Body/Arm")->localPosition(); }

// Nothing hands this listener to the animator: sitting as a component on the same object is enough
// for the entry and exit calls to reach it. The lines keep the order of the calls, which is what
// the hook test compares.
struct HookTrace : Component, AnimStateListener {
  std::vector<std::string> lines;
  void OnStateEnter(Animator&, const AnimStateInfo& s) override { lines.push_back("enter " + s.name); }
  void OnStateExit(Animator&, const AnimStateInfo& s) override { lines.push_back("exit " + s.name); }
};

}  // namespace

TEST(AnimNames, StatesAreFoundByFullOrShortName) {
  Runtime rt;
  Animator* a = Animated(rt, Model(rt, "M", false));
  struct Case {
    const char* name;
    // The expected result of both HasState and Play, so the two can't disagree about a name. Only
    // the exact layer prefix is accepted, and case matters.
    bool found;
  } cases[] = {{"待机", true}, {"Base Layer.待机", true}, {"idle", true}, {"Base Layer.idle", true},
               {"Other Layer.idle", false}, {"Base Layer.", false}, {"", false}, {"Idle", false}};
  // All names go to one animator, so the rejected ones are tried while "idle" is playing.
  for (const auto& c : cases) {
    EXPECT_EQ(a->HasState(c.name), c.found) << c.name;
    EXPECT_EQ(a->Play(c.name), c.found) << c.name;
    if (c.found) {
      EXPECT_TRUE(a->IsState(c.name)) << c.name;
    }
  }
  // The default state plays from the start with both of its names.
  Animator* b = Animated(rt, Model(rt, "N", false));
  AnimStateInfo s = b->currentState();
  EXPECT_EQ(s.name, "待机");
  EXPECT_EQ(s.fullName, "Base Layer.待机");
  EXPECT_TRUE(s.IsName("Base Layer.待机") && s.IsName("待机") && !s.IsName("idle"));
}

TEST(AnimNames, AnUnknownStateIsLoggedAndChangesNothing) {
  Runtime rt;
  Animator* a = Animated(rt, Model(rt, "M", false));
  a->Advance(0.5f);
  // Drops earlier log lines, so that the message found below can only come from this CrossFade.
  Log::ClearCapture();
  EXPECT_FALSE(a->CrossFade("jump", 0.2f));
  EXPECT_TRUE(Log::Contains("no state \"jump\""));
  EXPECT_EQ(a->currentStateName(), "待机");
  // Half a second into the two-second idle is 0.5 / 2 = 0.25. The same value after the failed call
  // shows the state was neither left nor restarted.
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.25f);
  EXPECT_FALSE(a->inTransition());
}

TEST(AnimRules, PlayingTheCurrentStateDoesNotRestartIt) {
  Runtime rt;
  GameObject* m = Model(rt, "M", false);
  Animator* a = Animated(rt, m);
  // One second of the two-second idle gives 0.5, a value that a restart would visibly reset to 0.
  a->Advance(1.f);
  ASSERT_FLOAT_EQ(a->normalizedTime(), 0.5f);
  // By either name, and through a cross-fade too.
  for (const char* n : {"待机", "Base Layer.待机"}) EXPECT_TRUE(a->Play(n));
  EXPECT_TRUE(a->CrossFade("待机", 0.3f));
  EXPECT_FALSE(a->inTransition());
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
  // The same clip under another state's name is another state.
  a->Play("idle");
  // "待机" and "idle" share one clip, yet the time goes back to 0: it is the state that decides
  // whether Play restarts, not the clip.
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
  // Moves off the start again, since otherwise the zero expected after PlayFrom would hold even if
  // it did nothing.
  a->Advance(0.5f);
  // PlayFrom is the explicit restart.
  a->PlayFrom("idle", 0.f);
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.f);
  // A zero step brings the pose up to date without moving the time, so the arm is checked at the
  // first key and not at the x = 0.5 left by the step before.
  a->Advance(0.f);
  EXPECT_FLOAT_EQ(Arm(m).x, 0.f);
}

TEST(AnimRules, DuringACrossFadeTheCurrentStateIsTheOneBeingLeft) {
  Runtime rt;
  GameObject* m = Model(rt, "M", false);
  Animator* a = Animated(rt, m);
  a->Advance(1.f);  // idle at x = 1
  // The fade lasts 0.4 s, and wave's own clock starts with it while idle keeps running.
  ASSERT_TRUE(a->CrossFade("wave", 0.4f));
  EXPECT_TRUE(a->inTransition());
  EXPECT_EQ(a->currentStateName(), "待机");
  EXPECT_EQ(a->nextState().name, "wave");

  a->Advance(0.2f);  // halfway: idle at x 1.2, wave at y 12
  EXPECT_EQ(a->currentStateName(), "待机");
  // Both clocks advance during the fade: idle is at 1.2 s of 2 s, which is 0.6, and wave is at 0.2
  // s of 1 s, which is 0.2.
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.6f);
  EXPECT_FLOAT_EQ(a->nextState().normalizedTime, 0.2f);
  // The blend weight is 0.2 / 0.4 = 0.5, so x lies midway between idle's 1.2 and wave's 0, and y
  // midway between idle's 0 and wave's 12.
  EXPECT_NEAR(Arm(m).x, 0.6f, 1e-5f);
  EXPECT_NEAR(Arm(m).y, 6.f, 1e-5f);

  // A cross-fade to the state already coming in does not restart the fade.
  a->CrossFade("Base Layer.wave", 0.4f);
  // The fade was begun with the short name and asked for again with the full one, so the match is
  // on the state and not on the text.
  EXPECT_FLOAT_EQ(a->nextState().normalizedTime, 0.2f);

  a->Advance(0.2f);  // the fade ends: wave is current, 0.4 s in
  EXPECT_FALSE(a->inTransition());
  EXPECT_EQ(a->currentStateName(), "wave");
  EXPECT_FLOAT_EQ(a->normalizedTime(), 0.4f);
  // Idle no longer adds to the pose once the fade is over. Wave alone gives x = 0 and y = 10 + 0.4
  // * 10 = 14.
  EXPECT_NEAR(Arm(m).x, 0.f, 1e-5f);
  EXPECT_NEAR(Arm(m).y, 14.f, 1e-5f);
  EXPECT_FALSE(a->nextState().valid());
}

TEST(AnimRules, PlayDuringAFadeSettlesAtOnce) {
  struct Case {
    const char* play;
    const char* current;
    float normalized;  // of the current state afterwards
  } cases[] = {
      {"待机", "待机", 0.6f},  // the state being left stays, not restarted
      {"wave", "wave", 0.2f},  // the incoming one becomes current where it is
      {"idle", "idle", 0.f},   // a third starts fresh
  };
  // Play ends the fade, so each case needs a fresh runtime and animator brought to the same point.
  for (const auto& c : cases) {
    Runtime rt;
    Animator* a = Animated(rt, Model(rt, "M", false));
    a->Advance(1.f);
    a->CrossFade("wave", 0.4f);
    // The fade is now half done, with idle at 1.2 / 2 = 0.6 and wave at 0.2 / 1 = 0.2. These are
    // the values the first two cases expect to survive Play.
    a->Advance(0.2f);
    a->Play(c.play);
    EXPECT_FALSE(a->inTransition()) << c.play;
    EXPECT_EQ(a->currentStateName(), c.current) << c.play;
    EXPECT_FLOAT_EQ(a->normalizedTime(), c.normalized) << c.play;
  }
}

TEST(AnimTime, NormalisedTimeCountsLoopsAndFollowsSpeeds) {
  struct Case {
    const char* state;
    float animatorSpeed;
    float seconds;
    // Played time over clip length, with finished loops in the whole part. It isn't capped for a
    // clamped clip: wave reaches 3 after three seconds although its pose stopped at 1.
    float normalized;
    Vec3 arm;
  } cases[] = {
      {"idle", 1, 0.5f, 0.25f, {0.5f, 0, 0}},
      {"idle", 1, 5.f, 2.5f, {1.f, 0, 0}},      // two loops and a half; the pose wraps
      {"wave", 1, 3.f, 3.f, {0, 20, 0}},         // a clamped clip holds its last pose
      {"fast", 1, 0.25f, 0.5f, {0, 15, 0}},      // the state's own speed
      {"idle", 0.5f, 1.f, 0.25f, {0.5f, 0, 0}},  // the animator's speed
  };
  // Speeds multiply the time that passes. "fast" runs at 2, so 0.25 s counts as 0.5 s of the
  // one-second wave and the arm is halfway from y = 10 to y = 20.
  for (const auto& c : cases) {
    Runtime rt;
    GameObject* m = Model(rt, "M", false);
    Animator* a = Animated(rt, m);
    a->speed = c.animatorSpeed;
    a->Play(c.state);
    // In uneven steps, as frames come.
    float left = c.seconds;
    // A step is taken only if more than that is left, so the total never overshoots. For 0.25 s
    // the steps are 0.1 and 0.03, the 0.25 is skipped, and the last call adds the remaining 0.12.
    for (float step : {0.1f, 0.03f, 0.25f})
      if (left > step) {
        a->Advance(step);
        left -= step;
      }
    a->Advance(left);
    EXPECT_NEAR(a->normalizedTime(), c.normalized, 1e-4f) << c.state << " " << c.seconds;
    // The length of the difference covers all three axes in one check.
    EXPECT_NEAR(glm::length(Arm(m) - c.arm), 0.f, 1e-4f) << c.state << " " << c.seconds;
  }
}

TEST(AnimHooks, EntryAtTheStartOfAFadeExitAtItsEnd) {
  Runtime rt;
  GameObject* m = Model(rt, "M", false);
  // Both listeners are attached before the controller is set, because setting it enters the
  // default state. Going through Animated() here would lose that first "enter 待机".
  auto* trace = m->AddComponent<HookTrace>();
  auto* a = m->AddComponent<Animator>();
  std::vector<std::string> code;
  a->AddStateListener([&](const AnimStateInfo& s, bool entered) { code.push_back((entered ? "+" : "-") + s.name); });
  a->SetController(Controller());
  EXPECT_EQ(trace->lines, (std::vector<std::string>{"enter 待机"}));

  a->CrossFade("wave", 0.5f);
  EXPECT_EQ(trace->lines.back(), "enter wave");
  // 0.3 s of the 0.5 s fade have passed, so wave has entered but 待机 has not exited.
  a->Advance(0.3f);
  EXPECT_EQ(trace->lines.size(), 2u);  // still leaving 待机
  // Now 0.6 s in total, past the end of the fade, which is where 待机 exits.
  a->Advance(0.3f);
  a->Play("wave");  // already current: no hooks
  // Without a fade the order is the other way round from a cross-fade: the old state exits before
  // the new one enters.
  a->Play("idle");
  std::vector<std::string> expected{"enter 待机", "enter wave", "exit 待机", "exit wave", "enter idle"};
  EXPECT_EQ(trace->lines, expected);
  EXPECT_EQ(code, (std::vector<std::string>{"+待机", "+wave", "-待机", "-wave", "+idle"}));

  // A fade abandoned for another: the one that had entered exits.
  trace->lines.clear();
  // Idle is the current state here and stays so through both calls, which is why no "exit idle"
  // appears. Only wave, the incoming state, is replaced.
  a->CrossFade("wave", 0.5f);
  a->CrossFade("待机", 0.5f);
  EXPECT_EQ(trace->lines, (std::vector<std::string>{"enter wave", "exit wave", "enter 待机"}));
  EXPECT_EQ(a->nextState().name, "待机");
}

TEST(AnimBinding, OneClipDrivesTwoModelsWithTheSameChildNames) {
  Runtime rt;
  GameObject* plain = Model(rt, "Plain", false);
  GameObject* skin = Model(rt, "Skin", true);
  // One parsed controller shared by both.
  auto shared = Controller();
  auto* a = plain->AddComponent<Animator>();
  auto* b = skin->AddComponent<Animator>();
  // The controller is const and shared, while each animator keeps its own time and finds its own
  // nodes.
  a->SetController(shared);
  b->SetController(shared);
  // At 0.25 s the arm is at y = 10 + 0.25 * 10 = 12.5, and the lid is still active because its
  // second key comes at 0.5.
  for (Animator* x : {a, b}) {
    x->Play("wave");
    x->Advance(0.25f);
  }
  for (GameObject* g : {plain, skin}) {
    EXPECT_NEAR(Arm(g).y, 12.5f, 1e-5f) << g->name;
    EXPECT_TRUE(g->transform().Find("Lid")->gameObject()->activeSelf()) << g->name;
  }
  // The active flag steps at its key; the unrelated nodes are untouched.
  for (Animator* x : {a, b}) x->Advance(0.25f);
  for (GameObject* g : {plain, skin}) EXPECT_FALSE(g->transform().Find("Lid")->gameObject()->activeSelf()) << g->name;
  EXPECT_EQ(skin->transform().Find("Hat")->localPosition(), Vec3(0));
  EXPECT_EQ(skin->transform().Find("Body/Leg")->localPosition(), Vec3(0));
}

TEST(AnimBinding, ASwappedModelIsFoundByItsNames) {
  Runtime rt;
  GameObject* root = rt.CreateObject("Root");
  GameObject* body = rt.CreateObject("Body", &root->transform());
  rt.CreateObject("Arm", &body->transform());
  rt.CreateObject("Lid", &root->transform());
  Animator* a = Animated(rt, root);
  a->Play("wave");
  a->Advance(0.5f);
  // Destroying Body takes Arm with it, so the path of the position track leads nowhere until both
  // are made again.
  rt.DestroyImmediate(body);
  a->Advance(0.1f);  // nothing to drive, no crash
  GameObject* body2 = rt.CreateObject("Body", &root->transform());
  GameObject* arm2 = rt.CreateObject("Arm", &body2->transform());
  // Wave's time kept running while the arm was gone: 0.5 + 0.1 + 0.1 = 0.7 s, so y = 17. The new
  // object is picked up by its path, with no call to rebind.
  a->Advance(0.1f);
  EXPECT_NEAR(arm2->transform().localPosition().y, 17.f, 1e-5f);
}

TEST(AnimBinding, RotationScaleAndStepInterpolation) {
  Runtime rt;
  GameObject* root = rt.CreateObject("R");
  auto* a = root->AddComponent<Animator>();
  // A document that is just a clip becomes a controller with one state named after it. Tracks
  // without a path drive the animator's own object.
  a->SetController(Controller(R"({"name": "spin", "wrap": "clamp", "tracks": [
      {"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]},
      {"property": "scale", "interp": "step", "keys": [[0, [1, 1, 1]], [0.5, [2, 2, 2]], [1, [3, 3, 3]]]}]})"));
  EXPECT_EQ(a->currentStateName(), "spin");
  // Euler keys interpolate as angles, so a full turn passes through 180.
  a->Advance(0.5f);
  // Half a turn about y points forward from +z to -z. Blending the two end orientations instead
  // would give no turn at all, since 0 and 360 degrees are the same orientation.
  Vec3 f = root->transform().forward();
  EXPECT_NEAR(f.z, -1.f, 1e-4f);
  EXPECT_EQ(root->transform().localScale(), Vec3(2));
  // At 0.99 s the step track still holds the key from 0.5, with no blending towards 3.
  a->Advance(0.49f);
  EXPECT_EQ(root->transform().localScale(), Vec3(2));
  // This runs past the one-second end, where the clamped clip holds its last key.
  a->Advance(0.5f);
  EXPECT_EQ(root->transform().localScale(), Vec3(3));
}

TEST(AnimProperties, RegisteredHooksDriveColoursAndFadeFromTheirValue) {
  // A stand-in for a renderer's material colour: a colour kept per object.
  static std::map<GameObject*, Color> colors;
  // The map is static because the registered hooks can outlive this test body. Clearing it drops
  // object pointers from an earlier run in the same process.
  colors.clear();
  // The second function reads the present value for a fade to start from, and returns false when
  // the object has none.
  AnimProperties::RegisterColor(
      "test.color", [](GameObject* g, const Color& c) { colors[g] = c; },
      [](GameObject* g, Color& c) {
        auto it = colors.find(g);
        if (it == colors.end()) return false;
        c = it->second;
        return true;
      });
  AnimProperties::RegisterFloat("test.alpha", [](GameObject* g, float v) { colors[g].a = v; });
  Runtime rt;
  GameObject* root = rt.CreateObject("R");
  GameObject* body = rt.CreateObject("Body", &root->transform());
  colors[body] = Color(0, 0, 0, 1);
  auto* a = root->AddComponent<Animator>();
  a->SetController(Controller(R"({"states": [{"name": "plain"},
      {"name": "red", "clip": {"tracks": [{"path": "Body", "property": "test.color", "keys": [[0, "#FF0000"]]}]}},
      {"name": "fade", "clip": {"length": 1, "tracks": [{"path": "Body", "property": "test.alpha", "keys": [[0, 1], [1, 0]]}]}}]})"));
  // "plain" drives nothing, so the fade starts from the colour as it is.
  a->CrossFade("red", 1.f);
  // Body starts black, so a quarter of the fade gives red = 0 + 0.25 * (1 - 0) = 0.25.
  a->Advance(0.25f);
  EXPECT_NEAR(colors[body].r, 0.25f, 1e-5f);
  a->Advance(0.75f);
  EXPECT_EQ(colors[body], Color(1, 0, 0, 1));
  a->Play("fade");
  // Alpha runs from 1 to 0 over one second, so it is 0.5 here.
  a->Advance(0.5f);
  EXPECT_NEAR(colors[body].a, 0.5f, 1e-5f);
}

TEST(AnimEvents, AnEventFiresWhenItsMomentIsReachedOncePerLoop) {
  Runtime rt;
  Animator* a = Animated(rt, Model(rt, "M", false));
  std::vector<int> args;
  a->AddEventListener([&](const std::string& name, const EventArg& arg) {
    EXPECT_EQ(name, "Step");
    args.push_back(EventArgAs<int>(arg));
  });
  struct Case {
    float step;
    size_t total;  // events so far; the moment is 0.5 s in a 2 s loop
  } cases[] = {{0.4f, 0}, {0.2f, 1}, {0.0f, 1}, {1.4f, 1}, {0.5f, 2}, {3.9f, 3}};
  // The steps add up on one animator: 0.4, 0.6, 0.6, 2.0, 2.5 and 6.4 s. The event falls at 0.5,
  // 2.5 and 4.5, and the next at 6.5 is not reached. The zero step raises nothing again, and
  // landing exactly on 2.5 counts as reaching it.
  for (const auto& c : cases) {
    a->Advance(c.step);
    EXPECT_EQ(args.size(), c.total) << "after +" << c.step;
  }
  EXPECT_EQ(args[0], 7);
  // A clamped clip raises each event once, however long it is held.
  int fired = 0;
  Animator* b = Animated(rt, Model(rt, "N", false));
  b->SetController(Controller(R"({"wrap": "clamp", "length": 1, "events": [{"time": 0, "name": "Go"}, {"time": 1, "name": "Go"}]})"));
  // The listener is added after the controller is set and still gets the event at time 0, so that
  // event is raised by the first step, even one of zero length.
  b->AddEventListener([&](const std::string&, const EventArg&) { ++fired; });
  b->Advance(0.f);
  EXPECT_EQ(fired, 1);  // a moment at 0 fires as the state begins
  // Five half-second steps make 2.5 s. The moment at 1 is passed once, and the clamped clip
  // doesn't come round to raise either event again.
  for (int i = 0; i < 5; ++i) b->Advance(0.5f);
  EXPECT_EQ(fired, 2);
}

namespace {
// Receives the calls that the template below wires up. OnMoment takes the event's "arg", and
// OnEntered is given the entered state's name although the template supplies no argument.
struct AnimLevel : Component {
  ENGINE_TYPE(AnimLevel)
 public:
  std::vector<int> moments;
  std::vector<std::string> entered;
  void OnMoment(int n) { moments.push_back(n); }
  void OnEntered(std::string s) { entered.push_back(s); }
};
}  // namespace
// Registration lets the template refer to the type and its handlers by name. The template uses the
// short name "AnimLevel", without the namespace.
ENGINE_REGISTER(AnimLevel, "test::AnimLevel") { t.Handler("OnMoment", &AnimLevel::OnMoment).Handler("OnEntered", &AnimLevel::OnEntered); }

TEST(AnimTemplate, AnInlineControllerAndItsEventsBindInATemplate) {
  Runtime rt;
  // With this system on the runtime, rt.Frame moves the animators. The tests above call Advance
  // themselves instead.
  AnimationSystem anim(rt);
  std::string err;
  auto t = Template::Parse(R"({"name": "Root", "components": [{"type": "AnimLevel"}],
    "children": [{"name": "Model", "children": [{"name": "Lid"}], "components": [{"type": "Animator",
      "controller": {"layer": "Base Layer", "states": [
        {"name": "closed", "clip": {"length": 1, "wrap": "clamp", "events": [{"time": 0.5, "name": "Cut", "arg": 3}],
                                    "tracks": [{"path": "Lid", "property": "position", "keys": [[0, [0,0,0]], [1, [0,1,0]]]}]}},
        {"name": "open"}],
        "parameters": {"go": "trigger"},
        "transitions": [{"from": "closed", "to": "open", "when": [{"param": "go"}]}]},
      "events": [{"name": "Cut", "on": [{"type": "AnimLevel", "handler": "OnMoment", "target": "../"}]}],
      "onStateEnter": [{"type": "AnimLevel", "handler": "OnEntered", "target": "../"}]}]}]})",
                           "level.json", &err);
  ASSERT_TRUE(t) << err;
  std::vector<std::string> errors;
  GameObject* root = t->Instantiate(rt, nullptr, &errors);
  ASSERT_TRUE(root) << (errors.empty() ? "" : errors[0]);
  auto* level = root->GetComponent<AnimLevel>();
  auto* a = rt.Find("Root/Model")->GetComponent<Animator>();
  ASSERT_TRUE(a);
  // 40 frames at 1/60 s are about 0.667 s: past the event at 0.5, short of the clip's end at 1,
  // and leaving the lid at y = 0.667.
  for (int i = 0; i < 40; ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(level->moments, (std::vector<int>{3}));
  EXPECT_NEAR(rt.Find("Root/Model/Lid")->transform().localPosition().y, 40.f / 60, 1e-3f);
  // The trigger only marks the condition as met; the transition is taken in the next frame, which
  // also clears the trigger.
  a->SetTrigger("go");
  rt.Frame(1.f / 60);
  EXPECT_EQ(a->currentStateName(), "open");
  EXPECT_FALSE(a->GetBool("go"));  // used up
  // "closed" comes first because the default state's entry during instantiation reaches the
  // handler too. No default is named, so the first state listed is used.
  EXPECT_EQ(level->entered, (std::vector<std::string>{"closed", "open"}));
  // Read through reflection, as the scenario runner does.
  const FieldInfo* f = a->type()->FindField("state");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->get(a), Json("open"));
}

TEST(AnimTemplate, InstancesShareOneInlineControllerAndPlayOnTheirOwn) {
  Runtime rt;
  AnimationSystem anim(rt);
  std::string err;
  auto t = Template::Parse(R"({"name": "Root", "children": [{"name": "Lid"}], "components": [{"type": "Animator",
      "controller": {"states": [{"name": "up", "clip": {"length": 1, "wrap": "clamp",
        "tracks": [{"path": "Lid", "property": "position", "keys": [[0, [0,0,0]], [1, [0,1,0]]]}]}}, {"name": "idle"}],
        "default": "idle"}}]})",
                           "lid.json", &err);
  ASSERT_TRUE(t) << err;
  GameObject* a = t->Instantiate(rt);
  GameObject* b = t->Instantiate(rt);
  ASSERT_TRUE(a && b);
  auto *aa = a->GetComponent<Animator>(), *ab = b->GetComponent<Animator>();
  EXPECT_EQ(aa->controllerData(), ab->controllerData()) << "parsed once for the template";
  EXPECT_EQ(aa->type()->FindField("controller")->get(aa), ab->type()->FindField("controller")->get(ab));
  aa->Play("up");
  for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60);
  EXPECT_NEAR(a->transform().Find("Lid")->localPosition().y, 0.5f, 1e-3f);
  EXPECT_EQ(b->transform().Find("Lid")->localPosition().y, 0.f) << "the other instance did not move";
  EXPECT_EQ(ab->currentStateName(), "idle");
}

TEST(AnimDocument, BadDocumentsAreRejectedNamingFileAndPlace) {
  struct Case {
    const char* doc;
    // Only a part of the message, searched for as a substring. The first case also pins the file
    // name at its front.
    const char* error;
  } cases[] = {
      {R"({"states": []})", "test.anim.json: $.states: expected a non-empty list of states"},
      {R"({"states": [{"name": "a"}, {"name": "a"}]})", "$.states[1]: a second state named \"a\""},
      {R"({"tracks": [{"property": "wobble", "keys": [[0, 1]]}]})", "$.tracks[0].property: unknown animated property \"wobble\""},
      {R"({"tracks": [{"property": "position", "keys": [[0, [1, 2]]]}]})", "$.tracks[0].keys[0]: expected vec3"},
      {R"({"tracks": [{"property": "scale", "keys": [[1, [1,1,1]], [0, [1,1,1]]]}]})", "keys must be in time order"},
      {R"({"tracks": [{"property": "active", "interp": "linear", "keys": [[0, true]]}]})", "the active flag only steps"},
      {R"({"tracks": [{"property": "position", "keys": []}]})", "a non-empty \"keys\" list"},
      {R"({"wrap": "pingpong"})", "$.wrap: expected \"loop\" or \"clamp\""},
      {R"({"events": [{"time": -1, "name": "x"}]})", "$.events[0]: an event needs"},
      {R"({"states": [{"name": "a"}], "default": "b"})", "$.default: the default state is not one of the states"},
      {R"({"states": [{"name": "a", "clip": "nowhere.json"}]})", "$.states[0].clip: no clip \"nowhere.json\""},
      {R"({"states": [{"name": "a"}], "transitions": [{"to": "a", "when": [{"param": "p"}]}]})", "unknown parameter \"p\""},
      {R"({"states": [{"name": "a"}], "transitions": [{"to": "a"}]})", "needs conditions"},
      {R"([1, 2])", "an animation must be an object"},
      {R"({"states": )", "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(ParseAnimation(c.doc, "test.anim.json", &err)) << c.doc;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.doc << "\n got: " << err;
  }
}

TEST(AnimDocument, AnimationsLoadByKeyThroughTheReader) {
  std::map<std::string, std::string> files{
      {"anim/wave", R"({"name": "wave", "length": 1, "tracks": [{"property": "position", "keys": [[0, [0,0,0]], [1, [1,0,0]]]}]})"},
      {"anim/hero", R"({"states": [{"name": "idle"}, {"name": "wave", "clip": "anim/wave"}]})"}};
  // The reader turns a key into bytes, or returns false with a reason in err. It holds `files` by
  // reference, so it must not stay installed after this test ends.
  SetAnimationByteReader([&](const std::string& key, std::vector<uint8_t>& out, std::string& err) {
    auto it = files.find(key);
    if (it == files.end()) {
      err = "no such key";
      return false;
    }
    out.assign(it->second.begin(), it->second.end());
    return true;
  });
  std::string err;
  // Resolve returns an untyped pointer, and the cast is unchecked: it relies on the kind
  // "animation" yielding an AnimController.
  auto hero = std::static_pointer_cast<AnimController>(AssetResolvers::Resolve("animation", "anim/hero", err));
  ASSERT_TRUE(hero) << err;
  ASSERT_EQ(hero->states.size(), 2u);
  ASSERT_TRUE(hero->states[1].clip);
  // The state names its clip by key, so loading the hero also read "anim/wave" through the same
  // reader.
  EXPECT_EQ(hero->states[1].clip->name, "wave");
  EXPECT_FALSE(AssetResolvers::Resolve("animation", "anim/none", err));
  // The reader's own reason comes through Resolve unchanged.
  EXPECT_EQ(err, "no such key");
  // A template's animator names its controller by key.
  Runtime rt;
  auto t = Template::Parse(R"({"name": "Hero", "components": [{"type": "Animator", "controller": "anim/hero"}]})",
                           "hero.json", &err);
  ASSERT_TRUE(t) << err;
  GameObject* g = t->Instantiate(rt);
  ASSERT_TRUE(g);
  // Comparing addresses shows that the template got the controller already loaded under this key,
  // not a second parsed copy.
  EXPECT_EQ(g->GetComponent<Animator>()->controllerData(), hero.get());
  EXPECT_EQ(g->GetComponent<Animator>()->currentStateName(), "idle");
  std::vector<std::string> errors;
  auto bad = Template::Parse(R"({"name": "X", "components": [{"type": "Animator", "controller": "anim/none"}]})",
                             "x.json", &err);
  // The template itself parses, since the key is looked up only on instantiation. That then
  // returns null and reports the template's file and the place of the failing field.
  EXPECT_FALSE(bad->Instantiate(rt, nullptr, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("x.json: $.components[0].controller: cannot load animation \"anim/none\""),
            std::string::npos)
      << errors[0];
  // Removes the reader before `files`, which it refers to, goes out of scope.
  SetAnimationByteReader(nullptr);
}
