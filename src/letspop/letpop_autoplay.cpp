// `pastime --autoplay letspop[:FROM-TO]`: plays the levels with the
// solutions the level generator recorded, as real drags on the screen.
#include <nlohmann/json.hpp>

#include "common/my_data_utils.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/scenario/autoplay.h"
#include "letspop/letpop_game.h"

namespace letspop {
namespace {

// Solutions by real level (1-based), from the generator's manifest.
std::vector<std::string> LoadSolutions() {
  std::vector<std::string> out(kMaxLevel + 1);
  auto text = engine::Resources::ReadText("letsPopLevels/manifest.json");
  if (!text) return out;
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_array()) {
    engine::Log::Error("letsPopLevels/manifest.json: not a JSON array");
    return out;
  }
  for (const auto& e : doc) {
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer()) continue;
    int level = e["level"].get<int>();
    if (level >= 1 && level <= kMaxLevel && e.contains("solution") && e["solution"].is_string())
      out[level] = e["solution"].get<std::string>();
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

engine::Vec2 DirVector(char c) {
  switch (c) {
    case 'L': return {-1, 0};
    case 'R': return {1, 0};
    case 'U': return {0, 1};  // window y grows upwards
    case 'D': return {0, -1};
    default: return {0, 0};
  }
}

// Plays one level already started; returns an empty text or why it failed.
std::string PlayLevel(engine::Runtime& rt, engine::ScenarioRunner& runner, int vLevel, const std::string& solution) {
  auto game = [] { return LetPopGame::instance; };
  if (!StepUntil(runner, 600, [&] { return game() && game()->GameStarted && game()->CurLevel() == vLevel; }))
    return "the level did not start";
  if (int stored = common::MyDataUtils::GetInt(LetPopPsData::Pref_VirtualLevel, 1); stored != vLevel)
    return "letpop_virtual_level is " + std::to_string(stored);
  if (solution.empty()) return "no recorded solution";
  const float scale = runner.DesignScale();
  const engine::Vec2 centre = rt.input.screenSize * 0.5f;
  for (char c : solution) {
    engine::Vec2 d = DirVector(c);
    if (d == engine::Vec2{0, 0}) return std::string("bad move '") + c + "' in the solution";
    bool ready = StepUntil(runner, 600, [&] {
      LetPopGame* g = game();
      return g && g->m_GameInput && !g->Moving && g->m_GameInput->CanAccept();
    });
    if (!ready) return "the swipe reader never became ready";
    const int before = game()->m_GameInput->m_Accepted;
    runner.Gesture(centre - d * (60 * scale), centre + d * (90 * scale), 6);
    if (!StepUntil(runner, 30, [&] { return game() && game()->m_GameInput->m_Accepted > before; }))
      return std::string("the swipe ") + c + " was not taken";
  }
  if (!StepUntil(runner, 600, [&] { return game() && !game()->Moving; })) return "the ball never stopped";
  if (!game()->HasWin) return "not won after the solution";
  return {};
}

// The win layer opens after the fireworks; its next button stores and
// starts the following level.
bool NextFromWinLayer(engine::ScenarioRunner& runner, int vLevel) {
  auto layer = [] { return LetPopGame::instance ? LetPopGame::instance->m_ObjWinOrFailLayer.get() : nullptr; };
  if (!StepUntil(runner, 600, [&] { return layer() != nullptr; })) {
    engine::Log::Error("letspop: level " + std::to_string(vLevel) + ": no win layer");
    return false;
  }
  runner.Step(30);  // the panel pops in
  std::string err;
  if (!runner.RunLine("tap LetPopWin.Btn_Next", err)) {
    engine::Log::Error("letspop: level " + std::to_string(vLevel) + ": the win layer's next button: " + err);
    return false;
  }
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  engine::AutoplayResult result;
  const auto solutions = LoadSolutions();
  common::MyDataUtils::SetInt(LetPopPsData::Pref_VirtualLevel, from);
  common::MyDataUtils::Sync();  // the level the run shows is the stored one from its first frame
  rt.LoadScene("LetPopGame");
  runner.Step();
  for (int v = from; v <= to; ++v) {
    const int real = CalculateRealLevel(v);
    std::string why = PlayLevel(rt, runner, v, solutions[real]);
    if (why.empty()) {
      ++result.won;
    } else {
      ++result.failed;
      engine::Log::Error("letspop: level " + std::to_string(v) + " (real " + std::to_string(real) + ") failed: " + why);
    }
    LetPopGame* g = LetPopGame::instance;
    if (!g || v == to) break;
    if (why.empty() && NextFromWinLayer(runner, v)) continue;
    // A failed level has no win layer: go on as its skip would.
    g->SetRecordVirtualLevel(v + 1);
    g->SaveRecord();
    g->StartLevel(v + 1, -1);
  }
  return result;
}

const bool registered = [] {
  engine::Autoplayers::Register("letspop", {.firstLevel = 1, .lastLevel = kMaxLevel, .play = Play});
  return true;
}();

}  // namespace
}  // namespace letspop
