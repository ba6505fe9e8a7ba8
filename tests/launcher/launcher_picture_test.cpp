// The launcher drawn by the real app offscreen, after the launch notice has
// gone: six tiles with six different pictures on light cards, the title,
// the coin balance and the top buttons. The picture stays in the build tree
// (screenshots/launcher.png) for a person to look at.
#include <gtest/gtest.h>

#include "support/app_picture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test_support::Picture;

Picture Shoot(const std::string& name, const std::string& extra) {
  return test_support::ShootApp(name, "--frames 120 " + extra);
}

// Window pixels from the top-left of a 450 x 800 window, from design pixels
// about the canvas centre (y up): the canvas is 720 x 1280 there.
int X(float design) { return static_cast<int>(225 + design * 0.625f); }
int Y(float design) { return static_cast<int>(400 - design * 0.625f); }

TEST(LauncherPicture, SixDistinctTilesOnLightCardsWithTitleCoinsAndButtons) {
  Picture p = Shoot("launcher", "");
  ASSERT_EQ(p.w, 450);
  ASSERT_EQ(p.h, 800);
  // Tile centres: two columns at x = -170, 170; rows at -238 + 256, -238, -238 - 256.
  std::vector<std::array<double, 3>> icons;
  for (float y : {18.f, -238.f, -494.f})
    for (float x : {-170.f, 170.f}) {
      // The card's light face beside the picture, and the picture itself.
      auto face = p.Mean(X(x - 130), Y(y), 4);
      EXPECT_GT(face[0] + face[1] + face[2], 3 * 215.0) << "card at " << x << "," << y;
      icons.push_back(p.Mean(X(x), Y(y + 25), 25));
    }
  for (size_t i = 0; i < icons.size(); ++i)
    for (size_t j = i + 1; j < icons.size(); ++j) {
      double d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(icons[i][c] - icons[j][c]);
      EXPECT_GT(d, 20) << "tiles " << i << " and " << j << " look alike";
    }
  // The title in orange.
  int orange = p.Count(40, 150, 410, 250, [](const unsigned char* c) {
    return c[0] > 220 && c[1] > 110 && c[1] < 190 && c[2] < 110;
  });
  EXPECT_GT(orange, 1500);
  // The coin bar: a gold coin at the top-left, a dark pill with the white "0".
  auto coin = p.Mean(36, 46, 6);
  EXPECT_GT(coin[0], 200);
  EXPECT_GT(coin[0] - coin[2], 60);
  int white =
      p.Count(60, 30, 120, 62, [](const unsigned char* c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; });
  EXPECT_GT(white, 20);
  // The settings button's blue at the top-right.
  auto settings = p.Mean(400, 48, 4);
  EXPECT_GT(settings[2], 180);
  EXPECT_LT(settings[0], 140);
}

TEST(LauncherPicture, InReviewModeTheBottomRowIsTheHousePaintBanner) {
  Picture p = Shoot("launcher-review", "--no-host");
  ASSERT_EQ(p.w, 450);
  // Green banner across the bottom row, where the two downloadable games were.
  int green = p.Count(X(-300), Y(-450), X(300), Y(-540),
                      [](const unsigned char* c) { return c[1] > 150 && c[0] < 150 && c[2] < 150; });
  EXPECT_GT(green, 5000);
}

}  // namespace
