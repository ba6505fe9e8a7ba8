// Makes Ferrule's 1000 levels into one level text: the three tutorial levels
// as the guide teaches them, then deals of shuffled rings from fixed seeds,
// each proved winnable by the solver with the real rules (no undo, no extra
// post), ordered by colours and, within a colour count, by how easily a
// player gets stuck (Difficulty below). The levels of the first bands, which
// fill the first hundred levels and more, have no losing first move.
//
//   ferrule_levels --out DIR   writes DIR/levels and DIR/manifest.json
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"

#include "ferrule/board.h"
#include "ferrule/solver.h"

using namespace ferrule;

namespace {

constexpr const char* kUsage =
    "usage: ferrule_levels --out DIR\n"
    "Generates Ferrule's 1000 levels, proves each with the solver and writes\n"
    "the level text DIR/levels and DIR/manifest.json.\n"
    "  --out DIR   the output directory (created when missing)\n"
    "  --help      this text\n";

struct Level {
  Grid grid;
  int colors = 0;
  int moves = 0;
  std::vector<Move> solution;
  uint64_t seed = 0;
  Trap trap;
  // The share of reachable positions from which the level can no longer be
  // won, the share of first moves that lose it, and the found solution's
  // length as a small tie-break (a hundred moves weigh half a share).
  double Difficulty() const { return trap.DeadShare() + trap.LosingFirstShare() + moves / 200.0; }
};

// Bands of this many colours or fewer take no deal with a losing first move:
// with the tutorial they make the first 130-odd levels.
constexpr int kNoLosingFirstMoveUpTo = 5;

// Measures every level, on a few threads (the measure walks every reachable
// position; the largest levels have some hundred thousand).
void MeasureAll(std::vector<Level>& levels) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < levels.size();)
      if (levels[i].trap.states == 0) levels[i].trap = MeasureTrap(levels[i].grid);
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < n; ++k) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
}

// Level 1: two posts, one move from the left post to the right completes it.
// Level 2: three posts; right to left, then right to middle (pink, colour 7).
// Level 3: the level the guide calls too hard; it shows undo and the extra
// post, and is still winnable without them.
const char* kTutorial[3] = {
    "0,0,1,1/0,0,1,1",
    "0,1,1,1/0,7,7,7/0,0,1,7",
    "1,2,3,1/2,3,1,2/3,1,2,3/0,0,0,0/0,0,0,0",
};

bool Deal(int colors, std::mt19937_64& rng, Grid& g) {
  std::vector<int> rings;
  for (int c = 1; c <= colors; ++c)
    for (int k = 0; k < kSlots; ++k) rings.push_back(c);
  std::shuffle(rings.begin(), rings.end(), rng);
  // A random choice of which colours: spread them over the whole palette.
  std::vector<int> palette(kColorCount);
  for (int i = 0; i < kColorCount; ++i) palette[i] = i + 1;
  std::shuffle(palette.begin(), palette.end(), rng);
  g.assign(colors + 2, Post{0, 0, 0, 0});
  for (int p = 0; p < colors; ++p)
    for (int k = 0; k < kSlots; ++k) g[p][k] = palette[rings[p * kSlots + k] - 1];
  for (const Post& p : g)
    if (IsComplete(p)) return false;  // a post must not start complete
  return true;
}

// The solution as "from>to" pairs of post indices, comma-separated.
std::string SolutionText(const std::vector<Move>& moves) {
  std::string s;
  for (const Move& m : moves) {
    if (!s.empty()) s += ',';
    s += std::to_string(m.from) + ">" + std::to_string(m.to);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  if (int code = common::ParseGeneratorArgs(argc, argv, kUsage, out); code >= 0) return code;
  namespace fs = std::filesystem;
  fs::path outDir = out;
  fs::create_directories(outDir);

  std::vector<Level> tutorial;
  for (const char* t : kTutorial) {
    Level lv;
    std::string err;
    if (!GetLevelData(t, 1, lv.grid, err)) {
      std::fprintf(stderr, "ferrule_levels: tutorial level: %s\n", err.c_str());
      return 1;
    }
    SolveResult s = Solve(lv.grid);
    if (!s.solved) {
      std::fprintf(stderr, "ferrule_levels: tutorial level %s cannot be won\n", t);
      return 1;
    }
    lv.colors = CalculateTypeCount(lv.grid);
    lv.moves = static_cast<int>(s.moves.size());
    lv.solution = s.moves;
    tutorial.push_back(lv);
  }

  std::vector<Level> rest;
  std::set<std::string> seen;
  for (const Level& t : tutorial) seen.insert(WriteLevel(t.grid));
  const int count = kMaxLevel - 3;
  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / (count - 1);
    int colors = 3 + static_cast<int>(std::lround(10 * std::pow(t, 0.7)));
    colors = std::min(colors, kMaxPosts - 2);
    bool made = false;
    for (int k = 0; k < 200 && !made; ++k) {
      uint64_t seed = 0xfe77'0000ull + static_cast<uint64_t>(i) * 1000 + k;
      std::mt19937_64 rng(seed);
      Level lv;
      if (!Deal(colors, rng, lv.grid)) continue;
      std::string key = WriteLevel(lv.grid);
      if (seen.count(key)) continue;
      SolveResult s = Solve(lv.grid, 150'000);
      if (!s.solved) continue;
      if (colors <= kNoLosingFirstMoveUpTo) {
        lv.trap = MeasureTrap(lv.grid);
        if (!lv.trap.complete || lv.trap.losingFirstMoves > 0) continue;
      }
      lv.colors = colors;
      lv.moves = static_cast<int>(s.moves.size());
      lv.solution = s.moves;
      lv.seed = seed;
      seen.insert(key);
      rest.push_back(lv);
      made = true;
    }
    if (!made) {
      std::fprintf(stderr, "ferrule_levels: no winnable deal for level %d\n", i + 4);
      return 1;
    }
  }
  MeasureAll(tutorial);
  MeasureAll(rest);
  for (const Level& lv : rest)
    if (!lv.trap.complete) {
      std::fprintf(stderr, "ferrule_levels: level of seed %llu has too many positions to measure\n",
                   static_cast<unsigned long long>(lv.seed));
      return 1;
    }
  std::stable_sort(rest.begin(), rest.end(), [](const Level& a, const Level& b) {
    return a.colors != b.colors ? a.colors < b.colors : a.Difficulty() < b.Difficulty();
  });

  std::vector<Level> all = tutorial;
  all.insert(all.end(), rest.begin(), rest.end());
  std::string text;
  nlohmann::json manifest = nlohmann::json::array();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i) text += ";";
    text += WriteLevel(all[i].grid);
    manifest.push_back({{"level", i + 1},
                        {"colors", all[i].colors},
                        {"posts", all[i].grid.size()},
                        {"moves", all[i].moves},
                        {"solution", SolutionText(all[i].solution)},
                        {"states", all[i].trap.states},
                        {"deadShare", all[i].trap.DeadShare()},
                        {"firstMoves", all[i].trap.firstMoves},
                        {"losingFirstMoves", all[i].trap.losingFirstMoves},
                        {"difficulty", all[i].Difficulty()},
                        {"seed", all[i].seed}});
  }
  std::ofstream(outDir / "levels", std::ios::binary) << text;
  std::ofstream(outDir / "manifest.json", std::ios::binary) << manifest.dump(1) << "\n";
  std::printf("ferrule_levels: %zu levels written to %s\n", all.size(), outDir.string().c_str());
  return 0;
}
