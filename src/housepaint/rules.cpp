#include "housepaint/rules.h"

#include "common/grid_tools.h"

#include <nlohmann/json.hpp>

namespace housepaint {

using nlohmann::json;

bool ReadInt32(std::string_view text, int& out) {
  std::string why;
  return common::ReadLevelInt(json(std::string(text)), common::LevelIntForm::IntegerOrDigitText, out, why);
}

namespace {

// A scalar through its text form: integers and digit texts; not 1.5, not true.
bool Scalar(const json& j, int& out) {
  std::string why;
  return common::ReadLevelInt(j, common::LevelIntForm::IntegerOrDigitText, out, why);
}

bool Key(const json& obj, const char* key, int& out, const std::string& at, std::string& err) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    err = at + "." + key + ": missing";
    return false;
  }
  if (!Scalar(*it, out)) {
    err = at + "." + key + ": not a 32-bit integer";
    return false;
  }
  return true;
}

}  // namespace

bool ParseLevel(std::string_view text, HpLevelData& out, std::string& err) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    err = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    err = "not a JSON object";
    return false;
  }
  HpLevelData level;
  if (!Key(doc, "m_ValidCount", level.m_ValidCount, "$", err)) return false;
  if (level.m_ValidCount < 1 || level.m_ValidCount > kMaxWalls) {
    err = "$.m_ValidCount: " + std::to_string(level.m_ValidCount) + " is outside 1..4";
    return false;
  }
  auto faces = doc.find("m_Faces");
  if (faces == doc.end() || !faces->is_array()) {
    err = "$.m_Faces: expected a list";
    return false;
  }
  if (static_cast<int>(faces->size()) < level.m_ValidCount) {
    err = "$.m_Faces: " + std::to_string(faces->size()) + " faces for " + std::to_string(level.m_ValidCount) +
          " walls";
    return false;
  }
  // Faces past the walls in play are never read.
  for (int i = 0; i < level.m_ValidCount; ++i) {
    const json& jf = (*faces)[static_cast<size_t>(i)];
    const std::string at = "$.m_Faces[" + std::to_string(i) + "]";
    if (!jf.is_object()) {
      err = at + ": expected an object";
      return false;
    }
    HpWallFace f;
    if (!Key(jf, "m_WallIdx", f.m_WallIdx, at, err) || !Key(jf, "m_RowCount", f.m_RowCount, at, err) ||
        !Key(jf, "m_ColumnCount", f.m_ColumnCount, at, err) ||
        !Key(jf, "m_EntryRowIdx", f.m_EntryRowIdx, at, err) || !Key(jf, "m_EntryColIdx", f.m_EntryColIdx, at, err))
      return false;
    if (f.m_RowCount < 1 || f.m_RowCount > kMaxSide || f.m_ColumnCount < 1 || f.m_ColumnCount > kMaxSide) {
      err = at + ": " + std::to_string(f.m_RowCount) + " x " + std::to_string(f.m_ColumnCount) +
            " cells (each side 1..64)";
      return false;
    }
    auto data = jf.find("m_Data");
    const size_t cells = static_cast<size_t>(f.m_RowCount) * static_cast<size_t>(f.m_ColumnCount);
    if (data == jf.end() || !data->is_array()) {
      err = at + ".m_Data: expected a list";
      return false;
    }
    if (data->size() != cells) {
      err = at + ".m_Data: " + std::to_string(data->size()) + " values for " + std::to_string(cells) + " cells";
      return false;
    }
    f.m_Data.resize(cells);
    for (size_t k = 0; k < cells; ++k) {
      if (!Scalar((*data)[k], f.m_Data[k])) {
        err = at + ".m_Data[" + std::to_string(k) + "]: not a 32-bit integer";
        return false;
      }
      if (f.m_Data[k] == TileId::PreFilled) {
        err = at + ".m_Data[" + std::to_string(k) + "]: 9998 is not a tile";
        return false;
      }
    }
    if (!f.InGrid(f.m_EntryRowIdx, f.m_EntryColIdx)) {
      err = at + ": the entry (" + std::to_string(f.m_EntryRowIdx) + "," + std::to_string(f.m_EntryColIdx) +
            ") is off the grid";
      return false;
    }
    int& entry = f.At(f.m_EntryRowIdx, f.m_EntryColIdx);
    if (!Passable(entry) && entry != TileId::Entry) {
      err = at + ": the entry (" + std::to_string(f.m_EntryRowIdx) + "," + std::to_string(f.m_EntryColIdx) +
            ") is on a blocked cell (" + std::to_string(entry) + ")";
      return false;
    }
    entry = TileId::Empty;
    level.m_Faces.push_back(std::move(f));
  }
  out = std::move(level);
  return true;
}

std::string WriteLevel(const HpLevelData& level) {
  json faces = json::array();
  for (const HpWallFace& f : level.m_Faces) {
    faces.push_back({{"m_WallIdx", f.m_WallIdx},
                     {"m_RowCount", f.m_RowCount},
                     {"m_ColumnCount", f.m_ColumnCount},
                     {"m_EntryRowIdx", f.m_EntryRowIdx},
                     {"m_EntryColIdx", f.m_EntryColIdx},
                     {"m_Data", f.m_Data}});
  }
  json doc = {{"m_ValidCount", level.m_ValidCount}, {"m_Faces", faces}};
  return doc.dump();
}

void Step(MoveDir dir, int i, int& row, int& col) {
  switch (dir) {
    case MoveDir::Left: col -= i; break;
    case MoveDir::Right: col += i; break;
    case MoveDir::Up: row -= i; break;
    case MoveDir::Down: row += i; break;
    default: break;
  }
}

int ScanMoveCount(const HpWallFace& f, int row, int col, MoveDir dir) {
  if (dir == MoveDir::Unknow || static_cast<int>(dir) > 4) return 0;
  int n = 0;
  for (;;) {
    int r = row, c = col;
    Step(dir, n + 1, r, c);
    if (!f.InGrid(r, c) || !Passable(f.At(r, c))) return n;
    ++n;
  }
}

int CheckMoveCount(HpWallFace& f, MoveDir dir, int row, int col, int n) {
  if (n < 1) return n;
  if (dir != MoveDir::Left && dir != MoveDir::Right && dir != MoveDir::Up && dir != MoveDir::Down) return -1;
  auto cell = [&](int i) -> int& {
    int r = row, c = col;
    Step(dir, i, r, c);
    return f.At(r, c);
  };
  for (int i = 1; i <= n; ++i)
    if (cell(i) == TileId::Empty) cell(i) = TileId::PreFilled;
  int k = 0;
  if (IsWallFullFilled(f)) {
    while (k < n && cell(n - k) == TileId::Filled) ++k;
  }
  for (int i = 1; i <= n; ++i)
    if (cell(i) == TileId::PreFilled) cell(i) = TileId::Empty;
  return n - k;
}

int ApplyMove(HpWallFace& f, int& row, int& col, MoveDir dir) {
  const int n = MoveCount(f, row, col, dir);
  for (int i = 1; i <= n; ++i) {
    int r = row, c = col;
    Step(dir, i, r, c);
    f.At(r, c) = TileId::Filled;
  }
  if (n > 0) Step(dir, n, row, col);
  return n > 0 ? n : 0;
}

bool IsWallFullFilled(const HpWallFace& f) {
  for (int v : f.m_Data)
    if (v == TileId::Empty) return false;
  return true;
}

int FreeCellCount(const HpWallFace& f) {
  int n = 0;
  for (int v : f.m_Data) n += Passable(v) ? 1 : 0;
  return n;
}

int CalculateRealLevel(int vLevel) {
  if (vLevel < 1) return 1;  // a stored level below 1 plays the first
  if (vLevel <= kMaxLevel) return vLevel;
  int r = vLevel % kMaxLevel;
  return r == 0 ? kMaxLevel : r;
}

bool ReplayWall(HpWallFace f, const std::vector<MoveDir>& moves) {
  int row = f.m_EntryRowIdx, col = f.m_EntryColIdx;
  f.At(row, col) = TileId::Filled;
  for (MoveDir d : moves) {
    if (IsWallFullFilled(f)) return false;  // moves left over after the wall is done
    if (ApplyMove(f, row, col, d) <= 0) return false;
  }
  return IsWallFullFilled(f);
}

}  // namespace housepaint
