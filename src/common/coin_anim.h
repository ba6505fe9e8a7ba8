#pragma once
// The burst of coin icons that flies from a win or reward screen to the
// coin counter. Its children are the coins.
#include <functional>

#include "engine/reflect.h"

namespace common {

class CoinAnim : public engine::Component {
  ENGINE_TYPE(CoinAnim)
 public:
  static constexpr float kStagger = 0.02f;
  static constexpr float kFlySeconds = 1.0f;
  static constexpr float kPunchSeconds = 0.2f;
  static constexpr int kSpread = 120;  // coins start within [-120, 120) of the centre

  // Scatters the coins to random spots around the centre.
  void ResetPos();
  // Flies every coin to rtTransform's place; callback once, when the last
  // has arrived (never, without coins).
  void PlayAnim(engine::Transform* rtTransform, std::function<void()> callback);

  void OnCreate() override { ResetPos(); }
};

}  // namespace common
