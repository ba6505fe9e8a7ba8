// The generated WAVs through the library the app plays them with: a header our own parser
// accepts but SDL2_mixer does not would still be silence on a phone.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST(GeneratedSoundsInMixer, EveryClipLoadsWithItsFullLength) {
  // No sound card is needed: the dummy driver decodes and mixes like a real one.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/0);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  // Mono 44.1 kHz files into a stereo 16-bit device at the same rate: 4 bytes per source sample.
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  const std::filesystem::path res = PASTIME_RES_DIR;
  std::ifstream in(res / "sounds/sounds.json");
  nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  for (auto& [key, entry] : manifest.items()) {
    SCOPED_TRACE(key);
    const std::string path = (res / entry["file"].get<std::string>()).string();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    EXPECT_EQ(chunk->alen, entry["samples"].get<size_t>() * 4);
    Mix_FreeChunk(chunk);
    if (entry["loop"].get<bool>()) {
      Mix_Music* music = Mix_LoadMUS(path.c_str());
      ASSERT_NE(music, nullptr) << Mix_GetError();
      EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
      Mix_HaltMusic();
      Mix_FreeMusic(music);
    }
  }
  Mix_CloseAudio();
  SDL_Quit();
}

}  // namespace
