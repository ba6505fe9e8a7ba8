#include "common/hint_service.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/autoplay_driver.h"
#include "common/my_android.h"
#include "common/my_log.h"
#include "common/toast_mgr.h"
#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace common {

bool WaitsForJobs(const engine::Component* game) {
  const engine::Runtime* rt = game ? game->runtime() : nullptr;
  return rt && rt->clock.fixed();
}

void LogHintUnknown(const char* game, size_t played, size_t recorded) {
  MyLog::Info(std::string(game) + ": hint: the search ran out of its budget and the player is off the recorded line (" +
              std::to_string(played) + " moves played, " + std::to_string(recorded) + " recorded)");
}

const std::vector<std::string>& RecordedSolutions(const std::string& manifestPath, int maxLevel) {
  static std::map<std::string, std::vector<std::string>> read;
  auto it = read.find(manifestPath);
  if (it != read.end()) return it->second;
  std::vector<nlohmann::json> manifest;
  std::string err;
  if (!ReadManifest(manifestPath, maxLevel, manifest, err)) MyLog::Warn("hint: " + err);
  return read[manifestPath] = ManifestTexts(manifest, "solution");
}

void ToastHint(const char* text) {
  MyLog::Warn(std::string("toast: ") + text);
  if (ToastMgr::instance) ToastMgr::instance->Tip(text);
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

std::optional<engine::Vec2> WorldToWindow(engine::Vec3 world) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return std::nullopt;
  engine::Vec3 s = cam->WorldToScreenPoint(world);
  if (s.z <= 0) return std::nullopt;
  return engine::Vec2(s.x, s.y);
}

void HideHintArrow(engine::Transform* parent) {
  if (!parent) return;
  std::vector<engine::GameObject*> arrows;
  for (engine::Transform* ch : parent->children())
    if (ch->gameObject()->name == "HintArrow") arrows.push_back(ch->gameObject());
  for (engine::GameObject* g : arrows) {
    StopPulse(g->transform());
    g->runtime()->Destroy(g);
  }
}

engine::GameObject* ShowHintArrow(engine::Transform* parent, engine::Vec2 screen, MoveDir d) {
  if (!parent) return nullptr;
  HideHintArrow(parent);  // a new hint replaces the one still shown
  auto layout = engine::ui::LayoutOf(parent->gameObject());
  auto local = engine::ui::ScreenToLocal(parent->gameObject(), screen);
  engine::Runtime* rt = parent->gameObject()->runtime();
  if (!layout || !local || !rt) return nullptr;
  constexpr float kAway = 110;  // design pixels from the piece, the way it will go
  engine::Vec2 way = d == MoveDir::Left ? engine::Vec2{-1, 0}
                     : d == MoveDir::Right ? engine::Vec2{1, 0}
                     : d == MoveDir::Down ? engine::Vec2{0, -1}
                                          : engine::Vec2{0, 1};
  engine::GameObject* o = rt->CreateObject("HintArrow", parent);
  o->SetLayer(parent->gameObject()->layer());
  engine::Transform& t = o->transform();
  t.isRect = true;
  t.anchorMin = t.anchorMax = {0, 0};
  t.sizeDelta = {120, 120};
  t.anchoredPosition = *local + way * kAway - engine::Vec2{layout->rect.x, layout->rect.y};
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

std::vector<MoveDir> RecordedSwipes(const std::string& manifestPath, int maxLevel, int realLevel) {
  const auto& lines = RecordedSolutions(manifestPath, maxLevel);
  std::vector<MoveDir> moves;
  if (realLevel >= 0 && realLevel < static_cast<int>(lines.size()) && !LettersToMoves(lines[realLevel], moves))
    moves.clear();
  return moves;
}

void PollSwipeHint(HintTracker<MoveDir>& tracker, bool settled, engine::Transform* parent,
                   const engine::Transform* piece, std::string& shown, int& count) {
  auto h = tracker.Poll(settled);
  if (!h) return;
  ++count;
  shown = ShowSwipeHint(*h, parent, piece ? WorldToWindow(piece->position()) : std::nullopt);
}

std::string ShowSwipeHint(const Hint<MoveDir>& h, engine::Transform* parent, std::optional<engine::Vec2> piece) {
  if (h.verdict == HintVerdict::NoWin) {
    ToastHint(kNoWinReset);
    return "nowin";
  }
  if (h.verdict != HintVerdict::Move) return "";
  std::string name = ToString(h.move);
  MyLog::Info(std::string("hint: ") + name + (h.fromManifest ? " (the recorded line)" : ""));
  if (!piece || !ShowHintArrow(parent, *piece, h.move)) MyLog::Warn("hint: no place on the screen for the arrow");
  return name;
}

}  // namespace common
