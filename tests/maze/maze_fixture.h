#pragma once
// Small maze levels drawn as text, for the rule tests. Layer 0 legend:
//   #  Wall       .  Road      S  Stop      B  Blank     =  Bridge
//   H  Hole       P  Prevent   <>^v  arrows (left, right, up, down)
//   1 LT  2 LB  3 RB  4 RT triangles        l r u d  Slope_Left/Right/Up/Down
// Layer 1: '.' Road, '~' Hang, anything else Wall.
// Every passable layer-0 cell gets an object (ramp cells under "Slopes"),
// posts their model and triangles their "Tri_r_c" base.
#include <stdexcept>
#include <string>
#include <vector>

#include "maze/rules.h"

namespace maze_test {

using namespace maze;

inline int TileOf(char ch) {
  switch (ch) {
    case '.': return MazeId::Road;
    case 'S': return MazeId::Stop;
    case 'B': return MazeId::Blank;
    case '=': return MazeId::Bridge;
    case 'H': return MazeId::Hole;
    case 'P': return MazeId::Prevent;
    case '<': return MazeId::Arrow_Left;
    case '>': return MazeId::Arrow_Right;
    case '^': return MazeId::Arrow_Up;
    case 'v': return MazeId::Arrow_Down;
    case '1': return MazeId::LT_Triangle;
    case '2': return MazeId::LB_Triangle;
    case '3': return MazeId::RB_Triangle;
    case '4': return MazeId::RT_Triangle;
    case 'l': return MazeId::Slope_Left;
    case 'r': return MazeId::Slope_Right;
    case 'u': return MazeId::Slope_Up;
    case 'd': return MazeId::Slope_Down;
    default: return MazeId::Wall;
  }
}

struct DrawnBlock {
  std::vector<std::string> rows;
  IndexPair in, out;
  std::vector<std::string> deck;  // layer 1, empty for one layer
  // Ramps, each its three cells foot first; found from the grid when empty.
  std::vector<std::vector<IndexPair>> ramps;
};

inline BlockSource SourceOf(const DrawnBlock& d, const std::string& name) {
  int h = static_cast<int>(d.rows.size()), w = static_cast<int>(d.rows[0].size());
  BlockData data(name, h, w);
  data.SetInOut(d.in.rowIdx, d.in.colIdx, d.out.rowIdx, d.out.colIdx);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) data.m_FirstLayerData[r][c] = TileOf(d.rows[r][c]);
  if (!d.deck.empty()) {
    data.m_LayerCount = 2;
    data.m_SecondLayerData.assign(h, std::vector<int>(w, MazeId::Wall));
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        data.m_SecondLayerData[r][c] = d.deck[r][c] == '.' ? MazeId::Road : d.deck[r][c] == '~' ? MazeId::Hang : MazeId::Wall;
  }
  BlockSource b;
  b.text = data.ToJson();
  b.hasRoads1 = true;
  b.hasRoads2 = !d.deck.empty();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int v = data.m_FirstLayerData[r][c];
      if (v == MazeId::Wall || MazeId::IsSlope(v)) continue;
      b.roads1.push_back("Cell_" + std::to_string(r) + "_" + std::to_string(c));
      b.roads1PostModel.push_back(v == MazeId::Prevent);
      if (MazeId::IsTriangle(v)) b.bases.push_back("Tri_" + std::to_string(r) + "_" + std::to_string(c));
    }
  if (!d.deck.empty())
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (data.m_SecondLayerData[r][c] == MazeId::Road)
          b.roads2.push_back("Deck_" + std::to_string(r) + "_" + std::to_string(c));
  for (const auto& ramp : d.ramps) {
    std::vector<std::string> cells;
    for (const auto& p : ramp) cells.push_back(std::to_string(p.rowIdx) + "_" + std::to_string(p.colIdx));
    b.slopes.push_back(cells);
    b.slopeHasRoads.push_back(true);
  }
  return b;
}

inline LevelSource LevelOf(const std::vector<DrawnBlock>& blocks, const std::vector<int>& curves, int awardItems = 1,
                           int level = 7) {
  LevelSource src;
  src.level = level;
  for (size_t i = 0; i < blocks.size(); ++i) src.blocks.push_back(SourceOf(blocks[i], "drawn_" + std::to_string(i)));
  for (int n : curves) src.curves.push_back({true, true, n, n});
  src.hasAwardLayer = true;
  src.awardItemSlots.assign(awardItems, kAwardItemSlots);
  src.hasP1 = src.hasP2 = src.hasBox = true;
  return src;
}

inline LevelShape Build(const LevelSource& src) {
  LevelShape lv;
  std::vector<std::string> errors;
  if (!BuildLevel(src, lv, errors)) {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    throw std::runtime_error("level does not build:\n" + all);
  }
  return lv;
}

}  // namespace maze_test
