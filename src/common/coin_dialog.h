#pragma once
// Free coins: a rewarded video for 50 coins.
#include "common/base_dialog.h"
#include "engine/ui/text.h"

namespace common {

class CoinDialog : public BaseDialog {
  ENGINE_TYPE(CoinDialog)
 public:
  static constexpr int kAwardCount = 50;
  // Taps after a request are ignored this long: the host takes a moment to
  // put its video up, and a second tap must not ask twice.
  static constexpr float kVideoDebounce = 0.7f;

  engine::Text* m_lbAwardCount = nullptr;
  bool m_ReqingVideo = false;

  void Btn_Free();
  void Btn_Close();

  void Start() override;
  void OnDestroy() override;
};

}  // namespace common
