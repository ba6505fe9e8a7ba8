// Maze scene costs without a renderer: from a loaded template to the frame
// with block 0 set up and the player placed, and one frame in the middle of
// a slide (the step runner, the camera follower, the tweens).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "maze/maze_game.h"

namespace {

using namespace maze;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The largest shipped level by template size.
std::shared_ptr<engine::Template> Largest() {
  static std::shared_ptr<engine::Template> t = [] {
    const std::string dir = std::string(PASTIME_RES_DIR) + "/../generated/packs/maze/mazeLevels/level_";
    std::string best;
    for (int n = 1; n <= kMaxLevel; ++n) {
      std::string s = ReadAll(dir + std::to_string(n) + ".prefab");
      if (s.size() > best.size()) best = std::move(s);
    }
    std::string err;
    return std::shared_ptr<engine::Template>(engine::Template::Parse(best, "level.prefab", &err));
  }();
  return t;
}

struct Scene {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  MazeGame* game = nullptr;
  MazePlayer* player = nullptr;
  Scene() {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    auto* cam = rt.CreateObject("Camera");
    cam->AddComponent<engine::Camera>();
    engine::GameObject* root = rt.CreateObject("MazeGame");
    game = root->AddComponent<MazeGame>();
    engine::GameObject* p = rt.CreateObject("Player", &root->transform());
    player = p->AddComponent<MazePlayer>();
    p->AddComponent<MazeCameraFollow>()->m_tCamera = &cam->transform();
    game->m_Player = player;
    rt.Frame(1.f / 60);  // the controller's start (no asset system: no level)
  }
  ~Scene() { rt.Shutdown(); }
  MazeStage* Spawn() {
    engine::GameObject* level = Largest()->Instantiate(rt, &game->transform(), nullptr);
    MazeStage* s = level ? level->GetComponent<MazeStage>() : nullptr;
    game->m_MazeStage = s;
    return s;
  }
};

void BM_TemplateToPlayerPlaced(benchmark::State& state) {
  Scene sc;
  if (!Largest()) {
    state.SkipWithError("no shipped level");
    return;
  }
  for (auto _ : state) {
    MazeStage* s = sc.Spawn();
    sc.rt.Frame(1.f / 60);  // the stage's start: validation, block 0
    sc.player->InitPlayer(s->m_Blocks[0], nullptr);
    benchmark::DoNotOptimize(sc.player->Count);
    state.PauseTiming();
    sc.rt.Destroy(s->gameObject());
    sc.game->m_MazeStage = nullptr;
    sc.rt.Frame(1.f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TemplateToPlayerPlaced)->Unit(benchmark::kMicrosecond);

void BM_FrameMidSlide(benchmark::State& state) {
  Scene sc;
  MazeStage* s = sc.Spawn();
  for (int i = 0; i < 30; ++i) sc.rt.Frame(1.f / 60);
  if (!s || !s->IsValid()) {
    state.SkipWithError("the level did not set up");
    return;
  }
  sc.game->AttachStage();
  sc.player->InitPlayer(s->m_Blocks[0], nullptr);
  for (int i = 0; i < 40; ++i) sc.rt.Frame(1.f / 60);
  const MoveDir dirs[] = {MoveDir::Up, MoveDir::Left, MoveDir::Right, MoveDir::Down};
  int d = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A slide running: start one when the last has ended.
    for (int tries = 0; !sc.game->Moving && tries < 4; ++tries) {
      sc.game->Animing = false;
      s->Move(dirs[d++ % 4]);
    }
    state.ResumeTiming();
    sc.rt.Frame(1.f / 60);
  }
}
BENCHMARK(BM_FrameMidSlide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
