#pragma once
// The shell's typed view of the stored settings: bools as 1/0, int and float
// lists as comma-joined decimal texts, date-times as text. A stored value of
// the wrong type, an unparsable list or date reads as the default, with a log
// line.
#include <string>
#include <vector>

#include "common/my_time_utils.h"

namespace common {

class MyDataUtils {
 public:
  static void DeleteAll();
  static void DeleteKey(const std::string& key);
  static bool HasKey(const std::string& key);
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  template <class T>
  static void SetArray(const std::string& key, const std::vector<T>& list) {
    SetString(key, JoinList(list));
  }
  // defaultValue is the list text used when the key is absent ("0" for [0]).
  static std::vector<int> GetIntArray(const std::string& key, const std::string& defaultValue = "");
  static std::vector<float> GetFloatArray(const std::string& key, const std::string& defaultValue = "");
  // Stores the text as given.
  static void SetDateTime(const std::string& key, const std::string& dateTimeText);
  static DateTime GetDateTime(const std::string& key, DateTime defaultDateTime);
  // Flushes the store to the device.
  static void Sync();

  static std::string JoinList(const std::vector<int>& list);
  static std::string JoinList(const std::vector<float>& list);
  // False (and out untouched) when a piece is not a number.
  static bool ParseIntList(const std::string& text, std::vector<int>& out);
  static bool ParseFloatList(const std::string& text, std::vector<float>& out);
};

}  // namespace common
