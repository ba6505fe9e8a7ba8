#include "qombi/rescue/qombi_data.h"

#include <algorithm>
#include <charconv>

#include "common/my_android.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "engine/store/settings_store.h"

namespace qombi {

using common::MyDataUtils;
using common::MyLog;

ENGINE_REGISTER_DERIVED(QOMBIData, "qombi::QOMBIData", common::BaseData) {
  t.Field("QOMBIVirtualLevel", &QOMBIData::QOMBIVirtualLevel)
      .Field("PlayerSkinIdx", &QOMBIData::PlayerSkinIdx)
      .Field("m_PlayerSkinLst", &QOMBIData::m_PlayerSkinLst)
      .Field("RunGameVirtualLevel", &QOMBIData::RunGameVirtualLevel)
      .Field("m_RunGameLockState", &QOMBIData::m_RunGameLockState)
      .Field("RGUnlockLevel", &QOMBIData::RGUnlockLevel)
      .Field("PassLevelAds", &QOMBIData::PassLevelAds)
      .Field("PassLevelCounter", &QOMBIData::PassLevelCounter)
      .Field("m_ClearData", &QOMBIData::m_ClearData);
}

void QOMBIData::ClearData() {
  for (const char* k : {Pref_Level, Pref_PlayerSkinIdx, Pref_PlayerSkinLst, Pref_RunGameVirtualLevel,
                        Pref_RunGameLockState})
    MyDataUtils::DeleteKey(k);
  MyLog::Info("清除 qombi data");
}

namespace {
// A stored level that is not a whole number of at least 1 reads as 1.
int ReadLevel(const char* key, int current) {
  int v = MyDataUtils::GetInt(key, current);
  if (v < 1) {
    MyLog::Warn(std::string("qombi data: ") + key + " = " + std::to_string(v) + " is not a level; 1 used");
    return 1;
  }
  return v;
}
}  // namespace

bool QOMBIData::ParseSkinList(const std::string& text, std::vector<int>& out) {
  out.clear();
  bool clean = true;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    std::string piece = text.substr(pos, comma - pos);
    int v = -1;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (ec != std::errc() || end != piece.data() + piece.size() || v < 0 || v >= kPlayerSkinCount ||
        std::find(out.begin(), out.end(), v) != out.end())
      clean = false;
    else
      out.push_back(v);
    pos = comma + 1;
  }
  if (std::find(out.begin(), out.end(), 0) == out.end()) {
    out.insert(out.begin(), 0);
    clean = false;
  }
  return clean;
}

void QOMBIData::Load() {
  if (m_ClearData) ClearData();
  QOMBIVirtualLevel = ReadLevel(Pref_Level, QOMBIVirtualLevel);
  std::string lst = MyDataUtils::GetString(Pref_PlayerSkinLst, "0");
  if (!ParseSkinList(lst, m_PlayerSkinLst))
    MyLog::Warn(std::string("qombi data: ") + Pref_PlayerSkinLst + " = \"" + lst + "\" mended to \"" +
                MyDataUtils::JoinList(m_PlayerSkinLst) + "\"");
  PlayerSkinIdx = MyDataUtils::GetInt(Pref_PlayerSkinIdx, PlayerSkinIdx);
  if (PlayerSkinIdx < 0 || PlayerSkinIdx >= kPlayerSkinCount || !ContainSkin(PlayerSkinIdx)) {
    MyLog::Warn(std::string("qombi data: ") + Pref_PlayerSkinIdx + " = " + std::to_string(PlayerSkinIdx) +
                " is not an owned skin; 0 used");
    PlayerSkinIdx = 0;
  }
  RunGameVirtualLevel = ReadLevel(Pref_RunGameVirtualLevel, RunGameVirtualLevel);
  m_RunGameLockState = MyDataUtils::GetInt(Pref_RunGameLockState, m_RunGameLockState);
  RGUnlockLevel = common::MyAndroid::UnlockRunModeLevel();
  PassLevelAds = common::MyAndroid::PassLevelAds();
}

void QOMBIData::Save() {
  MyDataUtils::SetInt(Pref_Level, QOMBIVirtualLevel);
  MyDataUtils::SetInt(Pref_PlayerSkinIdx, PlayerSkinIdx);
  MyDataUtils::SetArray(Pref_PlayerSkinLst, m_PlayerSkinLst);
  MyDataUtils::SetInt(Pref_RunGameVirtualLevel, RunGameVirtualLevel);
  MyDataUtils::SetInt(Pref_RunGameLockState, m_RunGameLockState);
}

namespace {
int Cycle(int v, int last, int s) {
  if (v <= last) return v;
  int r = (v - last) % (last + 1 - s);
  return r == 0 ? last : s + r - 1;
}
}  // namespace

int QOMBIData::CalQOMBIRealLevel(int v, int s) { return Cycle(v, MaxLevel, s); }
int QOMBIData::CalRunGameRealLevel(int v, int s) { return Cycle(v, RunGameMaxLevel, s); }

int QOMBIData::CalSkinIndex(int v) {
  // Virtual levels start at 1; anything below reads as the first skin.
  if (v < 1) return 0;
  return ((v - 1) / 10) % kMaxSkin;
}

int QOMBIData::GetPlayerSkinPrice(int idx) {
  return idx >= 0 && idx < kPlayerSkinCount ? kPrices[idx] : 0;
}

bool QOMBIData::ContainSkin(int idx) const {
  return std::find(m_PlayerSkinLst.begin(), m_PlayerSkinLst.end(), idx) != m_PlayerSkinLst.end();
}

bool QOMBIData::WillShowInterAd() const {
  return PassLevelAds >= 1 && (PassLevelCounter - 1) % PassLevelAds == 0;
}

bool QOMBIAndroid::IsIgnoreBannerLevel(int realLevel) {
  return std::find(std::begin(ignorBannerArr), std::end(ignorBannerArr), realLevel) != std::end(ignorBannerArr);
}

}  // namespace qombi
