#include "engine/host/jni_channel.h"

#include "engine/log.h"

namespace engine {

namespace {

// Runs on whichever thread Java calls from, hence the hand-over to the locked queue. Without a
// bridge the message is dropped.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring message) {
  auto text = [env](jstring s) {
    // A null Java string becomes an empty text, since GetStringUTFChars must not be given null.
    if (!s) return std::string();
    const char* c = env->GetStringUTFChars(s, nullptr);
    std::string out = c ? c : "";
    if (c) env->ReleaseStringUTFChars(s, c);
    return out;
  };
  if (HostBridge* b = HostBridge::Get()) b->PostMessage(text(object), text(method), text(message));
}

// Most JNI functions may not be called while an exception is pending, so it is printed and then
// cleared. Returns true if there was one.
bool ClearException(JNIEnv* env, const std::string& what) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  Log::Error("host: " + what + " threw a Java exception");
  return true;
}

}  // namespace

JniHostChannel::JniHostChannel(JavaVM* vm, std::string className) : vm_(vm), className_(std::move(className)) {}

JniHostChannel::~JniHostChannel() {
  // The VM does not free global references by itself, and this one keeps the class loaded.
  if (class_)
    if (JNIEnv* env = Env()) env->DeleteGlobalRef(class_);
}

JNIEnv* JniHostChannel::Env() {
  JNIEnv* env = nullptr;
  if (!vm_) return nullptr;
  // A JNIEnv belongs to one thread, so it is fetched for each use instead of being stored. A
  // thread the VM does not know yet is attached first.
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
    vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  return env;
}

bool JniHostChannel::Connect() {
  JNIEnv* env = Env();
  if (!env) return false;
  jclass local = env->FindClass(className_.c_str());
  if (!local || ClearException(env, "FindClass " + className_)) {
    Log::Error("host: no activity class " + className_);
    return false;
  }
  class_ = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  // Hosts declare the activity field as their own class, as the Android
  // activity base class or as Object: any of them holds the activity.
  const std::string types[] = {className_, "android/app/Activity", "java/lang/Object"};
  for (const std::string& type : types) {
    fid_ = env->GetStaticFieldID(class_, "gActivity", ("L" + type + ";").c_str());
    if (env->ExceptionCheck()) env->ExceptionClear();  // NoSuchFieldError: try the next type
    if (fid_) {
      Log::Info("host: " + className_ + ".gActivity found as " + type);
      break;
    }
  }
  if (!fid_) {
    Log::Error("host: " + className_ + " has no static gActivity of type " + className_ +
               ", android/app/Activity or java/lang/Object");
    return false;
  }
  JNINativeMethod m{const_cast<char*>("nativeSendMessage"),
                    const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                    reinterpret_cast<void*>(&NativeSendMessage)};
  if (env->RegisterNatives(class_, &m, 1) != JNI_OK || ClearException(env, "RegisterNatives")) {
    Log::Error("host: " + className_ + " has no native method nativeSendMessage");
    return false;
  }
  return true;
}

bool JniHostChannel::Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret,
                          int64_t* result) {
  JNIEnv* env = Env();
  if (!env || !class_ || !fid_) return false;
  jobject activity = env->GetStaticObjectField(class_, fid_);
  if (!activity) {
    Log::Warn("host: gActivity is null; " + method + " not called");
    return false;
  }
  std::string sig = "(";
  std::vector<jvalue> values;
  std::vector<jobject> locals;
  for (const HostArg& a : args) {
    jvalue v{};
    if (const std::string* s = std::get_if<std::string>(&a)) {
      sig += "Ljava/lang/String;";
      jstring js = env->NewStringUTF(s->c_str());
      locals.push_back(js);
      v.l = js;
    } else {
      sig += "J";
      v.j = static_cast<jlong>(std::get<int64_t>(a));
    }
    values.push_back(v);
  }
  sig += ret == HostReturn::Int ? ")I" : ret == HostReturn::Bool ? ")Z" : ")V";
  jclass actual = env->GetObjectClass(activity);
  jmethodID mid = env->GetMethodID(actual, method.c_str(), sig.c_str());
  bool ok = mid && !ClearException(env, "GetMethodID " + method + sig);
  if (!ok) Log::Error("host: the activity has no method " + method + sig);
  if (ok) {
    const jvalue* argv = values.empty() ? nullptr : values.data();
    switch (ret) {
      case HostReturn::Void: env->CallVoidMethodA(activity, mid, argv); break;
      case HostReturn::Int: {
        jint r = env->CallIntMethodA(activity, mid, argv);
        if (result) *result = r;
        break;
      }
      case HostReturn::Bool: {
        jboolean r = env->CallBooleanMethodA(activity, mid, argv);
        if (result) *result = r ? 1 : 0;
        break;
      }
    }
    ok = !ClearException(env, method);
  }
  for (jobject l : locals) env->DeleteLocalRef(l);
  env->DeleteLocalRef(actual);
  env->DeleteLocalRef(activity);
  return ok;
}

}  // namespace engine
