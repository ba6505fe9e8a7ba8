// Level files reach the parser from the app's resources: any bytes must be
// rejected with a reason or give a board whose cells, start and moves stay in
// range, so the game can build it and play every direction on it.
// min-coverage: 800
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "popcan/board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  popcan::Level level;
  std::string err;
  if (!popcan::ParseLevel(text, level, err)) {
    if (err.empty()) __builtin_trap();  // a rejection always says why
    return 0;
  }
  const popcan::Grid& g = level.board;
  if (g.rows <= 0 || g.cols <= 0 || g.rows > popcan::kMaxSide || g.cols > popcan::kMaxSide) __builtin_trap();
  if (g.cells.size() != static_cast<size_t>(g.rows) * g.cols) __builtin_trap();
  if (!g.Valid(level.startRow, level.startCol)) __builtin_trap();
  popcan::Grid b = g;
  popcan::Pose p = popcan::StartPose(b, level.startRow, level.startCol);
  // A short walk over every direction keeps the pose on the floor.
  const common::MoveDir dirs[] = {common::MoveDir::Right, common::MoveDir::Up, common::MoveDir::Left,
                                  common::MoveDir::Down};
  for (int i = 0; i < 16; ++i) {
    popcan::ApplyMove(b, p, dirs[(i * 7 + size) % 4]);
    if (!b.IsValidPosition(p.r0, p.c0, p.r1, p.c1)) __builtin_trap();
  }
  return 0;
}
