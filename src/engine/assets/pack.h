#pragma once
// Content packs: gzip-compressed tar archives of a group's files, read with
// libarchive. A pack arrives from the network, so every entry is checked
// before anything is written: only plain files and directories, each path
// relative and inside the pack (no "..", no absolute paths, no links, no
// devices), no entry twice, and bounded sizes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PackLimits {
  uint64_t maxEntryBytes = 256ull << 20;
  uint64_t maxTotalBytes = 1ull << 30;
  size_t maxEntries = 100000;
};

// SHA-256 through OpenSSL, fed in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(const void* data, size_t n);
  std::string FinalHex();  // lowercase; the hasher is spent after this
  static std::string Hex(const void* data, size_t n);

 private:
  void* ctx_;
};

struct PackFile {
  std::string path;
  std::vector<uint8_t> data;
};

// A deterministic archive: files sorted by path, fixed times and owners, so
// the same content gives the same bytes (and the same hash) on every build.
bool WritePack(const std::vector<PackFile>& files, std::vector<uint8_t>* out, std::string* err);

// Every file of an archive in memory, by path. Null with *err naming `name`
// and what is wrong.
std::optional<std::map<std::string, std::vector<uint8_t>>> ReadPack(const void* data, size_t size,
                                                                    const std::string& name, std::string* err,
                                                                    const PackLimits& limits = {});

// What was written of one file: its size and SHA-256 (lowercase hex).
struct ExtractedFile {
  uint64_t size = 0;
  std::string sha256;
};

// Unpacks into `dir`, which must exist and be empty. Every file and
// directory is synced to the disk before this returns, so a rename of `dir`
// afterwards cannot outrun its contents. The files written go into *files
// when given. On failure *err names the cause (including a full disk) and
// whatever was written stays in `dir` for the caller to remove.
bool ExtractPack(const void* data, size_t size, const std::string& name, const std::string& dir,
                 std::string* err, const PackLimits& limits = {},
                 std::map<std::string, ExtractedFile>* files = nullptr);

// Syncs a directory's entries (a rename or a new file in it) to the disk.
bool SyncDirectory(const std::string& dir, std::string* err);

}  // namespace engine
