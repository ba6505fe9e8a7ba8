#include "engine/input.h"

#include <algorithm>

namespace engine {

void Input::QueuePointerDown(Vec2 pos, int id) { queue_.push_back({Raw::Down, pos, id, Key::Other}); }
void Input::QueuePointerMove(Vec2 pos, int id) { queue_.push_back({Raw::Move, pos, id, Key::Other}); }
void Input::QueuePointerUp(Vec2 pos, int id) { queue_.push_back({Raw::Up, pos, id, Key::Other}); }
void Input::QueueKey(Key k, bool down) {
  if (k == Key::Count) return;
  queue_.push_back({down ? Raw::KeyDown : Raw::KeyUp, {}, 0, k});
}
void Input::QueueFocus(bool focused) { queue_.push_back({focused ? Raw::Focus : Raw::Blur, {}, 0, Key::Other}); }

namespace {
constexpr const char* kKeyNames[kKeyCount] = {
    "escape", "left", "right", "up", "down", "space", "enter", "other",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f11"};
}  // namespace

const char* KeyName(Key k) {
  int i = static_cast<int>(k);
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : nullptr;
}

bool ParseKeyName(const std::string& name, Key& out) {
  for (int i = 0; i < kKeyCount; ++i)
    if (name == kKeyNames[i] && static_cast<Key>(i) != Key::Other) {
      out = static_cast<Key>(i);
      return true;
    }
  return false;
}

int Input::AddKeyListener(std::function<void(Key)> fn) {
  int h = nextKeyListener_++;
  keyListeners_.push_back({h, std::move(fn)});
  return h;
}

void Input::RemoveKeyListener(int handle) {
  keyListeners_.erase(std::remove_if(keyListeners_.begin(), keyListeners_.end(),
                                     [&](const KeyListener& l) { return l.handle == handle; }),
                      keyListeners_.end());
}

void Input::UseKey(Key k) {
  int i = static_cast<int>(k);
  if (i >= 0 && i < kKeyCount) keysDown_[i] = false;
}

int Input::AddHitTester(int priority, HitTester tester) {
  int h = nextTester_++;
  testers_.push_back({h, priority, std::move(tester)});
  // The stable sort keeps testers of equal priority in the order they were added.
  std::stable_sort(testers_.begin(), testers_.end(), [](auto& a, auto& b) { return a.priority < b.priority; });
  return h;
}

void Input::RemoveHitTester(int handle) {
  testers_.erase(std::remove_if(testers_.begin(), testers_.end(), [&](auto& t) { return t.handle == handle; }),
                 testers_.end());
}

void Input::AddSurface(PointerHandler* h) {
  // Keeps one entry per handler; adding it again moves it to the end.
  RemoveSurface(h);
  surfaces_.push_back({h, Ref<Component>(h->handlerComponent())});
}

void Input::RemoveSurface(PointerHandler* h) {
  surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(), [&](auto& s) { return s.first == h; }),
                  surfaces_.end());
}

bool Input::GetKeyDown(Key k) const { return keysDown_[static_cast<int>(k)]; }
bool Input::GetKey(Key k) const { return keys_[static_cast<int>(k)]; }

void Input::HitTest(Vec2 p, std::vector<PointerHandler*>& out) const {
  out.clear();
  // Works on a copy so that a tester may add or remove testers during the loop. Each tester
  // receives the same list, so hits from lower priorities come first if testers append.
  auto testers = testers_;
  for (auto& t : testers) t.fn(p, out);
}

PointerHandler* Input::Live(const Ref<Component>& ref, PointerHandler* h) const {
  Component* c = ref.get();
  return (c && c->isActiveAndEnabled()) ? h : nullptr;
}

// PointerHandler is not a base of Component, so only a dynamic cast can cross over; it gives null
// for components that take no pointer events.
static PointerHandler* AsHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

void Input::Down(Vec2 p, int id) {
  pointerDownThisFrame_ = true;
  pointerHeld_ = true;
  pointerPos_ = p;
  press_ = Press{};
  press_.active = true;
  press_.ev = PointerEvent{p, {0, 0}, p, id, false};
  std::vector<PointerHandler*> hits;
  HitTest(p, hits);
  PointerHandler* press = nullptr;
  // Handlers that take neither presses nor drags are passed over, letting the pointer through to
  // what lies behind them.
  for (PointerHandler* h : hits)
    if (h->TakesPress() || h->TakesDrag()) {
      press = h;
      break;
    }
  PointerHandler* drag = nullptr;
  if (press) {
    if (press->TakesDrag()) {
      drag = press;
    } else {
      // Nearest ancestor that takes drags, else the topmost drag handler under the pointer.
      for (Transform* t = press->handlerComponent()->transform().parent(); t && !drag; t = t->parent())
        for (auto& c : t->gameObject()->components())
          if (auto* h = AsHandler(c.get()); h && h->TakesDrag() && c->isActiveAndEnabled()) {
            drag = h;
            // Leaves only the component loop; the climb through the parents stops because drag is
            // now set.
            break;
          }
      if (!drag)
        for (PointerHandler* h : hits)
          if (h != press && h->TakesDrag()) {
            drag = h;
            break;
          }
    }
  }
  // Everything is stored before the first callback, since OnPointerDown on the press receiver may
  // destroy or disable the drag receiver, which is then checked through Live.
  press_.pressHandler = press;
  press_.dragHandler = drag;
  if (press) press_.pressTarget.reset(press->handlerComponent());
  if (drag) press_.dragTarget.reset(drag->handlerComponent());
  press_.dragToSurfaces = !drag;
  if (press) press->OnPointerDown(press_.ev);
  if (drag && drag != press)
    if (auto* d = Live(press_.dragTarget, drag)) d->OnPointerDown(press_.ev);
  if (!drag) {
    auto surfaces = surfaces_;
    for (auto& [h, ref] : surfaces)
      if (h != press)
        if (auto* s = Live(ref, h)) s->OnPointerDown(press_.ev);
  }
}

void Input::Move(Vec2 p) {
  // The position is followed without a press too, so the first delta of a drag starts from the
  // real last position.
  Vec2 delta = p - pointerPos_;
  pointerPos_ = p;
  if (!press_.active) return;
  press_.ev.delta = delta;
  press_.ev.position = p;
  // Measured from the press position, so slow movement adds up. With a threshold of 5, a press at
  // (100, 100) moved to (103, 104) is exactly 5 away and becomes a drag. The flag then stays set
  // until release, even if the pointer returns.
  if (!press_.ev.dragging && glm::length(p - press_.ev.pressPosition) >= dragThreshold) press_.ev.dragging = true;
  if (press_.dragHandler) {
    // OnDrag is also sent below the threshold; receivers that care must check ev.dragging.
    if (auto* d = Live(press_.dragTarget, press_.dragHandler)) d->OnDrag(press_.ev);
  } else {
    auto surfaces = surfaces_;
    for (auto& [h, ref] : surfaces)
      if (auto* s = Live(ref, h)) s->OnDrag(press_.ev);
  }
}

void Input::Up(Vec2 p) {
  // Delivers the last stretch as a drag first, so a release far from the press passes the
  // threshold and does not count as a click.
  if (p != pointerPos_) Move(p);
  pointerUpThisFrame_ = true;
  pointerHeld_ = false;
  if (!press_.active) return;
  Press pr = press_;
  // Cleared before the callbacks, so pointerCaptured() is already false inside them; the copy
  // carries the data on.
  press_ = Press{};
  pr.ev.position = p;
  pr.ev.delta = {0, 0};
  PointerHandler* press = Live(pr.pressTarget, pr.pressHandler);
  PointerHandler* drag = Live(pr.dragTarget, pr.dragHandler);
  if (press) press->OnPointerUp(pr.ev);
  if (drag && drag != press) drag->OnPointerUp(pr.ev);
  if (pr.dragToSurfaces) {
    auto surfaces = surfaces_;
    for (auto& [h, ref] : surfaces)
      if (h != pr.pressHandler)
        if (auto* s = Live(ref, h)) s->OnPointerUp(pr.ev);
  }
  if (press && !pr.ev.dragging && press->TakesPress()) {
    // Released over itself?
    std::vector<PointerHandler*> hits;
    // Tests again at the release point: if another handler now lies on top, the click is dropped.
    HitTest(p, hits);
    PointerHandler* top = nullptr;
    for (PointerHandler* h : hits)
      if (h->TakesPress() || h->TakesDrag()) {
        top = h;
        break;
      }
    // The second Live check is needed because the up callbacks may have disabled the receiver.
    if (top == press && Live(pr.pressTarget, pr.pressHandler)) press->OnPointerClick(pr.ev);
  }
}

void Input::Dispatch() {
  pointerDownThisFrame_ = pointerUpThisFrame_ = false;
  std::fill(std::begin(keysDown_), std::end(keysDown_), false);
  // Events queued by the handlers themselves wait for the next frame.
  std::deque<Raw> now;
  now.swap(queue_);
  for (const Raw& r : now) {
    switch (r.kind) {
      case Raw::Down: Down(r.pos, r.id); break;
      case Raw::Move: Move(r.pos); break;
      case Raw::Up: Up(r.pos); break;
      case Raw::KeyDown: {
        int i = static_cast<int>(r.key);
        // A second press without a release is the key repeating: one press acts once.
        if (!focused_ || keys_[i]) break;
        keys_[i] = true;
        keysDown_[i] = true;
        if (onKey) onKey(r.key);
        auto listeners = keyListeners_;
        for (auto& l : listeners) l.fn(r.key);
        break;
      }
      case Raw::KeyUp: keys_[static_cast<int>(r.key)] = false; break;
      case Raw::Focus: focused_ = true; break;
      case Raw::Blur:
        focused_ = false;
        std::fill(std::begin(keys_), std::end(keys_), false);
        break;
    }
  }
}

}  // namespace engine
