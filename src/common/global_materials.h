#pragma once
// Shared interface materials, on the GameData object. The canvas knows its
// materials by name, so the grey one is the name a Graphic takes.
#include <string>

#include "engine/reflect.h"

namespace engine {
class Graphic;
}

namespace common {

class GlobalMaterials : public engine::Component {
  ENGINE_TYPE(GlobalMaterials)
 public:
  // Disabled interface images (a spent sign-in button, a locked level).
  std::string m_MtUIGray = "grey";

  // The one on GameData's object; a default one when the shell is absent.
  static GlobalMaterials* Get();
  // Greys g out (or back to its own look).
  static void SetGray(engine::Graphic* g, bool gray);
};

}  // namespace common
