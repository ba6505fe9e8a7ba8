#include "rooms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

// The writer is compiled static per file (raster.cpp has its own copy).
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace art {
namespace {

constexpr int kSize = 256;
constexpr int kQuality = 80;
constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};
Rgb Lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Times(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb Hsv(float h, float s, float v) {
  h = std::fmod(h, 360.0f) / 60.0f;
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
  Rgb o{0, 0, 0};
  switch (static_cast<int>(h)) {
    case 0: o = {c, x, 0}; break;
    case 1: o = {x, c, 0}; break;
    case 2: o = {0, c, x}; break;
    case 3: o = {0, x, c}; break;
    case 4: o = {x, 0, c}; break;
    default: o = {c, 0, x}; break;
  }
  return {o.r + m, o.g + m, o.b + m};
}

// A fixed hash: the same grain and speckle on every build.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise that wraps at `period` cells, so tiles stay seamless.
float Noise(float x, float y, int period, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Anti-aliased step: 0 below edge - w, 1 above edge + w.
float Smooth(float edge, float v, float w = 1.0f) { return std::clamp((v - edge + w) / (2 * w), 0.0f, 1.0f); }

using Pixel = std::function<Rgb(float x, float y)>;

std::vector<uint8_t> Draw(const Pixel& px) {
  std::vector<uint8_t> out(kSize * kSize * 3);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      Rgb c = px(x + 0.5f, y + 0.5f);
      uint8_t* o = &out[(y * kSize + x) * 3];
      o[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      o[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      o[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
    }
  return out;
}

struct Skin {
  float hue;       // the wallpaper's colour
  int wallStyle;   // 0 stripes, 1 diamonds, 2 polka dots, 3 checks, 4 flowers, 5 waves
  int panelStyle;  // 0 raised panels, 1 vertical boards, 2 tiles
  int topStyle;    // 0 planks, 1 coffers, 2 beams over plaster
  Rgb wood;        // panelling and ceiling timber
};

Skin SkinOf(int i) {
  Skin s;
  // Seven steps of 26 round the colour wheel: every skin its own hue, and
  // neighbouring skins far apart.
  s.hue = static_cast<float>((i * 7) % kRoomSkinCount) * 360.0f / kRoomSkinCount + 10.0f;
  s.wallStyle = i % 6;
  s.panelStyle = (i / 2) % 3;
  s.topStyle = (i / 3 + i) % 3;
  const Rgb woods[5] = {{0.55f, 0.36f, 0.22f}, {0.42f, 0.27f, 0.17f}, {0.68f, 0.52f, 0.34f},
                        {0.33f, 0.22f, 0.16f}, {0.60f, 0.44f, 0.30f}};
  s.wood = woods[(i * 3) % 5];
  if (i % 4 == 3) s.wood = Hsv(s.hue + 180.0f, 0.30f, 0.55f);  // painted panelling
  return s;
}

std::vector<uint8_t> Wallpaper(const Skin& s, int i) {
  const Rgb base = Hsv(s.hue, 0.22f + 0.07f * (i % 4), 0.80f + 0.05f * (i % 3));
  const Rgb ink = Hsv(s.hue + (i % 2 ? 25.0f : -25.0f), 0.45f, 0.66f);
  const Rgb accent = Hsv(s.hue + 160.0f, 0.35f, 0.92f);
  return Draw([&](float x, float y) {
    float t = 0;  // pattern coverage
    float a = 0;  // accent coverage
    switch (s.wallStyle) {
      case 0: {  // stripes: a wide band with two pin lines
        float u = std::fmod(x, 64.0f);
        t = Smooth(4, u) * (1 - Smooth(26, u));
        a = Smooth(40, u) * (1 - Smooth(44, u));
        break;
      }
      case 1: {  // diamonds on a lattice
        float u = std::fabs(std::fmod(x, 64.0f) - 32), v = std::fabs(std::fmod(y, 64.0f) - 32);
        t = 1 - Smooth(20, u + v);
        a = 1 - Smooth(5, u + v);
        break;
      }
      case 2: {  // polka dots in a half-drop
        float cx = std::fmod(x, 64.0f) - 32, cy = std::fmod(y, 64.0f) - 32;
        float dx = std::fmod(x + 32, 64.0f) - 32, dy = std::fmod(y + 32, 64.0f) - 32;
        t = 1 - Smooth(11, std::sqrt(cx * cx + cy * cy));
        a = 1 - Smooth(6, std::sqrt(dx * dx + dy * dy));
        break;
      }
      case 3: {  // soft checks with a thread line
        bool cell = (static_cast<int>(x / 32) + static_cast<int>(y / 32)) % 2 == 0;
        t = cell ? 0.55f : 0.0f;
        float u = std::fmod(x + 16, 32.0f), v = std::fmod(y + 16, 32.0f);
        a = std::max(1 - Smooth(1.5f, std::fabs(u - 16)), 1 - Smooth(1.5f, std::fabs(v - 16))) * 0.8f;
        break;
      }
      case 4: {  // little four-petal flowers
        float cx = std::fmod(x, 64.0f) - 32, cy = std::fmod(y, 64.0f) - 32;
        float r = std::sqrt(cx * cx + cy * cy), ang = std::atan2(cy, cx);
        t = 1 - Smooth(8 + 7 * std::fabs(std::cos(2 * ang)), r);
        a = 1 - Smooth(4, r);
        break;
      }
      default: {  // waves
        float v = y + 8 * std::sin(x * 2 * kPi / 64);
        float u = std::fmod(v, 32.0f);
        t = Smooth(4, u) * (1 - Smooth(12, u));
        float w = std::fmod(v + 16, 32.0f);
        a = Smooth(7, w) * (1 - Smooth(9, w));
        break;
      }
    }
    Rgb c = Lerp(base, ink, t * 0.8f);
    c = Lerp(c, accent, a * 0.7f);
    float paper = 0.96f + 0.06f * Noise(x / 8, y / 8, 32, i + 1);
    return Times(c, paper);
  });
}

Rgb Grain(Rgb wood, float x, float y, float along, int seed) {
  // Streaks along the board with a little figure.
  float n = Noise(x / (along ? 40.0f : 3.0f), y / (along ? 3.0f : 40.0f), along ? 6 : 85, seed);
  float streak = 0.88f + 0.2f * n + 0.04f * std::sin((along ? y : x) * 0.9f + 6 * n);
  return Times(wood, streak);
}

std::vector<uint8_t> Panelling(const Skin& s, int i) {
  return Draw([&](float x, float y) {
    switch (s.panelStyle) {
      case 0: {  // one raised panel per tile: rail, bevel, field
        Rgb c = Grain(s.wood, x, y, 0, i + 31);
        float dx = std::min(x, kSize - x), dy = std::min(y, kSize - y);
        float edge = std::min(dx, dy);
        if (edge < 28) return Times(c, 1.0f - 0.15f * (1 - Smooth(3, edge)));          // frame
        if (edge < 44) return Times(c, (dx < dy ? (x < kSize / 2 ? 1.15f : 0.8f)        // bevel
                                                 : (y < kSize / 2 ? 1.2f : 0.75f)));
        return Times(c, 1.05f);
      }
      case 1: {  // tongue-and-groove boards
        float u = std::fmod(x, 32.0f);
        Rgb c = Grain(Times(s.wood, 0.9f + 0.2f * Hash(static_cast<int>(x / 32), 0, i)), x, y, 0, i + 41);
        float groove = 1 - Smooth(2, std::min(u, 32 - u));
        return Times(c, 1 - 0.45f * groove);
      }
      default: {  // glazed tiles with grout
        float u = std::fmod(x, 64.0f), v = std::fmod(y, 64.0f);
        float grout = 1 - Smooth(3, std::min(std::min(u, 64 - u), std::min(v, 64 - v)));
        Rgb tile = Lerp(s.wood, Rgb{0.95f, 0.93f, 0.88f}, 0.35f);
        tile = Times(tile, 0.95f + 0.1f * Hash(static_cast<int>(x / 64), static_cast<int>(y / 64), i) +
                               0.12f * (1 - (u + v) / 128));
        return Lerp(tile, Rgb{0.85f, 0.82f, 0.76f}, grout);
      }
    }
  });
}

std::vector<uint8_t> Ceiling(const Skin& s, int i) {
  const Rgb plaster = Lerp(Hsv(s.hue + 40, 0.12f, 0.93f), Rgb{0.95f, 0.94f, 0.9f}, 0.5f);
  return Draw([&](float x, float y) {
    switch (s.topStyle) {
      case 0: {  // planks across, staggered joints
        int row = static_cast<int>(y / 32);
        float u = std::fmod(y, 32.0f);
        float jx = std::fmod(x + (row % 2) * 128.0f, 256.0f);
        Rgb c = Grain(Times(s.wood, 1.1f + 0.15f * Hash(row, 1, i)), x, y, 1, i + 51);
        float seam = std::max(1 - Smooth(1.5f, std::min(u, 32 - u)), 1 - Smooth(1.2f, std::min(jx, 256 - jx)));
        return Times(c, 1 - 0.5f * seam);
      }
      case 1: {  // coffers: sunk squares in a grid of ribs
        float u = std::fmod(x, 128.0f), v = std::fmod(y, 128.0f);
        float edge = std::min(std::min(u, 128 - u), std::min(v, 128 - v));
        Rgb rib = Lerp(s.wood, plaster, 0.5f);
        if (edge < 14) return Times(rib, 1.05f);
        if (edge < 24) return Times(plaster, v < 64 ? 0.75f : 0.9f);
        Rgb c = Times(plaster, 0.97f + 0.05f * Noise(x / 6, y / 6, 43, i));
        float rose = std::sqrt((u - 64) * (u - 64) + (v - 64) * (v - 64));
        return Lerp(c, Hsv(s.hue, 0.35f, 0.8f), (1 - Smooth(10, rose)) * 0.8f);
      }
      default: {  // dark beams over rough plaster
        float u = std::fmod(x, 128.0f);
        Rgb c = Times(plaster, 0.94f + 0.08f * Noise(x / 5, y / 5, 52, i + 7));
        float beam = Smooth(96, u, 1.5f);
        Rgb b = Grain(Times(s.wood, 0.8f), x, y, 0, i + 61);
        b = Times(b, u > 120 ? 0.75f : 1.0f);
        return Lerp(Times(c, u > 88 && u < 96 ? 0.85f : 1.0f), b, beam);
      }
    }
  });
}

void AppendToVector(void* ctx, void* data, int size) {
  auto* v = static_cast<std::vector<uint8_t>*>(ctx);
  v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool WriteJpeg(const std::filesystem::path& path, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> bytes;
  if (!stbi_write_jpg_to_func(AppendToVector, &bytes, kSize, kSize, 3, rgb.data(), kQuality)) {
    std::fprintf(stderr, "pastime_art: cannot encode %s\n", path.string().c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "pastime_art: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

bool WriteRoomSkins(const std::string& dirText) {
  const std::filesystem::path dir = dirText;
  nlohmann::json assets = nlohmann::json::array();
  bool ok = true;
  for (int i = 0; i < kRoomSkinCount; ++i) {
    const Skin s = SkinOf(i);
    const std::string folder = "RoomSkins/skin" + std::to_string(i + 1);
    std::error_code ec;
    std::filesystem::create_directories(dir / folder, ec);
    if (ec) {
      std::fprintf(stderr, "pastime_art: cannot create %s: %s\n", (dir / folder).string().c_str(),
                   ec.message().c_str());
      return false;
    }
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"wall_bg.jpg", Panelling(s, i)}, {"room.jpg", Wallpaper(s, i)}, {"top.jpg", Ceiling(s, i)}};
    for (const auto& [name, rgb] : files) {
      const std::string file = folder + "/" + name;
      ok = WriteJpeg(dir / file, rgb) && ok;
      assets.push_back(
          {{"key", "Assets/GameMain/QOMBI/RescueGame/" + file}, {"file", file}, {"type", "texture"}});
    }
  }
  std::ofstream list(dir / "assets.json");
  list << nlohmann::json{{"assets", assets}}.dump(1) << "\n";
  if (!list) {
    std::fprintf(stderr, "pastime_art: cannot write %s\n", (dir / "assets.json").string().c_str());
    ok = false;
  }
  return ok;
}

}  // namespace art
