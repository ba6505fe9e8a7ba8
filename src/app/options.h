#pragma once
// The `pastime` command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  std::string dataDir;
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
  std::string script;
  std::string autoplay;
  std::string font;
  bool checkContent = false;
  bool help = false;
  bool version = false;
};

// Parses argv. On a bad flag or value returns false with a message for the
// user (the caller exits 2).
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();

}  // namespace app
