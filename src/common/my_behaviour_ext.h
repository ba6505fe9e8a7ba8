#pragma once
// Deferred and repeated runs hosted by a component; they stop with it.
#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"

namespace common {

class MyBehaviourExt {
 public:
  // After `seconds` of scaled time, cb (if set).
  static void DelayRun(engine::Component* host, float seconds, std::function<void()> cb);
  // In the next frame, cb (if set).
  static void DelayOneFrameRun(engine::Component* host, std::function<void()> cb);
  // action at once, then after every `interval` seconds while the host lives.
  static void RepeatRun(engine::Component* host, float interval, std::function<void()> action);
  // A text of the app's built-in resources, at once; nothing when missing.
  static std::optional<std::string> SyncLoadText(engine::Component* host, const std::string& textPath);
  template <class T>
  static T* GetOrAddComponent(engine::Component* thisComp) {
    T* c = thisComp->gameObject()->GetComponent<T>();
    if (!c) c = thisComp->gameObject()->AddComponent<T>();
    if (!c) throw std::logic_error("GetOrAddComponent error!");
    return c;
  }
};

}  // namespace common
