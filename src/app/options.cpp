#include "app/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/store/settings_store.h"

namespace app {

// The text is written by hand, apart from the parser: a new option needs a line here and a branch
// in ParseOptions. Being a raw string, it prints its line breaks and spacing as they stand.
const char* UsageText() {
  return R"(usage: pastime [options]

Opens the launcher of the Pastime games hub (or another scene).

  --data-dir DIR          where stored settings and downloaded content live; made if
                          missing, and must take files (default $XDG_DATA_HOME/pastime)
  --content-url URL       where the downloadable games' packs come from (http, https or
                          file; default the packs built into the build tree)
  --resource-dir DIR      read resource files from DIR before the built-in ones (may repeat)
  --scene NAME            start in scene NAME instead of the launcher
  --window WxH            window size in pixels (default: the last run's, else 450x800)
  --fullscreen            full-screen window (F11 toggles it)
  --host desktop|none     the host the app talks to (default desktop)
  --no-host               the same as --host none: every host call is skipped
  --dev                   developer mode (the shell's developer aids, overlays, debug drawing)
  --seed N                seed of the random source
  --log-level LEVEL       info, warn or error: the lowest level printed (default warn)
  --host-config K=V,...   answers and behaviour of the desktop host
  --set KEY=VALUE         write a stored setting before start (int if VALUE is an integer,
                          else text); may repeat
  --headless              no window, audio or GPU
  --fixed-dt S            advance a fixed S seconds per frame (default 1/60 in scripts
                          and headless runs)
  --frames N              stop after N frames
  --screenshot FILE.png   render the last frame offscreen into FILE.png
  --stats                 print frame times (whole frame, and per phase: logic, render
                          submission, present) and the peak memory at exit, for every
                          kind of run; the first line names the mode the figures come
                          from: headless (nothing drawn), unpaced, or paced to the frame
                          rate (a window, where present includes the wait)
  --unpaced               draw frames as fast as they come, also in a window
  --script FILE           run a scenario script on the fixed clock; exit 0 when every
                          expectation held
  --autoplay GAME[:A-B]   play levels A..B of GAME with the solver's moves
  --font FILE             the font for texts (default Noto Sans CJK through fontconfig)
  --check-content         load and check every scene and template, then exit
  --help                  this text
  --version               the version

Keys (while the window has focus):
  arrows, W A S D         swipe (LetsPop, Popcan, HousePaint)
  1-9, 0, Q W E R T       tap post 1-15 (Ferrule)
  Z, Ctrl+Z               undo (Ferrule)
  Escape                  close the dialog, else pause, else back to the launcher
  Enter                   the dialog's main button (take, next, confirm)
  R                       reset the level
  M                       sound on / off
  F11                     full screen on / off
)";
}

// A whole decimal number in [lo, hi]: no sign other than a leading '-',
// no spaces, no digits past what fits (strtol would clamp them silently).
template <class T>
static bool ParseWhole(const std::string& s, T lo, T hi, T& out) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Splits at commas, then each item at its first '='. "a=1,,b=x=y" gives (a, 1) and (b, x=y); a
// value therefore can't contain a comma. Pairs are appended, so a repeated flag adds to the
// earlier ones, and those read before a bad item stay in out.
static bool ParsePairs(const std::string& s, std::vector<std::pair<std::string, std::string>>& out,
                       std::string& error, const char* flag) {
  size_t pos = 0;
  // After the last item pos becomes size() + 1, which ends the loop. A trailing comma leaves pos
  // equal to size(), giving one more empty item that is skipped below.
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? s.size() + 1 : comma + 1;
    if (item.empty()) continue;
    auto eq = item.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = std::string(flag) + ": expected KEY=VALUE, found \"" + item + "\"";
      return false;
    }
    out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    auto eq = a.find('=');
    bool inlineValue = false;
    if (a.rfind("--", 0) == 0 && eq != std::string::npos && a != "--set" && a.rfind("--set=", 0) != 0) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      inlineValue = true;
    } else if (a.rfind("--set=", 0) == 0) {
      value = a.substr(6);
      a = "--set";
      inlineValue = true;
    }
    auto need = [&](std::string& v) {
      if (inlineValue) {
        v = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    auto flagOnly = [&] {
      if (inlineValue) {
        error = a + " takes no value";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--data-dir") {
      if (!need(o.dataDir)) return false;
      o.dataDirGiven = true;
    } else if (a == "--content-url") {
      if (!need(o.contentUrl)) return false;
    } else if (a == "--resource-dir") {
      if (!need(v)) return false;
      o.resourceDirs.push_back(v);
    } else if (a == "--scene") {
      if (!need(o.scene)) return false;
      o.sceneGiven = true;
    } else if (a == "--window") {
      if (!need(v)) return false;
      int w = 0, h = 0;
      size_t x = v.find_first_of("xX");
      if (x == std::string::npos || !ParseWhole(v.substr(0, x), 64, 16384, w) ||
          !ParseWhole(v.substr(x + 1), 64, 16384, h)) {
        error = "--window: expected WxH (for example 450x800), found \"" + v + "\"";
        return false;
      }
      o.windowW = w;
      o.windowH = h;
      o.windowGiven = true;
    } else if (a == "--fullscreen") {
      if (!flagOnly()) return false;
      o.fullscreen = true;
    } else if (a == "--host") {
      if (!need(v)) return false;
      if (v != "desktop" && v != "none") {
        error = "--host: expected desktop or none, found \"" + v + "\"";
        return false;
      }
      o.host = v;
    } else if (a == "--no-host") {
      if (!flagOnly()) return false;
      o.host = "none";
    } else if (a == "--dev") {
      if (!flagOnly()) return false;
      o.dev = true;
    } else if (a == "--seed") {
      if (!need(v)) return false;
      uint64_t s = 0;
      if (!ParseWhole<uint64_t>(v, 0, std::numeric_limits<uint64_t>::max(), s)) {
        error = "--seed: expected an integer from 0 to 18446744073709551615, found \"" + v + "\"";
        return false;
      }
      o.seed = s;
    } else if (a == "--log-level") {
      if (!need(v)) return false;
      if (v != "info" && v != "warn" && v != "error") {
        error = "--log-level: expected info, warn or error, found \"" + v + "\"";
        return false;
      }
      o.logLevel = v;
    } else if (a == "--host-config") {
      if (!need(v) || !ParsePairs(v, o.hostConfig, error, "--host-config")) return false;
    } else if (a == "--set") {
      if (!need(v)) return false;
      auto e = v.find('=');
      if (e == std::string::npos || e == 0) {
        error = "--set: expected KEY=VALUE, found \"" + v + "\"";
        return false;
      }
      o.sets.emplace_back(v.substr(0, e), v.substr(e + 1));
    } else if (a == "--headless") {
      if (!flagOnly()) return false;
      o.headless = true;
    } else if (a == "--fixed-dt") {
      if (!need(v)) return false;
      char* end = nullptr;
      float f = std::strtof(v.c_str(), &end);
      if (v.empty() || *end || !std::isfinite(f) || f <= 0 || f > 1) {
        error = "--fixed-dt: expected seconds between 0 and 1, found \"" + v + "\"";
        return false;
      }
      o.fixedDt = f;
    } else if (a == "--frames") {
      if (!need(v)) return false;
      long n = 0;
      if (!ParseWhole<long>(v, 0, kMaxFrames, n)) {
        error = "--frames: expected a count from 0 to " + std::to_string(kMaxFrames) + ", found \"" + v + "\"";
        return false;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!need(o.screenshot)) return false;
    } else if (a == "--stats") {
      if (!flagOnly()) return false;
      o.stats = true;
    } else if (a == "--unpaced") {
      if (!flagOnly()) return false;
      o.unpaced = true;
    } else if (a == "--script") {
      if (!need(o.script)) return false;
      o.scriptGiven = true;
    } else if (a == "--autoplay") {
      if (!need(o.autoplay)) return false;
      o.autoplayGiven = true;
    } else if (a == "--font") {
      if (!need(o.font)) return false;
    } else if (a == "--check-content") {
      if (!flagOnly()) return false;
      o.checkContent = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      error = "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace app

namespace app {

namespace {
namespace fs = std::filesystem;

// The data dir is made if missing, and must take a new file: a store that
// silently runs in memory would lose everything the player earns.
bool CheckDataDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  auto st = fs::status(dir, ec);
  if (fs::exists(st) && !fs::is_directory(st)) {
    error = "--data-dir " + dir + ": not a directory";
    return false;
  }
  if (!fs::exists(st)) {
    fs::create_directories(dir, ec);
    if (ec) {
      error = "--data-dir " + dir + ": cannot create it (" + ec.message() + ")";
      return false;
    }
  }
  std::string probe = (fs::path(dir) / ".pastime-write-test-XXXXXX").string();
  int fd = mkstemp(probe.data());
  if (fd < 0) {
    error = "--data-dir " + dir + ": cannot write there (" + std::strerror(errno) + ")";
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}
}  // namespace

bool ValidateOptions(const Options& o, std::string& error) {
  if (o.help || o.version) return true;
  if (o.dataDirGiven && o.dataDir.empty()) {
    error = "--data-dir: the directory is empty (leave the flag out for the default)";
    return false;
  }
  for (const std::string& d : o.resourceDirs) {
    std::error_code ec;
    if (d.empty() || !fs::is_directory(d, ec)) {
      error = "--resource-dir " + d + ": " + (fs::exists(d, ec) ? "not a directory" : "no such directory");
      return false;
    }
  }
  if (!o.contentUrl.empty()) {
    size_t colon = o.contentUrl.find("://");
    std::string scheme = colon == std::string::npos ? "" : o.contentUrl.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "file") {
      error = "--content-url " + o.contentUrl + ": expected an http, https or file URL";
      return false;
    }
  }
  if (o.autoplayGiven && o.autoplay.empty()) {
    error = "--autoplay: expected GAME or GAME:FROM-TO";
    return false;
  }
  int modes = int{o.scriptGiven} + int{o.autoplayGiven} + int{o.checkContent};
  if (modes > 1) {
    error = "--script, --autoplay and --check-content each choose what the run does: give one of them";
    return false;
  }
  if (o.scriptGiven) {
    std::error_code ec;
    auto st = fs::status(o.script, ec);
    if (o.script.empty() || !fs::exists(st)) {
      error = "--script " + o.script + ": no such file";
      return false;
    }
    if (!fs::is_regular_file(st)) {
      error = "--script " + o.script + ": not a file";
      return false;
    }
  }
  if (!o.checkContent) {
    std::string dir = o.dataDir.empty() ? engine::SettingsStore::DefaultDataDir().string() : o.dataDir;
    if (!CheckDataDir(dir, error)) return false;
  }
  return true;
}

}  // namespace app
