#pragma once
// The host channel over JNI: the Android activity (or, on the desktop, the
// same Java class in an embedded JVM, for tests).
//
// The activity class is found by its fully qualified name once, with its
// static field "gActivity" declared as that class, android.app.Activity or
// Object (the first found is logged); the field is read at every call; the named instance method is
// called with texts as java.lang.String and integers as long, and its int or
// boolean result read. The class's native method
//   static native void nativeSendMessage(String object, String method, String message)
// posts a message to the bridge; it is registered on the class by Attach.
#include <jni.h>

#include <string>

#include "engine/host/host.h"

namespace engine {

class JniHostChannel : public HostChannel {
 public:
  // className in slash form ("pastime/host/CusActivity"). getEnv returns the
  // calling thread's JNIEnv (SDL_AndroidGetJNIEnv on Android).
  JniHostChannel(JavaVM* vm, std::string className);
  ~JniHostChannel() override;
  const char* name() const override { return "jni"; }
  bool Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret, int64_t* result) override;
  // Finds the class and its gActivity field and registers the native message
  // method. False (with a log line) when the class or the field is missing.
  bool Connect();

 private:
  JNIEnv* Env();
  JavaVM* vm_;
  std::string className_;
  jclass class_ = nullptr;  // global reference
  jfieldID fid_ = nullptr;  // the static gActivity, found by Connect
};

}  // namespace engine
