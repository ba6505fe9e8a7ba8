// The JNI host channel against a real JVM: a Java stand-in for the host
// activity records each call, so the names, argument types and values, the
// results and the message path back are the ones an Android host sees.
#include <gtest/gtest.h>

#include <jni.h>

#include "common/my_android.h"
#include "engine/host/host.h"
#include "engine/host/jni_channel.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/runtime.h"

using namespace engine;
using common::MyAndroid;

namespace {

JavaVM* g_vm = nullptr;

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string cp = std::string("-Djava.class.path=") + PASTIME_JAVA_CLASSES;
    JavaVMOption opts[2];
    opts[0].optionString = const_cast<char*>(cp.c_str());
    opts[1].optionString = const_cast<char*>("-Xrs");  // leave the process's signals alone
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = opts;
    JNIEnv* env = nullptr;
    ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
  }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

JNIEnv* Env() {
  JNIEnv* env = nullptr;
  g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
  return env;
}

void CallStatic(const char* method) {
  JNIEnv* env = Env();
  jclass c = env->FindClass("pastime/host/CusActivity");
  env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, method, "()V"));
}

std::string CallLog() {
  JNIEnv* env = Env();
  jclass c = env->FindClass("pastime/host/CusActivity");
  auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, env->GetStaticMethodID(c, "callLog", "()Ljava/lang/String;")));
  const char* t = env->GetStringUTFChars(s, nullptr);
  std::string out = t;
  env->ReleaseStringUTFChars(s, t);
  return out;
}

// Receives host messages like GameData does.
class Receiver : public Component {
  ENGINE_TYPE(Receiver)
 public:
  int messages = 0;
  void OnAndroidMsg(std::string msg) {
    ++messages;
    MyAndroid::OnVideoMessage(msg);
  }
};
ENGINE_REGISTER(Receiver, "test::HostReceiver") { t.Handler("OnAndroidMsg", &Receiver::OnAndroidMsg); }

struct Fixture : ::testing::Test {
  Runtime rt;
  HostBridge bridge;
  void SetUp() override {
    ASSERT_TRUE(g_vm);
    rt.AddSystem(&bridge);
    auto ch = std::make_unique<JniHostChannel>(g_vm, "pastime/host/CusActivity");
    ASSERT_TRUE(ch->Connect());
    bridge.Attach(std::move(ch));
    CallStatic("install");
    MyAndroid::mVideoCallbackDict.clear();
  }
  void TearDown() override { CallStatic("uninstall"); }
};

}  // namespace

TEST_F(Fixture, CallsCarryTheNamesTypesAndValuesOfTheHostInterface) {
  MyAndroid::RegistAndroid("GameData", "OnAndroidMsg");
  MyAndroid::Vibrate(60);
  MyAndroid::Report("play_vebo");
  MyAndroid::Report("pass_level_vebo", "12");
  MyAndroid::ShowBanner();
  std::string log = CallLog();
  EXPECT_NE(log.find("setHostInfo(String GameData, String OnAndroidMsg)"), std::string::npos) << log;
  EXPECT_NE(log.find("vibrator(Long 60)"), std::string::npos) << log;
  EXPECT_NE(log.find("report(String play_vebo)"), std::string::npos) << log;
  EXPECT_NE(log.find("report(String pass_level_vebo, String 12)"), std::string::npos) << log;
  EXPECT_NE(log.find("showBanner()"), std::string::npos) << log;
  // Results come back as the host's ints and booleans.
  EXPECT_EQ(MyAndroid::NextLevelCPAdsStart(), 4);
  EXPECT_EQ(MyAndroid::MapCoinsStartLevel(), 5);
  EXPECT_EQ(MyAndroid::UnlockRunModeLevel(), 20);
  EXPECT_FALSE(MyAndroid::IsInExam());
}

TEST_F(Fixture, ARewardedVideoAnsweredByTheHostReachesItsCallbackOnceInALaterFrame) {
  GameObject* gd = rt.CreateObject("GameData");
  auto* rx = gd->AddComponent<Receiver>();
  MyAndroid::RegistAndroid("GameData", "OnAndroidMsg");
  int first = 0, second = 0;
  MyAndroid::PlayVideoAd("skip", [&] { ++first; });
  MyAndroid::PlayVideoAd("skip", [&] { ++second; });  // replaces the pending one
  // The host answered both on its own thread; nothing runs until a frame.
  EXPECT_EQ(first + second, 0);
  EXPECT_EQ(bridge.pendingMessages(), 2u);
  rt.Frame(1.f / 60);
  EXPECT_EQ(rx->messages, 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);  // the second answer found no pending reason: ignored
  EXPECT_TRUE(MyAndroid::mVideoCallbackDict.empty());
}

TEST_F(Fixture, WithoutAnActivityObjectCallsFallBack) {
  CallStatic("uninstall");  // gActivity is null: the call cannot be made
  EXPECT_EQ(MyAndroid::MapCoinsStartLevel(), 3);
  EXPECT_TRUE(MyAndroid::IsInExam());
}

// The activity field may be declared as the host's class, as the Android
// activity base class or as Object; each works, and the log says which was
// found. A field of any other type is a clear error at connection.
TEST(JniHostField, TheActivityFieldIsFoundAsItsClassAsActivityOrAsObject) {
  ASSERT_TRUE(g_vm);
  struct Case {
    const char* cls;
    const char* foundAs;  // null: the connection fails
  } cases[] = {
      {"pastime/host/CusActivity", "pastime/host/CusActivity"},
      {"pastime/host/ActivityTypedHost", "android/app/Activity"},
      {"pastime/host/ObjectTypedHost", "java/lang/Object"},
      {"pastime/host/UntypedHost", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Log::ClearCapture();
    JniHostChannel ch(g_vm, c.cls);
    bool connected = ch.Connect();
    EXPECT_EQ(connected, c.foundAs != nullptr);
    if (!c.foundAs) {
      EXPECT_TRUE(Log::Contains("has no static gActivity"));
      EXPECT_FALSE(ch.Call("showBanner", {}, HostReturn::Void, nullptr));
      continue;
    }
    EXPECT_TRUE(Log::Contains(std::string(c.cls) + ".gActivity found as " + c.foundAs));
    if (std::string(c.cls) == "pastime/host/CusActivity") continue;  // called throughout the fixture's tests
    JNIEnv* env = Env();
    jclass k = env->FindClass(c.cls);
    env->CallStaticVoidMethod(k, env->GetStaticMethodID(k, "install", "()V"));
    EXPECT_TRUE(ch.Call("showBanner", {}, HostReturn::Void, nullptr));
    EXPECT_EQ(env->CallStaticIntMethod(k, env->GetStaticMethodID(k, "callCount", "()I")), 1);
  }
}
