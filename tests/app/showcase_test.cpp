// The demo scene drawn by the real app offscreen: what a person must see is
// there (the sky, a shadow darker than the lit floor beside it, the title's
// text, the button's colour), and the developer overlay only with --dev.
// The pictures stay in the build tree under screenshots/.
#include <gtest/gtest.h>

#include "support/app_picture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using test_support::Picture;

Picture Shoot(const std::string& name, const std::string& extra) {
  return test_support::ShootApp(name, "--scene Showcase --frames 30 " + extra);
}

bool Dark(const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; }
bool Red(const unsigned char* p) { return p[0] > 180 && p[1] < 110 && p[2] < 110; }

}  // namespace

TEST(Showcase, ThePictureShowsSkyShadowTextAndButton) {
  Picture p = Shoot("showcase", "");
  ASSERT_EQ(p.w, 450);
  ASSERT_EQ(p.h, 800);
  // Sky in the top-right corner, beside the panel.
  const unsigned char* sky = p.At(446, 4);
  EXPECT_NEAR(sky[0], 0x8C, 12);
  EXPECT_NEAR(sky[1], 0xC7, 12);
  EXPECT_NEAR(sky[2], 0xF2, 12);
  // The pillar's shadow on the floor is darker than open floor beside it.
  double shadow = p.MeanLuma(292, 338, 322, 358), floor = p.MeanLuma(215, 335, 245, 355);
  EXPECT_LT(shadow, floor * 0.8) << "shadow " << shadow << " floor " << floor;
  // The title "第1关" has text pixels; the button keeps its orange.
  EXPECT_GT(p.Count(165, 50, 285, 100, Dark), 200);
  const unsigned char* btn = p.At(100, 150);
  EXPECT_NEAR(btn[0], 0xF0, 16);
  EXPECT_NEAR(btn[1], 0x70, 16);
  EXPECT_NEAR(btn[2], 0x20, 16);
  // No developer label without --dev.
  EXPECT_EQ(p.Count(10, 14, 170, 32, Red), 0);
}

TEST(Showcase, TheDeveloperOverlayShowsWithDevOnly) {
  Picture p = Shoot("showcase-dev", "--dev");
  ASSERT_EQ(p.w, 450);
  EXPECT_GT(p.Count(10, 14, 170, 32, Red), 40);
}
