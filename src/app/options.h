#pragma once
// The `pastime` command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  std::string dataDir;
  bool dataDirGiven = false;
  std::string contentUrl;
  std::vector<std::string> resourceDirs;
  std::string scene = "NewLaunch";
  bool sceneGiven = false;
  int windowW = 450, windowH = 800;
  bool windowGiven = false;  // --window: wins over the remembered size
  bool fullscreen = false;
  std::string host = "desktop";  // desktop | none
  bool dev = false;
  std::optional<uint64_t> seed;
  std::string logLevel = "warn";
  std::vector<std::pair<std::string, std::string>> hostConfig;
  std::vector<std::pair<std::string, std::string>> sets;
  bool headless = false;
  std::optional<float> fixedDt;
  std::optional<long> frames;
  std::string screenshot;
  bool stats = false;
  bool unpaced = false;
  std::string script;
  bool scriptGiven = false;
  std::string autoplay;
  bool autoplayGiven = false;
  std::string font;
  bool checkContent = false;
  bool help = false;
  bool version = false;
};

// Parses argv. On a bad flag or value returns false with a message for the
// user (the caller exits 2).
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();

// What parsing alone cannot tell: directories that must exist or be
// writable, a content URL's scheme, modes that exclude each other. Checked
// before anything starts; false with a message (the caller exits 2).
bool ValidateOptions(const Options& o, std::string& error);
// --frames above this is refused (about 4.5 years at 60 frames a second).
constexpr long kMaxFrames = 1L << 33;

}  // namespace app
