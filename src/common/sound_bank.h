#pragma once
// The grid games' sound managers' shared half: clips by key from the
// built-in sounds ("click" is sounds/click.wav), loaded on first use, and
// one-shots and music that follow the player's sound switch.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace common {

class SoundBank {
 public:
  // The clip of a key; a missing or bad clip is reported once, then stays silent (null).
  std::shared_ptr<engine::AudioClip> Clip(const std::string& key);
  // The global sound switch (on without a global record).
  static bool SoundOn();
  // Once on `player` while the switch is on; false when nothing played.
  bool PlayOnce(engine::AudioSource* player, const std::string& key, float volume);
  // Gives `player` the music clip of `key` and plays or stops it by the switch.
  void StartMusic(engine::AudioSource* player, const std::string& key);
  // Music on or off to match the switch.
  static void UpdateMusic(engine::AudioSource* player);

 private:
  std::map<std::string, std::shared_ptr<engine::AudioClip>> m_Clips;
};

}  // namespace common
