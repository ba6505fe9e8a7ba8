#pragma once
// Sprites: a texture and its 9-slice border, named by key. A key is first
// looked up in the sprite manifest the art tool writes (ui/sprites.json under
// the resource root: {"panel_blue": {"file": "ui/panel_blue.png", "border":
// [l, b, r, t]}}), so templates say "sprite": "panel_blue"; any other key is a
// texture path ("ui/panel_blue.png", no border).
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

namespace engine {

struct Sprite {
  std::shared_ptr<Texture> texture;
  Vec4 border{0, 0, 0, 0};  // texture pixels kept at size: left, bottom, right, top
  std::string key;

  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> tex, Vec4 border = {0, 0, 0, 0});
  // Null with err when neither the manifest nor a texture file has the key.
  // Loaded sprites are cached by key.
  static std::shared_ptr<Sprite> Load(const std::string& key, std::string& err);
  // Forgets the manifest and the cache (tests, a changed resource root).
  static void ClearCache();
};

template <>
struct AssetTraits<Sprite> {
  static const char* Name() { return "sprite"; }
};

}  // namespace engine
