#pragma once
// The shell's logging: Info writes nothing to the device log (the engine's
// capture still keeps it, for tests and --log-level info), Warn goes to the
// system log at error priority with the tag "MyLog", Error to the engine's
// error log.
#include <string>

#include "engine/math.h"

namespace common {

class MyLog {
 public:
  static constexpr bool bAndroidLogEnable = true;
  static void Info(const std::string& text);
  static void Info(const std::string& tag, const engine::Vec3& pos);
  static void Warn(const std::string& text);
  static void Error(const std::string& text);
};

}  // namespace common
