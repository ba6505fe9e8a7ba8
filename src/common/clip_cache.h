#pragma once
// Sound clips by key for the games' sound managers: loaded when first asked
// for, a missing clip logged once and then silent; one-shots and music
// gated by the global sound switch.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace common {

class ClipCache {
 public:
  // owner names the sound manager in the log line of a missing clip.
  explicit ClipCache(std::string owner) : owner_(std::move(owner)) {}
  // Null for an empty key or a clip that cannot be loaded.
  std::shared_ptr<engine::AudioClip> Get(const std::string& key);
  // Plays key once on source while sound is on; false (nothing played)
  // when sound is off or there is no source.
  bool PlayOneShot(engine::AudioSource* source, const std::string& key, float volume = 1);
  // The music plays while sound is on and stops otherwise.
  void UpdateMusic(engine::AudioSource* music, const std::string& key);

 private:
  std::string owner_;
  std::map<std::string, std::shared_ptr<engine::AudioClip>> clips_;
};

}  // namespace common
