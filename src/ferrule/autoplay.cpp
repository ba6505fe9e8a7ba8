// Plays the shipped levels with the solver's moves from the manifest, as
// taps on the posts through the real input path.
#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/scenario/autoplay.h"
#include "ferrule/app.h"
#include "ferrule/game.h"
#include "ferrule/screens.h"
#include "ferrule/solver.h"

namespace ferrule {
namespace {

std::vector<std::vector<Move>> LoadSolutions(std::string& err) {
  std::vector<std::vector<Move>> out(kMaxLevel + 1);
  auto text = engine::Resources::ReadText("ferruleLevels/manifest.json");
  if (!text) {
    err = "ferruleLevels/manifest.json is missing";
    return {};
  }
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_array()) {
    err = "ferruleLevels/manifest.json is not a list";
    return {};
  }
  for (auto& e : doc) {
    int level = e.value("level", 0);
    std::string sol = e.value("solution", "");
    if (level < 1 || level > kMaxLevel) continue;
    size_t p = 0;
    while (p < sol.size()) {
      size_t comma = sol.find(',', p);
      std::string m = sol.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
      auto gt = m.find('>');
      if (gt != std::string::npos) out[level].push_back({std::stoi(m.substr(0, gt)), std::stoi(m.substr(gt + 1))});
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
  }
  return out;
}

bool WaitFor(engine::ScenarioRunner& runner, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    runner.Step(1);
  }
  return done();
}

// The post's screen point: the camera's projection of the middle of the post.
bool TapPost(engine::ScenarioRunner& runner, Game* g, int post, std::string& err) {
  auto s = g->PostScreenPoint(post);
  if (!s) {
    err = !g->PostObject(post) ? "no post " + std::to_string(post) : "no camera";
    return false;
  }
  runner.Gesture(*s, *s, 2);
  return true;
}

engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  engine::AutoplayResult result;
  std::string err;
  auto solutions = LoadSolutions(err);
  if (solutions.empty()) {
    engine::Log::Error("ferrule autoplay: " + err);
    result.failed = to - from + 1;
    return result;
  }
  rt.LoadScene("FerruleScene");
  runner.Step(3);
  FerruleApp* app = FerruleApp::instance;
  if (!app) {
    engine::Log::Error("ferrule autoplay: the scene has no FerruleApp");
    result.failed = to - from + 1;
    return result;
  }
  app->StartGame(from);
  runner.Step(2);
  for (int level = from; level <= to; ++level) {
    auto fail = [&](const std::string& why) {
      engine::Log::Error("ferrule autoplay: level " + std::to_string(level) + ": " + why);
      ++result.failed;
      if (level < to) {
        app->StartGame(level + 1);
        runner.Step(2);
      }
    };
    Game* g = app->GetGameInstance();
    if (!g || g->CurLevel != level) {
      fail("the level did not start");
      continue;
    }
    // The tutorial's message steps wait for a tap anywhere.
    for (int i = 0; i < 8 && g->m_InfoLayer && g->m_InfoLayer->m_Guide && g->m_InfoLayer->m_Guide->Showing() &&
                    g->m_InfoLayer->m_Guide->m_GuideIdx >= 6;
         ++i) {
      std::string e;
      runner.RunLine("tap Guide.Btn_Any", e);
    }
    const auto& moves = solutions[CalculateRealLevel(level)];
    bool ok = !moves.empty();
    std::string why = moves.empty() ? "no solution in the manifest" : "";
    for (const Move& m : moves) {
      for (int post : {m.from, m.to}) {
        if (!WaitFor(runner, [g] { return g->m_CanMove; }, 240)) {
          ok = false;
          why = "the board stayed busy";
          break;
        }
        if (!TapPost(runner, g, post, why)) {
          ok = false;
          break;
        }
        runner.Step(1);
      }
      if (!ok) break;
    }
    if (ok && !WaitFor(runner, [g] { return g->HasWinLayer(); }, 240)) {
      ok = false;
      why = "no win after the solution (board " + g->LevelText() + ")";
    }
    if (!ok) {
      fail(why);
      continue;
    }
    ++result.won;
    if (level < to) {
      runner.Step(2);
      std::string e;
      if (!runner.RunLine("tap FerruleWin.Btn_Next", e)) {
        engine::Log::Error("ferrule autoplay: level " + std::to_string(level) + ": next: " + e);
        app->StartGame(level + 1);
      }
      runner.Step(2);
    }
  }
  return result;
}

const bool registered = [] {
  engine::Autoplayers::Register("ferrule", {1, kMaxLevel, Play});
  return true;
}();

}  // namespace
}  // namespace ferrule
