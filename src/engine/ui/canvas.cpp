#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

std::optional<Affine2> Affine2::Inverse() const {
  float dt = det();
  // The determinant is the area scale: scaling both axes by 1e-7 gives 1e-14, which already counts
  // as squashed.
  if (std::abs(dt) < 1e-12f) return std::nullopt;
  float inv = 1.f / dt;
  Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
  // The translation is undone through the inverted linear part, so r.a to r.d must be set first.
  // With scale 2 and tx 10, r.a is 0.5 and r.tx is -5, which takes 30 back to 10.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

Affine2 Affine2::Rotate(float radians) {
  float cs = std::cos(radians), sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0, 0};
}

namespace {
// Built on first use, so a canvas constructed during static initialisation still finds a list.
std::vector<Canvas*>& CanvasList() {
  static std::vector<Canvas*> list;
  return list;
}
}  // namespace

Canvas::Canvas() { CanvasList().push_back(this); }
Canvas::~Canvas() {
  auto& l = CanvasList();
  // remove keeps the survivors in creation order, which Collect relies on to break sortingOrder
  // ties.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Canvas*>& Canvas::All() { return CanvasList(); }

Vec2 Canvas::screenSize() const {
  if (screenOverride) return *screenOverride;
  Runtime* rt = gameObject() ? runtime() : nullptr;
  return rt ? rt->input.screenSize : Vec2{referenceResolution};
}

// Only the width sets the scale: a 1080 x 2400 window with a 720 reference gives 1.5, and rect()
// is then 720 x 1600. The fallback keeps a zero or negative reference width out of the division.
float Canvas::scale() const {
  float refW = referenceResolution.x > 0 ? referenceResolution.x : 720.f;
  return screenSize().x / refW;
}

float Canvas::rasterScale() const {
  Runtime* rt = gameObject() ? runtime() : nullptr;
  float density = (rt && !screenOverride && rt->input.pixelDensity > 0) ? rt->input.pixelDensity : 1.f;
  return scale() * density;
}

Rect Canvas::rect() const {
  Vec2 s = screenSize();
  float k = scale();
  if (k <= 0) return {0, 0, 0, 0};
  return {0, 0, s.x / k, s.y / k};
}

ENGINE_REGISTER(Canvas, "Canvas") {
  t.Field("referenceResolution", &Canvas::referenceResolution).Field("sortingOrder", &Canvas::sortingOrder);
}

ENGINE_REGISTER(CanvasGroup, "CanvasGroup") {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

ENGINE_REGISTER(RectMask, "RectMask") { t.Field("padding", &RectMask::padding); }
ENGINE_REGISTER_DERIVED(Mask, "Mask", RectMask) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

namespace ui {

namespace {

// The z rotation of a UI object: the angle +x turns to, counter-clockwise on
// screen (positive z turns +x into +y).
float RotationZ(const Quat& q) {
  Vec3 x = q * Vec3{1, 0, 0};
  // The turned x axis points along z here, so its screen projection has no usable angle.
  if (std::abs(x.x) < 1e-7f && std::abs(x.y) < 1e-7f) return 0;
  return std::atan2(x.y, x.x);
}

Layout ChildLayout(const Layout& parent, const Transform& t) {
  Layout l;
  l.canvas = parent.canvas;
  l.rect = t.RectIn(parent.rect);
  Vec3 lp = t.localPosition();
  l.rect.x += lp.x;
  l.rect.y += lp.y;
  // Taken after localPosition has moved the rectangle, so the pivot travels with it.
  Vec2 p{l.rect.x + t.pivot.x * l.rect.w, l.rect.y + t.pivot.y * l.rect.h};
  Vec3 s = t.localScale();
  float rz = RotationZ(t.localRotation());
  Affine2 local = Affine2::Translate(p);
  if (rz != 0) local = local * Affine2::Rotate(rz);
  if (s.x != 1 || s.y != 1) local = local * Affine2::Scale({s.x, s.y});
  // The rightmost factor acts first: pivot to the origin, scale, rotate, then back. With x 100,
  // width 200 and pivot 0.5, p.x is 200, and a scale of 0.5 shows the edges at 150 and 250. l.rect
  // itself stays unscaled.
  local = local * Affine2::Translate(-p);
  l.toScreen = parent.toScreen * local;
  return l;
}

Layout CanvasLayout(Canvas* c) {
  Layout l;
  l.canvas = c;
  l.rect = c->rect();
  float k = c->scale();
  l.toScreen = Affine2::Scale({k, k});
  return l;
}

}  // namespace

Canvas* CanvasOf(const GameObject* obj) {
  Canvas* found = nullptr;
  // Keeps climbing after a match, so the last one found, the outermost, wins.
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

std::optional<Layout> LayoutOf(const GameObject* obj) {
  if (!obj) return std::nullopt;
  Canvas* canvas = CanvasOf(obj);
  if (!canvas) return std::nullopt;
  // The chain from the canvas down to obj.
  const Transform* chain[64];
  int n = 0;
  for (const Transform* t = &obj->transform(); t && t->gameObject() != canvas->gameObject();
       t = t->parent()) {
    if (n == 64) return std::nullopt;  // deeper than any screen; not worth a heap walk
    chain[n++] = t;
  }
  Layout l = CanvasLayout(canvas);
  // The chain was gathered from the object upwards, hence the reverse order. For the canvas object
  // itself it is empty and the canvas layout is returned.
  for (int i = n - 1; i >= 0; --i) l = ChildLayout(l, *chain[i]);
  return l;
}

void Corners(const Layout& l, const Rect& r, Vec2 out[4]) {
  out[0] = l.toScreen.Apply({r.x, r.y});
  out[1] = l.toScreen.Apply({r.x + r.w, r.y});
  out[2] = l.toScreen.Apply({r.x + r.w, r.y + r.h});
  out[3] = l.toScreen.Apply({r.x, r.y + r.h});
}

Rect BoundsOf(const Vec2 c[4]) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Disjoint inputs give a zero size, not a negative one: spans 0..10 and 20..30 yield x 20, width
  // 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

std::optional<Rect> ScreenRect(const GameObject* obj) {
  if (!obj || !obj->activeInHierarchy()) return std::nullopt;
  auto l = LayoutOf(obj);
  if (!l) return std::nullopt;
  Vec2 c[4];
  Corners(*l, l->rect, c);
  return BoundsOf(c);
}

std::optional<Vec2> ScreenToLocal(const GameObject* obj, Vec2 screen) {
  auto l = LayoutOf(obj);
  if (!l) return std::nullopt;
  auto inv = l->toScreen.Inverse();
  // An object scaled to zero has no inverse map, so no local point can be given.
  if (!inv) return std::nullopt;
  return inv->Apply(screen);
}

GroupState GroupStateOf(const GameObject* obj) {
  GroupState g;
  for (const Transform* t = obj ? &obj->transform() : nullptr; t; t = t->parent()) {
    auto* cg = FirstEnabled<CanvasGroup>(t->gameObject());
    if (!cg) continue;
    g.alpha *= cg->alpha;
    g.interactable = g.interactable && cg->interactable;
    g.blocksRaycasts = g.blocksRaycasts && cg->blocksRaycasts;
    // Tested after the group's own values are applied, so those still count. Alpha 0.5 inside 0.8
    // gives 0.4, or 0.5 if the inner group ignores its parents.
    if (cg->ignoreParentGroups) break;
  }
  return g;
}

namespace {

void Walk(GameObject* obj, const Node& parent, std::vector<Node>& out) {
  for (Transform* ct : obj->transform().children()) {
    GameObject* child = ct->gameObject();
    // Skipping a child here also skips its whole subtree.
    if (!child->activeInHierarchy() || child->destroyed()) continue;
    Node n;
    n.obj = child;
    n.layout = ChildLayout(parent.layout, *ct);
    n.clip = parent.clip;
    n.clipped = parent.clipped;
    n.group = parent.group;
    if (auto* cg = FirstEnabled<CanvasGroup>(child)) {
      // Going downwards, ignoring the parents means dropping the inherited state before applying
      // this group's own.
      if (cg->ignoreParentGroups) n.group = {};
      n.group.alpha *= cg->alpha;
      n.group.interactable = n.group.interactable && cg->interactable;
      n.group.blocksRaycasts = n.group.blocksRaycasts && cg->blocksRaycasts;
    }
    out.push_back(n);
    // The mask's clip goes into a copy because n, already emitted, must keep the parent's clip.
    // Being a local, the copy also stays valid when out reallocates during the recursion.
    Node below = n;
    // A Mask matches too, since it derives from RectMask.
    if (auto* m = FirstEnabled<RectMask>(child)) {
      Rect r = n.layout.rect;
      // Padding is added before mapping to the screen, so it scales and rotates with the object.
      r = {r.x - m->padding, r.y - m->padding, r.w + 2 * m->padding, r.h + 2 * m->padding};
      Vec2 c[4];
      Corners(n.layout, r, c);
      Rect sr = BoundsOf(c);
      below.clip = n.clipped ? Intersect(n.clip, sr) : sr;
      below.clipped = true;
    }
    Walk(child, below, out);
  }
}

}  // namespace

void Collect(const Runtime& rt, std::vector<Node>& out) {
  out.clear();
  thread_local std::vector<Canvas*> canvases;
  canvases.clear();
  for (Canvas* c : Canvas::All()) {
    GameObject* o = c->gameObject();
    if (!o || o->runtime() != &rt || !c->isActiveAndEnabled() || o->destroyed()) continue;
    bool nested = false;  // laid out as part of the outer canvas
    for (Transform* t = o->transform().parent(); t && !nested; t = t->parent())
      nested = FirstEnabled<Canvas>(t->gameObject()) != nullptr;
    if (nested) continue;
    // Insertion sort: stable, few canvases, and no temporary buffer.
    size_t i = canvases.size();
    canvases.push_back(c);
    // The strict comparison keeps equal orders in creation order: for 0, 5, 0 the third canvas
    // passes the 5 and stops behind the first 0.
    while (i > 0 && canvases[i - 1]->sortingOrder > c->sortingOrder) {
      canvases[i] = canvases[i - 1];
      --i;
    }
    canvases[i] = c;
  }
  for (Canvas* c : canvases) {
    Node n;
    n.obj = c->gameObject();
    n.layout = CanvasLayout(c);
    // Walk only adds groups below this node, so those on the canvas object and above it must be
    // gathered here.
    n.group = GroupStateOf(n.obj);
    out.push_back(n);
    Walk(n.obj, n, out);
  }
}

}  // namespace ui
}  // namespace engine
