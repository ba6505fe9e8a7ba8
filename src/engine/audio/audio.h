#pragma once
// Sound: clips, the mixer's voices, looping music (one track at a time),
// audio sources on objects, and the global sound switch.
//
// With no audio device (CI, --headless, a machine without sound) the system
// runs silently: every call still works, and a voice "plays" for its clip's
// length on the frame clock, so game logic that waits for a sound to end
// behaves the same as with a device.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/runtime.h"

struct Mix_Chunk;

namespace engine {

// A sound decoded from WAV (any format SDL reads: PCM, float, ADPCM).
class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Null with *err set when the bytes are not a sound we can read.
  static std::shared_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes, const std::string& name, std::string* err);
  static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string* err);

  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  // The mixer's copy, converted to the device's format when first needed;
  // null with no device.
  Mix_Chunk* chunk();

 private:
  friend class AudioSystem;
  AudioClip() = default;
  void FreeChunk();
  std::string name_;
  std::vector<uint8_t> bytes_;
  float length_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  Mix_Chunk* chunk_ = nullptr;
};

template <>
struct AssetTraits<AudioClip> {
  static const char* Name() { return "clip"; }
};

// ---- the "clip" asset ----
using AudioByteReader = std::function<bool(const std::string& key, std::vector<uint8_t>& bytes, std::string& err)>;
// The resolver registered for "clip" reads through this. Until one is set,
// the key is taken as a file path.
void SetAudioByteReader(AudioByteReader reader);
// In the asset system's decoder shape, so it can be registered there too.
std::shared_ptr<void> DecodeAudioClipAsset(const std::string& key, std::vector<uint8_t> bytes, std::string* err);
// Loads (and caches while in use) a clip by key through the reader.
std::shared_ptr<AudioClip> LoadAudioClip(const std::string& key, std::string& err);

class AudioSystem : public System {
 public:
  // Adds itself to rt. With openDevice the mixer opens the audio device when
  // the first sound or music starts (loading SDL2_mixer then, not at start);
  // if it cannot, or without openDevice, the system runs silently.
  explicit AudioSystem(Runtime& rt, bool openDevice = true);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The system the audio sources use (the latest made that still lives).
  static AudioSystem* Current();

  // Whether the device is open: from the first sound on, when it could be.
  bool deviceOpen() const { return deviceOpen_; }

  // --- voices ---
  // Starts a clip; returns the voice's id, or 0 when nothing started (no
  // clip, every channel busy, or a one-shot while the sound is switched off).
  int Play(const std::shared_ptr<AudioClip>& clip, float volume = 1, bool loop = false);
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVolume(int voice, float volume);
  // The volume the mixer is given: the voice's, or 0 while switched off.
  float EffectiveVolume(int voice) const;
  int playingCount() const;
  void StopAll();

  // --- music: one looping track at a time ---
  // Playing the track that already plays keeps it going from where it is.
  void PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume = 1, bool loop = true);
  void StopMusic();
  bool musicPlaying() const { return IsPlaying(musicVoice_); }
  const AudioClip* musicClip() const;
  int musicVoice() const { return musicVoice_; }
  void SetMusicVolume(float volume) { SetVolume(musicVoice_, volume); }

  // --- the sound switch ---
  // Off: one-shots are cut and new ones do not start; loops and music go on
  // at no volume, so switching back on brings them back where they are.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }

  // The app's pause (focus lost, minimised): everything holds. The
  // runtime's pause holds it too, from the next frame on.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // The silent clock advances on the frame's unscaled time.
  void Tweens(float dt, float unscaledDt) override;

 private:
  struct Voice {
    int id = 0;
    int channel = -1;
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    bool loop = false;
    float elapsed = 0;  // silent playback
  };
  void Apply(const Voice& v) const;
  bool Alive(const Voice& v) const;
  void Prune();
  int Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, int channel);
  void Hold(bool held);
  // Opens the device at the first sound; false when the system is silent.
  bool EnsureDevice();

  Runtime& rt_;
  bool deviceOpen_ = false;
  bool wantsDevice_ = false;  // asked for and not yet tried
  bool muted_ = false;
  bool paused_ = false;  // as asked by SetPaused
  bool held_ = false;    // as the mixer is: asked, or the runtime paused
  std::map<int, Voice> voices_;
  std::vector<int> channelOwner_;  // voice id per mixer channel
  int musicVoice_ = 0;
  AudioSystem* previous_ = nullptr;
};

// Plays clips from an object: its own clip (Play/Stop), and one-shots.
class AudioSource : public Component {
  ENGINE_TYPE(AudioSource)
 public:
  AssetRef<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;  // plays on, unheard
  // Plays its clip as the music track (looping, replacing any other music).
  bool music = false;

  void SetClip(std::shared_ptr<AudioClip> c);
  // Starts the source's clip from the beginning (a music source keeps its
  // track going when it is already the music).
  void Play();
  void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
  // Stops everything this source plays.
  void Stop();
  // The source's clip or any of its one-shots is sounding.
  bool isPlaying() const;
  void SetVolume(float v);
  void SetMute(bool m);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Handlers for templates.
  void PlayOneShotKey(std::string key);

 private:
  void Refresh();
  int main_ = 0;
  std::vector<std::pair<int, float>> oneShots_;  // voice, volume scale
};

}  // namespace engine
