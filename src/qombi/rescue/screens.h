#pragma once
// The rescue screens the level loop needs: home, the in-game top bar, win
// (with the ten-fold reward), fail, the win title's glow and the run-mode
// unlock dialog.
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/ui/text.h"

namespace engine {
class Button;
class ParticleSystem;
}  // namespace engine

namespace qombi::rescue {

class HomeLayerV2 : public engine::Component {
  ENGINE_TYPE(HomeLayerV2)
 public:
  engine::GameObject* m_objBtnLevel = nullptr;
  engine::Text* m_lbCoin = nullptr;
  void Start() override;
  void Btn_Start();
  void Btn_Level();
  void Btn_Setting();
  void Btn_More();
  void Btn_CoinBg();
  void Btn_Skin();
  void Btn_RunGame();
  void Btn_Home();
};

class InfoLayerV2 : public engine::Component {
  ENGINE_TYPE(InfoLayerV2)
 public:
  engine::Text* m_LvText = nullptr;
  engine::GameObject* m_objBtnHome = nullptr;
  // Opens the skip dialog; shown from level 2 on.
  engine::GameObject* m_objBtnSkip = nullptr;
  static constexpr int kSkipFromLevel = 2;
  void Start() override;
  void UpdateLevelTitle();
  void Btn_Home();
  void Btn_Restart();
  void Btn_SkipLevel();
};

class WinLayerV2 : public engine::Component {
  ENGINE_TYPE(WinLayerV2)
 public:
  static constexpr int kAwardCount = 15;
  engine::GameObject* m_objBtnLevel = nullptr;
  engine::ParticleSystem* m_psWin = nullptr;
  engine::Text* m_lbCoin = nullptr;
  bool m_Rewarded10 = false;
  void Start() override;
  void OnDisable() override;
  void Btn_Level();
  void Btn_Replay();
  void Btn_Next();
  void Btn_Home();
  void Btn_10(engine::GameObject* button);
};

class FailLayerV2 : public engine::Component {
  ENGINE_TYPE(FailLayerV2)
 public:
  engine::GameObject* m_objBtnLevel = nullptr;
  void Start() override;
  void OnDisable() override;
  void Btn_Replay();
  void Btn_Level();
  void Btn_Home();
};

class WinTitleFlash : public engine::Component {
  ENGINE_TYPE(WinTitleFlash)
 public:
  void Start() override;
};

class UnlockDialog : public engine::Component {
  ENGINE_TYPE(UnlockDialog)
 public:
  void Start() override;
  void OnDestroy() override;
  void Btn_Close();
  void Btn_Try();
};

// Writes the coin count into a label now and every 0.5 s.
void StartCoinLabel(engine::Component* host, engine::Text* label);

// The ten-fold reward of a win screen: a rewarded video whose success pays
// 135 coins once (*rewarded guards it while the screen lives) and greys the
// button. Both modes' win screens use it.
void TenfoldReward(engine::Component* screen, bool* rewarded, engine::GameObject* button);

}  // namespace qombi::rescue
