// Makes Popcan's 605 levels: boards carved by random moves of the can from
// fixed seeds (each move's cells become floor and each roll is stopped by a
// blocked cell, so replaying the carve covers the whole floor), each proved
// by the breadth-first solver and ordered by difficulty.
//
// The largest board is 8 columns by 10 rows: with more than 5 columns the
// map layer scales the board by 5 / columns, and at 8 columns a cell is still
// well over a finger wide on a 9:16 phone.
//
//   popcan_levels --out DIR   writes DIR/Level_0 ... Level_604 and DIR/manifest.json
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

#include "popcan/board.h"
#include "popcan/solver.h"

using namespace popcan;

namespace {

constexpr const char* kUsage =
    "usage: popcan_levels --out DIR\n"
    "Generates Popcan's 605 levels, proves each with the solver and writes\n"
    "DIR/Level_0 ... DIR/Level_604 and DIR/manifest.json.\n"
    "  --out DIR   the output directory (created when missing)\n"
    "  --help      this text\n";

constexpr int kMaxCols = 8, kMaxRows = 10;
// Working states of a cell while carving: U is undecided, F floor, B blocked. Only a U cell ever
// changes state, so a later move cannot undo the path or the stop of an earlier one.
constexpr int U = -1, F = 1, B = 0;

struct Candidate {
  Grid board;
  int startRow = 0, startCol = 0;
  int minMoves = 0;
  std::vector<MoveDir> solution;
  int floor = 0;
  uint64_t seed = 0;
  // Twenty floor cells weigh as much as one move: 6 moves on 30 cells give 7.5, just above 7 moves
  // on 8 cells with 7.4.
  double Difficulty() const { return minMoves + 0.05 * floor; }
};

// Walks the can at random over a w x h box, deciding cells as it goes, then trims the box to the
// floor. Returns false, with out untouched, if the tries run out before enough moves are made. The
// caller fills in minMoves, solution and seed.
bool Carve(int w, int h, int moves, std::mt19937_64& rng, Candidate& out) {
  std::vector<int> cell(w * h, U);
  auto in = [&](int r, int c) { return r >= 0 && r < h && c >= 0 && c < w; };
  auto at = [&](int r, int c) -> int& { return cell[r * w + c]; };
  // Undecided cells count as open, since a move may still turn them into floor. The bounds test
  // comes first because at() does none.
  auto open = [&](int r, int c) { return in(r, c) && at(r, c) != B; };
  // The order of the random draws is part of the result: adding or moving one changes the boards
  // that the fixed seeds give.
  int sr = static_cast<int>(rng() % h), sc = static_cast<int>(rng() % w);
  at(sr, sc) = F;
  Pose p{LayDir::Stand, sr, sc, sr, sc};
  const MoveDir dirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};
  int made = 0;
  for (int tries = 0; made < moves && tries < moves * 30; ++tries) {
    MoveDir d = dirs[rng() % 4];
    // Up raises the row number.
    int dr = d == MoveDir::Up ? 1 : d == MoveDir::Down ? -1 : 0;
    int dc = d == MoveDir::Right ? 1 : d == MoveDir::Left ? -1 : 0;
    bool horizontal = dc != 0;
    std::vector<std::pair<int, int>> take;  // cells that become floor
    Pose next;
    int blockR = -1, blockC = -1;
    if (p.lay == LayDir::Stand) {
      // A standing can topples onto the next two cells: Right from column 2 lands on columns 3 and
      // 4.
      int ra = p.r0 + dr, ca = p.c0 + dc, rb = p.r0 + 2 * dr, cb = p.c0 + 2 * dc;
      if (!open(ra, ca) || !open(rb, cb)) continue;
      take = {{ra, ca}, {rb, cb}};
      // Lying across, the left cell is stored first. Lying along a column, the far cell is first,
      // so row order depends on the direction and the code below uses min and max.
      next = dc > 0 ? Pose{LayDir::LayHor, ra, ca, rb, cb}
                    : Pose{horizontal ? LayDir::LayHor : LayDir::LayVert, rb, cb, ra, ca};
    } else if ((p.lay == LayDir::LayHor) == horizontal) {
      // Moving along its own length, the can stands up on the cell just past its leading end: from
      // columns 3 and 4, Right leads to 5 and Left to 2.
      int r, c;
      if (horizontal) {
        r = p.r0;
        c = dc > 0 ? std::max(p.c0, p.c1) + 1 : std::min(p.c0, p.c1) - 1;
      } else {
        c = p.c0;
        r = dr > 0 ? std::max(p.r0, p.r1) + 1 : std::min(p.r0, p.r1) - 1;
      }
      if (!open(r, c)) continue;
      take = {{r, c}};
      next = {LayDir::Stand, r, c, r, c};
    } else {
      // A roll: pick a stop where the next pair is outside, blocked, or can be blocked.
      std::vector<int> stops;
      for (int k = 1; open(p.r0 + dr * k, p.c0 + dc * k) && open(p.r1 + dr * k, p.c1 + dc * k); ++k) {
        int ar = p.r0 + dr * (k + 1), ac = p.c0 + dc * (k + 1), br = p.r1 + dr * (k + 1), bc = p.c1 + dc * (k + 1);
        // at() is reached only when both cells are open, and therefore inside the box.
        bool stoppable = !open(ar, ac) || !open(br, bc) || at(ar, ac) == U || at(br, bc) == U;
        if (stoppable) stops.push_back(k);
      }
      // Empty only if the first step is already barred, because the last k of the loop always
      // qualifies.
      if (stops.empty()) continue;
      int k = stops[rng() % stops.size()];
      for (int i = 1; i <= k; ++i) {
        take.push_back({p.r0 + dr * i, p.c0 + dc * i});
        take.push_back({p.r1 + dr * i, p.c1 + dc * i});
      }
      int ar = p.r0 + dr * (k + 1), ac = p.c0 + dc * (k + 1), br = p.r1 + dr * (k + 1), bc = p.c1 + dc * (k + 1);
      if (open(ar, ac) && open(br, bc)) {
        // Both open: block an unknown one of them.
        if (at(ar, ac) == U && (at(br, bc) != U || rng() % 2)) {
          blockR = ar;
          blockC = ac;
        } else {
          blockR = br;
          blockC = bc;
        }
      }
      next = {p.lay, p.r0 + dr * k, p.c0 + dc * k, p.r1 + dr * k, p.c1 + dc * k};
    }
    bool grows = false;
    for (auto [r, c] : take) grows = grows || at(r, c) == U;
    // A move over existing floor only is kept about one time in three. Skipping happens before any
    // cell or the pose changes, so it costs just a try.
    if (!grows && rng() % 3) continue;  // mostly grow the floor
    for (auto [r, c] : take) at(r, c) = F;
    if (blockR >= 0) at(blockR, blockC) = B;
    p = next;
    ++made;
  }
  if (made < moves) return false;
  // The start cell is always floor, so these limits are sure to be set.
  int minR = h, minC = w, maxR = -1, maxC = -1;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (at(r, c) == F) {
        minR = std::min(minR, r);
        minC = std::min(minC, c);
        maxR = std::max(maxR, r);
        maxC = std::max(maxC, c);
      }
  Grid b;
  b.rows = maxR - minR + 1;
  b.cols = maxC - minC + 1;
  // Everything not carved, undecided cells included, ends up blocked.
  b.cells.assign(b.rows * b.cols, kBlocked);
  for (int r = minR; r <= maxR; ++r)
    for (int c = minC; c <= maxC; ++c)
      if (at(r, c) == F) b.At(r - minR, c - minC) = kEmpty;
  out.board = b;
  // The start moves with the trimmed corner: row 4 with minR 1 becomes row 3.
  out.startRow = sr - minR;
  out.startCol = sc - minC;
  out.floor = FloorCount(b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  if (int code = common::ParseGeneratorArgs(argc, argv, kUsage, out); code >= 0) return code;
  namespace fs = std::filesystem;
  fs::path outDir = out;
  fs::create_directories(outDir);
  std::vector<Candidate> levels;
  std::set<std::string> seen;
  for (int i = 0; i < kMaxLevel; ++i) {
    double t = static_cast<double>(i) / (kMaxLevel - 1);
    int w = 3 + static_cast<int>(std::lround(std::pow(t, 0.8) * (kMaxCols - 3)));
    int h = 3 + static_cast<int>(std::lround(std::pow(t, 0.8) * (kMaxRows - 3)));
    int moves = 2 + static_cast<int>(std::lround(std::pow(t, 1.0) * 20));
    int wantMin = i < 10 ? 2 + i / 4 : 3 + static_cast<int>(std::lround(t * 14));
    Candidate best;
    bool have = false;
    // Small boxes hold few distinct boards: when every one found repeats an
    // earlier level, try a box a cell larger each way (and a move more).
    for (int grow = 0; !have && grow < 8; ++grow)
    for (int k = 0; k < 60; ++k) {
      uint64_t seed = 0x90bc'0000ull + static_cast<uint64_t>(i) * 1000 + static_cast<uint64_t>(grow) * 100 + k;
      std::mt19937_64 rng(seed);
      Candidate c;
      if (!Carve(std::min(kMaxCols, w + grow), std::min(kMaxRows, h + grow), moves + grow, rng, c)) continue;
      if (c.floor < 3) continue;
      // A board turned or mirrored with its start is the same puzzle.
      if (seen.count(SymmetryKey(c.board, c.startRow, c.startCol))) continue;
      SolveResult s = Solve(c.board, c.startRow, c.startCol, 400'000);
      if (!s.solved) continue;
      c.minMoves = static_cast<int>(s.moves.size());
      c.solution = s.moves;
      c.seed = seed;
      // A one-move board is no puzzle; the first ten take two to four moves.
      if (c.minMoves < 2 || (i < 10 && c.minMoves > 4)) continue;
      if (!have || std::abs(c.minMoves - wantMin) < std::abs(best.minMoves - wantMin)) {
        best = c;
        have = true;
      }
      if (std::abs(best.minMoves - wantMin) <= 1) break;
    }
    if (!have) {
      std::fprintf(stderr, "popcan_levels: no board for level %d\n", i + 1);
      return 1;
    }
    seen.insert(SymmetryKey(best.board, best.startRow, best.startCol));
    levels.push_back(best);
  }
  std::stable_sort(levels.begin(), levels.end(),
                   [](const Candidate& a, const Candidate& b) { return a.Difficulty() < b.Difficulty(); });
  nlohmann::json manifest = nlohmann::json::array();
  for (size_t i = 0; i < levels.size(); ++i) {
    const Candidate& c = levels[i];
    std::ofstream(outDir / ("Level_" + std::to_string(i)), std::ios::binary)
        << WriteLevel(c.board, c.startRow, c.startCol) << "\n";
    manifest.push_back({{"level", i + 1},
                        {"file", "Level_" + std::to_string(i)},
                        {"minMoves", c.minMoves},
                        {"solution", common::MovesToLetters(c.solution)},
                        {"floor", c.floor},
                        {"rows", c.board.rows},
                        {"columns", c.board.cols},
                        {"difficulty", c.Difficulty()},
                        {"seed", c.seed}});
  }
  std::ofstream(outDir / "manifest.json", std::ios::binary) << manifest.dump(1) << "\n";
  std::printf("popcan_levels: %zu levels written to %s\n", levels.size(), outDir.string().c_str());
  return 0;
}
