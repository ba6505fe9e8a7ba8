#pragma once
// The shell's one cross-scene singleton: the global record and coins, the
// screen's shape, the swipe thresholds, the host's advertising values with
// the counters and decisions built on them, the back key, the return to the
// foreground and the loading overlay.
#include <string>

#include "common/global_ps_data.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace common {

class GameData : public engine::Component {
  ENGINE_TYPE(GameData)
 public:
  static constexpr float kDevWidth = 720.0f;
  static constexpr float kDevHeight = 1280.0f;
  static constexpr int kMaxLevel = 605;
  static constexpr float kSmallphoneAspect = 0.56220716f;

  static GameData* instance;

  bool Smallphone = false;
  float MinAcceptTime = 0.1f;
  float MinAcceptDistance = 10;
  bool m_DevMode = false;
  bool m_IgnoreAndroid = false;
  bool m_OpenMapCoinForTest = false;
  bool InnerMapCoinToggle = false;
  int CompleteLevelCount = 0;
  int NextLevelAdCounter = 0;
  int m_NextLevelCPAdsStart = 0;
  int m_NextLevelCPAds = 0;
  int m_GameRefreshCPAds = 0;
  int m_MapCoins = 0;
  int m_MapCoinsStartLevel = 3;
  int MapCoinCounter = 0;
  bool WillShowSingleDialogAd = false;
  bool FirstInited = false;
  // A next-level advert was shown in this run.
  bool NextLevelAdSeen = false;

  // Developer mode from the command line (--dev), applied when created.
  static bool s_ForceDevMode;
  // The loading overlay, set by the toast manager.
  static engine::Ref<engine::GameObject> s_ObjLoading;

  static GlobalPsData* GlobalData();
  static bool DevMode();
  static int Coin();
  static int AddCoin(int count);
  static int UseCoin(int count);
  static bool CanExecAndroid();
  static engine::GameObject* ObjLoading() { return s_ObjLoading.get(); }
  static void ShowLoading();
  static void HideLoading();

  // The next-level advert: the first on the first win w with
  // w >= m_NextLevelCPAdsStart and (w - 1) mod m_NextLevelCPAds = 0, then one
  // every m_NextLevelCPAds wins (NextLevelAdCounter counts the wins since).
  bool NeedShowNextLevel() const;
  // The advert was shown: the count of wins starts again.
  void NextLevelAdShown();
  bool NeedMapCoin() const;
  void ShowRefreshAd();
  void OnAndroidMsg(std::string msg);
  void InitDeviceInfo();
  engine::Routine AsyncPreload(std::string key);

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnAppPause(bool paused) override;
  void OnDestroy() override;

 private:
  GlobalPsData* m_GlobalData = nullptr;
};

}  // namespace common
