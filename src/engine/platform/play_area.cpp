#include "engine/platform/play_area.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect PlayArea::Fit(Vec2 window) {
  if (!(window.x > 0) || !(window.y > 0)) return {0, 0, 0, 0};
  float aspect = window.x / window.y;
  if (aspect > kWidest) {
    float w = window.y * kWidest;
    return {(window.x - w) * 0.5f, 0, w, window.y};
  }
  if (aspect < kTallest) {
    float h = window.x / kTallest;
    return {0, (window.y - h) * 0.5f, window.x, h};
  }
  return {0, 0, window.x, window.y};
}

Rect PlayArea::FitPixels(IVec2 window) {
  Rect r = Fit(Vec2(window));
  if (r.w <= 0 || r.h <= 0) return r;
  // Round the size, then centre it on whole pixels (an odd leftover goes to the right / top).
  float w = std::max(1.f, std::round(r.w)), h = std::max(1.f, std::round(r.h));
  return {std::floor((float(window.x) - w) * 0.5f), std::floor((float(window.y) - h) * 0.5f), w, h};
}

bool WindowPlaceVisible(const Rect& window, const std::vector<Rect>& displays) {
  if (!(window.w > 0) || !(window.h > 0)) return false;
  // The strip along the top where the title bar is, at least this much of it on one display.
  const float strip = std::min(window.h, 40.f);
  const float needW = std::min(window.w, 100.f);
  for (const Rect& d : displays) {
    float x0 = std::max(window.x, d.x), x1 = std::min(window.x + window.w, d.x + d.w);
    float y0 = std::max(window.y, d.y), y1 = std::min(window.y + strip, d.y + d.h);
    if (x1 - x0 >= needW && y1 - y0 >= strip * 0.5f) return true;
  }
  return false;
}

}  // namespace engine
