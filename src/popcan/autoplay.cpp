// Plays the shipped levels with their proved solutions through real drags on
// the fixed clock: `pastime --autoplay popcan[:FROM-TO]`.
#include "common/autoplay_driver.h"
#include "engine/log.h"
#include "popcan/game.h"

namespace popcan {
namespace {

using common::MoveDir;

// Plays one level already started; returns an empty text or why it failed.
std::string PlayLevel(common::AutoplayDriver& drive, PopcanGame* g, const std::string& solution) {
  std::vector<MoveDir> moves;
  if (solution.empty()) return "no solution in the manifest";
  if (!common::LettersToMoves(solution, moves)) return "a bad move in the solution " + solution;
  if (!drive.WaitFor(5, [&] { return g->GameStarted; })) return "the can never landed";
  GameInput* input = g->m_InfoLayer->m_GameInput;
  for (MoveDir m : moves) {
    // Idle, and past the swipe reader's minimum time between swipes.
    if (!drive.WaitFor(10, [&] { return !g->HasWin && input->CanAccept(); })) return "the swipe reader never became ready";
    int before = g->UserMoveStep;
    // The board's Up (rows grow) is up on the screen.
    drive.Swipe(m, 200, 0.1);
    if (!drive.WaitFor(1, [&] { return g->UserMoveStep > before || g->HasWin; })) return "a swipe was not taken";
  }
  if (!drive.WaitFor(2, [&] { return g->HasWin; })) return "not won after the solution " + solution;
  int shown = g->m_WinLayersShown;
  Board* b = g->m_MapLayer->m_Board;
  if (!drive.WaitFor(20, [&] { return g->m_WinLayersShown > shown || (b && b->winAnimDone()); }))
    return "the win wave never ended";
  return {};
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  common::AutoplayDriver drive(rt, runner, "popcan");
  std::vector<nlohmann::json> manifest;
  std::string err;
  if (!common::ReadManifest("popcanLevels/manifest.json", kMaxLevel, manifest, err)) {
    engine::Log::Error("popcan: " + err);
    return {.won = 0, .failed = to - from + 1};
  }
  const auto solutions = common::ManifestTexts(manifest, "solution");
  rt.LoadScene("PopcanGame");
  runner.Step(2);
  if (!PopcanGame::instance) {
    engine::Log::Error("popcan: the PopcanGame scene has no controller");
    return {.won = 0, .failed = to - from + 1};
  }
  for (int level = from; level <= to; ++level) {
    PopcanGame* g = PopcanGame::instance;
    if (!g) {
      drive.Failed(level, "the controller is gone");
      continue;
    }
    // Without a win layer carrying a next button, the level is started directly.
    if (g->CurLevel != level || g->HasWin || !g->m_MapLayer->m_Board) g->StartLevel(level, -1);
    int shown = g->m_WinLayersShown;
    std::string why = PlayLevel(drive, g, solutions[CalculateRealLevel(level)]);
    if (!why.empty()) {
      drive.Failed(level, why);
      continue;
    }
    drive.Won();
    if (level == to) break;
    // On to the next level through the win layer's next button, when there is one.
    if (!drive.WaitFor(2, [&] { return g->m_WinLayersShown > shown; })) continue;
    bool tapped = false;
    for (int tries = 0; tries < 40 && g->CurLevel == level; ++tries) {
      drive.Wait(1.0 / 6);
      if (g->CurLevel == level && drive.Tap("PopcanWin.Btn_Next", err)) tapped = true;
    }
    drive.WaitFor(5, [&] { return g->CurLevel != level; });
    if (!tapped || g->CurLevel != level + 1)
      engine::Log::Error("popcan: level " + std::to_string(level) + ": the win layer's next did not start level " +
                         std::to_string(level + 1) + (err.empty() ? "" : ": " + err));
  }
  return drive.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("popcan", {1, kMaxLevel, Play});
  return true;
}();

}  // namespace
}  // namespace popcan
