// Colour marks in the real app: level 930 (thirteen colours) drawn at
// 450 x 800 with the marks on, once in each ring skin. In every picture
// the thirteen colours' marks are pairwise distinct figures. The pictures
// stay in the build tree (screenshots/ferrule_marks_skin_<i>.png).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ferrule/skins.h"
#include "skin_script.h"
#include "support/app_picture.h"

namespace {

namespace fs = std::filesystem;
using test_support::Picture;

struct MarkAt {
  int colour, x, y, half;
};

// "colour x y half;" per mark, as Game.MarkPoints prints it.
std::vector<MarkAt> ParseMarks(const std::string& text) {
  std::vector<MarkAt> out;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ';')) {
    MarkAt m{};
    if (std::istringstream(item) >> m.colour >> m.x >> m.y >> m.half) out.push_back(m);
  }
  return out;
}

// The figure of a mark as the picture shows it: the light pixels of its
// square, sampled on a 12 x 12 grid.
constexpr int kGrid = 12;
std::vector<uint8_t> Figure(const Picture& pic, const MarkAt& m) {
  std::vector<uint8_t> f(kGrid * kGrid, 0);
  int cy = pic.h - m.y;  // the play area counts from the bottom
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c) {
      int x = m.x - m.half + (2 * m.half * c + m.half) / kGrid;
      int y = cy - m.half + (2 * m.half * r + m.half) / kGrid;
      if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) continue;
      const unsigned char* p = pic.At(x, y);
      f[r * kGrid + c] = std::min({p[0], p[1], p[2]}) > 190;
    }
  return f;
}

TEST(FerruleColorMarks, ThirteenDistinctMarksInEveryRingSkin) {
  fs::path dir = fs::path(PASTIME_BINARY_DIR) / "screenshots";
  fs::create_directories(dir);
  fs::path script = dir / "ferrule_marks.scn";
  fs::path data = dir / "ferrule_marks-data";
  fs::path log = dir / "ferrule_marks.log";
  fs::remove_all(data);
  std::ofstream s(script);
  s << "scene FerruleScene\nwait 0.5\n";
  for (int i = 0; i < ferrule::skins::kSkinCount; ++i) {
    fs::path png = dir / ("ferrule_marks_skin_" + std::to_string(i) + ".png");
    fs::remove(png);
    s << ferrule_test::UseSkinAndPlay("Tab_Ferrule", i) << "expect Game.MarksShown 52\nprint Game.MarkPoints\n"
      << "screenshot " << png.string() << "\n" << ferrule_test::kBackHome;
  }
  s.close();
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --headless --window 450x800 --set global_coin=5000 --set ferrule_virtual_level=930"
                    " --set global_colormarks=1 --data-dir " +
                    data.string() + " --script " + script.string() + " > " + log.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::remove_all(data);
  std::ifstream in(log);
  std::vector<std::vector<MarkAt>> printed;
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find("Game.MarkPoints = \""); at != std::string::npos)
      printed.push_back(ParseMarks(line.substr(at + 19)));
  ASSERT_EQ(printed.size(), static_cast<size_t>(ferrule::skins::kSkinCount));
  for (int skin = 0; skin < ferrule::skins::kSkinCount; ++skin) {
    Picture pic = test_support::LoadPicture(dir / ("ferrule_marks_skin_" + std::to_string(skin) + ".png"));
    ASSERT_EQ(pic.w, 450) << "skin " << skin;
    // Per colour, its mark in the nearest row (the largest).
    std::map<int, MarkAt> nearest;
    for (const MarkAt& m : printed[skin]) {
      ASSERT_GE(m.half, 4) << "skin " << skin << ": a mark too small to read";
      if (!nearest.count(m.colour) || m.half > nearest[m.colour].half) nearest[m.colour] = m;
    }
    ASSERT_EQ(nearest.size(), 13u) << "skin " << skin;
    std::vector<std::pair<int, std::vector<uint8_t>>> figures;
    for (auto& [colour, m] : nearest) {
      figures.push_back({colour, Figure(pic, m)});
      int lit = 0;
      for (uint8_t v : figures.back().second) lit += v;
      EXPECT_GT(lit, kGrid * kGrid / 12) << "skin " << skin << ": colour " << colour << " shows no figure";
    }
    for (size_t i = 0; i < figures.size(); ++i)
      for (size_t j = i + 1; j < figures.size(); ++j) {
        int differ = 0;
        for (int k = 0; k < kGrid * kGrid; ++k) differ += figures[i].second[k] != figures[j].second[k];
        EXPECT_GE(differ, kGrid * kGrid / 12) << "skin " << skin << ": the marks of colours " << figures[i].first
                                              << " and " << figures[j].first << " look alike";
      }
  }
}

}  // namespace
