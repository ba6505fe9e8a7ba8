#include "common/my_time_utils.h"

#include <cstdio>
#include <ctime>

#include "engine/runtime.h"

namespace common {

using namespace std::chrono;

DateTime MinDateTime() { return sys_days{year{1} / January / 1}; }

static engine::WallClock::TimePoint WallNow() {
  engine::Runtime* rt = engine::Runtime::Current();
  return rt ? rt->clock.Now() : time_point_cast<microseconds>(system_clock::now());
}

static DateTime ToLocal(engine::WallClock::TimePoint tp, double* fractionMs = nullptr) {
  auto whole = floor<seconds>(tp);
  std::time_t t = static_cast<std::time_t>(whole.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&t, &tm);
  if (fractionMs) *fractionMs = duration<double, std::milli>(tp - whole).count();
  sys_days day = year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday;
  return day + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

DateTime LocalNow() { return ToLocal(WallNow()); }

std::string FormatDateTime(DateTime t) {
  // floor goes to the earlier day even before 1970: one second before the epoch gives 1969-12-31
  // and 23:59:59, never a negative time.
  sys_days day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss hms{t - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::optional<DateTime> ParseDateTime(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char sep1 = 0, sep2 = 0, mid = 0, c1 = 0, c2 = 0;
  int consumed = 0;
  std::string text(s);
  // %n stores how many characters were read and is not counted in n, so 5 means a full date;
  // "2026-01-02 10:00" sets consumed to 10 and leaves " 10:00".
  int n = std::sscanf(text.c_str(), "%d%c%d%c%d%n", &y, &sep1, &mo, &sep2, &d, &consumed);
  if (n < 5 || sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return std::nullopt;
  std::string rest = text.substr(consumed);
  if (!rest.empty()) {
    int used = 0;
    int m = std::sscanf(rest.c_str(), "%c%d%c%d%n", &mid, &h, &c1, &mi, &used);
    if (m < 4 || (mid != ' ' && mid != 'T') || c1 != ':') return std::nullopt;
    std::string tail = rest.substr(used);
    if (!tail.empty()) {
      int used2 = 0;
      // The length check rejects anything after the seconds, such as "10:00:00x".
      if (std::sscanf(tail.c_str(), "%c%d%n", &c2, &sec, &used2) < 2 || c2 != ':' ||
          static_cast<size_t>(used2) != tail.size())
        return std::nullopt;
    }
  }
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() checks the day against its month and leap years: 2026-02-29 gives nothing, 2028-02-29
  // passes.
  if (y < 1 || y > 9999 || !ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
    return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec};
}

double MyTimeUtils::Now() {
  double frac = 0;
  DateTime t = ToLocal(WallNow(), &frac);
  return static_cast<double>(t.time_since_epoch().count()) * 1000.0 + frac;
}

}  // namespace common
