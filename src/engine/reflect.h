#pragma once
// The reflection registry: every component type describes its fields and
// handlers by name. Templates set fields and bind events through it; the
// scenario runner and the object-tree dump read fields through it.
//
//   class Foo : public engine::Component {
//     ENGINE_TYPE(Foo)
//    public:
//     int m_Count = 0;
//     void Btn_Go();
//   };
//   // foo.cpp
//   ENGINE_REGISTER(Foo, "Foo") {
//     t.Field("m_Count", &Foo::m_Count).Handler("Btn_Go", &Foo::Btn_Go);
//   }
//
// Registered names may carry a namespace ("popcan::InfoLayer"); a lookup by
// the short name ("InfoLayer") finds it too.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/object.h"

namespace engine {

using Json = nlohmann::json;

// State of one template instantiation while its fields are bound.
struct BindContext {
  std::string file;          // for error lines
  std::string jsonPath;      // of the value being bound
  GameObject* root = nullptr;  // the template's root object
  GameObject* self = nullptr;  // the object the component sits on
  // Work run once the whole tree exists (references by path).
  std::vector<std::function<void()>> deferred;
  std::vector<std::string> errors;  // "file: json-path: what is wrong"
  // What a codec made of a node of the template's document, kept with the
  // template so every instance after the first reuses it (an inline
  // animation controller, say). Null outside a template build.
  std::unordered_map<const Json*, std::shared_ptr<const void>>* memo = nullptr;
  void Error(const std::string& what, const std::string& path = {});
  // Resolves "A/B" from the template root ("" or "." is the root itself;
  // a leading "../" climbs from self).
  GameObject* ResolvePath(const std::string& path) const;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool isStatic = false;
  bool writable = true;
  std::function<Json(const Component*)> get;
  // Returns false (and adds to ctx.errors) when the value does not fit.
  std::function<bool(Component*, const Json&, BindContext&)> set;
};

struct HandlerInfo {
  std::string name;
  std::function<void(Component*, const EventArg&)> call;
};

struct TypeInfo {
  std::string name;       // as registered, maybe "ns::Name"
  std::string shortName;  // after the last "::"
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> make;  // null for abstract types
  std::function<bool(const Component*)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;

  const FieldInfo* FindField(std::string_view n) const;
  const HandlerInfo* FindHandler(std::string_view n) const;
  bool IsA(const TypeInfo& other) const;
  // All fields, the base's first.
  std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(TypeInfo* t);
  // By registered name or, when unambiguous, by short name.
  const TypeInfo* Find(std::string_view name) const;
  // Every type whose registered or short name is `name`.
  std::vector<const TypeInfo*> FindAll(std::string_view name) const;
  const std::vector<TypeInfo*>& all() const { return types_; }

 private:
  std::vector<TypeInfo*> types_;
};

// ---- codecs: how a field type reads and writes JSON ----

template <class T, class = void>
struct Codec;  // specialised below, or by subsystems for their own types

// Describes a value as text for error lines.
std::string JsonKind(const Json& j);

#define ENGINE_SIMPLE_CODEC(T, NAME, CHECK)                                     \
  template <>                                                                   \
  struct Codec<T> {                                                             \
    static const char* Name() { return NAME; }                                  \
    static Json Write(const T& v) { return Json(v); }                           \
    static bool Read(T& v, const Json& j, BindContext& ctx) {                   \
      if (!(CHECK)) {                                                           \
        ctx.Error(std::string("expected ") + NAME + ", found " + JsonKind(j)); \
        return false;                                                           \
      }                                                                         \
      v = j.get<T>();                                                           \
      return true;                                                              \
    }                                                                           \
  };
ENGINE_SIMPLE_CODEC(bool, "bool", j.is_boolean())
ENGINE_SIMPLE_CODEC(int, "int", j.is_number_integer())
ENGINE_SIMPLE_CODEC(int64_t, "int", j.is_number_integer())
ENGINE_SIMPLE_CODEC(uint8_t, "int", j.is_number_unsigned() && j.get<uint64_t>() < 256)
ENGINE_SIMPLE_CODEC(float, "float", j.is_number())
ENGINE_SIMPLE_CODEC(double, "float", j.is_number())
ENGINE_SIMPLE_CODEC(std::string, "text", j.is_string())
#undef ENGINE_SIMPLE_CODEC

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* Name() { return "int"; }
  static Json Write(const E& v) { return Json(static_cast<int>(v)); }
  static bool Read(E& v, const Json& j, BindContext& ctx) {
    if (!j.is_number_integer()) {
      ctx.Error("expected int (enum), found " + JsonKind(j));
      return false;
    }
    v = static_cast<E>(j.get<int>());
    return true;
  }
};

bool ReadFloats(const Json& j, float* out, int n, BindContext& ctx, const char* what);

// Reads an enum given as one of names[] or as its index (error lines name
// the choices).
bool ReadNamedEnum(int& v, const Json& j, const char* const* names, int n, const char* what, BindContext& ctx);

// Defines Codec<E>::Write/Read (declared by the enum's header) so the enum
// is written by name: ENGINE_NAMED_ENUM_CODEC(FillMethod, "Horizontal", "Vertical").
#define ENGINE_NAMED_ENUM_CODEC(E, ...)                                                             \
  static const char* const k##E##Names[] = {__VA_ARGS__};                                           \
  ::engine::Json Codec<E>::Write(const E& v) { return ::engine::Json(k##E##Names[static_cast<int>(v)]); } \
  bool Codec<E>::Read(E& v, const ::engine::Json& j, ::engine::BindContext& ctx) {                  \
    int i = 0;                                                                                      \
    if (!::engine::ReadNamedEnum(i, j, k##E##Names, static_cast<int>(std::size(k##E##Names)), #E, ctx)) \
      return false;                                                                                 \
    v = static_cast<E>(i);                                                                          \
    return true;                                                                                    \
  }

template <>
struct Codec<Vec2> {
  static const char* Name() { return "vec2"; }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
  static bool Read(Vec2& v, const Json& j, BindContext& ctx) { return ReadFloats(j, &v.x, 2, ctx, "vec2"); }
};
template <>
struct Codec<Vec3> {
  static const char* Name() { return "vec3"; }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static bool Read(Vec3& v, const Json& j, BindContext& ctx) { return ReadFloats(j, &v.x, 3, ctx, "vec3"); }
};
template <>
struct Codec<Vec4> {
  static const char* Name() { return "vec4"; }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
  static bool Read(Vec4& v, const Json& j, BindContext& ctx) { return ReadFloats(j, &v.x, 4, ctx, "vec4"); }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
  static const char* Name() { return "color"; }
  static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static bool Read(Color& c, const Json& j, BindContext& ctx);
};
// Rotations are written as Euler degrees.
template <>
struct Codec<Quat> {
  static const char* Name() { return "euler"; }
  static Json Write(const Quat& q) { return Codec<Vec3>::Write(ToEuler(q)); }
  static bool Read(Quat& q, const Json& j, BindContext& ctx) {
    Vec3 e;
    if (!Codec<Vec3>::Read(e, j, ctx)) return false;
    q = Euler(e);
    return true;
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string NameStr() { return std::string("list of ") + Codec<T>::Name(); }
  static const char* Name() { return "list"; }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  static bool Read(std::vector<T>& v, const Json& j, BindContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected a list, found " + JsonKind(j));
      return false;
    }
    v.clear();
    v.resize(j.size());
    std::string base = ctx.jsonPath;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.jsonPath = base + "[" + std::to_string(i) + "]";
      ok = Codec<T>::Read(v[i], j[i], ctx) && ok;
    }
    ctx.jsonPath = base;
    return ok;
  }
};

// The path of an object from its scene root ("Canvas/Tiles/LetPop"), with
// "[n]" where an earlier sibling has the same name.
std::string PathOf(const GameObject* obj);
Json WriteObjectRef(const GameObject* obj);
Json WriteComponentRef(const Component* c);
// Binds later, once the whole template exists. The value is a path from the
// template root, or null for none.
bool ReadObjectRef(std::function<void(GameObject*)> assign, const Json& j, BindContext& ctx);

template <>
struct Codec<GameObject*> {
  static const char* Name() { return "object"; }
  static Json Write(GameObject* const& o) { return WriteObjectRef(o); }
  static bool Read(GameObject*& o, const Json& j, BindContext& ctx) {
    return ReadObjectRef([&o](GameObject* g) { o = g; }, j, ctx);
  }
};
template <>
struct Codec<Ref<GameObject>> {
  static const char* Name() { return "object"; }
  static Json Write(const Ref<GameObject>& o) { return WriteObjectRef(o.get()); }
  static bool Read(Ref<GameObject>& o, const Json& j, BindContext& ctx) {
    return ReadObjectRef([&o](GameObject* g) { o.reset(g); }, j, ctx);
  }
};
template <>
struct Codec<Transform*> {
  static const char* Name() { return "object"; }
  static Json Write(Transform* const& t) { return WriteObjectRef(t ? t->gameObject() : nullptr); }
  static bool Read(Transform*& t, const Json& j, BindContext& ctx) {
    return ReadObjectRef([&t](GameObject* g) { t = g ? &g->transform() : nullptr; }, j, ctx);
  }
};

// A component reference: the path of its object; the first component of the
// field's type on that object is taken.
template <class C>
struct Codec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static const char* Name() { return "component"; }
  static Json Write(C* const& c) { return WriteComponentRef(c); }
  static bool Read(C*& c, const Json& j, BindContext& ctx) {
    std::string file = ctx.file, path = ctx.jsonPath;
    BindContext* pc = &ctx;
    return ReadObjectRef(
        [&c, pc, file, path](GameObject* g) {
          c = g ? g->GetComponent<C>() : nullptr;
          if (g && !c) pc->errors.push_back(file + ": " + path + ": the object has no component of that type");
        },
        j, ctx);
  }
};
template <class C>
struct Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static const char* Name() { return "component"; }
  static Json Write(const Ref<C>& c) { return WriteComponentRef(c.get()); }
  static bool Read(Ref<C>& c, const Json& j, BindContext& ctx) {
    C* raw = nullptr;
    (void)raw;
    std::string file = ctx.file, path = ctx.jsonPath;
    BindContext* pc = &ctx;
    return ReadObjectRef(
        [&c, pc, file, path](GameObject* g) {
          C* found = g ? g->GetComponent<C>() : nullptr;
          if (g && !found) pc->errors.push_back(file + ": " + path + ": the object has no component of that type");
          c.reset(found);
        },
        j, ctx);
  }
};

template <>
struct Codec<Event> {
  static const char* Name() { return "event"; }
  static Json Write(const Event& e);
  static bool Read(Event& e, const Json& j, BindContext& ctx);
};

// ---- asset references ----
// A field that names an asset by key ("pf_SignDialog", a texture, a clip).
// Subsystems register a resolver per asset type; a key with no resolver, or
// one the resolver cannot find, is a bind error.
class AssetResolvers {
 public:
  using Fn = std::function<std::shared_ptr<void>(const std::string& key, std::string& err)>;
  static void Register(const std::string& type, Fn fn);
  static std::shared_ptr<void> Resolve(const std::string& type, const std::string& key, std::string& err);
  static bool Has(const std::string& type);
};

template <class A>
struct AssetTraits;  // static const char* Name(); — the asset type's name

// Holds the key and, once bound, the resolved asset.
template <class A>
struct AssetRef {
  std::string key;
  std::shared_ptr<A> asset;
  A* get() const { return asset.get(); }
  A* operator->() const { return asset.get(); }
  explicit operator bool() const { return asset != nullptr; }
};

template <class A>
struct Codec<AssetRef<A>> {
  static const char* Name() { return AssetTraits<A>::Name(); }
  static Json Write(const AssetRef<A>& r) { return r.key.empty() ? Json(nullptr) : Json(r.key); }
  static bool Read(AssetRef<A>& r, const Json& j, BindContext& ctx) {
    if (j.is_null()) {
      r = {};
      return true;
    }
    if (!j.is_string()) {
      ctx.Error(std::string("expected an asset key (") + Name() + "), found " + JsonKind(j));
      return false;
    }
    r.key = j.get<std::string>();
    std::string err;
    r.asset = std::static_pointer_cast<A>(AssetResolvers::Resolve(Name(), r.key, err));
    if (!r.asset) {
      ctx.Error(std::string("cannot load ") + Name() + " \"" + r.key + "\": " + err);
      return false;
    }
    return true;
  }
};

// ---- the builder ----

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(const std::string& name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<M>::Name();
    f.get = [member](const Component* c) { return Codec<M>::Write(static_cast<const T*>(c)->*member); };
    f.set = [member](Component* c, const Json& j, BindContext& ctx) {
      return Codec<M>::Read(static_cast<T*>(c)->*member, j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A property read through a getter and, when given, written through a setter.
  template <class G, class S = std::nullptr_t>
  TypeBuilder& Property(const std::string& name, G getter, S setter = nullptr) {
    using V = std::decay_t<std::invoke_result_t<G, const T*>>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<V>::Name();
    f.get = [getter](const Component* c) { return Codec<V>::Write(std::invoke(getter, static_cast<const T*>(c))); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](Component* c, const Json& j, BindContext& ctx) {
        V v{};
        if (!Codec<V>::Read(v, j, ctx)) return false;
        std::invoke(setter, static_cast<T*>(c), v);
        return true;
      };
    } else {
      f.writable = false;
      f.set = [name](Component*, const Json&, BindContext& ctx) {
        ctx.Error("property " + name + " cannot be set");
        return false;
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A static member or static property (read-only to templates).
  template <class V>
  TypeBuilder& Static(const std::string& name, V* ptr) {
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<V>::Name();
    f.isStatic = true;
    f.writable = false;
    f.get = [ptr](const Component*) { return Codec<V>::Write(*ptr); };
    f.set = [name](Component*, const Json&, BindContext& ctx) {
      ctx.Error("static " + name + " cannot be set from a template");
      return false;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class F>
  TypeBuilder& StaticProperty(const std::string& name, F fn) {
    using V = std::decay_t<std::invoke_result_t<F>>;
    FieldInfo f;
    f.name = name;
    f.typeName = Codec<V>::Name();
    f.isStatic = true;
    f.writable = false;
    f.get = [fn](const Component*) { return Codec<V>::Write(fn()); };
    f.set = [name](Component*, const Json&, BindContext& ctx) {
      ctx.Error("static " + name + " cannot be set from a template");
      return false;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Handlers that events bind to by name. The argument, if any, comes from
  // the binding's constant or the event's own value.
  TypeBuilder& Handler(const std::string& name, void (T::*fn)()) {
    info_.handlers.push_back({name, [fn](Component* c, const EventArg&) { (static_cast<T*>(c)->*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& Handler(const std::string& name, void (T::*fn)(A)) {
    using V = std::decay_t<A>;
    info_.handlers.push_back({name, [fn](Component* c, const EventArg& a) {
                                (static_cast<T*>(c)->*fn)(EventArgAs<V>(a));
                              }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <class T>
TypeInfo* NewTypeInfo(const char* name, const TypeInfo* base) {
  auto* t = new TypeInfo;
  t->name = name;
  std::string n = name;
  auto p = n.rfind("::");
  t->shortName = p == std::string::npos ? n : n.substr(p + 2);
  t->base = base;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) t->make = [] {
      return std::unique_ptr<Component>(new T());
    };
  t->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  return t;
}
template <class T>
struct BaseTypeOf {
  static const TypeInfo* Get() { return nullptr; }
};
}  // namespace detail

}  // namespace engine

// Inside the class body: declares the type accessors. The base type, when it
// is reflected too, is named in ENGINE_REGISTER_DERIVED.
#define ENGINE_TYPE(T)                                               \
 public:                                                             \
  static const ::engine::TypeInfo& StaticType();                     \
  const ::engine::TypeInfo* type() const override { return &StaticType(); } \
  static void Reflect(::engine::TypeBuilder<T>& t);                  \
                                                                     \
 private:

#define ENGINE_REGISTER_IMPL(T, NAME, BASEINFO)                                 \
  const ::engine::TypeInfo& T::StaticType() {                                   \
    static ::engine::TypeInfo* info = [] {                                      \
      auto* i = ::engine::detail::NewTypeInfo<T>(NAME, BASEINFO);               \
      ::engine::TypeBuilder<T> b(*i);                                           \
      T::Reflect(b);                                                            \
      ::engine::TypeRegistry::Get().Add(i);                                     \
      return i;                                                                 \
    }();                                                                        \
    return *info;                                                               \
  }                                                                             \
  static const bool ENGINE_CONCAT(engine_registered_, __LINE__) = (T::StaticType(), true); \
  void T::Reflect([[maybe_unused]] ::engine::TypeBuilder<T>& t)

#define ENGINE_CONCAT2(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT2(a, b)

// Defines the registration and opens the body of T::Reflect.
#define ENGINE_REGISTER(T, NAME) ENGINE_REGISTER_IMPL(T, NAME, nullptr)
// The same for a type whose reflected base is B: B's fields and handlers are
// found through T as well.
#define ENGINE_REGISTER_DERIVED(T, NAME, B) ENGINE_REGISTER_IMPL(T, NAME, &B::StaticType())
