#pragma once
// A small anti-aliased rasteriser built on signed distance functions: every shape
// answers "how far is this point from my edge", which gives exact coverage at the
// edge, soft shadows by widening the edge, and outlines and booleans for free.
// Coordinates are design units with y down; an image maps them to pixels by `scale`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b);
float Length(V2 a);

struct Color {
  float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mixed(Color a, Color b, float t);
Color WithAlpha(Color c, float a);
Color Shade(Color c, float amount);  // > 0 towards white, < 0 towards black

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Shape {
  std::function<float(V2)> sdf;  // negative inside
  Box box;                       // where sdf may be negative
};

Shape Circle(V2 c, float r);
Shape Ellipse(V2 c, V2 radii);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Capsule(V2 a, V2 b, float radius);
Shape Polygon(std::vector<V2> points);
Shape Polyline(const std::vector<V2>& points, float width);
// Ring segment from angle a0 to a1 (degrees, clockwise on screen from +x), round caps.
Shape Arc(V2 c, float radius, float width, float a0, float a1);
Shape Ring(V2 c, float radius, float width);

Shape Union(Shape a, Shape b);
Shape Union(std::vector<Shape> shapes);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape a, float r);       // rounds and fattens by r
Shape Outline(Shape a, float width);  // a band of `width` centred on the edge
Shape Move(Shape a, V2 d);
Shape Rotate(Shape a, V2 centre, float degrees);
Shape Scale(Shape a, V2 centre, float k);

using Paint = std::function<Color(V2)>;
Paint Solid(Color c);
Paint Linear(V2 a, Color ca, V2 b, Color cb);
Paint Radial(V2 c, float r, Color inner, Color outer);

class Image {
 public:
  Image(int w, int h, float scale = 1.0f);
  int width() const { return w_; }
  int height() const { return h_; }
  float scale() const { return scale_; }

  // Composites `paint` over the image where `shape` covers it. `soft` widens the edge
  // (in design units) for shadows and glows; 0 gives a crisp one-pixel anti-aliased edge.
  void Fill(const Shape& shape, const Paint& paint, float soft = 0.0f);
  void Fill(const Shape& shape, Color c, float soft = 0.0f) { Fill(shape, Solid(c), soft); }
  void Shadow(const Shape& shape, V2 offset, float soft, Color c) { Fill(Move(shape, offset), c, soft); }

  // Draws `src` (premultiplied) at pixel (x, y), averaging `shrink`×`shrink` blocks.
  void Blit(const Image& src, int x, int y, int shrink);
  // Draws `src` stretched to w×h as a 9-slice: corners kept, edges and centre stretched.
  // `border` is left, bottom, right, top in pixels, as in the sprite manifest.
  void BlitNineSlice(const Image& src, const int border[4], int x, int y, int w, int h);
  void SetPixel(int x, int y, Color c);

  std::vector<uint8_t> Rgba8() const;
  bool WritePng(const std::string& path) const;

 private:
  int w_, h_;
  float scale_;
  std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace art
