#pragma once
// Frame time, real time, the wall clock and the one random source.
#include <chrono>
#include <cstdint>
#include <random>

namespace engine {

struct Time {
  static constexpr float kFixedStep = 0.02f;  // physics step, seconds

  float deltaTime = 0;          // this frame, scaled
  float unscaledDeltaTime = 0;  // this frame, real
  double time = 0;              // scaled seconds since start
  double realtime = 0;          // real seconds since start
  float timeScale = 1;
  uint64_t frameCount = 0;
  // Largest scaled delta a frame may take, so a long stall cannot spiral.
  float maximumDeltaTime = 0.1f;
};

// The date and time of day. Everything that asks for "now" asks this clock,
// so tests and scripts can set it.
class WallClock {
 public:
  // Microseconds: the system clock's nanoseconds end in 2262, and a fixed
  // clock may be set to any date up to 9999.
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
  TimePoint Now() const;
  // Fixed: Now() returns the set time, moved on only by Advance().
  void SetFixed(TimePoint t);
  void SetFixed(std::chrono::system_clock::time_point t) {
    SetFixed(std::chrono::time_point_cast<std::chrono::microseconds>(t));
  }
  void SetLive();
  bool fixed() const { return fixed_; }
  void Advance(double seconds);

 private:
  bool fixed_ = false;
  TimePoint fixedNow_{};
};

// Uniform random numbers from one seedable source.
class Random {
 public:
  explicit Random(uint64_t seed = 5489u) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }
  // [min, max) for ints, as the games expect of a range.
  int Range(int minInclusive, int maxExclusive);
  // [min, max] for floats.
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.f, 1.f); }
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
