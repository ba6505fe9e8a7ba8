/*
 * Decides when a suspended coroutine continues. Each co_await goes through an await_transform
 * overload that records in the promise what is awaited and the current frame; Step later checks
 * that record against the clock values it is given and resumes the body when the wait is over.
 */
#include "engine/routine.h"

#include <cstdlib>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // Nothing is thrown across components; a throwing routine is a bug.
  Log::Error("a routine threw an exception");
  std::abort();
}

// Without a current Runtime, waits are measured from a default Time.
static const Time& Now() {
  static Time none;
  Runtime* rt = Runtime::Current();
  return rt ? rt->time : none;
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  frame = Now().frameCount;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Seconds s) {
  if (s.seconds <= 0) return await_transform(NextFrame{});
  wait = Wait::Scaled;
  frame = Now().frameCount;
  // Stored as a deadline: Seconds{0.5f} awaited at time 2.0 ends at 2.5.
  until = Now().time + s.seconds;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(RealSeconds s) {
  if (s.seconds <= 0) return await_transform(NextFrame{});
  wait = Wait::Real;
  frame = Now().frameCount;
  until = Now().realtime + s.seconds;
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Until u) {
  wait = Wait::Pred;
  frame = Now().frameCount;
  pred = std::move(u.pred);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& child) {
  childOwner = std::make_unique<Routine>(std::move(child));
  const Time& t = Now();
  // The child starts at once, inside the parent's co_await. If it ends without waiting, the parent
  // goes on without suspending.
  childOwner->Begin(t.frameCount, t.time, t.realtime);
  if (childOwner->done()) {
    childOwner.reset();
    Suspend s;
    s.ready = true;
    return s;
  }
  wait = Wait::Child;
  frame = t.frameCount;
  return {};
}

void Routine::Begin(uint64_t, double, double) {
  Handle h = h_;
  if (h && !h.done()) h.resume();
}

bool Routine::Step(uint64_t frameNow, double scaledTime, double realTime) {
  Handle h = h_;  // `this` may move while the routine runs
  if (!h || h.done()) return false;
  promise_type& p = h.promise();
  bool resume = false;
  switch (p.wait) {
    case promise_type::Wait::None: resume = true; break;
    case promise_type::Wait::Frame: resume = frameNow > p.frame; break;
    // The small tolerance keeps rounding from delaying the resume by a frame.
    case promise_type::Wait::Scaled: resume = frameNow > p.frame && scaledTime + 1e-9 >= p.until; break;
    case promise_type::Wait::Real: resume = frameNow > p.frame && realTime + 1e-9 >= p.until; break;
    case promise_type::Wait::Pred: resume = frameNow > p.frame && (!p.pred || p.pred()); break;
    case promise_type::Wait::Child:
      if (frameNow > p.frame && p.childOwner) p.childOwner->Step(frameNow, scaledTime, realTime);
      // Checked after stepping the child, so the parent continues in the same Step in which the
      // child ends.
      resume = !p.childOwner || p.childOwner->done();
      break;
  }
  if (!resume) return true;
  // The old wait must be cleared before resuming, because the body records its next one during
  // resume.
  p.wait = promise_type::Wait::None;
  p.pred = nullptr;
  p.childOwner.reset();
  h.resume();
  return !h.done();
}

}  // namespace engine
