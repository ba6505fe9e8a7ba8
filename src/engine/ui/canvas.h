#pragma once
// The screen-space UI canvas: layout of rect transforms, from the design
// resolution to window pixels.
//
// A Canvas sits on the root of a UI tree. Its units are design pixels: the
// canvas is 720 wide whatever the window, so scale = screen width / 720, and
// its height is the screen's height in those units (a taller phone shows more,
// anchored elements follow the edges). Every object below the canvas is laid
// out as a rect transform in its parent's rectangle (Transform::RectIn), then
// scaled and rotated (localScale, the z of localRotation) about its pivot, so a
// dialog tweened from scale 0 grows out of its pivot. The x, y of localPosition
// add to anchoredPosition, so generic move tweens move UI objects too.
//
// Screen space is window pixels with the origin at the bottom-left, y up, the
// space of pointer events.
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace engine {

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float det() const { return a * d - b * c; }
  // Null when the map squashes the plane (a zero scale).
  std::optional<Affine2> Inverse() const;
  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 Rotate(float radians);
};

class Canvas : public Component {
  ENGINE_TYPE(Canvas)
 public:
  Vec2 referenceResolution{720, 1280};
  // Among several canvases, a higher order draws on top (and is hit first).
  int sortingOrder = 0;

  // Window pixels per design pixel.
  float scale() const;
  // Framebuffer pixels per design pixel: scale() times the display's pixel
  // density. Text is rasterised at this size, so glyphs stay sharp on a
  // high-density display and after a resize.
  float rasterScale() const;
  Vec2 screenSize() const;
  // The canvas rectangle in design pixels: {0, 0, 720, screen height / scale}.
  Rect rect() const;

  // Tests and tools may fix the screen instead of following the input's.
  std::optional<Vec2> screenOverride;

  Canvas();
  ~Canvas() override;
  // Every canvas in existence (any runtime, active or not), oldest first:
  // drawing finds its canvases here instead of walking the whole scene.
  static const std::vector<Canvas*>& All();
};

// Fades, disables and lets clicks through a whole subtree.
class CanvasGroup : public Component {
  ENGINE_TYPE(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the descendants of its object to the object's rectangle (the screen
// bounding box of it when rotated): scroll lists. The object's own graphic is
// not clipped.
class RectMask : public Component {
  ENGINE_TYPE(RectMask)
 public:
  // Extra room around the rectangle, design pixels (negative shrinks).
  float padding = 0;
};

// The same clip; the object's own graphic can be hidden, as a mask image is
// often only there to give the shape.
class Mask : public RectMask {
  ENGINE_TYPE(Mask)
 public:
  bool showMaskGraphic = true;
};

// Rectangles in templates: [x, y, w, h].
template <>
struct Codec<Rect> {
  static const char* Name() { return "rect"; }
  static Json Write(const Rect& r) { return Json::array({r.x, r.y, r.w, r.h}); }
  static bool Read(Rect& r, const Json& j, BindContext& ctx) { return ReadFloats(j, &r.x, 4, ctx, "rect"); }
};

namespace ui {

// dynamic_cast with the answer remembered per reflected type: the canvas
// walks every component of every object each frame, and the casts were the
// bulk of that cost. A component's reflected type fixes its C++ type (up to
// subclasses without their own registration, which share the answer).
template <class T>
T* As(Component* c) {
  if (!c || c->destroyed()) return nullptr;
  const TypeInfo* t = c->type();
  if (!t) return dynamic_cast<T*>(c);
  thread_local std::unordered_map<const TypeInfo*, bool> known;
  auto it = known.find(t);
  if (it == known.end()) it = known.emplace(t, dynamic_cast<T*>(c) != nullptr).first;
  return it->second ? static_cast<T*>(c) : nullptr;
}
template <class T>
T* FirstEnabled(const GameObject* obj) {
  for (auto& c : obj->components())
    if (T* t = As<T>(c.get()); t && t->enabled()) return t;
  return nullptr;
}

// Where an object sits: its rectangle in its own space and the map from that
// space to window pixels.
struct Layout {
  Rect rect;
  Affine2 toScreen;
  Canvas* canvas = nullptr;
};

// The outermost canvas above obj (obj itself included), or null.
Canvas* CanvasOf(const GameObject* obj);

// The layout of any object below a canvas (inactive ones too); null when the
// object is on no canvas.
std::optional<Layout> LayoutOf(const GameObject* obj);

// The object's rectangle in window pixels (origin bottom-left): the bounding
// box of its corners when rotated. Null when it is on no canvas or is not
// active in the hierarchy (nothing there to tap).
std::optional<Rect> ScreenRect(const GameObject* obj);

// A window point in the object's own space (its rect's space).
std::optional<Vec2> ScreenToLocal(const GameObject* obj, Vec2 screen);

// The group settings in force on obj: alpha multiplied down the groups,
// interactable and blocksRaycasts and-ed, up to a group ignoring its parents.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject* obj);

// One laid-out object of a canvas walk, in draw order.
struct Node {
  GameObject* obj = nullptr;
  Layout layout;
  Rect clip;  // window pixels; valid when clipped
  bool clipped = false;
  GroupState group;
};

// Every active object of every active outermost canvas of the runtime, in
// draw order: canvases by sortingOrder (the same order: the one made later on
// top), objects parents first, later siblings on top. Reuses out's storage.
void Collect(const Runtime& rt, std::vector<Node>& out);

// Corners of a local rectangle in window pixels: bottom-left, bottom-right,
// top-right, top-left.
void Corners(const Layout& l, const Rect& r, Vec2 out[4]);
Rect BoundsOf(const Vec2 c[4]);
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace ui
}  // namespace engine
