/*
 * Delivers a value to component handlers bound by name and to functions added by code. A binding's
 * handler is looked up through its target's type info at each call, while listeners are found by
 * the id given when they were added.
 */
#include "engine/event.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/reflect.h"

namespace engine {

int Event::AddListener(std::function<void(const EventArg&)> fn) {
  // Ids keep counting up even after all listeners are removed, so an old id cannot remove a newer
  // listener.
  int id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

int Event::AddListener(std::function<void()> fn) {
  return AddListener([fn = std::move(fn)](const EventArg&) { fn(); });
}

void Event::RemoveListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](auto& l) { return l.id == id; }),
                   listeners_.end());
}

void Event::RemoveAllListeners() { listeners_.clear(); }

bool Event::BoundTo(std::string_view typeName, std::string_view handler) const {
  for (auto& b : bindings_) {
    if (b.handler != handler) continue;
    Component* c = b.target.get();
    if (!c) continue;
    for (const TypeInfo* t = c->type(); t; t = t->base)
      if (t->name == typeName || t->shortName == typeName) return true;
    // The base chain is tried first; this also accepts a type found in the registry under that
    // name.
    for (const TypeInfo* t : TypeRegistry::Get().FindAll(typeName))
      if (t->isInstance(c)) return true;
  }
  return false;
}

void Event::Invoke(const EventArg& value) const {
  // Copies: a handler may rebind or destroy the event's owner.
  auto bindings = bindings_;
  auto listeners = listeners_;
  for (auto& b : bindings) {
    // The target is looked up inside the loop, so one destroyed by an earlier handler is skipped.
    Component* c = b.target.get();
    if (!c) continue;
    const TypeInfo* t = c->type();
    const HandlerInfo* h = t ? t->FindHandler(b.handler) : nullptr;
    if (!h) {
      Log::Error("event: " + c->typeName() + " has no handler " + b.handler);
      continue;
    }
    h->call(c, b.hasArg ? b.arg : value);
  }
  for (auto& l : listeners) l.fn(value);
}

}  // namespace engine
