/*
 * Turns animation JSON into controllers and clips, samples tracks at a given time, and holds the
 * table of animated properties that code adds. The readers share one BindContext, so an error
 * carries the JSON path where it arose; they go on past many bad entries to gather more errors,
 * and a clip or controller with any error comes out null. A state can name another asset as its
 * clip, so parsing can re-enter loading, which a weak cache and a depth counter govern. Property
 * names are resolved during parsing, so a hook must be registered before a document that uses it
 * is read.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/assets/resources.h"
#include "engine/log.h"

namespace engine {

namespace {

// Errors go through a BindContext so they read like template errors.
struct Scope {
  BindContext& ctx;
  std::string saved;
  // Lengthens the path while the object lives; the destructor puts the old text back, so an early
  // return or continue leaves no stale suffix. Nested scopes turn "$" into "$.tracks" and then
  // "$.tracks[2]", and unwind in reverse order. The object needs a variable name, since an unnamed
  // temporary would end before the error is reported.
  Scope(BindContext& c, const std::string& add) : ctx(c), saved(c.jsonPath) { ctx.jsonPath += add; }
  ~Scope() { ctx.jsonPath = saved; }
};

// The count of floats a key of this kind holds in its Vec4. A rotation counts three here because
// keys keep the numbers as written in the document, not a quaternion.
int Width(AnimPropKind k) {
  switch (k) {
    case AnimPropKind::Position:
    case AnimPropKind::Rotation:
    case AnimPropKind::Scale: return 3;
    case AnimPropKind::AnchoredPosition:
    case AnimPropKind::SizeDelta: return 2;
    case AnimPropKind::Active:
    case AnimPropKind::Float: return 1;
    case AnimPropKind::Color: return 4;
  }
  return 1;
}

// Built-in names are looked up first, so a hook registered under "position" would not be reached
// from here. On false, kind is left as it was.
bool PropertyKind(const std::string& p, AnimPropKind& kind) {
  static const std::map<std::string, AnimPropKind, std::less<>> builtIn{
      {"position", AnimPropKind::Position},   {"rotation", AnimPropKind::Rotation},
      {"scale", AnimPropKind::Scale},         {"anchoredPosition", AnimPropKind::AnchoredPosition},
      {"sizeDelta", AnimPropKind::SizeDelta}, {"active", AnimPropKind::Active}};
  if (auto it = builtIn.find(p); it != builtIn.end()) {
    kind = it->second;
    return true;
  }
  if (const auto* h = AnimProperties::Find(p)) {
    kind = h->kind;
    return true;
  }
  return false;
}

// Clears out first, so components the kind does not use are zero: a vec2 fills x and y and leaves
// z and w at 0. That lets the sampler blend all four components without knowing the kind.
bool ReadKeyValue(AnimPropKind kind, const Json& v, Vec4& out, BindContext& ctx) {
  out = Vec4(0);
  switch (kind) {
    case AnimPropKind::Active:
      if (v.is_boolean()) {
        out.x = v.get<bool>() ? 1.f : 0.f;
        return true;
      }
      // The integers 0 and 1 also pass as a flag; 2 or 1.0 is an error.
      if (v.is_number_integer() && (v.get<int>() == 0 || v.get<int>() == 1)) {
        out.x = static_cast<float>(v.get<int>());
        return true;
      }
      ctx.Error("expected true or false, found " + JsonKind(v));
      return false;
    case AnimPropKind::Float:
      if (!v.is_number()) {
        ctx.Error("expected a number, found " + JsonKind(v));
        return false;
      }
      out.x = v.get<float>();
      return true;
    case AnimPropKind::Color: {
      Color c;
      if (!Codec<Color>::Read(c, v, ctx)) return false;
      out = c.vec();
      return true;
    }
    // The vector kinds write straight into the Vec4 from x onwards, which relies on its components
    // lying next to each other in memory.
    default: {
      int n = Width(kind);
      return ReadFloats(v, &out.x, n, ctx, n == 2 ? "vec2" : "vec3");
    }
  }
}

// Fills tr and returns true only if the whole track is good. The property has to be read before
// the interpolation and the keys, because its kind decides what both may contain. A true result
// also means that keys is not empty, which the length calculation in ReadClip depends on.
bool ReadTrack(const Json& j, AnimTrack& tr, BindContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("a track must be an object, found " + JsonKind(j));
    return false;
  }
  if (j.contains("path")) {
    if (!j["path"].is_string()) {
      Scope s(ctx, ".path");
      ctx.Error("expected a path text, found " + JsonKind(j["path"]));
      return false;
    }
    tr.path = j["path"].get<std::string>();
  }
  if (!j.contains("property") || !j["property"].is_string()) {
    ctx.Error("a track needs a \"property\" text");
    return false;
  }
  tr.property = j["property"].get<std::string>();
  if (!PropertyKind(tr.property, tr.kind)) {
    Scope s(ctx, ".property");
    ctx.Error("unknown animated property \"" + tr.property + "\"");
    return false;
  }
  // A flag has no values between 0 and 1, so it defaults to stepping, and asking for "linear" on
  // it is an error.
  tr.interp = tr.kind == AnimPropKind::Active ? AnimInterp::Step : AnimInterp::Linear;
  if (j.contains("interp")) {
    Scope s(ctx, ".interp");
    const Json& m = j["interp"];
    if (m == "linear" && tr.kind != AnimPropKind::Active) tr.interp = AnimInterp::Linear;
    else if (m == "step") tr.interp = AnimInterp::Step;
    else {
      ctx.Error(tr.kind == AnimPropKind::Active ? "the active flag only steps" : "expected \"linear\" or \"step\"");
      return false;
    }
  }
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    ctx.Error("a track needs a non-empty \"keys\" list");
    return false;
  }
  const Json& keys = j["keys"];
  bool ok = true;
  // A bad key is reported and skipped rather than ending the loop, so one pass reports the faults
  // of the later keys too. Both spellings of a key are reduced to the pointers t and v, which stay
  // null if neither form matches.
  for (size_t i = 0; i < keys.size(); ++i) {
    Scope s(ctx, ".keys[" + std::to_string(i) + "]");
    const Json& k = keys[i];
    const Json* t = nullptr;
    const Json* v = nullptr;
    if (k.is_array() && k.size() == 2) {
      t = &k[0];
      v = &k[1];
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      t = &k["time"];
      v = &k["value"];
    }
    if (!t || !t->is_number() || t->get<float>() < 0) {
      ctx.Error("a key is [time, value] or {\"time\": t, \"value\": v} with a time >= 0");
      ok = false;
      continue;
    }
    AnimKey key;
    key.time = t->get<float>();
    // Equal times are allowed and make a jump: keys at 0, 0.5 and 0.5 pass, while 0, 0.5 and 0.4
    // fail. The comparison is with the last accepted key, as rejected ones are not stored.
    // Sample's binary search needs this order.
    if (!tr.keys.empty() && key.time < tr.keys.back().time) {
      ctx.Error("keys must be in time order");
      ok = false;
      continue;
    }
    if (!ReadKeyValue(tr.kind, *v, key.value, ctx)) {
      ok = false;
      continue;
    }
    tr.keys.push_back(key);
  }
  return ok;
}

// The order of the tests matters: is_number() is also true for integers, so the integer test comes
// first. 3 becomes an int argument and 3.0 a float. Null, lists and objects are errors.
bool ReadEventArg(const Json& a, EventArg& out, BindContext& ctx) {
  if (a.is_boolean()) out = a.get<bool>();
  else if (a.is_number_integer()) out = a.get<int>();
  else if (a.is_number()) out = a.get<float>();
  else if (a.is_string()) out = a.get<std::string>();
  else {
    ctx.Error("an event argument must be a bool, number or text");
    return false;
  }
  return true;
}

}  // namespace

// Times outside the keys hold the first or last value; wrapping for loops is not done here.
// Between keys the value is blended per component: with keys (1, 10) and (3, 20), t = 1.5 gives u
// = 0.5 / 2 = 0.25 and the value 12.5. A track without keys yields zero.
Vec4 AnimTrack::Sample(float t) const {
  if (keys.empty()) return Vec4(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The first key after t.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  // The two early returns leave t strictly between the first and last key times, so the search
  // finds neither begin() nor end() and both neighbours exist. Where several keys share a time,
  // the search passes all of them and a is the last one.
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  // Step holds the earlier key's value until the next key's time is reached. The time comparison
  // keeps the division below away from a zero span.
  if (interp == AnimInterp::Step || b.time <= a.time) return a.value;
  float u = (t - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * u;
}

// Matches the short or the full name and returns the first hit in document order, or -1. The index
// is what transitions and the default state store, so the order of states must not change once
// those are set.
int AnimController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name || states[i].fullName == name) return static_cast<int>(i);
  return -1;
}

int AnimController::FindParam(std::string_view name) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == name) return static_cast<int>(i);
  return -1;
}

// Reads one clip, whether it stands alone, in the "clips" table or inline in a state. A missing
// name is no error: it stays empty, and ReadController then supplies one from the table key, the
// state or "default".
static std::shared_ptr<AnimClip> ReadClip(const Json& j, BindContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("a clip must be an object, found " + JsonKind(j));
    return nullptr;
  }
  auto clip = std::make_shared<AnimClip>();
  // The context may already hold errors from clips read earlier, so only growth beyond this count
  // makes this clip fail.
  size_t errorsBefore = ctx.errors.size();
  if (j.contains("name")) {
    if (j["name"].is_string()) clip->name = j["name"].get<std::string>();
    else {
      Scope s(ctx, ".name");
      ctx.Error("expected a text");
    }
  }
  if (j.contains("wrap")) {
    Scope s(ctx, ".wrap");
    if (j["wrap"] == "loop") clip->wrap = AnimWrap::Loop;
    else if (j["wrap"] == "clamp") clip->wrap = AnimWrap::Clamp;
    else ctx.Error("expected \"loop\" or \"clamp\"");
  }
  if (j.contains("tracks")) {
    Scope s(ctx, ".tracks");
    if (!j["tracks"].is_array()) ctx.Error("expected a list of tracks, found " + JsonKind(j["tracks"]));
    else
      for (size_t i = 0; i < j["tracks"].size(); ++i) {
        Scope si(ctx, "[" + std::to_string(i) + "]");
        AnimTrack tr;
        if (ReadTrack(j["tracks"][i], tr, ctx)) clip->tracks.push_back(std::move(tr));
      }
  }
  if (j.contains("events")) {
    Scope s(ctx, ".events");
    const Json& ev = j["events"];
    if (!ev.is_array()) ctx.Error("expected a list of events, found " + JsonKind(ev));
    else
      for (size_t i = 0; i < ev.size(); ++i) {
        Scope si(ctx, "[" + std::to_string(i) + "]");
        const Json& e = ev[i];
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || e["time"].get<float>() < 0 ||
            !e.contains("name") || !e["name"].is_string()) {
          ctx.Error("an event needs a \"time\" >= 0 and a \"name\" text");
          continue;
        }
        AnimClipEvent ce;
        ce.time = e["time"].get<float>();
        ce.name = e["name"].get<std::string>();
        if (e.contains("arg")) {
          Scope sa(ctx, ".arg");
          if (!ReadEventArg(e["arg"], ce.arg, ctx)) continue;
        }
        clip->events.push_back(std::move(ce));
      }
    // The sort lets a document list events in any order; being stable, it keeps events with equal
    // times in the order they were written.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimClipEvent& a, const AnimClipEvent& b) { return a.time < b.time; });
  }
  // Without an explicit length the clip ends at its latest key or event: keys up to 1.2 and an
  // event at 1.5 give 1.5. A clip with neither has length 0. Calling back() needs no check because
  // ReadTrack rejects a track without keys.
  float last = 0;
  for (const auto& tr : clip->tracks) last = std::max(last, tr.keys.back().time);
  for (const auto& e : clip->events) last = std::max(last, e.time);
  clip->length = last;
  // An explicit length replaces the derived one even when it is shorter. A longer one leaves a
  // stretch after the last key in which Sample holds the last value.
  if (j.contains("length")) {
    Scope s(ctx, ".length");
    if (!j["length"].is_number() || j["length"].get<float>() < 0) ctx.Error("expected a length >= 0 (seconds)");
    else clip->length = j["length"].get<float>();
  }
  if (ctx.errors.size() != errorsBefore) return nullptr;
  return clip;
}

// Appends to errors without clearing it, so a caller can collect from several calls; the null
// result, not the state of that list, tells whether this clip failed.
std::shared_ptr<AnimClip> ParseAnimClip(const Json& j, const std::string& file, const std::string& jsonPath,
                                        std::vector<std::string>& errors) {
  BindContext ctx;
  ctx.file = file;
  ctx.jsonPath = jsonPath;
  auto clip = ReadClip(j, ctx);
  errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
  return clip;
}

// Needs the controller's parameters to be read already, since the parameter's type decides which
// form the condition may take.
static bool ReadCondition(const Json& c, const AnimController& ctrl, AnimCondition& out, BindContext& ctx) {
  if (!c.is_object() || !c.contains("param") || !c["param"].is_string()) {
    ctx.Error("a condition needs a \"param\" text");
    return false;
  }
  out.param = c["param"].get<std::string>();
  int p = ctrl.FindParam(out.param);
  if (p < 0) {
    ctx.Error("unknown parameter \"" + out.param + "\"");
    return false;
  }
  AnimParamType type = ctrl.params[p].type;
  std::string op = c.contains("op") && c["op"].is_string() ? c["op"].get<std::string>() : "";
  // For triggers and bools "op" is not looked at. The test is for true unless a bool condition
  // gives "value": false, which turns it into a test for false.
  if (type == AnimParamType::Trigger || type == AnimParamType::Bool) {
    out.op = AnimCondition::Op::True;
    if (c.contains("value")) {
      if (!c["value"].is_boolean() || (type == AnimParamType::Trigger && !c["value"].get<bool>())) {
        ctx.Error(type == AnimParamType::Trigger ? "a trigger condition takes no value"
                                                 : "a bool condition's value is true or false");
        return false;
      }
      if (!c["value"].get<bool>()) out.op = AnimCondition::Op::False;
    }
    return true;
  }
  static const std::map<std::string, AnimCondition::Op> ops{{">", AnimCondition::Op::Greater},
                                                            {"<", AnimCondition::Op::Less},
                                                            {"==", AnimCondition::Op::Equal},
                                                            {"!=", AnimCondition::Op::NotEqual}};
  auto it = ops.find(op);
  if (it == ops.end() || !c.contains("value") || !c["value"].is_number()) {
    ctx.Error("a number condition needs \"op\" (>, <, ==, !=) and a number \"value\"");
    return false;
  }
  out.op = it->second;
  out.value = c["value"].get<float>();
  return true;
}

// The sections are read in order of dependence, not in document order: the layer goes into the
// states' full names, states refer to clips, and the default and transitions refer to states and
// parameters. Moving a section ahead of what it looks up would make valid names fail as unknown.
static std::shared_ptr<AnimController> ReadController(const Json& j, BindContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("an animation must be an object, found " + JsonKind(j));
    return nullptr;
  }
  auto ctrl = std::make_shared<AnimController>();
  ctrl->file = ctx.file;
  size_t errorsBefore = ctx.errors.size();
  if (!j.contains("states")) {
    // A lone clip: one state, named after the clip (or "default").
    auto clip = ReadClip(j, ctx);
    if (!clip) return nullptr;
    AnimStateDef s;
    s.name = clip->name.empty() ? "default" : clip->name;
    // This branch returns before "layer" is read, so the full name uses the layer that
    // AnimController starts with.
    s.fullName = ctrl->layer + "." + s.name;
    s.clip = clip;
    ctrl->states.push_back(std::move(s));
    return ctrl;
  }
  if (j.contains("layer")) {
    Scope s(ctx, ".layer");
    if (j["layer"].is_string() && !j["layer"].get<std::string>().empty()) ctrl->layer = j["layer"].get<std::string>();
    else ctx.Error("expected a layer name");
  }
  // Holds the clips that parsed, by table key. States naming the same key share one clip object,
  // and the controller keeps a clip only through the states that use it.
  std::map<std::string, std::shared_ptr<const AnimClip>> clips;
  if (j.contains("clips")) {
    Scope s(ctx, ".clips");
    if (!j["clips"].is_object()) ctx.Error("expected an object of clips by name, found " + JsonKind(j["clips"]));
    else
      for (auto& [name, cj] : j["clips"].items()) {
        Scope sc(ctx, "." + name);
        if (auto c = ReadClip(cj, ctx)) {
          if (c->name.empty()) c->name = name;
          clips[name] = c;
        }
      }
  }
  if (j.contains("parameters")) {
    Scope s(ctx, ".parameters");
    if (!j["parameters"].is_object()) ctx.Error("expected an object of parameter types by name");
    else
      for (auto& [name, pj] : j["parameters"].items()) {
        Scope sp(ctx, "." + name);
        static const std::map<std::string, AnimParamType> types{{"float", AnimParamType::Float},
                                                                {"int", AnimParamType::Int},
                                                                {"bool", AnimParamType::Bool},
                                                                {"trigger", AnimParamType::Trigger}};
        auto it = pj.is_string() ? types.find(pj.get<std::string>()) : types.end();
        if (it == types.end()) {
          ctx.Error("a parameter's type is \"float\", \"int\", \"bool\" or \"trigger\"");
          continue;
        }
        ctrl->params.push_back({name, it->second, 0.f});
      }
  }
  {
    Scope s(ctx, ".states");
    const Json& st = j["states"];
    if (!st.is_array() || st.empty()) ctx.Error("expected a non-empty list of states");
    else
      for (size_t i = 0; i < st.size(); ++i) {
        Scope si(ctx, "[" + std::to_string(i) + "]");
        const Json& sj = st[i];
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string() || sj["name"].get<std::string>().empty()) {
          ctx.Error("a state needs a \"name\" text");
          continue;
        }
        AnimStateDef def;
        def.name = sj["name"].get<std::string>();
        def.fullName = ctrl->layer + "." + def.name;
        // The check also compares with the full names of earlier states. With layer "Body" and a
        // state "Run", a later state named "Body.Run" is refused, because a lookup of that text
        // would already find the first one.
        if (ctrl->FindState(def.name) >= 0) {
          ctx.Error("a second state named \"" + def.name + "\"");
          continue;
        }
        if (sj.contains("speed")) {
          if (sj["speed"].is_number()) def.speed = sj["speed"].get<float>();
          else {
            Scope ss(ctx, ".speed");
            ctx.Error("expected a number");
          }
        }
        // The clip is optional: when it is absent or null the state is still added, with def.clip
        // left unset.
        if (sj.contains("clip")) {
          Scope sc(ctx, ".clip");
          const Json& cj = sj["clip"];
          if (cj.is_object()) {
            auto c = ReadClip(cj, ctx);
            if (c && c->name.empty()) c->name = def.name;
            def.clip = c;
          } else if (cj.is_string()) {
            std::string key = cj.get<std::string>();
            // The document's own clips win over assets with the same key. A name that is in the
            // table but failed to parse matches neither branch, so its own error is not followed
            // by a misleading one about loading.
            if (auto it = clips.find(key); it != clips.end()) def.clip = it->second;
            else if (!j.contains("clips") || !j["clips"].contains(key)) {
              // Not one of this document's clips: another animation asset.
              std::string err;
              // Loading re-enters the parser with a fresh context, so the other document's errors
              // come back as text in err. Only the clip of its default state is taken, not its
              // speed or transitions, and the shared pointer keeps that clip alive after the other
              // controller is gone.
              auto other = LoadAnimation(key, err);
              if (!other) ctx.Error("no clip \"" + key + "\" here, and it cannot be loaded: " + err);
              else if (!other->states.empty()) def.clip = other->states[other->defaultState].clip;
            }
          } else if (!cj.is_null()) {
            ctx.Error("expected a clip (an object, or a clip's name or key), found " + JsonKind(cj));
          }
        }
        ctrl->states.push_back(std::move(def));
      }
  }
  if (j.contains("default")) {
    Scope s(ctx, ".default");
    int d = j["default"].is_string() ? ctrl->FindState(j["default"].get<std::string>()) : -1;
    if (d < 0) ctx.Error("the default state is not one of the states");
    else ctrl->defaultState = d;
  }
  if (j.contains("transitions")) {
    Scope s(ctx, ".transitions");
    const Json& ts = j["transitions"];
    if (!ts.is_array()) ctx.Error("expected a list of transitions");
    else
      for (size_t i = 0; i < ts.size(); ++i) {
        Scope si(ctx, "[" + std::to_string(i) + "]");
        const Json& tj = ts[i];
        AnimTransition tr;
        if (!tj.is_object() || !tj.contains("to") || !tj["to"].is_string()) {
          ctx.Error("a transition needs a \"to\" state");
          continue;
        }
        tr.to = ctrl->FindState(tj["to"].get<std::string>());
        if (tr.to < 0) {
          ctx.Error("unknown state \"" + tj["to"].get<std::string>() + "\"");
          continue;
        }
        // A transition without "from" counts as "*", and tr.from then keeps its initial value
        // instead of a state index.
        std::string from = tj.contains("from") && tj["from"].is_string() ? tj["from"].get<std::string>() : "*";
        if (from != "*") {
          tr.from = ctrl->FindState(from);
          if (tr.from < 0) {
            ctx.Error("unknown state \"" + from + "\"");
            continue;
          }
        }
        if (tj.contains("duration")) {
          if (!tj["duration"].is_number() || tj["duration"].get<float>() < 0) {
            ctx.Error("a transition's duration is seconds >= 0");
            continue;
          }
          tr.duration = tj["duration"].get<float>();
        }
        if (tj.contains("exitTime")) {
          if (!tj["exitTime"].is_number()) {
            ctx.Error("a transition's exitTime is a normalised time");
            continue;
          }
          tr.exitTime = tj["exitTime"].get<float>();
        }
        bool ok = true;
        if (tj.contains("when")) {
          Scope sw(ctx, ".when");
          if (!tj["when"].is_array()) {
            ctx.Error("expected a list of conditions");
            ok = false;
          } else
            for (size_t c = 0; c < tj["when"].size(); ++c) {
              Scope sc(ctx, "[" + std::to_string(c) + "]");
              AnimCondition cond;
              if (ReadCondition(tj["when"][c], *ctrl, cond, ctx)) tr.conditions.push_back(cond);
              else ok = false;
            }
        }
        // A negative exitTime counts as not given, so a transition with no conditions and an
        // exitTime of -1 is refused. The test of ok avoids a second error when conditions were
        // written but could not be read.
        if (tr.conditions.empty() && tr.exitTime < 0 && ok) {
          ctx.Error("a transition needs conditions (\"when\") or an exitTime");
          continue;
        }
        if (ok) ctrl->transitions.push_back(std::move(tr));
      }
  }
  // Skipped entries would shift later indices and leave gaps in the graph, so a controller with
  // any error is discarded whole rather than handed out in part.
  if (ctx.errors.size() != errorsBefore) return nullptr;
  return ctrl;
}

std::shared_ptr<AnimController> ParseAnimController(const Json& j, const std::string& file,
                                                    const std::string& jsonPath, std::vector<std::string>& errors) {
  BindContext ctx;
  ctx.file = file;
  ctx.jsonPath = jsonPath;
  auto c = ReadController(j, ctx);
  errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
  return c;
}

// The last argument of parse turns exceptions off, so broken JSON comes back as a discarded value.
// err may be null and is written only on failure, with the messages joined by line breaks.
std::shared_ptr<AnimController> ParseAnimation(std::string_view text, const std::string& file, std::string* err) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (err) *err = file + ": not valid JSON";
    return nullptr;
  }
  std::vector<std::string> errors;
  auto c = ParseAnimController(j, file, "$", errors);
  if (!c && err) {
    std::string all;
    for (auto& e : errors) all += (all.empty() ? "" : "\n") + e;
    *err = all;
  }
  return c;
}

// ---- the asset ----

namespace {

// A static inside a function is built on first use, so the reader can be set from another file's
// static initialiser.
AnimByteReader& Reader() {
  static AnimByteReader r;
  return r;
}

// Depth of nested loads: a document that names itself as a clip must not
// recurse forever.
int g_loadDepth = 0;

}  // namespace

// Setting an empty reader brings back plain file reading. Controllers that are cached and still in
// use are not read again through the new reader.
void SetAnimationByteReader(AnimByteReader reader) { Reader() = std::move(reader); }

// The pointer is handed out without its type, but it holds an AnimController, so a caller has to
// cast back to exactly that type, as LoadAnimation does.
std::shared_ptr<void> DecodeAnimationAsset(const std::string& key, std::vector<uint8_t> bytes, std::string* err) {
  std::string text(bytes.begin(), bytes.end());
  return ParseAnimation(text, key, err);
}

// Returns the same controller for a key as long as someone holds it. The cache has only weak
// pointers, so once the last owner lets go the next call reads the bytes again. Failures are not
// cached and are tried afresh each time.
std::shared_ptr<const AnimController> LoadAnimation(const std::string& key, std::string& err) {
  static std::map<std::string, std::weak_ptr<const AnimController>> cache;
  if (auto it = cache.find(key); it != cache.end())
    if (auto c = it->second.lock()) return c;
  // A document enters the cache only after it has parsed, so the cache cannot stop one that names
  // itself. Depths 0 to 8 are let through: nine nested loads run and the tenth is refused. A chain
  // of ten different documents hits the same limit.
  if (g_loadDepth > 8) {
    err = "animations name each other in a loop";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  bool ok = Reader() ? Reader()(key, bytes, err) : ReadFileBytes(key, bytes, err);
  if (!ok) return nullptr;
  // The counter covers the decoding because that is where a state's clip can call back into this
  // function. No return may be added between the two steps, or the depth would stay raised for
  // later loads.
  ++g_loadDepth;
  auto c = std::static_pointer_cast<AnimController>(DecodeAnimationAsset(key, std::move(bytes), &err));
  --g_loadDepth;
  if (c) cache[key] = c;
  return c;
}

// The bool exists only so that its initialiser runs and registers the resolver during static
// initialisation, without a call from elsewhere.
static const bool kAnimationResolver = [] {
  AssetResolvers::Register("animation", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    auto c = LoadAnimation(key, err);
    // The const is cast away because shared_ptr<void> cannot hold a pointer to const. The object
    // is still the shared, cached controller, so users of the asset must not modify it.
    return std::const_pointer_cast<AnimController>(c);
  });
  return true;
}();

// ---- property hooks ----

namespace {
// A deque, so a hook's address stays fixed as more are registered.
std::deque<AnimProperties::Hook>& Hooks() {
  static std::deque<AnimProperties::Hook> h;
  return h;
}
// Registering a name again overwrites the hook in place, so names stay unique and a pointer
// obtained earlier from Find sees the new functions.
void AddHook(AnimProperties::Hook h) {
  for (auto& e : Hooks())
    if (e.name == h.name) {
      e = std::move(h);
      return;
    }
  Hooks().push_back(std::move(h));
}
}  // namespace

// Sets only the float pair and leaves the colour functions empty, so code using a hook must check
// its kind before calling one.
void AnimProperties::RegisterFloat(const std::string& name, FloatSetter set, FloatGetter get) {
  Hook h;
  h.name = name;
  h.kind = AnimPropKind::Float;
  h.setFloat = std::move(set);
  h.getFloat = std::move(get);
  AddHook(std::move(h));
}

void AnimProperties::RegisterColor(const std::string& name, ColorSetter set, ColorGetter get) {
  Hook h;
  h.name = name;
  h.kind = AnimPropKind::Color;
  h.setColor = std::move(set);
  h.getColor = std::move(get);
  AddHook(std::move(h));
}

// Returns null for an unknown name. The pointer stays valid as hooks are added, since nothing here
// removes one and a deque does not move its elements on push_back.
const AnimProperties::Hook* AnimProperties::Find(std::string_view name) {
  for (const auto& h : Hooks())
    if (h.name == name) return &h;
  return nullptr;
}

}  // namespace engine
