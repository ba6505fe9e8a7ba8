#pragma once
// Built-in resources: the app's own text and binary files, read synchronously
// by a relative path ("letsPopLevels/level_0", "packs/catalog.json").
//
// On the desktop they live in the build's resource directory (SetRoot); on
// Android the same relative paths name APK assets, which is why every read
// goes through SDL's file layer. Overlay directories (--resource-dir) are
// looked at first, the last added winning, so players and tests can bring
// their own level files without touching the build.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The largest document (level file, block data, scene or template, script,
// catalog) any reader parses: the biggest shipped one is a small fraction of
// it, and a bigger file is refused by its size before a byte of it is read,
// so a hostile one cannot stall the main thread.
constexpr uint64_t kMaxDocumentBytes = 4u << 20;
// "NAME is N bytes, more than the 4194304 a document may have".
std::string TooLargeText(const std::string& name, uint64_t size);

class Resources {
 public:
  // The built-in directory. Empty means "relative to the process": on
  // Android that is the APK's assets.
  static void SetRoot(const std::string& dir);
  static const std::string& Root();
  // A directory laid over the built-in resources.
  static void AddOverlay(const std::string& dir);
  static void ClearOverlays();

  // Nothing (and a log line naming the path) when the path is missing or
  // is not a plain relative path inside the resources. Texts are documents:
  // one larger than kMaxDocumentBytes is refused the same way.
  static std::optional<std::string> ReadText(std::string_view path);
  static std::optional<std::vector<uint8_t>> ReadBytes(std::string_view path);
  // The same lookup without the log line, for optional files.
  static bool Exists(std::string_view path);

  // The file system path a resource is read from (overlay or root), or
  // empty when none exists. Not meaningful for APK assets.
  static std::string Locate(std::string_view path);

  // True for "a/b.txt": not empty, relative, no "..", ".", empty or
  // backslash-separated parts. Shared by the catalog and pack readers.
  static bool IsSafeRelativePath(std::string_view path);
};

// The whole of a file the program names itself (not a resource path, so
// not confined): false with err when it cannot be opened.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& err);
// A document the program names itself (a scene file, a script): false with
// err when it cannot be opened, is not a regular file, or is larger than
// kMaxDocumentBytes (checked before reading).
bool ReadDocumentFile(const std::string& path, std::string& out, std::string& err);

}  // namespace engine
