#pragma once
// A scroll list: drags on the viewport (or on any button in the list, as the
// input gives drags to the nearest ancestor that takes them) move the
// content, kept inside the viewport, with a little inertia after release.
//
//   Viewport: Image + RectMask + ScrollRect { "content": "Content" }
//     Content: a tall rect anchored to the top, the rows inside it
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/ui/canvas.h"

namespace engine {

class ScrollRect : public Component, public PointerHandler {
  ENGINE_TYPE(ScrollRect)
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  // The share of speed kept after one second of coasting.
  float decelerationRate = 0.135f;

  // 0 at the start (top, or left), 1 at the end; 0 when nothing can scroll.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {0, 0}; }

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent&) override { dragging_ = false; }
  Component* handlerComponent() override { return this; }
  void Update() override;

 private:
  // How far the content may move (design pixels) from where it is, per axis.
  bool Bounds(Vec2& minMove, Vec2& maxMove) const;
  void MoveBy(Vec2 d);
  Vec2 velocity_{0, 0};
  bool dragging_ = false;
};

}  // namespace engine
