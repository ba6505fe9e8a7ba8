// `pastime --autoplay housepaint[:FROM-TO]`: plays the levels with the
// solutions the level generator recorded, wall by wall, as real drags on
// the screen, and goes on to each next level through the win layer.
#include <nlohmann/json.hpp>

#include "common/autoplay_driver.h"
#include "common/level_ui_kit.h"
#include "common/my_data_utils.h"
#include "engine/assets/assets.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scenario/autoplay.h"
#include "housepaint/hp_game.h"

namespace housepaint {
namespace {

HousePaintGame* Game() { return HousePaintGame::instance; }

// The coin dialog of a coin picked before the last wall: closed, play goes on.
bool CloseCoinDialog(common::AutoplayDriver& drive) {
  if (!drive.runtime().FindFirst<common::HpCoin3dDialog>()) return true;
  drive.Wait(0.4);  // it pops in
  std::string err;
  if (!drive.Tap("HpCoin3dDialog.Btn_Close", err)) {
    engine::Log::Error("housepaint: the coin dialog's close button: " + err);
    return false;
  }
  return drive.WaitFor(2, [&] { return drive.runtime().FindFirst<common::HpCoin3dDialog>() == nullptr; });
}

// Plays one level already started, wall by wall; empty or why it failed.
std::string PlayLevel(common::AutoplayDriver& drive, int vLevel, const std::vector<std::string>& walls) {
  if (!drive.WaitFor(10, [&] { return Game() && Game()->GameStarted && Game()->CurLevel() == vLevel; }))
    return "the level did not start";
  if (int stored = common::MyDataUtils::GetInt(HousePaintPsData::Pref_VirtualLevel, 1); stored != vLevel)
    return "hp_virtual_level is " + std::to_string(stored);
  HpStage* stage = Game()->Stage();
  if (!stage) return "no stage";
  if (walls.empty() || static_cast<int>(walls.size()) != stage->WallCount()) return "no recorded solution";
  for (size_t w = 0; w < walls.size(); ++w) {
    std::vector<MoveDir> moves;
    if (!common::LettersToMoves(walls[w], moves)) return "bad solution \"" + walls[w] + "\"";
    for (MoveDir d : moves) {
      // Through the turn to this wall, then until the reader takes a swipe.
      bool ready = drive.WaitFor(10, [&] {
        HousePaintGame* g = Game();
        HpStage* s = g ? g->Stage() : nullptr;
        HpGameInput* in = g && g->m_HpInfoLayer ? g->m_HpInfoLayer->m_GameInput : nullptr;
        return s && in && s->WallIdx() == static_cast<int>(w) && !g->Moving && !g->Animing && in->CanAccept();
      });
      if (!ready) return "wall " + std::to_string(w) + ": the swipe reader never became ready";
      if (!CloseCoinDialog(drive)) return "the coin dialog did not close";
      const int before = Game()->m_HpInfoLayer->m_GameInput->m_Accepted;
      drive.Swipe(d, 150, 0.1);
      if (!drive.WaitFor(0.5, [&] { return Game() && Game()->m_HpInfoLayer->m_GameInput->m_Accepted > before; }))
        return "wall " + std::to_string(w) + ": the swipe " + common::ToString(d) + " was not taken";
    }
  }
  if (!drive.WaitFor(10, [&] { return Game() && Game()->HasWin && !Game()->Moving; })) return "not won";
  return {};
}

// The win layer opens after the end show; its next button stores and starts
// the following level.
bool NextFromWinLayer(common::AutoplayDriver& drive, int vLevel) {
  if (!drive.WaitFor(10, [&] {
        CloseCoinDialog(drive);
        return Game() && Game()->m_ObjWinLayer.get() != nullptr;
      })) {
    engine::Log::Error("housepaint: level " + std::to_string(vLevel) + ": no win layer");
    return false;
  }
  drive.Wait(0.5);  // the panel pops in
  std::string err;
  if (!drive.Tap("HpWin.Btn_Next", err)) {
    engine::Log::Error("housepaint: level " + std::to_string(vLevel) + ": the win layer's next button: " + err);
    return false;
  }
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  common::AutoplayDriver drive(rt, runner, "housepaint");
  const auto& solutions = WallSolutions();
  common::MyDataUtils::SetInt(HousePaintPsData::Pref_VirtualLevel, from);
  rt.LoadScene("HousePaintGame");
  runner.Step();
  drive.PlayLevels(from, to, {
      .play = [&](int v) { return PlayLevel(drive, v, solutions[static_cast<size_t>(CalculateRealLevel(v))]); },
      .next = [&](int v) { return NextFromWinLayer(drive, v); },
      .started = [](int v) { return Game() && Game()->GameStarted && Game()->CurLevel() == v; },
      .game = []() -> common::ILevelGame* { return Game(); },
      .real = [](int v) { return CalculateRealLevel(v); },
  });
  return drive.result();
}

const bool registered = [] {
  engine::Autoplayers::Register("housepaint", {.firstLevel = 1, .lastLevel = kMaxLevel, .play = Play});
  return true;
}();

}  // namespace
}  // namespace housepaint
