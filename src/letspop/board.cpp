#include "letspop/board.h"

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

namespace letspop {

using Json = nlohmann::json;

bool LoadAlbumData(std::string_view text, Grid& out, std::string& err) {
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    err = std::string("not JSON: ") + e.what();
    return false;
  }
  if (!doc.is_object() || !doc.contains("arrToolData") || !doc["arrToolData"].is_array()) {
    err = "no \"arrToolData\" list";
    return false;
  }
  Grid g;
  int maxX = 0, maxY = 0;
  const Json& items = doc["arrToolData"];
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& it = items[i];
    std::string where = "arrToolData[" + std::to_string(i) + "]";
    if (!it.is_object()) {
      err = where + " is not an object";
      return false;
    }
    int v[3] = {};
    const char* keys[3] = {"id", "x", "y"};
    for (int k = 0; k < 3; ++k) {
      std::string why = "missing";
      if (!it.contains(keys[k]) || !common::ReadLevelInt(it[keys[k]], common::LevelIntForm::JsonInteger, v[k], why)) {
        err = where + "." + keys[k] + " is not a 32-bit integer: " + why;
        return false;
      }
    }
    const int id = v[0], x = v[1], y = v[2];
    if (id != 1 && id != 3) continue;
    if (x < 1 || x > kColumnCount || y < 1 || y > kRowCount) {
      err = where + " lies outside the 14 x 14 grid (x " + std::to_string(x) + ", y " + std::to_string(y) + ")";
      return false;
    }
    g.At(y - 1, x - 1) = id == 1 ? kFilled : kEmpty;
    maxX = std::max(maxX, x - 1);
    maxY = std::max(maxY, y - 1);
  }
  g.mapX = maxX + 1;
  g.mapY = maxY + 1;
  out = g;
  return true;
}

// Covered cells other than the ball's are written as plain roads, so progress is not kept.
std::string WriteAlbumData(const Grid& g, Pos ball) {
  Json items = Json::array();
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c) {
      if (g.At(r, c) == kWall) continue;
      bool isBall = ball.row == r && ball.col == c;
      items.push_back({{"id", isBall ? 1 : 3}, {"x", c + 1}, {"y", r + 1}});
    }
  return Json{{"arrToolData", items}}.dump();
}

// Meaningful only before the first move, because ApplyMove covers further cells.
Pos BallStart(const Grid& g) {
  Pos p;
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (g.At(r, c) == kFilled) p = {r, c};
  return p;
}

static void Step(MoveDir d, int& dr, int& dc) {
  dr = dc = 0;
  switch (d) {
    case MoveDir::Left: dc = -1; break;
    case MoveDir::Right: dc = 1; break;
    case MoveDir::Up: dr = -1; break;
    case MoveDir::Down: dr = 1; break;
    default: break;
  }
}

int SlideLength(const Grid& g, Pos pos, MoveDir dir) {
  int dr, dc;
  Step(dir, dr, dc);
  // Without a direction the loop below would stay on one cell forever.
  if ((!dr && !dc) || !pos.valid()) return 0;
  int n = 0;
  for (int r = pos.row + dr, c = pos.col + dc; r >= 0 && r < kRowCount && c >= 0 && c < kColumnCount;
       r += dr, c += dc) {
    if (g.At(r, c) == kWall) break;
    ++n;
  }
  return n;
}

int ApplyMove(Grid& g, Pos& pos, MoveDir dir) {
  int n = SlideLength(g, pos, dir);
  if (n <= 0) return 0;
  int dr, dc;
  Step(dir, dr, dc);
  // Starts at 1, so the cell the ball leaves is not marked; it must be covered already.
  for (int i = 1; i <= n; ++i) g.At(pos.row + dr * i, pos.col + dc * i) = kFilled;
  pos.row += dr * n;
  pos.col += dc * n;
  return n;
}

bool IsGameWin(const Grid& g) {
  for (auto& row : g.cells)
    for (int v : row)
      if (v == kEmpty) return false;
  return true;
}

int RoadCount(const Grid& g) {
  int n = 0;
  for (auto& row : g.cells)
    for (int v : row) n += v != kWall;
  return n;
}

std::string SymmetryKey(const Grid& g) {
  std::vector<common::IndexPair> roads;
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (g.At(r, c) != kWall) roads.push_back({r, c});
  return common::SymmetryKey(roads);
}

// 198 stays 198, 199 becomes 1 and 396 becomes 198; values below 1 come back unchanged.
int CalculateRealLevel(int vLevel) {
  if (vLevel < kMaxLevel + 1) return vLevel;
  int r = vLevel % kMaxLevel;
  return r == 0 ? kMaxLevel : r;
}

}  // namespace letspop
