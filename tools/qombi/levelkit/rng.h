#pragma once
// The level kit's random numbers: SplitMix64 to seed, xoshiro256** to draw.
// Our own, so the same seed draws the same levels on every compiler and
// library (no std:: distributions).
#include <cstdint>

namespace qombi::levelkit {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t s_;
};

class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint64_t Next();
  // A double in [0, 1) from the top 53 bits.
  double Unit();
  // Uniform in [a, b) (a when a == b).
  double Uniform(double a, double b);
  // An integer in [a, b], both ends included, without modulo bias.
  int64_t Int(int64_t a, int64_t b);

 private:
  uint64_t s_[4];
};

}  // namespace qombi::levelkit
