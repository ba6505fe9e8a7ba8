#pragma once
// What the shared level screens (win layer, skip, pause and coin-pickup
// dialogs) need from a grid game. Each game's controller implements
// ILevelGame and registers itself under its key while it lives; the screens
// of that game find it through LevelGames::Get(key), so the screens compile
// and run without knowing the game's own classes. A controller with the
// usual parts derives from LevelGameLink (below) instead; one without them
// writes the whole interface:
//
//   class MyGame : public engine::Component, public common::ILevelGame {
//     void OnCreate() override { common::LevelGames::Set(common::LevelGameKey::LetsPop, this); ... }
//     void OnDestroy() override { common::LevelGames::Clear(common::LevelGameKey::LetsPop, this); ... }
//     int CurLevel() const override;             // the virtual level being played
//     int SkinIdx() const override { return m_SkinIdx; }
//     void StartLevel(int vLevel, int skinIdx) override;
//     int RecordVirtualLevel() const override { return m_PsData->m_VirtualLevel; }
//     void SetRecordVirtualLevel(int v) override { m_PsData->m_VirtualLevel = v; }
//     void SaveRecord() override { m_PsData->SaveData(); }
//     void PlayBtnSound() override { m_SoundMgr->PlaySound(m_SoundMgr->m_FxBtn); }
//     void PlayCoinSound() override { m_SoundMgr->PlaySound(m_SoundMgr->m_GetCoin); }
//     void UpdateMusicState() override { m_SoundMgr->UpdateMusicState(); }
//   };

namespace common {

// One slot per game that uses the kit.
enum class LevelGameKey : int { LetsPop = 0, Maze, HousePaint, Popcan, Count };

class ILevelGame {
 public:
  virtual ~ILevelGame() = default;

  // The controller.
  virtual int CurLevel() const = 0;  // the virtual level being played
  virtual int SkinIdx() const = 0;   // m_SkinIdx
  // -1 as the skin lets the game choose. Starting a level destroys the win
  // layer, so callers must not touch themselves after this returns.
  virtual void StartLevel(int vLevel, int skinIdx) = 0;

  // The save record (m_VirtualLevel; SaveData saves and flushes it).
  virtual int RecordVirtualLevel() const = 0;
  virtual void SetRecordVirtualLevel(int vLevel) = 0;
  virtual void SaveRecord() = 0;

  // The sound manager: PlaySound(m_FxBtn), PlaySound(m_GetCoin) (both honour
  // the sound switch) and UpdateMusicState (music on or off to match it).
  virtual void PlayBtnSound() = 0;
  virtual void PlayCoinSound() = 0;
  virtual void UpdateMusicState() = 0;

  // Coins the stage adds to the win award on top of the base and multiplier
  // (the maze's box coins and award strip); 0 for most games.
  virtual int StageBonusCoin() const { return 0; }
  // Loads a real level's template ahead. The win layer of the maze and
  // house-paint games asks for the next level's while the player looks at
  // it; the other games never call it.
  virtual void CacheLevel(int realLevel) {}
};

// The forwarding a controller with the usual parts needs: `m_CurLevel`, `m_SkinIdx`, a
// save record with `m_VirtualLevel`, `SetVirtualLevel` and `SaveData`, and a sound
// manager with `BtnSound`, `GetCoinSound` and `UpdateMusicState`. The game names its
// record and sound manager (either may be null before Start; then the calls are
// skipped and the record reads level 1) and writes only what differs:
//
//   class MazeGame : public engine::Component, public common::LevelGameLink<MazeGame> {
//     MazePsData* LevelRecord() const { return m_MazeData; }
//     MazeSoundMgr* LevelSound() const { return m_MazeSoundMgr; }
//     void StartLevel(int vLevel, int skinIdx) override;
//   };
template <class Game>
class LevelGameLink : public ILevelGame {
 public:
  int CurLevel() const override { return Self().m_CurLevel; }
  int SkinIdx() const override { return Self().m_SkinIdx; }
  int RecordVirtualLevel() const override {
    auto* r = Self().LevelRecord();
    return r ? r->m_VirtualLevel : 1;
  }
  void SetRecordVirtualLevel(int vLevel) override {
    if (auto* r = Self().LevelRecord()) r->SetVirtualLevel(vLevel);
  }
  void SaveRecord() override {
    if (auto* r = Self().LevelRecord()) r->SaveData();
  }
  void PlayBtnSound() override {
    if (auto* s = Self().LevelSound()) s->BtnSound();
  }
  void PlayCoinSound() override {
    if (auto* s = Self().LevelSound()) s->GetCoinSound();
  }
  void UpdateMusicState() override {
    if (auto* s = Self().LevelSound()) s->UpdateMusicState();
  }

 private:
  const Game& Self() const { return static_cast<const Game&>(*this); }
};

// The live controller of each game, or null. Raw pointers: the controller
// clears its slot when it is destroyed.
class LevelGames {
 public:
  static ILevelGame* Get(LevelGameKey key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kCount ? Slots()[i] : nullptr;
  }
  static void Set(LevelGameKey key, ILevelGame* game) {
    int i = static_cast<int>(key);
    if (i >= 0 && i < kCount) Slots()[i] = game;
  }
  // Clears the slot only when it still holds `game` (a newer controller of
  // the same game may have taken it already).
  static void Clear(LevelGameKey key, ILevelGame* game) {
    int i = static_cast<int>(key);
    if (i >= 0 && i < kCount && Slots()[i] == game) Slots()[i] = nullptr;
  }

 private:
  static constexpr int kCount = static_cast<int>(LevelGameKey::Count);
  static ILevelGame** Slots() {
    static ILevelGame* slots[kCount] = {};
    return slots;
  }
};

}  // namespace common
