#pragma once
// QOMBI's save data and the small tables of the scene shell: level and skin
// mappings, owned hero skins, the interstitial rhythm, report names.
#include <string>
#include <vector>

#include "common/base_data.h"

namespace qombi {

class QOMBIData : public common::BaseData {
  ENGINE_TYPE(QOMBIData)
 public:
  static constexpr int kPlayerSkinCount = 9;
  static constexpr int MaxLevel = 260;
  static constexpr int RunGameMaxLevel = 40;
  static constexpr int kMaxSkin = 26;
  static constexpr int kPrices[kPlayerSkinCount] = {0, 200, 300, 500, 500, 1000, 1000, 1000, 1000};

  static constexpr const char* Pref_Level = "qombi_level";
  static constexpr const char* Pref_PlayerSkinIdx = "qombi_playerSkinIdx";
  static constexpr const char* Pref_PlayerSkinLst = "qombi_playerSkinLst";
  static constexpr const char* Pref_RunGameVirtualLevel = "qombi_rg_virtual_level";
  static constexpr const char* Pref_RunGameLockState = "qombi_rg_lockstate";

  int QOMBIVirtualLevel = 1;
  int PlayerSkinIdx = 0;
  std::vector<int> m_PlayerSkinLst{0};
  int RunGameVirtualLevel = 1;
  int m_RunGameLockState = 0;
  int RGUnlockLevel = 0;
  int PassLevelAds = 0;
  int PassLevelCounter = 0;
  bool m_ClearData = false;

  void Load() override;
  void Save() override;
  static void ClearData();
  // Both modes' levels, the run mode's lock and the hero skins owned: won or
  // paid for.
  void DurableValues(std::vector<int>& out) const override {
    out.insert(out.end(), {QOMBIVirtualLevel, RunGameVirtualLevel, m_RunGameLockState, PlayerSkinIdx});
    out.insert(out.end(), m_PlayerSkinLst.begin(), m_PlayerSkinLst.end());
  }

  static int CalQOMBIRealLevel(int virtualLevel, int repeatStartLevel);
  int GetQOMBIRealLevel() const { return CalQOMBIRealLevel(QOMBIVirtualLevel, 11); }
  static int CalRunGameRealLevel(int virtualLevel, int repeatStartLevel);
  static int CalSkinIndex(int virtualLevel);

  static int GetPlayerSkinPrice(int idx);
  bool ContainSkin(int idx) const;
  void AddPlayerSkin(int idx) { m_PlayerSkinLst.push_back(idx); }
  bool IsRunGameUnLock() const { return m_RunGameLockState > 0; }
  void SetRunGameUnlocked() { m_RunGameLockState = 1; }
  bool WillShowInterAd() const;

  // The stored skin list read leniently: every entry that is a skin index
  // is kept (once), and skin 0 is always owned. False when something was
  // dropped or added.
  static bool ParseSkinList(const std::string& text, std::vector<int>& out);
};

struct QOMBIAndroid {
  static constexpr int ignorBannerArr[] = {9, 10, 27, 29};
  static bool IsIgnoreBannerLevel(int realLevel);
};

struct UMKeys {
  static constexpr const char* goto_skin_page = "goto_skin_page";
  static constexpr const char* video_coins = "video_coins";
  static constexpr const char* video_150coins = "video_150coins";
};

struct MyConstants {
  static constexpr const char* video_freecoin = "video_freecoin";
  static constexpr const char* video_10time_coin = "video_10time_coin";
  static constexpr const char* video_skip_level = "video_skip_level";
};

}  // namespace qombi
