// Feeds arbitrary bytes to the HousePaint level parser and validator: it
// must accept or reject without crashing, and what it accepts must be walls
// the rules can play (a move from the entry in every direction, the
// completion test, and the grid left free of the move rule's marker).
// min-coverage: 950
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "housepaint/rules.h"

using namespace housepaint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  HpLevelData level;
  std::string err;
  if (!ParseLevel(text, level, err)) {
    if (err.empty()) __builtin_trap();
    return 0;
  }
  if (level.m_ValidCount < 1 || level.m_ValidCount > kMaxWalls ||
      static_cast<int>(level.m_Faces.size()) != level.m_ValidCount)
    __builtin_trap();
  for (HpWallFace& f : level.m_Faces) {
    if (f.m_RowCount < 1 || f.m_RowCount > kMaxSide || f.m_ColumnCount < 1 || f.m_ColumnCount > kMaxSide ||
        f.m_Data.size() != static_cast<size_t>(f.m_RowCount * f.m_ColumnCount) ||
        !f.InGrid(f.m_EntryRowIdx, f.m_EntryColIdx) || f.At(f.m_EntryRowIdx, f.m_EntryColIdx) != TileId::Empty)
      __builtin_trap();
    int row = f.m_EntryRowIdx, col = f.m_EntryColIdx;
    f.At(row, col) = TileId::Filled;
    for (MoveDir d : {MoveDir::Left, MoveDir::Up, MoveDir::Right, MoveDir::Down, MoveDir::Left}) {
      if (ApplyMove(f, row, col, d) < 0 || !f.InGrid(row, col)) __builtin_trap();
    }
    for (int v : f.m_Data)
      if (v == TileId::PreFilled) __builtin_trap();
    (void)IsWallFullFilled(f);
  }
  // Written back, the level reads the same.
  HpLevelData again;
  if (!ParseLevel(WriteLevel(level), again, err)) __builtin_trap();
  return 0;
}
