// LetsPop: building the largest level's board in the scene, one move of the
// rule core, and proving every shipped level with the solver.
#include <benchmark/benchmark.h>

#include "hint_bench.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "letspop/letpop_game.h"
#include "letspop/solver.h"

namespace {

namespace fs = std::filesystem;
using namespace letspop;

// The shipped level files are read and parsed into grids, and the one with the most roads serves
// as the worst case for two of the benchmarks. One builds that board in a live scene with the
// engine's systems running, the other applies moves to the bare grid without any engine objects.
// The third hands every parsed grid to the solver. A file that can't be opened reads as an empty
// string.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Files are numbered from 0 and levels from 1, so level_0 is level 1. A file that doesn't parse is
// left out, so index i stands for level i + 1 only while all files before it parse.
std::vector<Grid> AllLevels() {
  std::vector<Grid> out;
  for (int i = 0; i < kMaxLevel; ++i) {
    Grid g;
    std::string err;
    if (LoadAlbumData(ReadFile(fs::path(PASTIME_RES_DIR) / "letsPopLevels" / ("level_" + std::to_string(i))), g,
                      err))
      out.push_back(g);
  }
  return out;
}

// The real level (1-based) with the most roads.
int LargestLevel(const std::vector<Grid>& levels) {
  int best = 0;
  // The comparison is strict, so a tie keeps the earlier level: road counts 5, 9, 9 give index 1
  // and the result 2.
  for (size_t i = 0; i < levels.size(); ++i)
    if (RoadCount(levels[i]) > RoadCount(levels[best])) best = static_cast<int>(i);
  return best + 1;
}

// timeFrame: the frame after InitMap is timed too. In the app a level start
// is InitMap and then that frame, which removes the previous board's pieces
// and starts the new ones.
void InitMapBench(benchmark::State& state, bool timeFrame) {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  fs::path data = fs::temp_directory_path() / "letspop_bench_data";
  engine::SettingsStore::Open(data);
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  const int level = LargestLevel(AllLevels());
  {
    engine::Runtime rt;
    engine::TweenSystem tweens(rt);
    engine::AnimationSystem animation(rt);
    engine::AudioSystem audio(rt, false);
    engine::Assets assets(rt);
    engine::PhysicsSystem physics(rt);
    engine::Renderer renderer(rt, false);
    engine::UiSystem ui(rt);
    auto scene = engine::Template::Parse(ReadFile(fs::path(PASTIME_RES_DIR) / "scenes/LetPopGame.json"),
                                         "LetPopGame.json", nullptr);
    scene->Instantiate(rt);
    rt.Frame(1 / 60.f);
    LetPopGame* g = LetPopGame::instance;
    for (auto _ : state) {
      bool ok = g->InitMap(level, nullptr);
      benchmark::DoNotOptimize(ok);
      if (!timeFrame) state.PauseTiming();
      rt.Frame(1 / 60.f);  // the previous board's pieces go at the frame's end
      if (!timeFrame) state.ResumeTiming();
    }
    state.counters["roads"] = static_cast<double>(g->m_EmptyLst.size());
    state.counters["level"] = level;
    rt.Shutdown();
  }
  engine::SettingsStore::Close();
  fs::remove_all(data);
}
void BM_InitMapOfTheLargestLevel(benchmark::State& state) { InitMapBench(state, false); }
void BM_LevelStartOfTheLargestLevel(benchmark::State& state) { InitMapBench(state, true); }
BENCHMARK(BM_InitMapOfTheLargestLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartOfTheLargestLevel)->Unit(benchmark::kMillisecond);

void BM_OneMove(benchmark::State& state) {
  auto levels = AllLevels();
  const Grid start = levels[LargestLevel(levels) - 1];
  // The grid and the ball carry over between iterations and are not set back, so the cost is
  // averaged over a board that changes as it is played.
  Grid g = start;
  Pos ball = BallStart(g);
  const MoveDir dirs[] = {MoveDir::Left, MoveDir::Up, MoveDir::Right, MoveDir::Down};
  size_t i = 0;
  for (auto _ : state) {
    // The mask cycles through the four directions, so i = 5 picks index 1, Up. It depends on the
    // array having exactly four entries.
    int n = ApplyMove(g, ball, dirs[i++ & 3]);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(IsGameWin(g));
  }
}
BENCHMARK(BM_OneMove);

void BM_ProveEveryLevel(benchmark::State& state) {
  auto levels = AllLevels();
  for (auto _ : state) {
    int solved = 0;
    for (const Grid& g : levels) solved += Solve(g, BallStart(g)).solved;
    // Compared with kMaxLevel rather than with the number of grids, so a level file that failed to
    // load is reported as well.
    if (solved != kMaxLevel) state.SkipWithError("a level could not be proved");
  }
  state.counters["levels"] = static_cast<double>(levels.size());
}
BENCHMARK(BM_ProveEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The hint's search within its budget (kHintStates) from the start of the
// largest level: the longest search a hint makes there.
void BM_HintSearch(benchmark::State& state) {
  std::vector<Grid> levels = AllLevels();
  int level = LargestLevel(levels);
  const Grid& g = levels[level - 1];
  TimeHintSearch(state, level, [&] { return Solve(g, BallStart(g), kHintStates); });
}
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
