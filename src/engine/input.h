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

// Keys the app reads. Letters and digits are the keyboard's own (layout
// independent: SDL's key codes), F11 toggles full screen on the desktop.
enum class Key {
  Escape, Left, Right, Up, Down, Space, Enter, Other,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F11,
  Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);
// Lower-case names ("escape", "enter", "left", "a", "7", "f11"), as scripts
// and the key list write them; null / false for anything else.
const char* KeyName(Key k);
bool ParseKeyName(const std::string& name, Key& out);

// Returns the handlers under a screen point, topmost first.
using HitTester = std::function<void(Vec2 screen, std::vector<PointerHandler*>& out)>;

class Input {
 public:
  // --- raw events from the platform ---
  void QueuePointerDown(Vec2 pos, int id = 0);
  void QueuePointerMove(Vec2 pos, int id = 0);
  void QueuePointerUp(Vec2 pos, int id = 0);
  void QueueKey(Key k, bool down = true);
  // The app gained or lost the keyboard focus. Without focus key presses are
  // dropped, and losing it releases every held key.
  void QueueFocus(bool focused);

  // --- delivery (the runtime calls this once a frame) ---
  void Dispatch();

  // --- routing ---
  // Hit testers run in priority order (lower first: UI 0, 3D colliders 100).
  int AddHitTester(int priority, HitTester tester);
  void RemoveHitTester(int handle);
  void AddSurface(PointerHandler* h);
  void RemoveSurface(PointerHandler* h);

  // The play area's size in window units (pointer coordinates are in these,
  // from its bottom-left corner). On a phone it is the whole screen; a
  // desktop window of another shape centres it (see platform/play_area.h).
  Vec2 screenSize{450, 800};
  // Framebuffer pixels per window unit (2 on a high-density display), so
  // that text can be rasterised for the pixels it lands on.
  float pixelDensity = 1.f;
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
  // More listeners of key presses, called after onKey in the order added.
  int AddKeyListener(std::function<void(Key)> fn);
  void RemoveKeyListener(int handle);
  // Marks this frame's press of k as handled: GetKeyDown(k) reads false for
  // the rest of the frame, so a later reader does not act on it again.
  void UseKey(Key k);
  bool hasFocus() const { return focused_; }

  // The handlers under a point of the play area, topmost first (what a press there would reach).
  void HandlersAt(Vec2 p, std::vector<PointerHandler*>& out) const { HitTest(p, out); }

  bool pointerCaptured() const { return press_.active; }

 private:
  struct Raw {
    enum Kind { Down, Move, Up, KeyDown, KeyUp, Focus, Blur } kind;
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
  bool keys_[kKeyCount] = {};
  bool keysDown_[kKeyCount] = {};
  bool focused_ = true;
  struct KeyListener {
    int handle;
    std::function<void(Key)> fn;
  };
  std::vector<KeyListener> keyListeners_;
  int nextKeyListener_ = 1;
  bool pointerDownThisFrame_ = false, pointerUpThisFrame_ = false, pointerHeld_ = false;
  Vec2 pointerPos_{0, 0};
};

}  // namespace engine
