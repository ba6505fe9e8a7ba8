#pragma once
// The engine half of the grid games' tools (docs/grid-tools.md): reading a
// level manifest from the resources, and the driver an autoplayer plays
// through. The driver gives the game real input only (drags and taps
// through the scenario runner, as a finger would) and waits on the game's
// own flags. Every wait is a limit in game seconds, never in frames, so an
// autoplayer behaves the same at any frame clock (`--fixed-dt`).
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/grid_tools.h"
#include "common/grid_types.h"
#include "common/level_kit.h"
#include "engine/math.h"
#include "engine/scenario/autoplay.h"

namespace common {

// The manifest at a resource path (for example "popcanLevels/manifest.json"),
// parsed as ParseManifest does. False with the reason (path included) in err
// when it is missing or not a list.
bool ReadManifest(const std::string& path, int maxLevel, std::vector<nlohmann::json>& out, std::string& err);

class AutoplayDriver {
 public:
  // `game` prefixes every failure line: "GAME: level N: why".
  AutoplayDriver(engine::Runtime& rt, engine::ScenarioRunner& runner, std::string game);

  engine::Runtime& runtime() { return rt_; }
  engine::ScenarioRunner& runner() { return runner_; }

  // Game seconds since the app started.
  double Now() const;
  // Steps frames until `done` holds; false when `seconds` of game time pass
  // first. `done` is checked before the first frame and after every frame.
  bool WaitFor(double seconds, const std::function<bool()>& done);
  // Steps frames for `seconds` of game time (at least one frame).
  void Wait(double seconds);

  // A swipe as a finger makes it: a drag across the screen's middle, `length`
  // design pixels long, lasting `seconds`. Up is up on the screen, whatever
  // the grid's rows do.
  void Swipe(MoveDir screenDir, float length = 200, double seconds = 0.1);
  // A press and release at a window point (pixels, origin bottom-left).
  void TapAt(engine::Vec2 point);
  // "tap TARGET" of the scenario language (a UI object, a handler, an object).
  bool Tap(const std::string& target, std::string& err);

  // The level loop of the games that go on through their win layer: for
  // each virtual level, play it (empty, or why it failed), go on from the
  // win layer, and count a win once the next level has started. A failed
  // level is skipped as the skip dialog would; `real` names the template in
  // the failure line.
  struct LevelLoop {
    std::function<std::string(int vLevel)> play;
    std::function<bool(int vLevel)> next;       // taps the win layer's next button
    std::function<bool(int vLevel)> started;    // the level runs
    std::function<ILevelGame*()> game;          // the controller, for the skip
    std::function<int(int vLevel)> real;
  };
  void PlayLevels(int from, int to, const LevelLoop& loop);

  // Counts a won level.
  void Won() { ++result_.won; }
  // Counts a failed level and logs "GAME: level N: why".
  void Failed(int level, const std::string& why);
  const engine::AutoplayResult& result() const { return result_; }

 private:
  engine::Runtime& rt_;
  engine::ScenarioRunner& runner_;
  std::string game_;
  engine::AutoplayResult result_;
};

}  // namespace common
