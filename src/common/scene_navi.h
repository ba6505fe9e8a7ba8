#pragma once
// The scenes of the app by name, and the jumps other screens make to them.
#include <string>

namespace common {

class SceneNavi {
 public:
  static constexpr const char* kHome = "NewLaunch";
  static constexpr const char* kLetsPop = "LetPopGame";
  static constexpr const char* kMaze = "MazeGame";
  static constexpr const char* kHousePaint = "HousePaintGame";
  static constexpr const char* kPopcan = "PopcanGame";
  static constexpr const char* kFerrule = "FerruleScene";
  static constexpr const char* kQOMBI = "QOMBIGame";

  static void NaviHome();
  static void NaviPopcan();
  static void NaviFerrule();
  static void NaviLetsPop();
  // Any scene by name, at the end of the current frame. An unknown name is
  // logged and nothing happens.
  static void Navi(const std::string& sceneName);
};

}  // namespace common
