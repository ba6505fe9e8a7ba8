#pragma once
// Settings: the sound and vibration switches, the privacy and service pages,
// the colour marks switch ("色弱辅助"), and the account cancellation (coins to zero, HousePaint back to level 1).
#include "common/base_dialog.h"
#include "engine/ui/selectable.h"

namespace common {

class SettingDialog : public BaseDialog {
  ENGINE_TYPE(SettingDialog)
 public:
  // HousePaint's progress, the one game record a cancellation clears.
  static constexpr const char* kHousePaintLevelKey = "hp_virtual_level";

  engine::Toggle* m_TgSound = nullptr;
  engine::Ref<engine::GameObject> m_ObjDisSoundImg;
  engine::Toggle* m_TgVibrate = nullptr;
  engine::Ref<engine::GameObject> m_ObjDisVibrateImg;
  engine::Ref<engine::GameObject> m_ObjZX;
  engine::Toggle* m_TgColorMarks = nullptr;

  void Btn_Close();
  void Btn_Sound();
  void Btn_Vibrate();
  // Stored at once: the games read it when they draw a level.
  void Btn_ColorMarks();
  void Btn_Yinsi();
  void Btn_ZhengCe();
  void Btn_ShowZXDialog();
  void Btn_ZX_Ok();
  void Btn_ZX_Cancel();

  void Start() override;
  void OnDestroy() override;
};

}  // namespace common
