// Maze costs: proving all 100 shipped levels, the hint's search from the
// start of the largest level, planning a move (on the
// largest shipped block, and a crossing that continues up the next blocks),
// reading and validating the largest level, setting up its largest block,
// and fetching the maze pack (download, check, unpack) from a file URL.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "common/grid_tools.h"
#include "maze/rules.h"
#include "maze/solver.h"
#include "maze/stage.h"
#include "maze/maze_fixture.h"
#include "hint_bench.h"

// Counts allocations, so the move planning can show it makes none. The
// replacement pairs malloc with free on both sides.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocs{0};
void* operator new(size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace maze;
namespace fs = std::filesystem;

std::string BuildDir() { return fs::path(PASTIME_RES_DIR).parent_path().string(); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string LevelText(int n) {
  return ReadAll(BuildDir() + "/generated/packs/maze/mazeLevels/level_" + std::to_string(n) + ".prefab");
}

LevelShape Shape(int n) {
  LevelSource src;
  std::string err;
  LevelShape lv;
  std::vector<std::string> errors;
  if (!SourceFromTemplateJson(LevelText(n), n, src, err) || !BuildLevel(src, lv, errors)) return {};
  return lv;
}

// The level with the largest template text, and the level and block with
// the most cells.
int LargestLevel() {
  int best = 1;
  size_t size = 0;
  for (int n = 1; n <= kMaxLevel; ++n) {
    size_t s = LevelText(n).size();
    if (s > size) {
      size = s;
      best = n;
    }
  }
  return best;
}
std::pair<int, int> LargestBlock() {
  std::pair<int, int> best{1, 0};
  int cells = 0;
  for (int n = 1; n <= kMaxLevel; ++n) {
    LevelShape lv = Shape(n);
    for (size_t b = 0; b < lv.blocks.size(); ++b)
      if (lv.blocks[b].rows * lv.blocks[b].cols > cells) {
        cells = lv.blocks[b].rows * lv.blocks[b].cols;
        best = {n, static_cast<int>(b)};
      }
  }
  return best;
}

void BM_ProveAllLevels(benchmark::State& state) {
  std::vector<LevelShape> levels;
  for (int n = 1; n <= kMaxLevel; ++n) levels.push_back(Shape(n));
  for (auto _ : state) {
    std::atomic<int> next{0}, proved{0};
    auto work = [&] {
      for (int i; (i = next.fetch_add(1)) < kMaxLevel;) proved += Solve(levels[i]).solved;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < static_cast<int>(state.range(0)); ++t) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    if (proved != kMaxLevel) state.SkipWithError("a level did not prove");
  }
}
BENCHMARK(BM_ProveAllLevels)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hint's search (and the stuck notice's proof) from the start of the
// largest level, within kHintStates.
void BM_HintSearch(benchmark::State& state) {
  const int level = LargestLevel();
  LevelShape lv = Shape(level);
  const PlayState start = NewPlay(lv);
  TimeHintSearch(state, level, [&] { return SolveFrom(lv, start, kHintStates); });
}
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMillisecond);

// Every direction from every cell the largest block's solution stops on.
void BM_PlanMoveLargestBlock(benchmark::State& state) {
  auto [level, block] = LargestBlock();
  LevelShape lv = Shape(level);
  std::vector<nlohmann::json> manifest;
  std::string err;
  common::ParseManifest(ReadAll(std::string(PASTIME_RES_DIR) + "/mazeLevels/manifest.json"), kMaxLevel, manifest, err);
  if (manifest.size() <= static_cast<size_t>(level) || !manifest[level].is_object()) {
    state.SkipWithError("no manifest");
    return;
  }
  std::vector<SolutionMove> moves;
  SolutionFromText(manifest[level]["solution"].get<std::string>(), moves);
  std::vector<PlayState> states;
  PlayState st = NewPlay(lv);
  MovePlan plan;
  for (const auto& m : moves) {
    if (st.blockIdx == block && !st.inCurve) states.push_back(st);
    Swipe(lv, st, m.dir, !m.quick, plan);
    if (st.won) break;
  }
  if (states.empty()) {
    state.SkipWithError("the solution never stands on the block");
    return;
  }
  const MoveDir dirs[4] = {MoveDir::Left, MoveDir::Right, MoveDir::Up, MoveDir::Down};
  size_t i = 0;
  long before = g_allocs.load();
  for (auto _ : state) {
    const PlayState& s = states[i % states.size()];
    benchmark::DoNotOptimize(PlanMove(lv, s, dirs[i % 4], plan));
    ++i;
  }
  state.counters["allocs"] = static_cast<double>(g_allocs.load() - before);
  state.SetLabel("level " + std::to_string(level) + " block " + std::to_string(block) + " (" +
                 std::to_string(lv.blocks[block].rows) + "x" + std::to_string(lv.blocks[block].cols) + ")");
}
BENCHMARK(BM_PlanMoveLargestBlock);

// An up slide of 13 cells that crosses a bridge of 12 slots and goes on up
// a second 14-row block, across its bridge and up a third: the longest plan.
void BM_PlanMoveCrossingAndContinuation(benchmark::State& state) {
  using namespace maze_test;
  std::vector<std::string> rows(14, "#..........#");
  for (auto& r : rows) r[6] = '.';
  DrawnBlock b{rows, {13, 6}, {0, 6}, {}, {}};
  LevelShape lv = Build(LevelOf({b, b, b}, {12, 12}));
  PlayState st = NewPlay(lv);
  MovePlan plan;
  long before = g_allocs.load();
  for (auto _ : state) benchmark::DoNotOptimize(PlanMove(lv, st, MoveDir::Up, plan));
  state.counters["allocs"] = static_cast<double>(g_allocs.load() - before);
  state.counters["cells"] = static_cast<double>(plan.path.size());
  if (plan.crossings != 2) state.SkipWithError("the plan does not cross both bridges");
}
BENCHMARK(BM_PlanMoveCrossingAndContinuation);

void BM_ParseAndValidateLargestLevel(benchmark::State& state) {
  int level = LargestLevel();
  std::string text = LevelText(level);
  for (auto _ : state) {
    LevelSource src;
    std::string err;
    LevelShape lv;
    std::vector<std::string> errors;
    bool ok = SourceFromTemplateJson(text, level, src, err) && BuildLevel(src, lv, errors);
    if (!ok) state.SkipWithError("the level does not validate");
    benchmark::DoNotOptimize(lv);
  }
  state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_ParseAndValidateLargestLevel)->Unit(benchmark::kMicrosecond);

// Setting up the largest block of the shipped levels on its stage (cells,
// holes, posts, ramps, triangle models, the walls' and floor's meshes).
void BM_SetUpLargestBlock(benchmark::State& state) {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  auto [level, block] = LargestBlock();
  std::string err;
  auto t = engine::Template::Parse(LevelText(level), "level.prefab", &err);
  if (!t) {
    state.SkipWithError("the template does not read");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    engine::Runtime rt;
    engine::TweenSystem tweens(rt);
    engine::GameObject* root = t->Instantiate(rt, nullptr, nullptr);
    MazeStage* stage = root->GetComponent<MazeStage>();
    // The stage's own start sets up block 0; measure the largest block alone.
    rt.Frame(1.f / 60);
    stage->m_Blocks[block]->m_Inited = false;
    state.ResumeTiming();
    stage->InitBlockAt(block);
    state.PauseTiming();
    rt.Shutdown();
    state.ResumeTiming();
  }
  state.SetLabel("level " + std::to_string(level) + " block " + std::to_string(block));
}
BENCHMARK(BM_SetUpLargestBlock)->Unit(benchmark::kMicrosecond);

// The maze pack fetched into an empty cache from the build's packs through a
// file URL: read, SHA-256 check, unpack, then the first level loaded.
void BM_FetchMazePack(benchmark::State& state) {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  std::string cache = (fs::temp_directory_path() / ("pastime-maze-bench-" + std::to_string(::getpid()))).string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(cache);
    engine::Runtime rt;
    engine::Assets assets(rt);
    assets.SetCacheDir(cache);
    assets.SetContentUrl("file://" + std::string(PASTIME_RES_DIR) + "/packs/");
    state.ResumeTiming();
    auto h = assets.Load("Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab");
    while (!h.IsDone()) {
      assets.WaitForWorkers();
      rt.Frame(1.f / 60);
    }
    if (!h.Error().empty()) state.SkipWithError(h.Error().c_str());
    state.PauseTiming();
    h.Release();
    rt.Shutdown();
    state.ResumeTiming();
  }
  fs::remove_all(cache);
  state.counters["pack_bytes"] = static_cast<double>(fs::file_size(std::string(PASTIME_RES_DIR) + "/packs/maze.tar.gz"));
}
BENCHMARK(BM_FetchMazePack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
