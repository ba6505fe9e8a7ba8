#pragma once
// Where a level's walls stand: a box house on the stage origin, walls 0 and
// 2 w columns wide facing -z and +z, walls 1 and 3 d columns wide facing +x
// and -x, every wall h rows high. Each wall node's local x runs along its
// columns (column 0 on the left as the camera sees it), y up, -z out of the
// house. The stage turns +90 degrees about y between walls, which brings
// the next wall round to the camera.
namespace housepaint {

// The stage's uniform scale: a house whose widest wall has 6 or more
// columns is shrunk to 5 units across.
inline float StageScale(int widestColumns) { return widestColumns >= 6 ? 5.0f / widestColumns : 1.0f; }

struct WallPlace {
  float x = 0, z = 0, yaw = 0;
};

struct HouseFrame {
  int w = 4, d = 4, h = 4;
  float base = 0;  // stage-local height of the walls' foot

  // The house sits so that walls and roof are centred at world height 3 (the
  // camera's line of sight runs a little above) whatever the stage's scale.
  static HouseFrame For(int w, int d, int h) {
    HouseFrame f{w, d, h, 0};
    const float s = StageScale(w > d ? w : d);
    f.base = 3.0f / s - (h + 1.4f) * 0.5f;
    return f;
  }
  static float CellX(int cols, int c) { return -cols * 0.5f + 0.5f + c; }
  float CellY(int rows, int r) const { return base + rows - 0.5f - r; }
  WallPlace Wall(int i) const {
    switch (i) {
      case 1: return {w * 0.5f, 0, -90};
      case 2: return {0, d * 0.5f, 180};
      case 3: return {-w * 0.5f, 0, 90};
      default: return {0, -d * 0.5f, 0};
    }
  }
};

}  // namespace housepaint
