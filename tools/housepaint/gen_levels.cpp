// Makes HousePaint's levels: each wall is carved from a fixed seed by
// slides from its entry (so it is winnable by construction), proved with
// the breadth-first solver and the game's own move rule, its blocked cells
// covered by catalogue pieces, and the levels ordered by how hard they are.
//
//   housepaint_levels OUT_DIR
// writes DIR/level_1.prefab ... level_100.prefab and DIR/manifest.json (--out DIR).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/grid_tools.h"
#include "housepaint/house.h"
#include "housepaint/pieces.h"
#include "housepaint/rules.h"
#include "housepaint/solver.h"

using namespace housepaint;
using nlohmann::json;

namespace {

constexpr int kUnknown = -2;
constexpr int kBlock = TileId::Block_1;

struct Wall {
  HpWallFace face;
  WallProof proof;
  std::vector<MoveDir> carved;
};

struct Level {
  int walls = 1;  // in play
  int w = 4, d = 4, h = 4;
  std::array<Wall, 4> wall;  // all four built; the first `walls` are played
  double difficulty = 0;
  uint64_t seed = 0;
  std::string key;
};

// Carves a wall of cols x rows from an entry on the bottom row: each slide
// passes free or unknown cells and stops before a block, the edge or an
// unknown cell (which becomes a block); what stays unknown is blocked.
HpWallFace Carve(int cols, int rows, int entryCol, int slides, std::mt19937_64& rng,
                 std::vector<MoveDir>* carved) {
  HpWallFace f;
  f.m_RowCount = rows;
  f.m_ColumnCount = cols;
  f.m_EntryRowIdx = rows - 1;
  f.m_EntryColIdx = entryCol;
  f.m_Data.assign(static_cast<size_t>(rows * cols), kUnknown);
  int pr = rows - 1, pc = entryCol;
  f.At(pr, pc) = TileId::Empty;
  const MoveDir dirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};
  int made = 0, tries = 0;
  while (made < slides && tries < slides * 30) {
    ++tries;
    MoveDir d = dirs[rng() % 4];
    std::vector<int> stops;
    bool news = false;
    for (int n = 1;; ++n) {
      int r = pr, c = pc;
      Step(d, n, r, c);
      if (!f.InGrid(r, c) || f.At(r, c) == kBlock) break;
      int nr = r, nc = c;
      Step(d, 1, nr, nc);
      if (f.At(r, c) == kUnknown) news = true;
      if (!f.InGrid(nr, nc) || f.At(nr, nc) != TileId::Empty) stops.push_back(n);
      if (f.InGrid(nr, nc) && f.At(nr, nc) == kBlock) break;
    }
    if (stops.empty() || (!news && rng() % 3 != 0)) continue;
    int n = stops[rng() % stops.size()];
    for (int i = 1; i <= n; ++i) {
      int r = pr, c = pc;
      Step(d, i, r, c);
      f.At(r, c) = TileId::Empty;
    }
    Step(d, n, pr, pc);
    int nr = pr, nc = pc;
    Step(d, 1, nr, nc);
    if (f.InGrid(nr, nc) && f.At(nr, nc) == kUnknown) f.At(nr, nc) = kBlock;
    if (carved) carved->push_back(d);
    ++made;
  }
  for (int& v : f.m_Data)
    if (v == kUnknown) v = kBlock;
  return f;
}

// Covers the blocked cells with catalogue pieces: doors and bushes on the
// bottom row, at most one door per wall, 1 x 1 blocks where nothing else fits.
void PlacePieces(HpWallFace& f, std::mt19937_64& rng) {
  std::vector<char> done(f.m_Data.size(), 0);
  static const int kBig[] = {TileId::Door_1, TileId::Door_2, TileId::Door_3, TileId::Door_4, TileId::Door_5,
                             TileId::Wd_2,   TileId::Wd_8,   TileId::Wd_9,   TileId::Wd_6,   TileId::Wd_5,
                             TileId::Wd_1,   TileId::Wd_3,   TileId::Wd_7,   TileId::Bush_1};
  static const int kSmall[] = {TileId::Block_1,  TileId::Block_2,  TileId::Block_3,  TileId::Block_4,
                               TileId::Block_5,  TileId::Block_6,  TileId::Block_7,  TileId::Block_8,
                               TileId::Block_9,  TileId::Block_10, TileId::Block_11, TileId::Block_12,
                               TileId::Block_13, TileId::Block_14, TileId::Block_15, TileId::Wd_4};
  static const int kFittings[] = {TileId::ElectricityBox, TileId::Vent, TileId::LetterBox_1, TileId::Extinguisher,
                                  TileId::LetterBox_2};
  static const int kBushes[] = {TileId::Bush_2, TileId::Bush_3};
  bool door = false;
  for (int r = 0; r < f.m_RowCount; ++r)
    for (int c = 0; c < f.m_ColumnCount; ++c) {
      size_t k = static_cast<size_t>(r * f.m_ColumnCount + c);
      if (done[k] || f.m_Data[k] != kBlock) continue;
      auto fits = [&](int id) {
        const PieceInfo* p = PiecePrefabs::Find(id);
        if (!p) return false;
        if (p->bottomRow && r + p->info.rowCount - 1 != f.m_RowCount - 1) return false;
        for (int i = 0; i < p->info.rowCount; ++i)
          for (int j = 0; j < p->info.colCount; ++j) {
            int rr = r + i, cc = c + j;
            if (!f.InGrid(rr, cc)) return false;
            size_t kk = static_cast<size_t>(rr * f.m_ColumnCount + cc);
            if (done[kk] || f.m_Data[kk] != kBlock) return false;
          }
        return true;
      };
      std::vector<int> order(std::begin(kBig), std::end(kBig));
      std::shuffle(order.begin(), order.end(), rng);
      int chosen = 0;
      for (int id : order) {
        bool isDoor = id >= TileId::Door_1 && id <= TileId::Door_5;
        if (isDoor && door) continue;
        if (rng() % 3 == 0) continue;  // not every room is filled with the biggest piece
        if (fits(id)) {
          chosen = id;
          door = door || isDoor;
          break;
        }
      }
      if (!chosen && r == f.m_RowCount - 1 && rng() % 2 == 0) chosen = kBushes[rng() % 2];
      if (!chosen && rng() % 5 == 0) chosen = kFittings[rng() % 5];
      if (!chosen) chosen = kSmall[rng() % (sizeof kSmall / sizeof kSmall[0])];
      const PieceInfo* p = PiecePrefabs::Find(chosen);
      for (int i = 0; i < p->info.rowCount; ++i)
        for (int j = 0; j < p->info.colCount; ++j) {
          size_t kk = static_cast<size_t>((r + i) * f.m_ColumnCount + c + j);
          done[kk] = 1;
          f.m_Data[kk] = chosen;
        }
    }
}

double WallDifficulty(const Wall& w) {
  return static_cast<double>(w.proof.moves.size()) + 0.12 * FreeCellCount(w.face) + 1.5 * w.proof.deadEndMoves +
         0.4 * std::log2(1.0 + static_cast<double>(w.proof.deadStates));
}

// The plan of level n (3..100): walls in play and the house's sides.
void Plan(int n, Level& lv) {
  lv.walls = n <= 8 ? 1 : n <= 25 ? 2 : n <= 50 ? 3 : 4;
  double t = (n - 3) / 97.0;
  lv.w = 4 + static_cast<int>(t * 4.99);
  lv.d = 4 + static_cast<int>(t * 3.99);
  lv.h = 4 + static_cast<int>(t * 5.99);
}

bool MakeWall(int cols, int rows, int minSwipes, uint64_t seed, Wall& out, bool prove) {
  std::mt19937_64 rng(seed);
  int entryCol = static_cast<int>(rng() % static_cast<uint64_t>(cols));
  int slides = minSwipes + 2 + static_cast<int>(rng() % 6);
  out.carved.clear();
  HpWallFace f = Carve(cols, rows, entryCol, slides, rng, &out.carved);
  int free = FreeCellCount(f);
  if (prove) {
    if (free > 64 || free * 100 < cols * rows * 40 || free < 5) return false;
    out.proof = ProveWall(f, true, 400'000);
    if (!out.proof.solved || out.proof.gaveUp) return false;
    if (static_cast<int>(out.proof.moves.size()) < minSwipes) return false;
  }
  PlacePieces(f, rng);
  out.face = f;
  return true;
}

// ---- the template ----

json Vec(float x, float y, float z) { return json::array({x, y, z}); }

json WallNode(const Level& lv, int i, const char* name) {
  const HpWallFace& f = lv.wall[static_cast<size_t>(i)].face;
  const int cols = f.m_ColumnCount, rows = f.m_RowCount;
  const HouseFrame frame = HouseFrame::For(lv.w, lv.d, lv.h);
  const WallPlace place = frame.Wall(i);
  json body = {{"name", "Body"},
               {"position", Vec(0, frame.base + rows * 0.5f, 0.25f)},
               {"scale", Vec(cols + 0.02f, rows, 0.5f)},
               {"components", json::array({{{"type", "MeshFilter"}, {"mesh", "cube"}},
                                           {{"type", "MeshRenderer"}, {"color", "#B89F80"}}})}};
  json emptys = {{"name", "Emptys"}, {"children", json::array()}};
  json decos = {{"name", "Decos"}, {"children", json::array()}};
  std::vector<char> placed(f.m_Data.size(), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int v = f.At(r, c);
      const float x = frame.CellX(cols, c), y = frame.CellY(rows, r);
      if (Passable(v)) {
        emptys["children"].push_back(
            {{"name", "Empty_" + std::to_string(r) + "_" + std::to_string(c)},
             {"position", Vec(x, y, -0.03f)},
             {"scale", Vec(0.96f, 0.96f, 0.08f)},
             {"components", json::array({{{"type", "MeshFilter"}, {"mesh", "cube"}},
                                         {{"type", "MeshRenderer"}, {"color", "#B5C3D4"}}})}});
        continue;
      }
      if (placed[static_cast<size_t>(r * cols + c)]) continue;
      const PieceInfo* p = PiecePrefabs::Find(v);
      if (!p || !p->piece) continue;
      for (int a = 0; a < p->info.rowCount; ++a)
        for (int b = 0; b < p->info.colCount; ++b)
          if (f.InGrid(r + a, c + b)) placed[static_cast<size_t>((r + a) * cols + c + b)] = 1;
      const std::string nodeName = std::string(p->piece) + "_" + std::to_string(r) + "_" + std::to_string(c);
      const float cx = x + (p->info.colCount - 1) * 0.5f, cy = y - (p->info.rowCount - 1) * 0.5f;
      json piece = {{"type", "housepaint::HpPiece"},
                    {"m_Piece", p->piece},
                    {"m_Cols", p->info.colCount},
                    {"m_Rows", p->info.rowCount},
                    {"m_Seed", (r * 31 + c * 7 + i * 3) % 97}};
      json node = {{"name", nodeName}, {"position", Vec(cx, cy, -0.02f)}};
      if (p->bulged != BulgedType::None) {
        const std::string path = std::string(name) + "/Decos/" + nodeName + "/Model";
        node["components"] = json::array({{{"type", "housepaint::BulgedComp"},
                                           {"m_BulgedType", static_cast<int>(p->bulged)},
                                           {"m_tModel", path}}});
        node["children"] = json::array({{{"name", "Model"}, {"rotation", Vec(-90, 0, 0)},
                                         {"components", json::array({piece})}}});
      } else {
        node["components"] = json::array({piece});
      }
      decos["children"].push_back(node);
    }
  return {{"name", name},
          {"position", Vec(place.x, 0, place.z)},
          {"rotation", Vec(0, place.yaw, 0)},
          {"children", json::array({body, emptys, decos})}};
}

json Template(const Level& lv, int n) {
  HpLevelData data;
  data.m_ValidCount = lv.walls;
  for (int i = 0; i < lv.walls; ++i) {
    HpWallFace f = lv.wall[static_cast<size_t>(i)].face;
    f.m_WallIdx = i;
    data.m_Faces.push_back(f);
  }
  const HouseFrame frame = HouseFrame::For(lv.w, lv.d, lv.h);
  json children = json::array();
  const char* names[4] = {"wallA", "wallB", "wallC", "wallD"};
  for (int i = 0; i < 4; ++i) children.push_back(WallNode(lv, i, names[i]));
  children.push_back({{"name", "Roof"},
                      {"position", Vec(0, frame.base + lv.h, 0)},
                      {"components", json::array({{{"type", "housepaint::HpPiece"},
                                                   {"m_Piece", "roof"},
                                                   {"m_Cols", lv.w},
                                                   {"m_Rows", lv.d},
                                                   {"m_Seed", n % 6}}})}});
  children.push_back({{"name", "Ground"},
                      {"position", Vec(0, frame.base - 0.1f, 0)},
                      {"components", json::array({{{"type", "housepaint::HpPiece"},
                                                   {"m_Piece", "ground"},
                                                   {"m_Cols", lv.w},
                                                   {"m_Rows", lv.d}}})}});
  return {{"name", "Level_" + std::to_string(n)},
          {"components", json::array({{{"type", "housepaint::HpStage"}, {"m_TxtLevel", WriteLevel(data)}}})},
          {"children", children}};
}

}  // namespace

constexpr const char* kUsage =
    "usage: housepaint_levels --out DIR\n"
    "Generates HousePaint's 100 levels, proves every wall with the solver and writes\n"
    "DIR/level_1.prefab ... DIR/level_100.prefab and DIR/manifest.json.\n"
    "  --out DIR   the output directory (created when missing)\n";

int main(int argc, char** argv) {
  std::string outArg;
  if (int code = common::ParseGeneratorArgs(argc, argv, kUsage, outArg); code >= 0) return code;
  namespace fs = std::filesystem;
  const fs::path out = outArg;
  fs::create_directories(out);
  auto t0 = std::chrono::steady_clock::now();

  std::vector<Level> levels;
  std::set<std::string> keys;
  // Level 1: one 4 x 4 wall, the entry at the bottom left, the bottom row and
  // the right column free: right, then up.
  auto first = [] {
    HpWallFace f;
    f.m_RowCount = f.m_ColumnCount = 4;
    f.m_EntryRowIdx = 3;
    f.m_EntryColIdx = 0;
    f.m_Data.assign(16, kBlock);
    for (int c = 0; c < 4; ++c) f.At(3, c) = TileId::Empty;
    for (int r = 0; r < 4; ++r) f.At(r, 3) = TileId::Empty;
    return f;
  };
  {
    Level lv;
    lv.walls = 1;
    lv.wall[0].face = first();
    std::mt19937_64 rng(1);
    PlacePieces(lv.wall[0].face, rng);
    lv.wall[0].proof = ProveWall(lv.wall[0].face, true);
    levels.push_back(lv);
    Level two = lv;
    two.walls = 2;
    for (uint64_t s = 200; !MakeWall(4, 4, 2, s, two.wall[1], true); ++s) {
    }
    levels.push_back(two);
  }
  for (Level& lv : levels) {
    for (int i = lv.walls; i < 4; ++i) MakeWall(i % 2 ? lv.d : lv.w, lv.h, 0, 7000 + i, lv.wall[static_cast<size_t>(i)], false);
  }
  for (int n = 3; n <= kMaxLevel; ++n) {
    Level lv;
    Plan(n, lv);
    bool ok = false;
    for (uint64_t attempt = 0; attempt < 200 && !ok; ++attempt) {
      lv.seed = static_cast<uint64_t>(n) * 100003 + attempt * 7919;
      ok = true;
      std::string key;
      for (int i = 0; i < 4 && ok; ++i) {
        const int cols = i % 2 ? lv.d : lv.w;
        const int minSwipes = 2 + n / 14 + (i < lv.walls ? 0 : 0);
        bool play = i < lv.walls;
        bool made = false;
        for (uint64_t s = 0; s < 60 && !made; ++s)
          made = MakeWall(cols, lv.h, play ? minSwipes : 0, lv.seed * 31 + static_cast<uint64_t>(i) * 1000 + s,
                          lv.wall[static_cast<size_t>(i)], play);
        ok = made;
        if (play && made) key += SymmetryKey(lv.wall[static_cast<size_t>(i)].face) + "|";
      }
      if (ok && !keys.insert(key).second) ok = false;
      lv.key = key;
    }
    if (!ok) {
      std::fprintf(stderr, "housepaint_levels: level %d: no wall fits the plan\n", n);
      return 1;
    }
    levels.push_back(lv);
  }
  for (Level& lv : levels) {
    lv.difficulty = 0;
    for (int i = 0; i < lv.walls; ++i) lv.difficulty += WallDifficulty(lv.wall[static_cast<size_t>(i)]);
  }
  // The first two stay as they are; the rest go from easy to hard.
  std::stable_sort(levels.begin() + 2, levels.end(),
                   [](const Level& a, const Level& b) { return a.difficulty < b.difficulty; });

  json manifest = json::array();
  for (size_t k = 0; k < levels.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    const Level& lv = levels[k];
    std::ofstream f(out / ("level_" + std::to_string(n) + ".prefab"));
    f << Template(lv, n).dump() << "\n";
    if (!f) {
      std::fprintf(stderr, "housepaint_levels: cannot write level %d\n", n);
      return 1;
    }
    json walls = json::array();
    for (int i = 0; i < lv.walls; ++i) {
      const Wall& w = lv.wall[static_cast<size_t>(i)];
      walls.push_back({{"wall", i},
                       {"rows", w.face.m_RowCount},
                       {"columns", w.face.m_ColumnCount},
                       {"freeCells", FreeCellCount(w.face)},
                       {"minSwipes", w.proof.moves.size()},
                       {"solution", common::MovesToLetters(w.proof.moves)},
                       {"states", w.proof.states},
                       {"deadStates", w.proof.deadStates},
                       {"deadEndMoves", w.proof.deadEndMoves}});
    }
    manifest.push_back({{"level", n}, {"walls", walls}, {"difficulty", std::round(lv.difficulty * 100) / 100}});
  }
  std::ofstream m(out / "manifest.json");
  m << manifest.dump(1) << "\n";
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("housepaint_levels: %zu levels proved in %.2f s -> %s\n", levels.size(), secs, out.string().c_str());
  return m ? 0 : 1;
}
