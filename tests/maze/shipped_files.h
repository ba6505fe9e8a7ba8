#pragma once
// The files of the build the maze tests read: a whole file, and a shipped
// level template from the generated pack.
#include <fstream>
#include <sstream>
#include <string>

namespace maze_test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string LevelText(int n) {
  return ReadAll(std::string(PASTIME_BINARY_DIR) + "/generated/packs/maze/mazeLevels/level_" + std::to_string(n) +
                 ".prefab");
}

}  // namespace maze_test
