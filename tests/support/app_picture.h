#pragma once
// Pictures of the real app, drawn offscreen: runs `pastime` with a fresh data
// directory and loads its --screenshot. The PNG stays in the build tree under
// screenshots/ for a person to look at.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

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
  // Mean colour of the square of half-size r around (cx, cy).
  std::array<double, 3> Mean(int cx, int cy, int r) const {
    std::array<double, 3> s{0, 0, 0};
    int n = 0;
    for (int y = cy - r; y < cy + r; ++y)
      for (int x = cx - r; x < cx + r; ++x, ++n)
        for (int c = 0; c < 3; ++c) s[c] += At(x, y)[c];
    for (double& v : s) v /= n;
    return s;
  }
  template <class P>
  int Count(int x0, int y0, int x1, int y1, P pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y));
    return n;
  }
};

// A PNG as RGBA; empty (w == 0) when it cannot be read.
inline Picture LoadPicture(const std::filesystem::path& png) {
  Picture pic;
  int n = 0;
  unsigned char* d = stbi_load(png.string().c_str(), &pic.w, &pic.h, &n, 4);
  if (!d) return pic;
  pic.px.assign(d, d + static_cast<size_t>(pic.w) * pic.h * 4);
  stbi_image_free(d);
  return pic;
}

// Runs `pastime --headless <args> --data-dir ... --screenshot screenshots/<name>.png`.
inline Picture ShootApp(const std::string& name, const std::string& args) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_BINARY_DIR) / "screenshots";
  fs::create_directories(dir);
  fs::path png = dir / (name + ".png");
  fs::path data = dir / (name + "-data");
  fs::remove_all(data);
  fs::remove(png);
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + PASTIME_BINARY_DIR +
                    "/pastime --headless " + args + " --data-dir " + data.string() + " --screenshot " + png.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  fs::remove_all(data);
  Picture pic = LoadPicture(png);
  if (pic.w == 0) ADD_FAILURE() << "no picture at " << png;
  return pic;
}

}  // namespace test_support
