#include "common/sound_switch.h"

#include <algorithm>
#include <vector>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/level_kit.h"

namespace common {

namespace {
std::vector<SoundSwitch::Follower*>& Followers() {
  static std::vector<SoundSwitch::Follower*> f;
  return f;
}
}  // namespace

SoundSwitch::Follower::Follower(std::function<void()> onChange) : fn_(std::move(onChange)) {
  Followers().push_back(this);
}

SoundSwitch::Follower::~Follower() {
  auto& f = Followers();
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

bool SoundSwitch::On() {
  GlobalPsData* g = GameData::GlobalData();
  return !g || g->SoundEnable();
}

void SoundSwitch::Set(bool on) {
  if (GlobalPsData* g = GameData::GlobalData()) g->SetSoundState(on);
  for (int i = 0; i < static_cast<int>(LevelGameKey::Count); ++i)
    if (ILevelGame* game = LevelGames::Get(static_cast<LevelGameKey>(i))) game->UpdateMusicState();
  auto followers = Followers();
  for (Follower* f : followers)
    if (f->fn_) f->fn_();
}

void SoundSwitch::Store() {
  if (GlobalPsData* g = GameData::GlobalData()) g->SaveData();
}

}  // namespace common
