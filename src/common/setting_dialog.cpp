#include "common/setting_dialog.h"

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_data_utils.h"
#include "common/toast_mgr.h"

namespace common {

ENGINE_REGISTER_DERIVED(SettingDialog, "common::SettingDialog", BaseDialog) {
  t.Field("m_TgSound", &SettingDialog::m_TgSound)
      .Field("m_ObjDisSoundImg", &SettingDialog::m_ObjDisSoundImg)
      .Field("m_TgVibrate", &SettingDialog::m_TgVibrate)
      .Field("m_ObjDisVibrateImg", &SettingDialog::m_ObjDisVibrateImg)
      .Field("m_ObjZX", &SettingDialog::m_ObjZX)
      .Field("m_TgColorMarks", &SettingDialog::m_TgColorMarks)
      .Handler("Btn_Close", &SettingDialog::Btn_Close)
      .Handler("Btn_Sound", &SettingDialog::Btn_Sound)
      .Handler("Btn_Vibrate", &SettingDialog::Btn_Vibrate)
      .Handler("Btn_ColorMarks", &SettingDialog::Btn_ColorMarks)
      .Handler("Btn_Yinsi", &SettingDialog::Btn_Yinsi)
      .Handler("Btn_ZhengCe", &SettingDialog::Btn_ZhengCe)
      .Handler("Btn_ShowZXDialog", &SettingDialog::Btn_ShowZXDialog)
      .Handler("Btn_ZX_Ok", &SettingDialog::Btn_ZX_Ok)
      .Handler("Btn_ZX_Cancel", &SettingDialog::Btn_ZX_Cancel);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* g = o.get()) g->SetActive(on);
}
}  // namespace

void SettingDialog::Start() {
  Show(m_ObjZX, false);
  BaseDialog::Start();
  GlobalPsData* g = GameData::GlobalData();
  bool sound = g ? g->SoundEnable() : true;
  bool vibrate = g ? g->VibrateEnable() : true;
  if (m_TgSound) m_TgSound->SetIsOnWithoutNotify(sound);
  Show(m_ObjDisSoundImg, !sound);
  if (m_TgVibrate) m_TgVibrate->SetIsOnWithoutNotify(vibrate);
  Show(m_ObjDisVibrateImg, !vibrate);
  if (m_TgColorMarks) m_TgColorMarks->SetIsOnWithoutNotify(g && g->ColorMarksEnable());
  if (MyAndroid::IsHwAdTest) {
    MyAndroid::HideBanner();
    MyAndroid::ShowSystemIInterstitialAd();
  } else {
    MyAndroid::ShowDialogAd();
  }
}

void SettingDialog::Btn_Sound() {
  HostBtnSound();
  // The toggle's own isOn is taken as the new state; nothing is flipped here. The picture marks
  // the off state, hence the inverted flag.
  bool on = m_TgSound ? m_TgSound->isOn : true;
  Show(m_ObjDisSoundImg, !on);
  if (GlobalPsData* g = GameData::GlobalData()) g->SetSoundState(on);
}

void SettingDialog::Btn_Vibrate() {
  HostBtnSound();
  bool on = m_TgVibrate ? m_TgVibrate->isOn : true;
  Show(m_ObjDisVibrateImg, !on);
  if (GlobalPsData* g = GameData::GlobalData()) g->SetVibrateState(on);
}

void SettingDialog::Btn_ColorMarks() {
  HostBtnSound();
  GlobalPsData* g = GameData::GlobalData();
  if (!g) return;
  g->SetColorMarksState(m_TgColorMarks && m_TgColorMarks->isOn);
  g->SaveData();
}

void SettingDialog::Btn_Yinsi() {
  HostBtnSound();
  MyAndroid::ShowYinSi();
}

void SettingDialog::Btn_ZhengCe() {
  HostBtnSound();
  MyAndroid::ShowFuWuXieYi();
}

void SettingDialog::Btn_ShowZXDialog() {
  HostBtnSound();
  Show(m_ObjZX, true);
}

void SettingDialog::Btn_ZX_Ok() {
  HostBtnSound();
  GlobalPsData* g = GameData::GlobalData();
  if (g) g->Coin = 0;
  // The level key is kept apart from the global record, so it is deleted even when there is no
  // record to reset.
  MyDataUtils::DeleteKey(kHousePaintLevelKey);
  if (g) g->SaveData();
  Show(m_ObjZX, false);
  if (ToastMgr::instance) ToastMgr::instance->Tip("注销成功!");
}

void SettingDialog::Btn_ZX_Cancel() {
  HostBtnSound();
  Show(m_ObjZX, false);
}

void SettingDialog::Btn_Close() {
  HostBtnSound();
  CloseTop();
}

void SettingDialog::OnDestroy() {
  // Matches the branch in Start: the dialog ad is hidden only in the mode that asked for it.
  if (!MyAndroid::IsHwAdTest) MyAndroid::HideDialogAd();
  MyAndroid::ShowBanner();
}

}  // namespace common
