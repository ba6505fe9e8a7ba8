#include "common/clip_cache.h"

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "engine/log.h"

namespace common {

std::shared_ptr<engine::AudioClip> ClipCache::Get(const std::string& key) {
  if (key.empty()) return nullptr;
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  std::string err;
  auto c = engine::LoadAudioClip(key, err);
  if (!c) engine::Log::Warn(owner_ + ": clip \"" + key + "\": " + err);
  clips_[key] = c;
  return c;
}

bool ClipCache::PlayOneShot(engine::AudioSource* source, const std::string& key, float volume) {
  auto* g = GameData::GlobalData();
  if (!g || !g->SoundEnable() || !source) return false;
  if (auto c = Get(key)) source->PlayOneShot(c, volume);
  return true;
}

void ClipCache::UpdateMusic(engine::AudioSource* music, const std::string& key) {
  if (!music) return;
  auto* g = GameData::GlobalData();
  if (g && g->SoundEnable()) {
    if (!music->clip)
      if (auto c = Get(key)) music->SetClip(c);
    if (!music->isPlaying()) music->Play();
  } else {
    music->Stop();
  }
}

}  // namespace common
