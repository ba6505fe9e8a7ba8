// The demo scene drawn by the real app offscreen: what a person must see is
// there (the sky, a shadow darker than the lit floor beside it, the title's
// text, the button's colour), and the developer overlay only with --dev.
// The pictures stay in the build tree under screenshots/.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // (x, y) from the top-left corner, as an image viewer shows it.
  const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  double Luma(int x, int y) const {
    const unsigned char* p = At(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
  double MeanLuma(int x0, int y0, int x1, int y1) const {
    double s = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) s += Luma(x, y);
    return s / n;
  }
  int Count(int x0, int y0, int x1, int y1, bool (*pred)(const unsigned char*)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
};

Picture Shoot(const std::string& name, const std::string& extra) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_BINARY_DIR) / "screenshots";
  fs::create_directories(dir);
  fs::path png = dir / (name + ".png");
  fs::path data = dir / (name + "-data");
  fs::remove_all(data);
  fs::remove(png);
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --headless --scene Showcase --frames 30 --data-dir " + data.string() +
                    " --screenshot " + png.string() + " " + extra;
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Picture pic;
  int n = 0;
  unsigned char* d = stbi_load(png.string().c_str(), &pic.w, &pic.h, &n, 4);
  if (!d) {
    ADD_FAILURE() << "no picture at " << png;
    return pic;
  }
  pic.px.assign(d, d + static_cast<size_t>(pic.w) * pic.h * 4);
  stbi_image_free(d);
  return pic;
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
