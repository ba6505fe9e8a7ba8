/*
 * Turns a time fraction into eased progress through one switch over closed-form curves, and
 * converts curves to and from their names through one table. Evaluate clamps the fraction before
 * the switch, so the power and bounce helpers only see arguments from 0 to 1.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas of equal steepness. Each branch shifts t to its own vertex and lifts the arc so
// that neighbours meet at 1. At t = 1 the last arc gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// In and in-out forms of the power curves share one shape: t^n.
float InPow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}
// The in curve turned half round: OutPow(0.25, 2) = 1 - 0.75^2 = 0.4375.
float OutPow(float t, int n) { return 1 - InPow(1 - t, n); }
// Two half-size copies of the curve; both give 0.5 at t = 0.5, so there is no jump at the middle.
float InOutPow(float t, int n) {
  if (t < 0.5f) return InPow(2 * t, n) / 2;
  return 1 - InPow(2 - 2 * t, n) / 2;
}

// Indexed by the enum's integer value, so the order must match Ease. A name left out would shift
// the later ones and leave a null pointer at the end, which ParseEase would then compare.
const char* const kNames[kEaseCount] = {
    "Linear",    "InSine",     "OutSine",      "InOutSine",  "InQuad",     "OutQuad",      "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",    "OutQuart",   "InOutQuart",   "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",
    "InOutCirc", "InBack",     "OutBack",      "InOutBack",  "InElastic",  "OutElastic",   "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

}  // namespace

float Evaluate(Ease ease, float t, float s) {
  if (!(t > 0)) t = 0;  // NaN lands at the start
  if (t > 1) t = 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    // The exponential curves never reach their ends on their own.
    case Ease::InExpo: return t == 0 ? 0 : std::exp2(10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      // At t = 0 the formula would give 2^-10 / 2, about 0.0005, so both ends are returned
      // directly.
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      // The halves meet at 0.5 whatever s is, because the c terms cancel at t = 0.5.
      float c = s * 1.525f;
      if (t < 0.5f) return (4 * t * t * ((c + 1) * 2 * t - c)) / 2;
      float u = 2 * t - 2;
      return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    // Amplitude 1, period 0.3 (0.45 for in-out).
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      if (t < 0.5f) return -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f))) / 2;
      return std::exp2(10 - 20 * t) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum, which then moves linearly.
  return t;
}

const char* EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

// Leaves out untouched when no name matches.
bool ParseEase(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i)
    if (name == kNames[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

}  // namespace engine
