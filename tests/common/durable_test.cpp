// What a player earns is on disk by the end of the frame that changed it:
// another reader of the file (the next process after a kill) sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_data_utils.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"

using namespace common;
using engine::SettingsStore;

namespace {

struct Shared {
  std::filesystem::path dir;
  engine::Runtime rt;
  Shared() {
    dir = std::filesystem::temp_directory_path() /
          ("pastime-durable-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    SettingsStore::Open(dir.string());
    rt.buildDepth++;
    engine::GameObject* o = rt.CreateObject("GameData");
    o->AddComponent<GameData>();
    o->AddComponent<GlobalPsData>();
    rt.buildDepth--;
    rt.Activate(o);
    rt.Frame(1.f / 60);
  }
  ~Shared() {
    rt.Shutdown();
    SettingsStore::Close();
    std::filesystem::remove_all(dir);
  }
  // What a process started now would read.
  int OnDisk(const char* key) { return SettingsStore(dir).GetInt(key, -1); }
};

}  // namespace

TEST(Durable, CoinsAndPassedLevelsAreOnDiskAtTheEndOfTheFrameThatChangedThem) {
  Shared s;
  struct Step {
    const char* what;
    std::function<void()> change;
    int coins, passed;
  };
  const Step steps[] = {
      {"a win's coins", [] { GameData::AddCoin(40); }, 40, 0},
      {"a purchase", [] { GameData::UseCoin(15); }, 25, 0},
      {"a level passed", [] { GameData::GlobalData()->PassedLevel++; }, 25, 1},
      {"two changes in one frame", [] { GameData::AddCoin(5), GameData::AddCoin(5); }, 35, 1},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    st.change();
    EXPECT_FALSE(s.OnDisk(GlobalPsData::Pref_Coin) == st.coins && s.OnDisk(GlobalPsData::Pref_PassedLevel) == st.passed)
        << "nothing is written before the frame ends";
    s.rt.Frame(1.f / 60);
    EXPECT_EQ(s.OnDisk(GlobalPsData::Pref_Coin), st.coins);
    EXPECT_EQ(s.OnDisk(GlobalPsData::Pref_PassedLevel), st.passed);
  }
  // A frame that changes nothing writes nothing.
  EXPECT_FALSE(SettingsStore::Get().HasPendingChanges());
  MyDataUtils::SetInt("unrelated", 1);
  s.rt.Frame(1.f / 60);
  EXPECT_TRUE(SettingsStore::Get().HasPendingChanges()) << "only durable values force a flush";
}
