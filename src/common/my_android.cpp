/*
 * Forwards the game's requests for adverts, reports, vibration and settings to the host by method
 * name through HostBridge. CallVoid and CallInt first ask CanExecAndroid, so without a host
 * commands do nothing and queries give their fallback. Video adverts answer later: PlayVideoAd
 * stores a callback under its reason, and OnVideoMessage finds it by that reason and runs it.
 */
#include "common/my_android.h"

#include <cmath>

#include "engine/host/host.h"
#include "engine/log.h"

namespace common {

using engine::HostArg;
using engine::HostBridge;
using engine::HostReturn;

// When set, this replaces the bridge test in CanExecAndroid.
std::function<bool()> MyAndroid::s_CanExec;
std::function<bool()> MyAndroid::s_VibrateEnabled;
bool MyAndroid::IsHwAdTest = false;
// Success callbacks waiting for their video, at most one per reason.
std::map<std::string, std::function<void()>> MyAndroid::mVideoCallbackDict;

namespace {

void Log(const char* text) { engine::Log::Info(text); }

void CallVoid(const std::string& method, const std::vector<HostArg>& args = {}) {
  if (!MyAndroid::CanExecAndroid()) return;
  HostBridge::Get()->Call(method, args, HostReturn::Void, nullptr);
}

// The fallback is returned both when no host can be called and when the call itself reports
// failure, so callers always get a usable number.
int CallInt(const std::string& method, int fallback) {
  if (!MyAndroid::CanExecAndroid()) return fallback;
  int64_t r = fallback;
  if (!HostBridge::Get()->Call(method, {}, HostReturn::Int, &r)) return fallback;
  return static_cast<int>(r);
}

}  // namespace

// A set hook decides alone, without a look at the bridge. It may return true only while
// HostBridge::Get() is not null, since callers use that pointer unchecked.
bool MyAndroid::CanExecAndroid() {
  if (s_CanExec) return s_CanExec();
  HostBridge* b = HostBridge::Get();
  return b && b->attached();
}

void MyAndroid::RegistAndroid(const std::string& name, const std::string& methodName) {
  CallVoid("setHostInfo", {name, methodName});
}
void MyAndroid::BackPressed() { CallVoid("xxBackPressed"); }
void MyAndroid::MoreGame() { CallVoid("moreGames"); }
void MyAndroid::ShowYinSi() { CallVoid("gotoYinsiActivity"); }
void MyAndroid::ShowFuWuXieYi() { CallVoid("gotoFuwuxieyiActivity"); }
void MyAndroid::Vibrate(long long ms) {
  // With no hook set, vibration counts as enabled.
  if (s_VibrateEnabled && !s_VibrateEnabled()) return;
  CallVoid("vibrator", {static_cast<int64_t>(ms)});
}

void MyAndroid::InitAds() {
  Log("InitAds...");
  CallVoid("initAds");
}
void MyAndroid::ShowBanner() {
  Log("ShowBanner...");
  CallVoid("showBanner");
}
void MyAndroid::HideBanner() {
  Log("HideBanner...");
  CallVoid("hideBanner");
}
void MyAndroid::ShowDialogAd() {
  Log("ShowDialogAd...");
  CallVoid("showDialogAd");
}
void MyAndroid::HideDialogAd() {
  Log("HideDialogAd... ");
  CallVoid("hideDialogAd");
}
void MyAndroid::ShowBigNativeAd() {
  Log("ShowBigNativeAd...");
  CallVoid("showBigNativeAd");
}
void MyAndroid::ShowSingleDialogAd() {
  Log("ShowSingleDialogAd... ");
  CallVoid("showSingleDialogAd");
}
void MyAndroid::ShowInterVideoAd() { CallVoid("showInterVideoAd"); }
void MyAndroid::ShowNextLevelAd() { CallVoid("showNextLevelAd"); }
void MyAndroid::CheckResumeAd() { CallVoid("checkResumeAd"); }
void MyAndroid::ShowSystemIInterstitialAd() { CallVoid("showSystemIInterstitialAd"); }
void MyAndroid::ShowSystemBanner() { CallVoid("showSystemBanner"); }
void MyAndroid::HideSystemBanner() { CallVoid("hideSystemBanner"); }

void MyAndroid::PlayVideoAd(const std::string& reason, std::function<void()> successAction) {
  // A newer request with the same reason replaces the pending one.
  mVideoCallbackDict[reason] = successAction;
  // Without a host the reward is granted at once: the callback runs before PlayVideoAd returns, so
  // callers must have their own state ready first.
  if (!CanExecAndroid()) {
    if (successAction) successAction();
    return;
  }
  HostBridge::Get()->Call("showVideoAd", {reason}, HostReturn::Void, nullptr);
}

// Returns false when nothing waits under the reason, which includes a second message for a video
// already answered.
bool MyAndroid::OnVideoMessage(const std::string& reason) {
  auto it = mVideoCallbackDict.find(reason);
  if (it == mVideoCallbackDict.end()) return false;
  // The callback is moved out and its entry erased before it runs, so it may itself call
  // PlayVideoAd with the same reason without losing the new entry.
  auto cb = std::move(it->second);
  mVideoCallbackDict.erase(it);
  if (cb) cb();
  return true;
}

int MyAndroid::NextLevelCPAdsStart() { return CallInt("nextLevelCPAdsStart", 0); }
int MyAndroid::NextLevelCPAds() { return CallInt("nextLevelCPAds", 0); }
int MyAndroid::GameRefreshCPAds() { return CallInt("gameRefreshCPAds", 0); }
int MyAndroid::MapCoins() { return CallInt("mapCoins", 0); }
int MyAndroid::MapCoinsStartLevel() { return CallInt("mapCoinsStartLevel", 3); }
int MyAndroid::UnlockRunModeLevel() { return CallInt("unlockRunModeLevel", 12); }
int MyAndroid::PassLevelAds() { return CallInt("passLevelAds", 0); }
// Answers true whenever the host can't be asked or the call fails; only an explicit zero from the
// host gives false.
bool MyAndroid::IsInExam() {
  if (!CanExecAndroid()) return true;
  int64_t r = 1;
  if (!HostBridge::Get()->Call("isInExam", {}, HostReturn::Bool, &r)) return true;
  return r != 0;
}

void MyAndroid::Report(const std::string& key) {
  engine::Log::Info("Report " + key);
  CallVoid("report", {key});
}
// The log line shows the key alone; the value goes only to the host.
void MyAndroid::Report(const std::string& key, const std::string& value) {
  engine::Log::Info("Report " + key);
  CallVoid("report", {key, value});
}
void MyAndroid::LogPassLevelCount() { CallVoid("logPassLevelCount"); }
void MyAndroid::StartLevel(const std::string& levelId) { CallVoid("startLevel", {levelId}); }
void MyAndroid::FinishLevel(const std::string& levelId) { CallVoid("finishLevel", {levelId}); }
void MyAndroid::FailLevel(const std::string& levelId) { CallVoid("failLevel", {levelId}); }

// Scales an offset given for a 720-wide layout to the real width and subtracts it from the middle
// of the screen, so a positive offset gives a smaller result. At 1080 by 1920 the scale is 1.5,
// and an offset of 100 gives 960 - 150 = 810. The cast drops fractions: 101 scales to 151.5,
// counts as 151 and gives 809.
int MyAndroid::TranslateY(float offsetY, int screenWidth, int screenHeight) {
  float scale = static_cast<float>(screenWidth) / 720.f;
  return screenHeight / 2 - static_cast<int>(scale * offsetY);
}

}  // namespace common
