/*
 * Runs tweens frame by frame. Start puts a core into the current system's added_ list; the next
 * Tweens call moves it to running_ and advances it. Advance adds frame time and hands the time
 * past the delay to Render, which finds the loop and local time, calls the core's Apply and then
 * the callbacks. Killed cores are only flagged at first, and the sweep at the end of Tweens
 * releases them. Cores inside a sequence are swept out as well, because their sequence renders
 * them.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <limits>

#include "engine/log.h"
#include "engine/tween/sequence.h"

namespace engine {

namespace tween_detail {

namespace {
// Float frame times add up with rounding; a tween this close to a loop's end
// is at the end.
constexpr double kEndSlack = 1e-5;
}  // namespace

// A linked component takes precedence over a linked object. While this is false Tweens skips
// Advance, so elapsed stands still and the tween later resumes where it stopped.
bool Core::LinkActive() const {
  if (linkComponent) return linkComponent->isActiveAndEnabled();
  if (linkObject) return linkObject->activeInHierarchy();
  return true;
}

// Leaves out the delay: 2 seconds with 3 loops gives 6. Endless loops give infinity, so a tween
// with a positive duration never reaches its end in Render.
double Core::FullDuration() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(std::max(duration, 0.f)) * loops;
}

bool Core::Advance(double dt) {
  elapsed += dt;
  if (elapsed < delay) return true;
  Render(elapsed - delay, true);
  if (killed) return false;
  if (completed) {
    Kill(false);
    return false;
  }
  return true;
}

// Shows the tween at pos, in seconds after the delay and counted across all loops. Sequences also
// call it with positions that jump or run backward.
void Core::Render(double pos, bool fire) {
  if (killed) return;
  if (!LinkAlive()) {
    Drop();
    return;
  }
  if (pos < 0) {
    if (!started) return;  // never shown: leave the value to whoever owns it
    pos = 0;
  }
  if (!started) {
    started = true;
    Setup();
    if (fire && onStart) onStart();
    // Callbacks may kill this tween, so killed is tested before another one runs.
    if (killed) return;
  }
  const double full = FullDuration();
  const bool atEnd = duration <= 0 || pos >= full - kEndSlack;
  const double c = atEnd ? (duration <= 0 ? 0 : full) : pos;
  if (c == lastPos_ && (atEnd == completed)) return;
  const bool forward = c >= lastPos_;
  lastPos_ = c;

  int loop;
  double local;  // seconds into the loop
  if (atEnd) {
    loop = loops < 0 ? 0 : loops - 1;
    local = std::max(duration, 0.f);
  } else {
    // With duration 2, position 5 is loop 2 at local time 1. Position 4 first gives loop 2 at 0,
    // then is turned back into loop 1 at 2, with two loops done.
    loop = static_cast<int>(std::floor(c / duration));
    local = c - static_cast<double>(loop) * duration;
    // A loop boundary shows the loop just finished, so a restart loop shows
    // its end on the frame it completes.
    if (loop > 0 && local < kEndSlack) {
      --loop;
      local = duration;
    } else if (local > duration - kEndSlack) {
      local = duration;
    }
  }
  const bool loopDone = atEnd || local >= duration;
  int done = atEnd ? std::max(loops, 1) : (loopDone ? loop + 1 : loop);
  // Odd yoyo loops run backward. The flip comes after loopDone is worked out, since a finished
  // backward loop ends at local time 0.
  if (loopType == LoopType::Yoyo && (loop & 1)) local = duration - local;
  const double frac = duration > 0 ? local / duration : 1;
  // SequenceCore::Apply reads the exact time and the fire flag from these fields, so both must be
  // set before Apply.
  localTime = local;
  firing = fire;
  Apply(static_cast<float>(frac), loop);
  if (killed) return;
  if (fire && onUpdate) onUpdate();
  // One long frame can finish several loops, and onStepComplete runs once for each. Moving
  // backward lowers the count silently, so loops played again are reported again.
  if (forward && done > completedLoops) {
    int steps = done - completedLoops;
    completedLoops = done;
    if (fire && onStepComplete)
      for (int i = 0; i < steps && !killed; ++i) onStepComplete();
  } else {
    completedLoops = done;
  }
  if (killed) return;
  if (atEnd && forward && !completed) {
    completed = true;
    if (fire && onComplete) onComplete();
  } else if (!atEnd) {
    completed = false;
  }
}

void Core::Complete() {
  if (killed) return;
  if (!LinkAlive()) {
    Drop();
    return;
  }
  if (loops < 0) {
    // Finish the loop under way, then end as a finite tween would.
    double lap = std::max(duration, 0.f);
    // With a lap of 2 and position 5, two laps are done, so loops becomes 3 and the tween ends at
    // 6.
    double pos = std::max(elapsed - delay, 0.0);
    int lapsDone = lap > 0 ? static_cast<int>(std::floor(pos / lap)) : 0;
    loops = lapsDone + 1;
  }
  elapsed = delay + FullDuration();
  Render(FullDuration(), true);
  if (!killed) Kill(false);
}

// Complete renders the end and then calls Kill(false) itself. The flag is set before onKill, so a
// nested Kill from that callback returns at once.
void Core::Kill(bool complete) {
  if (killed) return;
  if (complete) {
    Complete();
    return;
  }
  killed = true;
  if (onKill) onKill();
}

}  // namespace tween_detail

// ---------------- TweenSystem ----------------

namespace {
thread_local TweenSystem* g_current = nullptr;
}

// Systems on one thread nest: the newest is current, and its destructor brings back the previous
// one. They must be destroyed newest first.
TweenSystem::TweenSystem() {
  previous_ = g_current;
  g_current = this;
}

TweenSystem::TweenSystem(Runtime& runtime) : TweenSystem() {
  runtime_ = &runtime;
  runtime.AddSystem(this);
}

TweenSystem::~TweenSystem() {
  // Handles may outlive us: leave them watching dead tweens.
  for (auto* list : {&running_, &added_})
    for (auto& c : *list) {
      c->Drop();
      c->Release();
    }
  if (runtime_) runtime_->RemoveSystem(this);
  if (g_current == this) g_current = previous_;
}

TweenSystem* TweenSystem::Current() { return g_current; }

void TweenSystem::Add(std::shared_ptr<tween_detail::Core> core) {
  if (core) added_.push_back(std::move(core));
}

void TweenSystem::Tweens(float dt, float unscaledDt) {
  // Tweens made from here on wait for the next phase.
  if (!added_.empty()) {
    running_.insert(running_.end(), added_.begin(), added_.end());
    added_.clear();
  }
  // Callbacks that start tweens only grow added_, and killed tweens stay in place until the sweep,
  // so the indices hold throughout this loop.
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    tween_detail::Core& c = *running_[i];
    if (c.killed || c.inSequence) continue;
    if (!c.LinkAlive()) {
      c.Drop();
      continue;
    }
    if (!c.playing || !c.LinkActive()) continue;
    c.Advance(c.unscaled ? unscaledDt : dt);
  }
  // Nothing of a tween runs any more here, so the dead can let go of their
  // callbacks.
  size_t kept = 0;
  // Closes the gaps while keeping the order in which tweens were added. A core taken by a sequence
  // leaves the list without Release, as the sequence still uses it.
  for (size_t i = 0; i < running_.size(); ++i) {
    auto& c = running_[i];
    if (c->killed || c->inSequence) {
      if (c->killed) c->Release();
      continue;
    }
    if (kept != i) running_[kept] = std::move(c);
    ++kept;
  }
  running_.resize(kept);
}

// The copies share ownership, so a core outlives any callback run here. Children of sequences are
// skipped, and the result counts the tweens found.
template <class F>
int TweenSystem::ForTarget(const void* target, F&& f) {
  if (!target) return 0;
  // Callbacks may add tweens: walk copies.
  std::vector<std::shared_ptr<tween_detail::Core>> hits;
  for (auto* list : {&running_, &added_})
    for (auto& c : *list)
      if (c->target == target && !c->killed && !c->inSequence) hits.push_back(c);
  for (auto& c : hits) f(*c);
  return static_cast<int>(hits.size());
}

int TweenSystem::KillTweensOf(const void* target, bool complete) {
  return ForTarget(target, [&](tween_detail::Core& c) { c.Kill(complete); });
}
int TweenSystem::CompleteTweensOf(const void* target) {
  return ForTarget(target, [](tween_detail::Core& c) { c.Complete(); });
}
int TweenSystem::PauseTweensOf(const void* target) {
  return ForTarget(target, [](tween_detail::Core& c) { c.playing = false; });
}
int TweenSystem::PlayTweensOf(const void* target) {
  return ForTarget(target, [](tween_detail::Core& c) { c.playing = true; });
}

bool TweenSystem::IsTweening(const void* target) const {
  if (!target) return false;
  for (auto* list : {&running_, &added_})
    for (auto& c : *list)
      if (c->target == target && !c->killed && !c->inSequence) return true;
  return false;
}

int TweenSystem::KillAll(bool complete) {
  std::vector<std::shared_ptr<tween_detail::Core>> all;
  for (auto* list : {&running_, &added_})
    for (auto& c : *list)
      if (!c->killed && !c->inSequence) all.push_back(c);
  for (auto& c : all) c->Kill(complete);
  return static_cast<int>(all.size());
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (auto* list : {&running_, &added_})
    for (auto& c : *list)
      if (!c->killed && !c->inSequence) ++n;
  return n;
}

// ---------------- the calls on the current system ----------------

namespace tween {

// The system shares ownership, so the tween runs even if the handle is discarded. A negative or
// NaN duration becomes 0. Nothing is rendered before the next Tweens phase, which leaves the
// caller time to set options.
Tween Start(std::shared_ptr<tween_detail::Core> core, float duration) {
  TweenSystem* sys = TweenSystem::Current();
  if (!sys) {
    Log::Error("tween: no TweenSystem on this thread; the tween is dropped");
    return {};
  }
  core->duration = duration > 0 ? duration : 0;
  sys->Add(core);
  return Tween(std::move(core));
}

namespace {
// Without a system on this thread there is nothing to act on, and the count is 0.
template <class F>
int OnCurrent(F&& f) {
  TweenSystem* sys = TweenSystem::Current();
  return sys ? f(*sys) : 0;
}
}  // namespace

int Kill(const void* target, bool complete) {
  return OnCurrent([&](TweenSystem& s) { return s.KillTweensOf(target, complete); });
}
int Complete(const void* target) {
  return OnCurrent([&](TweenSystem& s) { return s.CompleteTweensOf(target); });
}
int Pause(const void* target) {
  return OnCurrent([&](TweenSystem& s) { return s.PauseTweensOf(target); });
}
int Play(const void* target) {
  return OnCurrent([&](TweenSystem& s) { return s.PlayTweensOf(target); });
}
bool IsTweening(const void* target) {
  TweenSystem* sys = TweenSystem::Current();
  return sys && sys->IsTweening(target);
}
int KillAll(bool complete) {
  return OnCurrent([&](TweenSystem& s) { return s.KillAll(complete); });
}

}  // namespace tween

}  // namespace engine
