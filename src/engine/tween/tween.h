#pragma once
// Tweens: values driven over time along an ease, run by the TweenSystem in the
// frame's tween phase.
//
//   engine::tween::Move(transform(), {0, 2, 0}, 0.5f)
//       .SetEase(engine::Ease::OutBack)
//       .SetDelay(0.1f)
//       .OnComplete([this] { Land(); });
//
//   auto seq = engine::tween::NewSequence();
//   seq.Append(engine::tween::Scale(t, 1.2f, 0.1f))
//       .Append(engine::tween::Scale(t, 1.0f, 0.1f))
//       .Join(engine::tween::To([&] { return img.alpha; }, [&](float a) { img.alpha = a; }, 0.f, 0.1f))
//       .AppendCallback([] { Log::Info("popped"); });
//
// Timing. A tween created during a frame first advances in the next tween
// phase that runs: one made in an Update hook (or before the frame) already
// moves in this frame's tween phase, by this frame's delta; one made in
// LateUpdate, in a tween callback or in the tween phase itself waits for the
// next frame's. Start values (and so relative ends) are read when the tween
// first advances past its delay, not when it is made. A tween finishes on the
// frame its elapsed time reaches its duration (within 10 microseconds, so
// sixty frames of 1/60 s finish a one-second tween).
//
// Lifetime. The system owns running tweens; a Tween handle only watches one
// and stays safe to call after the tween is gone (calls then do nothing).
// A tween of a transform is linked to its object; any tween can be linked
// with SetLink. A linked tween advances only while its object is active in the
// hierarchy (a component: active and enabled) and dies silently, with no
// callback and no further write, once the object or component is destroyed.
// Once a tween completes it is killed: OnComplete, then OnKill.
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType {
  Restart,      // every loop runs from the start again
  Yoyo,         // every other loop runs backwards
  Incremental,  // every loop goes on from where the last ended (values only)
};

class TweenSystem;

namespace tween_detail {

// One running tween or sequence. Positions are seconds from the end of the
// delay; loops < 0 repeat forever.
class Core {
 public:
  virtual ~Core() = default;

  // --- settings ---
  float duration = 0;
  float delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float overshoot = kBackOvershoot;
  bool relative = false;
  bool unscaled = false;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // --- target and link ---
  const void* target = nullptr;  // what KillTweensOf and friends match
  std::shared_ptr<LifeToken> life;  // set when linked
  GameObject* linkObject = nullptr;
  Component* linkComponent = nullptr;

  // --- state ---
  double elapsed = 0;  // delay included
  bool started = false;
  bool playing = true;
  bool killed = false;
  bool completed = false;
  bool inSequence = false;
  int completedLoops = 0;

  bool LinkAlive() const { return !life || life->alive; }
  bool LinkActive() const;
  // The length of all loops; infinite for endless loops.
  double FullDuration() const;
  float EaseAt(float frac) const { return Evaluate(ease, frac, overshoot); }

  // Advances a tween the system runs; true while it should be kept.
  bool Advance(double dt);
  // Shows the tween at pos, seconds after its delay (clamped to its span),
  // firing its callbacks when fire is set.
  void Render(double pos, bool fire);
  void Complete();
  void Kill(bool complete);
  // Gone without a word: the linked object died.
  void Drop() { killed = true; }
  // Lets go of the callbacks (and whatever they hold) of a dead tween, so a
  // callback that keeps its own handle does not keep it alive forever.
  // Only called where none of them can be running.
  virtual void Release() {
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
  }

 protected:
  // Reads the start values: the first time the tween runs past its delay.
  virtual void Setup() {}
  // Shows the tween at the time fraction frac of loop number loop (frac
  // already turned around for a backward yoyo loop, ease not yet applied).
  virtual void Apply(float frac, int loop) = 0;
  bool firing = true;  // whether the Render under way fires callbacks
  double localTime = 0;  // seconds into the loop shown, in the direction it plays

 private:
  double lastPos_ = -1;
};

// Mix(a, b, 1) is exactly b, so a tween lands on its end value.
template <class T>
inline T Mix(const T& a, const T& b, float e) {
  return e == 1 ? b : a + (b - a) * e;
}
template <>
inline int Mix<int>(const int& a, const int& b, float e) {
  return e == 1 ? b : static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * e));
}
template <>
inline Color Mix<Color>(const Color& a, const Color& b, float e) {
  if (e == 1) return b;
  return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
}
template <>
inline Quat Mix<Quat>(const Quat& a, const Quat& b, float e) {
  return e == 1 ? b : glm::slerp(a, b, e);
}

template <class T>
inline T Offset(const T& start, const T& by) {
  return start + by;
}
template <>
inline Color Offset<Color>(const Color& s, const Color& b) {
  return {s.r + b.r, s.g + b.g, s.b + b.b, s.a + b.a};
}
template <>
inline Quat Offset<Quat>(const Quat& s, const Quat& b) {
  return s * b;
}

template <class T>
concept Tweenable = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> ||
                    std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> || std::is_same_v<T, Color> ||
                    std::is_same_v<T, Quat>;

// A value read through a getter and written through a setter.
template <Tweenable T>
class ValueCore : public Core {
 public:
  std::function<T()> get;
  std::function<void(T)> set;
  T endArg{};
  T start{}, end{};

  void Release() override {
    Core::Release();
    get = nullptr;
    set = nullptr;
  }

 protected:
  void Setup() override {
    start = get();
    end = relative ? Offset(start, endArg) : endArg;
  }
  void Apply(float frac, int loop) override {
    float e = EaseAt(frac);
    // Incremental loops carry on past the end by whole laps.
    if constexpr (!std::is_same_v<T, Quat>)
      if (loopType == LoopType::Incremental) e += static_cast<float>(loop);
    set(Mix(start, end, e));
  }
};

class SequenceCore;

}  // namespace tween_detail

// The fluent calls shared by tweens and sequences; each returns the handle.
template <class Self>
class TweenApi {
 public:
  Self& SetEase(Ease e) { return Do([&](auto& c) { c.ease = e; }); }
  // overshoot: how far the back curves go past their ends (default 1.70158).
  Self& SetEase(Ease e, float overshoot) {
    return Do([&](auto& c) {
      c.ease = e;
      c.overshoot = overshoot;
    });
  }
  Self& SetDelay(float seconds) { return Do([&](auto& c) { c.delay = seconds < 0 ? 0 : seconds; }); }
  // count < 0 loops forever (not inside a sequence).
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    return Do([&](auto& c) {
      c.loops = count == 0 ? 1 : count;
      c.loopType = type;
    });
  }
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true) { return Do([&](auto& c) { c.relative = relative; }); }
  // Runs on real time, untouched by the time scale.
  Self& SetUpdate(bool unscaledTime) { return Do([&](auto& c) { c.unscaled = unscaledTime; }); }
  Self& SetTarget(const void* target) { return Do([&](auto& c) { c.target = target; }); }
  // Links the tween to an object or a component (see the top of this file);
  // the link becomes the target when there is none yet.
  Self& SetLink(GameObject* obj);
  Self& SetLink(Component* comp);

  Self& OnStart(std::function<void()> f) { return Do([&](auto& c) { c.onStart = std::move(f); }); }
  Self& OnUpdate(std::function<void()> f) { return Do([&](auto& c) { c.onUpdate = std::move(f); }); }
  Self& OnStepComplete(std::function<void()> f) {
    return Do([&](auto& c) { c.onStepComplete = std::move(f); });
  }
  Self& OnComplete(std::function<void()> f) { return Do([&](auto& c) { c.onComplete = std::move(f); }); }
  Self& OnKill(std::function<void()> f) { return Do([&](auto& c) { c.onKill = std::move(f); }); }

  // Kill(true) jumps to the end first (OnComplete, then OnKill); Kill() stops
  // it where it is (OnKill only).
  void Kill(bool complete = false) {
    if (c_) c_->Kill(complete);
  }
  // Jumps to the end, fires OnComplete and kills. Endless loops end their
  // current loop.
  void Complete() {
    if (c_) c_->Complete();
  }
  void Pause() {
    if (c_) c_->playing = false;
  }
  void Play() {
    if (c_) c_->playing = true;
  }
  void TogglePause() {
    if (c_) c_->playing = !c_->playing;
  }

  bool valid() const { return c_ != nullptr; }
  // Neither killed nor completed (a linked tween whose object died is not).
  bool IsActive() const { return c_ && !c_->killed; }
  bool IsPlaying() const { return IsActive() && c_->playing; }
  bool IsComplete() const { return c_ && c_->completed; }
  int CompletedLoops() const { return c_ ? c_->completedLoops : 0; }
  // One loop's length, or all loops' (infinite for endless loops).
  double Duration(bool includeLoops = false) const {
    return !c_ ? 0 : includeLoops ? c_->FullDuration() : c_->duration;
  }
  double Elapsed() const { return c_ ? c_->elapsed : 0; }

  const std::shared_ptr<tween_detail::Core>& core() const { return c_; }

 protected:
  TweenApi() = default;
  explicit TweenApi(std::shared_ptr<tween_detail::Core> c) : c_(std::move(c)) {}
  template <class F>
  Self& Do(F&& f) {
    if (c_) f(*c_);
    return static_cast<Self&>(*this);
  }
  std::shared_ptr<tween_detail::Core> c_;
};

class Tween : public TweenApi<Tween> {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<tween_detail::Core> c) : TweenApi(std::move(c)) {}
};

// Tweens and callbacks placed on one timeline. Build it before it first
// runs; tweens put in a sequence are run by it (their own SetUpdate, links
// and endless loops do not apply there). Position 0 is the end of the
// sequence's delay.
class Sequence : public TweenApi<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<tween_detail::SequenceCore> c);
  operator Tween() const { return Tween(c_); }

  // At the current end.
  Sequence& Append(const Tween& t);
  Sequence& Append(const Sequence& s) { return Append(Tween(s)); }
  // Alongside the last appended or inserted one.
  Sequence& Join(const Tween& t);
  Sequence& Join(const Sequence& s) { return Join(Tween(s)); }
  Sequence& Insert(float at, const Tween& t);
  Sequence& Insert(float at, const Sequence& s) { return Insert(at, Tween(s)); }
  Sequence& AppendInterval(float seconds);
  // Moves everything later by seconds.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> f);
  Sequence& InsertCallback(float at, std::function<void()> f);

 private:
  tween_detail::SequenceCore* seq() const;
};

// Runs every tween in the frame's tween phase. Make one per runtime (the app
// and tests do) and let it go before its runtime; the tween calls below use
// the last one made on this thread that is still alive.
class TweenSystem : public System {
 public:
  // Without a runtime: drive it by calling Tweens() yourself.
  TweenSystem();
  explicit TweenSystem(Runtime& runtime);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  static TweenSystem* Current();

  void Tweens(float dt, float unscaledDt) override;

  void Add(std::shared_ptr<tween_detail::Core> core);

  // Counted and acted on: tweens with this target (sequences included, not
  // the tweens inside them). Return how many were touched.
  int KillTweensOf(const void* target, bool complete = false);
  int CompleteTweensOf(const void* target);
  int PauseTweensOf(const void* target);
  int PlayTweensOf(const void* target);
  bool IsTweening(const void* target) const;
  int KillAll(bool complete = false);
  // Tweens not yet killed (paused ones too).
  int activeCount() const;

 private:
  template <class F>
  int ForTarget(const void* target, F&& f);

  Runtime* runtime_ = nullptr;
  TweenSystem* previous_ = nullptr;
  std::vector<std::shared_ptr<tween_detail::Core>> running_;
  std::vector<std::shared_ptr<tween_detail::Core>> added_;  // made since the phase began
};

namespace tween {

// Wraps a new core: fills in what every tween shares and hands it to the
// current system. An empty handle when there is no system.
Tween Start(std::shared_ptr<tween_detail::Core> core, float duration);

// Any value through a getter and a setter: float, int (rounded), Vec2, Vec3,
// Vec4, Color, Quat (shortest arc).
template <tween_detail::Tweenable T, class Get, class Set>
Tween To(Get&& get, Set&& set, T end, float duration) {
  // Else To(getFloat, set, 1, d) would quietly tween an int.
  static_assert(std::is_same_v<std::decay_t<std::invoke_result_t<Get&>>, T>,
                "tween::To: the end value must have the getter's type (1.f for a float)");
  auto c = std::make_shared<tween_detail::ValueCore<T>>();
  c->get = std::forward<Get>(get);
  c->set = std::forward<Set>(set);
  c->endArg = end;
  return Start(std::move(c), duration);
}
// Only the alpha of a colour; the rest is read fresh every frame, so a colour
// tween may run alongside.
Tween ToAlpha(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration);

// Transforms. The transform's object is the target and the link.
Tween Move(Transform& t, Vec3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);
Tween LocalMove(Transform& t, Vec3 to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
// Absolute rotations take the shortest way. Relative Euler rotations add the
// angles as given, so 360 turns all the way round; relative quaternion ones
// turn by the given rotation after the start.
Tween Rotate(Transform& t, Vec3 eulerDegrees, float duration);
Tween Rotate(Transform& t, Quat to, float duration);
Tween LocalRotate(Transform& t, Vec3 eulerDegrees, float duration);
Tween LocalRotate(Transform& t, Quat to, float duration);
Tween Scale(Transform& t, Vec3 to, float duration);
Tween Scale(Transform& t, float uniform, float duration);
Tween ScaleX(Transform& t, float to, float duration);
Tween ScaleY(Transform& t, float to, float duration);
Tween ScaleZ(Transform& t, float to, float duration);
// Rect transforms (UI).
Tween AnchorPos(Transform& t, Vec2 to, float duration);
Tween AnchorPosX(Transform& t, float to, float duration);
Tween AnchorPosY(Transform& t, float to, float duration);
Tween SizeDelta(Transform& t, Vec2 to, float duration);

// Punches: out by punch and back, swinging vibrato times past the start with
// a shrinking swing; elasticity (0..1) is how far each swing goes past the
// start on the way back. They end exactly where they began. Position and
// scale are local; rotation punches in local Euler degrees.
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1.f;
Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = kPunchVibrato,
                    float elasticity = kPunchElasticity);
Tween PunchRotation(Transform& t, Vec3 punchDegrees, float duration, int vibrato = kPunchVibrato,
                    float elasticity = kPunchElasticity);
Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = kPunchVibrato,
                 float elasticity = kPunchElasticity);
// Any Vec3 through a getter and a setter.
Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
            int vibrato = kPunchVibrato, float elasticity = kPunchElasticity);
// The punch offset at eased progress p (0..1), for the curve itself.
Vec3 PunchOffset(Vec3 punch, int vibrato, float elasticity, float p);

// Calls f after seconds (of scaled time unless SetUpdate(true)); link it to
// its host so it dies with it.
Tween DelayedCall(float seconds, std::function<void()> f);

Sequence NewSequence();

// On the current system; a transform's tweens have its object as target.
int Kill(const void* target, bool complete = false);
inline int Kill(const Transform* t, bool complete = false) { return Kill(t ? t->gameObject() : nullptr, complete); }
int Complete(const void* target);
int Pause(const void* target);
int Play(const void* target);
bool IsTweening(const void* target);
int KillAll(bool complete = false);

}  // namespace tween

template <class Self>
Self& TweenApi<Self>::SetLink(GameObject* obj) {
  return Do([&](auto& c) {
    if (!obj) return;
    c.life = obj->life();
    c.linkObject = obj;
    c.linkComponent = nullptr;
    if (!c.target) c.target = obj;
  });
}

template <class Self>
Self& TweenApi<Self>::SetLink(Component* comp) {
  return Do([&](auto& c) {
    if (!comp) return;
    c.life = comp->life();
    c.linkObject = nullptr;
    c.linkComponent = comp;
    if (!c.target) c.target = comp;
  });
}

}  // namespace engine
