// Plays the shipped levels with their proved solutions through real drags on
// the fixed clock: `pastime --autoplay popcan[:FROM-TO]`.
#include <map>
#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/scenario/autoplay.h"
#include "popcan/game.h"

namespace popcan {
namespace {

using common::MoveDir;

// Maps a level number to its string of move letters. A missing file, bad JSON or a root that is
// not an array gives an empty map, and malformed entries are skipped. If a level appears twice,
// the later entry wins.
std::map<int, std::string> LoadSolutions() {
  std::map<int, std::string> out;
  auto text = engine::Resources::ReadText("popcanLevels/manifest.json");
  if (!text) return out;
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_array()) return out;
  for (auto& e : j)
    if (e.is_object() && e.contains("level") && e.contains("solution") && e["level"].is_number_integer() &&
        e["solution"].is_string())
      out[e["level"].get<int>()] = e["solution"].get<std::string>();
  return out;
}

// Steps frames until pred holds; false after `limit` frames.
template <class F>
bool StepUntil(engine::ScenarioRunner& runner, F pred, int limit) {
  // The condition is tested before each step and once more after the last, so a condition met on
  // the final frame still counts.
  for (int i = 0; i < limit; ++i) {
    if (pred()) return true;
    runner.Step(1);
  }
  return pred();
}

// Drags from the screen centre by 200 design units scaled to the screen. Any letter other than L,
// R or U swipes down.
void Swipe(engine::Runtime& rt, engine::ScenarioRunner& runner, char letter) {
  engine::Vec2 mid = rt.input.screenSize * 0.5f;
  float len = 200 * runner.DesignScale();
  engine::Vec2 d = letter == 'L' ? engine::Vec2(-len, 0)
                   : letter == 'R' ? engine::Vec2(len, 0)
                   : letter == 'U' ? engine::Vec2(0, len)
                                   : engine::Vec2(0, -len);
  runner.Gesture(mid, mid + d, 6);
}

// Plays the levels from first to last, both included. A missing manifest or controller counts the
// whole range as failed; later failures count one level each and the run goes on.
engine::AutoplayResult Play(engine::Runtime& rt, engine::ScenarioRunner& runner, int from, int to) {
  engine::AutoplayResult result;
  auto solutions = LoadSolutions();
  if (solutions.empty()) {
    engine::Log::Error("popcan: no level manifest (popcanLevels/manifest.json)");
    result.failed = to - from + 1;
    return result;
  }
  rt.LoadScene("PopcanGame");
  runner.Step(2);
  if (!PopcanGame::instance) {
    engine::Log::Error("popcan: the PopcanGame scene has no controller");
    result.failed = to - from + 1;
    return result;
  }
  for (int level = from; level <= to; ++level) {
    PopcanGame* g = PopcanGame::instance;
    auto fail = [&](const std::string& why) {
      engine::Log::Error("popcan: level " + std::to_string(level) + ": " + why);
      ++result.failed;
    };
    if (!g) {
      fail("the controller is gone");
      continue;
    }
    // Without a win layer carrying a next button, the level is started directly.
    if (g->CurLevel != level || g->HasWin || !g->m_MapLayer->m_Board) g->StartLevel(level, -1);
    // The manifest is keyed by real level, so level numbers above kMaxLevel reuse the solution of
    // the level they wrap to.
    int real = CalculateRealLevel(level);
    auto it = solutions.find(real);
    if (it == solutions.end()) {
      fail("no solution in the manifest");
      continue;
    }
    if (!StepUntil(runner, [&] { return g->GameStarted; }, 300)) {
      fail("the can never landed");
      continue;
    }
    bool stuck = false;
    for (char m : it->second) {
      // A swipe is sent only when the can is at rest and no earlier swipe is queued. HasWin also
      // blocks it, so letters left over after a win time out and fail the level.
      auto idle = [&] {
        return !g->Moving && !g->Animing && g->m_InfoLayer->m_GameInput->m_Queue.empty() && !g->HasWin;
      };
      if (!StepUntil(runner, idle, 600)) {
        stuck = true;
        break;
      }
      runner.Step(6);  // past the swipe reader's minimum time between swipes
      int before = g->UserMoveStep;
      Swipe(rt, runner, m);
      // Player::Move raises UserMoveStep only for a move that goes through, so a blocked or unread
      // swipe times out here.
      if (!StepUntil(runner, [&] { return g->UserMoveStep > before || g->HasWin; }, 60)) {
        stuck = true;
        break;
      }
    }
    if (stuck) {
      fail("a swipe was not taken");
      continue;
    }
    if (!StepUntil(runner, [&] { return g->HasWin; }, 120)) {
      fail("not won after the solution " + it->second);
      continue;
    }
    // Taken before the wait, so that a newly shown win layer can be told from those of earlier
    // levels.
    int shown = g->m_WinLayersShown;
    Board* b = g->m_MapLayer->m_Board;
    if (!StepUntil(runner, [&] { return g->m_WinLayersShown > shown || (b && b->winAnimDone()); }, 1200)) {
      fail("the win wave never ended");
      continue;
    }
    // The level counts as won here; trouble with the next button below is logged but does not
    // change the result.
    ++result.won;
    if (level == to) break;
    // On to the next level through the win layer's next button, when there is one.
    if (!StepUntil(runner, [&] { return g->m_WinLayersShown > shown; }, 120)) continue;
    std::string err;
    bool tapped = false;
    // The tap is retried every 10 frames, up to 40 times, and stops as soon as the level changes.
    for (int tries = 0; tries < 40 && g->CurLevel == level; ++tries) {
      runner.Step(10);
      if (g->CurLevel == level && runner.RunLine("tap PopcanWin.Btn_Next", err)) tapped = true;
    }
    StepUntil(runner, [&] { return g->CurLevel != level; }, 300);
    if (!tapped || g->CurLevel != level + 1)
      engine::Log::Error("popcan: level " + std::to_string(level) + ": the win layer's next did not start level " +
                         std::to_string(level + 1) + (err.empty() ? "" : ": " + err));
  }
  return result;
}

const bool registered = [] {
  engine::Autoplayers::Register("popcan", {1, kMaxLevel, Play});
  return true;
}();

}  // namespace
}  // namespace popcan
