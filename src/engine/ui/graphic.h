#pragma once
// What a canvas draws: Graphic is the base (colour, the raycast flag, a
// material), UiImage a sprite or plain shape with fills. (The C++ name is
// UiImage because engine::Image is the renderer's pixel buffer; templates and
// the reflection registry call it "Image".)
//
// Images in templates:
//   { "type": "Image", "sprite": "panel_blue", "imageType": "Sliced", "color": "#FFFFFFFF",
//     "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25,
//     "shape": "RoundedRect", "cornerRadius": 24, "material": "grey", "raycastTarget": false }
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/batch2d.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"

namespace engine {

// Scratch space and shared state for one canvas draw.
struct UiDrawContext {
  Batch2D* batch = nullptr;
  // A white texel in the glyph atlas: plain shapes draw with it so they merge
  // with texts into one draw call.
  const Texture* white = nullptr;
  Rect whiteUV{0, 0, 0, 0};
  std::vector<Vertex2D> verts;
  std::vector<uint32_t> idx;
  std::vector<Vec2> poly, poly2;
  int graphicsDrawn = 0;
};

class Graphic : public Component {
  ENGINE_TYPE(Graphic)
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  // "" draws normally, "grey" in greyscale (a locked level, a spent button).
  std::string material;

  // Set by the button or toggle that targets this graphic; multiplies color.
  Color tint{1, 1, 1, 1};

  // The colour drawn: color * tint * the groups' alpha.
  Color DrawColor(const ui::Node& n) const;
  bool grey() const { return material == "grey" || material == "Grey"; }

  // Emits the geometry of this graphic for the node it sits on.
  virtual void Draw(UiDrawContext& ctx, const ui::Node& n) = 0;
};

// A mesh in an image's rectangle: points in 0..1 across the rect (0, 0 the
// bottom-left), three indices per triangle.
struct UiMesh {
  std::vector<Vec2> points;
  std::vector<uint32_t> indices;
  // One per point, multiplying the image's colour; empty means all white.
  std::vector<Color> colors;
  static std::shared_ptr<UiMesh> Circle(int segments = 48);
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageShape { Rect, Circle, RoundedRect };

class UiImage : public Graphic {
  ENGINE_TYPE(UiImage)
 public:
  // The sprite shown (none: a plain colour shape); see sprite.h for keys.
  AssetRef<Sprite> sprite;
  // The part of the texture shown, (0, 0) its top-left.
  Rect uvRect{0, 0, 1, 1};
  // Sliced images: the texture pixels at the left, bottom, right, top that
  // keep their size (one texture pixel = one design pixel). All zero takes
  // the sprite's own border.
  Vec4 border{0, 0, 0, 0};
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
  // radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  ImageShape shape = ImageShape::Rect;
  float cornerRadius = 16;
  int segments = 48;
  // Drawn instead of the shape when set (code-built meshes).
  std::shared_ptr<UiMesh> mesh;
  // A soft shadow under the shape (not drawn while the colour is clear):
  // the shape moved by shadowOffset, fading out over shadowSoftness.
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, -8};
  float shadowSoftness = 16;

  void SetFillAmount(float f) { fillAmount = Clamp01(f); }
  void SetTexture(std::shared_ptr<Texture> t) {
    sprite.key.clear(), sprite.asset = Sprite::FromTexture(std::move(t));
  }
  void SetSprite(std::shared_ptr<Sprite> s) {
    sprite.key = s ? s->key : std::string(), sprite.asset = std::move(s);
  }
  const Texture* texture() const { return sprite.get() ? sprite->texture.get() : nullptr; }

  void Draw(UiDrawContext& ctx, const ui::Node& n) override;

 private:
  void DrawShadow(UiDrawContext& ctx, const ui::Node& n, const Rect& r, const Texture* tex, const Rect& uv);
};

// Template names for the enums (ints work too).
template <>
struct Codec<ImageType> {
  static const char* Name() { return "ImageType"; }
  static Json Write(const ImageType& v);
  static bool Read(ImageType& v, const Json& j, BindContext& ctx);
};
template <>
struct Codec<FillMethod> {
  static const char* Name() { return "FillMethod"; }
  static Json Write(const FillMethod& v);
  static bool Read(FillMethod& v, const Json& j, BindContext& ctx);
};
template <>
struct Codec<ImageShape> {
  static const char* Name() { return "ImageShape"; }
  static Json Write(const ImageShape& v);
  static bool Read(ImageShape& v, const Json& j, BindContext& ctx);
};

}  // namespace engine
