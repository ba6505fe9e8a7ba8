#pragma once
// Every call the app makes to its host activity. Each operation but
// TranslateY first asks whether the host can be reached (CanExecAndroid);
// when it cannot, the call is skipped and the fallback returned, so the app
// plays fully without a host (rewarded videos then reward at once).
#include <functional>
#include <map>
#include <string>

namespace common {

class MyAndroid {
 public:
  // Set by GameData: the host is attached and not ignored. By default: a
  // host channel is attached.
  static std::function<bool()> s_CanExec;
  // Set by GlobalPsData: the vibration switch. By default on.
  static std::function<bool()> s_VibrateEnabled;
  static bool CanExecAndroid();

  static bool IsHwAdTest;
  // Pending rewarded-video callbacks by reason.
  static std::map<std::string, std::function<void()>> mVideoCallbackDict;

  // Connection and system pages.
  static void RegistAndroid(const std::string& name, const std::string& methodName);
  static void BackPressed();
  static void MoreGame();
  static void ShowYinSi();
  static void ShowFuWuXieYi();
  static void Vibrate(long long ms);

  // Advertising.
  static void InitAds();
  static void ShowBanner();
  static void HideBanner();
  static void ShowDialogAd();
  static void HideDialogAd();
  static void ShowBigNativeAd();
  static void ShowSingleDialogAd();
  static void ShowInterVideoAd();
  static void ShowNextLevelAd();
  static void CheckResumeAd();
  static void ShowSystemIInterstitialAd();
  static void ShowSystemBanner();
  static void HideSystemBanner();
  static void PlayVideoAd(const std::string& reason, std::function<void()> successAction);
  // The host's message: a completed rewarded video. True when a pending
  // callback was called (and removed).
  static bool OnVideoMessage(const std::string& reason);

  // Configuration values.
  static int NextLevelCPAdsStart();
  static int NextLevelCPAds();
  static int GameRefreshCPAds();
  static int MapCoins();
  static int MapCoinsStartLevel();
  static int UnlockRunModeLevel();
  static int PassLevelAds();
  static bool IsInExam();

  // Analytics.
  static void Report(const std::string& key);
  static void Report(const std::string& key, const std::string& value);
  static void LogPassLevelCount();
  static void StartLevel(const std::string& levelId);
  static void FinishLevel(const std::string& levelId);
  static void FailLevel(const std::string& levelId);

  // Local: the screen y of a design offset from the screen's middle.
  static int TranslateY(float offsetY, int screenWidth, int screenHeight);
};

}  // namespace common
