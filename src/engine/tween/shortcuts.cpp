// The ready-made tweens: transforms, punches, alpha, delayed calls.
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/tween/tween.h"

namespace engine {

namespace tween_detail {
namespace {

// Turns a transform in world or local space. A relative Euler turn interpolates the angles
// themselves, so a full turn is shown even though its start and end are the same orientation. The
// other cases fix two quaternions in Setup and mix between them.
class RotateCore : public Core {
 public:
  Transform* t = nullptr;
  bool world = true;
  bool euler = true;
  // The target angles, or the angles to add when relative is set; quatArg has the same double role
  // for quaternions.
  Vec3 eulerArg{0};
  Quat quatArg{1, 0, 0, 0};

 protected:
  Quat Get() const { return world ? t->rotation() : t->localRotation(); }
  void Put(const Quat& q) {
    if (world)
      t->SetRotation(q);
    else
      t->SetLocalRotation(q);
  }
  // Runs at the first render, not at creation, so the start is the rotation held once any delay
  // has passed. A relative quaternion is multiplied on the right, which applies it in the start's
  // own axes.
  void Setup() override {
    start_ = Get();
    if (relative && euler)
      startEuler_ = ToEuler(start_);
    else
      end_ = relative ? start_ * quatArg : (euler ? Euler(eulerArg) : quatArg);
  }
  void Apply(float frac, int loop) override {
    float e = EaseAt(frac);
    if (relative && euler) {
      // Each loop already passed adds one whole eulerArg: in loop 2, at eased progress 0.5, e is
      // 2.5.
      if (loopType == LoopType::Incremental) e += static_cast<float>(loop);
      Put(Euler(startEuler_ + eulerArg * e));
    } else {
      Put(Mix(start_, end_, e));
    }
  }

 private:
  Quat start_{1, 0, 0, 0}, end_{1, 0, 0, 0};
  Vec3 startEuler_{0};
};

// Shared timing for punches. Subclasses read the resting value once in Capture, and Put writes
// that value combined with the offset. Offsets therefore do not pile up from frame to frame.
class PunchCore : public Core {
 public:
  Vec3 punch{0};
  int vibrato = tween::kPunchVibrato;
  float elasticity = tween::kPunchElasticity;

 protected:
  virtual void Capture() = 0;
  virtual void Put(const Vec3& offset) = 0;
  void Setup() override { Capture(); }
  void Apply(float frac, int) override {
    // Exactly the start at either end, whatever the ease makes of it.
    Vec3 o = frac <= 0 || frac >= 1 ? Vec3{0} : tween::PunchOffset(punch, vibrato, elasticity, EaseAt(frac));
    Put(o);
  }
};

// Other changes made to the same value during the punch are overwritten, because each write is the
// captured start plus the offset.
class ValuePunchCore : public PunchCore {
 public:
  std::function<Vec3()> get;
  std::function<void(Vec3)> set;

 protected:
  void Capture() override { start_ = get(); }
  void Put(const Vec3& o) override { set(start_ + o); }

 private:
  Vec3 start_{0};
};

class RotationPunchCore : public PunchCore {
 public:
  Transform* t = nullptr;

 protected:
  void Capture() override { start_ = t->localRotation(); }
  // A zero offset writes the captured quaternion itself, so the rest pose returns exactly, without
  // rounding from a product.
  void Put(const Vec3& o) override { t->SetLocalRotation(o == Vec3{0} ? start_ : start_ * Euler(o)); }

 private:
  Quat start_{1, 0, 0, 0};
};

// A clock with nothing to show: delayed calls.
class WaitCore : public Core {
 protected:
  void Apply(float, int) override {}
};

}  // namespace
}  // namespace tween_detail

namespace tween {

namespace {

using tween_detail::Core;
using tween_detail::ValueCore;

// Ties the tween to the transform's game object. The life link is what guards the raw Transform
// pointers held by the cores and lambdas, since Render checks LinkAlive before it reads or writes
// a value. The target is the GameObject, so calls such as Kill or Pause by target need that
// pointer, not the transform's. A destroyed object gives an empty handle.
Tween OnTransform(Transform& t, std::shared_ptr<Core> c, float duration) {
  GameObject* obj = t.gameObject();
  if (obj->destroyed()) return {};  // would die at once anyway
  c->life = obj->life();
  c->linkObject = obj;
  c->target = obj;
  return Start(std::move(c), duration);
}

template <class T, class G, class S>
Tween TransformValue(Transform& t, G get, S set, T end, float duration) {
  auto c = std::make_shared<ValueCore<T>>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->endArg = end;
  return OnTransform(t, std::move(c), duration);
}

// One component of a Vec3 property; the others are read fresh each time so
// tweens of different axes can run together.
template <class Get, class Set>
Tween Axis(Transform& t, int axis, Get get, Set set, float to, float duration) {
  // The getter and setter are member function pointers, so one template serves position,
  // localPosition and localScale; axis 0, 1 and 2 stand for x, y and z.
  Transform* p = &t;
  return TransformValue<float>(
      t, [p, axis, get] { return (p->*get)()[axis]; },
      [p, axis, get, set](float x) {
        auto v = (p->*get)();
        v[axis] = x;
        (p->*set)(v);
      },
      to, duration);
}

// The euler flag decides whether e or q counts; callers fill the other with zero angles or the
// identity.
Tween RotateImpl(Transform& t, bool world, bool euler, Vec3 e, Quat q, float duration) {
  auto c = std::make_shared<tween_detail::RotateCore>();
  c->t = &t;
  c->world = world;
  c->euler = euler;
  c->eulerArg = e;
  c->quatArg = q;
  return OnTransform(t, std::move(c), duration);
}

// The rect tweens write anchoredPosition and sizeDelta as plain fields, so each setter must call
// this after its write to mark the rect as changed.
void SetRect(Transform* p) { p->MarkRectChanged(); }

}  // namespace

// The colour is read again before each write, so changes that others make to red, green or blue
// during the tween survive. Both callbacks are therefore used for the whole run and must stay
// valid that long.
Tween ToAlpha(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration) {
  return To(
      [get] { return get().a; },
      [get, set](float a) {
        Color c = get();
        c.a = a;
        set(c);
      },
      alpha, duration);
}

Tween Move(Transform& t, Vec3 to, float duration) {
  Transform* p = &t;
  return TransformValue<Vec3>(
      t, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, duration);
}
Tween MoveX(Transform& t, float to, float d) { return Axis(t, 0, &Transform::position, &Transform::SetPosition, to, d); }
Tween MoveY(Transform& t, float to, float d) { return Axis(t, 1, &Transform::position, &Transform::SetPosition, to, d); }
Tween MoveZ(Transform& t, float to, float d) { return Axis(t, 2, &Transform::position, &Transform::SetPosition, to, d); }

Tween LocalMove(Transform& t, Vec3 to, float duration) {
  Transform* p = &t;
  return TransformValue<Vec3>(
      t, [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, to, duration);
}
Tween LocalMoveX(Transform& t, float to, float d) {
  return Axis(t, 0, &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}
Tween LocalMoveY(Transform& t, float to, float d) {
  return Axis(t, 1, &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}
Tween LocalMoveZ(Transform& t, float to, float d) {
  return Axis(t, 2, &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}

Tween Rotate(Transform& t, Vec3 e, float d) { return RotateImpl(t, true, true, e, Quat{1, 0, 0, 0}, d); }
Tween Rotate(Transform& t, Quat q, float d) { return RotateImpl(t, true, false, Vec3{0}, q, d); }
Tween LocalRotate(Transform& t, Vec3 e, float d) { return RotateImpl(t, false, true, e, Quat{1, 0, 0, 0}, d); }
Tween LocalRotate(Transform& t, Quat q, float d) { return RotateImpl(t, false, false, Vec3{0}, q, d); }

Tween Scale(Transform& t, Vec3 to, float duration) {
  Transform* p = &t;
  return TransformValue<Vec3>(
      t, [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, to, duration);
}
Tween Scale(Transform& t, float uniform, float duration) { return Scale(t, Vec3{uniform}, duration); }
Tween ScaleX(Transform& t, float to, float d) { return Axis(t, 0, &Transform::localScale, &Transform::SetLocalScale, to, d); }
Tween ScaleY(Transform& t, float to, float d) { return Axis(t, 1, &Transform::localScale, &Transform::SetLocalScale, to, d); }
Tween ScaleZ(Transform& t, float to, float d) { return Axis(t, 2, &Transform::localScale, &Transform::SetLocalScale, to, d); }

Tween AnchorPos(Transform& t, Vec2 to, float duration) {
  Transform* p = &t;
  return TransformValue<Vec2>(
      t, [p] { return p->anchoredPosition; },
      [p](Vec2 v) {
        p->anchoredPosition = v;
        SetRect(p);
      },
      to, duration);
}
// Writes x alone, so it can run beside AnchorPosY. AnchorPos writes both components and would
// overwrite either one.
Tween AnchorPosX(Transform& t, float to, float duration) {
  Transform* p = &t;
  return TransformValue<float>(
      t, [p] { return p->anchoredPosition.x; },
      [p](float x) {
        p->anchoredPosition.x = x;
        SetRect(p);
      },
      to, duration);
}
Tween AnchorPosY(Transform& t, float to, float duration) {
  Transform* p = &t;
  return TransformValue<float>(
      t, [p] { return p->anchoredPosition.y; },
      [p](float y) {
        p->anchoredPosition.y = y;
        SetRect(p);
      },
      to, duration);
}
Tween SizeDelta(Transform& t, Vec2 to, float duration) {
  Transform* p = &t;
  return TransformValue<Vec2>(
      t, [p] { return p->sizeDelta; },
      [p](Vec2 v) {
        p->sizeDelta = v;
        SetRect(p);
      },
      to, duration);
}

// With vibrato 3 and elasticity 0.5 there are 4 segments, and the points are 0, 1, -1/3, 1/3 and 0
// times the punch. At p = 0.125, x is 0.5, halfway along the first segment, so the result is half
// the punch; at p = 0.25 it is the full punch.
Vec3 PunchOffset(Vec3 punch, int vibrato, float elasticity, float p) {
  // Written as a negated test so that NaN also gives no offset.
  if (!(p > 0) || p >= 1) return Vec3{0};
  elasticity = std::clamp(elasticity, 0.f, 1.f);
  // Points out, back past the start, out again... shrinking to nothing at
  // the last one; the way between two points is a half cosine, so the swing
  // slows at each turn.
  const int segments = std::max(vibrato, 1) + 1;
  // Segments is at least 2, because a vibrato below 1 counts as 1, so the division by segments - 1
  // cannot be by zero. Elasticity scales only the even points, the swings back past the start; at
  // 0 the value returns to the start without crossing it.
  auto point = [&](int k) -> float {
    if (k <= 0 || k >= segments) return 0;
    float amp = static_cast<float>(segments - k) / static_cast<float>(segments - 1);
    return (k & 1) ? amp : -amp * elasticity;
  };
  float x = p * static_cast<float>(segments);
  // For p just below 1 the product can round up to segments; the cap keeps i + 1 on the last
  // point.
  int i = std::min(static_cast<int>(x), segments - 1);
  float f = x - static_cast<float>(i);
  float s = (1 - std::cos(f * 3.14159265358979f)) / 2;
  float a = point(i), b = point(i + 1);
  return punch * (a + (b - a) * s);
}

// Goes straight to Start without a link to an object, so get and set must stay valid for as long
// as the tween can run.
Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration, int vibrato,
            float elasticity) {
  auto c = std::make_shared<tween_detail::ValuePunchCore>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->punch = punch;
  c->vibrato = vibrato;
  c->elasticity = elasticity;
  return Start(std::move(c), duration);
}

// The offset is added to the local position, so the punch is measured in the parent's space.
Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  auto c = std::make_shared<tween_detail::ValuePunchCore>();
  c->get = [p] { return p->localPosition(); };
  c->set = [p](Vec3 v) { p->SetLocalPosition(v); };
  c->punch = punch;
  c->vibrato = vibrato;
  c->elasticity = elasticity;
  return OnTransform(t, std::move(c), duration);
}

Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  auto c = std::make_shared<tween_detail::ValuePunchCore>();
  c->get = [p] { return p->localScale(); };
  c->set = [p](Vec3 v) { p->SetLocalScale(v); };
  c->punch = punch;
  c->vibrato = vibrato;
  c->elasticity = elasticity;
  return OnTransform(t, std::move(c), duration);
}

// Needs its own core because the offset is a set of Euler angles multiplied onto the start
// rotation, not a vector that can be added.
Tween PunchRotation(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  auto c = std::make_shared<tween_detail::RotationPunchCore>();
  c->t = &t;
  c->punch = punch;
  c->vibrato = vibrato;
  c->elasticity = elasticity;
  return OnTransform(t, std::move(c), duration);
}

// The wait is the tween's duration and f is its onComplete. Even with 0 seconds, f runs in a later
// Tweens phase, not inside this call. Killing the tween without completing it drops f, while
// completing it early runs f at once. Without a current TweenSystem f is not called.
Tween DelayedCall(float seconds, std::function<void()> f) {
  auto c = std::make_shared<tween_detail::WaitCore>();
  c->onComplete = std::move(f);
  c->ease = Ease::Linear;
  return Start(std::move(c), seconds);
}

}  // namespace tween

}  // namespace engine
