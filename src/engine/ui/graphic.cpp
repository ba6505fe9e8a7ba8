/*
 * Turns UI images into coloured, textured triangles and hands them to the context's Batch2D.
 * UiImage::Draw settles the rectangle, texture and colour, then builds a custom mesh, nine
 * patches, a radial sweep, or an outline that a straight fill may cut. The outlines are convex,
 * which lets EmitFan and DrawShadow triangulate them from a single point. The vectors in
 * UiDrawContext are shared scratch space, so their contents must reach the batch before the next
 * use; DrawShadow does this before Draw starts its own geometry.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Graphic::DrawColor(const ui::Node& n) const {
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * n.group.alpha};
}

ENGINE_REGISTER(Graphic, "Graphic") {
  t.Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Field("material", &Graphic::material);
}

// ---------------- enum names ----------------


ENGINE_NAMED_ENUM_CODEC(ImageType, "Simple", "Sliced", "Filled")
ENGINE_NAMED_ENUM_CODEC(FillMethod, "Horizontal", "Vertical", "Radial360")
ENGINE_NAMED_ENUM_CODEC(ImageShape, "Rect", "Circle", "RoundedRect")

ENGINE_REGISTER_DERIVED(UiImage, "Image", Graphic) {
  // fillAmount goes through its setter, so a value read from a template is clamped to 0..1. mesh
  // has no entry here and has to be set from code.
  t.Field("sprite", &UiImage::sprite)
      .Field("uvRect", &UiImage::uvRect)
      .Field("border", &UiImage::border)
      .Field("imageType", &UiImage::imageType)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillOrigin", &UiImage::fillOrigin)
      .Property(
          "fillAmount", [](const UiImage* i) { return i->fillAmount; }, &UiImage::SetFillAmount)
      .Field("fillClockwise", &UiImage::fillClockwise)
      .Field("preserveAspect", &UiImage::preserveAspect)
      .Field("shape", &UiImage::shape)
      .Field("cornerRadius", &UiImage::cornerRadius)
      .Field("segments", &UiImage::segments)
      .Field("shadowColor", &UiImage::shadowColor)
      .Field("shadowOffset", &UiImage::shadowOffset)
      .Field("shadowSoftness", &UiImage::shadowSoftness);
}

// Point 0 is the centre and the rest lie on the rim, so 48 segments give 49 points and 144
// indices. The modulo closes the ring: i = 47 gives the triangle 0, 48, 1.
std::shared_ptr<UiMesh> UiMesh::Circle(int segments) {
  auto m = std::make_shared<UiMesh>();
  segments = std::max(segments, 3);
  m->points.push_back({0.5f, 0.5f});
  for (int i = 0; i < segments; ++i) {
    float a = 2.f * 3.14159265f * i / segments;
    m->points.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    m->indices.push_back(0);
    m->indices.push_back(1 + i);
    m->indices.push_back(1 + (i + 1) % segments);
  }
  return m;
}

// ---------------- geometry ----------------

namespace {

constexpr float kPi = 3.14159265358979f;

struct Mapper {
  const ui::Layout* l;
  Rect r;   // the local rectangle the uvs span
  Rect uv;  // (0,0) top-left of the texture
  Color c;
  Vertex2D operator()(Vec2 p) const {
    // A rectangle without width or height maps to share 0 instead of dividing by zero. Local y
    // grows upwards but v grows downwards, hence 1 - fy: with uv (0, 0, 1, 1) the bottom-left
    // corner gets (0, 1).
    float fx = r.w != 0 ? (p.x - r.x) / r.w : 0, fy = r.h != 0 ? (p.y - r.y) / r.h : 0;
    return {l->toScreen.Apply(p), {uv.x + fx * uv.w, uv.y + (1 - fy) * uv.h}, c};
  }
};

// Keeps the part of a convex polygon where dot(p, n) <= k.
void ClipHalfPlane(const std::vector<Vec2>& in, Vec2 n, float k, std::vector<Vec2>& out) {
  // out is emptied before in is read, so the two must be different vectors.
  out.clear();
  size_t m = in.size();
  for (size_t i = 0; i < m; ++i) {
    Vec2 a = in[i], b = in[(i + 1) % m];
    float da = glm::dot(a, n) - k, db = glm::dot(b, n) - k;
    if (da <= 0) out.push_back(a);
    // The crossing lies at the ratio of the two distances: da = -1 and db = 3 put it a quarter of
    // the way from a to b. A point exactly on the line is kept by the test above and makes no
    // crossing, so it isn't doubled.
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
}

// Needs a convex polygon, as each triangle starts at its first point. Fewer than 3 points, which a
// clip can leave, emit nothing.
void EmitFan(UiDrawContext& ctx, const std::vector<Vec2>& poly, const Mapper& map) {
  if (poly.size() < 3) return;
  uint32_t base = static_cast<uint32_t>(ctx.verts.size());
  for (Vec2 p : poly) ctx.verts.push_back(map(p));
  for (uint32_t i = 1; i + 1 < poly.size(); ++i) {
    ctx.idx.push_back(base);
    ctx.idx.push_back(base + i);
    ctx.idx.push_back(base + i + 1);
  }
}

// The point where a ray from the centre at angle a leaves the rectangle.
Vec2 RectRay(const Rect& r, float a) {
  Vec2 c = r.center(), d{std::cos(a), std::sin(a)};
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  // The nearer side wins: in a 200 x 100 rectangle at 45 degrees the limits are about 141 and 71,
  // so the ray leaves through the top. A direction almost parallel to a pair of sides skips them,
  // and the other axis still sets t.
  float t = 1e30f;
  if (std::abs(d.x) > 1e-7f) t = std::min(t, hw / std::abs(d.x));
  if (std::abs(d.y) > 1e-7f) t = std::min(t, hh / std::abs(d.y));
  return c + d * t;
}

// Solves (t * d.x / hw)^2 + (t * d.y / hh)^2 = 1 for t. The tiny floor on the half sizes keeps a
// flat rectangle from dividing by zero.
Vec2 EllipseRay(const Rect& r, float a) {
  Vec2 c = r.center(), d{std::cos(a), std::sin(a)};
  float hw = std::max(r.w * 0.5f, 1e-6f), hh = std::max(r.h * 0.5f, 1e-6f);
  float t = 1.f / std::sqrt((d.x / hw) * (d.x / hw) + (d.y / hh) * (d.y / hh));
  return c + d * t;
}

// Points on the unit circle, n of them from angle 0 counter-clockwise,
// computed once per n (outlines are rebuilt every frame).
const std::vector<Vec2>& UnitCircle(int n) {
  // Indexed directly by n, so 257 slots cover the clamped maximum of 256. The array never moves,
  // so a returned reference stays valid.
  static std::vector<Vec2> tables[257];
  n = std::clamp(n, 3, 256);
  std::vector<Vec2>& t = tables[n];
  if (t.empty())
    for (int i = 0; i < n; ++i) t.push_back({std::cos(2 * kPi * i / n), std::sin(2 * kPi * i / n)});
  return t;
}

}  // namespace

namespace {

// The outline of a shape in r, counter-clockwise from the bottom-right.
// Rounded rectangles of the same segments give the same number of points
// whatever their radius (a shadow pairs two of them).
void ShapeOutline(ImageShape shape, const Rect& r, float radius, int segments, std::vector<Vec2>& out) {
  out.clear();
  int segs = std::clamp(segments, 3, 256);
  switch (shape) {
    case ImageShape::Rect:
      out.push_back({r.x, r.y});
      out.push_back({r.x + r.w, r.y});
      out.push_back({r.x + r.w, r.y + r.h});
      out.push_back({r.x, r.y + r.h});
      break;
    case ImageShape::Circle:
      for (Vec2 u : UnitCircle(segs))
        out.push_back({r.x + r.w * (0.5f + 0.5f * u.x), r.y + r.h * (0.5f + 0.5f * u.y)});
      break;
    case ImageShape::RoundedRect: {
      // A larger radius would make the corners overlap: a 100 x 40 rectangle takes at most 20.
      float rad = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
      // Steps per corner: 48 segments give 12, and with both ends of each arc 4 * 13 = 52 points.
      // 4 * per stays within 8 to 256, inside UnitCircle's clamp, so the index below fits its
      // table.
      int per = std::max(2, segs / 4);
      // Corner q runs from angle (q - 1) * 90 to q * 90 degrees.
      Vec2 centres[4] = {{r.x + r.w - rad, r.y + rad},
                         {r.x + r.w - rad, r.y + r.h - rad},
                         {r.x + rad, r.y + r.h - rad},
                         {r.x + rad, r.y + rad}};
      const std::vector<Vec2>& u = UnitCircle(4 * per);
      int n = 4 * per;
      for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= per; ++i) out.push_back(centres[q] + u[((q - 1) * per + i + n) % n] * rad);
      break;
    }
  }
}

}  // namespace

void UiImage::DrawShadow(UiDrawContext& ctx, const ui::Node& n, const Rect& r0, const Texture* tex,
                         const Rect& uv) {
  Color c = shadowColor;
  c.a *= color.a * tint.a * n.group.alpha;
  if (c.a <= 0) return;
  // An inner outline at full shadow colour and an outer one, softness
  // further out, at none: a ring of fading triangles round a solid middle.
  // Both outlines have the same points (rects get rounded corners from 0).
  float soft = std::max(0.f, shadowSoftness);
  // The fade straddles the moved edge, half inside and half outside. With softness 16 and offset
  // (0, -8), a 100 x 100 rectangle at the origin gives an inner one of 84 x 84 at (8, 0) and an
  // outer one of 116 x 116 at (-8, -16).
  Rect r{r0.x + shadowOffset.x + soft * 0.5f, r0.y + shadowOffset.y + soft * 0.5f, r0.w - soft, r0.h - soft};
  if (r.w <= 0 || r.h <= 0) return;
  Rect outer{r.x - soft, r.y - soft, r.w + 2 * soft, r.h + 2 * soft};
  bool rounded = shape != ImageShape::Circle;
  float inner = shape == ImageShape::RoundedRect ? std::max(0.f, cornerRadius - soft * 0.5f) : 0.f;
  // Adding soft keeps both arcs on the same centres, so the ring is equally wide round the
  // corners.
  float outerR = inner + soft;
  ImageShape s = rounded ? ImageShape::RoundedRect : ImageShape::Circle;
  ShapeOutline(s, r, inner, segments, ctx.poly);
  ShapeOutline(s, outer, outerR, segments, ctx.poly2);
  if (ctx.poly.size() != ctx.poly2.size() || ctx.poly.size() < 3) return;
  Color clear = c;
  clear.a = 0;
  Vec2 mid{uv.x + uv.w * 0.5f, uv.y + uv.h * 0.5f};
  ctx.verts.clear();
  ctx.idx.clear();
  uint32_t m = static_cast<uint32_t>(ctx.poly.size());
  for (Vec2 p : ctx.poly) ctx.verts.push_back({n.layout.toScreen.Apply(p), mid, c});
  for (Vec2 p : ctx.poly2) ctx.verts.push_back({n.layout.toScreen.Apply(p), mid, clear});
  // A fan fills the inner outline; the loop after it adds two triangles per edge, where the outer
  // partner of point i is m + i.
  for (uint32_t i = 1; i + 1 < m; ++i)
    for (uint32_t k : {0u, i, i + 1}) ctx.idx.push_back(k);
  for (uint32_t i = 0; i < m; ++i) {
    uint32_t j = (i + 1) % m;
    for (uint32_t k : {i, j, m + j, i, m + j, m + i}) ctx.idx.push_back(k);
  }
  ctx.batch->Mesh(ctx.verts.data(), ctx.verts.size(), ctx.idx.data(), ctx.idx.size(), tex);
}

void UiImage::Draw(UiDrawContext& ctx, const ui::Node& n) {
  Rect r = n.layout.rect;
  if (r.w <= 0 || r.h <= 0) return;
  const Texture* tex = texture();
  Rect uv = uvRect;
  if (!tex) {
    tex = ctx.white;
    uv = ctx.whiteUV;
  }
  // Fits the shown part of the texture into the rectangle and centres it: 64 x 64 pixels in 200 x
  // 100 give k = min(3.125, 1.5625) and a 100 x 100 result. abs keeps the size positive when
  // uvRect has a negative extent.
  if (preserveAspect && texture() && imageType != ImageType::Sliced) {
    float tw = texture()->width() * std::abs(uvRect.w), th = texture()->height() * std::abs(uvRect.h);
    if (tw > 0 && th > 0) {
      float k = std::min(r.w / tw, r.h / th);
      Vec2 c = r.center();
      r = {c.x - tw * k * 0.5f, c.y - th * k * 0.5f, tw * k, th * k};
    }
  }
  Color col = DrawColor(n);
  if (col.a <= 0) return;
  // Goes to the batch first so that it lies underneath. It leaves its data in the scratch vectors,
  // which are therefore cleared after it.
  if (shadowColor.a > 0 && !mesh) DrawShadow(ctx, n, r, ctx.white, ctx.whiteUV);
  Mapper map{&n.layout, r, uv, col};
  ctx.verts.clear();
  ctx.idx.clear();

  if (mesh) {
    for (size_t i = 0; i < mesh->points.size(); ++i) {
      Vec2 p = mesh->points[i];
      ctx.verts.push_back(map({r.x + p.x * r.w, r.y + p.y * r.h}));
      if (i < mesh->colors.size()) {
        const Color& m = mesh->colors[i];
        Color& v = ctx.verts.back().color;
        v = {v.r * m.r, v.g * m.g, v.b * m.b, v.a * m.a};
      }
    }
    for (uint32_t i : mesh->indices)
      if (i < mesh->points.size()) ctx.idx.push_back(i);
    ctx.idx.resize(ctx.idx.size() / 3 * 3);
  } else if (imageType == ImageType::Sliced && texture()) {
    // Nine patches; borders shrink together when the rect is smaller than they are.
    Vec4 bd = border == Vec4{0, 0, 0, 0} ? sprite->border : border;
    float l = bd.x, b = bd.y, rr = bd.z, t = bd.w;
    // Borders of 30 and 30 in a width of 40 get kx = 2/3, so each shrinks to 20 and the middle
    // column has no width. The uvs use the unscaled borders, so the corner art is squeezed, not
    // cropped.
    float kx = (l + rr) > r.w ? r.w / (l + rr) : 1.f, ky = (b + t) > r.h ? r.h / (b + t) : 1.f;
    float xs[4] = {r.x, r.x + l * kx, r.x + r.w - rr * kx, r.x + r.w};
    float ys[4] = {r.y, r.y + b * ky, r.y + r.h - t * ky, r.y + r.h};
    float tw = static_cast<float>(std::max(1, texture()->width())),
          th = static_cast<float>(std::max(1, texture()->height()));
    float us[4] = {uv.x, uv.x + l / tw, uv.x + uv.w - rr / tw, uv.x + uv.w};
    float vs[4] = {uv.y + uv.h, uv.y + uv.h - b / th, uv.y + t / th, uv.y};  // bottom row first
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        ctx.verts.push_back({n.layout.toScreen.Apply({xs[i], ys[j]}), {us[i], vs[j]}, col});
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // The patch's bottom-left in the 4 x 4 grid: a + 1 is to its right, a + 4 above it and a +
        // 5 diagonally opposite.
        uint32_t a = j * 4 + i;
        for (uint32_t k : {a, a + 1, a + 5, a, a + 5, a + 4}) ctx.idx.push_back(k);
      }
  } else {
    // Clamped again because fillAmount is a public field that can be written without its setter.
    float f = imageType == ImageType::Filled ? Clamp01(fillAmount) : 1.f;
    if (f <= 0) return;
    if (imageType == ImageType::Filled && fillMethod == FillMethod::Radial360 && f < 1) {
      // Angles from the origin, in the sweep's direction, through every corner
      // passed, so each triangle's outer edge is straight.
      static const float kStart[4] = {-kPi * 0.5f, 0, kPi * 0.5f, kPi};
      float start = kStart[std::clamp(fillOrigin, 0, 3)];
      float dir = fillClockwise ? -1.f : 1.f, sweep = f * 2 * kPi;
      auto ray = [&](float a) { return shape == ImageShape::Circle ? EllipseRay(r, a) : RectRay(r, a); };
      // Holds angles here, not points: x is the turn from start in the sweep's direction and y is
      // unused.
      auto& steps = ctx.poly2;
      steps.clear();
      steps.push_back({0, 0});
      if (shape == ImageShape::Circle) {
        int segs = std::clamp(segments, 3, 256);
        for (int i = 1; i < segs; ++i) {
          float s = 2 * kPi * i / segs;
          if (s < sweep) steps.push_back({s, 0});
        }
      } else {
        for (Vec2 corner : {Vec2{r.w, r.h}, Vec2{-r.w, r.h}, Vec2{-r.w, -r.h}, Vec2{r.w, -r.h}}) {
          float ca = std::atan2(corner.y, corner.x);
          // Adding 4 pi keeps fmod's input positive, so s lands between 0 and 2 pi. For a square
          // filled a quarter clockwise from the top, the top-right corner gives 45 degrees, inside
          // the 90 degree sweep; the other three lie beyond it.
          float s = std::fmod(dir * (ca - start) + 4 * kPi, 2 * kPi);
          if (s > 0 && s < sweep) steps.push_back({s, 0});
        }
        // The corners come in a fixed order, but the fan needs them by rising angle.
        std::sort(steps.begin(), steps.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
      }
      steps.push_back({sweep, 0});
      uint32_t base = static_cast<uint32_t>(ctx.verts.size());
      ctx.verts.push_back(map(r.center()));
      for (size_t i = 0; i < steps.size(); ++i) ctx.verts.push_back(map(ray(start + dir * steps[i].x)));
      for (uint32_t i = 1; i + 1 < ctx.verts.size() - base; ++i) {
        ctx.idx.push_back(base);
        ctx.idx.push_back(base + i);
        ctx.idx.push_back(base + i + 1);
      }
    } else {
      ShapeOutline(shape, r, cornerRadius, segments, ctx.poly);
      if (imageType == ImageType::Filled && f < 1) {
        if (fillMethod == FillMethod::Horizontal) {
          // Filling from the right keeps x >= limit, written as -x <= -limit to suit
          // ClipHalfPlane: a width of 200 from x = 0, filled 0.25, keeps x from 150 on.
          if (fillOrigin == 1)
            ClipHalfPlane(ctx.poly, {-1, 0}, -(r.x + r.w * (1 - f)), ctx.poly2);
          else
            ClipHalfPlane(ctx.poly, {1, 0}, r.x + r.w * f, ctx.poly2);
        } else {
          if (fillOrigin == 1)
            ClipHalfPlane(ctx.poly, {0, -1}, -(r.y + r.h * (1 - f)), ctx.poly2);
          else
            ClipHalfPlane(ctx.poly, {0, 1}, r.y + r.h * f, ctx.poly2);
        }
        std::swap(ctx.poly, ctx.poly2);
      }
      EmitFan(ctx, ctx.poly, map);
    }
  }
  if (ctx.idx.empty()) return;
  ctx.batch->Mesh(ctx.verts.data(), ctx.verts.size(), ctx.idx.data(), ctx.idx.size(), tex);
  ++ctx.graphicsDrawn;
}

}  // namespace engine
