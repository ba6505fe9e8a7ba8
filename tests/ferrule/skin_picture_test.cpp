// The six skins of each shop tab, bought and used through the shop of the
// real app and played: no two boards look the same. The pictures stay in
// the build tree (screenshots/ferrule_<tab>_skin_<i>.png).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ferrule/skins.h"
#include "skin_script.h"
#include "support/app_picture.h"

namespace {

namespace fs = std::filesystem;

using test_support::Picture;

// Mean difference per channel over the board (the middle of the screen,
// clear of the level screen's buttons), 0..255.
double BoardDifference(const Picture& a, const Picture& b) {
  double sum = 0;
  long n = 0;
  for (int y = a.h * 3 / 10; y < a.h * 7 / 10; ++y)
    for (int x = 0; x < a.w; ++x, ++n)
      for (int c = 0; c < 3; ++c) {
        size_t i = (static_cast<size_t>(y) * a.w + x) * 4 + c;
        sum += std::abs(static_cast<int>(a.px[i]) - static_cast<int>(b.px[i]));
      }
  return sum / (3.0 * n);
}

// Buys and uses every skin of the tab in turn, playing level 4 with each
// and keeping a picture of its board.
std::vector<Picture> PlayEachSkin(const std::string& tab, const char* tabHandler) {
  fs::path dir = fs::path(PASTIME_BINARY_DIR) / "screenshots";
  fs::create_directories(dir);
  fs::path script = dir / ("ferrule_" + tab + "_skins.scn");
  fs::path data = dir / ("ferrule_" + tab + "_skins-data");
  fs::remove_all(data);
  std::ofstream s(script);
  s << "scene FerruleScene\nwait 0.5\n";
  for (int i = 0; i < ferrule::skins::kSkinCount; ++i) {
    fs::path png = dir / ("ferrule_" + tab + "_skin_" + std::to_string(i) + ".png");
    fs::remove(png);
    s << ferrule_test::UseSkinAndPlay(tabHandler, i) << "screenshot " << png.string() << "\n"
      << ferrule_test::kBackHome;
  }
  s.close();
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --headless --window 270x480 --set global_coin=5000 --set ferrule_virtual_level=4 --data-dir " +
                    data.string() + " --script " + script.string() + " > " + (dir / ("ferrule_" + tab + "_skins.log")).string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::remove_all(data);
  std::vector<Picture> out;
  for (int i = 0; i < ferrule::skins::kSkinCount; ++i)
    out.push_back(test_support::LoadPicture(dir / ("ferrule_" + tab + "_skin_" + std::to_string(i) + ".png")));
  return out;
}

TEST(FerruleSkins, EveryTabsSixSkinsLookDifferentInPlay) {
  struct Tab {
    const char* name;
    const char* handler;
  } tabs[] = {{"ring", "Tab_Ferrule"}, {"floor", "Tab_Bg"}, {"post", "Tab_Base"}};
  for (const Tab& t : tabs) {
    std::vector<Picture> pics = PlayEachSkin(t.name, t.handler);
    for (size_t i = 0; i < pics.size(); ++i) ASSERT_GT(pics[i].w, 0) << t.name << " skin " << i << ": no picture";
    for (size_t i = 0; i < pics.size(); ++i)
      for (size_t j = i + 1; j < pics.size(); ++j) {
        ASSERT_EQ(pics[i].w, pics[j].w);
        // A different skin changes far more than a few pixels of the board.
        EXPECT_GT(BoardDifference(pics[i], pics[j]), 2.0) << t.name << " skins " << i << " and " << j;
      }
  }
}

}  // namespace
