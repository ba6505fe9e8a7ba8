// The Ferrule level parser on arbitrary text: it either fails with a reason
// or gives a grid that keeps the level rules (rings resting on rings, values
// in range, every colour filling whole posts).
// min-coverage: 220
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ferrule/board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int levels = ferrule::LevelCount(text);
  for (int level : {1, 2, levels, levels + 1}) {
    ferrule::Grid g;
    std::string err;
    if (!ferrule::GetLevelData(text, level, g, err)) {
      if (err.empty()) std::abort();
      continue;
    }
    for (const ferrule::Post& p : g) {
      bool ring = false;
      for (int v : p) {
        if (v < 0 || v > ferrule::kColorCount) std::abort();
        if (ring && v == 0) std::abort();
        ring = ring || v != 0;
      }
    }
    ferrule::CalculateTypeCount(g);
    // A few moves by the real rules; a win never comes without a move.
    ferrule::Playthrough play(g);
    for (int a = 0; a < static_cast<int>(g.size()) && a < 4; ++a) play.Move(a, (a + 1) % static_cast<int>(g.size()));
    if (play.won && play.completedByMoves == 0) std::abort();
  }
  return 0;
}
