#include "common/sound_bank.h"

#include "common/game_data.h"
#include "engine/assets/resources.h"
#include "engine/log.h"

namespace common {

std::shared_ptr<engine::AudioClip> SoundBank::Clip(const std::string& key) {
  if (auto it = m_Clips.find(key); it != m_Clips.end()) return it->second;
  std::shared_ptr<engine::AudioClip> clip;
  const std::string path = "sounds/" + key + ".wav";
  if (auto bytes = engine::Resources::ReadBytes(path)) {
    std::string err;
    clip = std::static_pointer_cast<engine::AudioClip>(engine::DecodeAudioClipAsset(key, std::move(*bytes), &err));
    if (!clip) engine::Log::Error(path + ": " + err);
  }
  m_Clips[key] = clip;
  return clip;
}

bool SoundBank::SoundOn() {
  auto* g = GameData::GlobalData();
  return !g || g->SoundEnable();
}

bool SoundBank::PlayOnce(engine::AudioSource* player, const std::string& key, float volume) {
  if (!SoundOn() || !player || key.empty()) return false;
  auto c = Clip(key);
  if (!c) return false;
  player->PlayOneShot(c, volume);
  return true;
}

void SoundBank::StartMusic(engine::AudioSource* player, const std::string& key) {
  if (!player) return;
  if (auto c = Clip(key)) player->SetClip(c);
  player->music = true;
  UpdateMusic(player);
}

void SoundBank::UpdateMusic(engine::AudioSource* player) {
  if (!player || !player->clip) return;
  if (SoundOn())
    player->Play();
  else
    player->Stop();
}

}  // namespace common
