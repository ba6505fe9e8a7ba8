// Level documents reach the rescue game from a downloaded pack: any bytes
// must be refused with a reason or pass the level check, and neither may
// leave anything behind in the scene.
// min-coverage: 1600
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "engine/runtime.h"
#include "qombi/rescue/game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Runtime* rt = [] {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    engine::Log::SetCaptureLimit(16);
    return new engine::Runtime;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why = qombi::rescue::CheckLevelText(*rt, text, "fuzz.prefab");
  (void)why;
  if (!rt->Roots().empty()) __builtin_trap();
  return 0;
}
