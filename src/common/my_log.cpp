/*
 * Forwards the shell's messages to the engine log under one tag, a level per method. The position
 * overload appends its point, so "pos" with (1, 2.5, 0) logs "pos: <1,2.5,0>" as info.
 */
#include "common/my_log.h"

#include <cstdio>

#include "engine/log.h"

namespace common {

void MyLog::Info(const std::string& text) { engine::Log::Write(engine::LogLevel::Info, "MyLog", text); }

void MyLog::Info(const std::string& tag, const engine::Vec3& pos) {
  char buf[96];
  std::snprintf(buf, sizeof buf, ": <%g,%g,%g>", pos.x, pos.y, pos.z);
  Info(tag + buf);
}

void MyLog::Warn(const std::string& text) { engine::Log::Write(engine::LogLevel::Warn, "MyLog", text); }

void MyLog::Error(const std::string& text) { engine::Log::Write(engine::LogLevel::Error, "MyLog", text); }

}  // namespace common
