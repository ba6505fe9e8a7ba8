/*
 * Turns catalog JSON into a table of packs and a table of assets, writes those tables back as
 * JSON, and looks records up by name or key. Parsing fills the packs first, because every asset
 * must name one of them. The first bad field ends it with a message giving the field's place in
 * the document, so a caller gets a whole catalog or none. Records put in through AddPack and
 * AddEntry don't pass through these checks.
 */
#include "engine/assets/catalog.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"

namespace engine {
namespace {
using Json = nlohmann::json;

// Uppercase digits are refused: Sha256::FinalHex writes lowercase, so digests can be compared as
// plain strings.
bool IsHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool IsTypeName(const std::string& s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!(c >= 'a' && c <= 'z')) return false;
  return true;
}
}  // namespace

// Refusing a leading dot also rules out "." and "..", and "/" is not in the allowed set, so a name
// cannot add or climb a directory level: "maze.tar.gz" passes, "a/b" fails at the slash.
bool Catalog::IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<Catalog> Catalog::Parse(std::string_view text, const std::string& file, std::string* err) {
  auto fail = [&](const std::string& what) -> std::optional<Catalog> {
    if (err) *err = file + ": " + what;
    return std::nullopt;
  };
  // With exceptions off, bad JSON comes back as a discarded value instead of a throw, so that has
  // to be tested before the document is used.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("expected an object at the top");
  if (!doc.contains("version") || !doc["version"].is_number_integer() ||
      doc["version"].get<int64_t>() != kVersion)
    return fail("$.version: expected " + std::to_string(kVersion));
  if (!doc.contains("packs") || !doc["packs"].is_object()) return fail("$.packs: expected an object");
  if (!doc.contains("assets") || !doc["assets"].is_object()) return fail("$.assets: expected an object");

  Catalog cat;
  for (auto it = doc["packs"].begin(); it != doc["packs"].end(); ++it) {
    std::string at = "$.packs." + it.key();
    const Json& p = it.value();
    if (!IsSafeName(it.key())) return fail(at + ": not a usable pack name");
    if (!p.is_object()) return fail(at + ": expected an object");
    PackInfo info;
    info.name = it.key();
    // contains() must come first in each of these tests, since operator[] on a const object may
    // not be used with an absent key.
    if (!p.contains("file") || !p["file"].is_string() || !IsSafeName(p["file"].get<std::string>()))
      return fail(at + ".file: expected a plain file name");
    info.file = p["file"].get<std::string>();
    // The parser stores non-negative whole numbers as unsigned, so 1234 passes while -1 and 12.5
    // are refused.
    if (!p.contains("size") || !p["size"].is_number_unsigned())
      return fail(at + ".size: expected a byte count");
    info.size = p["size"].get<uint64_t>();
    if (!p.contains("sha256") || !p["sha256"].is_string() || !IsHex64(p["sha256"].get<std::string>()))
      return fail(at + ".sha256: expected 64 lowercase hex digits");
    info.sha256 = p["sha256"].get<std::string>();
    if (p.contains("remote")) {
      if (!p["remote"].is_boolean()) return fail(at + ".remote: expected a bool");
      info.remote = p["remote"].get<bool>();
    }
    cat.packs_[info.name] = std::move(info);
  }
  for (auto it = doc["assets"].begin(); it != doc["assets"].end(); ++it) {
    std::string at = "$.assets[\"" + it.key() + "\"]";
    const Json& a = it.value();
    if (it.key().empty()) return fail("$.assets: an empty key");
    if (!a.is_object()) return fail(at + ": expected an object");
    CatalogEntry e;
    e.key = it.key();
    if (!a.contains("pack") || !a["pack"].is_string()) return fail(at + ".pack: expected a pack name");
    e.pack = a["pack"].get<std::string>();
    // Relies on the loop above having already stored every pack.
    if (!cat.packs_.count(e.pack)) return fail(at + ".pack: no pack \"" + e.pack + "\"");
    if (!a.contains("path") || !a["path"].is_string() ||
        !Resources::IsSafeRelativePath(a["path"].get<std::string>()))
      return fail(at + ".path: expected a relative path inside the pack");
    e.path = a["path"].get<std::string>();
    // Only the form is checked, 1 to 32 lowercase letters, so a type that has no decoder still
    // parses.
    if (!a.contains("type") || !a["type"].is_string() || !IsTypeName(a["type"].get<std::string>()))
      return fail(at + ".type: expected an asset type name");
    e.type = a["type"].get<std::string>();
    cat.entries_[e.key] = std::move(e);
  }
  return cat;
}

std::string Catalog::ToJson() const {
  Json doc;
  doc["version"] = kVersion;
  // Starting from empty objects keeps a catalog without packs or assets readable by Parse, which
  // would refuse the null left otherwise.
  doc["packs"] = Json::object();
  doc["assets"] = Json::object();
  for (const auto& [name, p] : packs_)
    doc["packs"][name] = {{"file", p.file}, {"size", p.size}, {"sha256", p.sha256}, {"remote", p.remote}};
  for (const auto& [key, e] : entries_)
    doc["assets"][key] = {{"pack", e.pack}, {"path", e.path}, {"type", e.type}};
  // dump() throws if a string is not valid UTF-8.
  return doc.dump(2) + "\n";
}

// The pointer refers into the map, so it must not be used after the catalog is destroyed or
// assigned over.
const CatalogEntry* Catalog::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

const PackInfo* Catalog::FindPack(std::string_view name) const {
  auto it = packs_.find(name);
  return it == packs_.end() ? nullptr : &it->second;
}

}  // namespace engine
