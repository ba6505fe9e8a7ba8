#pragma once
// What the six skins of each shop tab look like, in one place for the board
// (which builds rings, posts and floor from it) and the art tool (which
// draws the shop's pictures from it), so a picture shows the skin as it
// plays. No engine types: colours are plain 0..1 triples.
#include <algorithm>
#include <array>
#include <cstdint>

namespace ferrule::skins {

inline constexpr int kSkinCount = 6;
inline constexpr int kRingColours = 13;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

constexpr Rgb FromHex(uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f};
}

constexpr Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The thirteen ring colours of a level, in the classic set.
inline constexpr std::array<uint32_t, kRingColours> kClassic = {
    0x00c6d8, 0x0077e2, 0xde00de, 0x8500dc, 0xdda500, 0x70c600, 0xff88bd,
    0xe20002, 0x03cd00, 0x1c1c1c, 0xbb0062, 0xcdcf00, 0xB70049};

// Ring skins: a shape and a colour set. The shapes name the ring templates'
// meshes; the sets keep the thirteen colours apart and each its own hue.
enum class RingShape { Torus, Puck, Box, Bead, Gem, Pill };
enum class RingSet { Classic, Pastel, Deep };

struct RingSkin {
  RingShape shape;
  RingSet set;
};
inline constexpr std::array<RingSkin, kSkinCount> kRingSkins = {{
    {RingShape::Torus, RingSet::Classic},
    {RingShape::Puck, RingSet::Classic},
    {RingShape::Box, RingSet::Classic},
    {RingShape::Bead, RingSet::Pastel},
    {RingShape::Gem, RingSet::Deep},
    {RingShape::Pill, RingSet::Pastel},
}};

// The colour of ring colour `colour` (1..13) in ring skin `skin`.
constexpr Rgb RingColour(int skin, int colour) {
  Rgb c = FromHex(kClassic[std::clamp(colour, 1, kRingColours) - 1]);
  switch (kRingSkins[std::clamp(skin, 0, kSkinCount - 1)].set) {
    case RingSet::Pastel: return Mix(c, {1, 1, 1}, 0.38f);
    case RingSet::Deep: return Mix(c, {0, 0, 0}, 0.32f);
    default: return c;
  }
}

// Post skins: the base's colour and shape and the rod's colour.
struct PostSkin {
  uint32_t base, rod;
  bool square;  // a square base instead of a round one
};
inline constexpr std::array<PostSkin, kSkinCount> kPostSkins = {{
    {0xC8945A, 0xEDE3D2, false},
    {0x3E7FD8, 0xDCE8F8, false},
    {0xE0709A, 0xFBE3EC, false},
    {0x4FAE62, 0xE3F4E0, true},
    {0x3A4460, 0xF2C94C, true},
    {0xF2F0EA, 0xB08D57, false},
}};

// Floor colours of the background skins.
inline constexpr std::array<uint32_t, kSkinCount> kFloors = {0xE8D6BE, 0xA8D2EE, 0xB5E0A8,
                                                             0xF3B9CC, 0xC6B8F2, 0xA3ABB9};

}  // namespace ferrule::skins
