#include "common/video_debounce.h"

#include "common/my_behaviour_ext.h"

namespace common {

bool VideoDebounce::Take(engine::Component* host) {
  if (busy) return false;
  busy = true;
  MyBehaviourExt::DelayRun(host, kSeconds, [this] { busy = false; });
  return true;
}

}  // namespace common
