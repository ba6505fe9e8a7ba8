// Block data files come from the downloaded pack: any bytes must be refused
// with a reason, or give a block whose sizes, grids, entry and exit agree.
// min-coverage: 800
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "maze/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  maze::BlockData d;
  std::string err;
  if (!maze::ParseBlockData(text, d, err)) {
    if (err.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (d.m_LayerCount != 1 && d.m_LayerCount != 2) __builtin_trap();
  if (d.m_RowCount < 1 || d.m_RowCount > maze::kMaxSide || d.m_ColCount < 1 || d.m_ColCount > maze::kMaxSide)
    __builtin_trap();
  if (d.m_FirstLayerData.size() != static_cast<size_t>(d.m_RowCount)) __builtin_trap();
  for (const auto& row : d.m_FirstLayerData)
    if (row.size() != static_cast<size_t>(d.m_ColCount)) __builtin_trap();
  if (d.HasSecondLayer() && d.m_SecondLayerData.size() != static_cast<size_t>(d.m_RowCount)) __builtin_trap();
  if (!d.Inside(d.m_InRowIdx, d.m_InColIdx) || !d.Inside(d.m_OutRowIdx, d.m_OutColIdx)) __builtin_trap();
  // What it writes reads back.
  maze::BlockData again;
  if (!maze::ParseBlockData(d.ToJson(), again, err) || again.m_FirstLayerData != d.m_FirstLayerData) __builtin_trap();
  return 0;
}
