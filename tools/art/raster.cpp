/*
 * Builds shapes as distance functions paired with bounding boxes, and composites them into a float
 * image. The combinators wrap the closures of their inputs, so a shape is a tree that gets
 * evaluated once per pixel when Image::Fill walks the box. Each combinator must therefore keep the
 * box in step with the distance, or parts of the shape are cut off. Paints supply straight
 * colours, Fill turns them into premultiplied pixels, and Rgba8 divides the alpha out again for
 * the PNG.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace art {

namespace {
constexpr float kPi = 3.14159265358979f;
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
Box Grown(Box b, float r) { return {b.x0 - r, b.y0 - r, b.x1 + r, b.y1 + r}; }
// Joining with the inverted box {1e9, 1e9, -1e9, -1e9} returns the other box, which is why the
// loops below start from it.
Box Joined(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
}  // namespace

float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Length(V2 a) { return std::sqrt(Dot(a, a)); }

Color Hex(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}
// Does not clamp t, so a value outside 0..1 extrapolates; the gradient paints clamp before
// calling.
Color Mixed(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// The target takes the alpha of c, so the blend changes brightness but not opacity. An amount of
// -0.2 turns a channel of 1.0 into 0.8, and 0.5 turns 0.4 into 0.7.
Color Shade(Color c, float amount) {
  Color target = amount > 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
  return Mixed(c, target, std::fabs(amount));
}

Shape Circle(V2 c, float r) {
  return {[c, r](V2 p) { return Length(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(V2 c, V2 rad) {
  // A close approximation of the true distance; exact where it matters, at the edge.
  return {[c, rad](V2 p) {
            V2 q = p - c;
            // k0 is 1 on the edge, below 1 inside and above 1 outside; dividing by the gradient
            // term k1 turns it into a length. At the centre k1 is 0, hence the early return. Both
            // radii must be non-zero.
            float k0 = Length({q.x / rad.x, q.y / rad.y});
            float k1 = Length({q.x / (rad.x * rad.x), q.y / (rad.y * rad.y)});
            if (k1 < 1e-6f) return -std::min(rad.x, rad.y);
            return k0 * (k0 - 1.0f) / k1;
          },
          {c.x - rad.x, c.y - rad.y, c.x + rad.x, c.y + rad.y}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
  V2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  V2 half{(x1 - x0) * 0.5f, (y1 - y0) * 0.5f};
  // Limits the radius to half the shorter side, so an oversized radius gives a pill: a box 21 high
  // asked for 14 gets 10.5.
  float r = std::min({radius, half.x, half.y});
  return {[c, half, r](V2 p) {
            // qx and qy are measured from the centre of the nearest corner's arc. Both positive
            // means the corner region, where the length counts; otherwise the larger one gives the
            // distance to the nearest straight side.
            float qx = std::fabs(p.x - c.x) - half.x + r;
            float qy = std::fabs(p.y - c.y) - half.y + r;
            float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
            return outside + std::min(std::max(qx, qy), 0.0f) - r;
          },
          {x0, y0, x1, y1}};
}

Shape Capsule(V2 a, V2 b, float radius) {
  return {[a, b, radius](V2 p) {
            V2 pa = p - a, ba = b - a;
            float len2 = Dot(ba, ba);
            // h is the nearest point along the segment, held to its ends, which makes the caps
            // round. Equal end points give h = 0 and so a circle, without dividing by zero.
            float h = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
            return Length(pa - ba * h) - radius;
          },
          Grown({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, radius)};
}

// Needs at least one point, and no two neighbours may coincide, the last and first included,
// because the squared edge length is a divisor.
Shape Polygon(std::vector<V2> v) {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (V2 p : v) box = Joined(box, {p.x, p.y, p.x, p.y});
  return {[v = std::move(v)](V2 p) {
            const size_t n = v.size();
            float d = Dot(p - v[0], p - v[0]);
            float s = 1.0f;
            // j trails i and starts at the last vertex, so the outline closes by itself.
            for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
              V2 e = v[j] - v[i], w = p - v[i];
              V2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
              d = std::min(d, Dot(b, b));
              // Flips the sign at each edge that a horizontal line from p crosses, so either
              // winding order works. The >= and < pair makes the test half-open, and a vertex
              // shared by two edges is not counted twice.
              bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          box};
}

// Joins are round because neighbouring capsules share an end point. Fewer than two points give an
// empty union, which covers nothing.
Shape Polyline(const std::vector<V2>& pts, float width) {
  std::vector<Shape> parts;
  for (size_t i = 0; i + 1 < pts.size(); ++i) parts.push_back(Capsule(pts[i], pts[i + 1], width * 0.5f));
  return Union(std::move(parts));
}

// Expects a1 >= a0. The box covers the full circle, whatever the span.
Shape Arc(V2 c, float radius, float width, float a0, float a1) {
  const float r0 = a0 * kPi / 180.0f, r1 = a1 * kPi / 180.0f;
  V2 e0{c.x + radius * std::cos(r0), c.y + radius * std::sin(r0)};
  V2 e1{c.x + radius * std::cos(r1), c.y + radius * std::sin(r1)};
  const float hw = width * 0.5f;
  return {[=](V2 p) {
            V2 q = p - c;
            float ang = std::atan2(q.y, q.x);
            // Angle measured from a0 going clockwise on screen (y down), in [0, 2pi).
            float rel = std::fmod(ang - r0 + 4.0f * kPi, 2.0f * kPi);
            if (rel <= r1 - r0) return std::fabs(Length(q) - radius) - hw;
            return std::min(Length(p - e0), Length(p - e1)) - hw;
          },
          Grown({c.x - radius, c.y - radius, c.x + radius, c.y + radius}, hw)};
}

Shape Ring(V2 c, float radius, float width) {
  return {[=](V2 p) { return std::fabs(Length(p - c) - radius) - width * 0.5f; },
          Grown({c.x - radius, c.y - radius, c.x + radius, c.y + radius}, width * 0.5f)};
}

Shape Union(Shape a, Shape b) {
  Box box = Joined(a.box, b.box);
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](V2 p) { return std::min(a(p), b(p)); }, box};
}

Shape Union(std::vector<Shape> shapes) {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Shape& s : shapes) box = Joined(box, s.box);
  return {[shapes = std::move(shapes)](V2 p) {
            float d = 1e9f;
            for (const Shape& s : shapes) d = std::min(d, s.sdf(p));
            return d;
          },
          box};
}

// Cutting can't extend a shape, so the box of a is enough.
Shape Subtract(Shape a, Shape b) {
  Box box = a.box;
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](V2 p) { return std::max(a(p), -b(p)); }, box};
}

Shape Intersect(Shape a, Shape b) {
  Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
          std::min(a.box.y1, b.box.y1)};
  return {[a = std::move(a.sdf), b = std::move(b.sdf)](V2 p) { return std::max(a(p), b(p)); }, box};
}

// A negative r shrinks the shape instead.
Shape Grow(Shape a, float r) {
  Box box = Grown(a.box, r);
  return {[a = std::move(a.sdf), r](V2 p) { return a(p) - r; }, box};
}

Shape Outline(Shape a, float width) {
  Box box = Grown(a.box, width * 0.5f);
  return {[a = std::move(a.sdf), width](V2 p) { return std::fabs(a(p)) - width * 0.5f; }, box};
}

Shape Move(Shape a, V2 d) {
  Box box{a.box.x0 + d.x, a.box.y0 + d.y, a.box.x1 + d.x, a.box.y1 + d.y};
  return {[a = std::move(a.sdf), d](V2 p) { return a(p - d); }, box};
}

// The box takes the corners turned forwards, while the closure turns the sample point backwards
// into the unrotated shape. With y down, positive degrees turn clockwise on screen.
Shape Rotate(Shape a, V2 c, float degrees) {
  const float rad = degrees * kPi / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (V2 k : {V2{a.box.x0, a.box.y0}, V2{a.box.x1, a.box.y0}, V2{a.box.x0, a.box.y1}, V2{a.box.x1, a.box.y1}}) {
    V2 q = k - c;
    V2 r{c.x + q.x * cs - q.y * sn, c.y + q.x * sn + q.y * cs};
    box = Joined(box, {r.x, r.y, r.x, r.y});
  }
  return {[a = std::move(a.sdf), c, cs, sn](V2 p) {
            V2 q = p - c;
            return a({c.x + q.x * cs + q.y * sn, c.y - q.x * sn + q.y * cs});
          },
          box};
}

Shape Scale(Shape a, V2 c, float k) {
  Box box{c.x + (a.box.x0 - c.x) * k, c.y + (a.box.y0 - c.y) * k, c.x + (a.box.x1 - c.x) * k,
          c.y + (a.box.y1 - c.y) * k};
  // Multiplying by k turns the result back into true distance; without it a scaled shape would get
  // a blurred or hard edge. k must be positive.
  return {[a = std::move(a.sdf), c, k](V2 p) { return a(c + (p - c) * (1.0f / k)) * k; }, box};
}

Paint Solid(Color c) {
  return [c](V2) { return c; };
}

Paint Linear(V2 a, Color ca, V2 b, Color cb) {
  V2 ab = b - a;
  // The floor avoids a division by zero when both points coincide; the paint is then ca
  // everywhere.
  float len2 = std::max(Dot(ab, ab), 1e-6f);
  return [=](V2 p) { return Mixed(ca, cb, Clamp01(Dot(p - a, ab) / len2)); };
}

Paint Radial(V2 c, float r, Color inner, Color outer) {
  return [=](V2 p) { return Mixed(inner, outer, Clamp01(Length(p - c) / r)); };
}

Image::Image(int w, int h, float scale) : w_(w), h_(h), scale_(scale), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Image::Fill(const Shape& shape, const Paint& paint, float soft) {
  const float edge = std::max(soft * scale_, 0.0f);
  // The margin is counted in pixels and converted to design units, leaving room for the soft edge
  // plus its anti-aliasing.
  const Box b = Grown(shape.box, (edge + 2.0f) / scale_);
  const int x0 = std::max(0, static_cast<int>(std::floor(b.x0 * scale_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.y0 * scale_)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil(b.x1 * scale_)));
  const int y1 = std::min(h_, static_cast<int>(std::ceil(b.y1 * scale_)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      V2 p{(x + 0.5f) / scale_, (y + 0.5f) / scale_};
      // Distance in pixels from here on, so the edge is one pixel wide at any scale.
      float d = shape.sdf(p) * scale_;
      float cov;
      if (edge <= 0.5f) {
        // Coverage is 0.5 on the edge itself, full from half a pixel inside and zero from half a
        // pixel outside.
        cov = Clamp01(0.5f - d);
      } else {
        // Smooth falloff across the band from -edge to +edge. With edge 8 and d = 4, t is 0.75 and
        // coverage about 0.16.
        float t = Clamp01((d + edge) / (2.0f * edge));
        cov = 1.0f - t * t * (3.0f - 2.0f * t);
      }
      if (cov <= 0.0f) continue;
      Color c = paint(p);
      float a = Clamp01(c.a) * cov;
      float* o = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      o[0] = c.r * a + o[0] * (1.0f - a);
      o[1] = c.g * a + o[1] * (1.0f - a);
      o[2] = c.b * a + o[2] * (1.0f - a);
      o[3] = a + o[3] * (1.0f - a);
    }
  }
}

// Source columns and rows that don't fill a whole block are dropped. Averaging premultiplied
// values keeps transparent pixels from darkening the edges.
void Image::Blit(const Image& src, int x, int y, int shrink) {
  shrink = std::max(shrink, 1);
  const int sw = src.w_ / shrink, sh = src.h_ / shrink;
  for (int j = 0; j < sh; ++j) {
    for (int i = 0; i < sw; ++i) {
      float acc[4] = {0, 0, 0, 0};
      for (int v = 0; v < shrink; ++v) {
        for (int u = 0; u < shrink; ++u) {
          const float* s = &src.px_[(static_cast<size_t>(j * shrink + v) * src.w_ + (i * shrink + u)) * 4];
          for (int k = 0; k < 4; ++k) acc[k] += s[k];
        }
      }
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      float* o = &px_[(static_cast<size_t>(ty) * w_ + tx) * 4];
      const float n = static_cast<float>(shrink * shrink);
      const float a = acc[3] / n;
      for (int k = 0; k < 4; ++k) o[k] = acc[k] / n + o[k] * (1.0f - a);
    }
  }
}

void Image::BlitNineSlice(const Image& src, const int border[4], int x, int y, int w, int h) {
  // Maps a target pixel to a source pixel. For 160 pixels stretched to 300 with borders of 48, t =
  // 150 gives 48 + 102 * 64 / 204 = 80, and t = 290 counts from the far end and gives 150.
  auto map = [](int t, int target, int size, int lo, int hi) {
    if (t < lo) return t;
    if (t >= target - hi) return size - (target - t);
    const int mid_src = size - lo - hi, mid_dst = std::max(target - lo - hi, 1);
    return lo + (t - lo) * mid_src / mid_dst;
  };
  for (int j = 0; j < h; ++j) {
    // Rows run downwards, so the top border, index 3, is the low side and the bottom, index 1, the
    // high side. If the target is smaller than both borders, the low side wins: 128 rows into 70
    // with borders of 44 jump from row 43 to 102.
    const int sy = std::clamp(map(j, h, src.h_, border[3], border[1]), 0, src.h_ - 1);
    for (int i = 0; i < w; ++i) {
      const int sx = std::clamp(map(i, w, src.w_, border[0], border[2]), 0, src.w_ - 1);
      const int tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      const float* s = &src.px_[(static_cast<size_t>(sy) * src.w_ + sx) * 4];
      float* o = &px_[(static_cast<size_t>(ty) * w_ + tx) * 4];
      for (int k = 0; k < 4; ++k) o[k] = s[k] + o[k] * (1.0f - s[3]);
    }
  }
}

// Replaces the pixel rather than blending, takes real pixel coordinates regardless of scale, and
// ignores positions outside the image.
void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float* o = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  o[0] = c.r * c.a;
  o[1] = c.g * c.a;
  o[2] = c.b * c.a;
  o[3] = c.a;
}

std::vector<uint8_t> Image::Rgba8() const {
  std::vector<uint8_t> out(px_.size());
  for (size_t i = 0; i < px_.size(); i += 4) {
    const float a = Clamp01(px_[i + 3]);
    for (int k = 0; k < 3; ++k) {
      // A fully transparent pixel has no colour to recover and becomes black. A stored 0.25 at
      // alpha 0.5 gives 0.5, written as 128.
      float c = a > 0.0f ? Clamp01(px_[i + k] / a) : 0.0f;
      out[i + k] = static_cast<uint8_t>(std::lround(c * 255.0f));
    }
    out[i + 3] = static_cast<uint8_t>(std::lround(a * 255.0f));
  }
  return out;
}

bool Image::WritePng(const std::string& path) const {
  std::vector<uint8_t> rgba = Rgba8();
  if (!stbi_write_png(path.c_str(), w_, h_, 4, rgba.data(), w_ * 4)) {
    std::fprintf(stderr, "pastime_art: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace art
