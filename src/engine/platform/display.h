#pragma once
// Everything the app needs to show frames, in one place: the window, the
// renderer and the developer overlay, set up for a normal run, an offscreen
// run (screenshots and tests: SDL's offscreen driver, no display needed) or
// a headless one (no window, a null renderer).
//
//   engine::Display display;
//   display.Open(rt, {.window = {.width = 450, .height = 800}, .dev = args.dev});
//   while (!rt.quitRequested()) {
//     display.BeginFrame(rt);   // events
//     rt.Frame(dt);             // ... renders
//     display.EndFrame();       // present, pace to the target frame rate
//   }
//   display.renderer()->SaveScreenshot("out.png");
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"

namespace engine {

struct DisplayOptions {
  WindowOptions window;
  bool headless = false;   // no window, no GL: a null renderer
  bool offscreen = false;  // SDL's offscreen video driver (unless SDL_VIDEODRIVER says otherwise)
  bool dev = false;        // developer mode: the overlay shows
  bool unpaced = false;    // frames as fast as they come, also in a window
  // The window's colour around the play area (the launcher's background).
  Color backdrop{1, 0.973f, 0.933f, 1};
};

class Display {
 public:
  Display() = default;
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Always leaves a renderer: when the window or its context cannot be had
  // the failure is logged and the renderer is a null one. False then.
  bool Open(Runtime& rt, const DisplayOptions& o);
  void Close();

  void BeginFrame(Runtime& rt);
  void EndFrame();

  // A new window size (window units), in effect at once: the play area, the
  // cameras and the canvas follow in the next frame. Leaves full screen.
  // Headless runs have no window but the same play area.
  void Resize(Runtime& rt, int w, int h);
  void SetFullscreen(Runtime& rt, bool on);
  // The window's size in window units (the headless stand-in's when headless).
  IVec2 windowSize() const;

  Window& window() { return window_; }
  Renderer* renderer() const { return renderer_.get(); }
  Overlay* overlay() const { return overlay_.get(); }
  bool drawing() const { return renderer_ && renderer_->gl(); }
  // Whether EndFrame waits for the next frame's time.
  bool paced() const { return paced_; }
  void SetDevMode(bool on);

  // For the scenario runner's hooks: the last frame to a PNG (false with
  // err when nothing is drawn), and a world point seen by the main camera
  // in window pixels (none without a camera or behind it).
  bool Screenshot(const std::string& path, std::string& err) const;
  static std::optional<Vec2> WorldToScreen(const Vec3& world);

 private:
  Window window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Overlay> overlay_;
  void PlaceHeadless(Runtime& rt, int w, int h);
  bool paced_ = true;
  Runtime* rt_ = nullptr;
  int keyListener_ = 0;
  IVec2 headlessSize_{0, 0};
};

}  // namespace engine
