#pragma once
// The app-wide record: sound and vibration switches, coins, levels passed in
// the grid games, the daily sign-in, and which downloadable games were fetched.
#include <string>

#include "common/base_data.h"
#include "common/my_time_utils.h"

namespace common {

class GlobalPsData : public BaseData {
  ENGINE_TYPE(GlobalPsData)
 public:
  static constexpr const char* kCurResVersion = "1.0.0";
  static constexpr const char* Pref_ResVersion = "global_res_version";
  static constexpr const char* Pref_Sound = "global_sound";
  static constexpr const char* Pref_Vibrate = "global_vibrate";
  static constexpr const char* Pref_Coin = "global_coin";
  static constexpr const char* Pref_PassedLevel = "global_passedlevel";
  static constexpr const char* Pref_LastSignTime = "global_last_signtime";
  static constexpr const char* Pref_Total_SignCount = "global_total_signcount";
  static constexpr const char* Pref_maze_loaded = "global_maze_loaded";
  static constexpr const char* Pref_qombi_loaded = "global_qombi_loaded";
  static constexpr const char* Pref_ColorMarks = "global_colormarks";

  bool MazeLoaded = false;
  bool QOMBILoaded = false;
  DateTime LastSignDateTime = MinDateTime();
  int TotalSignCount = 0;
  std::string ResVersion = kCurResVersion;
  int m_Sound = 1;
  int m_Vibrate = 1;
  int m_ColorMarks = 0;  // a symbol per colour on rings and colour-coded pieces
  int Coin = 0;
  int PassedLevel = 0;
  bool m_ClearData = false;
  bool m_ClearDownloadGame = false;

  bool SoundEnable() const { return m_Sound > 0; }
  bool VibrateEnable() const { return m_Vibrate > 0; }
  void SetSoundState(bool on) { m_Sound = on ? 1 : 0; }
  void SetVibrateState(bool on) { m_Vibrate = on ? 1 : 0; }
  bool ColorMarksEnable() const { return m_ColorMarks > 0; }
  void SetColorMarksState(bool on) { m_ColorMarks = on ? 1 : 0; }
  std::string LastSignText() const { return FormatDateTime(LastSignDateTime); }

  void Load() override;
  void Save() override;
  void DurableValues(std::vector<int>& out) const override { out.insert(out.end(), {Coin, PassedLevel}); }
};

}  // namespace common
