// The pack reader unpacks archives downloaded from the network. Whatever it
// accepts must unpack to exactly the files it listed, all inside the target
// directory.
// min-coverage: 320
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/pack.h"
#include "engine/assets/resources.h"

namespace fs = std::filesystem;

namespace {
const engine::PackLimits kLimits{1u << 20, 4u << 20, 512};

// <scratch>/out is the target; anything appearing beside it escaped. Kept on
// the heap so the exit handler that removes it still finds the name.
const std::string& Scratch() {
  static const std::string* dir = [] {
    fs::path p = fs::temp_directory_path() / ("pastime-fuzz-pack-" + std::to_string(getpid()));
    auto* d = new std::string(p.string());
    fs::create_directories(*d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(*dir, ec);
    });
    return d;
  }();
  return *dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto files = engine::ReadPack(data, size, "fuzz.tar", &err, kLimits);
  if (!files) return 0;
  for (const auto& [path, bytes] : *files)
    if (!engine::Resources::IsSafeRelativePath(path)) std::abort();

  const std::string out = Scratch() + "/out";
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directory(out);
  if (!engine::ExtractPack(data, size, "fuzz.tar", out, &err, kLimits))
    std::abort();  // read fine, so must unpack
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.is_symlink()) std::abort();
    if (!e.is_regular_file()) continue;
    ++count;
    auto it = files->find(fs::relative(e.path(), out).string());
    if (it == files->end() || it->second.size() != fs::file_size(e.path())) std::abort();
  }
  if (count != files->size()) std::abort();
  for (const auto& e : fs::directory_iterator(Scratch()))
    if (e.path().filename() != "out") std::abort();
  return 0;
}
