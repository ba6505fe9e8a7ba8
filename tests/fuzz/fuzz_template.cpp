// Template and scene documents come from content files and downloaded packs:
// any bytes must parse, validate and instantiate without a crash.
// min-coverage: 1400
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetPrintLevel(engine::LogLevel::Off), engine::Log::SetCaptureLimit(16), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto t = engine::Template::Parse(text, "fuzz.json", &err);
  if (!t) return 0;
  (void)t->Validate();
  engine::Runtime rt;
  std::vector<std::string> errors;
  if (t->Instantiate(rt, nullptr, &errors)) {
    rt.Frame(1.f / 60);
    rt.Frame(1.f / 60);
  }
  return 0;
}
