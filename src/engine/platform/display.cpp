#include "engine/platform/display.h"

#include <cstdlib>

#include "engine/log.h"
#include "engine/platform/play_area.h"
#include "engine/render/components.h"

namespace engine {

Display::~Display() { Close(); }

bool Display::Open(Runtime& rt, const DisplayOptions& o) {
  Close();
  bool ok = true;
  if (!o.headless) {
    // An explicit SDL_VIDEODRIVER wins (a test may pick another driver).
    if (o.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo = o.window;
    ok = window_.Open(wo);
    window_.backdrop = o.backdrop;
    if (!ok) Log::Error("display: no window or GL context; running without drawing");
  }
  renderer_ = std::make_unique<Renderer>(rt, window_.hasGL());
  if (window_.hasGL()) {
    window_.AttachRenderer(renderer_.get());
    window_.Sync(rt);
  } else {
    PlaceHeadless(rt, o.window.width, o.window.height);
  }
  rt_ = &rt;
  keyListener_ = rt.input.AddKeyListener([this](Key k) {
    if (k == Key::F11 && rt_) SetFullscreen(*rt_, !window_.fullscreen());
  });
  overlay_ = std::make_unique<Overlay>(rt, window_.hasGL() ? &window_ : nullptr, renderer_.get());
  overlay_->devMode = o.dev;
  // Offscreen frames are wanted as fast as they come.
  paced_ = !o.offscreen && !o.headless && !o.unpaced;
  return ok;
}

void Display::Close() {
  if (rt_ && keyListener_) rt_->input.RemoveKeyListener(keyListener_);
  rt_ = nullptr;
  keyListener_ = 0;
  overlay_.reset();
  if (renderer_) window_.AttachRenderer(nullptr);
  renderer_.reset();
  window_.Close();
}

void Display::BeginFrame(Runtime& rt) { window_.PumpEvents(rt); }

void Display::PlaceHeadless(Runtime& rt, int w, int h) {
  headlessSize_ = {std::max(1, w), std::max(1, h)};
  Rect a = PlayArea::FitPixels(headlessSize_);
  rt.input.screenSize = {a.w, a.h};
  rt.input.pixelDensity = 1;
  if (renderer_) {
    renderer_->SetFrameSize(int(a.w), int(a.h));
    renderer_->SetPresentLayout(headlessSize_, {int(a.x), int(a.y)}, Color{});
  }
}

void Display::Resize(Runtime& rt, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (window_.isOpen()) {
    window_.SetSize(w, h);
    window_.Sync(rt);
  } else {
    PlaceHeadless(rt, w, h);
  }
}

void Display::SetFullscreen(Runtime& rt, bool on) {
  if (!window_.isOpen()) return;
  window_.SetFullscreen(on);
  window_.Sync(rt);
}

IVec2 Display::windowSize() const { return window_.isOpen() ? window_.size() : headlessSize_; }

void Display::EndFrame() {
  if (!renderer_) return;
  renderer_->Present();
  if (paced_) window_.WaitForNextFrame(renderer_->targetFrameRate);
}

bool Display::Screenshot(const std::string& path, std::string& err) const {
  if (!drawing()) {
    err = "nothing is drawn in this run (headless, or no GL context)";
    return false;
  }
  if (!renderer_->SaveScreenshot(path)) {
    err = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<Vec2> Display::WorldToScreen(const Vec3& world) {
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vec3 s = cam->WorldToScreenPoint(world);
  // Depth 0, level with the camera, is refused as well as points behind it.
  if (s.z <= 0) return std::nullopt;
  return Vec2(s.x, s.y);
}

void Display::SetDevMode(bool on) {
  if (overlay_) overlay_->devMode = on;
}

}  // namespace engine
