#include "engine/assets/resources.h"

#include <fstream>

#include <SDL.h>

#include <filesystem>
#include <mutex>

#include "engine/log.h"

namespace engine {
namespace {
struct State {
  std::mutex mu;
  std::string root;
  std::vector<std::string> overlays;  // the last added is looked at first
};
State& S() {
  static State s;
  return s;
}

// An empty dir leaves the path relative to the process. Otherwise one slash separates the two:
// "res" and "res/" both turn "a.txt" into "res/a.txt".
std::string Join(const std::string& dir, std::string_view path) {
  if (dir.empty()) return std::string(path);
  std::string out = dir;
  if (out.back() != '/') out += '/';
  out += path;
  return out;
}

// Candidates in lookup order: overlays (newest first), then the root.
std::vector<std::string> Candidates(std::string_view path) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::vector<std::string> out;
  for (auto it = s.overlays.rbegin(); it != s.overlays.rend(); ++it) out.push_back(Join(*it, path));
  out.push_back(Join(s.root, path));
  return out;
}

bool IsRegularFile(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Overlays are plain directories, so a missing file there is skipped
// quietly; the root may be APK assets, which only SDL can open.
SDL_RWops* Open(std::string_view path, std::string* opened) {
  auto cands = Candidates(path);
  // The bound leaves out the last candidate, which is the root. Candidates adds the root even with
  // no overlays, so cands.back() below is valid. With two overlays the size is 3 and i takes 0 and
  // 1.
  for (size_t i = 0; i + 1 < cands.size(); ++i)
    if (IsRegularFile(cands[i])) {
      if (SDL_RWops* rw = SDL_RWFromFile(cands[i].c_str(), "rb")) {
        *opened = cands[i];
        return rw;
      }
    }
  const std::string& root = cands.back();
  // SDL happily opens a directory on the desktop and then fails to read it.
  std::error_code ec;
  // With an error code the test does not throw, and a name unknown to the file system counts as no
  // directory, so it still goes on to SDL.
  if (std::filesystem::is_directory(root, ec)) return nullptr;
  *opened = root;
  return SDL_RWFromFile(root.c_str(), "rb");
}

template <class Out>
std::optional<Out> Read(std::string_view path, uint64_t limit) {
  if (!Resources::IsSafeRelativePath(path)) {
    Log::Error("Resources: \"" + std::string(path) + "\" is not a relative path inside the resources");
    return std::nullopt;
  }
  std::string file;
  SDL_RWops* rw = Open(path, &file);
  if (!rw) {
    Log::Error("Resources: missing resource \"" + std::string(path) + "\"");
    return std::nullopt;
  }
  Out out;
  Sint64 size = SDL_RWsize(rw);
  if (size > 0 && static_cast<uint64_t>(size) > limit) {
    SDL_RWclose(rw);
    Log::Error("Resources: " + TooLargeText(file, static_cast<uint64_t>(size)));
    return std::nullopt;
  }
  if (size > 0) {
    out.resize(static_cast<size_t>(size));
    size_t got = SDL_RWread(rw, out.data(), 1, out.size());
    out.resize(got);
  } else {
    // Size unknown (some streams): read in chunks.
    char buf[16384];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) {
      out.insert(out.end(), buf, buf + n);
      if (out.size() > limit) {
        SDL_RWclose(rw);
        Log::Error("Resources: " + TooLargeText(file, out.size()) + " (and more)");
        return std::nullopt;
      }
    }
  }
  SDL_RWclose(rw);
  return out;
}
}  // namespace

void Resources::SetRoot(const std::string& dir) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().root = dir;
}

const std::string& Resources::Root() { return S().root; }

void Resources::AddOverlay(const std::string& dir) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().overlays.push_back(dir);
}

void Resources::ClearOverlays() {
  std::lock_guard<std::mutex> lock(S().mu);
  S().overlays.clear();
}

std::string TooLargeText(const std::string& name, uint64_t size) {
  return name + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxDocumentBytes) +
         " a document may have; refused";
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
  return Read<std::string>(path, kMaxDocumentBytes);
}

std::optional<std::vector<uint8_t>> Resources::ReadBytes(std::string_view path) {
  return Read<std::vector<uint8_t>>(path, UINT64_MAX);
}

bool Resources::Exists(std::string_view path) {
  if (!IsSafeRelativePath(path)) return false;
  std::string file;
  SDL_RWops* rw = Open(path, &file);
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

std::string Resources::Locate(std::string_view path) {
  if (!IsSafeRelativePath(path)) return {};
  for (const std::string& c : Candidates(path))
    if (IsRegularFile(c)) return c;
  return {};
}

bool Resources::IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  // c_str() would end at the NUL, so the file opened would not be the path checked here.
  if (path.find('\0') != std::string_view::npos) return false;
  // "C:x" would be absolute on some hosts.
  if (path.size() >= 2 && path[1] == ':') return false;
  size_t start = 0;
  // The test is <= so that a trailing slash is caught: "a/" leaves start at 2, equal to the size,
  // and the last part is empty. For "a/b" start ends at 4, past the size of 3.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& err) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    err = "cannot open " + path;
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace engine

namespace engine {

bool ReadDocumentFile(const std::string& path, std::string& out, std::string& err) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    err = "cannot open " + path;
    return false;
  }
  // A FIFO or a device would block the read or never end.
  if (!std::filesystem::is_regular_file(st)) {
    err = path + " is not a regular file";
    return false;
  }
  uint64_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxDocumentBytes) {
    err = TooLargeText(path, size);
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    err = "cannot open " + path;
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (out.size() > kMaxDocumentBytes) {
    err = TooLargeText(path, out.size());
    return false;
  }
  return true;
}

}  // namespace engine
