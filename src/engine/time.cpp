#include "engine/time.h"

namespace engine {

WallClock::TimePoint WallClock::Now() const {
  return fixed_ ? fixedNow_ : std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

void WallClock::SetFixed(TimePoint t) {
  fixed_ = true;
  fixedNow_ = t;
}

void WallClock::SetLive() { fixed_ = false; }

void WallClock::Advance(double seconds) {
  if (fixed_)
    fixedNow_ += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The standard integer distribution includes both ends, so the exclusive bound drops by one:
  // Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen_);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(gen_);
}

}  // namespace engine
