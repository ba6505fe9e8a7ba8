// QOMBI's save data: the level and skin mappings, the interstitial rhythm,
// stored values read back (and mended when they are bad), clearing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/my_data_utils.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "qombi/rescue/qombi_data.h"

using qombi::QOMBIData;
using common::MyDataUtils;

namespace {

struct StoreDir {
  std::filesystem::path dir;
  StoreDir() {
    dir = std::filesystem::temp_directory_path() /
          ("pastime-qombi-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::SettingsStore::Open(dir.string());
  }
  ~StoreDir() {
    engine::SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }
};

// A loaded QOMBIData on an object of its own, as in the scene.
QOMBIData* Loaded(engine::Runtime& rt) {
  engine::GameObject* o = rt.CreateObject("QOMBIApp");
  return o->AddComponent<QOMBIData>();
}

}  // namespace

TEST(QOMBIData, RealLevelsRepeatFromTheGivenLevelPastTheLast) {
  struct Case {
    int v, s, rescue;
  } rescue[] = {{1, 11, 1},     {260, 11, 260}, {261, 11, 11}, {262, 11, 12},
                {510, 11, 260}, {511, 11, 11},  {761, 11, 11}, {300, 1, 40}};
  for (auto c : rescue) EXPECT_EQ(QOMBIData::CalQOMBIRealLevel(c.v, c.s), c.rescue) << c.v << " from " << c.s;
  struct RunCase {
    int v, run;
  } run[] = {{1, 1}, {40, 40}, {41, 6}, {42, 7}, {75, 40}, {76, 6}};
  for (auto c : run) EXPECT_EQ(QOMBIData::CalRunGameRealLevel(c.v, 6), c.run) << c.v;
}

TEST(QOMBIData, TenVirtualLevelsShareARoomSkinAndTheTwentySixRepeat) {
  struct Case {
    int v, skin;
  } cases[] = {{1, 0}, {10, 0}, {11, 1}, {61, 6}, {251, 25}, {260, 25}, {261, 0}, {520, 25}, {0, 0}, {-9, 0}};
  for (auto c : cases) EXPECT_EQ(QOMBIData::CalSkinIndex(c.v), c.skin) << c.v;
}

TEST(QOMBIData, InterstitialOnTheFirstWinThenEveryNth) {
  struct Case {
    int ads;
    std::vector<int> showingWins;  // wins 1..10 of a run that show one
  } cases[] = {{3, {1, 4, 7, 10}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {4, {1, 5, 9}}, {0, {}}, {-2, {}}};
  for (const auto& c : cases) {
    QOMBIData d;
    d.PassLevelAds = c.ads;
    std::vector<int> shown;
    for (int win = 1; win <= 10; ++win) {
      d.PassLevelCounter = win;  // the win screen counts before its next button
      if (d.WillShowInterAd()) shown.push_back(win);
    }
    EXPECT_EQ(shown, c.showingWins) << "PassLevelAds " << c.ads;
  }
  QOMBIData none;
  none.PassLevelAds = 3;
  EXPECT_FALSE(none.WillShowInterAd()) << "no win yet";
}

TEST(QOMBIData, PricesOwnershipAndBannerFreeLevels) {
  QOMBIData d;
  int prices[] = {0, 200, 300, 500, 500, 1000, 1000, 1000, 1000};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(QOMBIData::GetPlayerSkinPrice(i), prices[i]);
  EXPECT_TRUE(d.ContainSkin(0));
  EXPECT_FALSE(d.ContainSkin(3));
  d.AddPlayerSkin(3);
  EXPECT_TRUE(d.ContainSkin(3));
  for (int lv : {9, 10, 27, 29}) EXPECT_TRUE(qombi::QOMBIAndroid::IsIgnoreBannerLevel(lv)) << lv;
  for (int lv : {1, 8, 11, 28, 30, 269}) EXPECT_FALSE(qombi::QOMBIAndroid::IsIgnoreBannerLevel(lv)) << lv;
  EXPECT_FALSE(d.IsRunGameUnLock());
  d.SetRunGameUnlocked();
  EXPECT_TRUE(d.IsRunGameUnLock());
}

TEST(QOMBIData, StoredValuesReadBackAndBadOnesAreMended) {
  // Texts as they might sit in the store (hand-edited, older builds, a
  // torn write) and what a load makes of them.
  struct Case {
    const char* level;
    const char* skinIdx;
    const char* skinLst;
    const char* rgLevel;
    int wantLevel, wantSkin;
    std::vector<int> wantLst;
    int wantRgLevel;
  } cases[] = {
      {"7", "2", "0,2", "3", 7, 2, {0, 2}, 3},
      {"-5", "40", "0", "0", 1, 0, {0}, 1},
      {"abc", "-1", "", "x", 1, 0, {0}, 1},
      {"12", "3", "0,x,3,99,-1,3", "2", 12, 3, {0, 3}, 2},
      {"3", "4", "2,4", "1", 3, 4, {0, 2, 4}, 1},
      {"3", "5", "0,2", "1", 3, 0, {0, 2}, 1},  // skin 5 not owned
  };
  for (const auto& c : cases) {
    StoreDir store;
    engine::Runtime rt;
    auto put = [](const char* k, const char* v) {
      int n = 0;
      std::string s = v;
      if (!s.empty() && s.find_first_not_of("-0123456789") == std::string::npos) {
        n = std::stoi(s);
        MyDataUtils::SetInt(k, n);
      } else {
        MyDataUtils::SetString(k, s);
      }
    };
    put(QOMBIData::Pref_Level, c.level);
    put(QOMBIData::Pref_PlayerSkinIdx, c.skinIdx);
    MyDataUtils::SetString(QOMBIData::Pref_PlayerSkinLst, c.skinLst);
    put(QOMBIData::Pref_RunGameVirtualLevel, c.rgLevel);
    QOMBIData* d = Loaded(rt);
    SCOPED_TRACE(std::string("level ") + c.level + " skin " + c.skinIdx + " list \"" + c.skinLst + "\"");
    EXPECT_EQ(d->QOMBIVirtualLevel, c.wantLevel);
    EXPECT_EQ(d->PlayerSkinIdx, c.wantSkin);
    EXPECT_EQ(d->m_PlayerSkinLst, c.wantLst);
    EXPECT_EQ(d->RunGameVirtualLevel, c.wantRgLevel);
  }
}

TEST(QOMBIData, SaveWritesTheFiveKeysAndClearDataRemovesThem) {
  StoreDir store;
  engine::Runtime rt;
  QOMBIData* d = Loaded(rt);
  EXPECT_EQ(d->QOMBIVirtualLevel, 1);
  EXPECT_EQ(d->m_PlayerSkinLst, std::vector<int>{0});
  d->QOMBIVirtualLevel = 14;
  d->AddPlayerSkin(6);
  d->PlayerSkinIdx = 6;
  d->RunGameVirtualLevel = 4;
  d->SetRunGameUnlocked();
  d->SaveData();
  EXPECT_EQ(MyDataUtils::GetInt("qombi_level"), 14);
  EXPECT_EQ(MyDataUtils::GetInt("qombi_playerSkinIdx"), 6);
  EXPECT_EQ(MyDataUtils::GetString("qombi_playerSkinLst"), "0,6");
  EXPECT_EQ(MyDataUtils::GetInt("qombi_rg_virtual_level"), 4);
  EXPECT_EQ(MyDataUtils::GetInt("qombi_rg_lockstate"), 1);

  engine::Log::ClearCapture();
  QOMBIData::ClearData();
  EXPECT_TRUE(engine::Log::Contains("清除 qombi data"));
  for (const char* k : {"qombi_level", "qombi_playerSkinIdx", "qombi_playerSkinLst", "qombi_rg_virtual_level",
                        "qombi_rg_lockstate"})
    EXPECT_FALSE(MyDataUtils::HasKey(k)) << k;
  EXPECT_EQ(d->QOMBIVirtualLevel, 14) << "the fields keep their values until the next load";

  // The scene's switch clears before reading.
  MyDataUtils::SetInt("qombi_level", 9);
  engine::GameObject* o = rt.CreateObject("Fresh");
  rt.buildDepth++;
  auto* fresh = o->AddComponent<QOMBIData>();
  fresh->m_ClearData = true;
  rt.buildDepth--;
  rt.Activate(o);
  EXPECT_EQ(fresh->QOMBIVirtualLevel, 1);
}
