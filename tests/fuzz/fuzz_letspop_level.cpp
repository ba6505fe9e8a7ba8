// Feeds arbitrary bytes to the LetsPop level parser: it must accept or reject
// without crashing, and what it accepts must be a grid the rules can play.
// min-coverage: 700
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "letspop/board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  letspop::Grid g;
  std::string err;
  if (!letspop::LoadAlbumData(text, g, err)) return 0;
  if (g.mapX < 0 || g.mapX > letspop::kColumnCount || g.mapY < 0 || g.mapY > letspop::kRowCount) __builtin_trap();
  letspop::Pos ball = letspop::BallStart(g);
  if (!ball.valid()) return 0;
  for (auto dir : {letspop::MoveDir::Left, letspop::MoveDir::Up, letspop::MoveDir::Right, letspop::MoveDir::Down})
    letspop::ApplyMove(g, ball, dir);
  (void)letspop::IsGameWin(g);
  return 0;
}
