#include "common/grid_tools.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace common {

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

std::string OutOfRange(const std::string& shown) { return shown + " is outside the 32-bit range"; }

}  // namespace

bool ReadLevelInt(const nlohmann::json& value, LevelIntForm form, int& out, std::string& why) {
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(kMax)) {
      why = OutOfRange(std::to_string(u));
      return false;
    }
    out = static_cast<int>(u);
    return true;
  }
  if (value.is_number_integer()) {
    int64_t v = value.get<int64_t>();
    if (v < kMin || v > kMax) {
      why = OutOfRange(std::to_string(v));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  if (form == LevelIntForm::IntegerOrDigitText && value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
      why = OutOfRange("\"" + text + "\"");
      return false;
    }
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) {
      why = "\"" + text + "\" is not an integer";
      return false;
    }
    out = v;
    return true;
  }
  why = value.is_null() ? "missing" : value.dump() + " is not an integer";
  return false;
}

bool ParseManifest(std::string_view text, int maxLevel, std::vector<nlohmann::json>& out, std::string& err) {
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_array()) {
    err = doc.is_discarded() ? "not JSON" : "not a JSON list";
    return false;
  }
  std::vector<nlohmann::json> slots(static_cast<size_t>(std::max(maxLevel, 0)) + 1);
  for (auto& e : doc) {
    if (!e.is_object() || !e.contains("level")) continue;
    int level = 0;
    std::string why;
    if (!ReadLevelInt(e["level"], LevelIntForm::JsonInteger, level, why) || level < 1 || level > maxLevel) continue;
    slots[level] = std::move(e);
  }
  out = std::move(slots);
  return true;
}

std::vector<std::string> ManifestTexts(const std::vector<nlohmann::json>& manifest, const char* key) {
  std::vector<std::string> out(manifest.size());
  for (size_t i = 0; i < manifest.size(); ++i)
    if (manifest[i].is_object() && manifest[i].contains(key) && manifest[i][key].is_string())
      out[i] = manifest[i][key].get<std::string>();
  return out;
}

}  // namespace common
