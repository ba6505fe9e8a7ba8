#pragma once
// The 2D batch: what screen-space drawing (the UI canvas, overlays of the
// games) draws with, after the 3D scene. Everything is in screen pixels
// with the origin at the bottom-left corner and y up, the same space as the
// pointer positions (Input::screenSize is the screen).
//
// How to use it: register a pass on the renderer and draw in it.
//
//   renderer->AddPass(100, [](const engine::FrameInfo& f) {
//     engine::Batch2D& b = *f.batch;
//     b.PushScissor({0, 0, 200, 300});               // clip (a mask, a scroll list)
//     b.Quad({10, 10, 100, 40}, {1, 0.5f, 0, 1});     // a coloured rectangle
//     b.Quad({10, 60, 64, 64}, engine::Color{}, tex); // a texture, tinted white
//     b.PopScissor();
//   });
//
// Draw order is call order: a later quad covers an earlier one. Calls that
// share a texture, an effect and a scissor rectangle and follow each other
// are merged into one draw call, so keep sprites of one screen in one atlas
// texture where you can. The batch is flushed at the end of every pass.
//
// Textures are passed as raw pointers; they must live until the end of the
// pass (they are bound when the batch flushes). A null texture means plain
// colour. Colours are straight (not premultiplied) alpha; blending is the
// ordinary "over". Texture coordinates: (0, 0) is the top-left of the image,
// (1, 1) its bottom-right.
//
// Without GL (headless runs) the batch still records and counts draw calls
// and then drops them, so the code that draws runs the same.
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {

class Texture;

struct Vertex2D {
  Vec2 pos;     // screen pixels, bottom-left origin
  Vec2 uv;      // texture coordinates, (0,0) top-left of the image
  Color color;  // multiplies the texture
};

// How the fragments of a draw are coloured besides texture * colour.
enum class Effect2D : uint8_t {
  Normal,
  Grayscale,  // the luminance of texture * colour (greyed-out buttons)
};

class Batch2D {
 public:
  Batch2D();
  ~Batch2D();
  Batch2D(const Batch2D&) = delete;
  Batch2D& operator=(const Batch2D&) = delete;

  // --- drawing ---
  // An axis-aligned rectangle (x, y is its bottom-left corner). uv is the
  // part of the texture shown: (uv.x, uv.y) at the rectangle's top-left
  // corner, (uv.x + uv.w, uv.y + uv.h) at its bottom-right.
  void Quad(const Rect& r, const Color& c, const Texture* tex = nullptr, const Rect& uv = {0, 0, 1, 1});
  // Any quadrilateral: corners bottom-left, bottom-right, top-right,
  // top-left (rotated and scaled UI), with the same uv convention.
  void Quad(const Vec2 corners[4], const Color& c, const Texture* tex = nullptr,
            const Rect& uv = {0, 0, 1, 1});
  // A list of triangles: n vertices, three per triangle.
  void Triangles(const Vertex2D* v, size_t n, const Texture* tex = nullptr);
  // Indexed triangles (a custom mesh: a circle, a radial fill).
  void Mesh(const Vertex2D* v, size_t nv, const uint32_t* idx, size_t ni, const Texture* tex = nullptr);

  // --- state ---
  // Clips what follows to r (screen pixels), intersected with the enclosing
  // scissor. Every push needs its pop.
  void PushScissor(const Rect& r);
  void PopScissor();
  // The clip in force, or the whole screen.
  Rect scissor() const;
  void SetEffect(Effect2D e) { effect_ = e; }
  Effect2D effect() const { return effect_; }

  // --- frame ---
  Vec2 screenSize() const { return screen_; }
  // Draw calls issued this frame (merged runs; a pass with nothing drawn costs none).
  int drawCalls() const { return drawCalls_; }
  int vertexCount() const { return frameVertices_; }

  // --- used by the renderer ---
  // screen: the pointer space (window units); pixels: the framebuffer, when
  // it differs (high-density displays). Zero pixels means the same as screen.
  void BeginFrame(Vec2 screen, bool gl, Vec2 pixels = {0, 0});
  void Flush();
  void ReleaseGpu();

 private:
  struct Command {
    const Texture* tex;
    Effect2D effect;
    Rect scissor;
    bool clipped;
    uint32_t firstIndex, indexCount;
  };
  void Begin(const Texture* tex, size_t nv);
  void Draw();

  std::vector<Vertex2D> verts_;
  std::vector<uint32_t> idx_;
  std::vector<Command> cmds_;
  std::vector<Rect> scissors_;
  Effect2D effect_ = Effect2D::Normal;
  Vec2 screen_{450, 800};
  Vec2 pixels_{450, 800};
  bool gl_ = false;
  int drawCalls_ = 0;
  int frameVertices_ = 0;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uScreen_ = -1, uTex_ = -1, uEffect_ = -1;
  size_t vboCap_ = 0, iboCap_ = 0;
  unsigned generation_ = 0;
};

}  // namespace engine
