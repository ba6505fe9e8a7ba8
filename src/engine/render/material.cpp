/*
 * Turns JSON material records into Material objects and registers how texture, material and mesh
 * keys are resolved. A material key is read, parsed by FromJson and cached, so later lookups share
 * one object until the cache is cleared. Failed loads are not cached, so the next request for that
 * key tries again.
 */
#include "engine/render/material.h"

#include <map>

#include "engine/log.h"
#include "engine/render/mesh.h"

namespace engine {

// Copies by plain assignment, so the clone still shares mainTexture with its source. A material
// named "wood" gives "wood (instance)", and cloning that one appends the suffix again.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>();
  *m = *this;
  m->name = name.empty() ? std::string("(instance)") : name + " (instance)";
  return m;
}

// Built on the first call and shared by all callers, so a change made through this pointer shows
// on everything that uses it.
const std::shared_ptr<Material>& Material::Default() {
  static std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    d->name = "default";
    return d;
  }();
  return m;
}

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& file) {
  // The false argument turns off exceptions: malformed text gives a discarded value, which the
  // next test catches.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error(file + ": not a material record (expected a JSON object)");
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  m->name = file;
  BindContext ctx;
  ctx.file = file;
  bool ok = true;
  // Each Read stands to the left of "&& ok", so it still runs after an earlier field has failed,
  // and one load reports all the bad fields.
  for (auto& [k, v] : j.items()) {
    ctx.jsonPath = k;
    if (k == "color")
      ok = Codec<Color>::Read(m->color, v, ctx) && ok;
    else if (k == "offset")
      ok = Codec<Vec2>::Read(m->textureOffset, v, ctx) && ok;
    else if (k == "scale")
      ok = Codec<Vec2>::Read(m->textureScale, v, ctx) && ok;
    else if (k == "lit")
      ok = Codec<bool>::Read(m->lit, v, ctx) && ok;
    else if (k == "blend") {
      // A value that is not a string becomes empty and ends in the same error branch as an unknown
      // word.
      std::string b = v.is_string() ? v.get<std::string>() : "";
      if (b == "opaque")
        m->blend = Blend::Opaque;
      else if (b == "alpha")
        m->blend = Blend::Alpha;
      else if (b == "additive")
        m->blend = Blend::Additive;
      else {
        ctx.Error("blend must be \"opaque\", \"alpha\" or \"additive\"");
        ok = false;
      }
    } else if (k == "texture") {
      // An explicit null is accepted and means no texture.
      if (v.is_null()) continue;
      std::string err;
      if (!v.is_string()) {
        ctx.Error("expected a texture key, found " + JsonKind(v));
        ok = false;
      } else if (!(m->mainTexture = RenderAssets::LoadTexture(v.get<std::string>(), err))) {
        ctx.Error("cannot load texture \"" + v.get<std::string>() + "\": " + err);
        ok = false;
      }
    } else {
      ctx.Error("unknown material field");
      ok = false;
    }
  }
  for (auto& e : ctx.errors) Log::Error(e);
  // One bad field rejects the whole record, so callers do not get a half-filled material.
  return ok ? m : nullptr;
}

// ---------------- resolvers ----------------

namespace {
std::map<std::string, std::shared_ptr<Material>>& MaterialCache() {
  static std::map<std::string, std::shared_ptr<Material>> c;
  return c;
}
}  // namespace

// Drops only the cache's own references. Materials still held elsewhere live on, while the next
// lookup of their key loads a separate object.
void ClearMaterialCache() { MaterialCache().clear(); }

void RenderAssets::RegisterResolvers() {
  static bool done = false;
  if (done) return;
  done = true;
  AssetResolvers::Register("texture", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    return RenderAssets::LoadTexture(key, err);
  });
  // Shared materials are assets: every user of a key gets the same object.
  AssetResolvers::Register("material", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    auto& cache = MaterialCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::vector<uint8_t> bytes;
    if (!RenderAssets::Read(key, bytes, err)) return nullptr;
    auto m = Material::FromJson(std::string(bytes.begin(), bytes.end()), key);
    if (!m) {
      err = "not a valid material record (see the lines above)";
      return nullptr;
    }
    cache[key] = m;
    return m;
  });
  AssetResolvers::Register("mesh", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    auto m = Mesh::Builtin(key);
    if (!m)
      err = "no built-in mesh of that name (cube, sphere, capsule, cylinder, quad, plane, roundedbox, torus)";
    return m;
  });
}

}  // namespace engine
