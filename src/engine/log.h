#pragma once
// Logging: levels info, warn and error. Lines at or above the print level go
// to stderr (the system log on Android); every line, printed or not, is kept
// by the capture so tests and scenarios can look for it.
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warn = 1, Error = 2, Off = 3 };

struct LogLine {
  LogLevel level;
  std::string tag;
  std::string text;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view tag, std::string_view text);
  static void Info(std::string_view text) { Write(LogLevel::Info, "engine", text); }
  static void Warn(std::string_view text) { Write(LogLevel::Warn, "engine", text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, "engine", text); }

  static void SetPrintLevel(LogLevel l);
  static LogLevel printLevel();
  static bool ParseLevel(std::string_view s, LogLevel& out);

  // --- capture ---
  // Lines kept, oldest first (bounded; the oldest go first).
  static std::vector<LogLine> Captured();
  static bool Contains(std::string_view substring);
  // Lines kept that contain the substring.
  static size_t CountContaining(std::string_view substring);
  static size_t CapturedCount();  // lines ever written
  static void ClearCapture();
  static void SetCaptureLimit(size_t n);
  // Extra sink (the Android log, a test); called for every line.
  static void SetSink(std::function<void(const LogLine&)> sink);
};

}  // namespace engine
