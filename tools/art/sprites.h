#pragma once
// The sprite table: every image the art tool writes, how big it is and how to draw it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "raster.h"

namespace art {

struct Sprite {
  std::string key;   // manifest key, also the file's stem
  std::string dir;   // "ui" or "textures", below the resource directory
  int width = 0, height = 0;
  float design = 0;  // design units across the image; 0 means pixels
  std::array<int, 4> border{0, 0, 0, 0};  // 9-slice border: left, bottom, right, top (pixels)
  bool tiled = false;                     // a repeating texture
  std::function<void(Image&)> draw;
};

std::vector<Sprite> AllSprites();

}  // namespace art
