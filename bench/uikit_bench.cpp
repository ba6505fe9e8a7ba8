// The level screens: opening the win layer from its template (what a won
// level costs before its first frame) and a frame with it open (needle and
// extra-coin text), with the shell objects the screens use.
#include <benchmark/benchmark.h>

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/level_kit.h"
#include "common/level_ui_kit.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace {

class BenchGame : public engine::Component, public common::ILevelGame {
 public:
  int CurLevel() const override { return 7; }
  int SkinIdx() const override { return 0; }
  void StartLevel(int, int) override {}
  int RecordVirtualLevel() const override { return record; }
  void SetRecordVirtualLevel(int v) override { record = v; }
  void SaveRecord() override {}
  void PlayBtnSound() override {}
  void PlayCoinSound() override {}
  void UpdateMusicState() override {}
  void OnCreate() override { common::LevelGames::Set(common::LevelGameKey::LetsPop, this); }
  void OnDestroy() override { common::LevelGames::Clear(common::LevelGameKey::LetsPop, this); }
  int record = 1;
};

struct Shell {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::Assets assets{rt};
  engine::UiSystem ui{rt};
  BenchGame* game = nullptr;
  Shell() {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    // No store is opened: the records save into one without a file, so
    // disk flushes are not part of the figures.
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    rt.input.screenSize = {720, 1280};
    common::GameData::instance = nullptr;
    common::DialogMgr::instance = nullptr;
    rt.buildDepth++;
    engine::GameObject* shared = rt.CreateObject("GameData");
    shared->AddComponent<common::GameData>();
    shared->AddComponent<common::GlobalPsData>();
    rt.buildDepth--;
    rt.Activate(shared);
    game = rt.CreateObject("Game")->AddComponent<BenchGame>();
    rt.Frame(1 / 60.f);
  }
  ~Shell() {
    rt.Shutdown();
    common::GameData::instance = nullptr;
  }
};

void BM_WinLayerOpen(benchmark::State& state) {
  Shell s;
  for (auto _ : state) {
    engine::GameObject* win = engine::InstantiateByKey(s.rt, "pf_LetPopWin", &s.game->transform());
    s.rt.Frame(1 / 60.f);  // its start: records, report, texts, pop-in
    benchmark::DoNotOptimize(win);
    s.rt.Destroy(win);
    s.rt.Frame(1 / 60.f);
  }
}
BENCHMARK(BM_WinLayerOpen)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWinLayer(benchmark::State& state) {
  Shell s;
  engine::InstantiateByKey(s.rt, "pf_LetPopWin", &s.game->transform());
  for (int i = 0; i < 60; ++i) s.rt.Frame(1 / 60.f);  // past the pop-in
  for (auto _ : state) s.rt.Frame(1 / 60.f);
}
BENCHMARK(BM_FrameWithWinLayer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
