#include "common/game_data.h"

#include "common/my_android.h"
#include "common/my_log.h"
#include "engine/assets/assets.h"
#include "engine/host/host.h"
#include "engine/runtime.h"

namespace common {

GameData* GameData::instance = nullptr;
bool GameData::s_ForceDevMode = false;
engine::Ref<engine::GameObject> GameData::s_ObjLoading;

static GameData* InstanceOrNull() { return GameData::instance; }

ENGINE_REGISTER(GameData, "common::GameData") {
  t.Field("Smallphone", &GameData::Smallphone)
      .Field("MinAcceptTime", &GameData::MinAcceptTime)
      .Field("MinAcceptDistance", &GameData::MinAcceptDistance)
      .Field("m_DevMode", &GameData::m_DevMode)
      .Field("m_IgnoreAndroid", &GameData::m_IgnoreAndroid)
      .Field("m_OpenMapCoinForTest", &GameData::m_OpenMapCoinForTest)
      .Field("InnerMapCoinToggle", &GameData::InnerMapCoinToggle)
      .Field("CompleteLevelCount", &GameData::CompleteLevelCount)
      .Field("NextLevelAdCounter", &GameData::NextLevelAdCounter)
      .Field("m_NextLevelCPAdsStart", &GameData::m_NextLevelCPAdsStart)
      .Field("m_NextLevelCPAds", &GameData::m_NextLevelCPAds)
      .Field("m_GameRefreshCPAds", &GameData::m_GameRefreshCPAds)
      .Field("m_MapCoins", &GameData::m_MapCoins)
      .Field("m_MapCoinsStartLevel", &GameData::m_MapCoinsStartLevel)
      .Field("MapCoinCounter", &GameData::MapCoinCounter)
      .Field("WillShowSingleDialogAd", &GameData::WillShowSingleDialogAd)
      .Field("FirstInited", &GameData::FirstInited)
      .Field("NextLevelAdSeen", &GameData::NextLevelAdSeen)
      .StaticProperty("Coin", [] { return GameData::Coin(); })
      .StaticProperty("DevMode", [] { return GameData::DevMode(); })
      .StaticProperty("CanExecAndroid", [] { return GameData::CanExecAndroid(); })
      .Handler("OnAndroidMsg", &GameData::OnAndroidMsg);
}

// Looks the record up on the object that carries GameData and keeps the pointer. A failed lookup
// is not remembered, so a record added later is still found by the next call.
GlobalPsData* GameData::GlobalData() {
  GameData* gd = InstanceOrNull();
  if (!gd) return nullptr;
  if (!gd->m_GlobalData) gd->m_GlobalData = gd->gameObject()->GetComponent<GlobalPsData>();
  return gd->m_GlobalData;
}

bool GameData::DevMode() {
  GameData* gd = InstanceOrNull();
  return gd && gd->m_DevMode;
}

int GameData::Coin() {
  GlobalPsData* g = GlobalData();
  return g ? g->Coin : 0;
}

// Gives the new balance. Without a record it gives 0 and the coins are not kept anywhere.
int GameData::AddCoin(int count) {
  GlobalPsData* g = GlobalData();
  if (!g) return 0;
  g->Coin += count;
  return g->Coin;
}

int GameData::UseCoin(int count) {
  GlobalPsData* g = GlobalData();
  if (!g) return 0;
  g->Coin -= count;
  return g->Coin;
}

// A host counts when a channel is attached (the Android activity, or the
// desktop stand-in) and the scene does not ask to ignore it.
bool GameData::CanExecAndroid() {
  engine::HostBridge* b = engine::HostBridge::Get();
  if (!b || !b->attached()) return false;
  GameData* gd = InstanceOrNull();
  // Without a GameData there is nobody to ask for ignoring the host, so the attached channel alone
  // decides.
  return !(gd && gd->m_IgnoreAndroid);
}

void GameData::ShowLoading() {
  if (auto* o = s_ObjLoading.get()) o->SetActive(true);
}

void GameData::HideLoading() {
  if (auto* o = s_ObjLoading.get()) o->SetActive(false);
}

bool GameData::NeedShowNextLevel() const {
  if (CompleteLevelCount < m_NextLevelCPAdsStart) return false;
  if (m_NextLevelCPAds <= 0) return false;
  if (NextLevelAdSeen) return NextLevelAdCounter >= m_NextLevelCPAds;
  return (NextLevelAdCounter - 1) % m_NextLevelCPAds == 0;
}

void GameData::NextLevelAdShown() {
  NextLevelAdCounter = 0;
  NextLevelAdSeen = true;
}

// The test toggle wins over everything else. Otherwise the player must have passed
// m_MapCoinsStartLevel levels and the counter must be a multiple of m_MapCoins: with 3, the counts
// 0, 3 and 6 say yes and 1, 2, 4 and 5 say no.
bool GameData::NeedMapCoin() const {
  if (InnerMapCoinToggle) return true;
  if (m_MapCoins <= 0) return false;
  GlobalPsData* g = GlobalData();
  if (!g || g->PassedLevel < m_MapCoinsStartLevel) return false;
  return MapCoinCounter % m_MapCoins == 0;
}

void GameData::ShowRefreshAd() {
  // The value serves only as a switch here; its size makes no difference. The flag is raised
  // before the call, so whatever the call triggers already sees it.
  if (m_GameRefreshCPAds > 0) {
    MyLog::Info("播放 <刷新插屏> 广告!");
    WillShowSingleDialogAd = true;
    MyAndroid::ShowSingleDialogAd();
  }
}

void GameData::OnAndroidMsg(std::string msg) { MyAndroid::OnVideoMessage(msg); }

void GameData::InitDeviceInfo() {
  engine::Vec2 s = runtime()->input.screenSize;
  // Width over height, so a squat screen counts as small: 720 x 1280 gives 0.5625 and passes, 1080
  // x 2400 gives 0.45 and does not. The height test comes first to avoid dividing by zero.
  Smallphone = s.y > 0 && s.x / s.y >= kSmallphoneAspect;
}

// Loads an asset and gives the handle straight back, without looking at the result. The key is
// copied into the routine, so the caller's string need not outlive the call.
engine::Routine GameData::AsyncPreload(std::string key) {
  engine::Assets* assets = engine::Assets::Current();
  if (!assets) co_return;
  engine::AssetHandle h = assets->Load(key);
  co_await h;
  h.Release();
}

void GameData::OnCreate() {
  // A second GameData removes its whole object and returns before it touches the instance or the
  // callbacks, so the first one keeps its counters and record.
  if (instance && instance != this) {
    MyLog::Info("删除新创建的GameData");
    runtime()->Destroy(gameObject());
    return;
  }
  instance = this;
  runtime()->DontDestroyOnLoad(gameObject());
  // The command line can only switch developer mode on; a scene that already has it on keeps it.
  // This must come before InnerMapCoinToggle is worked out from m_DevMode below.
  if (s_ForceDevMode) m_DevMode = true;
  InitDeviceInfo();
  InnerMapCoinToggle = m_DevMode ? m_OpenMapCoinForTest : false;
  MyAndroid::s_CanExec = [] { return GameData::CanExecAndroid(); };
  MyAndroid::s_VibrateEnabled = [] {
    GlobalPsData* g = GameData::GlobalData();
    // Vibration counts as on while there is no record. The record is asked on each call, so a
    // changed switch takes effect at once.
    return !g || g->VibrateEnable();
  };
}

void GameData::Start() {
  // The instance is set in OnCreate, so a duplicate on its way out stops here; Update and
  // OnAppPause make the same test.
  if (instance != this) return;
  m_NextLevelCPAdsStart = MyAndroid::NextLevelCPAdsStart();
  m_NextLevelCPAds = MyAndroid::NextLevelCPAds();
  m_GameRefreshCPAds = MyAndroid::GameRefreshCPAds();
  m_MapCoins = MyAndroid::MapCoins();
  m_MapCoinsStartLevel = MyAndroid::MapCoinsStartLevel();
  // The host's messages are addressed by object name and handler name, so the text has to match
  // the Handler entry in the registration above.
  MyAndroid::RegistAndroid(gameObject()->name, "OnAndroidMsg");
}

void GameData::Update() {
  if (instance != this) return;
  // The back key is passed to the host only in the launcher scene; in other scenes this method
  // ignores it.
  if (runtime()->input.GetKeyDown(engine::Key::Escape) && runtime()->sceneName() == "NewLaunch") {
    MyLog::Info("收到android back按键!");
    MyAndroid::BackPressed();
  }
}

void GameData::OnAppPause(bool paused) {
  if (instance != this || paused) return;
  MyLog::Info("====================游戏回到前台!");
  MyAndroid::CheckResumeAd();
}

void GameData::OnDestroy() {
  // Only the owner lets go. A duplicate destroyed by OnCreate also ends up here and must not clear
  // the live instance or its callbacks.
  if (instance == this) {
    instance = nullptr;
    MyAndroid::s_CanExec = nullptr;
    MyAndroid::s_VibrateEnabled = nullptr;
  }
}

}  // namespace common
