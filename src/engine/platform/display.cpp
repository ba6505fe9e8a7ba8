#include "engine/platform/display.h"

#include <cstdlib>

#include "engine/log.h"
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
    if (ok)
      rt.input.screenSize = Vec2(window_.size());
    else
      Log::Error("display: no window or GL context; running without drawing");
  } else {
    rt.input.screenSize = {float(o.window.width), float(o.window.height)};
  }
  renderer_ = std::make_unique<Renderer>(rt, window_.hasGL());
  if (window_.hasGL())
    window_.AttachRenderer(renderer_.get());
  else
    renderer_->SetFrameSize(o.window.width, o.window.height);
  overlay_ = std::make_unique<Overlay>(rt, window_.hasGL() ? &window_ : nullptr, renderer_.get());
  overlay_->devMode = o.dev;
  // Offscreen frames are wanted as fast as they come.
  paced_ = !o.offscreen && !o.headless && !o.unpaced;
  return ok;
}

void Display::Close() {
  overlay_.reset();
  if (renderer_) window_.AttachRenderer(nullptr);
  renderer_.reset();
  window_.Close();
}

void Display::BeginFrame(Runtime& rt) { window_.PumpEvents(rt); }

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
  if (s.z <= 0) return std::nullopt;
  return Vec2(s.x, s.y);
}

void Display::SetDevMode(bool on) {
  if (overlay_) overlay_->devMode = on;
}

}  // namespace engine
