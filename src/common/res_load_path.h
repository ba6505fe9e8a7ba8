#pragma once
// The asset keys the game controllers load: level templates by real level
// (counted from 1) and the three pictures of a QOMBI room skin.
#include <string>
#include <vector>

namespace common {

class ResLoadPath {
 public:
  static std::string QOMBILevelKey(int realLevel);
  static std::string QOMBIRunGameLevelKey(int realLevel);
  static std::string MazeLevelKey(int realLevel);
  static std::string HousePaintLevelKey(int realLevel);
  // skinIdx counts from 0; the folders from 1. Wall, room, top.
  static std::vector<std::string> QOMBISkinKeys(int skinIdx);
  static std::vector<std::string> PreloadMazeKeys();
};

}  // namespace common
