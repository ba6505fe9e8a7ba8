// Whole-process start-up of the launcher: from spawning `pastime` to its
// exit after the first launcher frame (which includes shutting down, so the
// figures are upper bounds of the time to the first frame), headless and
// rendered into an offscreen GL context, each on a fresh data directory (a
// first launch). The peak resident memory of the children is reported as
// a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

int Run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> all(env);
  for (char** e = environ; *e; ++e) all.push_back(*e);
  for (auto& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, args[0].c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartUp(benchmark::State& state, bool rendered) {
  namespace fs = std::filesystem;
  std::string data = (fs::temp_directory_path() / ("pastime-startup-" + std::to_string(getpid()))).string();
  std::vector<std::string> args{PASTIME_APP, "--frames", "1", "--data-dir", data};
  if (!rendered) args.insert(args.begin() + 1, "--headless");
  std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
    if (Run(args, env) != 0) state.SkipWithError("pastime failed");
  }
  fs::remove_all(data);
  struct rusage ru {};
  getrusage(RUSAGE_CHILDREN, &ru);
  state.counters["peak_rss_MiB"] = ru.ru_maxrss / 1024.0;
}

void BM_LauncherStartUpHeadless(benchmark::State& state) { StartUp(state, false); }
void BM_LauncherStartUpOffscreenRendered(benchmark::State& state) { StartUp(state, true); }
BENCHMARK(BM_LauncherStartUpHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LauncherStartUpOffscreenRendered)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
