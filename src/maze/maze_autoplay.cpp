// `pastime --autoplay maze[:FROM-TO]`: plays the levels with the solutions
// the level generator proved, as real drags on the screen (a quick swipe as
// soon as the reader takes one, a settled one once every post is down),
// checks the finish against the manifest and goes on through the win layer.
#include <cmath>

#include <nlohmann/json.hpp>

#include "common/autoplay_driver.h"
#include "common/level_ui_kit.h"
#include "common/my_data_utils.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scenario/autoplay.h"
#include "maze/maze_game.h"

namespace maze {
namespace {

constexpr const char* kManifest = "mazeLevels/manifest.json";

MazeGame* Game() { return MazeGame::instance; }

bool PostsDown() {
  MazeGame* g = Game();
  if (!g || !g->m_ObjLevel.get()) return true;
  for (PpPrevent* p : g->m_ObjLevel.get()->GetComponentsInChildren<PpPrevent>(true))
    if (p->m_Raised) return false;
  return true;
}

bool CloseCoinDialog(common::AutoplayDriver& drive) {
  if (!drive.runtime().FindFirst<common::MazeCoin3dDialog>()) return true;
  drive.Wait(0.4);
  std::string err;
  if (!drive.Tap("MazeCoin3dDialog.Btn_Close", err)) {
    engine::Log::Error("maze: the coin dialog's close button: " + err);
    return false;
  }
  return drive.WaitFor(2, [&] { return drive.runtime().FindFirst<common::MazeCoin3dDialog>() == nullptr; });
}

bool Idle() {
  MazeGame* g = Game();
  MazeGameInput* in = g ? g->GameInput() : nullptr;
  return g && in && !g->Moving && !g->Animing && in->m_Queue.empty();
}

std::string PlayLevel(common::AutoplayDriver& drive, int vLevel, const nlohmann::json& entry) {
  if (!drive.WaitFor(10, [&] { return Game() && Game()->GameStarted && Game()->CurLevel() == vLevel; }))
    return "the level did not start";
  if (int stored = common::MyDataUtils::GetInt(MazePsData::Pref_VirtualLevel, 1); stored != vLevel)
    return "maze_virtual_level is " + std::to_string(stored);
  std::vector<SolutionMove> moves;
  if (!entry.is_object() || !SolutionFromText(entry.value("solution", ""), moves) || moves.empty())
    return "no recorded solution";
  for (size_t i = 0; i < moves.size(); ++i) {
    const SolutionMove& m = moves[i];
    bool ready = drive.WaitFor(12, [&] {
      MazeGame* g = Game();
      if (!g || !Idle() || !g->GameInput()->CanAccept()) return false;
      return m.quick || PostsDown();
    });
    if (!ready) return "move " + std::to_string(i + 1) + ": the swipe reader never became ready";
    if (!CloseCoinDialog(drive)) return "the coin dialog did not close";
    const int before = Game()->GameInput()->m_Accepted;
    drive.Swipe(m.dir, 150, 0.1);
    if (!drive.WaitFor(0.5, [&] { return Game() && Game()->GameInput()->m_Accepted > before; }))
      return "move " + std::to_string(i + 1) + ": the swipe " + common::ToString(m.dir) + " was not taken";
  }
  MazeStage* stage = Game()->Stage();
  if (!drive.WaitFor(10, [&] { return stage && stage->State().won && Game()->Stage() == stage; }))
    return Game()->m_ObjWinOrFailLayer.get() ? "fell" : "not won";
  const int plates = entry.value("plates", 0), items = entry.value("awardItems", 0);
  const bool perfect = plates >= items * kAwardItemSlots + 1;
  if (!drive.WaitFor(2, [&] { return Game()->Stage() && Game()->Stage()->Perfect == perfect && Game()->Stage()->AwardTimes > 0; }))
    return std::string("Perfect is not ") + (perfect ? "true" : "false");
  const double want = entry.value("awardTimes", 0.0);
  if (std::abs(static_cast<double>(Game()->Stage()->AwardTimes) - want) > 1e-3)
    return "AwardTimes " + std::to_string(Game()->Stage()->AwardTimes) + ", the manifest says " + std::to_string(want);
  return {};
}

bool NextFromWinLayer(common::AutoplayDriver& drive, int vLevel) {
  if (!drive.WaitFor(10, [&] {
        CloseCoinDialog(drive);
        engine::GameObject* l = Game() ? Game()->m_ObjWinOrFailLayer.get() : nullptr;
        return l && l->GetComponent<common::MazeWin>();
      })) {
    engine::Log::Error("maze: level " + std::to_string(vLevel) + ": no win layer");
    return false;
  }
  drive.Wait(0.5);
  std::string err;
  if (!drive.Tap("MazeWin.Btn_Next", err)) {
    engine::Log::Error("maze: level " + std::to_string(vLevel) + ": the win layer's next button: " + err);
    return false;
  }
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  common::AutoplayDriver drive(rt, runner, "maze");
  std::vector<nlohmann::json> manifest;
  std::string err;
  if (!common::ReadManifest(kManifest, kMaxLevel, manifest, err)) engine::Log::Error("maze: " + err);
  common::MyDataUtils::SetInt(MazePsData::Pref_VirtualLevel, from);
  rt.LoadScene("MazeGame");
  runner.Step();
  static const nlohmann::json kNone;
  drive.PlayLevels(from, to, {
      .play = [&](int v) {
        const size_t real = static_cast<size_t>(CalculateRealLevel(v));
        return PlayLevel(drive, v, real < manifest.size() ? manifest[real] : kNone);
      },
      .next = [&](int v) { return NextFromWinLayer(drive, v); },
      .started = [](int v) { return Game() && Game()->GameStarted && Game()->CurLevel() == v; },
      .game = []() -> common::ILevelGame* { return Game(); },
      .real = [](int v) { return CalculateRealLevel(v); },
  });
  return drive.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("maze", {.firstLevel = 1, .lastLevel = kMaxLevel, .play = Play});
  return true;
}();

}  // namespace
}  // namespace maze
