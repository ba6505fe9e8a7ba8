/*
 * Records 2D triangles on the CPU and draws them later through one shader program, in call order.
 * Quad, Triangles and Mesh append to shared vertex and index arrays, while Begin decides whether
 * they extend the last command or start a new one for the current texture, effect and clip. Flush
 * counts what was recorded, passes it to Draw if there is a live GL context, and empties the
 * arrays either way. BeginFrame comes first in a frame, as it sets the screen size and resets
 * clips, effect and counters. GL objects are made on the first Draw and remade when the context
 * generation changes.
 */
#include "engine/render/batch2d.h"

#include <algorithm>

#include "engine/render/gl.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Maps screen units to clip space: on a 450 wide screen x = 225 gives 225 / 450 * 2 - 1 = 0, the
// middle. Both spaces have y up, so nothing is flipped.
const char* kVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// The grey conversion runs after the vertex colour is multiplied in, so the tint affects the
// brightness; alpha is left as it was.
const char* kFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uEffect;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUV) * vColor;
  if (uEffect == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  fragColor = c;
}
)";

// Rectangles that don't overlap give zero size, not a negative one, which glScissor would reject.
// For x spans 0..10 and 20..30, x0 is 20 and x1 is 10, so the width becomes 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
}  // namespace

Batch2D::Batch2D() = default;
Batch2D::~Batch2D() { ReleaseGpu(); }

void Batch2D::ReleaseGpu() {
  // GL names are deleted only in the context generation that made them; in a newer context the
  // same numbers may belong to other objects. The fields are zeroed in both cases, so a second
  // call does nothing and the next Draw builds everything again.
  if (gl::ContextAlive() && generation_ == gl::Generation()) {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  program_ = vao_ = vbo_ = ibo_ = 0;
  vboCap_ = iboCap_ = 0;
}

void Batch2D::BeginFrame(Vec2 screen, bool gl, Vec2 pixels) {
  screen_ = screen;
  pixels_ = pixels.x > 0 && pixels.y > 0 ? pixels : screen;
  gl_ = gl;
  drawCalls_ = 0;
  frameVertices_ = 0;
  scissors_.clear();
  effect_ = Effect2D::Normal;
  verts_.clear();
  idx_.clear();
  cmds_.clear();
}

Rect Batch2D::scissor() const {
  return scissors_.empty() ? Rect{0, 0, screen_.x, screen_.y} : scissors_.back();
}

// The stack holds clips already cut by their parents, so a nested clip can only shrink and a pop
// restores the outer one without recomputing.
void Batch2D::PushScissor(const Rect& r) { scissors_.push_back(Intersect(scissor(), r)); }

void Batch2D::PopScissor() {
  if (!scissors_.empty()) scissors_.pop_back();
}

// Opens (or continues) a command for nv more vertices with the current state.
void Batch2D::Begin(const Texture* tex, size_t nv) {
  // Must run before the caller appends indices, because a new command takes the current index
  // count as its start. Only the last command is a candidate for merging: joining an earlier one
  // would change the draw order.
  bool clipped = !scissors_.empty();
  Rect sc = scissor();
  if (!cmds_.empty()) {
    Command& last = cmds_.back();
    if (last.tex == tex && last.effect == effect_ && last.clipped == clipped &&
        (!clipped || last.scissor == sc))
      return;
  }
  cmds_.push_back({tex, effect_, sc, clipped, static_cast<uint32_t>(idx_.size()), 0});
}

void Batch2D::Quad(const Rect& r, const Color& c, const Texture* tex, const Rect& uv) {
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  Quad(corners, c, tex, uv);
}

void Batch2D::Quad(const Vec2 corners[4], const Color& c, const Texture* tex, const Rect& uv) {
  // Invisible quads leave before Begin, so they don't split a run of mergeable calls.
  if (c.a <= 0) return;
  Begin(tex, 4);
  uint32_t base = static_cast<uint32_t>(verts_.size());
  // Positions have y up but v grows downwards in the image, so the bottom corners take v1 and the
  // top corners v0.
  float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
  verts_.push_back({corners[0], {u0, v1}, c});
  verts_.push_back({corners[1], {u1, v1}, c});
  verts_.push_back({corners[2], {u1, v0}, c});
  verts_.push_back({corners[3], {u0, v0}, c});
  // Two triangles share the diagonal from corner 0 to corner 2. With base 4 the indices are 4, 5,
  // 6, 4, 6, 7.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx_.push_back(base + i);
  cmds_.back().indexCount += 6;
}

void Batch2D::Triangles(const Vertex2D* v, size_t n, const Texture* tex) {
  // Leftover vertices that don't fill a triangle are ignored: 7 becomes 6.
  n -= n % 3;
  if (!v || n == 0) return;
  Begin(tex, n);
  uint32_t base = static_cast<uint32_t>(verts_.size());
  verts_.insert(verts_.end(), v, v + n);
  for (uint32_t i = 0; i < n; ++i) idx_.push_back(base + i);
  cmds_.back().indexCount += static_cast<uint32_t>(n);
}

void Batch2D::Mesh(const Vertex2D* v, size_t nv, const uint32_t* idx, size_t ni, const Texture* tex) {
  ni -= ni % 3;
  if (!v || !idx || nv == 0 || ni == 0) return;
  Begin(tex, nv);
  uint32_t base = static_cast<uint32_t>(verts_.size());
  verts_.insert(verts_.end(), v, v + nv);
  uint32_t added = 0;
  // Indices are checked against nv before base is added; otherwise a bad one would pick up
  // vertices of another shape in the batch.
  for (size_t i = 0; i + 2 < ni; i += 3) {
    if (idx[i] >= nv || idx[i + 1] >= nv || idx[i + 2] >= nv) continue;  // a bad index drops its triangle
    for (int k = 0; k < 3; ++k) idx_.push_back(base + idx[i + k]);
    added += 3;
  }
  cmds_.back().indexCount += added;
}

void Batch2D::Flush() {
  // Empty commands (every triangle rejected) cost nothing.
  cmds_.erase(std::remove_if(cmds_.begin(), cmds_.end(), [](const Command& c) { return c.indexCount == 0; }),
              cmds_.end());
  // Counted before the GL check, so headless runs report the same numbers.
  drawCalls_ += static_cast<int>(cmds_.size());
  frameVertices_ += static_cast<int>(verts_.size());
  if (gl_ && gl::ContextAlive() && !cmds_.empty()) Draw();
  verts_.clear();
  idx_.clear();
  cmds_.clear();
}

void Batch2D::Draw() {
  if (program_ && generation_ != gl::Generation()) {
    // Made in a context that is gone: its names mean nothing here.
    program_ = vao_ = vbo_ = ibo_ = 0;
    vboCap_ = iboCap_ = 0;
  }
  if (!program_) {
    generation_ = gl::Generation();
    program_ = gl::BuildProgram("batch2d", kVS, kFS);
    // If the build fails program_ stays 0, so this flush draws nothing and the next one tries
    // again.
    if (!program_) return;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uEffect_ = glGetUniformLocation(program_, "uEffect");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers the attribute layout and the index buffer binding, but not the
    // GL_ARRAY_BUFFER binding. That is why later draws bind vao_ and then only vbo_ before
    // uploading.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, pos));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, uv));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, color));
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t vbytes = verts_.size() * sizeof(Vertex2D), ibytes = idx_.size() * sizeof(uint32_t);
  // Grow-only buffers; orphan and refill each flush.
  if (vbytes > vboCap_) vboCap_ = std::max(vbytes, vboCap_ * 2);
  // Doubling avoids a new size at each small increase: a capacity of 1000 bytes grows to 2000 for
  // 1200 bytes, but straight to 5000 for 5000.
  if (ibytes > iboCap_) iboCap_ = std::max(ibytes, iboCap_ * 2);
  glBufferData(GL_ARRAY_BUFFER, vboCap_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, verts_.data());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, iboCap_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, idx_.data());

  glUseProgram(program_);
  glUniform2f(uScreen_, screen_.x, screen_.y);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one, so coverage adds up properly in the target: a 0.5
  // layer over alpha 0 leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Command& c : cmds_) {
    // Plain colour draws use the white texture, so the shader needs no separate path for them.
    Texture* t = const_cast<Texture*>(c.tex ? c.tex : Texture::White().get());
    t->Bind();
    glUniform1i(uEffect_, static_cast<int>(c.effect));
    if (c.clipped) {
      // Clips are in screen units but glScissor takes framebuffer pixels. Adding 0.5 before the
      // cast rounds to nearest: at scale 2, x = 10.3 gives 21.1 and then 21.
      float sx = pixels_.x / screen_.x, sy = pixels_.y / screen_.y;
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(c.scissor.x * sx + 0.5f), static_cast<GLint>(c.scissor.y * sy + 0.5f),
                static_cast<GLsizei>(c.scissor.w * sx + 0.5f), static_cast<GLsizei>(c.scissor.h * sy + 0.5f));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The offset is in bytes, so firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   (void*)(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
  }
  // Only the scissor test and the vertex array are put back. Depth, culling and blend state stay
  // as set above, so later 3D drawing has to set its own.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

}  // namespace engine
