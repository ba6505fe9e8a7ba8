#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//     co_await engine::Seconds{0.5f};
//     co_await engine::NextFrame{};
//     co_await engine::Until{[&] { return ready; }};
//     co_await handle;          // anything with IsDone()
//     co_await OtherRoutine();  // runs the child to its end
//   }
//   StartRoutine(Blink());
//
// A routine resumes in the frame's routine phase, never in the frame it
// started waiting (except a Seconds{0} wait, which is the same as NextFrame).
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

struct NextFrame {};
struct Seconds {  // scaled time
  float seconds;
};
struct RealSeconds {  // unscaled time
  float seconds;
};
struct Until {
  std::function<bool()> pred;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    enum class Wait { None, Frame, Scaled, Real, Pred, Child } wait = Wait::None;
    uint64_t frame = 0;
    double until = 0;
    std::function<bool()> pred;
    Handle child;  // an awaited child routine, owned by the Routine object below
    std::unique_ptr<Routine> childOwner;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      bool ready = false;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(NextFrame);
    Suspend await_transform(Seconds s);
    Suspend await_transform(RealSeconds s);
    Suspend await_transform(Until u);
    Suspend await_transform(Routine&& child);
    template <class H>
      requires requires(const H& h) { { h.IsDone() } -> std::convertible_to<bool>; }
    Suspend await_transform(const H& h) {
      return await_transform(Until{[h] { return h.IsDone(); }});
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  // Resumes when its wait is over; returns true while it goes on.
  bool Step(uint64_t frame, double scaledTime, double realTime);
  // Runs until the first wait (or the end).
  void Begin(uint64_t frame, double scaledTime, double realTime);

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// The routines a component owns.
struct Component::RoutineList {
  struct Entry {
    int id;
    Routine r;
    bool stop = false;
  };
  std::vector<Entry> items;
  int nextId = 1;
  bool running = false;  // being stepped: removals are marked, not erased
};

}  // namespace engine
