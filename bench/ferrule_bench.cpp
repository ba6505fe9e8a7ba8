// Ferrule's rule core: proving every shipped level winnable with the solver
// (the budget is 60 s for all of them, in parallel) and one move.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
