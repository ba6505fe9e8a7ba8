// Audio: WAV clips, voices that end with their clip, looping music one track
// at a time, the sound switch, and sources on objects; silently (no device)
// and through the mixer on the dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"

using namespace engine;

namespace {

// A 16-bit PCM WAV of a quiet tone.
std::vector<uint8_t> Wav(float seconds, int rate = 8000, int channels = 1) {
  // The product is truncated to whole frames: 0.25 s at 8000 Hz gives 2000 frames, whatever the
  // number of channels.
  int frames = static_cast<int>(seconds * rate);
  std::vector<uint8_t> out;
  // WAV numbers are little-endian, so the low byte goes out first whatever the byte order of the
  // machine.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the samples.
  // For 0.25 s of stereo at 8000 Hz that is 2000 * 2 * 2 = 8000 data bytes, so 8036.
  put32(36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The format chunk holds 16 bytes: PCM tag 1, channels, rate, bytes per second, bytes per frame
  // and bits per sample. The order of the calls below is the file layout.
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate * channels * 2));
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  // Samples are interleaved, the same value in each channel of a frame. The cast goes through
  // int16_t first so that negative values keep their two's complement bits when put16 takes them
  // as unsigned.
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) put16(static_cast<uint16_t>(static_cast<int16_t>(800 * std::sin(f * 0.2f))));
  return out;
}

// EXPECT does not stop the test, so after a failed load the caller gets a null clip along with the
// reported error.
std::shared_ptr<AudioClip> Clip(float seconds, const std::string& name = "tone") {
  std::string err;
  auto c = AudioClip::FromBytes(Wav(seconds), name, &err);
  EXPECT_TRUE(c) << err;
  return c;
}

void Frames(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Frame(1.f / 60);
}

// Real time passes on the dummy driver; waits for a condition, with a
// generous bound so a loaded machine does not make it flaky.
template <class F>
bool WaitFor(Runtime& rt, F done) {
  // 500 rounds of 10 ms allow at least 5 s of real time. The delay lets the driver's clock advance
  // and the frame lets the runtime notice; the condition is read once more after the last round.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    SDL_Delay(10);
    rt.Frame(0.01f);
  }
  return done();
}

}  // namespace

TEST(AudioClip, ReadsWavAndRejectsWhatIsNot) {
  std::vector<uint8_t> wav = Wav(0.25f, 8000, 2);
  // The "cut header" row keeps 20 bytes: 12 of the RIFF header and 8 of the format chunk's name
  // and size, so the data stops just where the format should begin.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // null when it loads
  } cases[] = {
      {"stereo pcm", wav, nullptr},
      {"empty", {}, "boom.wav: not a WAV sound"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "boom.wav: not a WAV sound"},
      {"cut header", std::vector<uint8_t>(wav.begin(), wav.begin() + 20), "boom.wav: not a WAV sound"},
  };
  for (auto& c : cases) {
    std::string err;
    auto clip = AudioClip::FromBytes(c.bytes, "boom.wav", &err);
    if (!c.error) {
      ASSERT_TRUE(clip) << c.what << ": " << err;
      EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
      EXPECT_EQ(clip->channels(), 2);
      EXPECT_EQ(clip->frequency(), 8000);
    } else {
      EXPECT_FALSE(clip) << c.what;
      EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": " << err;
    }
  }
  std::string err;
  EXPECT_FALSE(AudioClip::FromFile("/nonexistent/x.wav", &err));
  EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST(AudioSilent, AVoiceEndsWithItsClipAndALoopGoesOn) {
  Runtime rt;
  // Declared after the runtime it refers to, so it is destroyed first, while the runtime still
  // exists.
  AudioSystem audio(rt, false);
  EXPECT_FALSE(audio.deviceOpen());
  int shot = audio.Play(Clip(0.25f), 0.8f);
  // The loop's clip lasts 6 frames. The 20 frames run below are more than three rounds of it, so
  // without looping it would be over as well.
  int loop = audio.Play(Clip(0.1f), 1.f, true);
  ASSERT_NE(shot, 0);
  EXPECT_TRUE(audio.IsPlaying(shot));
  Frames(rt, 10);  // 0.17 s
  EXPECT_TRUE(audio.IsPlaying(shot));
  Frames(rt, 10);  // 0.33 s
  EXPECT_FALSE(audio.IsPlaying(shot));
  EXPECT_TRUE(audio.IsPlaying(loop));
  // Voices that have ended are not counted: the shot is gone and the loop remains.
  EXPECT_EQ(audio.playingCount(), 1);
  audio.Stop(loop);
  EXPECT_FALSE(audio.IsPlaying(loop));
  // The app's pause holds the clock.
  int held = audio.Play(Clip(0.05f));
  // The held clip lasts 0.05 s, which is 3 frames, so 10 frames under either pause would have
  // ended it if its clock had run.
  audio.SetPaused(true);
  Frames(rt, 10);
  EXPECT_TRUE(audio.IsPlaying(held));
  audio.SetPaused(false);
  rt.SetPaused(true);  // the runtime's pause holds it as well
  Frames(rt, 10);
  EXPECT_TRUE(audio.IsPlaying(held));
  rt.SetPaused(false);
  Frames(rt, 10);
  EXPECT_FALSE(audio.IsPlaying(held));
}

TEST(AudioSilent, MusicIsOneTrackAtATime) {
  Runtime rt;
  AudioSystem audio(rt, false);
  auto a = Clip(0.1f, "a"), b = Clip(0.1f, "b");
  audio.PlayMusic(a, 0.5f);
  int first = audio.musicVoice();
  // 30 frames are 0.5 s, five times round the 0.1 s track.
  Frames(rt, 30);  // loops past its length
  EXPECT_TRUE(audio.musicPlaying());
  audio.PlayMusic(a, 0.7f);  // the same track: kept, not restarted
  EXPECT_EQ(audio.musicVoice(), first);
  // Asking again for the track in the slot changes its volume in place and keeps the voice id.
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(first), 0.7f);
  audio.PlayMusic(b);
  EXPECT_FALSE(audio.IsPlaying(first));
  EXPECT_EQ(audio.musicClip(), b.get());
  EXPECT_EQ(audio.playingCount(), 1);
  audio.StopMusic();
  EXPECT_FALSE(audio.musicPlaying());
  EXPECT_EQ(audio.musicClip(), nullptr);

  // Sources marked as music take the one music slot in turn.
  auto* s1 = rt.CreateObject("Menu")->AddComponent<AudioSource>();
  auto* s2 = rt.CreateObject("Game")->AddComponent<AudioSource>();
  // Set before Play, since the flag decides whether a source takes the music slot or an ordinary
  // voice.
  s1->music = s2->music = true;
  s1->SetClip(a);
  s2->SetClip(b);
  s1->Play();
  EXPECT_EQ(audio.musicClip(), a.get());
  s2->Play();
  EXPECT_EQ(audio.musicClip(), b.get());
  // s1 was never stopped itself; it lost its voice when s2 took the slot.
  EXPECT_FALSE(s1->isPlaying());
  EXPECT_TRUE(s2->isPlaying());
  s2->Stop();
  EXPECT_FALSE(audio.musicPlaying());
}

TEST(AudioSilent, TheSoundSwitchGatesEverything) {
  Runtime rt;
  AudioSystem audio(rt, false);
  audio.PlayMusic(Clip(0.1f), 0.6f);
  int loop = audio.Play(Clip(0.1f), 0.5f, true);
  // A full second long, and no frame runs before the check, so it can only have been cut by the
  // switch and not have ended by itself.
  int shot = audio.Play(Clip(1.f));
  audio.SetMuted(true);
  // One-shots are cut and none start; loops and music go on unheard.
  EXPECT_FALSE(audio.IsPlaying(shot));
  // Play returns 0 when no voice was started, which is why the tests compare ids with 0.
  EXPECT_EQ(audio.Play(Clip(1.f)), 0);
  EXPECT_TRUE(audio.musicPlaying());
  EXPECT_TRUE(audio.IsPlaying(loop));
  EXPECT_EQ(audio.EffectiveVolume(audio.musicVoice()), 0.f);
  EXPECT_EQ(audio.EffectiveVolume(loop), 0.f);
  audio.SetMuted(false);
  // Muting forces the effective volume to 0 but keeps the volume that was set, so 0.6 and 0.5 come
  // back without being given again.
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(audio.musicVoice()), 0.6f);
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(loop), 0.5f);
  EXPECT_NE(audio.Play(Clip(1.f)), 0);
}

TEST(AudioDevice, OneShotAndMusicLoopThroughTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Runtime rt;
  AudioSystem audio(rt, true);
  // The device (and the mixer library) wait for the first sound; a muted
  // one-shot is no sound and opens nothing.
  EXPECT_FALSE(audio.deviceOpen());
  audio.SetMuted(true);
  EXPECT_EQ(audio.Play(Clip(0.1f)), 0);
  EXPECT_FALSE(audio.deviceOpen());
  audio.SetMuted(false);
  auto shot = Clip(0.1f);
  int v = audio.Play(shot, 0.5f);
  ASSERT_TRUE(audio.deviceOpen()) << SDL_GetError();
  ASSERT_NE(v, 0);
  EXPECT_TRUE(audio.IsPlaying(v));
  EXPECT_TRUE(WaitFor(rt, [&] { return !audio.IsPlaying(v); }));

  auto music = Clip(0.05f, "music");
  audio.PlayMusic(music, 0.4f);
  ASSERT_TRUE(audio.musicPlaying());
  // Long past the track's length it is still going round.
  SDL_Delay(300);
  rt.Frame(0.3f);
  EXPECT_TRUE(audio.musicPlaying());

  // The switch on a real device: no one-shots, the music silenced and back.
  audio.SetMuted(true);
  EXPECT_EQ(audio.Play(shot), 0);
  EXPECT_EQ(audio.EffectiveVolume(audio.musicVoice()), 0.f);
  EXPECT_TRUE(audio.musicPlaying());
  audio.SetMuted(false);
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(audio.musicVoice()), 0.4f);
  audio.StopMusic();
  EXPECT_FALSE(audio.musicPlaying());
}

TEST(AudioSource, PlaysOnAwakeFromATemplateAndStopsWithItsObject) {
  std::string path = std::string(PASTIME_BINARY_DIR) + "/audio_test_loop.wav";
  {
    auto bytes = Wav(0.2f);
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the template loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Runtime rt;
  // Has to exist before the template is instantiated: the source is already playing when
  // Instantiate returns, with no frame run.
  AudioSystem audio(rt, false);
  std::string err;
  auto t = Template::Parse(R"({"name": "Jukebox", "components": [{"type": "AudioSource", "clip": ")" + path +
                               R"(", "loop": true, "playOnAwake": true, "volume": 0.5}]})",
                           "jukebox.json", &err);
  ASSERT_TRUE(t) << err;
  GameObject* g = t->Instantiate(rt);
  ASSERT_TRUE(g);
  auto* src = g->GetComponent<AudioSource>();
  EXPECT_TRUE(src->isPlaying());
  // 0.5 s against a clip of 0.2 s: the source still plays because the template's "loop" reached
  // it.
  Frames(rt, 30);
  EXPECT_TRUE(src->isPlaying());
  // Muted, the source plays on unheard.
  src->SetMute(true);
  EXPECT_TRUE(src->isPlaying());
  // Reads the same state through the type's reflected field, whose getter returns it as Json.
  EXPECT_EQ(src->type()->FindField("isPlaying")->get(src), Json(true));
  g->SetActive(false);
  EXPECT_FALSE(src->isPlaying());

  // A clip key that cannot be loaded is an error naming the file.
  std::vector<std::string> errors;
  auto bad = Template::Parse(R"({"name": "X", "components": [{"type": "AudioSource", "clip": "no/such.wav"}]})",
                             "bad.json", &err);
  ASSERT_TRUE(bad);
  // Parsing succeeds because the clip is looked up only when the template is instantiated. The
  // failure gives no object and goes into the error list.
  EXPECT_FALSE(bad->Instantiate(rt, nullptr, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("cannot load clip \"no/such.wav\""), std::string::npos) << errors[0];
}

TEST(AudioSource, OneShotsCountAsPlayingUntilTheyEnd) {
  Runtime rt;
  AudioSystem audio(rt, false);
  GameObject* g = rt.CreateObject("Button");
  auto* src = g->AddComponent<AudioSource>();
  EXPECT_FALSE(src->isPlaying());
  src->Play();  // no clip: a warning, nothing plays
  EXPECT_FALSE(src->isPlaying());
  // The two clips overlap on one source: after 12 frames (0.2 s) the 0.1 s clip is over and the
  // 0.3 s one is not; after 24 frames (0.4 s) both are.
  src->PlayOneShot(Clip(0.1f), 0.5f);
  src->PlayOneShot(Clip(0.3f), 0.5f);
  EXPECT_TRUE(src->isPlaying());
  Frames(rt, 12);
  EXPECT_TRUE(src->isPlaying());  // the longer one
  Frames(rt, 12);
  EXPECT_FALSE(src->isPlaying());
}

TEST(AudioClip, EverySoundTheBuildMakesLoadsAndPlaysThrough) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(PASTIME_RES_DIR) / "sounds";
  ASSERT_TRUE(fs::is_directory(dir)) << dir << " (made by the sound tool during the build)";
  Runtime rt;
  AudioSystem audio(rt, false);
  // Counts the sounds so that a directory without any .wav file fails the test instead of passing
  // with nothing checked.
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".wav") continue;
    ++n;
    std::string err;
    auto clip = AudioClip::FromFile(e.path().string(), &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_GT(clip->length(), 0.f) << e.path();
    EXPECT_TRUE(audio.IsPlaying(audio.Play(clip))) << e.path();
  }
  EXPECT_GT(n, 0);
}
