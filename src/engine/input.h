#pragma once
// Pointer and key input. The platform (SDL window, touch, a scenario script)
// queues raw events; the runtime delivers them once per frame.
//
// Routing: a pointer down goes to the topmost handler under the pointer that
// takes presses (UI first, then 3D colliders, through the hit testers). Drags
// and the up go to the receiver of the down, or its nearest ancestor that
// takes drags; if neither takes drags, to the topmost drag handler that was
// under the pointer at the down (so a swipe that starts on a button still
// reaches the swipe surface behind it), and failing that to the registered
// input surfaces. A click is sent only when the up lands over the receiver
// of the down and the pointer did not drag.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct PointerEvent {
  Vec2 position{0, 0};   // window pixels, origin bottom-left, y up
  Vec2 delta{0, 0};      // movement since the last event
  Vec2 pressPosition{0, 0};
  int pointerId = 0;
  bool dragging = false;  // the pointer moved past the drag threshold
};

// Implemented by components that take pointer events (alongside Component).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool TakesPress() const { return true; }
  virtual bool TakesDrag() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  // The component that carries this handler (for liveness and hierarchy).
  virtual Component* handlerComponent() = 0;
};

enum class Key { Escape, Left, Right, Up, Down, Space, Enter, Other };

// Returns the handlers under a screen point, topmost first.
using HitTester = std::function<void(Vec2 screen, std::vector<PointerHandler*>& out)>;

class Input {
 public:
  // --- raw events from the platform ---
  void QueuePointerDown(Vec2 pos, int id = 0);
  void QueuePointerMove(Vec2 pos, int id = 0);
  void QueuePointerUp(Vec2 pos, int id = 0);
  void QueueKey(Key k, bool down = true);

  // --- delivery (the runtime calls this once a frame) ---
  void Dispatch();

  // --- routing ---
  // Hit testers run in priority order (lower first: UI 0, 3D colliders 100).
  int AddHitTester(int priority, HitTester tester);
  void RemoveHitTester(int handle);
  void AddSurface(PointerHandler* h);
  void RemoveSurface(PointerHandler* h);

  // Window size in pixels (pointer coordinates are in these).
  Vec2 screenSize{450, 800};
  // Movement before a press becomes a drag, in window pixels.
  float dragThreshold = 5.f;

  // --- polling: this frame's state ---
  bool GetKeyDown(Key k) const;
  bool GetKey(Key k) const;
  bool GetMouseButtonDown() const { return pointerDownThisFrame_; }
  bool GetMouseButtonUp() const { return pointerUpThisFrame_; }
  bool GetMouseButton() const { return pointerHeld_; }
  Vec2 mousePosition() const { return pointerPos_; }
  // Called when the key went down (after the polling state is updated).
  std::function<void(Key)> onKey;

  bool pointerCaptured() const { return press_.active; }

 private:
  struct Raw {
    enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
    Vec2 pos;
    int id;
    Key key;
  };
  struct Press {
    bool active = false;
    Ref<Component> pressTarget;  // carries a PointerHandler
    Ref<Component> dragTarget;
    PointerHandler* pressHandler = nullptr;
    PointerHandler* dragHandler = nullptr;
    bool dragToSurfaces = false;
    PointerEvent ev;
  };
  void HitTest(Vec2 p, std::vector<PointerHandler*>& out) const;
  PointerHandler* Live(const Ref<Component>& ref, PointerHandler* h) const;
  void Down(Vec2 p, int id);
  void Move(Vec2 p);
  void Up(Vec2 p);

  std::deque<Raw> queue_;
  struct Tester {
    int handle, priority;
    HitTester fn;
  };
  std::vector<Tester> testers_;
  int nextTester_ = 1;
  std::vector<std::pair<PointerHandler*, Ref<Component>>> surfaces_;
  Press press_;
  bool keys_[8] = {};
  bool keysDown_[8] = {};
  bool pointerDownThisFrame_ = false, pointerUpThisFrame_ = false, pointerHeld_ = false;
  Vec2 pointerPos_{0, 0};
};

}  // namespace engine
