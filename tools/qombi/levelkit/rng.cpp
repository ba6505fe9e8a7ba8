#include "rng.h"

namespace qombi::levelkit {

namespace {
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Rng::Rng(uint64_t seed) {
  SplitMix64 sm(seed);
  for (uint64_t& s : s_) s = sm.Next();
}

uint64_t Rng::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

double Rng::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double Rng::Uniform(double a, double b) { return a + (b - a) * Unit(); }

int64_t Rng::Int(int64_t a, int64_t b) {
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(b - a) + 1;
  if (span == 0) return static_cast<int64_t>(Next());  // the whole range
  // Reject the top values that would favour the low results.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = Next();
  while (v >= limit);
  return a + static_cast<int64_t>(v % span);
}

}  // namespace qombi::levelkit
