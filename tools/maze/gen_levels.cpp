// Makes Maze's 100 levels from fixed seeds: chains of blocks joined by
// bridges, each level written as a template with its blocks' data texts,
// read back through the same validator the game uses, proved by the
// breadth-first solver, and ordered by how hard it is to play.
//
// Levels 1-3 are lessons drawn by hand (a first win, a bridge too long for
// the first run, a slide into the sea). Later levels bring in Stop cells
// from 4, triangles from 10, arrows from 20, holes from 30, posts from 40 and
// ramps to an upper deck from 50, with one block growing to six.
//
//   maze_levels MANIFEST_DIR PACK_DIR
// writes MANIFEST_DIR/manifest.json and, under PACK_DIR, mazeLevels/level_N.prefab,
// the preloaded templates and assets.json (the pack's asset list).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "maze/rules.h"
#include "maze/solver.h"
#include "maze/symmetry.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace maze;

namespace {

// Candidates whose proof needs more states are dropped: the shipped levels
// all prove well inside the solver's default limit.
constexpr size_t kGenStateLimit = 100'000;
constexpr int W = MazeId::Wall, R = MazeId::Road, B1 = MazeId::Block_1, B2 = MazeId::Block_2;

struct Ramp {
  std::vector<IndexPair> cells;  // foot first
};

struct GenBlock {
  BlockData data;
  std::vector<Ramp> ramps;
};

struct Features {
  bool stop = false, tri = false, arrow = false, hole = false, post = false, ramp = false, sea = false;
};

Features FeaturesFor(int level) {
  Features f;
  f.sea = level >= 3;
  f.stop = level >= 4;
  f.tri = level >= 10;
  f.arrow = level >= 20;
  f.hole = level >= 30;
  f.post = level >= 40;
  f.ramp = level >= 50;
  return f;
}

// The feature a level's band brings in; its levels must use it.
int BandOf(int level) {
  if (level < 4) return 0;
  if (level < 10) return 1;
  if (level < 20) return 2;
  if (level < 30) return 3;
  if (level < 40) return 4;
  if (level < 50) return 5;
  return 6;
}

GenBlock FromRows(const std::string& name, const std::vector<std::string>& rows, IndexPair in, IndexPair out) {
  GenBlock g;
  int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  g.data = BlockData(name, h, w);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) g.data.m_FirstLayerData[r][c] = rows[r][c] == 'R' ? R : rows[r][c] == 'S' ? MazeId::Stop : W;
  g.data.SetInOut(in.rowIdx, in.colIdx, out.rowIdx, out.colIdx);
  return g;
}

int Rand(std::mt19937_64& rng, int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1));
}

// A random block: walls round the edge but for the entry (bottom row), the
// exit (row 0) and openings to the sea; obstacles and features inside.
GenBlock RandomBlock(std::mt19937_64& rng, const std::string& name, int rows, int cols, const Features& f,
                     double density, bool mustRamp) {
  GenBlock g;
  g.data = BlockData(name, rows, cols);
  auto& L0 = g.data.m_FirstLayerData;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      bool edge = r == 0 || c == 0 || r == rows - 1 || c == cols - 1;
      L0[r][c] = edge ? W : R;
    }
  int ci = Rand(rng, 1, cols - 2), co = Rand(rng, 1, cols - 2);
  L0[rows - 1][ci] = R;
  L0[0][co] = R;
  g.data.SetInOut(rows - 1, ci, 0, co);
  auto reserved = [&](int r, int c) {
    return (r == rows - 2 && c == ci) || (r == 1 && c == co) || (r == rows - 1) || r == 0;
  };
  // Ramps first: they need room in a straight line.
  if (f.ramp && (mustRamp || rng() % 2 == 0) && rows >= 10) {
    g.data.m_LayerCount = 2;
    g.data.m_SecondLayerData.assign(rows, std::vector<int>(cols, W));
    auto& L1 = g.data.m_SecondLayerData;
    int deckRow = Rand(rng, 4, rows - 6);
    int a = Rand(rng, 1, std::max(1, cols / 2 - 1)), b = Rand(rng, std::min(cols - 2, cols / 2 + 1), cols - 2);
    for (int c = a; c <= b; ++c) L1[deckRow][c] = R;
    // Climbing up from below onto the deck.
    int cu = Rand(rng, a, b);
    Ramp up;
    for (int k = 0; k < 3; ++k) {
      int r = deckRow + 3 - k;
      L0[r][cu] = MazeId::Slope_Up;
      L1[r][cu] = MazeId::Hang;
      up.cells.push_back({r, cu});
    }
    L0[deckRow + 4][cu] = R;
    g.ramps.push_back(up);
    // Often a second ramp going on up from the deck.
    if (deckRow >= 5 && rng() % 3 != 0) {
      int cd = Rand(rng, a, b);
      if (cd != cu) {
        Ramp dn;
        for (int k = 0; k < 3; ++k) {
          int r = deckRow - 3 + k;
          L0[r][cd] = MazeId::Slope_Down;
          L1[r][cd] = MazeId::Hang;
          dn.cells.push_back({r, cd});
        }
        L0[deckRow - 4][cd] = R;
        g.ramps.push_back(dn);
      }
    }
  }
  auto isRamp = [&](int r, int c) { return MazeId::IsSlope(L0[r][c]); };
  auto nearRamp = [&](int r, int c) {
    for (const auto& rp : g.ramps) {
      IndexPair f0 = rp.cells[0];
      int dr = rp.cells[1].rowIdx - f0.rowIdx;
      if (r == f0.rowIdx - dr && c == f0.colIdx) return true;  // the cell before the foot
    }
    return false;
  };
  auto freeCell = [&](int& r, int& c) {
    for (int t = 0; t < 200; ++t) {
      r = Rand(rng, 1, rows - 2);
      c = Rand(rng, 1, cols - 2);
      if (!reserved(r, c) && L0[r][c] == R && !isRamp(r, c) && !nearRamp(r, c)) return true;
    }
    return false;
  };
  int obstacles = static_cast<int>(density * (rows - 2) * (cols - 2));
  for (int i = 0; i < obstacles; ++i) {
    int r, c;
    if (freeCell(r, c)) L0[r][c] = rng() % 2 ? B1 : B2;
  }
  auto place = [&](int value, int n) {
    for (int i = 0; i < n; ++i) {
      int r, c;
      if (freeCell(r, c)) L0[r][c] = value;
    }
  };
  if (f.stop) place(MazeId::Stop, Rand(rng, 1, 3));
  if (f.tri) {
    const int tris[4] = {MazeId::LT_Triangle, MazeId::LB_Triangle, MazeId::RB_Triangle, MazeId::RT_Triangle};
    for (int i = Rand(rng, 1, 3); i > 0; --i) place(tris[rng() % 4], 1);
  }
  if (f.arrow) {
    const int arrows[4] = {MazeId::Arrow_Down, MazeId::Arrow_Left, MazeId::Arrow_Right, MazeId::Arrow_Up};
    for (int i = Rand(rng, 1, 2); i > 0; --i) place(arrows[rng() % 4], 1);
  }
  if (f.hole && rng() % 3 != 0) place(MazeId::Hole, 2);
  if (f.post) place(MazeId::Prevent, Rand(rng, 1, 2));
  if (rng() % 4 == 0) place(MazeId::Blank, Rand(rng, 1, 3));
  // Plank decorations: passable, no plate.
  if (f.stop && rng() % 4 == 0) place(MazeId::Bridge, Rand(rng, 1, 2));
  if (f.sea) {
    for (int i = Rand(rng, 0, 2); i > 0; --i) {
      int r = Rand(rng, 1, rows - 2);
      int c = rng() % 2 ? 0 : cols - 1;
      int inner = c == 0 ? 1 : cols - 2;
      if (L0[r][inner] == R) L0[r][c] = R;
    }
  }
  return g;
}

// ---- Templates -------------------------------------------------------------

struct Placed {
  float x0 = 0, z0 = 0;  // world position of cell (rows - 1, 0)
};

json Node(const std::string& name, float x, float y, float z) {
  json n;
  n["name"] = name;
  n["position"] = {x, y, z};
  return n;
}

std::string LevelTemplate(int level, const std::vector<GenBlock>& blocks, const std::vector<int>& curves,
                          int awardItems) {
  json root;
  root["name"] = "Level_" + std::to_string(level);
  json blocksNode = {{"name", "Blocks"}, {"children", json::array()}};
  json curvesNode = {{"name", "Curves"}, {"children", json::array()}};
  json stage = {{"type", "maze::MazeStage"}, {"m_Blocks", json::array()}, {"m_Curves", json::array()},
                {"m_tAwardLayer", "AwardLayer"}, {"m_tEndBlock", "EndBlock"}};
  float z = 0, x = 0;  // world position of the current block's entry
  float exitX = 0, exitZ = 0;
  for (size_t bi = 0; bi < blocks.size(); ++bi) {
    const GenBlock& g = blocks[bi];
    BlockData d = g.data;
    d.m_TotalRoadCount = 0;
    for (const auto& row : d.m_FirstLayerData) d.m_TotalRoadCount += static_cast<int>(std::count(row.begin(), row.end(), R));
    for (const auto& row : d.m_SecondLayerData) d.m_TotalRoadCount += static_cast<int>(std::count(row.begin(), row.end(), R));
    std::string bname = "Block_" + std::to_string(bi);
    // Cell (r, c) sits at x0 + c, z0 + (rows - 1 - r); the entry lines up with
    // the bridge coming in.
    float x0 = x - static_cast<float>(d.m_InColIdx), z0 = z;
    auto px = [&](int c) { return x0 + static_cast<float>(c); };
    auto pz = [&](int r) { return z0 + static_cast<float>(d.m_RowCount - 1 - r); };
    json blk = Node(bname, 0, 0, 0);
    json mb = {{"type", "maze::MazeBlock"}, {"m_TxtAsset", d.ToJson()}, {"m_TRoads1", "Blocks/" + bname + "/Roads1"}};
    if (d.HasSecondLayer()) mb["m_TRoads2"] = "Blocks/" + bname + "/Roads2";
    blk["components"] = json::array({mb});
    json roads1 = {{"name", "Roads1"}, {"children", json::array()}};
    json roads2 = {{"name", "Roads2"}, {"children", json::array()}};
    json bases = {{"name", "Bases"}, {"children", json::array()}};
    json bridges = {{"name", "Bridges"}, {"children", json::array()}};
    std::set<std::pair<int, int>> rampCells;
    for (const auto& rp : g.ramps)
      for (const auto& c : rp.cells) rampCells.insert({c.rowIdx, c.colIdx});
    for (int r = 0; r < d.m_RowCount; ++r)
      for (int c = 0; c < d.m_ColCount; ++c) {
        int v = d.m_FirstLayerData[r][c];
        bool passable = v == R || v == MazeId::Blank || v == MazeId::Bridge || v == MazeId::Hole ||
                        MazeId::IsTriangle(v) || MazeId::IsArrow(v) || v == MazeId::Prevent || v == MazeId::Stop;
        if (!passable) continue;
        std::string word = v == R ? "Road" : v == MazeId::Stop ? "Stop" : v == MazeId::Hole ? "Hole"
                         : v == MazeId::Prevent ? "Prevent" : MazeId::IsArrow(v) ? "Arrow"
                         : MazeId::IsTriangle(v) ? "Triangle" : v == MazeId::Blank ? "Blank" : "Bridge";
        json cell = Node(word + "_" + std::to_string(r) + "_" + std::to_string(c), px(c), 0, pz(r));
        if (v == MazeId::Bridge) {
          // A bridge cell's object is its decoration, which takes the cell's place.
          bridges["children"].push_back(cell);
          continue;
        }
        if (v == MazeId::Prevent)
          cell["children"] = json::array({{{"name", "警示柱"}, {"children", json::array({{{"name", "Cylinder001"}}})}}});
        roads1["children"].push_back(cell);
        if (MazeId::IsTriangle(v))
          bases["children"].push_back(Node("Tri_" + std::to_string(r) + "_" + std::to_string(c), px(c), 0, pz(r)));
      }
    if (d.HasSecondLayer())
      for (int r = 0; r < d.m_RowCount; ++r)
        for (int c = 0; c < d.m_ColCount; ++c)
          if (d.m_SecondLayerData[r][c] == R)
            roads2["children"].push_back(
                Node("Deck_" + std::to_string(r) + "_" + std::to_string(c), px(c), 1.0f, pz(r)));
    json slopes = {{"name", "Slopes"}, {"children", json::array()}};
    for (size_t ri = 0; ri < g.ramps.size(); ++ri) {
      json roads = {{"name", "Roads"}, {"children", json::array()}};
      for (size_t k = 0; k < g.ramps[ri].cells.size(); ++k) {
        IndexPair c = g.ramps[ri].cells[k];
        roads["children"].push_back(Node(std::to_string(c.rowIdx) + "_" + std::to_string(c.colIdx), px(c.colIdx),
                                         0.25f * static_cast<float>(k + 1), pz(c.rowIdx)));
      }
      json ramp = {{"name", "Slope_" + std::to_string(ri)}, {"children", json::array({roads})}};
      slopes["children"].push_back(ramp);
    }
    blk["children"] = json::array({roads1, roads2, slopes,
                                   {{"name", "Decos"}, {"children", json::array({bases, bridges})}}});
    stage["m_Blocks"].push_back("Blocks/" + bname);
    blocksNode["children"].push_back(blk);
    exitX = px(d.m_OutColIdx);
    exitZ = pz(d.m_OutRowIdx);
    if (bi + 1 < blocks.size()) {
      int n = curves[bi];
      std::string cname = "Curve_" + std::to_string(bi);
      json base = {{"name", "base"}, {"children", json::array()}};
      json road = {{"name", "road"}, {"children", json::array()}};
      for (int i = 0; i < n; ++i) {
        base["children"].push_back(Node("Base_" + std::to_string(i), exitX, 0, exitZ + 1.0f + static_cast<float>(i)));
        road["children"].push_back(Node("Slot_" + std::to_string(i), exitX, 0, exitZ + 1.0f + static_cast<float>(i)));
      }
      json cur = Node(cname, 0, 0, 0);
      cur["components"] = json::array({{{"type", "maze::MazeCurve"}}});
      cur["children"] = json::array({base, road});
      curvesNode["children"].push_back(cur);
      stage["m_Curves"].push_back("Curves/" + cname);
      x = exitX;
      z = exitZ + 1.0f + static_cast<float>(n);
    }
  }
  // The award strip starts where the winner's run of nine cells ends.
  json award = Node("AwardLayer", 0, 0, 0);
  award["components"] = json::array({{{"type", "maze::AwardLayer"}}});
  award["children"] = json::array();
  float az = exitZ + 10.0f;
  for (int i = 0; i < awardItems; ++i) {
    json item = Node("AwardItem_" + std::to_string(i), 0, 0, 0);
    char label[16];
    std::snprintf(label, sizeof label, "%.1fx", 1.0 + 0.1 * i);
    item["components"] = json::array({{{"type", "maze::AwardItem"}, {"m_Label", label}, {"m_Index", i}}});
    item["children"] = json::array();
    for (int s = 0; s < kAwardItemSlots; ++s)
      item["children"].push_back(
          Node("Slot_" + std::to_string(s), exitX, 0, az + static_cast<float>(i * kAwardItemSlots + s)));
    award["children"].push_back(item);
  }
  float endZ = az + static_cast<float>(awardItems * kAwardItemSlots);
  json endBlock = Node("EndBlock", exitX, 0, endZ);
  endBlock["components"] = json::array({{{"type", "maze::EndBlock"}, {"m_tEnd", "EndBlock/End"}}});
  endBlock["children"] = json::array({Node("End", 0, 0, static_cast<float>(MazeConstant::kEndGridCount))});
  json paths = {{"name", "paths"},
                {"children", json::array({Node("p1", exitX + 6.0f, 8.0f, exitZ + 4.0f),
                                          Node("p2", exitX - 4.0f, 6.0f, endZ + 4.0f)})}};
  json ends = {{"name", "Ends"},
               {"children", json::array({Node("Treasurebox", exitX, 0,
                                              endZ + static_cast<float>(MazeConstant::kEndGridCount))})}};
  ends["children"][0]["components"] = json::array({{{"type", "maze::Treasurebox"}}});
  root["components"] = json::array({stage});
  root["children"] = json::array({blocksNode, curvesNode, award, endBlock, paths, ends});
  return root.dump();
}

// ---- Candidates --------------------------------------------------------------

struct Candidate {
  int level = 0;
  std::string text;
  LevelShape shape;
  SolveResult proof;
  ReplayResult replay;
  int blocks = 0;
  double difficulty = 0;
  std::string canon;
  bool usesBand = false;
};

double Difficulty(const Candidate& c) {
  return static_cast<double>(c.proof.moves.size()) + 0.5 * c.proof.forcedMoves + 1.5 * c.blocks +
         1.0 * c.replay.tightCrossings + 0.4 * std::log2(static_cast<double>(c.proof.states) + 1.0);
}

// Does the best line touch the band's new feature?
bool UsesFeature(const LevelShape& lv, const std::vector<SolutionMove>& moves, int band) {
  if (band <= 1 && band >= 0) {
    if (band == 0) return true;
  }
  PlayState st = NewPlay(lv);
  MovePlan plan;
  bool used = false;
  for (const auto& m : moves) {
    MoveDir next = m.dir;
    if (!m.quick) {
      double latest = st.clock;
      for (double t : st.postDownAt) latest = std::max(latest, t);
      st.clock = latest;
    }
    while (next != MoveDir::Unknow) {
      st.initCountThisTurn = st.count;
      if (!PlanMove(lv, st, next, plan)) break;
      for (const PathCell& p : plan.path) {
        int v = p.value;
        if (p.kind != CellKind::Block) continue;
        if ((band == 1 && v == MazeId::Stop) || (band == 2 && MazeId::IsTriangle(v)) ||
            (band == 3 && MazeId::IsArrow(v)) || (band == 4 && v == MazeId::Hole) ||
            (band == 5 && v == MazeId::Prevent) || (band == 6 && MazeId::IsSlope(v)))
          used = true;
      }
      MoveOutcome o = ApplyMove(lv, st, plan);
      Advance(st, o.duration);
      next = o.next;
      if (st.won || st.fell) break;
    }
  }
  return used;
}

bool Evaluate(Candidate& c, std::vector<GenBlock> blocks, std::vector<int> curves, int minSwipes) {
  // Prove with a generous strip first; the real one is sized to the best line.
  c.blocks = static_cast<int>(blocks.size());
  std::string text = LevelTemplate(c.level, blocks, curves, 1);
  LevelSource src;
  std::string err;
  std::vector<std::string> errors;
  if (!SourceFromTemplateJson(text, c.level, src, err) || !BuildLevel(src, c.shape, errors)) return false;
  c.proof = Solve(c.shape, kGenStateLimit);
  if (std::getenv("MAZE_GEN_TRACE"))
    std::fprintf(stderr, "level %d: solved %d gaveUp %d loop %d best %d swipes %zu states %zu\n", c.level,
                 c.proof.solved, c.proof.gaveUp, c.proof.forcedLoop, c.proof.bestCount, c.proof.moves.size(),
                 c.proof.states);
  if (!c.proof.solved || c.proof.bestCount < 6) return false;
  if (static_cast<int>(c.proof.moves.size()) < minSwipes) return false;
  int items = AwardItemsFor(c.proof.bestCount);
  c.text = LevelTemplate(c.level, blocks, curves, items);
  if (!SourceFromTemplateJson(c.text, c.level, src, err) || !BuildLevel(src, c.shape, errors)) return false;
  c.replay = Replay(c.shape, c.proof.moves);
  if (!c.replay.won || !c.replay.perfect) return false;
  c.usesBand = UsesFeature(c.shape, c.proof.moves, BandOf(c.level));
  c.difficulty = Difficulty(c);
  c.canon = CanonicalLevel(c.shape);
  return true;
}

std::vector<GenBlock> Lesson(int level, std::vector<int>& curves) {
  curves.clear();
  if (level == 1) return {FromRows("lesson_1", {"WWWRW", "WWWRW", "WRRRW", "WRWWW", "WRWWW"}, {4, 1}, {0, 3})};
  if (level == 2) {
    curves = {6};
    return {FromRows("lesson_2a", {"WWWRW", "WRRRW", "WRWRW", "WRWRW", "WRRRW"}, {4, 3}, {0, 3}),
            FromRows("lesson_2b", {"WWRWW", "WWRRW", "WRRRW", "WRWWW", "WRWWW"}, {4, 1}, {0, 2})};
  }
  // Level 3: the bottom row runs out to the sea on the left.
  return {FromRows("lesson_3", {"WWWWRW", "WRRRRW", "WRWWRW", "WRRWRW", "WWRWRW", "RRRRRW"}, {5, 3}, {0, 4})};
}

struct LevelPlan {
  int blocks, minRows, maxRows, minCols, maxCols, minCurve, maxCurve, minSwipes;
  double density;
};

LevelPlan PlanFor(int level) {
  LevelPlan p{};
  p.blocks = std::clamp(1 + (level - 1) * 6 / 100, 1, 6);
  int grow = std::min(level, 100);
  p.minRows = 5 + grow / 20;
  p.maxRows = std::min(13, 6 + grow / 14);
  p.minCols = 5 + grow / 40;
  p.maxCols = std::min(10, 6 + grow / 22);
  p.minCurve = std::min(3 + grow / 30, 8);
  p.maxCurve = std::min(12, 4 + grow / 10);
  p.minSwipes = std::min(3 + grow / 12, 9);
  p.density = 0.16 + 0.0012 * grow;
  if (level >= 50) p.minRows = std::max(p.minRows, 10);
  return p;
}

bool MakeCandidate(int level, uint64_t seed, Candidate& c) {
  c.level = level;
  std::vector<int> curves;
  if (level <= 3) {
    std::vector<GenBlock> lesson = Lesson(level, curves);
    return Evaluate(c, std::move(lesson), curves, 1);
  }
  std::mt19937_64 rng(seed);
  LevelPlan p = PlanFor(level);
  Features f = FeaturesFor(level);
  std::vector<GenBlock> blocks;
  int band = BandOf(level);
  int featureBlock = Rand(rng, 0, p.blocks - 1);
  // Block by block: each must be won on its own with plates to spare, and
  // its bridge is no longer than those spare plates; the whole chain is
  // proved afterwards.
  for (int i = 0; i < p.blocks; ++i) {
    bool made = false;
    for (int tries = 0; tries < 40 && !made; ++tries) {
      int rows = Rand(rng, p.minRows, p.maxRows), cols = Rand(rng, p.minCols, p.maxCols);
      GenBlock g = RandomBlock(rng, "level_" + std::to_string(level) + "_" + std::to_string(i), rows, cols, f,
                               p.density, band == 6 && i == featureBlock);
      std::string text = LevelTemplate(level, {g}, {}, 1);
      LevelSource src;
      LevelShape one;
      std::string err;
      std::vector<std::string> errors;
      if (!SourceFromTemplateJson(text, level, src, err) || !BuildLevel(src, one, errors)) continue;
      SolveResult alone = Solve(one, kGenStateLimit / 5);
      if (!alone.solved || alone.bestCount < 5 || alone.moves.size() < 2) continue;
      blocks.push_back(std::move(g));
      if (i + 1 < p.blocks)
        curves.push_back(std::clamp(Rand(rng, p.minCurve, p.maxCurve), 3, std::max(3, alone.bestCount - 2)));
      made = true;
    }
    if (!made) return false;
  }
  return Evaluate(c, std::move(blocks), curves, std::min(p.minSwipes, 2 + p.blocks * 2));
}

bool WriteFile(const fs::path& p, const std::string& s) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
  return static_cast<bool>(out);
}

std::string SimpleTemplate(const std::string& name, const std::string& comment) {
  json t = {{"name", name}, {"comment", comment}};
  return t.dump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: maze_levels MANIFEST_DIR PACK_DIR\n");
    return 2;
  }
  fs::path manifestDir = argv[1], packDir = argv[2];
  // Per band, a pool of proved candidates; each band's levels take the
  // pool's distinct members in order of difficulty.
  struct Band {
    int first, last;
  };
  const Band bands[] = {{1, 1}, {2, 2}, {3, 3}, {4, 9}, {10, 19}, {20, 29}, {30, 39}, {40, 49}, {50, 100}};
  std::vector<Candidate> chosen(kMaxLevel + 1);
  std::set<std::string> canons;
  // Each band is harder on average than the one before: its candidates
  // must be above the previous band's mean.
  double prevMean = 0;
  int fromBand = std::getenv("MAZE_GEN_FROM") ? std::atoi(std::getenv("MAZE_GEN_FROM")) : 0;
  for (const Band& band : bands) {
    if (band.last < fromBand) continue;
    int want = band.last - band.first + 1;
    std::vector<Candidate> pool;
    // Seeds fixed per band: candidate k of a band draws from level first + k
    // mod the band's size, so the sizes and features follow the level.
    std::atomic<int> nextK{0};
    int target = band.first <= 3 ? 1 : want + want / 4 + 2;
    int maxK = band.first <= 3 ? 1 : want * 400;
    std::vector<Candidate> found(maxK);
    std::vector<char> ok(maxK, 0);
    std::atomic<int> accepted{0};
    auto work = [&] {
      while (true) {
        int k = nextK.fetch_add(1);
        if (k >= maxK || accepted.load() >= target) return;
        int level = band.first + k % want;
        Candidate c;
        if (MakeCandidate(level, 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(k + 1) + static_cast<uint64_t>(band.first),
                          c) &&
            c.usesBand && (band.first <= 4 || c.difficulty > prevMean)) {
          found[k] = std::move(c);
          ok[k] = 1;
          accepted.fetch_add(1);
        }
      }
    };
    unsigned n = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    std::fprintf(stderr, "maze_levels: levels %d-%d: %d tried, %d proved\n", band.first, band.last,
                 std::min(nextK.load(), maxK), accepted.load());
    // Keep candidates in seed order, whatever the thread timing, up to the
    // first `target` accepted ones, so every run picks the same levels.
    for (int k = 0; k < maxK && static_cast<int>(pool.size()) < target; ++k)
      if (ok[k]) pool.push_back(std::move(found[k]));
    // Distinct up to rotation and mirroring, among themselves and earlier bands.
    std::vector<Candidate> distinct;
    for (auto& c : pool)
      if (canons.insert(c.canon).second) distinct.push_back(std::move(c));
    if (static_cast<int>(distinct.size()) < want) {
      std::fprintf(stderr, "maze_levels: levels %d-%d: only %zu distinct proved levels\n", band.first, band.last,
                   distinct.size());
      return 1;
    }
    // The easiest `want`, in rising order of difficulty.
    std::stable_sort(distinct.begin(), distinct.end(), [](const Candidate& a, const Candidate& b) {
      return a.difficulty < b.difficulty;
    });
    distinct.resize(want);
    double sum = 0;
    for (const Candidate& c : distinct) sum += c.difficulty;
    prevMean = sum / want;
    for (int i = 0; i < want; ++i) {
      Candidate& c = distinct[i];
      int level = band.first + i;
      if (c.level != level) {
        // Re-number: the template's root and the log lines name the level.
        std::string from = "\"name\":\"Level_" + std::to_string(c.level) + "\"";
        std::string to = "\"name\":\"Level_" + std::to_string(level) + "\"";
        size_t at = c.text.find(from);
        if (at != std::string::npos) c.text.replace(at, from.size(), to);
        c.level = level;
        c.shape.level = level;
      }
      chosen[level] = std::move(c);
    }
  }
  // One object per level; lower case in a solution marks a quick swipe, made
  // as soon as input reopens.
  json manifest = json::array();
  json assets = json::array();
  for (int level = 1; level <= kMaxLevel; ++level) {
    const Candidate& c = chosen[level];
    std::string file = "mazeLevels/level_" + std::to_string(level) + ".prefab";
    if (!WriteFile(packDir / file, c.text)) {
      std::fprintf(stderr, "maze_levels: cannot write %s\n", (packDir / file).string().c_str());
      return 1;
    }
    assets.push_back({{"key", "Assets/GameMain/Maze/Res/" + file}, {"file", file}, {"type", "template"}});
    json e;
    e["level"] = level;
    e["blocks"] = c.blocks;
    e["swipes"] = c.proof.moves.size();
    e["forced"] = c.proof.forcedMoves;
    e["solution"] = SolutionToText(c.proof.moves);
    e["best"] = c.proof.bestCount;
    e["plates"] = c.replay.exitCount;
    e["awardItems"] = AwardItemsFor(c.proof.bestCount);
    e["awardTimes"] = c.replay.awardTimes;
    e["tightCrossings"] = c.replay.tightCrossings;
    e["states"] = c.proof.states;
    e["difficulty"] = std::round(c.difficulty * 100.0) / 100.0;
    manifest.push_back(e);
  }
  const std::pair<const char*, const char*> extras[] = {
      {"Prefabs/MazeWin.prefab", "MazeWin"},
      {"Prefabs/blocks/block_1_a.prefab", "block_1_a"},
      {"Prefabs/game/Treasurebox.prefab", "Treasurebox"}};
  for (const auto& [file, name] : extras) {
    if (!WriteFile(packDir / file, SimpleTemplate(name, "Fetched with the levels, so the first win needs no download.")))
      return 1;
    assets.push_back({{"key", std::string("Assets/GameMain/Maze/Res/") + file}, {"file", file}, {"type", "template"}});
  }
  if (!WriteFile(packDir / "assets.json", json({{"assets", assets}}).dump(1)) ||
      !WriteFile(manifestDir / "manifest.json", manifest.dump(1))) {
    std::fprintf(stderr, "maze_levels: cannot write the manifest\n");
    return 1;
  }
  std::printf("maze_levels: 100 levels proved\n");
  return 0;
}
