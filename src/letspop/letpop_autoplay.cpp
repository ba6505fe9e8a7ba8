// `pastime --autoplay letspop[:FROM-TO]`: plays the levels with the
// solutions the level generator recorded, as real drags on the screen.
#include "common/autoplay_driver.h"
#include "common/my_data_utils.h"
#include "engine/log.h"
#include "letspop/letpop_game.h"

namespace letspop {
namespace {

LetPopGame* Game() { return LetPopGame::instance; }

// Plays one level already started; returns an empty text or why it failed.
std::string PlayLevel(common::AutoplayDriver& drive, int vLevel, const std::string& solution) {
  if (!drive.WaitFor(10, [&] { return Game() && Game()->GameStarted && Game()->CurLevel() == vLevel; }))
    return "the level did not start";
  if (int stored = common::MyDataUtils::GetInt(LetPopPsData::Pref_VirtualLevel, 1); stored != vLevel)
    return "letpop_virtual_level is " + std::to_string(stored);
  std::vector<MoveDir> moves;
  if (solution.empty()) return "no recorded solution";
  if (!common::LettersToMoves(solution, moves)) return "a bad move in the solution " + solution;
  for (MoveDir d : moves) {
    bool ready = drive.WaitFor(10, [&] {
      LetPopGame* g = Game();
      return g && g->m_GameInput && !g->Moving && g->m_GameInput->CanAccept();
    });
    if (!ready) return "the swipe reader never became ready";
    const int before = Game()->m_GameInput->m_Accepted;
    // Up on the board is up on the screen.
    drive.Swipe(d, 150, 0.1);
    if (!drive.WaitFor(0.5, [&] { return Game() && Game()->m_GameInput->m_Accepted > before; }))
      return std::string("the swipe ") + common::ToString(d) + " was not taken";
  }
  if (!drive.WaitFor(10, [&] { return Game() && !Game()->Moving; })) return "the ball never stopped";
  if (!Game()->HasWin) return "not won after the solution";
  return {};
}

// The win layer opens after the fireworks; its next button stores and
// starts the following level.
bool NextFromWinLayer(common::AutoplayDriver& drive, int vLevel) {
  auto layer = [] { return Game() ? Game()->m_ObjWinOrFailLayer.get() : nullptr; };
  if (!drive.WaitFor(10, [&] { return layer() != nullptr; })) {
    engine::Log::Error("letspop: level " + std::to_string(vLevel) + ": no win layer");
    return false;
  }
  drive.Wait(0.5);  // the panel pops in
  std::string err;
  if (!drive.Tap("LetPopWin.Btn_Next", err)) {
    engine::Log::Error("letspop: level " + std::to_string(vLevel) + ": the win layer's next button: " + err);
    return false;
  }
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  common::AutoplayDriver drive(rt, runner, "letspop");
  std::vector<nlohmann::json> manifest;
  std::string err;
  if (!common::ReadManifest("letsPopLevels/manifest.json", kMaxLevel, manifest, err)) engine::Log::Error(err);
  const auto solutions = common::ManifestTexts(manifest, "solution");
  common::MyDataUtils::SetInt(LetPopPsData::Pref_VirtualLevel, from);
  common::MyDataUtils::Sync();  // the level the run shows is the stored one from its first frame
  rt.LoadScene("LetPopGame");
  runner.Step();
  for (int v = from; v <= to; ++v) {
    const int real = CalculateRealLevel(v);
    std::string why = PlayLevel(drive, v, real < static_cast<int>(solutions.size()) ? solutions[real] : "");
    if (why.empty()) drive.Won();
    else drive.Failed(v, "(real " + std::to_string(real) + ") " + why);
    LetPopGame* g = Game();
    if (!g || v == to) break;
    if (why.empty() && NextFromWinLayer(drive, v)) continue;
    // A failed level has no win layer: go on as its skip would.
    g->SetRecordVirtualLevel(v + 1);
    g->SaveRecord();
    g->StartLevel(v + 1, -1);
  }
  return drive.result();
}

// The constant exists for its initializer, which registers the player during static
// initialization, without a call from elsewhere.
const bool registered = [] {
  engine::Autoplayers::Register("letspop", {.firstLevel = 1, .lastLevel = kMaxLevel, .play = Play});
  return true;
}();

}  // namespace
}  // namespace letspop
