#pragma once
// The nine hero skins' colours and headwear, as the skin templates
// (pf_qombiHero0 … 8) build them. The art tool draws the shop's portraits
// from this table; a test holds it to the templates.
#include <cstdint>

namespace qombi::rescue::looks {

enum class Headwear { Cap, Hair, TopHat, Bun, Helmet, ChefHat, Beanie, Crown, Bow };

struct HeroLook {
  uint32_t shirt;     // Body, arms
  uint32_t trousers;  // legs, belt
  uint32_t skin;      // head, hands
  uint32_t shoes;
  uint32_t hat;       // Head/Hat: the headwear's (or hair's) main colour
  uint32_t extra;     // the headwear's second part: brim, visor, pom, bow
  Headwear headwear;
};

inline constexpr int kHeroCount = 9;
inline constexpr HeroLook kHeroLooks[kHeroCount] = {
    {0xE8533F, 0x2F4A7A, 0xF2C7A5, 0x3A2A20, 0xE8533F, 0xE8533F, Headwear::Cap},
    {0x3FA7E8, 0x3B3B48, 0xF2C7A5, 0x222222, 0x4A2E1C, 0x4A2E1C, Headwear::Hair},
    {0xF2B233, 0x6B4A2E, 0xD9A27E, 0x3A2A20, 0x2A2A2A, 0x2A2A2A, Headwear::TopHat},
    {0x58B368, 0x2E5B3A, 0xF6D5BC, 0x593A22, 0x2B1B12, 0x2B1B12, Headwear::Bun},
    {0x9B59D0, 0x41305A, 0xC98E68, 0x222222, 0xD8D8D8, 0x4FC3F7, Headwear::Helmet},
    {0xFFFFFF, 0xC0392B, 0xF2C7A5, 0x111111, 0xFFFFFF, 0xFFFFFF, Headwear::ChefHat},
    {0x1ABC9C, 0xF0F0F0, 0x8D5A3B, 0x333333, 0xE67E22, 0xFFFFFF, Headwear::Beanie},
    {0x34495E, 0x7F8C8D, 0xF2C7A5, 0x111111, 0xF1C40F, 0xF1C40F, Headwear::Crown},
    {0xE91E63, 0xFCE4EC, 0xF6D5BC, 0x8E2449, 0x6D3B1F, 0xFF4081, Headwear::Bow},
};

}  // namespace qombi::rescue::looks
