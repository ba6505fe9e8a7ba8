#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/render/gl.h"
#include "engine/render/scene_draw.h"
#include "engine/render/texture.h"

namespace engine {

// The GL names of the frame target, with the size and context generation they were made for. Names
// from another generation are dropped without deleting, as the same numbers may belong to other
// objects in the new context.
struct Renderer::Impl {
  unsigned fbo = 0, color = 0, depth = 0;
  int fw = 0, fh = 0;
  unsigned generation = 0;
  SceneDraw scene;
};

// Points outside the image give transparent black. In an image 4 wide, pixel 1, 2 starts at byte
// (2 * 4 + 1) * 4 = 36.
Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Renderer::Renderer(Runtime& rt, bool gl) : rt_(rt), gl_(gl && gl::ContextAlive()), impl_(new Impl) {
  if (gl && !gl_) Log::Warn("renderer: no GL context, drawing nothing");
  RenderAssets::RegisterResolvers();
  rt.AddSystem(this);
  // Takes over the runtime's screen size if it is already known; otherwise the default size stays
  // until SetFrameSize.
  IVec2 s = IVec2(rt.input.screenSize);
  if (s.x > 0 && s.y > 0) {
    w_ = s.x;
    h_ = s.y;
  }
}

Renderer::~Renderer() {
  rt_.RemoveSystem(this);
  batch_.ReleaseGpu();
  impl_->scene.ReleaseGpu();
  if (gl::ContextAlive() && impl_->generation == gl::Generation()) {
    if (impl_->fbo) glDeleteFramebuffers(1, &impl_->fbo);
    if (impl_->color) glDeleteRenderbuffers(1, &impl_->color);
    if (impl_->depth) glDeleteRenderbuffers(1, &impl_->depth);
  }
}

Renderer* Renderer::Current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->GetSystem<Renderer>() : nullptr;
}

void Renderer::SetFrameSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  w_ = w;
  h_ = h;
}

void Renderer::SetPresentLayout(IVec2 window, IVec2 origin, Color backdrop) {
  window_ = window;
  origin_ = origin;
  backdrop_ = backdrop;
}

// The stable sort keeps passes of equal order in the sequence they were added. Handles count up
// and are not reused, so an old handle cannot remove a newer pass.
int Renderer::AddPass(int order, std::function<void(const FrameInfo&)> draw) {
  int h = nextPass_++;
  passes_.push_back({h, order, std::move(draw)});
  std::stable_sort(passes_.begin(), passes_.end(),
                   [](const Pass& a, const Pass& b) { return a.order < b.order; });
  return h;
}

void Renderer::RemovePass(int handle) {
  passes_.erase(
      std::remove_if(passes_.begin(), passes_.end(), [&](const Pass& p) { return p.handle == handle; }),
      passes_.end());
}

// Leaves a target of w_ by h_ in place for the current context and returns at once if it already
// fits. Resizing only happens here, so SetFrameSize takes effect at the next Render.
void Renderer::EnsureTarget() {
  Impl& m = *impl_;
  if (m.fbo && m.generation == gl::Generation() && m.fw == w_ && m.fh == h_) return;
  if (m.fbo && m.generation == gl::Generation()) {
    glDeleteFramebuffers(1, &m.fbo);
    glDeleteRenderbuffers(1, &m.color);
    glDeleteRenderbuffers(1, &m.depth);
  }
  glGenFramebuffers(1, &m.fbo);
  glGenRenderbuffers(1, &m.color);
  glGenRenderbuffers(1, &m.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m.color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w_, h_);
  glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w_, h_);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the frame target is incomplete");
  m.fw = w_;
  m.fh = h_;
  m.generation = gl::Generation();
}

void Renderer::Render() {
  if (!drawFrames) return;
  stats_ = {};
  bool drawing = gl_ && gl::ContextAlive();
  if (drawing) {
    EnsureTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    glViewport(0, 0, w_, h_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  SceneDraw::Settings settings{ambientLight, shadowMapSize, shadowDistance, w_, h_, drawing};
  impl_->scene.Draw(rt_, settings, stats_);

  // The batch draws in pointer space (the runtime's screen), mapped onto the frame's pixels.
  Vec2 screen = rt_.input.screenSize;
  if (screen.x <= 0 || screen.y <= 0) screen = Vec2(float(w_), float(h_));
  batch_.BeginFrame(screen, drawing, Vec2(float(w_), float(h_)));
  FrameInfo info{w_, h_, &batch_, this, rt_.time.unscaledDeltaTime, drawing};
  // A pass may add or remove passes; iterate over a copy of the list.
  auto passes = passes_;
  for (const Pass& p : passes) {
    if (drawing) {
      glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
      glViewport(0, 0, w_, h_);
    }
    p.draw(info);
    batch_.Flush();
  }
  stats_.batchDrawCalls = batch_.drawCalls();
  stats_.drawCalls = stats_.shadowDrawCalls + stats_.sceneDrawCalls + stats_.batchDrawCalls;
  if (drawing) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Present() {
  if (!gl_ || !gl::ContextAlive() || !impl_->fbo) return;
  IVec2 o = frameOrigin(), win = windowSize();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (o != IVec2{0, 0} || win != IVec2{impl_->fw, impl_->fh}) {
    // The backdrop around the play area.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, win.x, win.y);
    glClearColor(backdrop_.r, backdrop_.g, backdrop_.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glBlitFramebuffer(0, 0, impl_->fw, impl_->fh, o.x, o.y, o.x + impl_->fw, o.y + impl_->fh, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (presentFn) presentFn();
}

Color Renderer::ReadPixel(int x, int y) const {
  if (!gl_ || !gl::ContextAlive() || !impl_->fbo || x < 0 || y < 0 || x >= impl_->fw || y >= impl_->fh)
    return {0, 0, 0, 0};
  uint8_t p[4] = {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Image Renderer::ReadPixels() const {
  Image img;
  if (!gl_ || !gl::ContextAlive() || !impl_->fbo) return img;
  img.width = impl_->fw;
  img.height = impl_->fh;
  std::vector<uint8_t> raw(size_t(img.width) * img.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; images top-down.
  img.rgba.resize(raw.size());
  size_t row = size_t(img.width) * 4;
  // With a height of 3, image row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < img.height; ++y)
    std::memcpy(&img.rgba[size_t(y) * row], &raw[size_t(img.height - 1 - y) * row], row);
  return img;
}

Image Renderer::ReadWindowPixels() const {
  Image frame = ReadPixels();
  IVec2 win = windowSize(), o = frameOrigin();
  if (frame.rgba.empty() || (win == IVec2{frame.width, frame.height} && o == IVec2{0, 0})) return frame;
  Image img;
  img.width = win.x;
  img.height = win.y;
  img.rgba.resize(size_t(win.x) * win.y * 4);
  const uint8_t bg[4] = {uint8_t(std::lround(backdrop_.r * 255)), uint8_t(std::lround(backdrop_.g * 255)),
                         uint8_t(std::lround(backdrop_.b * 255)), 255};
  for (size_t i = 0; i < img.rgba.size(); i += 4) std::memcpy(&img.rgba[i], bg, 4);
  // Rows top first: the frame's top row sits at window row (height - origin.y - frame height).
  int top = win.y - o.y - frame.height;
  for (int y = 0; y < frame.height; ++y) {
    int wy = top + y;
    if (wy < 0 || wy >= win.y) continue;
    int x0 = std::max(0, o.x), x1 = std::min(win.x, o.x + frame.width);
    if (x1 <= x0) continue;
    std::memcpy(&img.rgba[(size_t(wy) * win.x + x0) * 4], &frame.rgba[(size_t(y) * frame.width + (x0 - o.x)) * 4],
                size_t(x1 - x0) * 4);
  }
  return img;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
  Image img = ReadWindowPixels();
  if (img.rgba.empty()) {
    Log::Error("screenshot " + path + ": nothing rendered (no GL context)");
    return false;
  }
  // The frame is opaque; the alpha the blending left behind is not for viewers.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
    Log::Error("screenshot " + path + ": cannot write the file");
    return false;
  }
  return true;
}

void Renderer::ObjectDestroyed(GameObject* obj) {}
void Renderer::ComponentDestroyed(Component* c) {}

}  // namespace engine
