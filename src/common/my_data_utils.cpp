/*
 * Reads and writes typed values through the one settings store. Scalar getters look the key up and
 * accept just the exact stored type, otherwise falling back to the caller's default. Lists and
 * date-times are stored as text, so they pass through GetString and a strict parser on the way
 * back. Setters change the store, and Sync flushes it.
 */
#include "common/my_data_utils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "common/my_cache.h"
#include "engine/log.h"
#include "engine/store/settings_store.h"

namespace common {

using engine::SettingsStore;

namespace {
std::string Trim(const std::string& s) {
  // Text made of blanks alone gives npos for b and returns empty; otherwise both ends are kept, so
  // "  1,2 " has b = 2 and e = 4 and yields 3 characters.
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
void WrongType(const std::string& key, const char* want) {
  engine::Log::Warn("stored setting \"" + key + "\" is not " + want + "; the default is used");
}
}  // namespace

void MyDataUtils::DeleteAll() { SettingsStore::Get().DeleteAll(); }
void MyDataUtils::DeleteKey(const std::string& key) { SettingsStore::Get().DeleteKey(key); }
bool MyDataUtils::HasKey(const std::string& key) { return SettingsStore::Get().HasKey(key); }

void MyDataUtils::SetInt(const std::string& key, int value) { SettingsStore::Get().SetInt(key, value); }
int MyDataUtils::GetInt(const std::string& key, int defaultValue) {
  auto v = SettingsStore::Get().Find(key);
  if (!v) return defaultValue;
  // No conversion takes place: a float stored under this key fails the test, is logged and reads
  // as the default.
  if (auto* i = std::get_if<int>(&*v)) return *i;
  WrongType(key, "an int");
  return defaultValue;
}
void MyDataUtils::SetFloat(const std::string& key, float value) { SettingsStore::Get().SetFloat(key, value); }
float MyDataUtils::GetFloat(const std::string& key, float defaultValue) {
  auto v = SettingsStore::Get().Find(key);
  if (!v) return defaultValue;
  if (auto* f = std::get_if<float>(&*v)) return *f;
  WrongType(key, "a float");
  return defaultValue;
}
void MyDataUtils::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
bool MyDataUtils::GetBool(const std::string& key, bool defaultValue) {
  auto v = SettingsStore::Get().Find(key);
  if (!v) return defaultValue;
  // Bools share the int type with SetInt, so a stored 2 also reads as true.
  if (auto* i = std::get_if<int>(&*v)) return *i != 0;
  WrongType(key, "a bool (int)");
  return defaultValue;
}
void MyDataUtils::SetString(const std::string& key, const std::string& value) {
  SettingsStore::Get().SetString(key, value);
}
std::string MyDataUtils::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = SettingsStore::Get().Find(key);
  if (!v) return defaultValue;
  if (auto* s = std::get_if<std::string>(&*v)) return *s;
  WrongType(key, "a text");
  return defaultValue;
}

// Separators go before each item but the first: {3, -1, 20} becomes "3,-1,20" and an empty list
// becomes empty text.
std::string MyDataUtils::JoinList(const std::vector<int>& list) {
  // Saves write lists on every win; a pooled builder keeps its capacity
  // from one save to the next.
  std::string* b = MyCache<>::s_StringBuilders.Get();
  // The longest int, "-2147483648", takes 11 characters, so to_chars has room and ec needs no
  // check.
  char digits[16];
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) *b += ',';
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, list[i]);
    b->append(digits, end);
  }
  // Copy before releasing: Release clears the builder, and the next Get may lend it to someone
  // else.
  std::string s = *b;
  MyCache<>::s_StringBuilders.Release(b);
  return s;
}

std::string MyDataUtils::JoinList(const std::vector<float>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) s += ',';
    std::ostringstream o;
    o << list[i];  // the shortest general form: 0.5, 3, 1e+10
    s += o.str();
  }
  return s;
}

// Blank text is a valid empty list, and blanks around a piece are allowed, so " 1, 2 " gives [1,
// 2]. Results gather in v and reach out only after the last check.
bool MyDataUtils::ParseIntList(const std::string& text, std::vector<int>& out) {
  std::string t = Trim(text);
  std::vector<int> v;
  if (!t.empty()) {
    std::stringstream ss(t);
    for (std::string piece; std::getline(ss, piece, ',');) {
      std::string p = Trim(piece);
      int x = 0;
      auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), x);
      // The number must fill the whole piece: "12a" stops early at the a, and 2147483648 sets ec
      // as out of range. An empty piece, as in "1,,2", fails too.
      if (p.empty() || ec != std::errc() || ptr != p.data() + p.size()) return false;
      v.push_back(x);
    }
    // getline yields no empty piece after a final comma, so without this test "1,2," would pass as
    // [1, 2].
    if (t.back() == ',') return false;
  }
  out = std::move(v);
  return true;
}

bool MyDataUtils::ParseFloatList(const std::string& text, std::vector<float>& out) {
  std::string t = Trim(text);
  std::vector<float> v;
  if (!t.empty()) {
    std::stringstream ss(t);
    for (std::string piece; std::getline(ss, piece, ',');) {
      std::string p = Trim(piece);
      char* end = nullptr;
      float x = std::strtof(p.c_str(), &end);
      // strtof accepts "inf" and "nan" and turns 1e50 into infinity, hence the finite test. The
      // empty test is needed because *end is also zero for an empty piece.
      if (p.empty() || *end || !std::isfinite(x)) return false;
      v.push_back(x);
    }
    if (t.back() == ',') return false;
  }
  out = std::move(v);
  return true;
}

// An absent key sends the default text through the same parser. A stored blank text counts as an
// empty list, not as a reason to use the default. If the default text itself does not parse, the
// result is empty.
std::vector<int> MyDataUtils::GetIntArray(const std::string& key, const std::string& defaultValue) {
  std::string text = HasKey(key) ? GetString(key, defaultValue) : defaultValue;
  std::vector<int> out;
  if (ParseIntList(text, out)) return out;
  engine::Log::Warn("stored list \"" + key + "\" does not parse (\"" + text + "\"); the default is used");
  ParseIntList(defaultValue, out);
  return out;
}

std::vector<float> MyDataUtils::GetFloatArray(const std::string& key, const std::string& defaultValue) {
  std::string text = HasKey(key) ? GetString(key, defaultValue) : defaultValue;
  std::vector<float> out;
  if (ParseFloatList(text, out)) return out;
  engine::Log::Warn("stored list \"" + key + "\" does not parse (\"" + text + "\"); the default is used");
  ParseFloatList(defaultValue, out);
  return out;
}

void MyDataUtils::SetDateTime(const std::string& key, const std::string& text) { SetString(key, text); }

DateTime MyDataUtils::GetDateTime(const std::string& key, DateTime defaultDateTime) {
  std::string text = GetString(key, "");
  if (auto t = ParseDateTime(text)) return *t;
  // Only text that is there but unreadable is worth a warning; empty text gives the default
  // silently.
  if (!text.empty())
    engine::Log::Warn("stored date \"" + key + "\" does not parse (\"" + text + "\"); the default is used");
  return defaultDateTime;
}

void MyDataUtils::Sync() { SettingsStore::Get().Flush(); }

}  // namespace common
