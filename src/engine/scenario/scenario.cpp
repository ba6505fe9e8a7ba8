#include "engine/scenario/scenario.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform/window.h"
#include "engine/reflect.h"

namespace engine {

using Json = nlohmann::json;

namespace {

struct VerbSpec {
  const char* verb;
  int minArgs, maxArgs;
};
constexpr VerbSpec kVerbs[] = {
    {"scene", 1, 1}, {"wait", 1, 1},  {"frames", 1, 1},     {"clock", 2, 2}, {"tap", 1, 1},
    {"swipe", 1, 2}, {"drag", 4, 5},  {"key", 1, 1},        {"pause", 0, 0}, {"resume", 0, 0},
    {"expect", 2, 3}, {"print", 1, 2}, {"screenshot", 1, 1}, {"dump", 1, 1}, {"window", 1, 1},
    {"kill", 0, 0}, {"drag-across", 1, 3},
};

// Splits one line at spaces, tabs and carriage returns and appends the words to out. Quotes are
// dropped, so later code cannot tell a quoted word from a bare one. On failure out may already
// hold the words before the bad quote.
bool Tokenize(std::string_view line, std::vector<std::string>& out, std::string& err) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // A '#' starts a comment only where a word would begin, so a#b stays one word and a '#' inside
    // quotes is kept.
    if (i >= line.size() || line[i] == '#') break;
    std::string tok;
    // A quote opens a quoted word only at the start of a word. Inside it spaces are kept, and an
    // empty pair of quotes still yields an empty word.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          // Backslash n becomes a newline; a backslash before another character gives that
          // character, which is how a quote or a backslash gets into a quoted word.
          tok += n == 'n' ? '\n' : n;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          tok += c;
        }
      }
      if (!closed) {
        err = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
    }
    out.push_back(tok);
  }
  return true;
}

// Accepts the text only if strtof consumed the whole of it, so "2s" and an empty word fail. The
// finite check turns away "inf", "nan" and numbers too large for a float.
bool ParseFloat(const std::string& s, float& v) {
  char* end = nullptr;
  v = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

bool ParseInt(const std::string& s, int& v) {
  char* end = nullptr;
  long l = std::strtol(s.c_str(), &end, 10);
  // Negative counts are refused, and the upper limit keeps the value well inside int before the
  // cast.
  if (s.empty() || end != s.c_str() + s.size() || l < 0 || l > 10'000'000) return false;
  v = static_cast<int>(l);
  return true;
}

// Reads the word as JSON and falls back to plain text when it does not parse: true becomes a
// boolean, 3 a number, [1,2] an array, and hello the string "hello". The false argument makes the
// parser return a discarded value instead of throwing.
Json ParseValue(const std::string& s) {
  Json j = Json::parse(s, nullptr, false);
  if (j.is_discarded()) return Json(s);
  return j;
}

// Loose equality for expectations, because scripts write rounded decimals and lose their quotes on
// the way in.
bool SameValue(const Json& actual, const Json& expected) {
  if (actual.is_number() && expected.is_number()) {
    double a = actual.get<double>(), e = expected.get<double>();
    // The tolerance is absolute up to 1 and relative above it: an expected 0.5 allows a difference
    // of 0.0001, an expected 2000 allows 0.2.
    return std::abs(a - e) <= 1e-4 * std::max(1.0, std::abs(e));
  }
  // ParseValue turns the word 3 into a number even when the field holds the text "3", so the
  // expected value is written back as text before comparing.
  if (actual.is_string() && !expected.is_string()) return actual.get<std::string>() == expected.dump();
  // Arrays are compared element by element so that the tolerance also reaches numbers inside them.
  // Arrays of different length fall through to the exact comparison and are unequal.
  if (actual.is_array() && expected.is_array() && actual.size() == expected.size()) {
    for (size_t i = 0; i < actual.size(); ++i)
      if (!SameValue(actual[i], expected[i])) return false;
    return true;
  }
  return actual == expected;
}

// "YYYY-MM-DD" "HH:MM:SS" as seconds since 1970 (UTC). Years 1970 to 9999
// only: earlier ones are of no use to a script, and the conversions of the
// time libraries are not defined everywhere outside that range.
bool ParseClock(const std::string& date, const std::string& time, int64_t& out, std::string& err) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char extra = 0;
  err = "clock takes YYYY-MM-DD HH:MM:SS";
  if (date.size() != 10 || time.size() != 8 ||
      std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &extra) != 3 ||
      std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &sec, &extra) != 3)
    return false;
  for (char c : date + time)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ':') return false;
  if (y < 1970 || y > 9999) {
    err = "clock: the year must lie between 1970 and 9999, found " + std::to_string(y);
    return false;
  }
  using namespace std::chrono;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) {
    err = "clock: no such date or time \"" + date + " " + time + "\"";
    return false;
  }
  out = (sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec}).time_since_epoch().count();
  err.clear();
  return true;
}

std::string Show(const Json& j) { return j.is_string() ? "\"" + j.get<std::string>() + "\"" : j.dump(); }

}  // namespace

bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, std::vector<std::string>& errors) {
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    std::vector<std::string> toks;
    std::string err;
    if (!Tokenize(line, toks, err)) {
      errors.push_back("line " + std::to_string(lineNo) + ": " + err);
      continue;
    }
    if (toks.empty()) continue;
    ScenarioCommand c;
    c.line = lineNo;
    c.raw = std::string(line);
    while (!c.raw.empty() && (c.raw.back() == '\r' || c.raw.back() == ' ')) c.raw.pop_back();
    c.verb = toks[0];
    c.args.assign(toks.begin() + 1, toks.end());
    const VerbSpec* spec = nullptr;
    for (const VerbSpec& v : kVerbs)
      if (c.verb == v.verb) spec = &v;
    if (!spec) {
      errors.push_back("line " + std::to_string(lineNo) + ": unknown command \"" + c.verb + "\"");
      continue;
    }
    int n = static_cast<int>(c.args.size());
    if (n < spec->minArgs || n > spec->maxArgs) {
      errors.push_back("line " + std::to_string(lineNo) + ": " + c.verb + " takes " +
                       (spec->minArgs == spec->maxArgs ? std::to_string(spec->minArgs)
                                                       : std::to_string(spec->minArgs) + " to " +
                                                             std::to_string(spec->maxArgs)) +
                       " arguments, found " + std::to_string(n));
      continue;
    }
    int64_t when = 0;
    if (c.verb == "clock" && !ParseClock(c.args[0], c.args[1], when, err)) {
      errors.push_back("line " + std::to_string(lineNo) + ": " + err);
      continue;
    }
    out.push_back(std::move(c));
  }
  return errors.empty();
}

// A frame length of zero or less is replaced by 1/60 second. The wait and drag commands divide by
// dt_, so it must stay positive.
ScenarioRunner::ScenarioRunner(Runtime& rt, ScenarioHooks hooks, float dt, std::ostream& out)
    : rt_(rt), hooks_(std::move(hooks)), dt_(dt > 0 ? dt : 1.f / 60), out_(out) {}

// Workers are settled first, then the caller's hook runs, then the frame, so results and window
// events are in place before the Runtime sees them. Quitting is checked before each frame, so a
// long wait ends early, and a count of zero or less does nothing.
void ScenarioRunner::Step(int frames) {
  for (int i = 0; i < frames && !rt_.quitRequested(); ++i) {
    if (hooks_.settleWorkers) hooks_.settleWorkers();
    if (beforeFrame) beforeFrame();
    rt_.Frame(dt_);
    if (afterFrame) afterFrame();
  }
}

// The design is 720 pixels wide and only the width counts: a window 1440 pixels wide gives a scale
// of 2.
float ScenarioRunner::DesignScale() const { return rt_.input.screenSize.x / 720.f; }

// Splits at the first dot and succeeds only if the left part is a registered type. This decides
// between Type.member and an object path, so an object name that contains a dot still works as a
// path unless its start happens to name a type.
static bool SplitTypeMember(const std::string& s, std::string& type, std::string& member) {
  auto dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= s.size()) return false;
  type = s.substr(0, dot);
  member = s.substr(dot + 1);
  if (type.find('/') != std::string::npos) return false;
  return !TypeRegistry::Get().FindAll(type).empty();
}

// Tries a handler name first, then a field that refers to an object, and takes a target that is
// not Type.member as a scene path. A null result comes with a reason in err.
GameObject* ScenarioRunner::ResolveTarget(const std::string& target, std::string& err) const {
  std::string type, member;
  if (SplitTypeMember(target, type, member)) {
    auto types = TypeRegistry::Get().FindAll(type);
    bool isHandler = false;
    // Several types can answer to the same name; one of them having the handler is enough.
    for (const TypeInfo* t : types) isHandler = isHandler || t->FindHandler(member);
    if (isHandler) {
      // The button or toggle whose event is bound to that handler of a live Type.
      GameObject* firstInactive = nullptr;
      for (GameObject* root : rt_.Roots()) {
        std::vector<Component*> all;
        // Gathers the components of a whole root before looking at their events, parents before
        // children. Inactive objects are included, since they serve as the second choice below.
        std::function<void(GameObject*)> walk = [&](GameObject* o) {
          for (auto& c : o->components())
            if (!c->destroyed()) all.push_back(c.get());
          for (Transform* ch : o->transform().children()) walk(ch->gameObject());
        };
        walk(root);
        for (Component* c : all) {
          const TypeInfo* ct = c->type();
          if (!ct) continue;
          for (const FieldInfo* f : ct->AllFields()) {
            if (f->typeName != "event") continue;
            Json bindings = f->get(c);
            for (const Json& b : bindings) {
              if (b.value("handler", "") != member) continue;
              std::string bt = b.value("type", "");
              bool typeMatches = false;
              // A binding may name its type in full or in short form, so both are compared with
              // each candidate.
              for (const TypeInfo* t : types) typeMatches = typeMatches || t->name == bt || t->shortName == bt;
              if (!typeMatches) continue;
              const Json& tp = b["target"];
              GameObject* tgt = tp.is_string() ? rt_.Find(tp.get<std::string>()) : nullptr;
              // A binding whose target object is gone does not count.
              if (!tgt || tgt->destroyed()) continue;
              // An enabled component on an active object wins at once. Inactive ones are only
              // remembered, so a hidden duplicate met earlier in the scene does not hide the
              // usable button.
              if (c->isActiveAndEnabled() && c->gameObject()->activeInHierarchy()) return c->gameObject();
              if (!firstInactive) firstInactive = c->gameObject();
            }
          }
        }
      }
      if (firstInactive) return firstInactive;
      err = "no button or toggle is bound to " + target;
      return nullptr;
    }
    // A field that refers to an object.
    auto v = ReadField(target, err);
    if (!v) return nullptr;
    std::string path;
    // A reference is written either as a path string or as an object whose "object" entry holds
    // the path. Other values, null included, leave the path empty and become an error.
    if (v->is_string()) path = v->get<std::string>();
    else if (v->is_object() && v->contains("object") && (*v)["object"].is_string()) path = (*v)["object"].get<std::string>();
    if (path.empty()) {
      err = target + " does not refer to an object (it is " + v->dump() + ")";
      return nullptr;
    }
    GameObject* g = rt_.Find(path);
    if (!g) err = target + " refers to \"" + path + "\", which is not in the scene";
    return g;
  }
  GameObject* g = rt_.Find(target);
  if (!g) err = "no object at \"" + target + "\"";
  return g;
}

// Static fields are answered first and need no live component. Otherwise the first live component
// is read, and having none is an error rather than a default value.
std::optional<Json> ScenarioRunner::ReadField(const std::string& field, std::string& err) const {
  std::string type, member;
  if (!SplitTypeMember(field, type, member)) {
    err = "\"" + field + "\" is not Type.field of a known type";
    return std::nullopt;
  }
  auto types = TypeRegistry::Get().FindAll(type);
  for (const TypeInfo* t : types)
    if (const FieldInfo* f = t->FindField(member); f && f->isStatic) return f->get(nullptr);
  auto live = rt_.FindAllByTypeName(type);
  if (live.empty()) {
    err = "no live " + type;
    return std::nullopt;
  }
  Component* c = live.front();
  // The component's own type is asked before the types found by name, since it describes the
  // actual instance.
  const FieldInfo* f = c->type() ? c->type()->FindField(member) : nullptr;
  for (const TypeInfo* t : types)
    if (!f) f = t->FindField(member);
  if (!f) {
    err = type + " has no field \"" + member + "\"";
    return std::nullopt;
  }
  return f->get(c);
}

// Writes one object and, by recursion, its children. Position, rotation and scale are local to the
// parent, and destroyed components and children are left out.
static Json DumpObject(GameObject* o) {
  Transform& t = o->transform();
  Json j{{"name", o->name},
         {"id", o->GetInstanceID()},
         {"tag", o->tag},
         {"layer", o->layer()},
         {"active", o->activeSelf()},
         {"activeInHierarchy", o->activeInHierarchy()},
         {"position", Codec<Vec3>::Write(t.localPosition())},
         {"rotation", Codec<Vec3>::Write(t.localEulerAngles())},
         {"scale", Codec<Vec3>::Write(t.localScale())}};
  if (t.isRect)
    j["rect"] = {{"anchorMin", Codec<Vec2>::Write(t.anchorMin)},
                 {"anchorMax", Codec<Vec2>::Write(t.anchorMax)},
                 {"pivot", Codec<Vec2>::Write(t.pivot)},
                 {"size", Codec<Vec2>::Write(t.sizeDelta)},
                 {"pos", Codec<Vec2>::Write(t.anchoredPosition)}};
  Json comps = Json::array();
  for (auto& c : o->components()) {
    if (c->destroyed()) continue;
    Json cj{{"type", c->typeName()}, {"enabled", c->enabled()}};
    Json fields = Json::object();
    if (const TypeInfo* ti = c->type())
      for (const FieldInfo* f : ti->AllFields()) fields[f->name] = f->get(f->isStatic ? nullptr : c.get());
    cj["fields"] = fields;
    comps.push_back(cj);
  }
  j["components"] = comps;
  Json kids = Json::array();
  for (Transform* ch : t.children())
    if (!ch->gameObject()->destroyed()) kids.push_back(DumpObject(ch->gameObject()));
  j["children"] = kids;
  return j;
}

Json ScenarioRunner::DumpTree() const {
  Json roots = Json::array();
  for (GameObject* r : rt_.Roots()) roots.push_back(DumpObject(r));
  return Json{{"scene", rt_.sceneName()}, {"frame", rt_.time.frameCount}, {"roots", roots}};
}

// The UI rectangle is preferred and the projected world position is the fallback. Either hook may
// be unset or return nothing, and p is written only on success.
bool ScenarioRunner::ScreenPointOf(GameObject* obj, Vec2& p, std::string& err) const {
  if (hooks_.screenRectOf)
    if (auto r = hooks_.screenRectOf(obj)) {
      p = r->center();
      return true;
    }
  if (hooks_.worldToScreen)
    if (auto s = hooks_.worldToScreen(obj->transform().position())) {
      p = *s;
      return true;
    }
  err = "cannot place \"" + obj->name + "\" on the screen (no UI rectangle and no camera)";
  return false;
}

// The press and the release each get a frame, so the app sees them apart. The point is worked out
// once, before the first frame, and g is not used after it, so the tap may move or destroy the
// object.
bool ScenarioRunner::Tap(GameObject* g, std::string& err) {
  Vec2 p;
  if (!ScreenPointOf(g, p, err)) return false;
  rt_.input.QueuePointerDown(p);
  Step(1);
  rt_.input.QueuePointerUp(p);
  Step(1);
  return true;
}

// Goes through the same parser as a whole script but leaves the passed and failed counts alone. An
// empty line or a comment yields no commands and succeeds; text with several lines stops at the
// first failure.
bool ScenarioRunner::RunLine(const std::string& line, std::string& err) {
  std::vector<ScenarioCommand> cmds;
  std::vector<std::string> errors;
  if (!ParseScenario(line, cmds, errors)) {
    err = errors.empty() ? "bad command" : errors.front();
    return false;
  }
  for (const ScenarioCommand& c : cmds)
    if (!(c.verb == "expect" ? Expect(c, err) : Execute(c, err))) return false;
  return true;
}

void ScenarioRunner::Gesture(Vec2 from, Vec2 to, int frames) {
  // At least two moves are made, so even a drag of zero seconds travels through a midpoint. With
  // the press and the release, a gesture takes frames + 2 steps.
  frames = std::max(frames, 2);
  rt_.input.QueuePointerDown(from);
  Step(1);
  for (int i = 1; i <= frames; ++i) {
    // Moves are evenly spaced and the last lands on the end point: with 8 frames they sit at 1/8,
    // 2/8 and so on to 8/8. Without the cast, integer division would hold the pointer at the start
    // until the last move.
    rt_.input.QueuePointerMove(from + (to - from) * (static_cast<float>(i) / frames));
    Step(1);
  }
  rt_.input.QueuePointerUp(to);
  Step(1);
}

static bool ParseKey(const std::string& s, Key& k) {
  // Ctrl+Z reaches the app as Z (the window lets no other Ctrl chord through).
  if (s == "ctrl+z") {
    k = Key::Z;
    return true;
  }
  return ParseKeyName(s, k);
}

bool ScenarioRunner::Expect(const ScenarioCommand& c, std::string& err) {
  const auto& a = c.args;
  if (a[0] == "scene" && a.size() == 2) {
    if (rt_.sceneName() == a[1]) return true;
    err = "the scene is \"" + rt_.sceneName() + "\"";
    return false;
  }
  if (a[0] == "log" && a.size() == 2) {
    if (Log::Contains(a[1])) return true;
    err = "no log line contains \"" + a[1] + "\"";
    return false;
  }
  if (a[0] == "log" && a.size() == 3) {
    // expect log "substring" N: exactly N lines contain it.
    int want = 0;
    if (!ParseInt(a[2], want)) {
      err = "expected a count of lines, found \"" + a[2] + "\"";
      return false;
    }
    size_t n = Log::CountContaining(a[1]);
    if (n == static_cast<size_t>(want)) return true;
    err = std::to_string(n) + " log lines contain \"" + a[1] + "\"";
    return false;
  }
  if (a[0] == "store" && a.size() == 3) {
    if (!hooks_.storeGet) {
      err = "no stored settings in this run";
      return false;
    }
    auto v = hooks_.storeGet(a[1]);
    if (!v) {
      err = "the key \"" + a[1] + "\" is not set";
      return false;
    }
    if (SameValue(*v, ParseValue(a[2]))) return true;
    err = "found " + Show(*v);
    return false;
  }
  if (a.size() == 2 && a[0] == "buttons" && a[1] == "inside") {
    // Every live UI object that takes presses (buttons, toggles, tiles,
    // swipe panels) lies inside the play area.
    if (!hooks_.screenRectOf) {
      err = "no UI rectangles in this run";
      return false;
    }
    const Vec2 area = rt_.input.screenSize;
    const float slack = 0.5f;
    int checked = 0;
    std::string outside;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
      if (o->destroyed() || !o->activeInHierarchy()) return;
      for (auto& c : o->components()) {
        auto* h = dynamic_cast<PointerHandler*>(c.get());
        if (!h || c->destroyed() || !c->enabled() || !h->TakesPress()) continue;
        auto r = hooks_.screenRectOf(o);
        if (!r || r->w <= 0 || r->h <= 0) continue;
        ++checked;
        if (r->x < -slack || r->y < -slack || r->x + r->w > area.x + slack || r->y + r->h > area.y + slack) {
          std::string path = o->name;
          for (Transform* t = o->transform().parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
          std::ostringstream m;
          m << (outside.empty() ? "" : "; ") << path << " at [" << r->x << ", " << r->y << ", " << r->w
            << " x " << r->h << "]";
          outside += m.str();
        }
        break;
      }
      for (Transform* ch : o->transform().children()) walk(ch->gameObject());
    };
    for (GameObject* r : rt_.Roots()) walk(r);
    if (checked == 0) {
      err = "no buttons on the screen";
      return false;
    }
    if (outside.empty()) return true;
    std::ostringstream m;
    m << "outside the play area (" << area.x << " x " << area.y << "): " << outside;
    err = m.str();
    return false;
  }
  if (a.size() == 2 && (a[1] == "active" || a[1] == "inactive" || a[1] == "exists" || a[1] == "missing")) {
    std::string rerr;
    GameObject* g = ResolveTarget(a[0], rerr);
    bool live = g && !g->destroyed();
    if (a[1] == "missing") {
      if (!live) return true;
      err = "it exists";
      return false;
    }
    if (!live) {
      err = rerr;
      return false;
    }
    if (a[1] == "exists") return true;
    bool active = g->activeInHierarchy();
    if (active == (a[1] == "active")) return true;
    err = active ? "it is active" : (g->activeSelf() ? "it is inactive (an ancestor is off)" : "it is inactive");
    return false;
  }
  if (a.size() == 3 && a[1] == "text") {
    GameObject* g = ResolveTarget(a[0], err);
    if (!g) return false;
    // The shown text: the first component with a reflected "text" field, on
    // the object or below it.
    std::function<std::optional<std::string>(GameObject*)> find = [&](GameObject* o) -> std::optional<std::string> {
      for (auto& comp : o->components()) {
        if (comp->destroyed() || !comp->type()) continue;
        if (const FieldInfo* f = comp->type()->FindField("text")) {
          Json v = f->get(comp.get());
          if (v.is_string()) return v.get<std::string>();
        }
      }
      for (Transform* ch : o->transform().children())
        if (auto s = find(ch->gameObject())) return s;
      return std::nullopt;
    };
    auto text = find(g);
    if (!text) {
      err = "\"" + a[0] + "\" shows no text";
      return false;
    }
    if (*text == a[2]) return true;
    err = "it shows \"" + *text + "\"";
    return false;
  }
  if (a.size() == 2) {
    auto v = ReadField(a[0], err);
    if (!v) return false;
    if (SameValue(*v, ParseValue(a[1]))) return true;
    err = "found " + Show(*v);
    return false;
  }
  err = "not an expectation this runner knows";
  return false;
}

bool ScenarioRunner::Execute(const ScenarioCommand& c, std::string& err) {
  const auto& a = c.args;
  const std::string& v = c.verb;
  if (v == "scene") {
    if (!rt_.HasScene(a[0])) {
      err = "no scene named \"" + a[0] + "\"";
      return false;
    }
    rt_.LoadScene(a[0]);
    return true;
  }
  if (v == "wait") {
    float s;
    if (!ParseFloat(a[0], s) || s < 0 || s > 36000) {
      err = "wait takes seconds (0 to 36000)";
      return false;
    }
    Step(static_cast<int>(std::lround(s / dt_)));
    return true;
  }
  if (v == "frames") {
    int n;
    if (!ParseInt(a[0], n)) {
      err = "frames takes a count";
      return false;
    }
    Step(n);
    return true;
  }
  if (v == "clock") {
    int64_t when = 0;
    if (!ParseClock(a[0], a[1], when, err)) return false;
    rt_.clock.SetFixed(WallClock::TimePoint{std::chrono::seconds{when}});
    return true;
  }
  if (v == "tap") {
    GameObject* g = ResolveTarget(a[0], err);
    return g && Tap(g, err);
  }
  if (v == "swipe") {
    Vec2 dir;
    if (a[0] == "left") dir = {-1, 0};
    else if (a[0] == "right") dir = {1, 0};
    else if (a[0] == "up") dir = {0, 1};
    else if (a[0] == "down") dir = {0, -1};
    else {
      err = "swipe takes left, right, up or down";
      return false;
    }
    float px = 200;
    if (a.size() > 1 && (!ParseFloat(a[1], px) || px <= 0)) {
      err = "swipe length must be a positive number of design pixels";
      return false;
    }
    Vec2 from = rt_.input.screenSize * 0.5f;
    Gesture(from, from + dir * px * DesignScale(), 8);
    return true;
  }
  if (v == "drag") {
    float x1, y1, x2, y2, secs = 0.25f;
    if (!ParseFloat(a[0], x1) || !ParseFloat(a[1], y1) || !ParseFloat(a[2], x2) || !ParseFloat(a[3], y2) ||
        (a.size() > 4 && (!ParseFloat(a[4], secs) || secs < 0 || secs > 60))) {
      err = "drag takes X1 Y1 X2 Y2 [SECONDS]";
      return false;
    }
    float s = DesignScale();
    Gesture({x1 * s, y1 * s}, {x2 * s, y2 * s}, static_cast<int>(std::lround(secs / dt_)));
    return true;
  }
  if (v == "drag-across") {
    // A horizontal drag of PX design pixels centred on the object's screen
    // point (a 3D object's projection or a UI object's centre).
    GameObject* g = ResolveTarget(a[0], err);
    if (!g) return false;
    float px = 200, secs = 0.25f;
    if ((a.size() > 1 && (!ParseFloat(a[1], px) || px <= 0)) ||
        (a.size() > 2 && (!ParseFloat(a[2], secs) || secs < 0 || secs > 60))) {
      err = "drag-across takes TARGET [PX] [SECONDS]";
      return false;
    }
    Vec2 c;
    if (!ScreenPointOf(g, c, err)) return false;
    Vec2 half{px * DesignScale() / 2, 0};
    Gesture(c - half, c + half, std::max(1, static_cast<int>(std::lround(secs / dt_))));
    return true;
  }
  if (v == "key") {
    Key k;
    if (!ParseKey(a[0], k)) {
      err = "key takes escape, enter, space, left, right, up, down, a-z, 0-9, f11 or ctrl+z";
      return false;
    }
    rt_.input.QueueKey(k, true);
    Step(1);
    rt_.input.QueueKey(k, false);
    return true;
  }
  if (v == "window") {
    int w = 0, h = 0;
    if (!Window::ParseSize(a[0], w, h) || w < 64 || h < 64) {
      err = "window takes WxH (64 to 16384 each), for example 1280x720";
      return false;
    }
    if (!hooks_.resizeWindow) {
      err = "this run has no window to resize";
      return false;
    }
    hooks_.resizeWindow(w, h);
    return true;
  }
  if (v == "pause" || v == "resume") {
    rt_.SetPaused(v == "pause");
    return true;
  }
  if (v == "print") {
    if (a[0] == "store" && a.size() == 2) {
      auto val = hooks_.storeGet ? hooks_.storeGet(a[1]) : std::nullopt;
      out_ << "store " << a[1] << " = " << (val ? Show(*val) : std::string("(not set)")) << "\n";
      return true;
    }
    auto val = ReadField(a[0], err);
    if (!val) return false;
    out_ << a[0] << " = " << Show(*val) << "\n";
    return true;
  }
  if (v == "screenshot") {
    if (!hooks_.screenshot) {
      err = "screenshot needs the renderer (run without --headless)";
      return false;
    }
    return hooks_.screenshot(a[0], err);
  }
  if (v == "dump") {
    std::ofstream f(a[0]);
    if (!f) {
      err = "cannot write " + a[0];
      return false;
    }
    f << DumpTree().dump(2) << "\n";
    return true;
  }
  err = "unknown command";
  return false;
}

int ScenarioRunner::Run(const std::vector<ScenarioCommand>& commands) {
  for (const ScenarioCommand& c : commands) {
    if (rt_.quitRequested()) {
      out_ << "line " << c.line << ": " << c.raw << ": the app quit before this line\n";
      ++failed_;
      break;
    }
    std::string err;
    if (c.verb == "kill") {
      // The app ends here as the system ends a killed app: no pause, no
      // shutdown, nothing saved that was not saved already.
      if (!hooks_.kill) {
        ++failed_;
        out_ << "line " << c.line << ": " << c.raw << ": kill needs the app\n";
        continue;
      }
      out_ << passed_ << " passed, " << failed_ << " failed\n";
      out_.flush();
      hooks_.kill(failed_ == 0 ? 0 : 1);
      return failed_;
    }
    if (c.verb == "expect") {
      if (Expect(c, err)) {
        ++passed_;
      } else {
        ++failed_;
        out_ << "line " << c.line << ": " << c.raw << ": " << err << "\n";
      }
      continue;
    }
    if (!Execute(c, err)) {
      ++failed_;
      out_ << "line " << c.line << ": " << c.raw << ": " << err << "\n";
    }
  }
  out_ << passed_ << " passed, " << failed_ << " failed\n";
  return failed_;
}

}  // namespace engine
