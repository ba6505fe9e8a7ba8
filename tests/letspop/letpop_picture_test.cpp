// The LetsPop scene drawn by the real app offscreen at 9:16: a level start,
// the same level after a slide, the fireworks and the win layer. The pictures stay in the build tree
// under screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/app_picture.h"

namespace {

namespace fs = std::filesystem;

using test_support::Picture;
Picture Load(const fs::path& png) { return test_support::LoadPicture(png); }

// Uncovered roads are near-white; covered ones take the skin's strong colour.
bool RoadWhite(const unsigned char* p) { return p[0] > 215 && p[1] > 210 && p[2] > 200; }
bool Saturated(const unsigned char* p) {
  int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
  return hi > 150 && hi - lo > 110;
}

struct Mass {
  int count = 0;
  double cx = 0;
};
Mass Find(const Picture& pic, bool (*pred)(const unsigned char*), int y0, int y1) {
  Mass m;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < pic.w; ++x)
      if (pred(pic.At(x, y))) {
        ++m.count;
        m.cx += x;
      }
  if (m.count) m.cx /= m.count;
  return m;
}

TEST(LetPopPicture, ALevelStartsCentredSlidesColourRoadsAndAWinShowsFireworksAndTheWinLayer) {
  fs::path dir = fs::path(PASTIME_BINARY_DIR) / "screenshots";
  fs::create_directories(dir);
  fs::path data = dir / "letspop-data";
  fs::remove_all(data);
  fs::path script = dir / "letspop.scn";
  fs::path start = dir / "letspop_start.png", mid = dir / "letspop_mid.png", win = dir / "letspop_win.png";
  for (auto& p : {start, mid, win}) fs::remove(p);
  // Level 150 starts with the ball on a long row of roads; two slides cover some.
  std::ofstream(script) << "scene LetPopGame\nwait 1.6\nscreenshot " << start.string()
                        << "\nswipe left\nwait 0.4\nswipe down\nwait 0.6\nscreenshot " << mid.string() << "\n";
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --headless --seed 7 --set letpop_virtual_level=150 --data-dir " + data.string() +
                    " --script " + script.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  Picture a = Load(start), b = Load(mid);
  ASSERT_GT(a.w, 0) << start;
  ASSERT_GT(b.w, 0) << mid;
  ASSERT_EQ(a.w * 16, a.h * 9) << "a 9:16 screen";
  // Below the title bar and above the bottom buttons: the board.
  const int y0 = a.h / 4, y1 = a.h * 7 / 8;
  Mass roads = Find(a, RoadWhite, y0, y1);
  EXPECT_GT(roads.count, 3000) << "the bubbles and tiles of the roads show";
  EXPECT_NEAR(roads.cx, a.w / 2.0, a.w * 0.15) << "the roads sit in the middle of the screen";
  Mass coloured = Find(a, Saturated, y0, y1);
  Mass covered = Find(b, Saturated, y0, y1);
  EXPECT_GT(covered.count, coloured.count + 1500) << "covered roads take the skin's colour";
  EXPECT_LT(Find(b, RoadWhite, y0, y1).count, roads.count) << "popped bubbles are gone";

  // Level 1 won: fireworks, then the shared win layer over the board.
  fs::path winScript = dir / "letspop_win.scn";
  fs::path fireworks = dir / "letspop_fireworks.png";
  std::ofstream(winScript) << "scene LetPopGame\nwait 1.6\nswipe left\nwait 0.3\nswipe down\nwait 0.8\nscreenshot "
                           << fireworks.string() << "\nwait 1.6\nscreenshot " << win.string() << "\n";
  fs::remove_all(data);
  cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
        "/pastime --headless --seed 7 --data-dir " + data.string() + " --script " + winScript.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Picture f = Load(fireworks), w = Load(win);
  ASSERT_GT(f.w, 0) << fireworks;
  ASSERT_GT(w.w, 0) << win;
  auto sparks = [](const unsigned char* p) { return p[0] > 200 && p[1] < 120 && p[2] > 60 && p[2] < 180; };
  EXPECT_GT(Find(f, sparks, 0, f.h).count, 2000) << "the fireworks burst over the board";
  // The win panel is a light card across the middle of the screen.
  auto card = [](const unsigned char* p) { return p[0] > 235 && p[1] > 230 && p[2] > 220; };
  EXPECT_GT(Find(w, card, w.h / 3, w.h * 2 / 3).count, w.w * (w.h / 3) / 3) << "the win layer shows";
}

}  // namespace
