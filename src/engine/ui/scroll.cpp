#include "engine/ui/scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

bool ScrollRect::Bounds(Vec2& minMove, Vec2& maxMove) const {
  GameObject* c = content.get();
  if (!c || c->transform().parent() != &transform()) return false;
  auto view = ui::LayoutOf(gameObject());
  if (!view) return false;
  Rect v = view->rect, r = c->transform().RectIn(v);
  Vec3 lp = c->transform().localPosition();
  r.x += lp.x;
  r.y += lp.y;
  // Content larger than the view slides between its edges; a smaller one
  // keeps to the top (or left).
  auto axis = [](float vMin, float vLen, float cMin, float cLen, bool keepHigh, float& lo, float& hi) {
    if (cLen > vLen) {
      lo = (vMin + vLen) - (cMin + cLen);  // content's end to the view's end
      hi = vMin - cMin;                    // content's start to the view's start
    } else {
      lo = hi = keepHigh ? (vMin + vLen) - (cMin + cLen) : vMin - cMin;
    }
  };
  axis(v.x, v.w, r.x, r.w, false, minMove.x, maxMove.x);
  axis(v.y, v.h, r.y, r.h, true, minMove.y, maxMove.y);
  return true;
}

void ScrollRect::MoveBy(Vec2 d) {
  Vec2 lo, hi;
  if (!Bounds(lo, hi)) return;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Content out of bounds (it was resized) comes back inside at the first move.
  Vec2 m{horizontal ? std::clamp(d.x, lo.x, hi.x) : 0.f, vertical ? std::clamp(d.y, lo.y, hi.y) : 0.f};
  if (m.x != d.x) velocity_.x = 0;
  if (m.y != d.y) velocity_.y = 0;
  if (m == Vec2{0, 0}) return;
  Transform& t = content->transform();
  t.anchoredPosition += m;
  t.MarkRectChanged();
}

void ScrollRect::OnPointerDown(const PointerEvent&) {
  velocity_ = {0, 0};
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  if (!e.dragging) return;
  auto view = ui::LayoutOf(gameObject());
  float k = view ? view->canvas->scale() : 1.f;
  if (k <= 0) return;
  Vec2 d = e.delta / k;
  MoveBy(d);
  float dt = runtime() ? runtime()->time.unscaledDeltaTime : 0.f;
  if (dt > 0) velocity_ = glm::mix(velocity_, d / dt, 0.5f);
}

void ScrollRect::Update() {
  if (dragging_ || !inertia) return;
  if (std::abs(velocity_.x) < 1 && std::abs(velocity_.y) < 1) {
    velocity_ = {0, 0};
    return;
  }
  float dt = runtime()->time.unscaledDeltaTime;
  MoveBy(velocity_ * dt);
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
}

Vec2 ScrollRect::normalizedPosition() const {
  Vec2 lo, hi;
  if (!Bounds(lo, hi)) return {0, 0};
  // lo and hi are the moves that align the content's far and near edges with
  // the view's: at the top of a list lo.y is 0, at its bottom hi.y is.
  auto n = [](float lo, float hi, bool fromHigh) {
    float span = hi - lo;
    if (span <= 0) return 0.f;
    return fromHigh ? Clamp01(hi / span) : Clamp01(-lo / span);
  };
  return {n(lo.x, hi.x, true), n(lo.y, hi.y, false)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  Vec2 lo, hi;
  if (!Bounds(lo, hi)) return;
  Vec2 span = hi - lo;
  // Moving by d turns lo, hi into lo - d, hi - d; solve for the wanted share.
  Vec2 d{hi.x - Clamp01(p.x) * span.x, lo.y + Clamp01(p.y) * span.y};
  StopMovement();
  MoveBy(d);
}

ENGINE_REGISTER(ScrollRect, "ScrollRect") {
  t.Field("content", &ScrollRect::content)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace engine
