#pragma once
// Autoplayers: each game registers one that plays its real levels through
// the real input path (the scenario runner's gestures on the fixed clock)
// with its solver's moves. `pastime --autoplay GAME[:FROM-TO]` runs it and
// prints "GAME: N won, M failed".
#include <functional>
#include <map>
#include <string>

#include "engine/scenario/scenario.h"

namespace engine {

struct AutoplayResult {
  int won = 0;
  int failed = 0;
};

struct Autoplayer {
  int firstLevel = 1;
  int lastLevel = 1;  // the default range's end
  // Plays levels from..to (the app has opened the data dir and the runner);
  // logs a line naming each failed level and why.
  std::function<AutoplayResult(Runtime& rt, ScenarioRunner& runner, int from, int to)> play;
  // When set, the default range's end read at run time (a game whose level
  // list comes from its resources).
  std::function<int()> lastLevelNow;
};

class Autoplayers {
 public:
  static void Register(const std::string& game, Autoplayer a);
  static const Autoplayer* Find(const std::string& game);
  static std::map<std::string, Autoplayer>& All();
};

}  // namespace engine
