/*
 * Builds asset keys by putting a number into a fixed folder and file pattern, without checking
 * that the number is in range or that the asset exists.
 */
#include "common/res_load_path.h"

namespace common {

std::string ResLoadPath::QOMBILevelKey(int realLevel) {
  return "Assets/GameMain/QOMBI/RescueGame/levels_v2/new_lv_" + std::to_string(realLevel) + ".prefab";
}

std::string ResLoadPath::QOMBIRunGameLevelKey(int realLevel) {
  return "Assets/GameMain/QOMBI/RunGame/rungame_levels/run_level_" + std::to_string(realLevel) + ".prefab";
}

std::string ResLoadPath::MazeLevelKey(int realLevel) {
  return "Assets/GameMain/Maze/Res/mazeLevels/level_" + std::to_string(realLevel) + ".prefab";
}

std::string ResLoadPath::HousePaintLevelKey(int realLevel) {
  return "Assets/GameMain/HousePaint/Res/hpLevels/level_" + std::to_string(realLevel) + ".prefab";
}

std::vector<std::string> ResLoadPath::QOMBISkinKeys(int skinIdx) {
  // An index of 0 gives the folder skin1/ and an index of 2 gives skin3/. The slash at the end
  // lets the three file names be appended directly.
  std::string dir = "Assets/GameMain/QOMBI/RescueGame/RoomSkins/skin" + std::to_string(skinIdx + 1) + "/";
  return {dir + "wall_bg.jpg", dir + "room.jpg", dir + "top.jpg"};
}

std::vector<std::string> ResLoadPath::PreloadMazeKeys() {
  return {"Assets/GameMain/Maze/Res/Prefabs/MazeWin.prefab",
          "Assets/GameMain/Maze/Res/Prefabs/blocks/block_1_a.prefab",
          "Assets/GameMain/Maze/Res/Prefabs/game/Treasurebox.prefab"};
}

}  // namespace common
