#include "qombi/rescue/screens.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_materials.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/scene_navi.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/selectable.h"
#include "qombi/app.h"
#include "qombi/rescue/game.h"
#include "qombi/rescue/nav.h"

namespace qombi::rescue {

using common::MyAndroid;
using common::MyLog;
namespace tw = engine::tween;

namespace {
QOMBINav* Nav() { return QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr; }
void Click() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
}
void Open(engine::AssetRef<engine::Template> QOMBIRes::*field) {
  QOMBIRes* res = QOMBIApp::Res();
  if (!res || !(res->*field)) {
    Toast("即将开放");
    return;
  }
  if (common::DialogMgr::instance) common::DialogMgr::instance->ShowDialog(res->*field);
}
}  // namespace

void StartCoinLabel(engine::Component* host, engine::Text* label) {
  if (!label) return;
  engine::Ref<engine::Text> ref(label);
  auto write = [ref] {
    if (auto* l = ref.get()) l->text = std::to_string(common::GameData::Coin());
  };
  write();
  common::MyBehaviourExt::RepeatRun(host, 0.5f, write);
}

// ---------------- home ----------------

ENGINE_REGISTER(HomeLayerV2, "qombi::HomeLayerV2") {
  t.Field("m_objBtnLevel", &HomeLayerV2::m_objBtnLevel)
      .Field("m_lbCoin", &HomeLayerV2::m_lbCoin)
      .Handler("Btn_Start", &HomeLayerV2::Btn_Start)
      .Handler("Btn_Level", &HomeLayerV2::Btn_Level)
      .Handler("Btn_Setting", &HomeLayerV2::Btn_Setting)
      .Handler("Btn_More", &HomeLayerV2::Btn_More)
      .Handler("Btn_CoinBg", &HomeLayerV2::Btn_CoinBg)
      .Handler("Btn_Skin", &HomeLayerV2::Btn_Skin)
      .Handler("Btn_RunGame", &HomeLayerV2::Btn_RunGame)
      .Handler("Btn_Home", &HomeLayerV2::Btn_Home);
}

void HomeLayerV2::Start() {
  if (m_objBtnLevel) m_objBtnLevel->SetActive(common::GameData::DevMode());
  StartCoinLabel(this, m_lbCoin);
}

void HomeLayerV2::Btn_Start() {
  Click();
  if (QOMBINav* n = Nav()) n->ShowGame();
}
void HomeLayerV2::Btn_Level() {
  Click();
  Open(&QOMBIRes::pf_levelDialog);
}
void HomeLayerV2::Btn_Setting() {
  Click();
  Open(&QOMBIRes::pf_settingDialog);
}
void HomeLayerV2::Btn_More() { Click(); }
void HomeLayerV2::Btn_CoinBg() {
  Click();
  MyLog::Info("bgcoin clicked!");
  Open(&QOMBIRes::pf_CoinDialog);
}
void HomeLayerV2::Btn_Skin() {
  Click();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowSkin();
}
void HomeLayerV2::Btn_RunGame() {
  Click();
  QOMBIData* d = QOMBIApp::Data();
  if (!d) return;
  if (d->RGUnlockLevel < d->QOMBIVirtualLevel) {
    if (QOMBIApp::instance) QOMBIApp::instance->ShowRunGame();
  } else {
    Toast("通过第" + std::to_string(d->RGUnlockLevel) + "关解锁跑酷玩法!");
  }
}
void HomeLayerV2::Btn_Home() {
  Click();
  common::SceneNavi::NaviHome();
}

// ---------------- top bar ----------------

ENGINE_REGISTER(InfoLayerV2, "qombi::InfoLayerV2") {
  t.Field("m_LvText", &InfoLayerV2::m_LvText)
      .Field("m_objBtnHome", &InfoLayerV2::m_objBtnHome)
      .Field("m_objBtnSkip", &InfoLayerV2::m_objBtnSkip)
      .Handler("Btn_SkipLevel", &InfoLayerV2::Btn_SkipLevel)
      .Handler("Btn_Home", &InfoLayerV2::Btn_Home)
      .Handler("Btn_Restart", &InfoLayerV2::Btn_Restart);
}

void InfoLayerV2::Start() {
  if (m_objBtnHome) m_objBtnHome->SetActive(false);
  UpdateLevelTitle();
}

void InfoLayerV2::UpdateLevelTitle() {
  QOMBIData* d = QOMBIApp::Data();
  if (m_LvText && d) m_LvText->text = "第" + std::to_string(d->QOMBIVirtualLevel) + "关";
  if (m_objBtnSkip) m_objBtnSkip->SetActive(d && d->QOMBIVirtualLevel >= kSkipFromLevel);
}

void InfoLayerV2::Btn_SkipLevel() {
  Click();
  Open(&QOMBIRes::pf_SkipDialog);
}

void InfoLayerV2::Btn_Home() {
  Click();
  if (QOMBINav* n = Nav()) n->ShowHome();
}

void InfoLayerV2::Btn_Restart() {
  Click();
  QOMBIData* d = QOMBIApp::Data();
  if (!d) return;
  if (!QOMBIAndroid::IsIgnoreBannerLevel(d->GetQOMBIRealLevel())) MyAndroid::ShowSingleDialogAd();
  if (QOMBINav* n = Nav()) n->LoadLevel(d->QOMBIVirtualLevel, true);
  MyAndroid::Report("resart_game");
}

// ---------------- win ----------------

ENGINE_REGISTER(WinLayerV2, "qombi::WinLayerV2") {
  t.Field("m_objBtnLevel", &WinLayerV2::m_objBtnLevel)
      .Field("m_psWin", &WinLayerV2::m_psWin)
      .Field("m_lbCoin", &WinLayerV2::m_lbCoin)
      .Field("m_Rewarded10", &WinLayerV2::m_Rewarded10)
      .Handler("Btn_Level", &WinLayerV2::Btn_Level)
      .Handler("Btn_Replay", &WinLayerV2::Btn_Replay)
      .Handler("Btn_Next", &WinLayerV2::Btn_Next)
      .Handler("Btn_Home", &WinLayerV2::Btn_Home)
      .Handler("Btn_10", &WinLayerV2::Btn_10);
}

void WinLayerV2::Start() {
  common::GameData::AddCoin(kAwardCount);
  if (m_psWin) m_psWin->Play();
  if (m_objBtnLevel) m_objBtnLevel->SetActive(common::GameData::DevMode());
  QOMBIData* d = QOMBIApp::Data();
  if (!d) return;
  MyAndroid::Report("pass_level_" + std::to_string(d->QOMBIVirtualLevel));
  MyAndroid::Report("pass_level");
  d->QOMBIVirtualLevel += 1;
  d->PassLevelCounter += 1;
  d->SaveData();
  if (auto* g = common::GameData::GlobalData()) g->SaveData();
  common::MyBehaviourExt::DelayRun(this, 0, [] { MyAndroid::ShowDialogAd(); });
  StartCoinLabel(this, m_lbCoin);
  MyAndroid::LogPassLevelCount();
  if (GameV2::instance) GameV2::instance->CacheLevel(d->GetQOMBIRealLevel(), QOMBIData::CalSkinIndex(d->QOMBIVirtualLevel));
}

void WinLayerV2::OnDisable() { MyAndroid::HideDialogAd(); }

void WinLayerV2::Btn_Level() {
  Click();
  Open(&QOMBIRes::pf_levelDialog);
}
void WinLayerV2::Btn_Replay() {
  Click();
  if (QOMBIData* d = QOMBIApp::Data())
    if (QOMBINav* n = Nav()) n->LoadLevel(d->QOMBIVirtualLevel - 1, true);
}
void WinLayerV2::Btn_Next() {
  Click();
  QOMBIData* d = QOMBIApp::Data();
  if (!d) return;
  if (QOMBINav* n = Nav()) n->LoadLevel(d->QOMBIVirtualLevel, true);
  if (d->WillShowInterAd()) MyAndroid::ShowInterVideoAd();
}
void WinLayerV2::Btn_Home() {
  Click();
  if (QOMBINav* n = Nav()) n->ShowHome();
}

void WinLayerV2::Btn_10(engine::GameObject* button) {
  Click();
  TenfoldReward(this, &m_Rewarded10, button);
}

void TenfoldReward(engine::Component* screen, bool* rewarded, engine::GameObject* button) {
  if (*rewarded) return;  // paid once; the button is grey from then on
  engine::Ref<engine::GameObject> bref(button);
  engine::Ref<engine::Component> self(screen);
  MyAndroid::PlayVideoAd(MyConstants::video_10time_coin, [bref, self, rewarded] {
    // The flag lives as long as its screen.
    if (!self || *rewarded) return;
    *rewarded = true;
    MyAndroid::Report(UMKeys::video_150coins);
    common::GameData::AddCoin(135);
    // Won: the global record is written now.
    if (auto* g = common::GameData::GlobalData()) g->SaveData();
    Toast("奖励成功.");
    if (auto* b = bref.get()) {
      if (auto* btn = b->GetComponent<engine::Button>()) {
        btn->SetInteractable(false);
        common::GlobalMaterials::SetGray(btn->target(), true);
      }
    }
  });
}

// ---------------- fail ----------------

ENGINE_REGISTER(FailLayerV2, "qombi::FailLayerV2") {
  t.Field("m_objBtnLevel", &FailLayerV2::m_objBtnLevel)
      .Handler("Btn_Replay", &FailLayerV2::Btn_Replay)
      .Handler("Btn_Level", &FailLayerV2::Btn_Level)
      .Handler("Btn_Home", &FailLayerV2::Btn_Home);
}

void FailLayerV2::Start() {
  if (m_objBtnLevel) m_objBtnLevel->SetActive(common::GameData::DevMode());
  if (auto* s = QOMBIApp::SoundMgr()) s->PlayFailSound();
  common::MyBehaviourExt::DelayRun(this, 0, [] { MyAndroid::ShowDialogAd(); });
}
void FailLayerV2::OnDisable() { MyAndroid::HideDialogAd(); }
void FailLayerV2::Btn_Replay() {
  Click();
  if (QOMBIData* d = QOMBIApp::Data())
    if (QOMBINav* n = Nav()) n->LoadLevel(d->QOMBIVirtualLevel, true);
}
void FailLayerV2::Btn_Level() {
  Click();
  Open(&QOMBIRes::pf_levelDialog);
}
void FailLayerV2::Btn_Home() {
  Click();
  if (QOMBINav* n = Nav()) n->ShowHome();
}

// ---------------- glow and unlock dialog ----------------

ENGINE_REGISTER(WinTitleFlash, "qombi::WinTitleFlash") {}

void WinTitleFlash::Start() {
  engine::Transform& t = transform();
  t.SetLocalScale({0.1f, 0.1f, 0.1f});
  tw::LocalRotate(t, engine::Vec3{0, 0, -360}, 3.f)
      .SetRelative()
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Incremental);
  auto seq = tw::NewSequence();
  seq.Append(tw::Scale(t, 1.2f, 1.f)).Append(tw::Scale(t, 1.f, 0.5f));
  seq.SetLink(gameObject());
}

ENGINE_REGISTER(UnlockDialog, "qombi::UnlockDialog") {
  t.Handler("Btn_Close", &UnlockDialog::Btn_Close).Handler("Btn_Try", &UnlockDialog::Btn_Try);
}

void UnlockDialog::Start() {
  if (GameV2::instance) GameV2::instance->HideInfoLayer();
}
void UnlockDialog::OnDestroy() {
  if (GameV2::instance) GameV2::instance->ShowInfoLayer();
}
void UnlockDialog::Btn_Close() {
  Click();
  if (common::DialogMgr::instance) common::DialogMgr::instance->CloseDialog();
}
void UnlockDialog::Btn_Try() {
  Click();
  if (common::DialogMgr::instance) common::DialogMgr::instance->CloseDialog();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowRunGame();
}

}  // namespace qombi::rescue
