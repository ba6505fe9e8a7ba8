#include "common/coin_dialog.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/toast_mgr.h"

namespace common {

ENGINE_REGISTER_DERIVED(CoinDialog, "common::CoinDialog", BaseDialog) {
  t.Field("m_lbAwardCount", &CoinDialog::m_lbAwardCount)
      .Field("m_ReqingVideo", &CoinDialog::m_ReqingVideo)
      .Handler("Btn_Free", &CoinDialog::Btn_Free)
      .Handler("Btn_Close", &CoinDialog::Btn_Close);
}

void CoinDialog::Start() {
  if (m_lbAwardCount) m_lbAwardCount->SetText(std::to_string(kAwardCount));
  BaseDialog::Start();
  if (MyAndroid::IsHwAdTest) {
    MyAndroid::HideBanner();
    MyAndroid::ShowSystemBanner();
  } else {
    MyAndroid::ShowBigNativeAd();
  }
}

void CoinDialog::Btn_Free() {
  if (m_ReqingVideo) return;
  HostBtnSound();
  m_ReqingVideo = true;
  MyBehaviourExt::DelayRun(this, kVideoDebounce, [this] { m_ReqingVideo = false; });
  // The reward comes in a later frame, maybe after this dialog is gone and
  // another opened: it closes this dialog only if it is still open.
  engine::Ref<engine::GameObject> self(gameObject());
  MyAndroid::PlayVideoAd("freecoin", [self] {
    if (DialogMgr::instance) DialogMgr::instance->CloseDialog(self.get());
    if (ToastMgr::instance) ToastMgr::instance->CoinToast(kAwardCount);
    GameData::AddCoin(kAwardCount);
    MyAndroid::Report("video_coins");
  });
}

void CoinDialog::Btn_Close() {
  HostBtnSound();
  CloseTop();
}

void CoinDialog::OnDestroy() {
  // Must test the same switch as Start, so that the ad hidden is the one shown.
  if (MyAndroid::IsHwAdTest)
    MyAndroid::HideSystemBanner();
  else
    MyAndroid::HideDialogAd();
  MyAndroid::ShowBanner();
}

}  // namespace common
