/*
 * Finds sprites by key and keeps them for reuse. Sprite::Load looks in the cache, then in the
 * manifest for a file and border, and otherwise takes the key itself as the texture path. Manifest
 * and cache are function-level statics that live until ClearCache empties both. Asset references
 * reach Load through the resolver registered here.
 */
#include "engine/ui/sprite.h"

#include <map>
#include <optional>

#include "engine/log.h"

namespace engine {

namespace {

struct Entry {
  std::string file;
  Vec4 border{0, 0, 0, 0};
};

std::optional<std::map<std::string, Entry>>& Manifest() {
  static std::optional<std::map<std::string, Entry>> m;
  return m;
}
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> c;
  return c;
}

constexpr const char* kManifest = "ui/sprites.json";

// Read once; a missing manifest is no error (keys are then paths), a broken
// one is, naming what is wrong, and is skipped.
const std::map<std::string, Entry>& LoadManifest() {
  auto& m = Manifest();
  if (m) return *m;
  // Set before reading, so a missing or broken file also counts as read and isn't tried again
  // until ClearCache.
  m.emplace();
  std::vector<uint8_t> bytes;
  std::string err;
  if (!RenderAssets::Read(kManifest, bytes, err)) return *m;
  // Parsing without exceptions turns bad text into a discarded value, which fails the is_object
  // test.
  Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!doc.is_object()) {
    Log::Error(std::string(kManifest) + ": not a JSON object of sprites; sprite keys are read as paths");
    return *m;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const Json& e = it.value();
    if (!e.is_object() || !e.contains("file") || !e["file"].is_string()) {
      Log::Error(std::string(kManifest) + ": $." + it.key() + ": needs a \"file\" text; skipped");
      continue;
    }
    Entry en;
    en.file = e["file"].get<std::string>();
    // A malformed border is logged, but the sprite stays in the manifest with a zero border.
    if (e.contains("border")) {
      const Json& b = e["border"];
      if (!b.is_array() || b.size() != 4 || !b[0].is_number() || !b[1].is_number() || !b[2].is_number() ||
          !b[3].is_number()) {
        Log::Error(std::string(kManifest) + ": $." + it.key() +
                   ".border: expected [left, bottom, right, top]");
      } else {
        en.border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
      }
    }
    (*m)[it.key()] = en;
  }
  return *m;
}

const bool kRegistered = [] {
  AssetResolvers::Register("sprite", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    return Sprite::Load(key, err);
  });
  return true;
}();

}  // namespace

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> tex, Vec4 border) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(tex);
  s->border = border;
  if (s->texture) s->key = s->texture->name();
  return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& key, std::string& err) {
  (void)kRegistered;
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const auto& manifest = LoadManifest();
  std::string file = key;
  Vec4 border{0, 0, 0, 0};
  if (auto it = manifest.find(key); it != manifest.end()) {
    file = it->second.file;
    border = it->second.border;
  }
  // A failed load isn't cached, so the next call with this key tries the file again.
  auto tex = RenderAssets::LoadTexture(file, err);
  if (!tex) {
    if (file == key && !manifest.empty())
      err += " (and no sprite of that name in " + std::string(kManifest) + ")";
    return nullptr;
  }
  auto s = FromTexture(std::move(tex), border);
  // Replaces the texture's name, set by FromTexture, with the key that was asked for.
  s->key = key;
  cache[key] = s;
  return s;
}

void Sprite::ClearCache() {
  // Sprites held elsewhere live on through their shared_ptr, while a later Load reads the manifest
  // again and builds new ones.
  Manifest().reset();
  Cache().clear();
}

}  // namespace engine
