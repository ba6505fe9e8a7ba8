#pragma once
// The renderer: a System whose Render() draws the frame, after everything
// else in the runtime's frame.
//
// A frame: the shadow map of the directional light, then every enabled
// camera in depth order (clear, opaque meshes, transparent meshes back to
// front, lines, trails and particles), then the passes in their order (the
// UI canvas, the developer overlay), each drawing through the 2D batch.
// Everything is drawn into the renderer's own frame target so that pixels
// can be read back (screenshots, ReadPixel) at any time after the frame;
// Present() copies it to the window.
//
// Without GL (headless runs, `--headless`) the renderer is a null renderer:
// the scene is gathered and counted but nothing is drawn, passes still run
// (so UI code behaves the same), and reading pixels gives nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/batch2d.h"
#include "engine/runtime.h"

namespace engine {

class Camera;
class Renderer;

struct FrameInfo {
  int width = 0, height = 0;  // the frame in pixels (the window's framebuffer)
  Batch2D* batch = nullptr;   // draw screen-space geometry with this, in batch->screenSize() units
  Renderer* renderer = nullptr;
  float deltaTime = 0;
  bool gl = false;  // false in a null renderer
};

// Figures of the last frame.
struct RenderStats {
  int drawCalls = 0;  // all of them: shadow, scene and 2D
  int shadowDrawCalls = 0;
  int sceneDrawCalls = 0;
  int batchDrawCalls = 0;  // through the 2D batch
  int renderers = 0;       // enabled mesh renderers with a mesh
  int culled = 0;          // sub-meshes left out by a camera (outside its view)
  int shadowCasters = 0;   // sub-meshes drawn into the shadow map
  int triangles = 0;
};

// An RGBA8 image, top row first (as written to PNG).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color At(int x, int y) const;  // x, y from the top-left
};

class Renderer : public System {
 public:
  // gl: draw with the current GL context (made by the Window). Without it the
  // renderer is a null renderer. Adds itself to the runtime's systems (and
  // removes itself when destroyed).
  Renderer(Runtime& rt, bool gl);
  ~Renderer() override;

  static Renderer* Current();  // the renderer of Runtime::Current()

  bool gl() const { return gl_; }
  // The frame size in pixels; the window sets it (and on resize) to its play area.
  void SetFrameSize(int w, int h);
  IVec2 frameSize() const { return {w_, h_}; }
  // Where the frame goes in the window: the window's framebuffer size, the
  // frame's bottom-left corner in it, and the colour around it. Unset (or a
  // window the frame's size) the frame is the whole window.
  void SetPresentLayout(IVec2 window, IVec2 origin, Color backdrop);
  IVec2 windowSize() const { return window_.x > 0 ? window_ : IVec2{w_, h_}; }
  IVec2 frameOrigin() const { return window_.x > 0 ? origin_ : IVec2{0, 0}; }

  // Ambient light added to every lit surface (a RenderSettings component in
  // the scene overrides it).
  Color ambientLight{0.35f, 0.37f, 0.42f, 1};
  // Shadow map side in texels.
  int shadowMapSize = 1024;
  // Shadows cover what the first camera sees up to this far (world units);
  // 0 covers the whole scene.
  float shadowDistance = 60;
  // Frames per second the app aims for; 0 or less runs unthrottled.
  int targetFrameRate = 60;

  // --- passes drawn after the 3D scene ---
  // Lower orders draw first. Returns a handle for RemovePass.
  int AddPass(int order, std::function<void(const FrameInfo&)> draw);
  void RemovePass(int handle);

  // Draws the frame into the frame target (System hook; the runtime calls it).
  void Render() override;
  // Off: Render does nothing and the last frame stays (an autoplayer that
  // takes no pictures plays faster).
  bool drawFrames = true;
  // Copies the frame to the window's framebuffer (0) and calls the present
  // function (the window's buffer swap).
  void Present();
  std::function<void()> presentFn;

  // --- reading back the last frame ---
  // The pixel at screen point x, y (bottom-left origin). Black without GL.
  Color ReadPixel(int x, int y) const;
  Image ReadPixels() const;
  // The window as the player sees it: the frame at its place over the backdrop.
  Image ReadWindowPixels() const;
  // Writes the window's picture to a PNG; false (and a log line) on failure.
  bool SaveScreenshot(const std::string& path) const;

  const RenderStats& stats() const { return stats_; }
  Batch2D& batch() { return batch_; }

  void ObjectDestroyed(GameObject* obj) override;
  void ComponentDestroyed(Component* c) override;

  struct Impl;

 private:
  void EnsureTarget();
  Runtime& rt_;
  bool gl_;
  int w_ = 450, h_ = 800;
  IVec2 window_{0, 0}, origin_{0, 0};
  Color backdrop_{0, 0, 0, 1};
  Batch2D batch_;
  struct Pass {
    int handle, order;
    std::function<void(const FrameInfo&)> draw;
  };
  std::vector<Pass> passes_;
  int nextPass_ = 1;
  RenderStats stats_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
