#pragma once
// The UI system: routes pointer presses to the canvas and draws the
// canvases after the 3D scene.
//
// Make one per runtime, after the runtime and next to the renderer (the app,
// scene tests):
//   engine::Renderer renderer(rt, gl);
//   engine::UiSystem ui(rt);           // finds the renderer and adds its pass
//
// Hit testing (priority 0, before 3D colliders): graphics with raycastTarget
// under the point, topmost first, skipping what a mask clips away, inactive
// or disabled objects and groups that do not block raycasts. Each graphic hit
// gives the pointer handlers of its object or, failing that, of the nearest
// ancestor that has any; a graphic with no handler above it (a panel's
// background, a dialog's dimmer) stops the search there, so what lies under a
// panel is not reached through it.
#include <vector>

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

class Renderer;
struct FrameInfo;

class UiSystem : public System {
 public:
  // Adds itself to the runtime, its hit tester to the input and, when the
  // runtime has a renderer, its drawing pass.
  explicit UiSystem(Runtime& rt);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static constexpr int kPassOrder = 100;

  // Adds the drawing pass to a renderer (one made after this system is
  // also found by itself at the next frame).
  void AttachRenderer(Renderer& r);
  void PollEvents() override;

  // The handlers under a window point, topmost first.
  void HitTest(Vec2 screen, std::vector<PointerHandler*>& out);
  // The graphic a press at the point would land on (tests, tools).
  Graphic* TopGraphicAt(Vec2 screen);

  // Draws every canvas through the batch.
  void Draw(Batch2D& batch);
  int graphicsDrawn() const { return ctx_.graphicsDrawn; }

 private:
  bool HitsGraphic(const ui::Node& n, Vec2 p, Graphic*& g) const;
  Runtime& rt_;
  int tester_ = 0;
  Renderer* renderer_ = nullptr;
  int pass_ = 0;
  std::vector<ui::Node> nodes_, hitNodes_;
  std::vector<Graphic*> graphics_;
  UiDrawContext ctx_;
};

}  // namespace engine
