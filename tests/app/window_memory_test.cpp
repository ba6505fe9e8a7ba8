// The player's window between runs: the real app in a real (offscreen)
// window, twice on one data directory. The size comes back, --window wins
// over it, and a remembered place on no display is not used.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct AppRun {
  int w = 0, h = 0;  // the last frame's picture
  std::string log;
};

// Runs the app in a window (not headless) for a few frames, with a picture of the last one.
AppRun App(const fs::path& data, const std::string& args) {
  fs::path png = data.parent_path() / "window-memory.png", log = data.parent_path() / "window-memory.log";
  fs::remove(png);
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --frames 3 --log-level info --data-dir " + data.string() + " --screenshot " +
                    png.string() + " " + args + " 2>" + log.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  AppRun r;
  int n = 0;
  if (unsigned char* d = stbi_load(png.string().c_str(), &r.w, &r.h, &n, 4)) stbi_image_free(d);
  std::ifstream f(log);
  std::ostringstream s;
  s << f.rdbuf();
  r.log = s.str();
  return r;
}

TEST(WindowMemory, TheWindowComesBackAtItsSizeUnlessTheCommandLineSaysOtherwise) {
  fs::path root = fs::temp_directory_path() / ("pastime-window-memory-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::path data = root / "data";

  AppRun first = App(data, "--window 640x480");
  EXPECT_EQ(first.w, 640);
  EXPECT_EQ(first.h, 480);
  AppRun again = App(data, "");
  EXPECT_EQ(again.w, 640) << "the last size comes back";
  EXPECT_EQ(again.h, 480);
  EXPECT_EQ(again.log.find("on no display"), std::string::npos) << "the remembered place is on the display";
  AppRun flag = App(data, "--window 500x900");
  EXPECT_EQ(flag.w, 500) << "--window wins";
  EXPECT_EQ(flag.h, 900);
  AppRun next = App(data, "");
  EXPECT_EQ(next.w, 500) << "and is remembered in turn";

  // A place where no display is any more: centred instead, the size still kept.
  AppRun gone = App(data, "--set desktop_window_x=60000 --set desktop_window_y=60000");
  EXPECT_NE(gone.log.find("is on no display; centred instead"), std::string::npos) << gone.log;
  EXPECT_EQ(gone.w, 500);
  fs::remove_all(root);
}

}  // namespace
