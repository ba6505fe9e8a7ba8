#pragma once
// Small helpers every scene shares: the coin label count-up, emptying a
// node, asset paths, platform tests and whether today's sign-in is open.
#include <string>
#include <string_view>

#include "common/my_time_utils.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Text;
}

namespace common {

// "#RRGGBB" as an opaque colour; false for anything else.
bool ParseHexColor(std::string_view text, engine::Color& out);

class MyUtils {
 public:
  // How the sign-in compares days: only the calendar date counts.
  static constexpr const char* kFormatString = "yyyy-MM-dd";

  // Counts coinText up (or down) from init to dst over duration seconds with
  // the tween library's default ease, writing each int as decimal.
  static engine::Tween PlayTxtCoinAnim(engine::Text* coinText, int init, int dst, float duration);
  // Destroys every child of t, the last first.
  static void RemoveChildren(engine::Transform* t);
  // "Assets/<path>".
  static std::string GetPathFromAssets(const std::string& relativeAssetPath);
  // <the app's data folder>/<path>.
  static std::string GetAbsoulePath(const std::string& relativeAssetPath);
  // The data folder GetAbsoulePath joins to; the app sets it from --data-dir.
  static std::string s_DataDir;

  static constexpr bool IsAndroid() {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
  }
  static constexpr bool IsPC() { return !IsAndroid(); }

  // The date part of t in kFormatString's layout ("2026-12-23").
  static std::string FormatDate(DateTime t);
  // True while today's local date differs from the last sign-in's date.
  static bool CanSign();
  static bool CanSign(DateTime lastSign, DateTime now);
};

}  // namespace common
