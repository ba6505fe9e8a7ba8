#pragma once
// A reward-by-video button takes no second tap for 0.7 s after a request:
// the host takes a moment to put its video up, and a second tap must not
// ask twice.
#include "engine/object.h"

namespace common {

struct VideoDebounce {
  static constexpr float kSeconds = 0.7f;
  bool busy = false;
  // False while a request is fresh; else marks one for the host component.
  bool Take(engine::Component* host);
};

}  // namespace common
