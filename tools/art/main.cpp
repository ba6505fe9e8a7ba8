// Writes the UI sprites into RESDIR/ui, the tiling textures into RESDIR/textures,
// and RESDIR/ui/sprites.json (key -> file, size, 9-slice border, tiling).
// Usage: pastime_art RESDIR [--sheet FILE.png] [--room-skins DIR]
//   --sheet: every sprite on one page, for looking at
//   --room-skins: the rescue game's 26 room skins as JPEG, with the pack list DIR/assets.json
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "raster.h"
#include "rooms.h"
#include "sprites.h"

using namespace art;

namespace {

// Binary mode keeps the bytes and line endings as given. The close is checked too, because
// buffered data may fail to reach the disk until then, and it stands first in the && so the file
// is closed even after a short write.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "pastime_art: cannot write %s\n", path.string().c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return (std::fclose(f) == 0) && ok;
}

// A design size of 0 means the sprite draws straight in pixels at scale 1. Otherwise the scale
// follows from the width alone, so the height plays no part in it.
Image Render(const Sprite& s) {
  Image im(s.width, s.height, s.design > 0 ? s.width / s.design : 1.0f);
  s.draw(im);
  return im;
}

bool WriteSheet(const std::vector<Sprite>& sprites, const std::string& path) {
  const int cell = 140, cols = 8;
  const int rows = (static_cast<int>(sprites.size()) + cols - 1) / cols;
  const int band = 300;  // below the grid: 9-slice sprites stretched as a dialog would use them
  Image sheet(cell * cols, cell * rows + band);
  // A two-tone backdrop so white sprites and soft shadows both show.
  for (int y = 0; y < sheet.height(); ++y) {
    for (int x = 0; x < sheet.width(); ++x) {
      bool dark = ((x / cell) + (y / cell)) % 2;
      bool check = ((x / 10) + (y / 10)) % 2;
      float g = (dark ? 0.42f : 0.62f) + (check ? 0.04f : 0.0f);
      sheet.SetPixel(x, y, {g, g * 1.02f, g * 1.08f, 1});
    }
  }
  for (size_t i = 0; i < sprites.size(); ++i) {
    Image im = Render(sprites[i]);
    // Finds the smallest whole divisor that fits both sides into 132 pixels: a 160x112 button
    // fails at 1 and ends at 2, giving 80x56.
    int shrink = 1;
    while (im.width() / shrink > cell - 8 || im.height() / shrink > cell - 8) ++shrink;
    int cx = static_cast<int>(i % cols) * cell, cy = static_cast<int>(i / cols) * cell;
    sheet.Blit(im, cx + (cell - im.width() / shrink) / 2, cy + (cell - im.height() / shrink) / 2, shrink);
  }
  auto find = [&](const std::string& key) -> const Sprite* {
    for (const Sprite& s : sprites) {
      if (s.key == key) return &s;
    }
    return nullptr;
  };
  struct Stretch { const char* key; int x, y, w, h; };
  const int top = cell * rows + 20;
  // The white panel must come first, because the green and grey buttons and the blue panel are
  // drawn on top of it.
  const Stretch demo[] = {{"panel_white", 20, top, 560, 260},     {"button_green", 50, top + 40, 300, 112},
                          {"button_grey", 370, top + 40, 180, 112}, {"panel_blue", 50, top + 170, 500, 70},
                          {"panel_purple", 620, top, 200, 260},   {"button_orange", 850, top, 250, 150},
                          {"button_red", 850, top + 170, 110, 90}};
  for (const Stretch& d : demo) {
    const Sprite* s = find(d.key);
    if (!s) continue;
    const int border[4] = {s->border[0], s->border[1], s->border[2], s->border[3]};
    sheet.BlitNineSlice(Render(*s), border, d.x, d.y, d.w, d.h);
  }
  return sheet.WritePng(path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string res, sheet, rooms;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (a == "--room-skins" && i + 1 < argc) {
      rooms = argv[++i];
    } else if (res.empty() && a.rfind("--", 0) != 0) {
      res = a;
    } else {
      std::fprintf(stderr,
                   "pastime_art: unexpected argument '%s'\n"
                   "usage: pastime_art RESDIR [--sheet FILE.png] [--room-skins DIR]\n",
                   a.c_str());
      return 2;
    }
  }
  if (res.empty()) {
    std::fprintf(stderr, "usage: pastime_art RESDIR [--sheet FILE.png]\n");
    return 2;
  }
  const std::vector<Sprite> sprites = AllSprites();
  nlohmann::json manifest = nlohmann::json::object();
  bool ok = true;
  for (const Sprite& s : sprites) {
    std::filesystem::path dir = std::filesystem::path(res) / s.dir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "pastime_art: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
      return 1;
    }
    const std::string file = s.key + ".png";
    ok = Render(s).WritePng((dir / file).string()) && ok;
    nlohmann::json entry = {{"file", s.dir + "/" + file}, {"width", s.width}, {"height", s.height}};
    if (s.border != std::array<int, 4>{0, 0, 0, 0}) entry["border"] = s.border;
    if (s.tiled) entry["wrap"] = "repeat";
    manifest[s.key] = entry;
  }
  std::filesystem::path ui = std::filesystem::path(res) / "ui";
  ok = WriteText(ui / "sprites.json", manifest.dump(2) + "\n") && ok;
  if (!sheet.empty()) ok = WriteSheet(sprites, sheet) && ok;
  if (!rooms.empty()) ok = art::WriteRoomSkins(rooms) && ok;
  return ok ? 0 : 1;
}
