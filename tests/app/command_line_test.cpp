// Every bad command line is refused before anything starts: exit code 2 and
// a message that names the flag or the file. Runs the real binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string output;  // stdout and stderr
};

Result Pastime(const std::string& args) {
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60 ") +
                    PASTIME_BINARY_DIR + "/pastime --headless --frames 2 " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

TEST(CommandLine, EachBadCommandLineExitsTwoWithAClearMessage) {
  const fs::path t = fs::path(PASTIME_BINARY_DIR) / "command-line-test";
  fs::remove_all(t);
  const std::string data = "--data-dir " + (t / "data").string() + " ";
  Write(t / "a-file", "not a directory");
  Write(t / "empty.scn", "");
  Write(t / "comments.scn", "# only a comment\n\n   # and another\n");
  Write(t / "ok.scn", "frames 1\n");
  // A start scene whose document names a component type nobody has.
  Write(t / "broken/scenes/Broken.json",
        R"({"scene": "Broken", "roots": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})");
  fs::create_directories(t / "a-dir");
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--data-dir ''", "--data-dir: the directory is empty"},
      {"--data-dir " + (t / "a-file").string(), "not a directory"},
      {"--data-dir " + (t / "a-file" / "below").string(), "cannot create it"},
      {"--data-dir /proc/pastime-data", "cannot create it"},
      {data + "--frames 99999999999999999999999", "--frames: expected a count"},
      {data + "--frames 8589934593", "--frames: expected a count"},
      {data + "--frames -1", "--frames: expected a count"},
      {data + "--seed 18446744073709551616", "--seed: expected an integer"},
      {data + "--seed -1", "--seed: expected an integer"},
      {data + "--window 4294967746x800", "--window: expected WxH"},
      {data + "--window 450x800x2", "--window: expected WxH"},
      {data + "--resource-dir " + (t / "missing").string(), "no such directory"},
      {data + "--resource-dir " + (t / "a-file").string(), "not a directory"},
      {data + "--content-url ftp://example.com/packs/", "expected an http, https or file URL"},
      {data + "--content-url /just/a/path", "expected an http, https or file URL"},
      {data + "--autoplay ''", "--autoplay: expected GAME"},
      {data + "--check-content --script " + (t / "ok.scn").string(), "give one of them"},
      {data + "--autoplay letspop --script " + (t / "ok.scn").string(), "give one of them"},
      {data + "--autoplay letspop --check-content", "give one of them"},
      {data + "--script " + (t / "a-dir").string(), "not a file"},
      {data + "--script " + (t / "missing.scn").string(), "no such file"},
      {data + "--script " + (t / "empty.scn").string(), "has no command"},
      {data + "--script " + (t / "comments.scn").string(), "has no command"},
      {data + "--resource-dir " + (t / "broken").string() + " --scene Broken", "failed to build"},
      {data + "--scene NoSuchScene", "no scene named"},
      {data + "--no-such-flag", "unknown option"},
      {data + "--log-level loud", "--log-level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = Pastime(c.args);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  // The good forms of the same flags still run.
  Result ok = Pastime(data + "--seed 18446744073709551615 --frames 3 --content-url HTTPS://example.com/ --scene NewLaunch");
  EXPECT_EQ(ok.code, 0) << ok.output;
  Result script = Pastime(data + "--script " + (t / "ok.scn").string());
  EXPECT_EQ(script.code, 0) << script.output;
}

TEST(CommandLine, AScriptClockOutsideTheYearsItCanHoldIsAnErrorOnItsLine) {
  const fs::path t = fs::path(PASTIME_BINARY_DIR) / "command-line-test-clock";
  fs::remove_all(t);
  const std::pair<const char*, const char*> cases[] = {
      {"clock 0001-01-01 00:00:00", "line 2: clock: the year must lie between 1970 and 9999, found 1"},
      {"clock 1969-12-31 23:59:59", "line 2: clock: the year must lie between 1970 and 9999, found 1969"},
      {"clock 10000-01-01 00:00:00", "line 2: clock takes YYYY-MM-DD HH:MM:SS"},
      {"clock 2023-02-29 00:00:00", "line 2: clock: no such date or time"},
      {"clock 2026-01-01 24:00:00", "line 2: clock: no such date or time"},
      {"clock 2026-1-01 00:00:00", "line 2: clock takes YYYY-MM-DD HH:MM:SS"},
  };
  for (auto [line, says] : cases) {
    SCOPED_TRACE(line);
    Write(t / "clock.scn", std::string("frames 1\n") + line + "\nframes 1\n");
    Result r = Pastime("--data-dir " + (t / "data").string() + " --script " + (t / "clock.scn").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
  }
  // The ends of the range are good dates, and the clock shows them.
  Write(t / "ends.scn",
        "clock 1970-01-01 00:00:00\nframes 1\nclock 9999-12-31 23:59:59\nframes 1\nclock 2024-02-29 12:00:00\n");
  Result ends = Pastime("--data-dir " + (t / "data").string() + " --script " + (t / "ends.scn").string());
  EXPECT_EQ(ends.code, 0) << ends.output;
}
