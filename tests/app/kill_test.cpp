// The kill harness: the real app plays levels in a child process and is
// killed with SIGKILL the moment a new coin balance or level has been on
// screen for one whole frame. The next process must find exactly that
// balance and level in the store: nothing a player saw is lost.
//
// PASTIME_KILLS=N raises the number of kills per game (the figures in
// docs/store.md come from 120).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/app.h"
#include "common/game_data.h"
#include "engine/runtime.h"
#include "engine/store/settings_store.h"
#include "letspop/letpop_game.h"
#include "popcan/game.h"

namespace fs = std::filesystem;

namespace {

struct Game {
  const char* name;
  const char* autoplay;
  const char* levelKey;
  std::function<int()> level;  // the level the running game shows
};

struct Shown {
  int coins = -1, level = -1;
};

// Starts the app in a child that reports each new (coins, level) after the
// frame that showed it and then waits for a go-ahead; the parent kills it
// after the k-th report. Returns the last report.
Shown PlayAndKill(const Game& g, const fs::path& data, int k) {
  int report[2], go[2];
  if (pipe(report) != 0 || pipe(go) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    close(go[1]);
    app::Options o;
    o.dataDir = data.string();
    o.dataDirGiven = true;
    o.headless = true;
    o.host = "none";
    o.autoplay = g.autoplay;
    o.autoplayGiven = true;
    o.logLevel = "error";
    Shown last;
    app::SetFrameObserver([&] {
      Shown now{common::GameData::Coin(), g.level()};
      if (now.coins == last.coins && now.level == last.level) return;
      last = now;
      int msg[2] = {now.coins, now.level};
      char ok;
      if (write(report[1], msg, sizeof msg) != sizeof msg || read(go[0], &ok, 1) != 1) _exit(3);
    });
    _exit(app::RunApp(o) == 0 ? 0 : 4);
  }
  close(report[1]);
  close(go[0]);
  Shown last;
  int msg[2];
  for (int n = 0; n < k && read(report[0], msg, sizeof msg) == sizeof msg; ++n) {
    last = {msg[0], msg[1]};
    if (n + 1 < k && write(go[1], "y", 1) != 1) break;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(report[0]);
  close(go[1]);
  return last;
}

}  // namespace

TEST(KillHarness, NoCoinOrLevelShownForAFrameIsLostToAKill) {
  const Game games[] = {
      {"letspop", "letspop:1-30", letspop::LetPopPsData::Pref_VirtualLevel,
       [] {
         auto* d = letspop::LetPopGame::LetPopData();
         return d ? d->GetVirtualLevel() : -1;
       }},
      {"popcan", "popcan:1-30", popcan::PopcansPsData::Pref_VirtualLevel,
       [] {
         auto* d = popcan::PopcanGame::PopcanData();
         return d ? d->GetVirtualLevel() : -1;
       }},
  };
  const char* env = std::getenv("PASTIME_KILLS");
  const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 6;
  std::mt19937 rng(15);
  for (const Game& g : games) {
    SCOPED_TRACE(g.name);
    fs::path data = fs::path(PASTIME_BINARY_DIR) / "kill-harness" / g.name;
    fs::remove_all(data);
    int coinsSeen = 0, checked = 0;
    for (int i = 0; i < kills; ++i) {
      // Between the 2nd and the 12th change of a run: a win's coins, the
      // next level, the coins of the one after.
      int k = std::uniform_int_distribution<int>(2, 12)(rng);
      Shown shown = PlayAndKill(g, data, k);
      ASSERT_GE(shown.coins, 0) << "the child reported nothing";
      engine::SettingsStore after(data);
      EXPECT_EQ(after.GetInt(common::GlobalPsData::Pref_Coin, -1), shown.coins) << "kill " << i << " at change " << k;
      if (shown.level > 0) {
        EXPECT_EQ(after.GetInt(g.levelKey, -1), shown.level) << "kill " << i << " at change " << k;
      }
      coinsSeen = std::max(coinsSeen, shown.coins);
      ++checked;
    }
    std::printf("%s: %d kills, %d coins on screen at the last, none lost\n", g.name, checked, coinsSeen);
    EXPECT_GT(coinsSeen, 0) << "the kills came before any coin was won";
  }
}
