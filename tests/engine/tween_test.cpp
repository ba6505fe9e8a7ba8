/*
 * Checks how tweens move values over time: the ease curves, start and end of a tween, the kinds of
 * value, punches, sequences, loops, kills and links to objects. Most tests make a tween through
 * the tween:: functions, then advance it either with Step, which runs the tween phase alone, or
 * with Frames, which runs whole runtime frames. Many step lengths are powers of two, such as 0.25
 * or 0.0625, so their sums are exact and results can be compared with ==. Lambdas capture test
 * locals by reference, so no step may run a tween after its locals have gone out of scope.
 */
#include "engine/tween/tween.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/routine.h"  // components need the complete routine list
#include "engine/runtime.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// ---------------- eases ----------------

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

// The test framework finds this by its name and argument type and uses it to print a parameter as,
// for example, an ease and its time instead of raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) { *os << EaseName(c.ease) << "(" << c.t << ")"; }

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchTheStandardCurves) {
  const EaseCase& c = GetParam();
  EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

// The expected numbers follow from the usual formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125,
// and at 0.75 it is 1 - 2 * 0.25^2 = 0.875. OutBounce at 0.2 is still on its first arc, 7.5625 *
// 0.2^2 = 0.3025. InBounce at 0.5 mirrors OutBounce: 1 - 0.765625 = 0.234375.
INSTANTIATE_TEST_SUITE_P(
    Tween, EaseValues,
    ::testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::InSine, 0.5f, 0.29289322f},
                      EaseCase{Ease::OutSine, 0.5f, 0.70710678f}, EaseCase{Ease::InOutSine, 0.25f, 0.14644661f},
                      EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                      EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
                      EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
                      EaseCase{Ease::InOutCubic, 0.25f, 0.0625f}, EaseCase{Ease::InQuart, 0.5f, 0.0625f},
                      EaseCase{Ease::OutQuart, 0.5f, 0.9375f}, EaseCase{Ease::InOutQuart, 0.75f, 0.96875f},
                      EaseCase{Ease::InQuint, 0.5f, 0.03125f}, EaseCase{Ease::OutQuint, 0.5f, 0.96875f},
                      EaseCase{Ease::InOutQuint, 0.25f, 0.015625f}, EaseCase{Ease::InExpo, 0.5f, 0.03125f},
                      EaseCase{Ease::OutExpo, 0.5f, 0.96875f}, EaseCase{Ease::InOutExpo, 0.25f, 0.015625f},
                      EaseCase{Ease::InCirc, 0.5f, 0.13397460f}, EaseCase{Ease::OutCirc, 0.5f, 0.86602540f},
                      EaseCase{Ease::InOutCirc, 0.25f, 0.0669873f}, EaseCase{Ease::InBack, 0.5f, -0.0876975f},
                      EaseCase{Ease::OutBack, 0.5f, 1.0876975f}, EaseCase{Ease::InOutBack, 0.25f, -0.0996818f},
                      EaseCase{Ease::InElastic, 0.5f, -0.015625f}, EaseCase{Ease::OutElastic, 0.5f, 1.015625f},
                      EaseCase{Ease::InOutElastic, 0.25f, 0.0119694f}, EaseCase{Ease::InBounce, 0.5f, 0.234375f},
                      EaseCase{Ease::OutBounce, 0.5f, 0.765625f}, EaseCase{Ease::OutBounce, 0.2f, 0.3025f},
                      EaseCase{Ease::OutBounce, 0.9f, 0.988125f}, EaseCase{Ease::InOutBounce, 0.25f, 0.1171875f}),
    [](const ::testing::TestParamInfo<EaseCase>& info) {
      // Test names must be unique, and some eases appear more than once, so the index is appended.
      return std::string(EaseName(info.param.ease)) + "_" + std::to_string(info.index);
    });

TEST(TweenEase, EveryCurveRunsFromZeroToOneAndClampsOutside) {
  // Relies on the eases being numbered from 0 without gaps. An ease added below kEaseCount is then
  // covered without a change here.
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-6f) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6f) << EaseName(e);
    // Times outside 0 to 1 are clamped first, so the results must be identical to those at the
    // ends, not just close.
    EXPECT_EQ(Evaluate(e, -2), Evaluate(e, 0)) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 3), Evaluate(e, 1)) << EaseName(e);
    Ease back;
    ASSERT_TRUE(ParseEase(EaseName(e), back));
    EXPECT_EQ(back, e);
  }
  Ease unused;
  // Names are matched exactly; a lower-case spelling is refused.
  EXPECT_FALSE(ParseEase("outquad", unused));
}

TEST(TweenEase, BackOvershootIsAdjustable) {
  // No overshoot leaves a plain cubic.
  EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0), 0.125f, 1e-6f);
  // With overshoot s the curve is t^2 * ((s + 1) * t - s). At 0.5 that is 0.125 for s = 0 and
  // -0.25 for s = 3, below the -0.0877 of the default.
  EXPECT_LT(Evaluate(Ease::InBack, 0.5f, 3), Evaluate(Ease::InBack, 0.5f));
}

// ---------------- fixture ----------------

struct Holder : Component {
  float value = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  // Drives the tween phase alone, with frame times that add up exactly.
  void Step(float dt, int n = 1) {
    // Hands dt straight to the tween system for both of its time arguments, so the runtime's clock
    // and time scale play no part, and components get no Update.
    for (int i = 0; i < n; ++i) tweens.Tweens(dt, dt);
  }
  void Frames(int n, float dt = 1 / 60.f) {
    // A full frame runs component updates as well as the tween phase, which tests with Update
    // methods, deferred destroys or a time scale need.
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
  Tween FloatTo(float& v, float end, float duration) {
    // Keeps a reference to v, so v must live as long as the tween can still run. The linear ease
    // makes the value follow the elapsed fraction directly, which the exact numbers in the tests
    // depend on.
    return tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
  }

  Runtime rt;
  // Built from rt, so it has to be declared after it; members are destroyed in reverse, and the
  // system goes first.
  TweenSystem tweens{rt};
};

// ---------------- timing ----------------

TEST_F(TweenTest, MoveLandsExactlyOnItsEndAtItsDuration) {
  GameObject* o = rt.CreateObject("o");
  // These coordinates have no exact float form, so start plus difference may miss the end by a
  // rounding error. The comparison with == after the last frame requires the end itself.
  o->transform().SetPosition({0.1f, 0.2f, 0.3f});
  int completes = 0;
  Tween t = tween::Move(o->transform(), {3.3f, -2.1f, 1.7f}, 1.f).OnComplete([&] { ++completes; });
  Frames(59);
  EXPECT_TRUE(t.IsActive());
  EXPECT_NE(o->transform().position(), Vec3(3.3f, -2.1f, 1.7f));
  // 1/60 is not exact in float either, and the 60th frame must still count as the full second.
  Frames(1);
  EXPECT_EQ(o->transform().position(), Vec3(3.3f, -2.1f, 1.7f));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  Frames(5);
  EXPECT_EQ(completes, 1);
}

// A tween made in Update moves in the same frame's tween phase; one made in
// a tween callback waits for the next frame.
TEST_F(TweenTest, ATweenStartsInTheNextTweenPhase) {
  struct Maker : Component {
    float a = 0, b = 0;
    void Update() override {
      // Without this guard each Update would start another tween on the same value.
      if (made) return;
      made = true;
      tween::To([this] { return a; }, [this](float x) { a = x; }, 1.f, 1.f)
          .SetEase(Ease::Linear)
          .OnComplete([this] {
            tween::To([this] { return b; }, [this](float x) { b = x; }, 1.f, 1.f).SetEase(Ease::Linear);
          });
    }
    bool made = false;
  };
  auto* m = rt.CreateObject("maker")->AddComponent<Maker>();
  Frames(1, 0.0625f);
  EXPECT_EQ(m->a, 0.0625f);
  // Sixteen frames of 1/16 s complete the first tween. Its callback makes the second one during
  // the tween phase, so b is still 0 and first moves in the frame after.
  Frames(15, 0.0625f);
  EXPECT_EQ(m->a, 1.f);
  EXPECT_EQ(m->b, 0.f);
  Frames(1, 0.0625f);
  EXPECT_EQ(m->b, 0.0625f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  float v = 5;
  bool started = false;
  // With SetRelative the end is the start value plus 10. The start is read when the delay ends,
  // when v is 7, so the tween runs from 7 to 17 and passes 12 half way.
  FloatTo(v, 10, 1).SetDelay(0.5f).SetRelative().OnStart([&] { started = true; });
  Step(0.25f);
  v = 7;  // changed while the tween waits: it starts from here
  Step(0.25f);
  EXPECT_TRUE(started);
  EXPECT_EQ(v, 7.f);
  Step(0.5f);
  EXPECT_EQ(v, 12.f);
  Step(0.5f);
  EXPECT_EQ(v, 17.f);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, real = 0;
  FloatTo(scaled, 1, 1);
  // SetUpdate(true) selects real time. With a scale of 0 this tween still gets four frames of
  // 0.0625 s and reaches 0.25, while the scaled one stays at 0.
  FloatTo(real, 1, 1).SetUpdate(true);
  rt.time.timeScale = 0;
  Frames(4, 0.0625f);
  EXPECT_EQ(scaled, 0.f);
  EXPECT_EQ(real, 0.25f);
}

TEST_F(TweenTest, PausedTweensHoldAndResume) {
  float v = 0;
  Tween t = FloatTo(v, 1, 1);
  Step(0.25f);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // The three steps taken during the pause are not made up later: after Play one more step leads
  // from 0.25 to 0.5.
  Step(0.25f, 3);
  EXPECT_EQ(v, 0.25f);
  t.Play();
  Step(0.25f);
  EXPECT_EQ(v, 0.5f);
}

// ---------------- values ----------------

TEST_F(TweenTest, RelativeMovesAddToWhereTheyStart) {
  GameObject* o = rt.CreateObject("o");
  o->transform().SetLocalPosition({2, 3, 4});
  tween::LocalMove(o->transform(), {1, -1, 0}, 1).SetRelative();
  // Single axes of one transform may run side by side.
  GameObject* p = rt.CreateObject("p");
  p->transform().SetLocalPosition({2, 3, 4});
  tween::LocalMoveX(p->transform(), 1, 1).SetRelative();
  // The z tween ends after 30 frames at 4 + 2 = 6, and the x tween runs on to 2 + 1 = 3. Each must
  // write its own axis alone, or the longer one would undo the other.
  tween::LocalMoveZ(p->transform(), 2, 0.5f).SetRelative();
  Frames(60);
  EXPECT_EQ(o->transform().localPosition(), Vec3(3, 2, 4));
  EXPECT_EQ(p->transform().localPosition(), Vec3(3, 3, 6));
}

TEST_F(TweenTest, WorldMovesUnderARotatedParentEndAtTheWorldTarget) {
  GameObject* parent = rt.CreateObject("p");
  parent->transform().SetPosition({5, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale(Vec3{2});
  GameObject* child = rt.CreateObject("c", &parent->transform());
  // The target is in world space under a turned, scaled and moving parent. A local end worked out
  // once at the start would be off by the parent's rise of 4.
  tween::Move(child->transform(), {1, 2, 3}, 0.5f);
  tween::MoveY(parent->transform(), 4, 0.25f).SetRelative();
  Frames(30);
  Vec3 p = child->transform().position();
  // The parent moved up under it after the child's tween captured its path;
  // the child's last write still puts it on its world target.
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(p.z, 3, 1e-4f);
}

struct IntCase {
  int from, to;
  std::vector<int> expected;  // at every eighth of the way
};

TEST_F(TweenTest, IntTweensRoundToTheNearest) {
  // From 0 to 10 the eighths are 1.25, 2.5, 3.75, 5, 6.25, 7.5, 8.75 and 10. Halves round away
  // from zero, so 2.5 gives 3 and -2.5 gives -3; truncation would give 2 and -2.
  for (const IntCase& c : {IntCase{0, 10, {1, 3, 4, 5, 6, 8, 9, 10}}, IntCase{0, -10, {-1, -3, -4, -5, -6, -8, -9, -10}},
                           IntCase{3, 4, {3, 3, 3, 4, 4, 4, 4, 4}}}) {
    int v = c.from;
    tween::To([&v] { return v; }, [&v](int x) { v = x; }, c.to, 1.f).SetEase(Ease::Linear);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
      Step(0.125f);
      seen.push_back(v);
    }
    EXPECT_EQ(seen, c.expected) << c.from << " to " << c.to;
  }
}

TEST_F(TweenTest, AlphaFadesLeaveTheColourToOthers) {
  Color c{1, 0, 0, 1};
  auto get = [&c] { return c; };
  auto set = [&c](Color x) { c = x; };
  tween::ToAlpha(get, set, 0, 1).SetEase(Ease::Linear);
  // Both tweens share one colour. This setter keeps the current alpha, and the alpha tween must
  // likewise write back the current red, green and blue. Half way that gives (0.5, 0, 0.5, 0.5),
  // and the alpha of 1 in this target has no effect.
  tween::To(get, [&c](Color x) { c = {x.r, x.g, x.b, c.a}; }, Color{0, 0, 1, 1}, 1).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_EQ(c, Color(0.5f, 0, 0.5f, 0.5f));
  Step(0.5f);
  EXPECT_EQ(c, Color(0, 0, 1, 0));
}

TEST_F(TweenTest, AbsoluteRotationsTakeTheShortWayAndRelativeOnesTurnAsTold) {
  GameObject* a = rt.CreateObject("a");
  GameObject* b = rt.CreateObject("b");
  a->transform().SetEulerAngles({0, 350, 0});
  b->transform().SetEulerAngles({0, 10, 0});
  // From 350 to 10 degrees the short way is 20 degrees through 0, so half way is 0 and not 180.
  tween::Rotate(a->transform(), Vec3{0, 10, 0}, 1).SetEase(Ease::Linear);
  // A full turn ends in the orientation it began with, so taking the shortest path would not move
  // at all. Turning as told puts it at 10 + 180 = 190 half way.
  tween::Rotate(b->transform(), Vec3{0, 360, 0}, 1).SetEase(Ease::Linear).SetRelative();
  GameObject* c = rt.CreateObject("c");
  c->transform().SetLocalEulerAngles({0, 0, 30});
  tween::LocalRotate(c->transform(), AngleAxis(90, {0, 0, 1}), 1).SetRelative();
  Frames(30);
  // q and -q are the same rotation, hence the absolute value of the dot product; 1 means equal
  // orientations.
  EXPECT_NEAR(std::abs(glm::dot(a->transform().rotation(), Euler(0, 0, 0))), 1, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(b->transform().rotation(), Euler(0, 190, 0))), 1, 1e-5f);
  Frames(30);
  EXPECT_NEAR(std::abs(glm::dot(a->transform().rotation(), Euler(0, 10, 0))), 1, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(b->transform().rotation(), Euler(0, 10, 0))), 1, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(c->transform().localRotation(), Euler(0, 0, 120))), 1, 1e-5f);
}

// ---------------- punches ----------------

struct PunchCase {
  int vibrato;
  float elasticity;
};

TEST_F(TweenTest, PunchesSwingVibratoTimesAndEndWhereTheyStarted) {
  for (const PunchCase& c : {PunchCase{1, 1}, PunchCase{4, 0}, PunchCase{4, 0.5f}, PunchCase{10, 1}}) {
    GameObject* o = rt.CreateObject("o");
    const Vec3 start{1.5f, -2.25f, 3.1f};
    o->transform().SetLocalPosition(start);
    tween::PunchPosition(o->transform(), {0, 2, 0}, 1, c.vibrato, c.elasticity).SetEase(Ease::Linear);
    std::vector<float> dy;
    for (int i = 0; i < 256; ++i) {
      // 256 steps of 1/256 s add up to exactly one second and are fine enough to find the turning
      // points.
      Step(1 / 256.f);
      Vec3 p = o->transform().localPosition();
      EXPECT_EQ(p.x, start.x);
      EXPECT_EQ(p.z, start.z);
      dy.push_back(p.y - start.y);
    }
    EXPECT_EQ(o->transform().localPosition(), start) << "vibrato " << c.vibrato;
    // Every point of the swing is a turn; without elasticity the swings
    // back stop at the start, so only the outward ones are.
    int turns = 0, peaks = 0;
    float lowest = 0, highest = 0;
    for (size_t i = 1; i + 1 < dy.size(); ++i) {
      // A change of sign between two neighbouring differences is a turn, up or down. Flat
      // stretches give a product of 0 and do not count.
      if ((dy[i] - dy[i - 1]) * (dy[i + 1] - dy[i]) < 0) ++turns;
      if (dy[i] > dy[i - 1] && dy[i] > dy[i + 1]) ++peaks;
      lowest = std::min(lowest, dy[i]);
      highest = std::max(highest, dy[i]);
    }
    EXPECT_NEAR(highest, 2, 0.01f);
    if (c.elasticity == 0) {
      EXPECT_EQ(lowest, 0);
      // Without elasticity the swings alternate between outward and back to the start, beginning
      // outward. A vibrato of 4 therefore has (4 + 1) / 2 = 2 peaks.
      EXPECT_EQ(peaks, (c.vibrato + 1) / 2) << "vibrato " << c.vibrato;
    } else {
      // The depth checked next shrinks with the number of the swing: for vibrato 4 and elasticity
      // 0.5 it is -2 * 0.5 * 3 / 4 = -0.75. For vibrato 1 it is 0, as there is no swing back.
      EXPECT_EQ(turns, c.vibrato) << "vibrato " << c.vibrato;
      // The first swing back is the deepest.
      EXPECT_NEAR(lowest, -2 * c.elasticity * (c.vibrato - 1) / c.vibrato, 0.01f);
    }
    rt.DestroyImmediate(o);
  }
}

TEST_F(TweenTest, RotationAndScalePunchesReturnToTheirStart) {
  GameObject* o = rt.CreateObject("o");
  Quat q = Euler(10, 20, 30);
  o->transform().SetLocalRotation(q);
  o->transform().SetLocalScale({1, 2, 3});
  tween::PunchRotation(o->transform(), {0, 0, 45}, 0.5f);
  tween::PunchScale(o->transform(), Vec3{0.5f}, 0.5f, 3, 0.2f);
  Frames(15);
  // Checked half way to show that the punch really turned the object; a punch that did nothing
  // would pass the checks at the end.
  EXPECT_LT(std::abs(glm::dot(o->transform().localRotation(), q)), 0.9999f);
  Frames(15);
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 2, 3));
  EXPECT_NEAR(std::abs(glm::dot(o->transform().localRotation(), q)), 1, 1e-6f);
}

// ---------------- sequences ----------------

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
  std::vector<std::string> log;
  double now = 0;
  auto note = [&](const char* what) { log.push_back(what + std::string("@") + std::to_string(now).substr(0, 4)); };
  float a = 0, b = 0, d = 0, e = 0;
  // The callbacks copy start and end, which are parameters and gone once this lambda returns. The
  // copy of note inside them still refers to the test's log and clock.
  auto named = [&](float& v, float dur, const char* start, const char* end) {
    return FloatTo(v, 1, dur).OnStart([=] { note(start); }).OnComplete([=] { note(end); });
  };
  Sequence s = tween::NewSequence();
  // The comments on these lines give times before the PrependInterval, which shifts everything by
  // 0.5 and makes the length 2 + 0.5 = 2.5.
  s.Append(named(a, 1, "A+", "A-"))              // 0..1
      .Join(named(b, 0.5f, "B+", "B-"))          // 0..0.5
      .AppendInterval(0.5f)                      // to 1.5
      .AppendCallback([&] { note("C1"); })       // 1.5
      .Append(named(d, 0.5f, "D+", "D-"))        // 1.5..2
      .Insert(0.25f, named(e, 0.25f, "E+", "E-"))  // 0.25..0.5
      .InsertCallback(0.75f, [&] { note("C2"); })
      .PrependInterval(0.5f)  // everything half a second later
      .OnComplete([&] { note("S-"); });
  EXPECT_EQ(s.Duration(), 2.5);
  // Runs to 3.0, half a second past the end, so a callback that fired again would appear in the
  // log.
  for (int i = 0; i < 24; ++i) {
    now += 0.125;
    Step(0.125f);
    // Half a second of this time is the prepended interval, so the sequence is 0.5 in: a is half
    // way and b has just finished.
    if (now == 1.0) {
      EXPECT_EQ(a, 0.5f);
      EXPECT_EQ(b, 1.f);
    }
  }
  // The order within one time stamp is checked too: C1 was appended before d and fires before d
  // starts, and the sequence completes after its last child.
  EXPECT_THAT(log, ElementsAre("A+@0.50", "B+@0.50", "E+@0.75", "B-@1.00", "E-@1.00", "C2@1.25", "A-@1.50",
                               "C1@2.00", "D+@2.00", "D-@2.50", "S-@2.50"));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ChildrenOfASequenceStartFromWhereTheLastOneLeft) {
  GameObject* o = rt.CreateObject("o");
  Transform& t = o->transform();
  Sequence s = tween::NewSequence();
  s.Append(tween::LocalMoveX(t, 4, 1).SetEase(Ease::Linear)).Append(tween::LocalMoveX(t, 2, 1).SetEase(Ease::Linear));
  Step(0.5f);
  EXPECT_EQ(t.localPosition().x, 2.f);
  // Goes from 0.5 to 1.5 in one step. The first child must reach its end of 4 before the second
  // reads its start, giving 3; reading the start early would find 2 and leave x there.
  Step(1.f);  // across the seam in one step
  EXPECT_EQ(t.localPosition().x, 3.f);
  Step(0.5f);
  EXPECT_EQ(t.localPosition().x, 2.f);
}

TEST_F(TweenTest, SequenceEaseShapesTheWholeTimeline) {
  float v = 0;
  Sequence s = tween::NewSequence();
  // The ease maps the time of the sequence, not that of a child. At 0.5 s it gives 0.25, half way
  // through the first child. At 0.75 s it gives 0.5625, which is 0.0625 into the second child of
  // 0.5 s, so v is 1 + 0.125.
  s.Append(FloatTo(v, 1, 0.5f)).Append(FloatTo(v, 2, 0.5f)).SetEase(Ease::InQuad);
  Step(0.5f);
  EXPECT_EQ(v, 0.5f);  // a quarter of the timeline
  Step(0.25f);
  EXPECT_FLOAT_EQ(v, 1.125f);  // 0.5625 of it
}

TEST_F(TweenTest, RestartedSequencesRewindTheirChildrenAndReplayCallbacks) {
  float v = 0;
  int calls = 0;
  Sequence s = tween::NewSequence();
  s.AppendCallback([&] { ++calls; }).Append(FloatTo(v, 1, 1)).SetLoops(3);
  Step(0.25f);
  EXPECT_EQ(calls, 1);
  // Time is now 1.25, a quarter into the second loop. v is 0.25 again because the child was
  // rewound, and the callback at the start fired a second time.
  Step(1.f);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(v, 0.25f);
  // One step finishes the second loop and covers the whole third, so the third callback must fire
  // although no step stops inside that loop.
  Step(2.f);  // over a whole loop at once
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(v, 1.f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesRunOnTheirParentsTimeline) {
  float a = 0, b = 0;
  std::vector<std::string> log;
  Sequence inner = tween::NewSequence();
  // The delay counts towards the inner sequence's place in the outer one: 0.5 + 0.25 + 0.5 = 1.25.
  // It also holds back the "in" callback until 0.75.
  inner.AppendCallback([&] { log.push_back("in"); }).Append(FloatTo(b, 1, 0.5f)).SetDelay(0.25f);
  Sequence outer = tween::NewSequence();
  outer.Append(FloatTo(a, 1, 0.5f)).Append(inner).AppendCallback([&] { log.push_back("out"); }).SetLoops(2);
  EXPECT_EQ(outer.Duration(), 1.25);
  Step(0.75f);
  EXPECT_EQ(a, 1.f);
  EXPECT_EQ(b, 0.f);  // the inner delay holds it
  EXPECT_THAT(log, ElementsAre("in"));
  // Time 1.5 is 0.25 into the second loop, which leaves a half way and b back at 0, since the
  // inner sequence waits again.
  Step(0.75f);  // into the second loop: both rewound
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0.f);
  EXPECT_THAT(log, ElementsAre("in", "out"));
  Step(1.f);
  EXPECT_EQ(b, 1.f);
  EXPECT_THAT(log, ElementsAre("in", "out", "in", "out"));
  EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenTest, YoyoSequencesPlayBackwards) {
  float v = 0;
  std::vector<std::string> log;
  Sequence s = tween::NewSequence();
  // On the way back the timeline runs from 1 to 0, so the callback at 0.5 is passed a second time,
  // and at 1.25 s v is 0.75 as it was at 0.75 s.
  s.Append(FloatTo(v, 1, 1)).InsertCallback(0.5f, [&] { log.push_back("half"); }).SetLoops(2, LoopType::Yoyo);
  Step(0.75f);
  EXPECT_EQ(v, 0.75f);
  Step(0.5f);
  EXPECT_EQ(v, 0.75f);
  Step(0.75f);
  EXPECT_EQ(v, 0.f);
  EXPECT_THAT(log, ElementsAre("half", "half"));
}

TEST_F(TweenTest, SequencesRefuseTweensThatAlreadyRun) {
  float v = 0, w = 0;
  Tween running = FloatTo(v, 1, 1);
  Step(0.25f);
  Sequence s = tween::NewSequence();
  Log::ClearCapture();
  // The refused tween adds no length, so the second one starts at 0 and the duration is 1. The
  // running tween keeps going by itself, from 0.25 to 0.5.
  s.Append(running).Append(FloatTo(w, 1, 1));
  EXPECT_TRUE(Log::Contains("Sequence::Append"));
  EXPECT_EQ(s.Duration(), 1.0);
  Step(0.25f);
  EXPECT_EQ(v, 0.5f);  // still its own
  EXPECT_EQ(w, 0.25f);
}

// ---------------- loops ----------------

struct LoopCase {
  LoopType type;
  int loops;
  std::vector<float> expected;  // every quarter of a one-second loop
};

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  // The last value depends on the type and the number of loops: Yoyo ends at 0 after two loops but
  // at 1 after three, and Incremental starts its second loop where the first ended, reaching 2.
  for (const LoopCase& c : {
           LoopCase{LoopType::Restart, 2, {.25f, .5f, .75f, 1, .25f, .5f, .75f, 1}},
           LoopCase{LoopType::Yoyo, 2, {.25f, .5f, .75f, 1, .75f, .5f, .25f, 0}},
           LoopCase{LoopType::Yoyo, 3, {.25f, .5f, .75f, 1, .75f, .5f, .25f, 0, .25f, .5f, .75f, 1}},
           LoopCase{LoopType::Incremental, 2, {.25f, .5f, .75f, 1, 1.25f, 1.5f, 1.75f, 2}},
       }) {
    float v = 0;
    int steps = 0;
    Tween t = FloatTo(v, 1, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    std::vector<float> seen;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      Step(0.25f);
      seen.push_back(v);
    }
    EXPECT_EQ(seen, c.expected) << "loops " << c.loops << " type " << static_cast<int>(c.type);
    // The step callback fires at the end of each loop, the last one included.
    EXPECT_EQ(steps, c.loops);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompletedThenFinishTheirLoop) {
  float v = 0;
  int completes = 0;
  Tween t = FloatTo(v, 1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // 41 * 0.25 = 10.25 loops. After an even number of Yoyo loops the tween runs forward, so v is
  // 0.25 and completing jumps to the end of that loop, which is 1.
  Step(0.25f, 41);  // ten loops and a quarter of the eleventh
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.CompletedLoops(), 10);
  EXPECT_EQ(v, 0.25f);
  t.Complete();
  EXPECT_EQ(v, 1.f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

// ---------------- kill ----------------

TEST_F(TweenTest, KillStopsWhereItIsOrJumpsToTheEnd) {
  for (bool complete : {false, true}) {
    float v = 0;
    std::vector<std::string> log;
    Tween t = FloatTo(v, 1, 1)
                  .OnComplete([&] { log.push_back("complete"); })
                  .OnKill([&] { log.push_back("kill"); });
    Step(0.25f);
    t.Kill(complete);
    // Steps on after the kill to show that the value and the log no longer change.
    Step(0.25f, 4);
    EXPECT_FALSE(t.IsActive());
    if (complete) {
      EXPECT_EQ(v, 1.f);
      EXPECT_THAT(log, ElementsAre("complete", "kill"));
    } else {
      EXPECT_EQ(v, 0.25f);
      EXPECT_THAT(log, ElementsAre("kill"));
    }
    t.Kill(true);  // already gone: nothing more
    EXPECT_EQ(log.size(), complete ? 2u : 1u);
  }
}

TEST_F(TweenTest, ATweenHoldingItsOwnHandleIsFreedOnceDead) {
  float v = 0;
  Tween t = FloatTo(v, 1, 0.5f);
  // The callback belongs to the tween and holds a handle to it, so the two keep each other alive.
  // Unless the tween lets go of its callbacks when it dies, its memory is never released.
  t.OnComplete([t] { (void)t.IsActive(); });
  Sequence s = tween::NewSequence();
  s.Append(FloatTo(v, 1, 0.5f)).OnKill([s] { (void)s.IsActive(); });
  // Weak pointers watch the cores without keeping them alive; the handles are dropped next, so
  // what remains is the system and the callbacks.
  std::weak_ptr<tween_detail::Core> wt = t.core(), ws = s.core();
  t = {};
  s = {};
  Step(0.5f);
  EXPECT_TRUE(wt.expired());
  EXPECT_TRUE(ws.expired());
}

TEST_F(TweenTest, KillingASequenceWithCompleteRunsTheRest) {
  float a = 0, b = 0;
  int calls = 0;
  Sequence s = tween::NewSequence();
  s.Append(FloatTo(a, 1, 1)).AppendCallback([&] { ++calls; }).Append(FloatTo(b, 1, 1));
  Step(0.5f);
  // The first child is half done at this point. Completing finishes it and then runs the callback
  // and the second child, which had not started.
  s.Kill(true);
  EXPECT_EQ(a, 1.f);
  EXPECT_EQ(b, 1.f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, KillByTargetTakesOnlyThatTargetsTweens) {
  GameObject* o = rt.CreateObject("o");
  GameObject* other = rt.CreateObject("other");
  float v = 0;
  tween::LocalMoveX(o->transform(), 1, 1);
  tween::Scale(o->transform(), 2.f, 1);
  Tween linked = FloatTo(v, 1, 1).SetTarget(o);
  Tween kept = tween::LocalMoveX(other->transform(), 1, 1);
  EXPECT_TRUE(tween::IsTweening(o));
  // Asks by transform but also finds the tween whose target was set to the game object, so an
  // object and its transform count as one target. The result is the number killed, and true sends
  // them to their ends first.
  EXPECT_EQ(tween::Kill(&o->transform(), true), 3);
  EXPECT_EQ(o->transform().localPosition().x, 1.f);
  EXPECT_EQ(o->transform().localScale(), Vec3(2));
  EXPECT_EQ(v, 1.f);
  EXPECT_FALSE(tween::IsTweening(o));
  EXPECT_TRUE(kept.IsActive());
}

// ---------------- links ----------------

TEST_F(TweenTest, ATweenWhoseObjectIsDestroyedMidwayDiesSilently) {
  struct DestroyAt : Component {
    int frame = 0, n = 0;
    void Update() override {
      // Update runs before the tween phase, so in frame 30 the object is already marked for
      // destruction when the tweens are due. That is why own.OnUpdate is counted 29 times and not
      // 30.
      if (++n == frame) runtime()->Destroy(gameObject());
    }
  };
  GameObject* o = rt.CreateObject("o");
  GameObject* child = rt.CreateObject("child", &o->transform());
  o->AddComponent<DestroyAt>()->frame = 30;
  int calls = 0;
  auto count = [&] { ++calls; };
  Tween own = tween::Move(o->transform(), {5, 0, 0}, 1).OnComplete(count).OnKill(count);
  Tween ofChild = tween::LocalRotate(child->transform(), Vec3{0, 90, 0}, 1).OnComplete(count).OnKill(count);
  int updates = 0;
  own.OnUpdate([&] { ++updates; });
  Frames(29);
  EXPECT_EQ(updates, 29);
  Frames(31);
  EXPECT_EQ(updates, 29);  // the frame of the destroy writes nothing
  // Neither OnComplete nor OnKill may run when the object goes away, for the tween on the object
  // itself or for the one on its child.
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(own.IsActive());
  EXPECT_FALSE(ofChild.IsActive());
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ATweenLinkedToADestroyedComponentNeverTouchesIt) {
  GameObject* o = rt.CreateObject("o");
  auto* h = o->AddComponent<Holder>();
  bool completed = false;
  // The lambdas hold a raw pointer, which tells the system nothing about its lifetime. SetLink is
  // what ties the tween to the component.
  Tween t = tween::To([h] { return h->value; }, [h](float v) { h->value = v; }, 1.f, 1.f)
                .SetLink(h)
                .OnComplete([&] { completed = true; });
  // In a sequence too: the sequence goes on without it.
  float other = 0;
  auto* h2 = o->AddComponent<Holder>();
  Sequence s = tween::NewSequence();
  s.Append(tween::To([h2] { return h2->value; }, [h2](float v) { h2->value = v; }, 1.f, 0.5f).SetLink(h2))
      .Append(FloatTo(other, 1, 0.5f));
  Frames(15);
  // Makes sure the tween was writing to the component before it is destroyed, or the rest would
  // prove nothing.
  EXPECT_GT(h->value, 0);
  rt.DestroyImmediate(h);  // freed: a write now would be a use after free
  rt.DestroyImmediate(h2);
  Frames(60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(other, 1.f);
}

TEST_F(TweenTest, TweensOfAnInactiveObjectWaitForIt) {
  GameObject* parent = rt.CreateObject("p");
  GameObject* o = rt.CreateObject("o", &parent->transform());
  tween::LocalMoveX(o->transform(), 1, 1).SetEase(Ease::Linear);
  Frames(15, 0.0625f);
  // Deactivating the parent makes the child inactive as well. The tween holds at 15/16 through ten
  // frames and needs just one more after that.
  parent->SetActive(false);
  Frames(10, 0.0625f);
  EXPECT_EQ(o->transform().localPosition().x, 0.9375f);
  parent->SetActive(true);
  Frames(1, 0.0625f);
  EXPECT_EQ(o->transform().localPosition().x, 1.f);
}

TEST_F(TweenTest, DelayedCallsFireOnceAndDieWithTheirHost) {
  GameObject* o = rt.CreateObject("o");
  auto* h = o->AddComponent<Holder>();
  int fired = 0, hostless = 0;
  tween::DelayedCall(0.5f, [&] { ++fired; }).SetLink(h);
  tween::DelayedCall(0.5f, [&] { ++hostless; });
  Frames(10);
  // After 10 of the 30 frames the delay takes, so the linked call is dropped while the one without
  // a host still fires.
  rt.Destroy(h);
  Frames(30);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(hostless, 1);
}

}  // namespace
}  // namespace engine

// A callback appended at the very end fires, whatever the float rounding of
// the sequence's length (sums of 0.1 s steps round differently).
TEST(TweenSequenceEnd, ACallbackAppendedAtTheEndAlwaysFires) {
  // 0.1 has no exact binary form, so the summed length and the running time can differ in their
  // last bits, by an amount that depends on the number of steps. A callback placed at that length
  // must fire on completion even if the clock stops just short of it.
  for (int steps = 1; steps <= 12; ++steps) {
    engine::Runtime rt;
    engine::TweenSystem tweens(rt);
    auto* o = rt.CreateObject("O");
    int fired = 0;
    auto seq = engine::tween::NewSequence();
    for (int i = 0; i < steps; ++i) seq.AppendInterval(0.1f);
    seq.Append(engine::tween::LocalMove(o->transform(), {1, 0, 0}, 0.07f));
    seq.AppendCallback([&] { ++fired; });
    // 120 frames are two seconds, well past the longest sequence of 12 * 0.1 + 0.07 = 1.27 s, and
    // long enough to show a callback firing twice.
    for (int f = 0; f < 120; ++f) rt.Frame(1.f / 60);
    EXPECT_EQ(fired, 1) << steps << " intervals";
  }
}
