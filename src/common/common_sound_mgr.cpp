/*
 * Plays short interface sounds through one audio source. The two registered handlers pass their
 * clip at volume 1 to PlaySound, which silently does nothing when the player or the clip is
 * absent.
 */
#include "common/common_sound_mgr.h"

#include "common/game_data.h"

namespace common {

ENGINE_REGISTER(CommonSoundMgr, "common::CommonSoundMgr") {
  t.Field("m_SoundPlayer", &CommonSoundMgr::m_SoundPlayer)
      .Field("m_FxBtn", &CommonSoundMgr::m_FxBtn)
      .Field("m_GetCoin", &CommonSoundMgr::m_GetCoin)
      .Handler("CommonBtnSound", &CommonSoundMgr::CommonBtnSound)
      .Handler("CommonCoinSound", &CommonSoundMgr::CommonCoinSound);
}

void CommonSoundMgr::CommonBtnSound() { PlaySound(m_FxBtn.asset, 1); }

void CommonSoundMgr::CommonCoinSound() { PlaySound(m_GetCoin.asset, 1); }

void CommonSoundMgr::PlaySound(const std::shared_ptr<engine::AudioClip>& ac, float volumn) {
  GlobalPsData* g = GameData::GlobalData();
  // Without global data the sound still plays; only an existing record with sound switched off
  // mutes it.
  if (g && !g->SoundEnable()) return;
  engine::AudioSource* player = m_SoundPlayer.get();
  if (!player || !ac) return;
  player->PlayOneShot(ac, volumn);
}

}  // namespace common
