#include "common/hint_service.h"

#include <algorithm>
#include <unordered_map>

#include "common/my_android.h"
#include "common/my_log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace common {

void LogHintUnknown(const char* game, size_t played, size_t recorded) {
  MyLog::Info(std::string(game) + ": hint: the search ran out of its budget and the player is off the recorded line (" +
              std::to_string(played) + " moves played, " + std::to_string(recorded) + " recorded)");
}

void RequestHintVideo(engine::Component* host, std::function<void()> watched) {
  engine::Ref<engine::Component> self(host);
  MyAndroid::PlayVideoAd(kHintVideo, [self, watched = std::move(watched)] {
    if (!self.get()) return;
    MyAndroid::Report(kHintVideo);
    watched();
  });
}

namespace {
constexpr float kBeat = 0.25f;  // half a pulse
// Where a pulse began, per transform, so a pulse cut short ends at the right scale.
std::unordered_map<const engine::Transform*, engine::Vec3>& PulseBase() {
  static std::unordered_map<const engine::Transform*, engine::Vec3> base;
  return base;
}
}  // namespace

void Pulse(engine::Transform& t, float seconds, float peak) {
  StopPulse(t);
  engine::Vec3 base = t.localScale();
  PulseBase()[&t] = base;
  int loops = seconds < 0 ? -1 : std::max(1, static_cast<int>(seconds / (2 * kBeat) + 0.5f));
  const engine::Transform* key = &t;
  auto seq = engine::tween::NewSequence();
  seq.Append(engine::tween::Scale(t, base * peak, kBeat))
      .Append(engine::tween::Scale(t, base, kBeat))
      .SetLoops(loops)
      .SetLink(t.gameObject())
      .OnComplete([key] { PulseBase().erase(key); });
}

void StopPulse(engine::Transform& t) {
  engine::tween::Kill(&t);
  auto it = PulseBase().find(&t);
  if (it == PulseBase().end()) return;
  t.SetLocalScale(it->second);
  PulseBase().erase(it);
}

engine::GameObject* ShowHintArrow(engine::Transform* canvas, engine::Vec2 pos, MoveDir d) {
  if (!canvas) return nullptr;
  engine::Runtime* rt = canvas->gameObject()->runtime();
  if (!rt) return nullptr;
  engine::GameObject* o = rt->CreateObject("HintArrow", canvas);
  o->SetLayer(canvas->gameObject()->layer());
  engine::Transform& t = o->transform();
  t.isRect = true;
  t.anchorMin = t.anchorMax = {0.5f, 0.5f};
  t.sizeDelta = {120, 120};
  t.anchoredPosition = pos;
  // The glyph points up; a swipe's way is turned from it.
  float angle = d == MoveDir::Left ? 90.f : d == MoveDir::Down ? 180.f : d == MoveDir::Right ? -90.f : 0.f;
  t.SetLocalEulerAngles({0, 0, angle});
  t.MarkRectChanged();
  auto* img = o->AddComponent<engine::UiImage>();
  img->sprite.key = "glyph_arrow";
  std::string err;
  img->sprite.asset = std::static_pointer_cast<engine::Sprite>(
      engine::AssetResolvers::Resolve(engine::AssetTraits<engine::Sprite>::Name(), img->sprite.key, err));
  if (!img->sprite.asset) MyLog::Warn("hint arrow: " + err);
  img->color = {1.f, 0.85f, 0.2f, 1};
  img->raycastTarget = false;
  Pulse(t, kHintSeconds, 1.25f);
  engine::Ref<engine::GameObject> self(o);
  engine::tween::DelayedCall(kHintSeconds, [self] {
    if (engine::GameObject* g = self.get()) g->runtime()->Destroy(g);
  }).SetLink(o);
  return o;
}

}  // namespace common
