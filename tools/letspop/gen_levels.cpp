// Makes LetsPop's levels: carves boards by random slides from fixed seeds
// (so every board is winnable by construction), proves each with the
// breadth-first solver, and orders them by difficulty.
//
//   letspop_levels --out DIR   writes DIR/level_0 ... level_197 and DIR/manifest.json
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

#include "letspop/board.h"
#include "letspop/solver.h"

using namespace letspop;

namespace {

constexpr const char* kUsage =
    "usage: letspop_levels --out DIR\n"
    "Generates LetsPop's 198 levels, proves each with the solver and writes\n"
    "DIR/level_0 ... DIR/level_197 and DIR/manifest.json.\n"
    "  --out DIR   the output directory (created when missing)\n"
    "  --help      this text\n";

struct Level {
  Grid grid;
  Pos ball;
  int width = 0, height = 0;
  int minMoves = 0;
  std::vector<MoveDir> solution;
  int roads = 0;
  uint64_t seed = 0;
  size_t states = 0;
  double Difficulty() const { return minMoves + 0.04 * roads; }
};

constexpr int kUnknown = -1;

// Carves a board inside a w x h box: each slide passes only roads or unknown
// cells and stops before a wall, the box edge or an unknown cell that then
// becomes a wall. Replaying the slides covers every road.
bool Carve(int w, int h, int slides, std::mt19937_64& rng, Level& out) {
  std::array<std::array<int, kColumnCount>, kRowCount> cell;
  for (auto& row : cell) row.fill(kUnknown);
  auto inBox = [&](int r, int c) { return r >= 0 && r < h && c >= 0 && c < w; };
  Pos p{static_cast<int>(rng() % h), static_cast<int>(rng() % w)};
  cell[p.row][p.col] = kEmpty;
  const int dr[4] = {0, 0, -1, 1}, dc[4] = {-1, 1, 0, 0};
  int made = 0, tries = 0;
  while (made < slides && tries < slides * 20) {
    ++tries;
    int d = static_cast<int>(rng() % 4);
    // Lengths at which a slide may stop: every step is a road or unknown, and
    // the next cell is a wall, the edge, or unknown (walled now).
    std::vector<int> stops;
    bool carvesNew = false;
    for (int n = 1;; ++n) {
      int r = p.row + dr[d] * n, c = p.col + dc[d] * n;
      if (!inBox(r, c) || cell[r][c] == kWall) break;
      int nr = r + dr[d], nc = c + dc[d];
      bool stopHere = !inBox(nr, nc) || cell[nr][nc] != kEmpty;
      if (stopHere) stops.push_back(n);
    }
    if (stops.empty()) continue;
    int n = stops[rng() % stops.size()];
    for (int i = 1; i <= n; ++i) carvesNew = carvesNew || cell[p.row + dr[d] * i][p.col + dc[d] * i] == kUnknown;
    if (!carvesNew && (rng() % 4) != 0) continue;  // mostly grow the board
    for (int i = 1; i <= n; ++i) cell[p.row + dr[d] * i][p.col + dc[d] * i] = kEmpty;
    p = {p.row + dr[d] * n, p.col + dc[d] * n};
    int br = p.row + dr[d], bc = p.col + dc[d];
    if (inBox(br, bc) && cell[br][bc] == kUnknown) cell[br][bc] = kWall;
    ++made;
  }
  if (made < slides) return false;
  // Shift the roads to the top-left corner: the camera centres on columns
  // 1..mapX, so the board must start at column 1 (and row 1).
  int minR = kRowCount, minC = kColumnCount;
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (cell[r][c] == kEmpty) {
        minR = std::min(minR, r);
        minC = std::min(minC, c);
      }
  Grid g;
  int maxR = 0, maxC = 0;
  for (int r = 0; r < kRowCount; ++r)
    for (int c = 0; c < kColumnCount; ++c)
      if (cell[r][c] == kEmpty) {
        g.At(r - minR, c - minC) = kEmpty;
        maxR = std::max(maxR, r - minR);
        maxC = std::max(maxC, c - minC);
      }
  out = {};
  out.grid = g;
  out.ball = {-minR, -minC};  // the caller adds the start cell to this offset
  out.width = maxC + 1;
  out.height = maxR + 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  if (int code = common::ParseGeneratorArgs(argc, argv, kUsage, out); code >= 0) return code;
  namespace fs = std::filesystem;
  fs::path outDir = out;
  fs::create_directories(outDir);

  std::vector<Level> levels;
  std::set<std::string> boards;
  for (int i = 0; i < kMaxLevel; ++i) {
    double t = static_cast<double>(i) / (kMaxLevel - 1);
    // A gentle start: small boards and a few slides, growing to the full grid.
    int size = std::min(kColumnCount, 3 + static_cast<int>(std::lround(std::pow(t, 0.8) * 11)));
    int slides = 2 + static_cast<int>(std::lround(std::pow(t, 1.1) * 22));
    int wantMin = i < 10 ? 2 + i / 4 : 3 + static_cast<int>(std::lround(t * 13));
    Level best;
    bool have = false;
    // Small boxes hold few distinct boards: when every one found repeats an
    // earlier level, try a box one cell larger (and a slide more).
    for (int grow = 0; !have && grow < 8; ++grow)
    for (int k = 0; k < 60; ++k) {
      uint64_t seed = 0x1e75'0000ull + static_cast<uint64_t>(i) * 1000 + static_cast<uint64_t>(grow) * 100 + k;
      std::mt19937_64 rng(seed);
      int boxSize = std::min(kColumnCount, size + grow);
      int w = std::max(3, boxSize - static_cast<int>(rng() % 2));
      int h = std::max(3, boxSize - static_cast<int>(rng() % 3));
      Level lv;
      // Carve, remembering the start cell, which Carve does not mark.
      std::mt19937_64 probe = rng;
      if (!Carve(w, h, slides + grow, rng, lv)) continue;
      int sr = static_cast<int>(probe() % h), sc = static_cast<int>(probe() % w);
      lv.ball = {sr + lv.ball.row, sc + lv.ball.col};
      lv.grid.At(lv.ball.row, lv.ball.col) = kFilled;
      lv.roads = RoadCount(lv.grid);
      if (lv.roads < 3) continue;
      // A board turned or mirrored is the same puzzle, wherever its start.
      if (boards.count(SymmetryKey(lv.grid))) continue;
      SolveResult s = Solve(lv.grid, lv.ball, 3'000'000);
      if (!s.solved) continue;
      lv.minMoves = static_cast<int>(s.moves.size());
      lv.solution = s.moves;
      lv.states = s.states;
      lv.seed = seed;
      if (i < 10 && (lv.minMoves < 2 || lv.minMoves > 4)) continue;
      if (!have || std::abs(lv.minMoves - wantMin) < std::abs(best.minMoves - wantMin)) {
        best = lv;
        have = true;
      }
      if (best.minMoves == wantMin) break;
    }
    if (!have) {
      std::fprintf(stderr, "letspop_levels: no board for level %d\n", i + 1);
      return 1;
    }
    boards.insert(SymmetryKey(best.grid));
    levels.push_back(best);
  }
  // Difficulty rises with the level number.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const Level& a, const Level& b) { return a.Difficulty() < b.Difficulty(); });

  nlohmann::json manifest = nlohmann::json::array();
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& lv = levels[i];
    std::ofstream f(outDir / ("level_" + std::to_string(i)), std::ios::binary);
    f << WriteAlbumData(lv.grid, lv.ball) << "\n";
    manifest.push_back({{"level", i + 1},
                        {"file", "level_" + std::to_string(i)},
                        {"minMoves", lv.minMoves},
                        {"solution", common::MovesToLetters(lv.solution)},
                        {"roads", lv.roads},
                        {"width", lv.width},
                        {"height", lv.height},
                        {"difficulty", lv.Difficulty()},
                        {"seed", lv.seed}});
  }
  std::ofstream m(outDir / "manifest.json", std::ios::binary);
  m << manifest.dump(1) << "\n";
  std::printf("letspop_levels: %zu levels written to %s\n", levels.size(), outDir.string().c_str());
  return 0;
}
