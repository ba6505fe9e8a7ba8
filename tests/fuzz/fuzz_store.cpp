// The settings store opening a file of any bytes: a damaged store, a
// database of another program, half of a write-ahead log. It must open,
// refuse or move the file aside without crashing, and then work: the values
// it loaded read back, a write flushes, and a reopen sees it.
// min-coverage: 250
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/store/settings_store.h"

namespace fs = std::filesystem;

namespace {
const fs::path& Dir() {
  static const fs::path* dir = [] {
    auto* d = new fs::path(fs::temp_directory_path() / ("pastime-fuzz-store-" + std::to_string(getpid())));
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*dir, ec);
    });
    return d;
  }();
  return *dir;
}

void WriteFile(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetPrintLevel(engine::LogLevel::Off), engine::Log::SetCaptureLimit(16), true);
  (void)quiet;
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  fs::create_directories(Dir());
  // The first byte splits the input between the database and its
  // write-ahead log, so damaged logs are tried too.
  size_t walBytes = size ? std::min<size_t>(size - 1, static_cast<size_t>(data[0]) * 64) : 0;
  const uint8_t* body = size ? data + 1 : data;
  size_t bodySize = size ? size - 1 - walBytes : 0;
  WriteFile(Dir() / engine::SettingsStore::kFileName, body, bodySize);
  if (walBytes) WriteFile(Dir() / "settings.db-wal", body + bodySize, walBytes);
  {
    engine::SettingsStore s(Dir());
    size_t n = 0;
    s.ForEach([&](const std::string&, const engine::SettingsStore::Value&) { ++n; });
    if (n != s.size()) __builtin_trap();
    s.SetInt("fuzz_coin", 7);
    bool flushed = s.Flush();
    if (flushed && !s.persistent()) __builtin_trap();
    if (!flushed) return 0;
  }
  engine::SettingsStore again(Dir());
  if (again.persistent() && again.GetInt("fuzz_coin") != 7) __builtin_trap();
  return 0;
}
