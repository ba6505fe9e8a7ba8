#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "engine/assets/resources.h"
#include "engine/dynamic_library.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int kChannels = 24;  // channel 0 is kept for music

// SDL2_mixer, loaded when a device is opened: runs without sound (headless
// ones, tests, tools) never load it and the dozen codec libraries it brings.
#define MIXER_FUNCTIONS(F) F(OpenAudio, Mix_OpenAudio) F(CloseAudio, Mix_CloseAudio) \
  F(AllocateChannels, Mix_AllocateChannels) F(ReserveChannels, Mix_ReserveChannels) \
  F(LoadWAV_RW, Mix_LoadWAV_RW) F(FreeChunk, Mix_FreeChunk) F(Playing, Mix_Playing) F(Volume, Mix_Volume) \
  F(PlayChannel, Mix_PlayChannel) F(HaltChannel, Mix_HaltChannel) F(Pause, Mix_Pause) F(Resume, Mix_Resume)
PASTIME_DL_TABLE(MixerLib, "libSDL2_mixer-2.0.so.0", MIXER_FUNCTIONS)
// Only called once a device is open, so the library is there.
const MixerLib& Mix() { return MixerLib::Get(); }


// Clips holding a mixer copy: the copies are in the open device's format,
// so they are dropped when the device closes.
std::set<AudioClip*>& LiveClips() {
  static std::set<AudioClip*> s;
  return s;
}

bool g_deviceOpen = false;
AudioSystem* g_current = nullptr;
// Voice ids are unique across systems, so a source holding an id from a
// system that has gone never mistakes another's voice for its own.
int g_nextVoice = 1;

AudioByteReader& Reader() {
  static AudioByteReader r;
  return r;
}

}  // namespace

// ---- clips ----

AudioClip::~AudioClip() {
  FreeChunk();
  // The set holds raw pointers, so a clip has to leave it before its memory goes; the system's
  // destructor walks the set.
  LiveClips().erase(this);
}

void AudioClip::FreeChunk() {
  if (chunk_) Mix().FreeChunk(chunk_);  // halts any channel still playing it
  chunk_ = nullptr;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name, std::string* err) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
    if (err) *err = name + ": not a WAV sound (" + SDL_GetError() + ")";
    return nullptr;
  }
  // Decoding serves to prove the bytes are readable and to measure them. The samples are dropped,
  // and the original bytes are kept for the mixer to convert later.
  SDL_FreeWAV(buf);
  // One frame is a sample for each channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes. At 44100 Hz,
  // 176400 bytes are then 44100 frames, or one second. The check below also keeps the length from
  // dividing by zero.
  int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (frameBytes <= 0 || spec.freq <= 0) {
    if (err) *err = name + ": a WAV sound with no sample format";
    return nullptr;
  }
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name_ = name;
  c->bytes_ = std::move(bytes);
  c->frequency_ = spec.freq;
  c->channels_ = spec.channels;
  c->length_ = static_cast<float>(len / frameBytes) / static_cast<float>(spec.freq);
  LiveClips().insert(c.get());
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string* err) {
  std::vector<uint8_t> bytes;
  std::string e;
  if (!ReadFileBytes(path, bytes, e)) {
    if (err) *err = e;
    return nullptr;
  }
  return FromBytes(std::move(bytes), path, err);
}

Mix_Chunk* AudioClip::chunk() {
  if (!chunk_ && g_deviceOpen) {
    chunk_ = Mix().LoadWAV_RW(SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size())), 1);
    if (!chunk_) Log::Warn("audio: " + name_ + ": the mixer cannot take it (" + Mix_GetError() + ")");
  }
  return chunk_;
}

void SetAudioByteReader(AudioByteReader reader) { Reader() = std::move(reader); }

std::shared_ptr<void> DecodeAudioClipAsset(const std::string& key, std::vector<uint8_t> bytes, std::string* err) {
  return AudioClip::FromBytes(std::move(bytes), key, err);
}

std::shared_ptr<AudioClip> LoadAudioClip(const std::string& key, std::string& err) {
  // Weak pointers keep the cache from holding clips in memory. Once the last user lets go, the key
  // is loaded afresh and its entry overwritten.
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  if (auto it = cache.find(key); it != cache.end())
    if (auto c = it->second.lock()) return c;
  std::vector<uint8_t> bytes;
  bool ok = Reader() ? Reader()(key, bytes, err) : ReadFileBytes(key, bytes, err);
  if (!ok) return nullptr;
  auto c = AudioClip::FromBytes(std::move(bytes), key, &err);
  if (c) cache[key] = c;
  return c;
}

// The constant exists for its initialiser, which registers the resolver during static
// initialisation.
static const bool kClipResolver = [] {
  AssetResolvers::Register("clip", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    return LoadAudioClip(key, err);
  });
  return true;
}();

// ---- the system ----

AudioSystem::AudioSystem(Runtime& rt, bool openDevice) : rt_(rt), wantsDevice_(openDevice) {
  previous_ = g_current;
  g_current = this;
  rt_.AddSystem(this);
}

bool AudioSystem::EnsureDevice() {
  if (deviceOpen_ || !wantsDevice_) return deviceOpen_;
  // Tried once: a device that does not open leaves the system silent.
  wantsDevice_ = false;
  if (g_deviceOpen) {
    Log::Info("audio: the device is in use by another audio system; this one is silent");
    return false;
  }
  if (const std::string& e = MixerLib::Get().error; !e.empty()) {
    Log::Info("audio: the mixer cannot be used (" + e + "); sound is silent");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("audio: no audio device (") + SDL_GetError() + "); sound is silent");
    return false;
  }
  if (Mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Info(std::string("audio: the device does not open (") + Mix_GetError() + "); sound is silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix().AllocateChannels(kChannels);
  Mix().ReserveChannels(1);
  channelOwner_.assign(kChannels, 0);
  deviceOpen_ = g_deviceOpen = true;
  return true;
}

AudioSystem::~AudioSystem() {
  StopAll();
  if (deviceOpen_) {
    for (AudioClip* c : LiveClips()) c->FreeChunk();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
  }
  rt_.RemoveSystem(this);
  if (g_current == this) g_current = previous_;
}

AudioSystem* AudioSystem::Current() { return g_current; }

bool AudioSystem::Alive(const Voice& v) const {
  if (!deviceOpen_) return v.loop || v.elapsed < v.clip->length();
  return v.channel >= 0 && channelOwner_[v.channel] == v.id && Mix().Playing(v.channel);
}

void AudioSystem::Apply(const Voice& v) const {
  if (!deviceOpen_ || v.channel < 0) return;
  float vol = muted_ ? 0.f : std::clamp(v.volume, 0.f, 1.f);
  Mix().Volume(v.channel, static_cast<int>(vol * MIX_MAX_VOLUME + 0.5f));
}

int AudioSystem::Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, int channel) {
  if (!clip) return 0;
  Voice v;
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  if (deviceOpen_) {
    Mix_Chunk* chunk = clip->chunk();
    if (!chunk) return 0;
    if (channel < 0)
      for (int c = 1; c < kChannels && channel < 0; ++c)
        if (!Mix().Playing(c)) channel = c;
    if (channel < 0) {
      Log::Info("audio: every channel is busy; " + clip->name() + " is skipped");
      return 0;
    }
    v.channel = channel;
    v.id = g_nextVoice++;
    // The volume goes first, so the start is not heard at the channel's last one.
    Apply(v);
    if (Mix().PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
      Log::Warn("audio: " + clip->name() + " does not play (" + Mix_GetError() + ")");
      return 0;
    }
    if (held_) Mix().Pause(channel);
    channelOwner_[channel] = v.id;
  } else {
    v.id = g_nextVoice++;
  }
  voices_[v.id] = v;
  return v.id;
}

int AudioSystem::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  Prune();
  if (muted_ && !loop) return 0;
  if (clip) EnsureDevice();
  return Start(clip, volume, loop, -1);
}

void AudioSystem::Stop(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  const Voice& v = it->second;
  if (deviceOpen_ && v.channel >= 0 && channelOwner_[v.channel] == v.id) {
    Mix().HaltChannel(v.channel);
    channelOwner_[v.channel] = 0;
  }
  voices_.erase(it);
}

bool AudioSystem::IsPlaying(int voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && Alive(it->second);
}

void AudioSystem::SetVolume(int voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  Apply(it->second);
}

float AudioSystem::EffectiveVolume(int voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end() || muted_) return 0;
  return std::clamp(it->second.volume, 0.f, 1.f);
}

int AudioSystem::playingCount() const {
  int n = 0;
  for (const auto& [id, v] : voices_) n += Alive(v) ? 1 : 0;
  return n;
}

void AudioSystem::StopAll() {
  // Ids are gathered first because Stop erases from voices_, which would break a loop running over
  // it.
  std::vector<int> ids;
  for (const auto& [id, v] : voices_) ids.push_back(id);
  for (int id : ids) Stop(id);
  musicVoice_ = 0;
}

void AudioSystem::Prune() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!Alive(it->second)) {
      if (deviceOpen_ && it->second.channel >= 0 && channelOwner_[it->second.channel] == it->first)
        channelOwner_[it->second.channel] = 0;
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioSystem::PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip) {
    StopMusic();
    return;
  }
  auto it = voices_.find(musicVoice_);
  if (it != voices_.end() && it->second.clip == clip && Alive(it->second)) {
    SetVolume(musicVoice_, volume);
    return;
  }
  StopMusic();
  EnsureDevice();
  musicVoice_ = Start(clip, volume, loop, deviceOpen_ ? 0 : -1);
}

void AudioSystem::StopMusic() {
  Stop(musicVoice_);
  musicVoice_ = 0;
}

const AudioClip* AudioSystem::musicClip() const {
  auto it = voices_.find(musicVoice_);
  return it != voices_.end() && Alive(it->second) ? it->second.clip.get() : nullptr;
}

void AudioSystem::SetMuted(bool muted) {
  if (muted_ == muted) return;
  muted_ = muted;
  if (muted) {
    // Music is spared even when it does not loop. Stopping happens after the walk, as it erases
    // from the map.
    std::vector<int> cut;
    for (const auto& [id, v] : voices_)
      if (!v.loop && id != musicVoice_) cut.push_back(id);
    for (int id : cut) Stop(id);
  }
  for (const auto& [id, v] : voices_) Apply(v);
}

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  // Both pauses are combined, so ending one does not resume the sound while the other still holds.
  Hold(paused_ || rt_.paused());
}

void AudioSystem::Hold(bool held) {
  if (held_ == held) return;
  held_ = held;
  if (!deviceOpen_) return;
  if (held) Mix().Pause(-1);
  else Mix().Resume(-1);
}

void AudioSystem::Tweens(float dt, float unscaledDt) {
  Hold(paused_ || rt_.paused());
  // Only silent playback needs this clock, and it stands still while held, so a paused one-shot
  // does not run out.
  if (!deviceOpen_ && !held_)
    for (auto& [id, v] : voices_) v.elapsed += unscaledDt;
  Prune();
}

// ---- sources ----

ENGINE_REGISTER(AudioSource, "AudioSource") {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("music", &AudioSource::music)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Handler("Play", &AudioSource::Play)
      .Handler("Stop", &AudioSource::Stop)
      .Handler("PlayOneShot", &AudioSource::PlayOneShotKey);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
  // The name is read before c is moved from on the next line.
  clip.key = c ? c->name() : std::string();
  clip.asset = std::move(c);
}

void AudioSource::Play() {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  if (!clip) {
    Log::Warn("audio source on " + PathOf(gameObject()) + ": no clip to play");
    return;
  }
  if (music) {
    // Music loops whatever the loop field says. The voice belongs to the system's single track,
    // and main_ keeps its id so that Stop and Refresh reach it.
    sys->PlayMusic(clip.asset, mute ? 0.f : volume, true);
    main_ = sys->musicVoice();
    return;
  }
  // Restarting replaces the source's own voice; its one-shots play on.
  sys->Stop(main_);
  main_ = sys->Play(clip.asset, mute ? 0.f : volume, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys || !c) return;
  // Ended one-shots are cleared out on each new one, which keeps the list from growing.
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [sys](const std::pair<int, float>& v) { return !sys->IsPlaying(v.first); }),
                  oneShots_.end());
  // The scale is stored beside the id so Refresh can work out the volume again: a source at 0.5
  // with a scale of 0.8 plays at 0.4. An id of 0 means nothing started and is not kept.
  if (int id = sys->Play(c, mute ? 0.f : volume * volumeScale, false)) oneShots_.push_back({id, volumeScale});
}

void AudioSource::PlayOneShotKey(std::string key) {
  std::string err;
  auto c = std::static_pointer_cast<AudioClip>(AssetResolvers::Resolve("clip", key, err));
  if (!c) {
    Log::Error("audio source on " + PathOf(gameObject()) + ": cannot load clip \"" + key + "\": " + err);
    return;
  }
  PlayOneShot(c);
}

void AudioSource::Stop() {
  if (AudioSystem* sys = AudioSystem::Current()) {
    sys->Stop(main_);
    for (auto& [id, scale] : oneShots_) sys->Stop(id);
  }
  // Forgetting the ids makes a second Stop do nothing, as when disabling is followed by
  // destruction.
  main_ = 0;
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return false;
  if (sys->IsPlaying(main_)) return true;
  for (const auto& [id, scale] : oneShots_)
    if (sys->IsPlaying(id)) return true;
  return false;
}

void AudioSource::Refresh() {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  sys->SetVolume(main_, mute ? 0.f : volume);
  for (auto& [id, scale] : oneShots_) sys->SetVolume(id, mute ? 0.f : volume * scale);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  Refresh();
}

void AudioSource::SetMute(bool m) {
  mute = m;
  Refresh();
}

void AudioSource::OnEnable() {
  // OnDisable stops the sound, so enabling the object again starts the clip anew.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
