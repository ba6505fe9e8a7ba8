// Plays the shipped levels with the solver's moves from the manifest, as
// taps on the posts through the real input path.
#include "common/autoplay_driver.h"
#include "engine/log.h"
#include "engine/render/components.h"
#include "ferrule/app.h"
#include "ferrule/game.h"
#include "ferrule/screens.h"
#include "ferrule/solver.h"

namespace ferrule {
namespace {

// A tap on the post where a finger would tap it.
bool TapPost(common::AutoplayDriver& drive, Game* g, int post, std::string& err) {
  auto s = g->PostScreenPoint(post);
  if (!s) {
    err = !g->PostObject(post) ? "no post " + std::to_string(post) : "no camera";
    return false;
  }
  drive.TapAt(*s);
  return true;
}

// Plays one level already started; returns an empty text or why it failed.
std::string PlayLevel(common::AutoplayDriver& drive, Game* g, const std::string& solution) {
  // The tutorial's message steps wait for a tap anywhere.
  for (int i = 0; i < 8 && g->m_InfoLayer && g->m_InfoLayer->m_Guide && g->m_InfoLayer->m_Guide->Showing() &&
                  g->m_InfoLayer->m_Guide->m_GuideIdx >= 6;
       ++i) {
    std::string e;
    drive.Tap("Guide.Btn_Any", e);
  }
  std::vector<Move> moves;
  if (solution.empty()) return "no solution in the manifest";
  if (!ParseMoves(solution, moves)) return "a bad solution in the manifest: " + solution;
  for (const Move& m : moves)
    for (int post : {m.from, m.to}) {
      if (!drive.WaitFor(4, [g] { return g->m_CanMove; })) return "the board stayed busy";
      std::string why;
      if (!TapPost(drive, g, post, why)) return why;
      drive.Wait(0);
    }
  // The win layer opens 1.2 s after the winning move has landed.
  if (!drive.WaitFor(4, [g] { return g->HasWinLayer(); }))
    return "no win after the solution (board " + g->LevelText() + ")";
  return {};
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  common::AutoplayDriver drive(rt, runner, "ferrule autoplay");
  std::vector<nlohmann::json> manifest;
  std::string err;
  if (!common::ReadManifest("ferruleLevels/manifest.json", kMaxLevel, manifest, err)) {
    engine::Log::Error("ferrule autoplay: " + err);
    return {.won = 0, .failed = to - from + 1};
  }
  const auto solutions = common::ManifestTexts(manifest, "solution");
  rt.LoadScene("FerruleScene");
  runner.Step(3);
  FerruleApp* app = FerruleApp::instance;
  if (!app) {
    engine::Log::Error("ferrule autoplay: the scene has no FerruleApp");
    return {.won = 0, .failed = to - from + 1};
  }
  app->StartGame(from);
  runner.Step(2);
  for (int level = from; level <= to; ++level) {
    Game* g = app->GetGameInstance();
    std::string why = !g || g->CurLevel != level ? "the level did not start"
                                                 : PlayLevel(drive, g, solutions[CalculateRealLevel(level)]);
    if (!why.empty()) {
      drive.Failed(level, why);
      if (level < to) {
        app->StartGame(level + 1);
        runner.Step(2);
      }
      continue;
    }
    drive.Won();
    if (level < to) {
      drive.Wait(1.0 / 30);
      std::string e;
      if (!drive.Tap("FerruleWin.Btn_Next", e)) {
        engine::Log::Error("ferrule autoplay: level " + std::to_string(level) + ": next: " + e);
        app->StartGame(level + 1);
      }
      drive.Wait(1.0 / 30);
    }
  }
  return drive.result();
}

// Initialising this constant does the registering, so nothing has to call it. In a static library
// the linker can drop the whole object file if nothing else refers to it.
const bool registered = [] {
  engine::Autoplayers::Register("ferrule", {1, kMaxLevel, Play});
  return true;
}();

}  // namespace
}  // namespace ferrule
