/*
 * Connects the engine to one host channel in both directions. Call forwards straight to the
 * channel, while PostMessage only queues. PollEvents takes the queue, ticks the channel, then
 * finds each message's object by name and runs the first matching handler among its components.
 * The mutex guards the queue alone.
 */
#include "engine/host/host.h"

#include <functional>

#include "engine/log.h"
#include "engine/reflect.h"

namespace engine {

namespace {
HostBridge* g_bridge = nullptr;

// Walks depth first in root order and stops at the first active match. The first inactive match is
// kept as a fallback, and null means no object has the name.
GameObject* FindByName(Runtime& rt, const std::string& name) {
  // Active objects first, anywhere in the tree, as a host addresses them by name only.
  GameObject* inactive = nullptr;
  std::function<GameObject*(GameObject*)> walk = [&](GameObject* o) -> GameObject* {
    if (o->name == name) {
      if (o->activeInHierarchy()) return o;
      if (!inactive) inactive = o;
    }
    for (Transform* c : o->transform().children())
      if (GameObject* f = walk(c->gameObject())) return f;
    return nullptr;
  };
  for (GameObject* r : rt.Roots())
    if (GameObject* f = walk(r)) return f;
  return inactive;
}
}  // namespace

HostBridge::HostBridge() { g_bridge = this; }
HostBridge::~HostBridge() {
  // A newer bridge may have taken the global since, and destroying the older one must not
  // unregister it.
  if (g_bridge == this) g_bridge = nullptr;
}
HostBridge* HostBridge::Get() { return g_bridge; }

void HostBridge::Attach(std::unique_ptr<HostChannel> channel) { channel_ = std::move(channel); }
void HostBridge::Detach() { channel_.reset(); }

bool HostBridge::Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret, int64_t* result) {
  // *result is left untouched here, so the caller must check the return value before reading it.
  if (!channel_) return false;
  return channel_->Call(method, args, ret, result);
}

void HostBridge::PostMessage(const std::string& object, const std::string& method, const std::string& message) {
  std::lock_guard<std::mutex> lock(mu_);
  queue_.push_back({object, method, message});
}

size_t HostBridge::pendingMessages() const {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.size();
}

void HostBridge::PollEvents() {
  Runtime* rt = Runtime::Current();
  // Leaving before the swap keeps the messages queued until a runtime exists.
  if (!rt) return;
  // Only what was queued before this frame's delivery began: a message the
  // host sends while handling one waits for the next frame.
  std::vector<Message> now;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Swapping keeps the lock short and lets handlers call PostMessage, which would otherwise lock
    // the same mutex again.
    now.swap(queue_);
  }
  if (channel_) {
    double t = rt->time.realtime;
    // The negative start value marks the first tick, which gets 0 instead of the whole clock
    // reading.
    channel_->Tick(lastRealtime_ < 0 ? 0.f : static_cast<float>(t - lastRealtime_));
    lastRealtime_ = t;
  }
  for (const Message& m : now) {
    GameObject* obj = FindByName(*rt, m.object);
    if (!obj) {
      Log::Warn("host message for \"" + m.object + "\", which is not in the scene; dropped");
      continue;
    }
    bool handled = false;
    for (auto& c : obj->components()) {
      if (c->destroyed() || !c->type()) continue;
      if (const HandlerInfo* h = c->type()->FindHandler(m.method)) {
        h->call(c.get(), EventArg(m.text));
        handled = true;
        // One component per message: later ones with the same method are not called, and the list
        // is not walked further after a handler that may have changed it.
        break;
      }
    }
    if (!handled) Log::Warn("host message: \"" + m.object + "\" has no method " + m.method + "; dropped");
    else ++delivered_;
  }
}

}  // namespace engine
