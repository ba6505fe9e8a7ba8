// HousePaint: proving every shipped level, one move (length and completion
// cut) on the largest wall, starting the largest level in the scene, and a
// headless frame while the house turns between walls.
#include <benchmark/benchmark.h>

#include "hint_bench.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/store/settings_store.h"
#include "engine/template.h"
#include "common/res_load_path.h"
#include "housepaint/hp_game.h"
#include "housepaint/solver.h"
#include "support/engine_world.h"

namespace {

namespace fs = std::filesystem;
using namespace housepaint;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const fs::path kLevels = fs::path(PASTIME_RES_DIR).parent_path() / "generated/housepaint/hpLevels";

std::vector<HpLevelData> AllLevels() {
  std::vector<HpLevelData> out;
  for (int n = 1; n <= kMaxLevel; ++n) {
    auto doc = nlohmann::json::parse(ReadFile(kLevels / ("level_" + std::to_string(n) + ".prefab")), nullptr, false);
    HpLevelData d;
    std::string err;
    if (doc.is_object() && ParseLevel(doc["components"][0].value("m_TxtLevel", ""), d, err)) out.push_back(d);
  }
  return out;
}

// The level (1-based) with the most free cells over its walls, and its largest wall.
int LargestLevel(const std::vector<HpLevelData>& levels, HpWallFace* wall = nullptr) {
  int best = 0, bestCells = -1, wallCells = -1;
  for (size_t i = 0; i < levels.size(); ++i) {
    int cells = 0;
    for (const HpWallFace& f : levels[i].m_Faces) {
      cells += FreeCellCount(f);
      if (wall && FreeCellCount(f) > wallCells) {
        wallCells = FreeCellCount(f);
        *wall = f;
      }
    }
    if (cells > bestCells) {
      bestCells = cells;
      best = static_cast<int>(i);
    }
  }
  return best + 1;
}

void BM_ProveEveryLevel(benchmark::State& state) {
  auto levels = AllLevels();
  for (auto _ : state) {
    int proved = 0, walls = 0;
    for (const HpLevelData& d : levels)
      for (const HpWallFace& f : d.m_Faces) {
        ++walls;
        proved += ProveWall(f).solved;
      }
    if (proved != walls || levels.size() != static_cast<size_t>(kMaxLevel))
      state.SkipWithError("a wall could not be proved");
  }
  state.counters["levels"] = static_cast<double>(levels.size());
}
BENCHMARK(BM_ProveEveryLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

// A move's length with the completion cut, on the wall with the most free
// cells: once from a fresh wall (no cut: the wall is far from complete) and
// once with every cell but the last painted (the cut counts back over paint).
void BM_MoveOnTheLargestWall(benchmark::State& state) {
  HpWallFace wall;
  LargestLevel(AllLevels(), &wall);
  const bool nearlyDone = state.range(0) == 1;
  if (nearlyDone) {
    // All painted but one cell in the entry's row: a sweep there completes it.
    for (int& v : wall.m_Data)
      if (v == TileId::Empty) v = TileId::Filled;
    int r = wall.m_EntryRowIdx;
    for (int c = wall.m_ColumnCount - 1; c >= 0; --c)
      if (Passable(wall.At(r, c)) && c != wall.m_EntryColIdx) {
        wall.At(r, c) = TileId::Empty;
        break;
      }
  }
  const MoveDir dirs[] = {MoveDir::Left, MoveDir::Up, MoveDir::Right, MoveDir::Down};
  size_t i = 0;
  for (auto _ : state) {
    int n = MoveCount(wall, wall.m_EntryRowIdx, wall.m_EntryColIdx, dirs[i++ & 3]);
    benchmark::DoNotOptimize(n);
  }
  state.counters["cells"] = FreeCellCount(wall);
}
BENCHMARK(BM_MoveOnTheLargestWall)->Arg(0)->Arg(1);

struct World : test_support::EngineWorld {
  World() {
    auto scene = engine::Template::Parse(ReadFile(fs::path(PASTIME_RES_DIR) / "scenes/HousePaintGame.json"),
                                         "HousePaintGame.json", nullptr);
    scene->Instantiate(rt);
    rt.Frame(1 / 60.f);
  }
  bool Until(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) rt.Frame(1 / 60.f);
    return done();
  }
};

void Setup(fs::path& data) {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  data = fs::temp_directory_path() / "housepaint_bench_data";
  engine::SettingsStore::Open(data);
  engine::Resources::SetRoot(PASTIME_RES_DIR);
}

// Instantiating the largest level's template under the controller: the
// stage builds its grids and tile maps, creates the role and the pieces
// build (or share) their meshes.
void BM_StartTheLargestLevel(benchmark::State& state) {
  fs::path data;
  Setup(data);
  const int level = LargestLevel(AllLevels());
  {
    World w;
    HousePaintGame* g = HousePaintGame::instance;
    std::string err;
    auto tmpl = std::static_pointer_cast<engine::Template>(
        engine::AssetResolvers::Resolve("template", common::ResLoadPath::HousePaintLevelKey(level), err));
    if (!g || !tmpl) {
      state.SkipWithError(("no scene or template: " + err).c_str());
      return;
    }
    for (auto _ : state) {
      engine::GameObject* obj = tmpl->Instantiate(w.rt, &g->transform());
      benchmark::DoNotOptimize(obj);
      state.PauseTiming();
      w.rt.Destroy(obj);
      w.rt.Frame(1 / 60.f);
      state.ResumeTiming();
    }
    state.counters["level"] = level;
    w.rt.Shutdown();
  }
  engine::SettingsStore::Close();
  fs::remove_all(data);
}
BENCHMARK(BM_StartTheLargestLevel)->Unit(benchmark::kMillisecond);

// One headless frame while the house turns (level 2: its first wall won by
// right, up, then a second of turning).
void BM_FrameDuringTurn(benchmark::State& state) {
  fs::path data;
  Setup(data);
  {
    World w;
    HousePaintGame* g = HousePaintGame::instance;
    auto turning = [&] {
      g->StartLevel(2, 0);
      if (!w.Until([&] { return g->GameStarted && g->Stage(); })) return false;
      g->Stage()->ToRight();
      w.Until([&] { return !g->Moving; });
      g->Stage()->ToUp();
      g->Stage()->Check();
      return w.Until([&] { return g->Animing && g->CameraRotateCount == 0 && !g->Moving; });
    };
    if (!g || !turning()) {
      state.SkipWithError("the turn did not start");
      return;
    }
    int frames = 0;
    for (auto _ : state) {
      w.rt.Frame(1 / 60.f);
      if (!g->Animing) {
        state.PauseTiming();
        if (!turning()) state.SkipWithError("the turn did not start again");
        state.ResumeTiming();
      }
      ++frames;
    }
    state.counters["frames"] = frames;
    w.rt.Shutdown();
  }
  engine::SettingsStore::Close();
  fs::remove_all(data);
}
BENCHMARK(BM_FrameDuringTurn)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The hint's search within its budget (kHintStates) from the entry of the
// largest wall of the shipped levels: the longest search a hint makes.
void BM_HintSearch(benchmark::State& state) {
  HpWallFace wall;
  int level = LargestLevel(AllLevels(), &wall);
  state.counters["cells"] = FreeCellCount(wall);
  TimeHintSearch(state, level, [&] { return SolveWallFrom(wall, wall.m_EntryRowIdx, wall.m_EntryColIdx, kHintStates); });
}
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
