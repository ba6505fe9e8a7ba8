// Whole-process start-up and exit, set against the floor: the floor programs
// (an SDL2 window with a GL context, a clear and a swap; and the same with one
// shader and one draw) and `pastime`, each spawned fresh, in the same run, so
// the ratios hold on any machine.
//
// Each child prints a line the moment its first frame is done ("floor: first
// frame done", or pastime's "stats: first frame done" under --stats); the
// iteration time is from the spawn to that line. Counters: exit_ms, from
// that line to the child's end (pastime quits after its one frame, so this
// is the whole shutdown with the save); peak_rss_MiB, the largest peak
// resident size of the children; cpu_ms, the child's user and system time
// for its whole run (the steadier figure on a busy machine, though the GL
// driver's worker threads count in it). Every pastime run is on a fresh data
// directory (a first launch). Rendered runs use the offscreen video driver
// and --unpaced.
//
// With PASTIME_BASELINE naming another build's pastime (the build before a
// change), every pastime benchmark runs for it too ("/baseline"), and
// PairedWithBaseline interleaves the launcher's first frame of both builds
// with the floor, run by run. A build
// that prints no first-frame line (or knows no --unpaced) is measured by its
// whole run only: total_ms, spawn to end.
//
// Also here: the first win screen of each game. A headless autoplay of level
// 1 under --stats lists its slowest frames; the slowest one after the first
// (which builds the whole scene) is the frame the win screen opens in, the
// only screen opened after the start. Counters: its whole and logic time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunResult {
  bool ok = false, seen = false;
  double firstFrameMs = 0, exitMs = 0, totalMs = 0, rssMiB = 0, cpuMs = 0;
  std::string out;
};

// Spawns args with the offscreen drivers, reading its stdout; the first line
// starting with marker stamps the first frame.
RunResult Run(const std::vector<std::string>& args, const char* marker) {
  RunResult r;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) && std::strncmp(*e, "SDL_AUDIODRIVER=", 16)) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = Clock::now();
  pid_t pid;
  int rc = posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return r;
  }
  Clock::time_point tFirst{};
  bool seen = false;
  std::string line;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        line += buf[i];
        continue;
      }
      if (!seen && line.rfind(marker, 0) == 0) {
        tFirst = Clock::now();
        seen = true;
      }
      r.out += line + "\n";
      line.clear();
    }
  }
  close(fds[0]);
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  auto tEnd = Clock::now();
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.seen = seen;
  r.firstFrameMs = seen ? ms(t0, tFirst) : 0;
  r.exitMs = seen ? ms(tFirst, tEnd) : 0;
  r.totalMs = ms(t0, tEnd);
  r.rssMiB = ru.ru_maxrss / 1024.0;
  r.cpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  return r;
}

std::string FreshDataDir() {
  std::string d = (fs::temp_directory_path() / ("pastime-startup-" + std::to_string(getpid()))).string();
  fs::remove_all(d);
  return d;
}

void Measure(benchmark::State& state, std::vector<std::string> args, const char* marker, bool pastime) {
  double exitSum = 0, totalSum = 0, cpuSum = 0, rss = 0;
  int n = 0, seen = 0;
  std::string data = FreshDataDir();
  if (pastime) args.insert(args.end(), {"--data-dir", data, "--stats"});
  for (auto _ : state) {
    fs::remove_all(data);
    RunResult r = Run(args, marker);
    if (!r.ok) {
      state.SkipWithError("the child failed");
      break;
    }
    state.SetIterationTime((r.seen ? r.firstFrameMs : r.totalMs) / 1000);
    exitSum += r.exitMs;
    totalSum += r.totalMs;
    cpuSum += r.cpuMs;
    rss = std::max(rss, r.rssMiB);
    seen += r.seen;
    ++n;
  }
  fs::remove_all(data);
  if (n && seen == n) state.counters["exit_ms"] = exitSum / n;
  if (n) state.counters["total_ms"] = totalSum / n;
  if (n) state.counters["cpu_ms"] = cpuSum / n;
  state.counters["peak_rss_MiB"] = rss;
}

const char* kFloor = "floor: first frame done";
const char* kApp = "stats: first frame done";

void FirstWin(benchmark::State& state, const std::string& app, const std::string& game) {
  std::string data = FreshDataDir();
  double worst = 0, worstLogic = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    RunResult r = Run({app, "--headless", "--autoplay", game + ":1-1", "--stats", "--data-dir", data}, kApp);
    auto at = r.out.find("stats: slowest frames");
    if (!r.ok || at == std::string::npos) {
      state.SkipWithError("the autoplay failed or printed no frames");
      break;
    }
    // "#N T ms (logic L, render R)", slowest first.
    std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    double t = 0, logic = 0;
    for (size_t p = line.find('#'); p != std::string::npos; p = line.find('#', p + 1)) {
      int frame = 0;
      double total = 0, l = 0, rr = 0;
      if (std::sscanf(line.c_str() + p, "#%d %lf ms (logic %lf, render %lf)", &frame, &total, &l, &rr) == 4 &&
          frame != 1) {
        t = total;
        logic = l;
        break;
      }
    }
    state.SetIterationTime(t / 1000);
    worst = std::max(worst, t);
    worstLogic = std::max(worstLogic, logic);
  }
  fs::remove_all(data);
  state.counters["worst_ms"] = worst;
  state.counters["worst_logic_ms"] = worstLogic;
}

void Register(const std::string& name, std::function<void(benchmark::State&)> f) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(f))
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(15);
}

void RegisterApp(const std::string& suffix, const std::string& app, bool current) {
  auto rendered = [current](std::vector<std::string> a) {
    if (current) a.push_back("--unpaced");
    return a;
  };
  Register("LauncherRendered" + suffix, [=](benchmark::State& s) {
    Measure(s, rendered({app, "--frames", "1"}), kApp, true);
  });
  Register("LauncherHeadless" + suffix,
           [=](benchmark::State& s) { Measure(s, {app, "--headless", "--frames", "1"}, kApp, true); });
  // The peak memory in LetsPop: its scene rendered for 20 frames (exit_ms holds
  // the 19 frames after the first).
  Register("LetsPopRendered" + suffix, [=](benchmark::State& s) {
    Measure(s, rendered({app, "--scene", "LetPopGame", "--frames", "20"}), kApp, true);
  });
  if (current)
    for (const char* game : {"letspop", "popcan", "ferrule"})
      Register(std::string("FirstWinScreen/") + game, [=](benchmark::State& s) { FirstWin(s, app, game); });
}

// The launcher's first frame of this build and of the baseline, rendered
// and headless, interleaved with the floor with a draw run by run, so every
// figure of a round is taken in the same seconds: on a machine whose load
// swings from minute to minute, blocks of fifteen runs of one program apart
// do not compare. Counters are medians of the rounds, in ms.
void Paired(benchmark::State& state, const std::string& base) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* marker;
    std::vector<double> first, cpu;
  };
  std::string data = FreshDataDir();
  auto app = [&](const std::string& exe, bool rendered) {
    std::vector<std::string> a{exe, "--frames", "1", "--stats", "--data-dir", data};
    a.push_back(rendered ? "--unpaced" : "--headless");
    return a;
  };
  std::vector<Row> rows{{"floor_draw", {FLOOR_GL_DRAW}, kFloor, {}, {}},
                        {"rendered_now", app(PASTIME_APP, true), kApp, {}, {}},
                        {"rendered_before", app(base, true), kApp, {}, {}},
                        {"headless_now", app(PASTIME_APP, false), kApp, {}, {}},
                        {"headless_before", app(base, false), kApp, {}, {}}};
  for (auto _ : state) {
    for (Row& row : rows) {
      fs::remove_all(data);
      RunResult r = Run(row.args, row.marker);
      if (!r.ok || !r.seen) {
        state.SkipWithError((std::string(row.name) + ": the child failed or printed no first frame").c_str());
        fs::remove_all(data);
        return;
      }
      row.first.push_back(r.firstFrameMs);
      row.cpu.push_back(r.cpuMs);
    }
    state.SetIterationTime(rows[1].first.back() / 1000);
  }
  fs::remove_all(data);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  for (const Row& row : rows) {
    state.counters[std::string(row.name) + "_ms"] = median(row.first);
    state.counters[std::string(row.name) + "_cpu_ms"] = median(row.cpu);
  }
  double floor = median(rows[0].first);
  if (floor > 0) {
    state.counters["rendered_now_x_floor"] = median(rows[1].first) / floor;
    state.counters["rendered_before_x_floor"] = median(rows[2].first) / floor;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register("FloorGlClearSwap", [](benchmark::State& s) { Measure(s, {FLOOR_GL}, kFloor, false); });
  Register("FloorGlShaderDraw", [](benchmark::State& s) { Measure(s, {FLOOR_GL_DRAW}, kFloor, false); });
  RegisterApp("", PASTIME_APP, true);
  if (const char* base = std::getenv("PASTIME_BASELINE"); base && *base) {
    RegisterApp("/baseline", base, false);
    const std::string b = base;
    Register("PairedWithBaseline", [b](benchmark::State& s) { Paired(s, b); });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
