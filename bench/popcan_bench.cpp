// Popcan costs: building the largest shipped board as the game does (level
// file, board template, every cell object), one move of the rule core, and
// proving every shipped level with the solver.
#include <benchmark/benchmark.h>

#include "hint_bench.h"

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "popcan/board.h"
#include "popcan/game.h"
#include "popcan/solver.h"

namespace {

// The manifest lists the shipped levels with their sizes and files, and each benchmark starts from
// it. Two of them use it to pick the level with the most cells, one building it through a MapLayer
// and one playing moves on the plain grid; the third solves each level it can parse. Loading the
// manifest also sets the resource root, so it has to come before the other resource reads.
nlohmann::json Manifest() {
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  auto text = engine::Resources::ReadText("popcanLevels/manifest.json");
  // With exceptions turned off, malformed text gives a discarded value instead of a throw; a
  // missing file gives null.
  return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

// The level with the most cells.
int LargestLevel(const nlohmann::json& m) {
  // Level 1 is the answer when the manifest has no entries. On a tie the level listed first stays.
  int best = 1, cells = 0;
  for (auto& e : m)
    if (e["rows"].get<int>() * e["columns"].get<int>() > cells) {
      cells = e["rows"].get<int>() * e["columns"].get<int>();
      best = e["level"].get<int>();
    }
  return best;
}

void BM_BuildLargestBoard(benchmark::State& state) {
  engine::Log::SetPrintLevel(engine::LogLevel::Off);
  int level = LargestLevel(Manifest());
  engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::RegisterResolvers();
  engine::Runtime rt;
  engine::TweenSystem tweens(rt);
  engine::Assets assets(rt);  // resolves the templates by key
  auto* map = rt.CreateObject("MapLayer")->AddComponent<popcan::MapLayer>();
  // The first build is untimed and shows whether the level can be built at all. The timed calls
  // then run on the same MapLayer, so they measure building over an existing board.
  if (!map->Init(level, nullptr)) {
    state.SkipWithError("the board was not built");
    return;
  }
  for (auto _ : state) {
    bool ok = map->Init(level, nullptr);
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(map->m_Board->rows()) + "x" +
                 std::to_string(map->m_Board->cols()));
}
BENCHMARK(BM_BuildLargestBoard)->Unit(benchmark::kMillisecond);

// The largest level's board with its start covered and the can's start pose.
bool LargestStart(benchmark::State& state, popcan::Grid& b, popcan::Pose& p, int& level) {
  level = LargestLevel(Manifest());
  auto text = engine::Resources::ReadText("popcanLevels/Level_" + std::to_string(level - 1));
  popcan::Level lv;
  std::string err;
  if (!text || !popcan::ParseLevel(*text, lv, err)) {
    state.SkipWithError("no level");
    return false;
  }
  b = lv.board;
  p = popcan::StartPose(b, lv.startRow, lv.startCol);
  return true;
}

void BM_OneMove(benchmark::State& state) {
  popcan::Grid b;
  popcan::Pose p;
  int level = 0;
  if (!LargestStart(state, b, p, level)) return;
  const common::MoveDir dirs[] = {common::MoveDir::Right, common::MoveDir::Up, common::MoveDir::Left,
                                  common::MoveDir::Down};
  size_t i = 0;
  for (auto _ : state) {
    popcan::MoveResult r;
    if (popcan::PlanMove(b, p, dirs[i++ & 3], r)) {
      for (auto& c : r.covered) b.At(c.rowIdx, c.colIdx) = popcan::kFilled;
      p = r.pose;
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_OneMove)->Unit(benchmark::kNanosecond);

void BM_ProveAllLevels(benchmark::State& state) {
  auto m = Manifest();
  std::vector<popcan::Level> levels;
  for (auto& e : m) {
    auto text = engine::Resources::ReadText("popcanLevels/" + e["file"].get<std::string>());
    popcan::Level lv;
    std::string err;
    // Levels that can't be read or parsed are skipped, so the total in the label counts parsed
    // levels, not manifest entries.
    if (text && popcan::ParseLevel(*text, lv, err)) levels.push_back(std::move(lv));
  }
  int solved = 0;
  for (auto _ : state) {
    // Reset for each pass so that the label shows one pass's result and not a running sum.
    solved = 0;
    for (auto& lv : levels) solved += popcan::Solve(lv.board, lv.startRow, lv.startCol).solved;
  }
  state.SetLabel(std::to_string(solved) + " of " + std::to_string(levels.size()) + " solved");
}
BENCHMARK(BM_ProveAllLevels)->Unit(benchmark::kSecond)->Iterations(1);

// The hint's search within its budget (kHintStates) from the start of the
// largest level: the longest search a hint makes there.
void BM_HintSearch(benchmark::State& state) {
  popcan::Grid b;
  popcan::Pose p;
  int level = 0;
  if (!LargestStart(state, b, p, level)) return;
  TimeHintSearch(state, level, [&] { return popcan::SolveFrom(b, p, popcan::kHintStates); });
}
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
