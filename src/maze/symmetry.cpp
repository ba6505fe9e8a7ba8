#include "maze/symmetry.h"

#include <algorithm>

namespace maze {

namespace {

// Directions in clockwise order: Up, Right, Down, Left.
int DirIndexOfArrow(int v) {
  switch (v) {
    case MazeId::Arrow_Up: return 0;
    case MazeId::Arrow_Right: return 1;
    case MazeId::Arrow_Down: return 2;
    case MazeId::Arrow_Left: return 3;
    default: return -1;
  }
}
int DirIndexOfSlope(int v) {
  switch (v) {
    case MazeId::Slope_Up: return 0;
    case MazeId::Slope_Right: return 1;
    case MazeId::Slope_Down: return 2;
    case MazeId::Slope_Left: return 3;
    default: return -1;
  }
}
// Triangle corners clockwise: left-top, right-top, right-bottom, left-bottom.
int CornerIndex(int v) {
  switch (v) {
    case MazeId::LT_Triangle: return 0;
    case MazeId::RT_Triangle: return 1;
    case MazeId::RB_Triangle: return 2;
    case MazeId::LB_Triangle: return 3;
    default: return -1;
  }
}
constexpr int kArrows[4] = {MazeId::Arrow_Up, MazeId::Arrow_Right, MazeId::Arrow_Down, MazeId::Arrow_Left};
constexpr int kSlopes[4] = {MazeId::Slope_Up, MazeId::Slope_Right, MazeId::Slope_Down, MazeId::Slope_Left};
constexpr int kCorners[4] = {MazeId::LT_Triangle, MazeId::RT_Triangle, MazeId::RB_Triangle, MazeId::LB_Triangle};

// The id after a quarter turn clockwise.
int TurnId(int v) {
  if (int i = DirIndexOfArrow(v); i >= 0) return kArrows[(i + 1) % 4];
  if (int i = DirIndexOfSlope(v); i >= 0) return kSlopes[(i + 1) % 4];
  if (int i = CornerIndex(v); i >= 0) return kCorners[(i + 1) % 4];
  return v;
}
// The id after a left-right mirror: Right and Left swap, corners swap sides.
int MirrorId(int v) {
  if (int i = DirIndexOfArrow(v); i == 1 || i == 3) return kArrows[4 - i];
  if (int i = DirIndexOfSlope(v); i == 1 || i == 3) return kSlopes[4 - i];
  if (int i = CornerIndex(v); i >= 0) return kCorners[i ^ 1];
  return v;
}

struct Grids {
  int rows, cols;
  std::vector<int> g0, g1;
  int inR, inC, outR, outC;
};

Grids Turn(const Grids& a) {
  Grids b{a.cols, a.rows, {}, {}, 0, 0, 0, 0};
  b.g0.assign(a.g0.size(), 0);
  b.g1.assign(a.g1.size(), 0);
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.cols; ++c) {
      int nr = c, nc = a.rows - 1 - r;
      b.g0[nr * b.cols + nc] = TurnId(a.g0[r * a.cols + c]);
      if (!a.g1.empty()) b.g1[nr * b.cols + nc] = TurnId(a.g1[r * a.cols + c]);
    }
  b.inR = a.inC;
  b.inC = a.rows - 1 - a.inR;
  b.outR = a.outC;
  b.outC = a.rows - 1 - a.outR;
  return b;
}

Grids Mirror(const Grids& a) {
  Grids b = a;
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.cols; ++c) {
      b.g0[r * a.cols + (a.cols - 1 - c)] = MirrorId(a.g0[r * a.cols + c]);
      if (!a.g1.empty()) b.g1[r * a.cols + (a.cols - 1 - c)] = MirrorId(a.g1[r * a.cols + c]);
    }
  b.inC = a.cols - 1 - a.inC;
  b.outC = a.cols - 1 - a.outC;
  return b;
}

std::string Text(const Grids& g) {
  std::string s = std::to_string(g.rows) + "x" + std::to_string(g.cols) + ":" + std::to_string(g.inR) + "," +
                  std::to_string(g.inC) + ">" + std::to_string(g.outR) + "," + std::to_string(g.outC) + ":";
  for (int v : g.g0) s += std::to_string(v) + ",";
  s += "|";
  for (int v : g.g1) s += std::to_string(v) + ",";
  return s;
}

}  // namespace

std::string CanonicalBlock(const BlockData& d) {
  Grids g{d.m_RowCount, d.m_ColCount, {}, {}, d.m_InRowIdx, d.m_InColIdx, d.m_OutRowIdx, d.m_OutColIdx};
  for (const auto& row : d.m_FirstLayerData) g.g0.insert(g.g0.end(), row.begin(), row.end());
  if (d.HasSecondLayer())
    for (const auto& row : d.m_SecondLayerData) g.g1.insert(g.g1.end(), row.begin(), row.end());
  std::string best;
  for (int m = 0; m < 2; ++m) {
    Grids t = m ? Mirror(g) : g;
    for (int k = 0; k < 4; ++k) {
      std::string s = Text(t);
      if (best.empty() || s < best) best = s;
      t = Turn(t);
    }
  }
  return best;
}

std::string CanonicalLevel(const LevelShape& lv) {
  std::string s;
  for (size_t i = 0; i < lv.blocks.size(); ++i) {
    s += CanonicalBlock(lv.blocks[i].data);
    if (i < lv.curveSlots.size()) s += "~" + std::to_string(lv.curveSlots[i]) + "~";
  }
  return s;
}

}  // namespace maze
