#include "common/my_utils.h"

#include <filesystem>

#include "common/game_data.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "engine/ui/text.h"

namespace common {

bool ParseHexColor(std::string_view s, engine::Color& c) {
  if (s.size() != 7 || s[0] != '#') return false;
  unsigned v = 0;
  for (char ch : s.substr(1)) {
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  c = {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1};
  return true;
}


std::string MyUtils::s_DataDir;

engine::Tween MyUtils::PlayTxtCoinAnim(engine::Text* coinText, int init, int dst, float duration) {
  if (!coinText) return {};
  // The tween's setter goes through ref and checks it, so it does not write to a label that is
  // gone. Getter and setter share value, which outlives this call through the shared pointer.
  engine::Ref<engine::Text> ref(coinText);
  auto value = std::make_shared<int>(init);
  coinText->text = std::to_string(init);
  return engine::tween::To([value] { return *value; },
                           [value, ref](int v) {
                             *value = v;
                             if (auto* t = ref.get()) t->text = std::to_string(v);
                           },
                           dst, duration)
      .SetLink(coinText);
}

void MyUtils::RemoveChildren(engine::Transform* t) {
  if (!t) return;
  engine::Runtime* rt = t->gameObject()->runtime();
  // Going from the last index down keeps the remaining indices valid even if a child leaves the
  // list as it is destroyed.
  for (int i = t->childCount() - 1; i >= 0; --i) rt->Destroy(t->GetChild(i)->gameObject());
}

std::string MyUtils::GetPathFromAssets(const std::string& relativeAssetPath) {
  return (std::filesystem::path("Assets") / relativeAssetPath).generic_string();
}

std::string MyUtils::GetAbsoulePath(const std::string& relativeAssetPath) {
  std::filesystem::path base =
      s_DataDir.empty() ? engine::SettingsStore::DefaultDataDir() : std::filesystem::path(s_DataDir);
  return (base / relativeAssetPath).generic_string();
}

std::string MyUtils::FormatDate(DateTime t) { return FormatDateTime(t).substr(0, 10); }

// Elapsed time does not matter: a sign-in at 23:59 allows another at 00:01 the next day.
bool MyUtils::CanSign(DateTime lastSign, DateTime now) { return FormatDate(now) != FormatDate(lastSign); }

bool MyUtils::CanSign() {
  GlobalPsData* g = GameData::GlobalData();
  // Without global data the last sign-in counts as year 1, so signing is open.
  return CanSign(g ? g->LastSignDateTime : MinDateTime(), LocalNow());
}

}  // namespace common
