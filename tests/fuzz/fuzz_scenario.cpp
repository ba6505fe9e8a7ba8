// Scenario scripts are text from the command line: parsing any bytes, and
// running what parses against an empty runtime, must not crash or hang.
// min-coverage: 700
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetPrintLevel(engine::LogLevel::Off), engine::Log::SetCaptureLimit(16), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<engine::ScenarioCommand> commands;
  std::vector<std::string> errors;
  engine::ParseScenario(text, commands, errors);
  // Keep runs short: a few frames at most, no file output.
  std::vector<engine::ScenarioCommand> safe;
  for (auto& c : commands) {
    if (c.verb == "dump" || c.verb == "screenshot") continue;
    if ((c.verb == "wait" || c.verb == "frames") && (c.args[0].size() > 1 || !std::isdigit(c.args[0][0]))) continue;
    safe.push_back(c);
  }
  engine::Runtime rt;
  std::ostringstream out;
  engine::ScenarioRunner runner(rt, {}, 1.f / 60, out);
  runner.Run(safe);
  return 0;
}
