// LevelGameLink: what a controller with the usual parts (level, skin, save
// record, sound manager) gets forwarded without writing it.
#include <gtest/gtest.h>

#include <vector>

#include "common/level_kit.h"

namespace {

struct Record {
  int m_VirtualLevel = 4;
  int saves = 0;
  void SetVirtualLevel(int v) { m_VirtualLevel = v; }
  void SaveData() { ++saves; }
};

struct Sound {
  std::vector<const char*> played;
  void BtnSound() { played.push_back("btn"); }
  void GetCoinSound() { played.push_back("coin"); }
  void UpdateMusicState() { played.push_back("music"); }
};

class Game : public common::LevelGameLink<Game> {
 public:
  int m_CurLevel = 9;
  int m_SkinIdx = 2;
  Record* m_Record = nullptr;
  Sound* m_Sound = nullptr;
  Record* LevelRecord() const { return m_Record; }
  Sound* LevelSound() const { return m_Sound; }
  void StartLevel(int, int) override {}
};

TEST(LevelGameLink, ForwardsToTheGamesRecordAndSoundManager) {
  Record record;
  Sound sound;
  Game game;
  game.m_Record = &record;
  game.m_Sound = &sound;
  common::ILevelGame& g = game;

  EXPECT_EQ(g.CurLevel(), 9);
  EXPECT_EQ(g.SkinIdx(), 2);
  game.m_CurLevel = 10;  // read live, not copied
  EXPECT_EQ(g.CurLevel(), 10);
  EXPECT_EQ(g.RecordVirtualLevel(), 4);
  g.SetRecordVirtualLevel(11);
  EXPECT_EQ(record.m_VirtualLevel, 11);
  EXPECT_EQ(g.RecordVirtualLevel(), 11);
  EXPECT_EQ(record.saves, 0);  // setting is not saving
  g.SaveRecord();
  EXPECT_EQ(record.saves, 1);

  g.PlayBtnSound();
  g.PlayCoinSound();
  g.UpdateMusicState();
  EXPECT_EQ(sound.played, (std::vector<const char*>{"btn", "coin", "music"}));
  EXPECT_EQ(g.StageBonusCoin(), 0);  // the interface's default stands
}

// Before Start the controller has no record or sound manager yet: the calls
// are skipped and the record reads as level 1.
TEST(LevelGameLink, WithoutRecordOrSoundManagerSkipsTheCalls) {
  Game game;
  common::ILevelGame& g = game;
  EXPECT_EQ(g.RecordVirtualLevel(), 1);
  g.SetRecordVirtualLevel(5);
  g.SaveRecord();
  g.PlayBtnSound();
  g.PlayCoinSound();
  g.UpdateMusicState();
  EXPECT_EQ(g.RecordVirtualLevel(), 1);
}

}  // namespace
