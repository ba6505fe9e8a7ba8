#pragma once
// Events (a button's click, a toggle's change, a level's scene event) bound
// to handlers by name in templates, plus listeners added by code.
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/object.h"

namespace engine {

// A handler's argument: a binding's constant or the event's own value.
using EventArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

template <class V>
V EventArgAs(const EventArg& a) {
  if constexpr (std::is_same_v<V, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<V>(*i);
    if (auto* f = std::get_if<float>(&a)) return static_cast<V>(*f);
    if (auto* b = std::get_if<bool>(&a)) return static_cast<V>(*b);
    return V{};
  } else if constexpr (std::is_floating_point_v<V>) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<V>(*f);
    if (auto* i = std::get_if<int>(&a)) return static_cast<V>(*i);
    return V{};
  } else if constexpr (std::is_same_v<V, std::string>) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
  } else if constexpr (std::is_same_v<V, GameObject*>) {
    if (auto* o = std::get_if<GameObject*>(&a)) return *o;
    return nullptr;
  } else {
    static_assert(sizeof(V) == 0, "unsupported handler argument type");
  }
}

class Event {
 public:
  // A binding made by a template: a handler of a component, by name.
  struct Binding {
    Ref<Component> target;
    std::string targetType;  // registered type name, for finding bindings
    std::string handler;
    bool hasArg = false;
    EventArg arg;
  };

  int AddListener(std::function<void(const EventArg&)> fn);
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  void RemoveAllListeners();  // code listeners only, as bindings are content

  void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
  const std::vector<Binding>& bindings() const { return bindings_; }
  std::vector<Binding>& bindings() { return bindings_; }
  bool BoundTo(std::string_view typeName, std::string_view handler) const;

  // Bindings first, in order, then listeners. A destroyed target is skipped.
  void Invoke(const EventArg& value = {}) const;

 private:
  std::vector<Binding> bindings_;
  struct Listener {
    int id;
    std::function<void(const EventArg&)> fn;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
