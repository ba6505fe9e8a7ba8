/*
 * Takes the player home when the registered Btn_Home handler is called.
 */
#include "common/coming_soon.h"

#include "common/scene_navi.h"

namespace common {

ENGINE_REGISTER(ComingSoon, "common::ComingSoon") { t.Handler("Btn_Home", &ComingSoon::Btn_Home); }

void ComingSoon::Btn_Home() { SceneNavi::NaviHome(); }

}  // namespace common
