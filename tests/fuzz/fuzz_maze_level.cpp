// Level templates come from the downloaded pack: whatever their parts say,
// the validator refuses them with logged reasons or gives a level on which
// every move in every direction stays on the grid, without a crash or an
// index out of range.
// min-coverage: 1100
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "maze/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  maze::LevelSource src;
  std::string err;
  if (!maze::SourceFromTemplateJson(text, 1, src, err)) return 0;
  maze::LevelShape lv;
  std::vector<std::string> errors;
  if (!maze::BuildLevel(src, lv, errors)) {
    if (errors.empty()) __builtin_trap();
    for (const auto& e : errors)
      if (e.rfind("maze: level_1", 0) != 0) __builtin_trap();
    return 0;
  }
  maze::PlayState st = maze::NewPlay(lv);
  maze::MovePlan plan;
  const common::MoveDir dirs[] = {common::MoveDir::Up, common::MoveDir::Left, common::MoveDir::Right,
                                  common::MoveDir::Down};
  for (int i = 0; i < 24 && !st.won; ++i) {
    if (st.fell) maze::Revive(lv, st);
    maze::Swipe(lv, st, dirs[(i * 5 + size) % 4], i % 3 == 0, plan);
    if (st.blockIdx < 0 || st.blockIdx >= static_cast<int>(lv.blocks.size())) __builtin_trap();
    const maze::BlockShape& b = lv.blocks[st.blockIdx];
    if (st.inCurve) {
      if (st.rowIdx < 0 || st.rowIdx >= lv.curveSlots[st.blockIdx]) __builtin_trap();
    } else if (!b.data.Inside(st.rowIdx, st.colIdx)) {
      __builtin_trap();
    }
    if (st.count < 0) __builtin_trap();
  }
  return 0;
}
