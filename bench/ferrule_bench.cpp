// Ferrule's rule core: proving every shipped level winnable with the solver
// (the budget is 60 s for all of them, in parallel) and one move.
#include <benchmark/benchmark.h>

#include "hint_bench.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ferrule/board.h"
#include "ferrule/solver.h"

namespace {

std::string LevelText() {
  std::ifstream in(std::string(PASTIME_RES_DIR) + "/ferruleLevels/levels");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void BM_ProveAllLevels(benchmark::State& state) {
  std::string text = LevelText();
  int n = ferrule::LevelCount(text);
  std::vector<ferrule::Grid> grids(n);
  for (int i = 0; i < n; ++i) {
    std::string err;
    if (!ferrule::GetLevelData(text, i + 1, grids[i], err)) {
      state.SkipWithError(err.c_str());
      return;
    }
  }
  int unsolved = 0;
  for (auto _ : state) {
    std::atomic<int> next{0}, bad{0};
    std::vector<std::thread> pool;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (int i; (i = next++) < n;)
          if (!ferrule::Solve(grids[i]).solved) ++bad;
      });
    for (auto& t : pool) t.join();
    unsolved = bad;
  }
  state.counters["levels"] = n;
  state.counters["unsolved"] = unsolved;
}
BENCHMARK(BM_ProveAllLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A lift and a drop of three rings onto a post of the same colour, and back.
void BM_Move(benchmark::State& state) {
  ferrule::Grid g = {{0, 1, 1, 1}, {0, 0, 0, 1}, {2, 2, 2, 2}};
  for (auto _ : state) {
    ferrule::Grid h = g;
    benchmark::DoNotOptimize(ferrule::Drop(h, 0, 1));
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_Move);

void BM_ParseLevel(benchmark::State& state) {
  std::string text = LevelText();
  ferrule::Grid g;
  std::string err;
  for (auto _ : state) benchmark::DoNotOptimize(ferrule::GetLevelData(text, 1000, g, err));
}
BENCHMARK(BM_ParseLevel);

// The largest shipped level: the most posts, then the most rings (the last of equals).
ferrule::Grid LargestLevel(int* which) {
  std::string text = LevelText();
  ferrule::Grid best;
  int bestRings = -1;
  for (int i = 1, n = ferrule::LevelCount(text); i <= n; ++i) {
    ferrule::Grid g;
    std::string err;
    if (!ferrule::GetLevelData(text, i, g, err)) continue;
    int rings = 0;
    for (const auto& p : g) rings += ferrule::RingCount(p);
    if (g.size() > best.size() || (g.size() == best.size() && rings >= bestRings)) {
      best = g;
      bestRings = rings;
      *which = i;
    }
  }
  return best;
}

// The hint's search (and the stuck notice's proof) within its budget
// (ferrule::kHintNodes), on the largest level: from its start, after
// `state.range(0)` moves off the winning line (each time the last legal
// move in the post order, which is rarely the solver's first choice), and
// with -1 the whole budget spent (a win count no line reaches).
void BM_HintSearch(benchmark::State& state) {
  int level = 0;
  ferrule::Playthrough play(LargestLevel(&level));
  if (state.range(0) < 0) play.colours = 99;  // no line reaches this win count: the whole budget is spent
  for (int k = 0; k < state.range(0); ++k) {
    ferrule::Move last{-1, -1};
    for (int a = 0; a < static_cast<int>(play.grid.size()); ++a)
      for (int b = 0; b < static_cast<int>(play.grid.size()); ++b) {
        if (a == b) continue;
        ferrule::Grid g = play.grid;
        if (ferrule::Drop(g, a, b) > 0) last = {a, b};
      }
    if (last.from < 0) break;
    play.Move(last.from, last.to);
  }
  TimeHintSearch(state, level, [&] { return ferrule::SolveFrom(play, ferrule::kHintNodes); });
}
BENCHMARK(BM_HintSearch)->Arg(0)->Arg(3)->Arg(8)->Arg(-1)->Unit(benchmark::kMillisecond);

// The whole budget spent: the largest level with a win count no line can
// reach, so the search runs until its node limit (the longest a hint or a
// stuck proof can take on any position of that level).
void BM_HintSearchWholeBudget(benchmark::State& state) {
  int level = 0;
  ferrule::Playthrough play(LargestLevel(&level));
  play.colours = 99;
  ferrule::SolveResult r;
  for (auto _ : state) {
    r = ferrule::SolveFrom(play, ferrule::kHintNodes);
    benchmark::DoNotOptimize(r);
  }
  state.counters["level"] = level;
  state.counters["nodes"] = static_cast<double>(r.nodes);
  state.counters["gaveUp"] = r.gaveUp;
}
BENCHMARK(BM_HintSearchWholeBudget)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
