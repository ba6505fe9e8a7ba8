#pragma once
// The stand-in scene of a game that is not in the app yet: it says so and
// offers the way home.
#include "engine/reflect.h"

namespace common {

class ComingSoon : public engine::Component {
  ENGINE_TYPE(ComingSoon)
 public:
  void Btn_Home();
};

}  // namespace common
