#pragma once
// Easing curves: map the time fraction t in [0, 1] to a progress value that
// starts at 0 and ends at 1 (back and elastic overshoot in between).
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Tweens ease out-quad unless told otherwise; sequences run linear (their
// children carry their own curves).
constexpr Ease kDefaultEase = Ease::OutQuad;
// How far the back curves pull beyond their ends (about 10%).
constexpr float kBackOvershoot = 1.70158f;

// t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t, float overshoot = kBackOvershoot);

// "OutQuad" and the like; ParseEase is case-sensitive and false on an
// unknown name.
const char* EaseName(Ease ease);
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine
