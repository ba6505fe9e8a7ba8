/*
 * Finds the GlobalMaterials beside GameData and applies its grey material name to a Graphic or
 * takes it off.
 */
#include "common/global_materials.h"

#include "common/game_data.h"
#include "engine/ui/graphic.h"

namespace common {

ENGINE_REGISTER(GlobalMaterials, "common::GlobalMaterials") {
  t.Field("m_MtUIGray", &GlobalMaterials::m_MtUIGray);
}

GlobalMaterials* GlobalMaterials::Get() {
  if (GameData::instance && GameData::instance->gameObject())
    if (auto* m = GameData::instance->gameObject()->GetComponent<GlobalMaterials>()) return m;
  // Built on first use and kept for the rest of the run, so Get never returns null.
  static GlobalMaterials fallback;
  return &fallback;
}

void GlobalMaterials::SetGray(engine::Graphic* g, bool gray) {
  if (!g) return;
  g->material = gray ? Get()->m_MtUIGray : std::string();
}

}  // namespace common
