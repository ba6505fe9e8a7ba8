#include "engine/tween/sequence.h"

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace engine {

namespace tween_detail {

bool SequenceCore::CanEdit(const char* what) const {
  if (started || elapsed > 0 || killed) {
    Log::Warn(std::string("tween: Sequence::") + what + " after the sequence ran; ignored");
    return false;
  }
  return true;
}

bool SequenceCore::Adopt(const std::shared_ptr<Core>& t, const char* what) {
  if (!CanEdit(what)) return false;
  if (!t) return false;  // a tween that could not be made was already reported
  if (t.get() == this || t->inSequence || t->started || t->elapsed > 0 || t->killed) {
    Log::Warn(std::string("tween: Sequence::") + what +
              " takes only a fresh tween (not running, not in a sequence, not this one); ignored");
    return false;
  }
  if (t->loops < 0) {
    Log::Warn(std::string("tween: Sequence::") + what + ": endless loops inside a sequence run once");
    t->loops = 1;
  }
  t->inSequence = true;
  return true;
}

void SequenceCore::Place(std::shared_ptr<Core> t, double at) {
  double end = at + t->delay + t->FullDuration();
  items.push_back({std::move(t), nullptr, at});
  lastPlaced = at;
  length = std::max(length, end);
  duration = static_cast<float>(length);
}

void SequenceCore::Release() {
  Core::Release();
  for (Item& it : items)
    if (it.tween) it.tween->Release();
  items.clear();
}

void SequenceCore::Setup() {
  // Children may have been given loops or delays after they were placed.
  for (const Item& it : items)
    if (it.tween) length = std::max(length, it.at + it.tween->delay + it.tween->FullDuration());
  duration = static_cast<float>(length);
}

void SequenceCore::Apply(float frac, int loop) {
  // Linear timelines keep the exact time, so children meet their seams.
  double target = ease == Ease::Linear ? localTime : static_cast<double>(EaseAt(frac)) * duration;
  // The end is the exact length: the float duration may round below it, and
  // a callback appended at the very end must still be crossed.
  if (frac >= 1.f || target >= duration) target = std::max(target, length);
  if (loop > loop_) {
    // Finish each loop passed over, so its callbacks fire and its tweens
    // land, then start the next one where the loop type says.
    // After a long stall only the last two matter: earlier ones are gone.
    for (int l = std::max(loop_, loop - 2); l < loop && !killed; ++l) {
      bool backward = loopType == LoopType::Yoyo && (l & 1);
      MoveTo(backward ? 0 : duration, firing);
      if (loopType != LoopType::Yoyo && !killed) MoveTo(0, false);
    }
  }
  loop_ = loop;
  if (!killed) MoveTo(target, firing);
}

void SequenceCore::MoveTo(double p, bool fire) {
  const bool forward = p >= head_;
  const double from = head_;
  // A silent rewind to the start (a restart, or a parent rewinding us) puts
  // the callbacks at 0 ahead again.
  head_ = !fire && p <= 0 ? -1 : p;
  // Forward, earlier children go first so later ones win where they share a
  // property; backward, the reverse.
  const size_t n = items.size();
  for (size_t k = 0; k < n && !killed; ++k) {
    Item& it = items[forward ? k : n - 1 - k];
    if (it.callback) {
      bool crossed = forward ? (from < it.at && it.at <= p) : (p <= it.at && it.at < from);
      if (fire && crossed) it.callback();
    } else if (it.tween && !it.tween->killed) {
      it.tween->Render(p - it.at - it.tween->delay, fire);
    }
  }
}

}  // namespace tween_detail

// ---------------- Sequence ----------------

Sequence::Sequence(std::shared_ptr<tween_detail::SequenceCore> c) : TweenApi(std::move(c)) {}

tween_detail::SequenceCore* Sequence::seq() const {
  return static_cast<tween_detail::SequenceCore*>(c_.get());
}

Sequence& Sequence::Append(const Tween& t) {
  if (auto* s = seq(); s && s->Adopt(t.core(), "Append")) s->Place(t.core(), s->length);
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (auto* s = seq(); s && s->Adopt(t.core(), "Join")) s->Place(t.core(), s->lastPlaced);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  if (auto* s = seq(); s && s->Adopt(t.core(), "Insert")) s->Place(t.core(), std::max(at, 0.f));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq(); s && s->CanEdit("AppendInterval")) {
    s->length += std::max(seconds, 0.f);
    s->duration = static_cast<float>(s->length);
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq(); s && s->CanEdit("PrependInterval")) {
    double d = std::max(seconds, 0.f);
    for (auto& it : s->items) it.at += d;
    s->lastPlaced += d;
    s->length += d;
    s->duration = static_cast<float>(s->length);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> f) {
  if (auto* s = seq(); s && f && s->CanEdit("AppendCallback")) s->items.push_back({nullptr, std::move(f), s->length});
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
  if (auto* s = seq(); s && f && s->CanEdit("InsertCallback")) {
    double t = std::max(at, 0.f);
    s->items.push_back({nullptr, std::move(f), t});
    s->length = std::max(s->length, t);
    s->duration = static_cast<float>(s->length);
  }
  return *this;
}

namespace tween {

Sequence NewSequence() {
  auto c = std::make_shared<tween_detail::SequenceCore>();
  c->ease = Ease::Linear;
  Tween t = Start(c, 0);
  if (!t.valid()) return {};
  return Sequence(std::move(c));
}

}  // namespace tween

}  // namespace engine
