#pragma once
// Colour marks: a small symbol per colour for players who cannot tell the
// colours apart (the "色弱辅助" switch, the global record's
// "global_colormarks"). Thirteen shapes, each a white figure with a dark
// rim on a clear ground, told apart by outline alone (no two differ only
// in size or colour), so they read on any ring colour and at the smallest
// ring on a 450 x 800 screen.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Texture;
}

namespace common {

inline constexpr int kColorMarkCount = 13;

// Whether the switch is on (off without a global record).
bool ColorMarksOn();

// The figure of mark `index` (0..12) as a size x size coverage mask, row 0
// at the top: 1 inside the figure, 0 outside.
std::vector<uint8_t> ColorMarkMask(int index, int size);

// Mark `index` as an RGBA texture (64 x 64), made once and shared.
std::shared_ptr<engine::Texture> ColorMarkTexture(int index);

}  // namespace common
