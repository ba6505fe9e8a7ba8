#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

// ---- codecs ----

Json Codec<AnimControllerRef>::Write(const AnimControllerRef& r) {
  if (!r.key.empty()) return Json(r.key);
  if (r.inlineDoc && !r.inlineDoc->is_null()) return *r.inlineDoc;
  return Json(nullptr);
}

bool Codec<AnimControllerRef>::Read(AnimControllerRef& r, const Json& j, BindContext& ctx) {
  r = {};
  if (j.is_null()) return true;
  if (j.is_string()) {
    r.key = j.get<std::string>();
    std::string err;
    r.controller = std::static_pointer_cast<const AnimController>(AssetResolvers::Resolve("animation", r.key, err));
    if (!r.controller) {
      ctx.Error("cannot load animation \"" + r.key + "\": " + err);
      return false;
    }
    return true;
  }
  if (j.is_object()) {
    // Parsed once per template node; the instances share the result.
    struct Parsed {
      Json doc;
      std::shared_ptr<const AnimController> controller;
    };
    if (ctx.memo)
      if (auto it = ctx.memo->find(&j); it != ctx.memo->end()) {
        auto p = std::static_pointer_cast<const Parsed>(it->second);
        r.inlineDoc = std::shared_ptr<const Json>(p, &p->doc);
        r.controller = p->controller;
        return true;
      }
    auto p = std::make_shared<Parsed>();
    p->doc = j;
    p->controller = ParseAnimController(j, ctx.file, ctx.jsonPath, ctx.errors);
    if (!p->controller) return false;
    r.inlineDoc = std::shared_ptr<const Json>(p, &p->doc);
    r.controller = p->controller;
    if (ctx.memo) (*ctx.memo)[&j] = p;
    return true;
  }
  ctx.Error("expected an animation (a key, or a controller or clip object), found " + JsonKind(j));
  return false;
}

Json Codec<AnimEventHook>::Write(const AnimEventHook& h) {
  return Json{{"name", h.name}, {"on", Codec<Event>::Write(h.on)}};
}

bool Codec<AnimEventHook>::Read(AnimEventHook& h, const Json& j, BindContext& ctx) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("on")) {
    ctx.Error("an animation event hook is {\"name\": text, \"on\": [bindings]}");
    return false;
  }
  h.name = j["name"].get<std::string>();
  // The path is extended while the bindings are read, so that their errors name the right place,
  // and is put back for the caller's next value.
  std::string saved = ctx.jsonPath;
  ctx.jsonPath += ".on";
  bool ok = Codec<Event>::Read(h.on, j["on"], ctx);
  ctx.jsonPath = saved;
  return ok;
}

// ---- the animator ----

ENGINE_REGISTER(Animator, "Animator") {
  t.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("events", &Animator::events)
      .Field("onStateEnter", &Animator::onStateEnter)
      .Field("onStateExit", &Animator::onStateExit)
      .Property("state", &Animator::currentStateName)
      .Property("normalizedTime", &Animator::normalizedTime)
      .Property("inTransition", &Animator::inTransition)
      .Handler("Play", &Animator::PlayState)
      .Handler("SetTrigger", &Animator::SetTriggerNamed);
}

namespace {
std::vector<Animator*>& Registry() {
  // A static inside the function is built on first use, so the list exists before the first
  // animator adds itself, whatever the order of static initialisation.
  static std::vector<Animator*> all;
  return all;
}

// The quaternion constructor takes w first, while the Vec4 form keeps it last.
Quat ToQuat(const Vec4& v) { return glm::normalize(Quat(v.w, v.x, v.y, v.z)); }
Vec4 FromQuat(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
}  // namespace

Animator::Animator() { Registry().push_back(this); }

Animator::~Animator() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Animator*>& Animator::All() { return Registry(); }

// Drops everything that belongs to the old controller: bindings are keyed by its clips, and
// playbacks and parameters are indexes into its lists. The state that was playing gets no exit
// hook, but if the animator is active the new default state is entered at once and gets its enter
// hook.
void Animator::SetController(std::shared_ptr<const AnimController> c) {
  controller = {};
  controller.controller = std::move(c);
  bindings_.clear();
  fadeFrom_.clear();
  cur_ = {};
  next_ = {};
  fading_ = false;
  params_.clear();
  if (gameObject() && isActiveAndEnabled()) EnsureStarted();
}

void Animator::OnEnable() { EnsureStarted(); }

// May be called again at no cost: parameters are refilled only when their number differs from the
// controller's, and the default state is entered only while there is no current state. An animator
// that is disabled and enabled again therefore goes on from where it stopped.
void Animator::EnsureStarted() {
  const AnimController* c = controllerData();
  if (!c || c->states.empty()) return;
  if (params_.size() != c->params.size()) {
    params_.clear();
    for (const auto& p : c->params) params_.push_back(p.defaultValue);
  }
  if (cur_.state < 0) Enter(c->defaultState, 0);
}

const AnimStateDef* Animator::Def(int state) const {
  const AnimController* c = controllerData();
  if (!c || state < 0 || state >= static_cast<int>(c->states.size())) return nullptr;
  return &c->states[state];
}

AnimStateInfo Animator::Info(const Playback& p) const {
  AnimStateInfo info;
  const AnimStateDef* d = Def(p.state);
  if (!d) return info;
  info.index = p.state;
  info.name = d->name;
  info.fullName = d->fullName;
  info.length = d->clip ? d->clip->length : 0;
  info.loop = d->clip && d->clip->wrap == AnimWrap::Loop;
  // Not wrapped for loops: 3 s into a looping 2 s clip gives 1.5. A state without length reports
  // 1, so an exit time of 1 or less counts as reached at once.
  info.normalizedTime = info.length > 0 ? p.time / info.length : 1.f;
  return info;
}

AnimStateInfo Animator::currentState() const { return Info(cur_); }
AnimStateInfo Animator::nextState() const { return fading_ ? Info(next_) : AnimStateInfo{}; }

bool Animator::HasState(std::string_view name) const {
  const AnimController* c = controllerData();
  return c && c->FindState(name) >= 0;
}

int Animator::Resolve(std::string_view name, const char* what) const {
  const AnimController* c = controllerData();
  int s = c ? c->FindState(name) : -1;
  if (s < 0)
    Log::Error(std::string("animator on ") + (gameObject() ? PathOf(gameObject()) : "?") + ": " + what +
               ": no state \"" + std::string(name) + "\"" + (c ? "" : " (no controller)"));
  return s;
}

void Animator::FireStateHooks(const AnimStateInfo& info, bool entered) {
  if (!info.valid()) return;
  if (gameObject()) {
    // Gathered first: a listener may add components to the object.
    std::vector<Ref<Component>> targets;
    for (const auto& comp : gameObject()->components())
      if (dynamic_cast<AnimStateListener*>(comp.get())) targets.emplace_back(comp.get());
    for (auto& r : targets) {
      // Looked up again for each call, since an earlier listener may have destroyed or disabled
      // this one.
      Component* comp = r.get();
      if (!comp || !comp->enabled()) continue;
      auto* l = dynamic_cast<AnimStateListener*>(comp);
      if (entered) l->OnStateEnter(*this, info);
      else l->OnStateExit(*this, info);
    }
  }
  (entered ? onStateEnter : onStateExit).Invoke(EventArg(info.name));
  // Copied so that a listener may add or remove listeners during the loop. One removed by an
  // earlier listener still gets this call.
  auto copy = listeners_;
  for (auto& l : copy)
    if (l.state) l.state(info, entered);
}

void Animator::Enter(int state, float time) {
  // The last value marks the playback as fresh, which lets its first Step include an event lying
  // exactly at the starting time.
  cur_ = {state, time, true};
  FireStateHooks(Info(cur_), true);
}

// Fails only for an unknown name. During a fade, naming the outgoing state drops the incoming one,
// naming the incoming state ends the fade at once and keeps its time, and a third name exits both
// before it is entered from 0. Outside a fade, naming the state already playing does nothing;
// PlayFrom is the way to restart it.
bool Animator::Play(std::string_view name) {
  int s = Resolve(name, "Play");
  if (s < 0) return false;
  if (fading_) {
    // Both snapshots are taken and the fade is ended before the hooks run, because a hook may call
    // back into the animator and change cur_ and next_.
    AnimStateInfo out = Info(cur_), in = Info(next_);
    fading_ = false;
    fadeFrom_.clear();
    if (s == cur_.state) {
      FireStateHooks(in, false);
    } else if (s == next_.state) {
      cur_ = next_;
      FireStateHooks(out, false);
    } else {
      FireStateHooks(out, false);
      FireStateHooks(in, false);
      Enter(s, 0);
    }
    return true;
  }
  if (s == cur_.state) return true;
  FireStateHooks(Info(cur_), false);
  Enter(s, 0);
  return true;
}

// Restarts the state even when it is already playing, with an exit hook and then an enter hook. A
// normalizedTime of 0.5 in a 4 s clip starts at 2 s; a negative one, or a state without a clip,
// starts at 0.
bool Animator::PlayFrom(std::string_view name, float normalizedTime) {
  int s = Resolve(name, "PlayFrom");
  if (s < 0) return false;
  if (fading_) {
    AnimStateInfo in = Info(next_);
    fading_ = false;
    fadeFrom_.clear();
    FireStateHooks(in, false);
  }
  FireStateHooks(Info(cur_), false);
  const AnimStateDef* d = Def(s);
  float len = d->clip ? d->clip->length : 0;
  Enter(s, std::max(0.f, normalizedTime) * len);
  return true;
}

// The new state's enter hook fires here, but the old state's exit hook waits until Advance
// completes the fade, so both count as entered in between. With no current state, or a duration of
// 0 or less, this is a plain Play. Asking for a third state during a fade exits the incoming one
// first and then fades from cur_.
bool Animator::CrossFade(std::string_view name, float duration) {
  int s = Resolve(name, "CrossFade");
  if (s < 0) return false;
  if (cur_.state < 0 || duration <= 0) return Play(name);
  if (fading_) {
    if (s == next_.state) return true;
    AnimStateInfo in = Info(next_);
    fading_ = false;
    fadeFrom_.clear();
    FireStateHooks(in, false);
    // Fading back to the state being left: it simply stays.
    if (s == cur_.state) return true;
  } else if (s == cur_.state) {
    return true;
  }
  next_ = {s, 0, true};
  fading_ = true;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeFrom_.clear();
  // Stores the present value of each property the new clip drives, because the outgoing clip may
  // not drive it. Advance falls back on these: from a stored 10 towards 20, a weight of 0.25 gives
  // 12.5.
  if (const AnimStateDef* d = Def(s); d && d->clip)
    for (size_t i = 0; i < d->clip->tracks.size(); ++i)
      if (GameObject* g = Target(d->clip.get(), i)) {
        Vec4 v;
        if (Current(g, d->clip->tracks[i], v)) fadeFrom_[{g->GetInstanceID(), d->clip->tracks[i].property}] = v;
      }
  FireStateHooks(Info(next_), true);
  return true;
}

// ---- parameters ----

void Animator::SetFloat(std::string_view name, float v) {
  // Fills the parameter list first, so a value set before the first Advance is not lost. This can
  // enter the default state and fire its hooks.
  EnsureStarted();
  const AnimController* c = controllerData();
  int p = c ? c->FindParam(name) : -1;
  if (p < 0 || p >= static_cast<int>(params_.size())) {
    Log::Warn("animator: no parameter \"" + std::string(name) + "\"");
    return;
  }
  params_[p] = v;
}
// The kinds of parameter share one list of floats: a bool or a trigger is 1 or 0, and an integer
// beyond 16777216 may be rounded.
void Animator::SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
void Animator::SetBool(std::string_view name, bool v) { SetFloat(name, v ? 1.f : 0.f); }
void Animator::SetTrigger(std::string_view name) { SetFloat(name, 1.f); }
void Animator::ResetTrigger(std::string_view name) { SetFloat(name, 0.f); }

// Gives 0 for an unknown name without a warning, and also before the animator has started, when
// the defaults are not yet filled in.
float Animator::GetFloat(std::string_view name) const {
  const AnimController* c = controllerData();
  int p = c ? c->FindParam(name) : -1;
  return p >= 0 && p < static_cast<int>(params_.size()) ? params_[p] : 0.f;
}
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0.f; }

// Needs a controller, which CheckTransitions has checked. The conditions must all hold, and an
// empty list holds, which leaves the choice to the exit time. An unknown parameter counts as 0, so
// it passes False and fails True.
bool Animator::ConditionsHold(const AnimTransition& t) const {
  const AnimController* c = controllerData();
  for (const auto& cond : t.conditions) {
    int p = c->FindParam(cond.param);
    float v = p >= 0 && p < static_cast<int>(params_.size()) ? params_[p] : 0.f;
    bool ok = false;
    switch (cond.op) {
      case AnimCondition::Op::True: ok = v != 0; break;
      case AnimCondition::Op::False: ok = v == 0; break;
      case AnimCondition::Op::Greater: ok = v > cond.value; break;
      case AnimCondition::Op::Less: ok = v < cond.value; break;
      case AnimCondition::Op::Equal: ok = v == cond.value; break;
      case AnimCondition::Op::NotEqual: ok = v != cond.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Takes the first fitting transition in the controller's order, at most one per call and none
// during a fade. A negative from stands for any state except the target itself, and a negative
// exitTime for no time limit. Since the normalized time of a loop keeps growing, an exit time of
// 0.9 is met from 90% of the first pass onwards, not just near the end of each pass.
void Animator::CheckTransitions() {
  const AnimController* c = controllerData();
  if (!c || fading_ || cur_.state < 0) return;
  for (const auto& t : c->transitions) {
    if (t.from >= 0 && t.from != cur_.state) continue;
    if (t.from < 0 && t.to == cur_.state) continue;
    if (t.exitTime >= 0 && Info(cur_).normalizedTime < t.exitTime) continue;
    if (!ConditionsHold(t)) continue;
    // A trigger is used up by the transition it fires.
    for (const auto& cond : t.conditions) {
      int p = c->FindParam(cond.param);
      if (p >= 0 && c->params[p].type == AnimParamType::Trigger) params_[p] = 0;
    }
    const std::string& to = c->states[t.to].name;
    if (t.duration > 0) CrossFade(to, t.duration);
    else Play(to);
    return;
  }
}

// ---- listeners ----

int Animator::AddStateListener(std::function<void(const AnimStateInfo&, bool)> fn) {
  // Both kinds of listener take their ids from one counter, so RemoveListener can find either by
  // id alone.
  listeners_.push_back({nextListenerId_, std::move(fn), nullptr});
  return nextListenerId_++;
}
int Animator::AddEventListener(std::function<void(const std::string&, const EventArg&)> fn) {
  listeners_.push_back({nextListenerId_, nullptr, std::move(fn)});
  return nextListenerId_++;
}
void Animator::RemoveListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                   listeners_.end());
}

void Animator::RaiseEvent(const AnimClipEvent& e) {
  // A handler may destroy this animator. The weakly held life token shows that without touching a
  // member, and the loop stops before it reads events again.
  std::weak_ptr<LifeToken> life = this->life();
  auto gone = [&life] {
    auto l = life.lock();
    return !l || !l->alive;
  };
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].name == e.name) events[i].on.Invoke(e.arg);
    if (gone()) return;
  }
  // With a local copy the loop reads no member of the animator, even after a listener has
  // destroyed it.
  auto copy = listeners_;
  for (auto& l : copy)
    if (l.event) l.event(e.name, e.arg);
}

// ---- playback ----

void Animator::Step(Playback& p, float dt, std::vector<std::pair<const AnimClipEvent*, int>>& due) {
  const AnimStateDef* d = Def(p.state);
  if (!d) return;
  float prev = p.time;
  p.time += dt * d->speed;
  bool fresh = p.fresh;
  p.fresh = false;
  const AnimClip* clip = d->clip.get();
  // Playing backwards moves the clock but raises no events.
  if (!clip || clip->events.empty() || p.time < prev) return;
  // The window leaves out its start and includes its end, so an event on the border of two steps
  // fires once. A fresh playback includes the start too; otherwise an event at time 0 would be
  // missed on the first pass.
  auto inWindow = [&](float t) { return (t > prev || (fresh && t >= prev)) && t <= p.time; };
  float len = clip->length;
  if (clip->wrap == AnimWrap::Loop && len > 0) {
    // Numbers the passes in which the step starts and ends. With a 2 s clip, a step from 3.5 to
    // 4.2 spans passes 1 and 2, so an event at 0.1 is tried at 2.1 and 4.1, and only 4.1 lies in
    // the window.
    long k0 = static_cast<long>(std::floor(prev / len));
    long k1 = static_cast<long>(std::floor(p.time / len));
    // A huge step (a stall) plays each event a bounded number of times.
    k0 = std::max(k0, k1 - 16);
    for (long k = k0; k <= k1; ++k)
      for (const auto& e : clip->events)
        if (inWindow(static_cast<float>(k) * len + e.time)) due.push_back({&e, p.state});
  } else {
    // The clock runs on past the end of the clip, so an event placed beyond the length has to be
    // ruled out here.
    for (const auto& e : clip->events)
      if (e.time <= len && inWindow(e.time)) due.push_back({&e, p.state});
  }
}

// Finds the object a track drives by its path and remembers it for each clip. Once the remembered
// object is gone the path is searched again, so a replacement is picked up. A failed search is
// repeated on later calls but warned about once.
GameObject* Animator::Target(const AnimClip* clip, size_t track) {
  auto& b = bindings_[clip];
  if (b.size() != clip->tracks.size()) b.resize(clip->tracks.size());
  if (GameObject* g = b[track].target.get()) return g;
  const std::string& path = clip->tracks[track].path;
  Transform* t = transform().Find(path);
  if (!t) {
    if (!b[track].warned)
      Log::Warn("animator on " + PathOf(gameObject()) + ": clip \"" + clip->name + "\" has no object at \"" + path +
                "\"");
    b[track].warned = true;
    return nullptr;
  }
  b[track].target.reset(t->gameObject());
  return t->gameObject();
}

void Animator::Sample(const Playback& p, std::vector<Sampled>& out) {
  const AnimStateDef* d = Def(p.state);
  if (!d || !d->clip) return;
  const AnimClip* clip = d->clip.get();
  float t = p.time;
  // A loop wraps its time, so 5 s in a 2 s clip samples at 1 s; otherwise the clip holds its last
  // values once it is over. A negative time samples the start in both cases.
  if (clip->wrap == AnimWrap::Loop) t = clip->length > 0 ? std::fmod(std::max(t, 0.f), clip->length) : 0.f;
  else t = std::clamp(t, 0.f, clip->length);
  for (size_t i = 0; i < clip->tracks.size(); ++i) {
    GameObject* g = Target(clip, i);
    if (!g) continue;
    const AnimTrack& tr = clip->tracks[i];
    Vec4 v = tr.Sample(t);
    // Rotation tracks hold Euler angles. They become quaternions here so that a fade can turn
    // directly from one rotation to the other.
    if (tr.kind == AnimPropKind::Rotation) v = FromQuat(Euler(Vec3(v)));
    out.push_back({g, &tr, v});
  }
}

// Reads the live value in the same Vec4 layout that Sample produces, so CrossFade can keep it as a
// starting point. False means there is none: Active is not blended, and a float or color property
// may have no getter.
bool Animator::Current(GameObject* g, const AnimTrack& track, Vec4& out) const {
  Transform& t = g->transform();
  switch (track.kind) {
    case AnimPropKind::Position: out = Vec4(t.localPosition(), 0); return true;
    case AnimPropKind::Rotation: out = FromQuat(t.localRotation()); return true;
    case AnimPropKind::Scale: out = Vec4(t.localScale(), 0); return true;
    case AnimPropKind::AnchoredPosition: out = Vec4(t.anchoredPosition, 0, 0); return true;
    case AnimPropKind::SizeDelta: out = Vec4(t.sizeDelta, 0, 0); return true;
    case AnimPropKind::Active: return false;
    case AnimPropKind::Float: {
      const auto* h = AnimProperties::Find(track.property);
      float f;
      if (!h || !h->getFloat || !h->getFloat(g, f)) return false;
      out = Vec4(f, 0, 0, 0);
      return true;
    }
    case AnimPropKind::Color: {
      const auto* h = AnimProperties::Find(track.property);
      Color c;
      if (!h || !h->getColor || !h->getColor(g, c)) return false;
      out = c.vec();
      return true;
    }
  }
  return false;
}

// Transform values and the active flag are written only when they differ, so a still animation
// does not mark rectangles as changed each frame. Float and color properties go to their setter
// every time.
void Animator::Apply(const Sampled& s, const Vec4& v) {
  Transform& t = s.target->transform();
  switch (s.track->kind) {
    case AnimPropKind::Position:
      if (t.localPosition() != Vec3(v)) t.SetLocalPosition(Vec3(v));
      break;
    case AnimPropKind::Rotation: {
      Quat q = ToQuat(v);
      if (t.localRotation() != q) t.SetLocalRotation(q);
      break;
    }
    case AnimPropKind::Scale:
      if (t.localScale() != Vec3(v)) t.SetLocalScale(Vec3(v));
      break;
    case AnimPropKind::AnchoredPosition:
      if (t.anchoredPosition != Vec2(v)) {
        t.anchoredPosition = Vec2(v);
        t.MarkRectChanged();
      }
      break;
    case AnimPropKind::SizeDelta:
      if (t.sizeDelta != Vec2(v)) {
        t.sizeDelta = Vec2(v);
        t.MarkRectChanged();
      }
      break;
    case AnimPropKind::Active: {
      // The flag is stored as a number; 0.5 and above means active.
      bool a = v.x >= 0.5f;
      if (s.target->activeSelf() != a) s.target->SetActive(a);
      break;
    }
    case AnimPropKind::Float:
      if (const auto* h = AnimProperties::Find(s.track->property); h && h->setFloat) h->setFloat(s.target, v.x);
      break;
    case AnimPropKind::Color:
      if (const auto* h = AnimProperties::Find(s.track->property); h && h->setColor)
        h->setColor(s.target, Color(v.x, v.y, v.z, v.w));
      break;
  }
}

void Animator::Advance(float dt) {
  EnsureStarted();
  if (cur_.state < 0) return;
  // Kept alive here: a hook may swap the controller while its clips are in use.
  auto keep = controller.controller;
  float d = dt * speed;
  // These pointers lead into the clips, which the controller held in keep has to keep alive until
  // the events are raised.
  std::vector<std::pair<const AnimClipEvent*, int>> due;
  Step(cur_, d, due);
  if (fading_) {
    Step(next_, d, due);
    // The absolute value lets a fade finish even when speed is negative. The speed of the single
    // states plays no part in it.
    fadeElapsed_ += std::abs(d);
    if (fadeElapsed_ >= fadeDuration_) {
      AnimStateInfo out = Info(cur_);
      // The incoming state keeps the time it has already played. The exit hook fires after the
      // switch, so it sees the new state as current. Transitions are not checked in this call but
      // in the next one.
      cur_ = next_;
      fading_ = false;
      fadeFrom_.clear();
      FireStateHooks(out, false);
    }
  } else {
    CheckTransitions();
  }

  // Sampled after the transitions, so a state entered above already shows in this frame. A fade
  // begun above is drawn at weight 0.
  std::vector<Sampled> a;
  Sample(cur_, a);
  if (!fading_) {
    for (const auto& s : a) Apply(s, s.value);
  } else {
    std::vector<Sampled> b;
    Sample(next_, b);
    float w = fadeDuration_ > 0 ? Clamp01(fadeElapsed_ / fadeDuration_) : 1.f;
    std::vector<bool> matched(a.size(), false);
    // Each incoming track looks for an outgoing one with the same target and property, and starts
    // from its value. Failing that it starts from the value stored by CrossFade.
    for (const auto& in : b) {
      const Sampled* out = nullptr;
      for (size_t i = 0; i < a.size(); ++i)
        if (!matched[i] && a[i].target == in.target && a[i].track->property == in.track->property) {
          matched[i] = true;
          out = &a[i];
          break;
        }
      Vec4 from;
      if (out) from = out->value;
      else if (auto it = fadeFrom_.find({in.target->GetInstanceID(), in.track->property}); it != fadeFrom_.end())
        from = it->second;
      else {
        // With nothing to start from, the incoming value applies in full from the first frame of
        // the fade.
        Apply(in, in.value);
        continue;
      }
      // Active switches to the incoming value at once, rotations turn by slerp, and the rest are
      // mixed linearly by w.
      if (in.track->kind == AnimPropKind::Active) Apply(in, in.value);
      else if (in.track->kind == AnimPropKind::Rotation)
        Apply(in, FromQuat(glm::slerp(ToQuat(from), ToQuat(in.value), w)));
      else Apply(in, from + (in.value - from) * w);
    }
    // Properties that only the outgoing clip drives keep its full value until the fade ends.
    for (size_t i = 0; i < a.size(); ++i)
      if (!matched[i]) Apply(a[i], a[i].value);
  }

  // Raised last, as a handler may play another state or destroy the object.
  if (!due.empty()) {
    // Checked before each event, since an earlier handler may have destroyed this animator.
    auto life = std::weak_ptr<LifeToken>(this->life());
    for (const auto& [e, state] : due) {
      auto l = life.lock();
      if (!l || !l->alive) break;
      RaiseEvent(*e);
    }
  }
}

// ---- the system ----

AnimationSystem::AnimationSystem(Runtime& rt) : rt_(rt) { rt_.AddSystem(this); }
// Uses the runtime reference taken at construction, so the runtime must outlive this system.
AnimationSystem::~AnimationSystem() { rt_.RemoveSystem(this); }

void AnimationSystem::Animate(float dt) {
  // Gathered before any of them advances, since a handler may create or destroy animators and so
  // change the registry during the loop. One created meanwhile waits for the next call; one
  // destroyed or disabled meanwhile is skipped.
  std::vector<Ref<Animator>> all;
  all.reserve(Animator::All().size());
  for (Animator* a : Animator::All())
    if (a->gameObject() && a->runtime() == &rt_) all.emplace_back(a);
  for (auto& r : all)
    if (Animator* a = r.get(); a && a->isActiveAndEnabled()) a->Advance(dt);
}

}  // namespace engine
