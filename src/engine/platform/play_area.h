#pragma once
// Where the portrait game sits in a window of any shape.
//
// The game is designed for phones from 9:16 to 9:21 (width over height);
// inside that range the play area is the whole window. A wider window (a
// desktop landscape window, a square one) gets a play area of the window's
// full height and a 9:16 width, centred, with a calm backdrop either side;
// a taller window gets the window's width and a 9:21 height, centred
// vertically. Pointer input, cameras and the UI canvas all work in the play
// area; presses outside it reach nothing.
#include <vector>

#include "engine/math.h"

namespace engine {

struct PlayArea {
  // Widest and tallest shapes that fill the window.
  static constexpr float kWidest = 9.f / 16.f;
  static constexpr float kTallest = 9.f / 21.f;

  // The area in a window of this size (any units), origin bottom-left. A
  // window of no size gives an empty area at the origin.
  static Rect Fit(Vec2 window);
  // The same in whole pixels (the frame target's size must be whole).
  static Rect FitPixels(IVec2 window);
};

// True when enough of the window's rectangle (x, y from the top-left of the
// desktop, as window managers place windows) lies on one of the displays to
// grab it by its title bar: a remembered position on a display that is gone
// is not used.
bool WindowPlaceVisible(const Rect& window, const std::vector<Rect>& displays);

}  // namespace engine
