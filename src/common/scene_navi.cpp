/*
 * Checks a scene name against the current runtime before asking it to load, so a missing runtime
 * or an unknown name ends in a logged error and no load is requested.
 */
#include "common/scene_navi.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace common {

void SceneNavi::Navi(const std::string& sceneName) {
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) {
    engine::Log::Error("SceneNavi: no runtime to open \"" + sceneName + "\"");
    return;
  }
  if (!rt->HasScene(sceneName)) {
    engine::Log::Error("SceneNavi: no scene named \"" + sceneName + "\"");
    return;
  }
  rt->LoadScene(sceneName);
}

void SceneNavi::NaviHome() { Navi(kHome); }
void SceneNavi::NaviPopcan() { Navi(kPopcan); }
void SceneNavi::NaviFerrule() { Navi(kFerrule); }
void SceneNavi::NaviLetsPop() { Navi(kLetsPop); }

}  // namespace common
