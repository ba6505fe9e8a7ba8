#pragma once
// Materials: colour, main texture with offset and scale (repeat wrapping),
// lighting and transparency. Materials are shared by pointer: a material
// asset (a JSON record loaded by key) is one object that all its users see;
// MeshRenderer::material() gives a renderer its own copy to change alone.
//
// A material record:
//   {"color": "#FFCC00", "texture": "textures/wood.png", "offset": [0, 0],
//    "scale": [2, 2], "blend": "opaque" | "alpha" | "additive", "lit": true}
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
 public:
  enum class Blend { Opaque, Alpha, Additive };

  std::string name;
  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> mainTexture;
  Vec2 textureOffset{0, 0};
  Vec2 textureScale{1, 1};
  Blend blend = Blend::Opaque;
  bool lit = true;  // false: colour * texture, no light or shadow

  bool transparent() const { return blend != Blend::Opaque; }
  std::shared_ptr<Material> Clone() const;

  // Parses a material record; logs "file: what is wrong" and returns null on bad input.
  static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& file);
  // The plain white lit material renderers fall back to.
  static const std::shared_ptr<Material>& Default();
};

template <>
struct AssetTraits<Material> {
  static const char* Name() { return "material"; }
};

}  // namespace engine
