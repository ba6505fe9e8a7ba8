#include "maze/rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

namespace maze {

using nlohmann::json;

// ---- Block data -----------------------------------------------------------

BlockData::BlockData(std::string fileName, int rowCount, int colCount)
    : m_RowCount(rowCount), m_ColCount(colCount), m_FileName(std::move(fileName)) {
  m_FirstLayerData.assign(std::max(rowCount, 0), std::vector<int>(std::max(colCount, 0), 0));
}

void BlockData::SetInOut(int inRowIdx, int inColIdx, int outRowIdx, int outColIdx) {
  m_InRowIdx = inRowIdx;
  m_InColIdx = inColIdx;
  m_OutRowIdx = outRowIdx;
  m_OutColIdx = outColIdx;
}

std::string BlockData::ToJson() const {
  json j;
  j["m_LayerCount"] = m_LayerCount;
  j["m_RowCount"] = m_RowCount;
  j["m_ColCount"] = m_ColCount;
  j["m_InRowIdx"] = m_InRowIdx;
  j["m_InColIdx"] = m_InColIdx;
  j["m_OutRowIdx"] = m_OutRowIdx;
  j["m_OutColIdx"] = m_OutColIdx;
  j["m_TotalRoadCount"] = m_TotalRoadCount;
  j["m_FileName"] = m_FileName;
  auto flat = [](const std::vector<std::vector<int>>& g) {
    json a = json::array();
    for (const auto& row : g)
      for (int v : row) a.push_back(v);
    return a;
  };
  j["m_FirstLayerData"] = flat(m_FirstLayerData);
  if (m_LayerCount == 2) j["m_SecondLayerData"] = flat(m_SecondLayerData);
  return j.dump();
}

std::vector<std::string_view> SplitName(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t p = s.find('_', start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return parts;
}

bool ParseInt32(std::string_view text, int& out) {
  std::string why;
  return common::ReadLevelInt(json(std::string(text)), common::LevelIntForm::IntegerOrDigitText, out, why);
}

namespace {

// An integer read through its text: a JSON integer or a string of digits.
bool JsonInt(const json& v, int& out, std::string& why) {
  return common::ReadLevelInt(v, common::LevelIntForm::IntegerOrDigitText, out, why);
}

bool ReadKey(const json& j, const char* key, int& out, std::string& err) {
  auto it = j.find(key);
  if (it == j.end()) {
    err = std::string("missing key ") + key;
    return false;
  }
  std::string why;
  if (!JsonInt(*it, out, why)) {
    err = std::string(key) + " is not a 32-bit integer (" + why + ")";
    return false;
  }
  return true;
}

bool ReadGrid(const json& j, const char* key, int rows, int cols, std::vector<std::vector<int>>& out,
              std::string& err) {
  auto it = j.find(key);
  if (it == j.end()) {
    err = std::string("missing key ") + key;
    return false;
  }
  if (!it->is_array()) {
    err = std::string(key) + " is not a list";
    return false;
  }
  size_t want = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (it->size() != want) {
    err = std::string(key) + " has " + std::to_string(it->size()) + " values, the grid needs " +
          std::to_string(want);
    return false;
  }
  out.assign(rows, std::vector<int>(cols, 0));
  for (size_t k = 0; k < want; ++k) {
    int v = 0;
    std::string why;
    if (!JsonInt((*it)[k], v, why)) {
      err = std::string(key) + "[" + std::to_string(k) + "] is not a 32-bit integer (" + why + ")";
      return false;
    }
    out[k / cols][k % cols] = v;
  }
  return true;
}

}  // namespace

bool ParseBlockData(std::string_view text, BlockData& out, std::string& err) {
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    err = "block data is not JSON";
    return false;
  }
  if (!j.is_object()) {
    err = "block data is not a JSON object";
    return false;
  }
  BlockData d;
  int layers = 0, rows = 0, cols = 0, inR = 0, inC = 0, outR = 0, outC = 0, total = 0;
  if (!ReadKey(j, "m_LayerCount", layers, err) || !ReadKey(j, "m_RowCount", rows, err) ||
      !ReadKey(j, "m_ColCount", cols, err) || !ReadKey(j, "m_InRowIdx", inR, err) ||
      !ReadKey(j, "m_InColIdx", inC, err) || !ReadKey(j, "m_OutRowIdx", outR, err) ||
      !ReadKey(j, "m_OutColIdx", outC, err) || !ReadKey(j, "m_TotalRoadCount", total, err))
    return false;
  if (layers != 1 && layers != 2) {
    err = "m_LayerCount " + std::to_string(layers) + " is not 1 or 2";
    return false;
  }
  if (rows < 1 || rows > kMaxSide || cols < 1 || cols > kMaxSide) {
    err = "grid " + std::to_string(rows) + " x " + std::to_string(cols) + " is outside 1-" +
          std::to_string(kMaxSide);
    return false;
  }
  auto name = j.find("m_FileName");
  if (name == j.end()) {
    err = "missing key m_FileName";
    return false;
  }
  if (!name->is_string()) {
    err = "m_FileName is not a text";
    return false;
  }
  d = BlockData(name->get<std::string>(), rows, cols);
  d.m_LayerCount = layers;
  d.m_TotalRoadCount = total;
  d.SetInOut(inR, inC, outR, outC);
  if (!ReadGrid(j, "m_FirstLayerData", rows, cols, d.m_FirstLayerData, err)) return false;
  if (layers == 2 && !ReadGrid(j, "m_SecondLayerData", rows, cols, d.m_SecondLayerData, err)) return false;
  if (!d.Inside(inR, inC)) {
    err = "entry " + IndexPair{inR, inC}.ToString() + " is off the grid";
    return false;
  }
  if (!d.Inside(outR, outC)) {
    err = "exit " + IndexPair{outR, outC}.ToString() + " is off the grid";
    return false;
  }
  out = std::move(d);
  return true;
}

// ---- Reading a template's JSON ---------------------------------------------

namespace {

// A text field of a node, "" when it is missing or not a text (a template
// from a download may hold anything).
std::string TextOf(const json& node, const char* key) {
  if (!node.is_object()) return {};
  auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json* Child(const json& node, std::string_view name) {
  auto it = node.find("children");
  if (it == node.end() || !it->is_array()) return nullptr;
  for (const auto& c : *it)
    if (c.is_object() && TextOf(c, "name") == name) return &c;
  return nullptr;
}

const json* Find(const json& root, std::string_view path) {
  const json* n = &root;
  if (path.empty() || path == ".") return n;
  size_t start = 0;
  while (n && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    n = Child(*n, part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return n;
}

const json* Component(const json& node, std::string_view type) {
  auto it = node.find("components");
  if (it == node.end() || !it->is_array()) return nullptr;
  for (const auto& c : *it)
    if (c.is_object() && TextOf(c, "type") == type) return &c;
  return nullptr;
}

std::vector<std::string> ChildNames(const json* node) {
  std::vector<std::string> names;
  if (!node) return names;
  auto it = node->find("children");
  if (it == node->end() || !it->is_array()) return names;
  for (const auto& c : *it) names.push_back(TextOf(c, "name"));
  return names;
}

size_t ChildCount(const json* node) {
  if (!node) return 0;
  auto it = node->find("children");
  return it != node->end() && it->is_array() ? it->size() : 0;
}

std::string TextField(const json* comp, const char* key) {
  if (!comp) return {};
  auto it = comp->find(key);
  return it != comp->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool SourceFromTemplateJson(std::string_view text, int level, LevelSource& out, std::string& err) {
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    err = "the template is not a JSON object";
    return false;
  }
  const json* stage = Component(root, "maze::MazeStage");
  if (!stage) {
    err = "the template's root has no maze::MazeStage";
    return false;
  }
  LevelSource src;
  src.level = level;
  auto list = [&](const char* key) {
    std::vector<std::string> v;
    auto it = stage->find(key);
    if (it != stage->end() && it->is_array())
      for (const auto& e : *it) v.push_back(e.is_string() ? e.get<std::string>() : std::string("\x01"));
    return v;
  };
  for (const auto& path : list("m_Blocks")) {
    BlockSource b;
    const json* node = Find(root, path);
    const json* mb = node ? Component(*node, "maze::MazeBlock") : nullptr;
    if (mb) {
      b.text = TextField(mb, "m_TxtAsset");
      const json* r1 = Find(root, TextField(mb, "m_TRoads1"));
      const json* r2 = Find(root, TextField(mb, "m_TRoads2"));
      b.hasRoads1 = r1 && !TextField(mb, "m_TRoads1").empty();
      b.hasRoads2 = r2 && !TextField(mb, "m_TRoads2").empty();
      if (b.hasRoads1) {
        b.roads1 = ChildNames(r1);
        auto kids = r1->find("children");
        if (kids != r1->end() && kids->is_array())
          for (const auto& c : *kids) {
            const json* m = c.is_object() ? Child(c, "警示柱") : nullptr;
            b.roads1PostModel.push_back(m && Child(*m, "Cylinder001"));
          }
      }
      if (b.hasRoads2) b.roads2 = ChildNames(r2);
      if (const json* slopes = Child(*node, "Slopes")) {
        auto it = slopes->find("children");
        if (it != slopes->end() && it->is_array())
          for (const auto& ramp : *it) {
            const json* roads = Child(ramp, "Roads");
            b.slopeHasRoads.push_back(roads != nullptr);
            b.slopes.push_back(ChildNames(roads));
          }
      }
      b.bridges = ChildNames(Find(*node, "Decos/Bridges"));
      b.bases = ChildNames(Find(*node, "Decos/Bases"));
    } else {
      b.text = "\x01";  // no block component: reported as unreadable data
    }
    src.blocks.push_back(std::move(b));
  }
  for (const auto& path : list("m_Curves")) {
    CurveSource c;
    const json* node = Find(root, path);
    if (node && Component(*node, "maze::MazeCurve")) {
      const json* base = Child(*node, "base");
      const json* road = Child(*node, "road");
      c.hasBase = base != nullptr;
      c.hasRoad = road != nullptr;
      c.baseCount = static_cast<int>(ChildCount(base));
      c.roadCount = static_cast<int>(ChildCount(road));
    }
    src.curves.push_back(c);
  }
  std::string award = TextField(stage, "m_tAwardLayer");
  const json* al = award.empty() ? nullptr : Find(root, award);
  if (al && Component(*al, "maze::AwardLayer")) {
    src.hasAwardLayer = true;
    auto it = al->find("children");
    if (it != al->end() && it->is_array())
      for (const auto& item : *it) src.awardItemSlots.push_back(static_cast<int>(ChildCount(&item)));
  }
  src.hasP1 = Find(root, "paths/p1") != nullptr;
  src.hasP2 = Find(root, "paths/p2") != nullptr;
  src.hasBox = Find(root, "Ends/Treasurebox") != nullptr;
  out = std::move(src);
  return true;
}

// ---- Validation -----------------------------------------------------------

namespace {

struct DirStep {
  int dr, dc;
  int foot;  // ramp foot climbed in this direction on layer 0
  int top;   // ramp top descended in this direction under a layer-1 Hang
};

DirStep StepOf(MoveDir d) {
  switch (d) {
    case MoveDir::Left: return {0, -1, MazeId::Slope_Left, MazeId::Slope_Right};
    case MoveDir::Right: return {0, 1, MazeId::Slope_Right, MazeId::Slope_Left};
    case MoveDir::Up: return {-1, 0, MazeId::Slope_Up, MazeId::Slope_Down};
    case MoveDir::Down: return {1, 0, MazeId::Slope_Down, MazeId::Slope_Up};
    default: return {0, 0, -1, -1};
  }
}

MoveDir ClimbDirOf(int slope) {
  switch (slope) {
    case MazeId::Slope_Left: return MoveDir::Left;
    case MazeId::Slope_Right: return MoveDir::Right;
    case MazeId::Slope_Up: return MoveDir::Up;
    case MazeId::Slope_Down: return MoveDir::Down;
    default: return MoveDir::Unknow;
  }
}

bool PlainPassable(int v) { return v == MazeId::Road || v == MazeId::Blank || v == MazeId::Bridge; }

constexpr MoveDir kDirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};

}  // namespace

bool BuildLevel(const LevelSource& src, LevelShape& out, std::vector<std::string>& errors) {
  errors.clear();
  LevelShape lv;
  lv.level = src.level;
  std::string lvName = "maze: level_" + std::to_string(src.level);
  int cellBase = 0, postBase = 0;
  for (size_t bi = 0; bi < src.blocks.size(); ++bi) {
    const BlockSource& bs = src.blocks[bi];
    BlockShape b;
    std::string err;
    bool parsed = ParseBlockData(bs.text, b.data, err);
    std::string at = lvName + " block " + std::to_string(bi) + " (" + (parsed ? b.data.m_FileName : std::string("?")) + "): ";
    auto fault = [&](const std::string& why) { errors.push_back(at + why); };
    if (!parsed) {
      fault(err);
      lv.blocks.push_back(std::move(b));
      continue;
    }
    const BlockData& d = b.data;
    b.rows = d.m_RowCount;
    b.cols = d.m_ColCount;
    int n = b.rows * b.cols;
    b.objValue[0].assign(n, -1);
    b.objValue[1].assign(n, -1);
    b.inSlope.assign(n, 0);
    b.holePartner.assign(n, -1);
    b.postIdx.assign(n, -1);
    b.triModel.assign(n, 0);
    b.cellBase = cellBase;
    b.postBase = postBase;
    size_t faultsBefore = errors.size();

    auto cellName = [&](const std::string& name, size_t want, size_t first, int& r, int& c) {
      auto parts = SplitName(name);
      if (parts.size() != want || !ParseInt32(parts[first], r) || !ParseInt32(parts[first + 1], c)) {
        fault("cell name \"" + name + "\" is not " + (want == 3 ? "word_row_col" : "row_col"));
        return false;
      }
      if (!d.Inside(r, c)) {
        fault("cell name \"" + name + "\" is off the grid");
        return false;
      }
      return true;
    };

    if (!bs.hasRoads1) fault("no m_TRoads1");
    std::vector<int> holes;
    for (size_t i = 0; i < bs.roads1.size(); ++i) {
      int r = 0, c = 0;
      if (!cellName(bs.roads1[i], 3, 1, r, c)) continue;
      int cell = b.Cell(r, c);
      int v = d.m_FirstLayerData[r][c];
      b.objValue[0][cell] = v;
      if (v == MazeId::Hole) holes.push_back(cell);
      if (v == MazeId::Prevent && b.postIdx[cell] < 0) {
        if (i >= bs.roads1PostModel.size() || !bs.roads1PostModel[i])
          fault("post " + IndexPair{r, c}.ToString() + " has no model 警示柱/Cylinder001");
        b.postIdx[cell] = static_cast<int>(b.posts.size());
        b.posts.push_back(cell);
      }
    }
    if (holes.size() == 1 || holes.size() > 2)
      fault(std::to_string(holes.size()) + " holes; a block has none or two");
    else if (holes.size() == 2) {
      b.holePartner[holes[0]] = holes[1];
      b.holePartner[holes[1]] = holes[0];
    }
    if (d.HasSecondLayer()) {
      if (!bs.hasRoads2) fault("two layers but no m_TRoads2");
      for (const auto& name : bs.roads2) {
        int r = 0, c = 0;
        if (!cellName(name, 3, 1, r, c)) continue;
        b.objValue[1][b.Cell(r, c)] = d.m_SecondLayerData[r][c];
      }
    }
    // Ramps: three equal slope cells in the climbing direction, landing on a
    // layer-1 road, with a plain cell before the foot to come down onto.
    for (size_t ri = 0; ri < bs.slopes.size(); ++ri) {
      std::string ramp = "ramp " + std::to_string(ri) + ": ";
      if (!bs.slopeHasRoads[ri]) {
        fault(ramp + "no Roads");
        continue;
      }
      const auto& cells = bs.slopes[ri];
      std::vector<IndexPair> rc;
      for (size_t i = 0; i < cells.size(); ++i) {
        int r = 0, c = 0;
        if (!cellName(cells[i], 2, 0, r, c)) continue;
        int cell = b.Cell(r, c);
        b.objValue[0][cell] = d.m_FirstLayerData[r][c];
        b.inSlope[cell] = 1;
        rc.push_back({r, c});
      }
      if (rc.size() != cells.size()) continue;
      if (rc.size() != 3) {
        fault(ramp + std::to_string(rc.size()) + " cells, a ramp has three");
        continue;
      }
      int v = d.m_FirstLayerData[rc[0].rowIdx][rc[0].colIdx];
      MoveDir climb = ClimbDirOf(v);
      DirStep s = StepOf(climb);
      bool ok = climb != MoveDir::Unknow;
      for (int i = 0; ok && i < 3; ++i)
        ok = rc[i].rowIdx == rc[0].rowIdx + i * s.dr && rc[i].colIdx == rc[0].colIdx + i * s.dc &&
             d.m_FirstLayerData[rc[i].rowIdx][rc[i].colIdx] == v;
      if (!ok) {
        fault(ramp + "not three equal slope cells in a line from its foot");
        continue;
      }
      int lr = rc[0].rowIdx + 3 * s.dr, lc = rc[0].colIdx + 3 * s.dc;
      int br = rc[0].rowIdx - s.dr, bc = rc[0].colIdx - s.dc;
      if (!d.HasSecondLayer() || !d.Inside(lr, lc) || d.m_SecondLayerData[lr][lc] != MazeId::Road)
        fault(ramp + "landing " + IndexPair{lr, lc}.ToString() + " is not on a layer-1 Road");
      else if (b.objValue[1][b.Cell(lr, lc)] < 0)
        fault(ramp + "landing " + IndexPair{lr, lc}.ToString() + " has no cell object");
      if (!d.Inside(br, bc) || !PlainPassable(d.m_FirstLayerData[br][bc]))
        fault(ramp + "foot " + IndexPair{br, bc}.ToString() + " is off the grid or not a road");
      for (int i = 0; d.HasSecondLayer() && i < 3; ++i)
        if (d.m_SecondLayerData[rc[i].rowIdx][rc[i].colIdx] != MazeId::Hang)
          fault(ramp + "cell " + rc[i].ToString() + " is not under a layer-1 Hang");
    }
    for (const auto& name : bs.bridges) {
      int r = 0, c = 0;
      if (!cellName(name, 3, 1, r, c)) continue;
      b.objValue[0][b.Cell(r, c)] = MazeId::Bridge;
    }
    for (const auto& name : bs.bases) {
      auto parts = SplitName(name);
      if (parts.size() != 3 || parts[0] != "Tri") continue;
      int r = 0, c = 0;
      if (!cellName(name, 3, 1, r, c)) continue;
      b.triModel[b.Cell(r, c)] = 1;
    }
    for (int r = 0; r < b.rows; ++r)
      for (int c = 0; c < b.cols; ++c)
        if (MazeId::IsTriangle(d.m_FirstLayerData[r][c]) && b.objValue[0][b.Cell(r, c)] >= 0 &&
            !b.triModel[b.Cell(r, c)])
          fault("triangle " + IndexPair{r, c}.ToString() + " has no model Tri_" + std::to_string(r) + "_" +
                std::to_string(c));
    int in = d.m_FirstLayerData[d.m_InRowIdx][d.m_InColIdx];
    int outv = d.m_FirstLayerData[d.m_OutRowIdx][d.m_OutColIdx];
    if (!PlainPassable(in) || b.objValue[0][b.Cell(d.m_InRowIdx, d.m_InColIdx)] < 0)
      fault("entry " + IndexPair{d.m_InRowIdx, d.m_InColIdx}.ToString() + " is not a passable cell with an object");
    if (!PlainPassable(outv) || b.objValue[0][b.Cell(d.m_OutRowIdx, d.m_OutColIdx)] < 0)
      fault("exit " + IndexPair{d.m_OutRowIdx, d.m_OutColIdx}.ToString() + " is not a passable cell with an object");
    if (errors.size() == faultsBefore) {
      // Every cell a slide can reach needs its object: flood the stopping
      // points from the entry (posts taken as lowered, which reaches most).
      std::vector<uint8_t> seen(2 * n, 0);
      std::vector<std::pair<int, int>> todo;  // (layer, cell)
      auto visit = [&](int layer, int cell) {
        if (!seen[layer * n + cell]) {
          seen[layer * n + cell] = 1;
          todo.push_back({layer, cell});
        }
      };
      visit(0, b.Cell(d.m_InRowIdx, d.m_InColIdx));
      bool missing = false;
      while (!todo.empty() && !missing) {
        auto [layer, cell] = todo.back();
        todo.pop_back();
        for (MoveDir dir : kDirs) {
          DirStep s = StepOf(dir);
          int r = cell / b.cols + s.dr, c = cell % b.cols + s.dc, l = layer;
          int lastL = -1, lastCell = -1;
          auto take = [&](int tl, int tr, int tc) {
            if (!d.Inside(tr, tc) || b.objValue[tl][b.Cell(tr, tc)] < 0) {
              fault("reachable cell " + IndexPair{tr, tc}.ToString() + " on layer " + std::to_string(tl) +
                    " has no cell object");
              missing = true;
              return false;
            }
            lastL = tl;
            lastCell = b.Cell(tr, tc);
            return true;
          };
          bool stop = false;
          int guard = 0;
          while (!missing && !stop && d.Inside(r, c) && ++guard < 4 * kMaxSide) {
            int g = d.m_FirstLayerData[r][c];
            if (l == 0) {
              if (PlainPassable(g) || g == MazeId::Prevent) {
                if (!take(0, r, c)) break;
              } else if (g == MazeId::Hole || MazeId::IsTriangle(g) || MazeId::IsArrow(g) || g == MazeId::Stop) {
                if (!take(0, r, c)) break;
                stop = true;
                break;
              } else if (g == s.foot) {
                for (int k = 0; k < 3 && !missing; ++k) take(0, r + k * s.dr, c + k * s.dc);
                if (!missing && !d.HasSecondLayer()) {
                  fault("ramp foot " + IndexPair{r, c}.ToString() + " in a one-layer block");
                  missing = true;
                }
                if (!missing) take(1, r + 3 * s.dr, c + 3 * s.dc);
                l = 1;
                r += 4 * s.dr;
                c += 4 * s.dc;
                continue;
              } else {
                break;
              }
            } else {
              int u = d.m_SecondLayerData[r][c];
              if (u == MazeId::Hang && g == s.top) {
                for (int k = 0; k < 4 && !missing; ++k) take(0, r + k * s.dr, c + k * s.dc);
                l = 0;
                r += 4 * s.dr;
                c += 4 * s.dc;
                continue;
              } else if (u == MazeId::Hang) {
              } else if (u == MazeId::Road) {
                if (!take(1, r, c)) break;
              } else {
                break;
              }
            }
            r += s.dr;
            c += s.dc;
          }
          if (missing) break;
          if (lastCell >= 0) {
            visit(lastL, lastCell);
            if (lastL == 0 && b.holePartner[lastCell] >= 0) visit(0, b.holePartner[lastCell]);
          }
        }
      }
    }
    cellBase += 2 * n;
    postBase += static_cast<int>(b.posts.size());
    lv.blocks.push_back(std::move(b));
  }
  if (src.blocks.empty()) errors.push_back(lvName + ": no blocks");
  if (src.curves.size() + 1 != src.blocks.size() && !src.blocks.empty())
    errors.push_back(lvName + ": " + std::to_string(src.curves.size()) + " curves for " +
                     std::to_string(src.blocks.size()) + " blocks; a level has one bridge fewer than blocks");
  for (size_t ci = 0; ci < src.curves.size(); ++ci) {
    const CurveSource& c = src.curves[ci];
    std::string at = lvName + " curve " + std::to_string(ci) + ": ";
    if (!c.hasBase || !c.hasRoad)
      errors.push_back(at + "no \"base\" or \"road\"");
    else if (c.baseCount != c.roadCount || c.roadCount == 0)
      errors.push_back(at + std::to_string(c.baseCount) + " base and " + std::to_string(c.roadCount) +
                       " road children; they must be equal and not none");
    lv.curveSlots.push_back(c.roadCount);
  }
  if (!src.hasAwardLayer) errors.push_back(lvName + ": no award layer");
  for (size_t i = 0; i < src.awardItemSlots.size(); ++i)
    if (src.awardItemSlots[i] != kAwardItemSlots)
      errors.push_back(lvName + ": award item " + std::to_string(i) + " has " + std::to_string(src.awardItemSlots[i]) +
                       " slots, not " + std::to_string(kAwardItemSlots));
  if (src.hasAwardLayer && src.awardItemSlots.empty()) errors.push_back(lvName + ": the award layer has no items");
  lv.awardItems = static_cast<int>(src.awardItemSlots.size());
  if (!src.hasP1) errors.push_back(lvName + ": no paths/p1");
  if (!src.hasP2) errors.push_back(lvName + ": no paths/p2");
  if (!src.hasBox) errors.push_back(lvName + ": no Ends/Treasurebox");
  if (!errors.empty()) return false;
  lv.totalCells = cellBase;
  lv.totalPosts = postBase;
  out = std::move(lv);
  return true;
}

// ---- Play -----------------------------------------------------------------

bool PlayState::IsActive(const LevelShape& lv, int block, int layer, int r, int c) const {
  const BlockShape& b = lv.blocks[block];
  return active[b.cellBase + (layer == 1 ? b.rows * b.cols : 0) + b.Cell(r, c)] != 0;
}

bool PlayState::AnyPostRaised() const {
  for (size_t i = 0; i < postDownAt.size(); ++i)
    if (clock < postDownAt[i]) return true;  // up, or about to rise
  return false;
}

namespace {

size_t FlatCell(const LevelShape& lv, int block, int layer, int r, int c) {
  const BlockShape& b = lv.blocks[block];
  return static_cast<size_t>(b.cellBase + (layer == 1 ? b.rows * b.cols : 0) + b.Cell(r, c));
}

PathCell BlockCell(const BlockShape& b, int block, int layer, int r, int c) {
  PathCell p;
  p.kind = CellKind::Block;
  p.layer = static_cast<int8_t>(layer);
  p.block = static_cast<int16_t>(block);
  p.row = static_cast<int16_t>(r);
  p.col = static_cast<int16_t>(c);
  p.value = b.ObjValue(layer, r, c);
  return p;
}

PathCell SlotCell(int curve, int idx, CellKind kind = CellKind::Curve) {
  PathCell p;
  p.kind = kind;
  p.layer = -1;
  p.block = static_cast<int16_t>(curve);
  p.row = p.col = static_cast<int16_t>(idx);
  p.value = 0;
  return p;
}

bool IsExitCell(const BlockShape& b, const PathCell& p) {
  return p.kind == CellKind::Block && p.layer == 0 && p.row == b.data.m_OutRowIdx && p.col == b.data.m_OutColIdx;
}

bool IsEntryCell(const BlockShape& b, const PathCell& p) {
  return p.kind == CellKind::Block && p.layer == 0 && p.row == b.data.m_InRowIdx && p.col == b.data.m_InColIdx;
}

void SetDst(MovePlan& plan, const PathCell& last, int block) {
  plan.dstBlockIdx = block;
  if (last.kind == CellKind::Block) {
    plan.dstLayerIdx = last.layer;
    plan.dstRowIdx = last.row;
    plan.dstColIdx = last.col;
  } else {
    plan.dstLayerIdx = 0;
    plan.dstRowIdx = plan.dstColIdx = last.row;
  }
}

}  // namespace

void CalMoveCount(const LevelShape& lv, const PlayState& st, MoveDir dir, int block, int r, int c, int layer,
                  std::vector<PathCell>& path, std::vector<int>* metPosts) {
  const BlockShape& b = lv.blocks[block];
  const BlockData& d = b.data;
  DirStep s = StepOf(dir);
  if (s.foot < 0) return;
  r += s.dr;
  c += s.dc;
  // A well-formed block cannot loop, but the guard keeps a broken one finite.
  for (int guard = 0; d.Inside(r, c) && guard < 4 * kMaxSide; ++guard) {
    int g = d.m_FirstLayerData[r][c];
    if (layer != 1) {
      if (g == MazeId::Road || g == MazeId::Blank || g == MazeId::Bridge) {
        path.push_back(BlockCell(b, block, 0, r, c));
      } else if (g == MazeId::Hole || MazeId::IsTriangle(g) || MazeId::IsArrow(g) || g == MazeId::Stop) {
        path.push_back(BlockCell(b, block, 0, r, c));
        return;
      } else if (g == s.foot) {
        for (int k = 0; k < 3; ++k)
          if (d.Inside(r + k * s.dr, c + k * s.dc)) path.push_back(BlockCell(b, block, 0, r + k * s.dr, c + k * s.dc));
        int lr = r + 3 * s.dr, lc = c + 3 * s.dc;
        if (!d.HasSecondLayer() || !d.Inside(lr, lc)) return;
        path.push_back(BlockCell(b, block, 1, lr, lc));
        layer = 1;
        r += 4 * s.dr;
        c += 4 * s.dc;
        continue;
      } else if (g == MazeId::Prevent) {
        int post = b.postIdx[b.Cell(r, c)];
        if (post >= 0 && metPosts) metPosts->push_back(b.postBase + post);
        if (post >= 0 && st.PostRaised(b.postBase + post)) return;
        path.push_back(BlockCell(b, block, 0, r, c));
      } else {
        return;
      }
    } else {
      int u = d.m_SecondLayerData[r][c];
      if (u == MazeId::Hang && g == s.top) {
        for (int k = 0; k < 4; ++k)
          if (d.Inside(r + k * s.dr, c + k * s.dc)) path.push_back(BlockCell(b, block, 0, r + k * s.dr, c + k * s.dc));
        layer = 0;
        r += 4 * s.dr;
        c += 4 * s.dc;
        continue;
      } else if (u == MazeId::Hang) {
      } else if (u == MazeId::Road) {
        path.push_back(BlockCell(b, block, 1, r, c));
      } else {
        return;
      }
    }
    r += s.dr;
    c += s.dc;
  }
}

int CalCount(const LevelShape& lv, const PlayState& st, const std::vector<PathCell>& path) {
  int n = 0;
  for (const PathCell& p : path) {
    if (p.kind != CellKind::Block) continue;
    int v = p.value;
    if ((v == MazeId::Road || MazeId::IsTriangle(v) || MazeId::IsSlope(v)) &&
        st.active[FlatCell(lv, p.block, p.layer, p.row, p.col)])
      ++n;
  }
  return n;
}

int CalGetCount(const LevelShape& lv, const PlayState& st, const std::vector<PathCell>& path) {
  int n = 0;
  for (const PathCell& p : path) {
    if (p.kind != CellKind::Block) continue;
    int v = p.value;
    if (MazeId::IsArrow(v) || (v >= MazeId::Prevent && v <= MazeId::Bridge)) continue;
    if (st.active[FlatCell(lv, p.block, p.layer, p.row, p.col)]) ++n;
  }
  return n;
}

bool IsFailPoint(const BlockShape& b, MoveDir dir, int colIdx) {
  return (dir == MoveDir::Left && colIdx <= 0) || (dir == MoveDir::Right && colIdx >= b.cols - 1);
}

MoveDir Deflect(MoveDir moving, int tri) {
  using D = MoveDir;
  switch (moving) {
    case D::Left: return tri == MazeId::LT_Triangle ? D::Down : tri == MazeId::LB_Triangle ? D::Up : D::Unknow;
    case D::Right: return tri == MazeId::RB_Triangle ? D::Up : tri == MazeId::RT_Triangle ? D::Down : D::Unknow;
    case D::Up: return tri == MazeId::LT_Triangle ? D::Right : tri == MazeId::RT_Triangle ? D::Left : D::Unknow;
    case D::Down: return tri == MazeId::LB_Triangle ? D::Right : tri == MazeId::RB_Triangle ? D::Left : D::Unknow;
    default: return D::Unknow;
  }
}

MoveDir ArrowDir(int v) {
  switch (v) {
    case MazeId::Arrow_Down: return MoveDir::Down;
    case MazeId::Arrow_Left: return MoveDir::Left;
    case MazeId::Arrow_Right: return MoveDir::Right;
    case MazeId::Arrow_Up: return MoveDir::Up;
    default: return MoveDir::Unknow;
  }
}

bool PlanMove(const LevelShape& lv, const PlayState& st, MoveDir dir, MovePlan& plan) {
  plan.dir = dir;
  plan.path.clear();
  plan.metPosts.clear();
  plan.willWin = plan.marked = plan.toCurve = false;
  plan.crossings = 0;
  plan.result = PlanResult::Empty;
  if (dir == MoveDir::Unknow || st.won || st.fell) return false;
  int block = st.blockIdx, layer = st.layerIdx;
  const BlockShape& b = lv.blocks[block];
  auto& path = plan.path;
  if (dir == MoveDir::Left || dir == MoveDir::Right || dir == MoveDir::Up) {
    if (st.inCurve) {
      plan.result = PlanResult::InCurve;
      return false;
    }
    CalMoveCount(lv, st, dir, block, st.rowIdx, st.colIdx, layer, path, &plan.metPosts);
    if (path.empty()) return false;
    plan.result = PlanResult::Move;
    plan.revive.UpdateInfo(st.rowIdx, st.colIdx, layer, block);
    if (dir != MoveDir::Up) {
      SetDst(plan, path.back(), block);
      return true;
    }
    // An up slide that ends on an exit crosses or fills that bridge, and a
    // crossing goes on up the next block, where its exit is met the same way.
    int avail = st.count;
    size_t counted = 0;
    int cur = block;
    while (true) {
      const PathCell last = path.back();
      const BlockShape& cb = lv.blocks[cur];
      if (!IsExitCell(cb, last)) {
        SetDst(plan, last, cur);
        break;
      }
      if (cur + 1 >= static_cast<int>(lv.blocks.size())) {
        plan.willWin = true;
        SetDst(plan, last, cur);
        break;
      }
      for (; counted < path.size(); ++counted) {
        const PathCell& p = path[counted];
        if (p.kind == CellKind::Block) {
          int v = p.value;
          if ((v == MazeId::Road || MazeId::IsTriangle(v) || MazeId::IsSlope(v)) &&
              st.active[FlatCell(lv, p.block, p.layer, p.row, p.col)])
            ++avail;
        }
      }
      int n = lv.curveSlots[cur];
      int filled = st.filled[cur];
      int unfilled = n - filled;
      if (avail > unfilled) {
        for (int i = 0; i < n; ++i) path.push_back(SlotCell(cur, i));
        avail -= unfilled;
        counted = path.size();
        const BlockShape& nb = lv.blocks[cur + 1];
        path.push_back(BlockCell(nb, cur + 1, 0, nb.data.m_InRowIdx, nb.data.m_InColIdx));
        CalMoveCount(lv, st, MoveDir::Up, cur + 1, nb.data.m_InRowIdx, nb.data.m_InColIdx, 0, path, &plan.metPosts);
        ++cur;
        ++plan.crossings;
        plan.marked = true;
        continue;
      }
      int k = filled + avail - 1;  // walk the filled slots and one per plate but the last
      if (k <= 0) {
        // One plate and an empty bridge: nothing to walk on, an ordinary stop.
        SetDst(plan, last, cur);
        break;
      }
      for (int i = 0; i < k; ++i) path.push_back(SlotCell(cur, i));
      plan.toCurve = true;
      plan.marked = true;
      SetDst(plan, path.back(), cur);
      break;
    }
    return true;
  }
  // Down.
  int r = st.rowIdx, c = st.colIdx;
  if (st.inCurve) {
    for (int i = st.rowIdx - 1; i >= 0; --i) path.push_back(SlotCell(block, i));
    r = b.data.m_OutRowIdx;
    c = b.data.m_OutColIdx;
    path.push_back(BlockCell(b, block, layer, r, c));
  }
  CalMoveCount(lv, st, MoveDir::Down, block, r, c, layer, path, &plan.metPosts);
  if (path.empty()) return false;
  plan.result = PlanResult::Move;
  plan.revive.UpdateInfo(r, c, layer, block);
  const PathCell last = path.back();
  if (block > 0 && IsEntryCell(b, last)) {
    int pc = block - 1;
    const BlockShape& pb = lv.blocks[pc];
    for (int i = lv.curveSlots[pc] - 1; i >= 0; --i) path.push_back(SlotCell(pc, i));
    path.push_back(BlockCell(pb, pc, 0, pb.data.m_OutRowIdx, pb.data.m_OutColIdx));
    CalMoveCount(lv, st, MoveDir::Down, pc, pb.data.m_OutRowIdx, pb.data.m_OutColIdx, 0, path, &plan.metPosts);
    plan.marked = true;
    plan.crossings = 1;
    SetDst(plan, path.back(), pc);
    return true;
  }
  if (st.inCurve) plan.marked = true;
  SetDst(plan, last, block);
  return true;
}

PlayState NewPlay(const LevelShape& lv) {
  PlayState st;
  st.active.assign(lv.totalCells, 0);
  for (const BlockShape& b : lv.blocks)
    for (int l = 0; l < 2; ++l)
      for (int i = 0; i < b.rows * b.cols; ++i)
        if (b.objValue[l][i] >= 0 && b.objValue[l][i] != MazeId::Blank)
          st.active[b.cellBase + l * b.rows * b.cols + i] = 1;
  st.filled.assign(lv.curveSlots.size(), 0);
  st.awardFilled.assign(lv.AwardSlots(), 0);
  st.postDownAt.assign(lv.totalPosts, -1e9);
  const BlockShape& b0 = lv.blocks[0];
  st.rowIdx = b0.data.m_InRowIdx;
  st.colIdx = b0.data.m_InColIdx;
  st.count = st.totalCount = st.initCountThisTurn = 1;
  st.active[FlatCell(lv, 0, 0, st.rowIdx, st.colIdx)] = 0;  // its plate is the first in the stack
  st.revive.UpdateInfo(st.rowIdx, st.colIdx, 0, 0);
  return st;
}

namespace {

void RaisePost(PlayState& st, int flat, double at) {
  if (at < st.postDownAt[flat]) return;  // still raised: stays on its first timer
  st.postDownAt[flat] = at + MazeTiming::kPostTime;
}

}  // namespace

Award CalAward(int n, int slots) {
  Award a;
  a.awardTimes = 1.0f + 0.1f * static_cast<float>((std::max(n, 1) - 1) / 5);
  if (n < slots + 1) {
    a.pathLen = std::max(n, 0);
  } else {
    a.pathLen = slots;
    a.perfect = true;
    a.awardTimes -= 0.1f;
  }
  return a;
}

int AwardCoins(float awardTimes) { return static_cast<int>(std::lround(static_cast<double>(awardTimes) * 20.0)); }

int AwardItemsFor(int bestCount) { return std::clamp((bestCount - 1) / kAwardItemSlots, 1, 10); }

MoveOutcome ApplyMove(const LevelShape& lv, PlayState& st, const MovePlan& plan) {
  MoveOutcome out;
  if (plan.result != PlanResult::Move || plan.path.empty()) return out;
  st.curDir = plan.dir;
  st.revive = plan.revive;
  out.noPlate = CalGetCount(lv, st, plan.path) == 0;
  double t = 0;
  if (st.delayPost >= 0) {
    RaisePost(st, st.delayPost, st.clock + MazeTiming::kDelayRaise);
    st.delayPost = -1;
  }
  const PathCell& last = plan.path.back();
  for (size_t i = 0; i < plan.path.size(); ++i) {
    const PathCell& p = plan.path[i];
    if (p.kind != CellKind::Block) {
      t += MazeTiming::kSlotTime;
      if (p.kind == CellKind::Curve && p.row >= st.filled[p.block]) {
        st.count -= 1;
        st.filled[p.block] = p.row + 1;
        ++out.laid;
      }
      continue;
    }
    t += MazeTiming::kPieceTime;
    int v = p.value;
    const BlockShape& b = lv.blocks[p.block];
    if (MazeId::IsArrow(v) || v == MazeId::Stop || v == MazeId::Blank || v == MazeId::Hole || v == MazeId::Bridge)
      continue;
    if (v == MazeId::Prevent) {
      int post = b.postIdx[b.Cell(p.row, p.col)];
      if (post < 0) continue;
      if (i + 1 < plan.path.size())
        RaisePost(st, b.postBase + post, st.clock + t);
      else
        st.delayPost = b.postBase + post;
      continue;
    }
    size_t flat = FlatCell(lv, p.block, p.layer, p.row, p.col);
    if (!st.active[flat]) continue;
    st.count += 1;
    st.totalCount += 1;
    st.active[flat] = 0;
    ++out.gained;
  }
  out.duration = t + 2 * MazeTiming::kFrame;
  st.layerIdx = plan.dstLayerIdx;
  st.blockIdx = plan.dstBlockIdx;
  st.rowIdx = plan.dstRowIdx;
  st.colIdx = plan.dstColIdx;
  if (plan.toCurve) st.inCurve = true;
  const BlockShape& b = lv.blocks[st.blockIdx];
  if (plan.willWin) {
    st.won = true;
    st.exitCount = st.count;
    Award a = CalAward(st.count, lv.AwardSlots());
    st.perfect = a.perfect;
    st.awardTimes = a.awardTimes;
    st.awardPathLen = a.pathLen;
    for (int i = 0; i < a.pathLen; ++i) st.awardFilled[i] = 1;
    st.count -= a.pathLen;
    out.end = MoveEnd::Win;
    return out;
  }
  if (IsFailPoint(b, plan.dir, plan.dstColIdx)) {
    st.fell = true;
    out.end = MoveEnd::Fall;
    return out;
  }
  if (plan.dir == MoveDir::Down) st.inCurve = false;
  if (last.kind != CellKind::Block) {
    out.end = MoveEnd::Slot;
  } else if (last.value == MazeId::Hole) {
    int partner = b.holePartner[b.Cell(last.row, last.col)];
    if (partner >= 0) {
      st.rowIdx = partner / b.cols;
      st.colIdx = partner % b.cols;
    }
    out.end = MoveEnd::Hole;
    out.duration += MazeTiming::kHoleTime;
  } else if (MazeId::IsTriangle(last.value)) {
    out.next = Deflect(plan.dir, last.value);
    out.end = out.next == MoveDir::Unknow ? MoveEnd::Stay : MoveEnd::Turn;
  } else if (MazeId::IsArrow(last.value)) {
    out.next = ArrowDir(last.value);
    out.end = MoveEnd::Turn;
  } else {
    out.end = MoveEnd::Bump;
    if ((plan.dir == MoveDir::Left || plan.dir == MoveDir::Right) && st.count <= 15)
      out.duration += MazeTiming::kShakeTime;
  }
  return out;
}

void Advance(PlayState& st, double seconds) { st.clock += seconds; }

void Revive(const LevelShape& lv, PlayState& st) {
  const RevivePointInfo& r = st.revive;
  if (r.reviveBlockIdx < 0 || r.reviveBlockIdx >= static_cast<int>(lv.blocks.size())) return;
  st.blockIdx = r.reviveBlockIdx;
  st.layerIdx = r.reviveLayerIdx;
  st.rowIdx = r.reviveRowIdx;
  st.colIdx = r.reviveColIdx;
  st.fell = false;
  st.inCurve = false;
}

SwipeResult Swipe(const LevelShape& lv, PlayState& st, MoveDir dir, bool settled, MovePlan& plan) {
  SwipeResult res;
  constexpr double kWindow = 12 * MazeTiming::kFrame;
  if (settled) {
    double latest = st.clock;
    for (double t : st.postDownAt) latest = std::max(latest, t);
    st.clock = latest;
  }
  int startBlock = st.blockIdx;
  MoveDir next = dir;
  bool first = true;
  while (next != MoveDir::Unknow) {
    if (!first && res.forced >= MazeTiming::kMaxForcedMoves) {
      res.chainCut = true;
      res.log = "maze: level_" + std::to_string(lv.level) + " block " + std::to_string(st.blockIdx) + " cell " +
                IndexPair{st.rowIdx, st.colIdx}.ToString() + ": more than " +
                std::to_string(MazeTiming::kMaxForcedMoves) + " forced moves, the chain stops";
      break;
    }
    st.initCountThisTurn = st.count;
    if (!PlanMove(lv, st, next, plan)) break;
    for (int post : plan.metPosts) {
      double down = st.postDownAt[post];
      double up = down - MazeTiming::kPostTime;
      if (std::abs(st.clock - down) <= kWindow || std::abs(st.clock - up) <= kWindow) res.timingRisk = true;
      if (st.PostRaised(post)) res.metRaised = true;
    }
    if (plan.dstBlockIdx < startBlock) res.backward = true;
    MoveOutcome o = ApplyMove(lv, st, plan);
    Advance(st, o.duration);
    res.duration += o.duration;
    res.moved = true;
    if (!first) ++res.forced;
    first = false;
    next = o.next;
    if (o.end == MoveEnd::Win || o.end == MoveEnd::Fall) break;
  }
  return res;
}

std::string SolutionToText(const std::vector<SolutionMove>& moves) {
  std::string s;
  for (const auto& m : moves) {
    std::vector<MoveDir> one{m.dir};
    std::string l = common::MovesToLetters(one);
    if (m.quick && !l.empty()) l[0] = static_cast<char>(l[0] - 'A' + 'a');
    s += l;
  }
  return s;
}

bool SolutionFromText(std::string_view text, std::vector<SolutionMove>& out) {
  out.clear();
  for (char ch : text) {
    bool quick = ch >= 'a' && ch <= 'z';
    char up = quick ? static_cast<char>(ch - 'a' + 'A') : ch;
    std::vector<MoveDir> one;
    if (!common::LettersToMoves(std::string_view(&up, 1), one) || one.size() != 1) return false;
    out.push_back({one[0], quick});
  }
  return true;
}

int CalculateRealLevel(int vLevel) {
  if (vLevel <= kMaxLevel) return vLevel;
  int r = vLevel % kMaxLevel;
  return r == 0 ? kMaxLevel : r;
}

}  // namespace maze
