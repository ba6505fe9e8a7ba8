/*
 * Turns JSON into component fields, event bindings and references, and live objects back into JSON
 * and paths. Component types register in TypeRegistry, which later lookups by name search. While a
 * template binds, the readers share one BindContext: it carries the current JSON path and object,
 * and gathers error lines. References cannot be looked up until the whole tree exists, so their
 * readers only check the value's shape and queue a closure in ctx.deferred. A reader that returned
 * true can therefore still add an error when that queue runs, and the context and the fields being
 * bound must stay in place until then.
 */
#include "engine/reflect.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

// An explicit path wins over the context's current jsonPath; when both are empty the line points
// at "$", the document root.
void BindContext::Error(const std::string& what, const std::string& path) {
  errors.push_back(file + ": " + (path.empty() ? (jsonPath.empty() ? "$" : jsonPath) : path) + ": " + what);
}

// Returns null when nothing matches and reports nothing itself, so callers add the error line with
// their own location.
GameObject* BindContext::ResolvePath(const std::string& path) const {
  // "/Root/Path": from the scene's roots (another root of a scene document).
  if (!path.empty() && path[0] == '/') {
    // An absolute path also works without a template root, by falling back to the current runtime.
    // The slash is dropped first: "/Menu/Play" is looked up as "Menu/Play".
    Runtime* rt = root ? root->runtime() : Runtime::Current();
    return rt ? rt->Find(path.substr(1)) : nullptr;
  }
  if (!root) return nullptr;
  if (path.empty() || path == ".") return root;
  // Climbing paths start at self rather than root, so the result depends on which object is being
  // bound. Deferred closures must put self back before calling this.
  if (path.rfind("../", 0) == 0 || path == "..") {
    if (!self) return nullptr;
    Transform* t = self->transform().Find(path);
    return t ? t->gameObject() : nullptr;
  }
  Transform* t = root->transform().Find(path);
  return t ? t->gameObject() : nullptr;
}

// Searches this type before its bases, so a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& h : t->handlers)
      if (h.name == n) return &h;
  return nullptr;
}

// Compares addresses, which works because StaticType creates one TypeInfo per type. A type counts
// as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Recurses to the root type and then overlays each level. With base fields x, y and derived fields
// y, z the result is x, derived y, z: the override keeps the base's position. The pointers refer
// into the fields vectors, so they hold only while those do not grow.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  if (base) out = base->AllFields();
  for (auto& f : fields) {
    // A derived field of the same name hides the base's.
    auto it = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
    if (it != out.end())
      *it = &f;
    else
      out.push_back(&f);
  }
  return out;
}

// Built on first use, because component types register from static initialisers in other source
// files, whose order is not fixed.
TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(TypeInfo* t) { types_.push_back(t); }

// An exact registered name wins over short names, hence the two passes. With "a::Foo" and "b::Foo"
// registered, "Foo" gives null while "a::Foo" still resolves; FindAll returns both for "Foo".
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  for (TypeInfo* t : types_)
    if (t->name == name) return t;
  const TypeInfo* found = nullptr;
  for (TypeInfo* t : types_)
    if (t->shortName == name) {
      if (found) return nullptr;  // ambiguous: the full name is needed
      found = t;
    }
  return found;
}

std::vector<const TypeInfo*> TypeRegistry::FindAll(std::string_view name) const {
  std::vector<const TypeInfo*> out;
  for (TypeInfo* t : types_)
    if (t->name == name || t->shortName == name) out.push_back(t);
  return out;
}

std::string JsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an int";
    case Json::value_t::number_float: return "a float";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

// The list must hold exactly n numbers. Elements are stored as they are checked, so a bad element
// leaves the earlier ones already written to out.
bool ReadFloats(const Json& j, float* out, int n, BindContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.Error(std::string("expected ") + what + " (a list of " + std::to_string(n) + " numbers), found " +
              JsonKind(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      ctx.Error(std::string("expected ") + what + ": element " + std::to_string(i) + " is " + JsonKind(j[i]));
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

// Accepts an index or an exact, case-sensitive name. For the names "Horizontal" and "Vertical",
// both 1 and "Vertical" give 1, and 2 is out of range. On failure v keeps its old value.
bool ReadNamedEnum(int& v, const Json& j, const char* const* names, int n, const char* what,
                   BindContext& ctx) {
  if (j.is_number_integer()) {
    int i = j.get<int>();
    if (i < 0 || i >= n) {
      ctx.Error(std::string(what) + " " + std::to_string(i) + " is out of range");
      return false;
    }
    v = i;
    return true;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (int i = 0; i < n; ++i)
      if (s == names[i]) {
        v = i;
        return true;
      }
    std::string all;
    for (int i = 0; i < n; ++i) all += (i ? ", " : "") + std::string(names[i]);
    ctx.Error("unknown " + std::string(what) + " \"" + s + "\" (one of " + all + ")");
    return false;
  }
  ctx.Error(std::string("expected a ") + what + " name, found " + JsonKind(j));
  return false;
}

bool Codec<Color>::Read(Color& c, const Json& j, BindContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The length and digit checks come before std::stoul, which would otherwise throw on text
    // without hex digits or stop early at a stray character.
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
      // Six digits carry no alpha, so an opaque one is appended: "#FF8000" becomes 0xFF8000FF.
      if (s.size() == 7) v = (v << 8) | 0xff;
      c = Color::FromHex(v);
      return true;
    }
    ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    return false;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1 for three-element lists. Reading into a local array leaves c untouched
    // when an element is not a number.
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(j, v, static_cast<int>(j.size()), ctx, "color")) return false;
    c = {v[0], v[1], v[2], v[3]};
    return true;
  }
  ctx.Error("expected a colour, found " + JsonKind(j));
  return false;
}

// Climbs from the object to its root, collecting names, then joins them in reverse. A null object
// gives an empty path.
std::string PathOf(const GameObject* obj) {
  if (!obj) return {};
  std::vector<std::string> parts;
  for (const Transform* t = &obj->transform(); t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    // Counts earlier siblings of the same name, so the first gets no suffix: two "Tile" children
    // of "Canvas" become "Canvas/Tile" and "Canvas/Tile[1]". Destroyed children are not counted.
    int index = 0;
    if (const Transform* p = t->parent()) {
      for (const Transform* s : p->children()) {
        if (s == t) break;
        if (s->gameObject()->name == g->name && !s->gameObject()->destroyed()) ++index;
      }
    } else if (Runtime* rt = g->runtime()) {
      for (GameObject* r : rt->Roots()) {
        if (r == g) break;
        if (r->name == g->name) ++index;
      }
    }
    parts.push_back(index ? g->name + "[" + std::to_string(index) + "]" : g->name);
  }
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += *it;
  }
  return out;
}

Json WriteObjectRef(const GameObject* obj) { return obj ? Json(PathOf(obj)) : Json(nullptr); }

Json WriteComponentRef(const Component* c) {
  if (!c) return nullptr;
  return Json{{"object", PathOf(c->gameObject())}, {"type", c->typeName()}};
}

// Null is assigned at once; a path is only queued. True means the value had the right shape, not
// that the object exists.
bool ReadObjectRef(std::function<void(GameObject*)> assign, const Json& j, BindContext& ctx) {
  if (j.is_null()) {
    assign(nullptr);
    return true;
  }
  if (!j.is_string()) {
    ctx.Error("expected an object path, found " + JsonKind(j));
    return false;
  }
  std::string path = j.get<std::string>();
  // The location and self are captured now, because the context will have moved on to other fields
  // and objects by the time the closure runs.
  std::string where = ctx.file + ": " + (ctx.jsonPath.empty() ? "$" : ctx.jsonPath);
  BindContext* pc = &ctx;
  GameObject* self = ctx.self;
  ctx.deferred.push_back([assign = std::move(assign), path, where, pc, self] {
    // Borrows the context with the original self so that "../" paths climb from the right object,
    // then restores it for the next closure.
    GameObject* saved = pc->self;
    pc->self = self;
    GameObject* g = pc->ResolvePath(path);
    pc->self = saved;
    if (!g) {
      pc->errors.push_back(where + ": no object at path \"" + path + "\"");
      return;
    }
    assign(g);
  });
  return true;
}

// Events: a list of bindings {"target": path, "type": T, "handler": H, "arg": V}.
Json Codec<Event>::Write(const Event& e) {
  Json a = Json::array();
  for (auto& b : e.bindings()) {
    Json o{{"target", WriteObjectRef(b.target ? b.target->gameObject() : nullptr)},
           {"type", b.targetType},
           {"handler", b.handler}};
    if (b.hasArg) {
      // Writes the argument by the type it holds; an empty variant adds no "arg" key even though
      // hasArg is set.
      std::visit(
          [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
            } else if constexpr (std::is_same_v<V, GameObject*>) {
              o["arg"] = WriteObjectRef(v);
            } else {
              o["arg"] = v;
            }
          },
          b.arg);
    }
    a.push_back(o);
  }
  return a;
}

// Appends to the event's existing bindings. A malformed entry is reported and skipped while the
// rest still bind, and the result is then false.
bool Codec<Event>::Read(Event& e, const Json& j, BindContext& ctx) {
  if (!j.is_array()) {
    ctx.Error("expected a list of event bindings, found " + JsonKind(j));
    return false;
  }
  bool ok = true;
  std::string base = ctx.jsonPath;
  for (size_t i = 0; i < j.size(); ++i) {
    // Error lines name the entry, such as "m_OnClick[1]"; the original path is put back after the
    // loop.
    ctx.jsonPath = base + "[" + std::to_string(i) + "]";
    const Json& b = j[i];
    if (!b.is_object() || !b.contains("handler") || !b["handler"].is_string() || !b.contains("type") ||
        !b["type"].is_string()) {
      ctx.Error("an event binding needs \"type\" and \"handler\" texts");
      ok = false;
      continue;
    }
    std::string typeName = b["type"].get<std::string>();
    std::string handler = b["handler"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Get().Find(typeName);
    if (!t) {
      ctx.Error("unknown component type \"" + typeName + "\"");
      ok = false;
      continue;
    }
    if (!t->FindHandler(handler)) {
      ctx.Error(t->name + " has no handler \"" + handler + "\"");
      ok = false;
      continue;
    }
    Event::Binding bind;
    // Stores the full registered name, even when the JSON used the short one.
    bind.targetType = t->name;
    bind.handler = handler;
    if (b.contains("arg")) {
      const Json& a = b["arg"];
      bind.hasArg = true;
      // Integers are tested before general numbers, so 3 is kept as an int and 3.5 as a float. An
      // object argument gets a null placeholder that the deferred step fills in.
      if (a.is_boolean()) bind.arg = a.get<bool>();
      else if (a.is_number_integer()) bind.arg = a.get<int>();
      else if (a.is_number()) bind.arg = a.get<float>();
      else if (a.is_string()) bind.arg = a.get<std::string>();
      else if (a.is_object() && a.contains("object") && a["object"].is_string()) bind.arg = static_cast<GameObject*>(nullptr);
      else {
        ctx.Error("an event argument must be a bool, number, text or {\"object\": path}");
        ok = false;
        continue;
      }
    }
    // The closure keeps an index rather than a reference, since adding later bindings may move the
    // earlier ones.
    size_t index = e.bindings().size();
    e.AddBinding(bind);
    // Without a text target the binding points at ".", the template root.
    std::string targetPath = b.contains("target") && b["target"].is_string() ? b["target"].get<std::string>() : ".";
    Event* ev = &e;
    std::string where = ctx.file + ": " + ctx.jsonPath;
    BindContext* pc = &ctx;
    GameObject* self = ctx.self;
    Json argObj = b.contains("arg") && b["arg"].is_object() ? b["arg"]["object"] : Json();
    ctx.deferred.push_back([ev, index, targetPath, t, where, pc, self, argObj] {
      GameObject* saved = pc->self;
      pc->self = self;
      GameObject* g = pc->ResolvePath(targetPath);
      GameObject* argTarget = argObj.is_string() ? pc->ResolvePath(argObj.get<std::string>()) : nullptr;
      pc->self = saved;
      if (!g) {
        pc->errors.push_back(where + ": no object at path \"" + targetPath + "\"");
        return;
      }
      Component* target = nullptr;
      // Takes the first component that is an instance of the type, which includes derived types.
      for (auto& c : g->components())
        if (t->isInstance(c.get())) {
          target = c.get();
          break;
        }
      if (!target) {
        pc->errors.push_back(where + ": the object \"" + targetPath + "\" has no " + t->name);
        return;
      }
      auto& bindings = ev->bindings();
      bindings[index].target.reset(target);
      // argObj is null unless the argument was an object, so constant arguments stay as they were
      // read. A missing argument object is reported, but the target remains bound.
      if (argObj.is_string()) {
        if (!argTarget) pc->errors.push_back(where + ": no object at path \"" + argObj.get<std::string>() + "\"");
        bindings[index].arg = argTarget;
      }
    });
  }
  ctx.jsonPath = base;
  return ok;
}

namespace {
// Created on first use, so a resolver can be registered during static initialisation.
std::map<std::string, AssetResolvers::Fn>& Resolvers() {
  static std::map<std::string, AssetResolvers::Fn> m;
  return m;
}
}  // namespace

// Registering a type again replaces its earlier resolver.
void AssetResolvers::Register(const std::string& type, Fn fn) { Resolvers()[type] = std::move(fn); }

// A null result means failure. Here err is set only when the type has no resolver; otherwise the
// resolver itself is handed err to explain.
std::shared_ptr<void> AssetResolvers::Resolve(const std::string& type, const std::string& key, std::string& err) {
  auto it = Resolvers().find(type);
  if (it == Resolvers().end()) {
    err = "no loader for assets of type " + type;
    return nullptr;
  }
  return it->second(key, err);
}

bool AssetResolvers::Has(const std::string& type) { return Resolvers().count(type) > 0; }

}  // namespace engine
