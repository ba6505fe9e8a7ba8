#include "popcan/board.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

namespace popcan {

using Json = nlohmann::json;


bool ParseLevel(std::string_view text, Level& out, std::string& err) {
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
  struct Item {
    int x, y;
  };
  std::vector<Item> floor;
  bool haveStart = false;
  Item start{};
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
      if (!it.contains(keys[k]) ||
          !common::ReadLevelInt(it[keys[k]], common::LevelIntForm::IntegerOrDigitText, v[k], why)) {
        err = where + "." + keys[k] + " is not a 32-bit integer: " + why;
        return false;
      }
      if (k == 0 && v[0] != 1 && v[0] != 3) break;  // other items are ignored whatever they hold
    }
    const int id = v[0], x = v[1], y = v[2];
    if (id != 1 && id != 3) continue;
    if (id == 3) floor.push_back({x, y});
    else {
      start = {x, y};
      haveStart = true;
    }
  }
  if (floor.empty()) {
    err = "the level has no floor cell";
    return false;
  }
  if (!haveStart) {
    err = "the level has no start cell";
    return false;
  }
  int64_t minx = INT_MAX, maxx = INT_MIN, miny = INT_MAX, maxy = INT_MIN;
  for (auto& f : floor) {
    minx = std::min<int64_t>(minx, f.x);
    maxx = std::max<int64_t>(maxx, f.x);
    miny = std::min<int64_t>(miny, f.y);
    maxy = std::max<int64_t>(maxy, f.y);
  }
  int64_t rows = maxy - miny + 1, cols = maxx - minx + 1;
  if (rows > kMaxSide || cols > kMaxSide) {
    err = "the floor spans " + std::to_string(cols) + " x " + std::to_string(rows) + " cells (at most " +
          std::to_string(kMaxSide) + " a side)";
    return false;
  }
  Level lv;
  lv.board.rows = static_cast<int>(rows);
  lv.board.cols = static_cast<int>(cols);
  lv.board.cells.assign(rows * cols, kBlocked);
  lv.minx = static_cast<int>(minx);
  lv.miny = static_cast<int>(miny);
  for (auto& f : floor) {
    int r = static_cast<int>(f.y - miny), c = static_cast<int>(f.x - minx);
    lv.board.At(r, c) = kEmpty;
    lv.floor.push_back({r, c});
  }
  int64_t sr = static_cast<int64_t>(start.y) - miny, sc = static_cast<int64_t>(start.x) - minx;
  if (sr < 0 || sr >= rows || sc < 0 || sc >= cols || lv.board.At(static_cast<int>(sr), static_cast<int>(sc)) != kEmpty) {
    err = "the start (x " + std::to_string(start.x) + ", y " + std::to_string(start.y) + ") is not a floor cell";
    return false;
  }
  lv.startRow = static_cast<int>(sr);
  lv.startCol = static_cast<int>(sc);
  out = std::move(lv);
  return true;
}

// Writes covered and uncovered floor alike, so coverage is not kept. Blocked rows or columns at
// the edge are lost too, since ParseLevel fits the board to the floor items.
std::string WriteLevel(const Grid& b, int startRow, int startCol) {
  Json items = Json::array();
  items.push_back({{"id", 1}, {"x", startCol}, {"y", startRow}});
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      if (b.At(r, c) != kBlocked) items.push_back({{"id", 3}, {"x", c}, {"y", r}});
  return Json{{"arrToolData", items}}.dump();
}

static void Delta(MoveDir d, int& dr, int& dc) {
  dr = dc = 0;
  switch (d) {
    case MoveDir::Right: dc = 1; break;
    case MoveDir::Left: dc = -1; break;
    case MoveDir::Up: dr = 1; break;
    case MoveDir::Down: dr = -1; break;
    default: break;
  }
}

int MoveCount(const Grid& b, const Pose& p, MoveDir d) {
  MoveResult r;
  return PlanMove(b, p, d, r) ? r.count : 0;
}

bool PlanMove(const Grid& b, const Pose& p, MoveDir d, MoveResult& out) {
  int dr, dc;
  Delta(d, dr, dc);
  if (!dr && !dc) return false;
  bool horizontal = dc != 0;
  MoveResult res;
  if (p.lay == LayDir::Stand) {
    // Standing at (2,3), a move Right lies down on (2,4) and (2,5), and a move Left on (2,2) and
    // (2,1). Both cells must be floor.
    int ra = p.r0 + dr, ca = p.c0 + dc, rb = p.r0 + 2 * dr, cb = p.c0 + 2 * dc;
    if (!b.IsValidPosition(ra, ca, rb, cb)) return false;
    res.count = 1;
    // Cell order as the can keeps it: for Right the near cell first, for the
    // other three the far one.
    if (dc > 0)
      res.pose = {horizontal ? LayDir::LayHor : LayDir::LayVert, ra, ca, rb, cb};
    else
      res.pose = {horizontal ? LayDir::LayHor : LayDir::LayVert, rb, cb, ra, ca};
    res.covered = {{res.pose.r0, res.pose.c0}, {res.pose.r1, res.pose.c1}};
  } else {
    // A lying can pushed along its length stands up on the one cell past its end: from columns 4
    // and 5, Right stands it on 6 and Left on 3. Pushed sideways, it rolls.
    bool alongAxis = (p.lay == LayDir::LayHor) == horizontal;
    if (alongAxis) {
      int r, c;
      if (horizontal) {
        r = p.r0;
        c = dc > 0 ? std::max(p.c0, p.c1) + 1 : std::min(p.c0, p.c1) - 1;
      } else {
        c = p.c0;
        r = dr > 0 ? std::max(p.r0, p.r1) + 1 : std::min(p.r0, p.r1) - 1;
      }
      if (!b.Valid(r, c)) return false;
      res.count = 1;
      res.pose = {LayDir::Stand, r, c, r, c};
      res.covered = {{r, c}};
    } else {
      int k = 0;
      // The roll goes on while both cells of the next pair are floor, covered or not, and stops
      // before the first pair that does not fit.
      while (b.IsValidPosition(p.r0 + dr * (k + 1), p.c0 + dc * (k + 1), p.r1 + dr * (k + 1), p.c1 + dc * (k + 1))) {
        ++k;
        res.covered.push_back({p.r0 + dr * k, p.c0 + dc * k});
        res.covered.push_back({p.r1 + dr * k, p.c1 + dc * k});
      }
      if (k == 0) return false;
      res.count = k;
      res.roll = true;
      res.pose = {p.lay, p.r0 + dr * k, p.c0 + dc * k, p.r1 + dr * k, p.c1 + dc * k};
    }
  }
  out = std::move(res);
  return true;
}

// The plan is complete before anything is written, so a blocked move leaves the board and pose
// untouched.
bool ApplyMove(Grid& b, Pose& p, MoveDir d) {
  MoveResult r;
  if (!PlanMove(b, p, d, r)) return false;
  for (auto& cell : r.covered) b.At(cell.rowIdx, cell.colIdx) = kFilled;
  p = r.pose;
  return true;
}

bool IsWin(const Grid& b) {
  for (int v : b.cells)
    if (v == kEmpty) return false;
  return true;
}

int FloorCount(const Grid& b) {
  int n = 0;
  for (int v : b.cells) n += v != kBlocked;
  return n;
}

// Marks the start cell as covered in the board it is given; the row and column should be a floor
// cell, as ParseLevel ensures.
Pose StartPose(Grid& b, int row, int col) {
  if (b.Inside(row, col)) b.At(row, col) = kFilled;
  return {LayDir::Stand, row, col, row, col};
}

std::string SymmetryKey(const Grid& b, int startRow, int startCol) {
  std::vector<common::IndexPair> floor;
  for (int r = 0; r < b.rows; ++r)
    for (int c = 0; c < b.cols; ++c)
      if (b.At(r, c) != kBlocked) floor.push_back({r, c});
  common::IndexPair start{startRow, startCol};
  return common::SymmetryKey(floor, &start);
}

// Levels past the last one wrap round: 605 stays 605, 606 becomes 1 and 1210 becomes 605.
int CalculateRealLevel(int vLevel) {
  if (vLevel < kMaxLevel + 1) return vLevel;
  int r = vLevel % kMaxLevel;
  return r == 0 ? kMaxLevel : r;
}

}  // namespace popcan
