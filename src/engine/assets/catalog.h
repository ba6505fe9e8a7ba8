#pragma once
// The content catalog: which pack holds each addressable key, at which path
// and as which asset type, and for each pack its file name, size and SHA-256.
// Written by the pack builder (tools/packs) as packs/catalog.json:
//
//   { "version": 1,
//     "packs": { "maze": { "file": "maze.tar.gz", "size": 1234, "sha256": "<64 hex>",
//                          "remote": true } },
//     "assets": { "Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab":
//                   { "pack": "maze", "path": "mazeLevels/level_1.prefab", "type": "template" } } }
//
// The catalog comes from the build, but a remote one may be swapped by whoever
// serves the packs, so it is checked as outside input.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PackInfo {
  std::string name;
  std::string file;    // archive file name beside the catalog
  uint64_t size = 0;   // bytes of the archive
  std::string sha256;  // lowercase hex
  bool remote = false;
};

struct CatalogEntry {
  std::string key;
  std::string pack;
  std::string path;  // inside the pack
  std::string type;  // "template", "text", "texture", "clip", "data", "material", ...
};

class Catalog {
 public:
  static constexpr int kVersion = 1;

  // Null with *err ("file: what is wrong") when the document is not a
  // catalog: bad JSON, unsafe paths or names, a key in an unknown pack.
  static std::optional<Catalog> Parse(std::string_view text, const std::string& file, std::string* err);
  std::string ToJson() const;

  const CatalogEntry* Find(std::string_view key) const;
  const PackInfo* FindPack(std::string_view name) const;
  const std::map<std::string, PackInfo, std::less<>>& packs() const { return packs_; }
  const std::map<std::string, CatalogEntry, std::less<>>& entries() const { return entries_; }

  void AddPack(PackInfo p) { packs_[p.name] = std::move(p); }
  void AddEntry(CatalogEntry e) { entries_[e.key] = std::move(e); }

  // A pack name or file name fit to be a file in the cache: letters, digits,
  // "-", "_", "." and not starting with ".".
  static bool IsSafeName(std::string_view name);

 private:
  std::map<std::string, PackInfo, std::less<>> packs_;
  std::map<std::string, CatalogEntry, std::less<>> entries_;
};

}  // namespace engine
