#include "engine/log.h"

#include <mutex>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {
struct LogState {
  std::mutex mu;
  LogLevel print = LogLevel::Warn;
  std::deque<LogLine> lines;
  size_t limit = 20000;
  size_t total = 0;
  std::function<void(const LogLine&)> sink;
};
// Created on first use, so logging works even during the static initialization of other source
// files.
LogState& S() {
  static LogState s;
  return s;
}
const char* Name(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    default: return "off";
  }
}
}  // namespace

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
  LogState& s = S();
  LogLine line{level, std::string(tag), std::string(text)};
  std::function<void(const LogLine&)> sink;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.total++;
    s.lines.push_back(line);
    while (s.lines.size() > s.limit) s.lines.pop_front();
    // Copied under the lock but called after it is released: a sink that calls Contains or SetSink
    // would otherwise deadlock on the mutex.
    sink = s.sink;
    // With the print level at Warn, warnings and errors print. At Off, the highest value, nothing
    // does.
    if (level >= s.print && level != LogLevel::Off) {
#ifdef __ANDROID__
      int prio = level == LogLevel::Info ? ANDROID_LOG_INFO : ANDROID_LOG_ERROR;
      // The text goes through "%s" so that percent signs in it are not read as format codes.
      __android_log_print(prio, line.tag.c_str(), "%s", line.text.c_str());
#else
      std::fprintf(stderr, "[%s] %s: %s\n", Name(level), line.tag.c_str(), line.text.c_str());
#endif
    }
  }
  if (sink) sink(line);
}

void Log::SetPrintLevel(LogLevel l) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().print = l;
}
LogLevel Log::printLevel() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().print;
}
bool Log::ParseLevel(std::string_view s, LogLevel& out) {
  if (s == "info") out = LogLevel::Info;
  else if (s == "warn") out = LogLevel::Warn;
  else if (s == "error") out = LogLevel::Error;
  else if (s == "off") out = LogLevel::Off;
  else return false;
  return true;
}
std::vector<LogLine> Log::Captured() {
  std::lock_guard<std::mutex> lock(S().mu);
  return {S().lines.begin(), S().lines.end()};
}
bool Log::Contains(std::string_view sub) {
  std::lock_guard<std::mutex> lock(S().mu);
  for (auto& l : S().lines)
    if (l.text.find(sub) != std::string::npos) return true;
  return false;
}
size_t Log::CountContaining(std::string_view sub) {
  std::lock_guard<std::mutex> lock(S().mu);
  size_t n = 0;
  for (auto& l : S().lines)
    if (l.text.find(sub) != std::string::npos) ++n;
  return n;
}
size_t Log::CapturedCount() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().total;
}
void Log::ClearCapture() {
  std::lock_guard<std::mutex> lock(S().mu);
  S().lines.clear();
}
void Log::SetCaptureLimit(size_t n) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().limit = n ? n : 1;
}
void Log::SetSink(std::function<void(const LogLine&)> sink) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().sink = std::move(sink);
}

}  // namespace engine
