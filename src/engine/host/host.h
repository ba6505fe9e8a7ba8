#pragma once
// The bridge to the app's host (the Android activity, or a desktop stand-in).
//
// Calls go out through one channel: a method name and boxed arguments, an
// int or bool back. The host answers with messages addressed to a named
// scene object's named method; they are queued (from any thread) and
// delivered on the main thread in a later frame, through the handler of that
// name on the object's components (reflection), with the message text as the
// argument.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/runtime.h"

namespace engine {

using HostArg = std::variant<std::string, int64_t>;
enum class HostReturn { Void, Int, Bool };

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  virtual const char* name() const = 0;
  // Calls a method of the host. False when the host could not be reached
  // (the caller then uses its fallback). *result gets an int or bool (0/1).
  virtual bool Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret,
                    int64_t* result) = 0;
  // Once a frame on the main thread, with the real time since the last.
  virtual void Tick(float realDt) {}
};

class HostBridge : public System {
 public:
  HostBridge();
  ~HostBridge() override;
  // The bridge of this process (null when none was made).
  static HostBridge* Get();

  void Attach(std::unique_ptr<HostChannel> channel);
  void Detach();
  HostChannel* channel() const { return channel_.get(); }
  bool attached() const { return channel_ != nullptr; }

  bool Call(const std::string& method, const std::vector<HostArg>& args = {}, HostReturn ret = HostReturn::Void,
            int64_t* result = nullptr);

  // Thread-safe. Delivered to object.method(message) in a later frame.
  void PostMessage(const std::string& object, const std::string& method, const std::string& message);
  size_t pendingMessages() const;

  // System
  void PollEvents() override;

  // Messages delivered so far (diagnostics and tests).
  int delivered() const { return delivered_; }

 private:
  struct Message {
    std::string object, method, text;
  };
  std::unique_ptr<HostChannel> channel_;
  mutable std::mutex mu_;
  std::vector<Message> queue_;
  int delivered_ = 0;
  double lastRealtime_ = -1;
};

}  // namespace engine
