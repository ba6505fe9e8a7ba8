#pragma once
// The launcher's button and coin sounds, gated by the player's sound switch.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/reflect.h"

namespace common {

class CommonSoundMgr : public engine::Component {
  ENGINE_TYPE(CommonSoundMgr)
 public:
  engine::Ref<engine::AudioSource> m_SoundPlayer;
  engine::AssetRef<engine::AudioClip> m_FxBtn;
  engine::AssetRef<engine::AudioClip> m_GetCoin;

  void CommonBtnSound();
  void CommonCoinSound();
  // Once on m_SoundPlayer, only while the sound switch is on.
  void PlaySound(const std::shared_ptr<engine::AudioClip>& ac, float volumn);
};

}  // namespace common
