#pragma once
// Local date-times and the millisecond clock of the shell. A DateTime is a
// local date and time of day (no time zone), counted in seconds.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace common {

using DateTime = std::chrono::sys_seconds;

// 0001-01-01 00:00:00, the "never" of the stored settings.
DateTime MinDateTime();
// The local date and time now, from the engine's wall clock (settable in tests).
DateTime LocalNow();
// "2026-01-01 10:00:00".
std::string FormatDateTime(DateTime t);
// Lenient: "YYYY-MM-DD HH:MM:SS", "/" for "-", "T" for the space, seconds or
// the whole time of day left out, surrounding blanks. Nothing for anything
// else (or an impossible date).
std::optional<DateTime> ParseDateTime(std::string_view text);

class MyTimeUtils {
 public:
  // Milliseconds (with fraction) from 1970-01-01 00:00:00 to the local now.
  static double Now();
};

}  // namespace common
