// `pastime --autoplay housepaint[:FROM-TO]`: plays the levels with the
// solutions the level generator recorded, wall by wall, as real drags on
// the screen, and goes on to each next level through the win layer.
#include <nlohmann/json.hpp>

#include "common/level_ui_kit.h"
#include "common/my_data_utils.h"
#include "engine/assets/assets.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scenario/autoplay.h"
#include "housepaint/hp_game.h"

namespace housepaint {
namespace {

constexpr const char* kManifestKey = "Assets/GameMain/HousePaint/Res/hpLevels/manifest.json";

// Each real level's walls' solutions, from the generator's manifest.
std::vector<std::vector<std::string>> LoadSolutions() {
  std::vector<std::vector<std::string>> out(kMaxLevel + 1);
  std::string err;
  auto text = std::static_pointer_cast<engine::TextAsset>(engine::AssetResolvers::Resolve("text", kManifestKey, err));
  if (!text) {
    engine::Log::Error(std::string("housepaint: ") + kManifestKey + ": " + err);
    return out;
  }
  auto doc = nlohmann::json::parse(text->text, nullptr, false);
  if (!doc.is_array()) {
    engine::Log::Error(std::string("housepaint: ") + kManifestKey + ": not a JSON array");
    return out;
  }
  for (const auto& e : doc) {
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() || !e.contains("walls") ||
        !e["walls"].is_array())
      continue;
    const int level = e["level"].get<int>();
    if (level < 1 || level > kMaxLevel) continue;
    for (const auto& w : e["walls"]) out[static_cast<size_t>(level)].push_back(w.value("solution", ""));
  }
  return out;
}

bool StepUntil(engine::ScenarioRunner& runner, int maxFrames, const std::function<bool()>& done) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    runner.Step();
  }
  return done();
}

engine::Vec2 DirVector(MoveDir d) {
  switch (d) {
    case MoveDir::Left: return {-1, 0};
    case MoveDir::Right: return {1, 0};
    case MoveDir::Up: return {0, 1};  // window y grows upwards
    case MoveDir::Down: return {0, -1};
    default: return {0, 0};
  }
}

HousePaintGame* Game() { return HousePaintGame::instance; }

// The coin dialog of a coin picked before the last wall: closed, play goes on.
bool CloseCoinDialog(engine::Runtime& rt, engine::ScenarioRunner& runner) {
  if (!rt.FindFirst<common::HpCoin3dDialog>()) return true;
  runner.Step(20);  // it pops in
  std::string err;
  if (!runner.RunLine("tap HpCoin3dDialog.Btn_Close", err)) {
    engine::Log::Error("housepaint: the coin dialog's close button: " + err);
    return false;
  }
  return StepUntil(runner, 120, [&] { return rt.FindFirst<common::HpCoin3dDialog>() == nullptr; });
}

std::string PlayLevel(engine::Runtime& rt, engine::ScenarioRunner& runner, int vLevel,
                      const std::vector<std::string>& walls) {
  if (!StepUntil(runner, 600, [&] { return Game() && Game()->GameStarted && Game()->CurLevel() == vLevel; }))
    return "the level did not start";
  if (int stored = common::MyDataUtils::GetInt(HousePaintPsData::Pref_VirtualLevel, 1); stored != vLevel)
    return "hp_virtual_level is " + std::to_string(stored);
  HpStage* stage = Game()->Stage();
  if (!stage) return "no stage";
  if (walls.empty() || static_cast<int>(walls.size()) != stage->WallCount()) return "no recorded solution";
  const float scale = runner.DesignScale();
  const engine::Vec2 centre = rt.input.screenSize * 0.5f;
  for (size_t w = 0; w < walls.size(); ++w) {
    std::vector<MoveDir> moves;
    if (!common::LettersToMoves(walls[w], moves)) return "bad solution \"" + walls[w] + "\"";
    for (MoveDir d : moves) {
      bool ready = StepUntil(runner, 900, [&] {
        HousePaintGame* g = Game();
        HpStage* s = g ? g->Stage() : nullptr;
        HpGameInput* in = g && g->m_HpInfoLayer ? g->m_HpInfoLayer->m_GameInput : nullptr;
        return s && in && s->WallIdx() == static_cast<int>(w) && !g->Moving && !g->Animing && in->CanAccept();
      });
      if (!ready) return "wall " + std::to_string(w) + ": the swipe reader never became ready";
      if (!CloseCoinDialog(rt, runner)) return "the coin dialog did not close";
      HpGameInput* in = Game()->m_HpInfoLayer->m_GameInput;
      const int before = in->m_Accepted;
      const engine::Vec2 v = DirVector(d);
      runner.Gesture(centre - v * (60 * scale), centre + v * (90 * scale), 6);
      if (!StepUntil(runner, 30, [&] { return Game() && Game()->m_HpInfoLayer->m_GameInput->m_Accepted > before; }))
        return "wall " + std::to_string(w) + ": a swipe was not taken";
    }
  }
  if (!StepUntil(runner, 900, [&] { return Game() && Game()->HasWin && !Game()->Moving; })) return "not won";
  return {};
}

bool NextFromWinLayer(engine::Runtime& rt, engine::ScenarioRunner& runner, int vLevel) {
  if (!StepUntil(runner, 900, [&] {
        CloseCoinDialog(rt, runner);
        return Game() && Game()->m_ObjWinLayer.get() != nullptr;
      })) {
    engine::Log::Error("housepaint: level " + std::to_string(vLevel) + ": no win layer");
    return false;
  }
  runner.Step(30);  // the panel pops in
  std::string err;
  if (!runner.RunLine("tap HpWin.Btn_Next", err)) {
    engine::Log::Error("housepaint: level " + std::to_string(vLevel) + ": the win layer's next button: " + err);
    return false;
  }
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  engine::AutoplayResult result;
  const auto solutions = LoadSolutions();
  common::MyDataUtils::SetInt(HousePaintPsData::Pref_VirtualLevel, from);
  rt.LoadScene("HousePaintGame");
  runner.Step();
  for (int v = from; v <= to; ++v) {
    const int real = CalculateRealLevel(v);
    std::string why = PlayLevel(rt, runner, v, solutions[static_cast<size_t>(real)]);
    if (why.empty()) {
      ++result.won;
    } else {
      ++result.failed;
      engine::Log::Error("housepaint: level " + std::to_string(v) + " (real " + std::to_string(real) +
                         ") failed: " + why);
    }
    HousePaintGame* g = Game();
    if (!g) break;
    if (why.empty() && NextFromWinLayer(rt, runner, v)) {
      if (v == to && !StepUntil(runner, 600, [&] { return Game() && Game()->GameStarted && Game()->CurLevel() == v + 1; })) {
        --result.won;  // the last level counts as won only once its next one starts
        ++result.failed;
        engine::Log::Error("housepaint: level " + std::to_string(v + 1) + " did not start after the win layer");
      }
      continue;
    }
    if (v == to) break;
    // A failed level has no win layer: go on as its skip would.
    g->SetRecordVirtualLevel(v + 1);
    g->SaveRecord();
    g->StartLevel(v + 1, -1);
  }
  return result;
}

const bool registered = [] {
  engine::Autoplayers::Register("housepaint", {.firstLevel = 1, .lastLevel = kMaxLevel, .play = Play});
  return true;
}();

}  // namespace
}  // namespace housepaint
