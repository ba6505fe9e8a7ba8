#include "common/coin_anim.h"

#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace common {

ENGINE_REGISTER(CoinAnim, "common::CoinAnim") { t.Handler("ResetPos", &CoinAnim::ResetPos); }

void CoinAnim::ResetPos() {
  engine::Random& rnd = runtime()->random;
  for (engine::Transform* c : transform().children()) {
    int x = rnd.Range(-kSpread, kSpread);
    int y = rnd.Range(-kSpread, kSpread);
    c->anchoredPosition = {static_cast<float>(x), static_cast<float>(y)};
    c->MarkRectChanged();
  }
}

namespace {

// Where a child anchored in parent's rectangle sits when its anchored
// position is zero, in the parent's own space.
engine::Vec2 AnchorReference(const engine::Rect& parentRect, const engine::Transform& child) {
  float minX = parentRect.x + child.anchorMin.x * parentRect.w;
  float maxX = parentRect.x + child.anchorMax.x * parentRect.w;
  float minY = parentRect.y + child.anchorMin.y * parentRect.h;
  float maxY = parentRect.y + child.anchorMax.y * parentRect.h;
  return {minX + (maxX - minX) * child.pivot.x, minY + (maxY - minY) * child.pivot.y};
}

}  // namespace

void CoinAnim::PlayAnim(engine::Transform* rtTransform, std::function<void()> callback) {
  gameObject()->SetActive(true);
  // The target's centre in this object's own space: the space its coins are
  // laid out in.
  engine::Vec2 target{0, 0};
  auto self = engine::ui::LayoutOf(gameObject());
  auto dst = rtTransform ? engine::ui::LayoutOf(rtTransform->gameObject()) : std::nullopt;
  if (self && dst) {
    engine::Vec2 screen =
        dst->toScreen.Apply({dst->rect.x + dst->rect.w * 0.5f, dst->rect.y + dst->rect.h * 0.5f});
    if (auto inv = self->toScreen.Inverse()) target = inv->Apply(screen);
  } else if (rtTransform) {
    engine::Vec3 p = transform().InverseTransformPoint(rtTransform->position());
    target = {p.x, p.y};
  }
  const auto& coins = transform().children();
  auto done = std::make_shared<std::function<void()>>(std::move(callback));
  for (size_t i = 0; i < coins.size(); ++i) {
    engine::Transform* c = coins[i];
    engine::Vec2 to = target;
    if (self) to = target - AnchorReference(self->rect, *c);
    engine::GameObject* coin = c->gameObject();
    auto seq = engine::tween::NewSequence();
    seq.AppendInterval(static_cast<float>(i) * kStagger)
        .Append(engine::tween::AnchorPos(*c, to, kFlySeconds).SetEase(engine::Ease::OutQuad))
        .Append(engine::tween::PunchScale(*c, {0.3f, 0.3f, 0.3f}, kPunchSeconds, 1, 1.f));
    // On completion rather than as a callback placed at the very end: a
    // float rounding of the sequence's length can leave an end callback
    // unfired.
    bool last = i + 1 == coins.size();
    seq.OnComplete([ref = engine::Ref<engine::GameObject>(coin), done, last] {
      if (auto* g = ref.get()) g->SetActive(false);
      if (last && *done) (*done)();
    });
    seq.SetLink(gameObject());
  }
}

}  // namespace common
