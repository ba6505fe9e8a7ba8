#pragma once
// The launcher, the first screen and the hub every game returns to: the coin
// balance, the sign-in, settings, coin and more-games buttons, and the six
// game tiles.
#include <string>

#include "common/common_sound_mgr.h"
#include "common/game_item.h"
#include "common/i_host.h"
#include "engine/reflect.h"
#include "engine/template.h"
#include "engine/ui/text.h"

namespace common {

class NewLauncher : public engine::Component, public IHost {
  ENGINE_TYPE(NewLauncher)
 public:
  static constexpr const char* Msg_BtnSound = "btn_sound";
  static constexpr const char* Msg_CheckSignTip = "check_signtip";
  // One asset of each downloadable game's group: loading it brings the group.
  static constexpr const char* kMazeResKey = "Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab";
  static constexpr const char* kQOMBIResKey =
      "Assets/GameMain/QOMBI/RunGame/rungame_levels/run_level_1.prefab";

  engine::AssetRef<engine::Template> pf_SettingDialog;
  engine::AssetRef<engine::Template> pf_CoinDialog;
  engine::AssetRef<engine::Template> pf_SignDialog;
  engine::Ref<engine::Text> m_lbCoin;
  engine::Ref<engine::GameObject> m_ObjTip;
  engine::Ref<GameItem> m_ItemQOMBI;
  engine::Ref<GameItem> m_ItemPopcan;
  engine::Ref<GameItem> m_ItemFerrule;
  engine::Ref<GameItem> m_ItemLetPop;
  engine::Ref<GameItem> m_ItemMaze;
  engine::Ref<GameItem> m_ItemHousePaint;
  engine::Ref<engine::GameObject> m_tTitle;
  // The review-mode HousePaint button: shown only while the two downloadable
  // games are hidden, in the room they leave.
  engine::Ref<engine::GameObject> m_ObjExamine;
  // Found among the launcher's children when it starts.
  engine::Ref<CommonSoundMgr> m_SoundMgr;

  void UpdateCoinLabel();
  void CommonBtnSound();
  // The reminder mark on the sign-in button: shown while today's sign-in is open.
  void CheckSignTip();
  // Whether today's sign-in is still open: the local date differs from the
  // date of the last sign-in.
  static bool CanSign();
  // What the launcher's dialogs say back: "btn_sound" and "check_signtip".
  void Call(const std::string& msg);
  void Call(const std::string& msg, const std::any& state) override { Call(msg); }

  void Btn_LetPop();
  void Btn_Maze();
  void Btn_HousePaint();
  void Btn_Popcan();
  void Btn_Ferrule();
  void Btn_QOMBI();
  void Btn_MoreGame();
  void Btn_HousePaintForExamine();
  void Btn_Sign();
  void Btn_Setting();
  void Btn_Coin();

  void Start() override;
};

}  // namespace common
