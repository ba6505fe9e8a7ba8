#include "common/color_marks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "engine/render/texture.h"

namespace common {

namespace {

constexpr float kPi = 3.14159265f;

// Inside test of each figure on the square -1..1 (y up).
bool Inside(int index, float x, float y) {
  float ax = std::fabs(x), ay = std::fabs(y);
  float r = std::sqrt(x * x + y * y);
  switch (index) {
    case 0: return r <= 0.62f;                                    // disc
    case 1: return ax <= 0.78f && ay <= 0.78f;                    // square
    case 2: return y >= -0.7f && ax <= (0.75f - y) * 0.58f + 0.02f && y <= 0.8f;  // triangle, point up
    case 3: return ax + ay <= 0.98f;                              // diamond
    case 4: return (ax <= 0.25f && ay <= 0.85f) || (ay <= 0.25f && ax <= 0.85f);  // plus
    case 5: {                                                      // cross
      float u = std::fabs(x + y) / std::sqrt(2.f), v = std::fabs(x - y) / std::sqrt(2.f);
      return (u <= 0.22f || v <= 0.22f) && ax <= 0.8f && ay <= 0.8f;
    }
    case 6: return r <= 0.85f && r >= 0.5f;                       // ring
    case 7: return ax <= 0.8f && ay <= 0.8f && (ax >= 0.45f || ay >= 0.45f);  // frame
    case 8: {                                                      // five-pointed star
      float a = std::atan2(x, y);
      float seg = 2 * kPi / 5;
      float t = std::fmod(a + kPi * 3 + seg / 2, seg) - seg / 2;  // angle from the nearest point
      float edge = 0.38f / std::cos(t) * (1 + 1.35f * (1 - std::fabs(t) / (seg / 2)));
      return r <= std::min(0.9f, edge);
    }
    case 9: return ax <= 0.8f && ((y >= 0.2f && y <= 0.6f) || (y <= -0.2f && y >= -0.6f));  // two bars
    case 10: return ay <= 0.8f && (ax <= 0.14f || (ax >= 0.5f && ax <= 0.78f));  // three upright bars
    case 11: return y <= 0.7f && ax <= (0.75f + y) * 0.58f + 0.02f && y >= -0.8f;  // triangle, point down
    case 12: {                                                     // heart
      float hx = x * 1.15f, hy = y * 1.15f + 0.25f;
      float q = hx * hx + hy * hy - 1;
      return q * q * q - hx * hx * hy * hy * hy <= 0;
    }
    default: return false;
  }
}

}  // namespace

bool ColorMarksOn() {
  GlobalPsData* g = GameData::GlobalData();
  return g && g->ColorMarksEnable();
}

std::vector<uint8_t> ColorMarkMask(int index, int size) {
  std::vector<uint8_t> m(static_cast<size_t>(size) * size, 0);
  for (int row = 0; row < size; ++row)
    for (int col = 0; col < size; ++col) {
      float x = (col + 0.5f) / size * 2 - 1, y = 1 - (row + 0.5f) / size * 2;
      m[static_cast<size_t>(row) * size + col] = Inside(index, x, y) ? 1 : 0;
    }
  return m;
}

std::shared_ptr<engine::Texture> ColorMarkTexture(int index) {
  static std::array<std::shared_ptr<engine::Texture>, kColorMarkCount> made;
  index = std::clamp(index, 0, kColorMarkCount - 1);
  if (made[index]) return made[index];
  constexpr int kSize = 64, kRim = 4;
  std::vector<uint8_t> mask = ColorMarkMask(index, kSize);
  auto at = [&](int r, int c) { return r >= 0 && c >= 0 && r < kSize && c < kSize && mask[r * kSize + c]; };
  std::vector<uint8_t> rgba(kSize * kSize * 4, 0);
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      uint8_t* p = &rgba[(r * kSize + c) * 4];
      if (at(r, c)) {
        p[0] = p[1] = p[2] = p[3] = 255;
        continue;
      }
      // A dark rim round the figure keeps it apart from a light ring.
      bool rim = false;
      for (int dr = -kRim; dr <= kRim && !rim; ++dr)
        for (int dc = -kRim; dc <= kRim && !rim; ++dc) rim = dr * dr + dc * dc <= kRim * kRim && at(r + dr, c + dc);
      if (rim) {
        p[0] = p[1] = p[2] = 20;
        p[3] = 255;
      }
    }
  made[index] = engine::Texture::FromRGBA(kSize, kSize, rgba.data(), "color_mark_" + std::to_string(index));
  return made[index];
}

}  // namespace common
