#include "common/global_ps_data.h"

#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "engine/assets/assets.h"

namespace common {

ENGINE_REGISTER_DERIVED(GlobalPsData, "common::GlobalPsData", BaseData) {
  t.Field("MazeLoaded", &GlobalPsData::MazeLoaded)
      .Field("QOMBILoaded", &GlobalPsData::QOMBILoaded)
      .Property("LastSignDateTime", &GlobalPsData::LastSignText)
      .Field("TotalSignCount", &GlobalPsData::TotalSignCount)
      .Field("ResVersion", &GlobalPsData::ResVersion)
      .Field("m_Sound", &GlobalPsData::m_Sound)
      .Field("m_Vibrate", &GlobalPsData::m_Vibrate)
      .Field("m_ColorMarks", &GlobalPsData::m_ColorMarks)
      .Field("Coin", &GlobalPsData::Coin)
      .Field("PassedLevel", &GlobalPsData::PassedLevel)
      .Field("m_ClearData", &GlobalPsData::m_ClearData)
      .Field("m_ClearDownloadGame", &GlobalPsData::m_ClearDownloadGame)
      .Property("SoundEnable", &GlobalPsData::SoundEnable)
      .Property("VibrateEnable", &GlobalPsData::VibrateEnable)
      .Property("ColorMarksEnable", &GlobalPsData::ColorMarksEnable);
}

static void ClearDownloadedContent() {
  if (engine::Assets* a = engine::Assets::Current()) a->ClearCache();
}

void GlobalPsData::Load() {
  MyLog::Info("globaldata load");
  if (m_ClearData) {
    for (const char* k : {Pref_Sound, Pref_Vibrate, Pref_ColorMarks, Pref_Coin, Pref_PassedLevel, Pref_LastSignTime, Pref_Total_SignCount})
      MyDataUtils::DeleteKey(k);
    MyLog::Info("清除 global data");
  }
  if (m_ClearDownloadGame) {
    MyDataUtils::DeleteKey(Pref_qombi_loaded);
    MyDataUtils::DeleteKey(Pref_maze_loaded);
    ClearDownloadedContent();
    MyLog::Info("清除 下载的游戏");
  }
  m_Sound = MyDataUtils::GetInt(Pref_Sound, 1);
  m_Vibrate = MyDataUtils::GetInt(Pref_Vibrate, 1);
  m_ColorMarks = MyDataUtils::GetInt(Pref_ColorMarks, 0);
  Coin = MyDataUtils::GetInt(Pref_Coin, 0);
  PassedLevel = MyDataUtils::GetInt(Pref_PassedLevel, 0);
  QOMBILoaded = MyDataUtils::GetBool(Pref_qombi_loaded, false);
  MazeLoaded = MyDataUtils::GetBool(Pref_maze_loaded, false);
  LastSignDateTime = MyDataUtils::GetDateTime(Pref_LastSignTime, MinDateTime());
  TotalSignCount = MyDataUtils::GetInt(Pref_Total_SignCount, 0);
  ResVersion = MyDataUtils::GetString(Pref_ResVersion, kCurResVersion);
  if (ResVersion != kCurResVersion) {
    MyLog::Info("删除旧的缓存资源");
    ClearDownloadedContent();
    MyDataUtils::SetString(Pref_ResVersion, kCurResVersion);
    MyDataUtils::Sync();
  }
}

void GlobalPsData::Save() {
  MyLog::Info("globaldata save");
  MyDataUtils::SetInt(Pref_Sound, m_Sound);
  MyDataUtils::SetInt(Pref_Vibrate, m_Vibrate);
  MyDataUtils::SetInt(Pref_ColorMarks, m_ColorMarks);
  MyDataUtils::SetInt(Pref_Coin, Coin);
  MyDataUtils::SetInt(Pref_PassedLevel, PassedLevel);
  MyDataUtils::SetBool(Pref_qombi_loaded, QOMBILoaded);
  MyDataUtils::SetBool(Pref_maze_loaded, MazeLoaded);
  MyDataUtils::SetDateTime(Pref_LastSignTime, FormatDateTime(LastSignDateTime));
  MyDataUtils::SetInt(Pref_Total_SignCount, TotalSignCount);
}

}  // namespace common
