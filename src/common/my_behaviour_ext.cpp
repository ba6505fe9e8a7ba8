/*
 * Wraps callbacks in coroutines that a component runs. Each public run moves its callback into one
 * of three routines, which holds it while waiting. With a null host nothing starts and the
 * callback is dropped uncalled.
 */
#include "common/my_behaviour_ext.h"

#include "engine/assets/resources.h"
#include "engine/routine.h"

namespace common {

namespace {
// The callback is taken by value so that it lives in the coroutine's frame; a reference would
// dangle once the caller has returned.
engine::Routine Delay(float seconds, std::function<void()> cb) {
  co_await engine::Seconds{seconds};
  if (cb) cb();
}
engine::Routine OneFrame(std::function<void()> cb) {
  co_await engine::NextFrame{};
  if (cb) cb();
}
engine::Routine Repeat(float interval, std::function<void()> action) {
  for (;;) {
    if (action) action();
    co_await engine::Seconds{interval};
  }
}
}  // namespace

void MyBehaviourExt::DelayRun(engine::Component* host, float seconds, std::function<void()> cb) {
  if (host) host->StartRoutine(Delay(seconds, std::move(cb)));
}

void MyBehaviourExt::DelayOneFrameRun(engine::Component* host, std::function<void()> cb) {
  if (host) host->StartRoutine(OneFrame(std::move(cb)));
}

void MyBehaviourExt::RepeatRun(engine::Component* host, float interval, std::function<void()> action) {
  if (host) host->StartRoutine(Repeat(interval, std::move(action)));
}

std::optional<std::string> MyBehaviourExt::SyncLoadText(engine::Component*, const std::string& textPath) {
  return engine::Resources::ReadText(textPath);
}

}  // namespace common
