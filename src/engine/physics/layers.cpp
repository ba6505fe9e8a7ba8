/*
 * Holds the process-wide layer names, the layer collision matrix and the tag list behind the
 * static calls of Layers and Tags. Both tables are function-local statics built on first use, so a
 * call made during start-up finds them filled. The matrix is one 32-bit mask per layer; a change
 * writes both rows, then calls the listeners, through which physics worlds filter their pairs
 * again. Template documents reach the same names through a hook that looks them up by string.
 */
#include "engine/physics/layers.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/log.h"
#include "engine/template.h"

namespace engine {

namespace {
struct LayerTable {
  std::array<std::string, kLayerCount> names;
  std::array<uint32_t, kLayerCount> collides;
  std::map<int, std::function<void(int, int)>> listeners;
  int nextListener = 1;
  LayerTable() { Reset(); }
  // Restores names and matrix only. Listeners and nextListener stay, so worlds that subscribed
  // keep their handles.
  void Reset() {
    names.fill("");
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    collides.fill(kAllLayers);
  }
};
LayerTable& Table() {
  static LayerTable t;
  return t;
}
bool InRange(int l) { return l >= 0 && l < kLayerCount; }

const std::array<const char*, 7> kBuiltinTags = {"Untagged", "Respawn", "Finish", "EditorOnly",
                                                 "MainCamera", "Player", "GameController"};
std::vector<std::string>& TagTable() {
  static std::vector<std::string> t(kBuiltinTags.begin(), kBuiltinTags.end());
  return t;
}
}  // namespace

void Layers::HookTemplates() {
  // Set only when empty, so repeated calls are harmless and a hook already installed is kept.
  if (!Template::layerByName) Template::layerByName = [](const std::string& n) { return NameToLayer(n); };
}

bool Tags::Add(std::string_view tag) {
  if (tag.empty()) {
    Log::Error("Tags: an empty tag cannot be added");
    return false;
  }
  // A known tag counts as success and is not stored twice.
  if (!Has(tag)) TagTable().emplace_back(tag);
  return true;
}

bool Tags::Has(std::string_view tag) {
  auto& t = TagTable();
  return std::find(t.begin(), t.end(), tag) != t.end();
}

const std::vector<std::string>& Tags::All() { return TagTable(); }

void Tags::Reset() { TagTable().assign(kBuiltinTags.begin(), kBuiltinTags.end()); }

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold "", so without this test an empty name would match the first of them,
  // layer 3 by default.
  if (name.empty()) return -1;
  auto& t = Table();
  for (int i = 0; i < kLayerCount; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) { return InRange(layer) ? Table().names[layer] : std::string(); }

bool Layers::SetLayerName(int layer, std::string_view name) {
  // Everything below 6 is refused, including layer 3, which has no name.
  if (layer < 6 || layer >= kLayerCount) {
    Log::Error("Layers: layer " + std::to_string(layer) + " cannot be named (built-in or out of range)");
    return false;
  }
  // Giving a layer its own name again passes, and an empty name clears it; only a name held by a
  // different layer is refused.
  int existing = NameToLayer(name);
  if (!name.empty() && existing >= 0 && existing != layer) {
    Log::Error("Layers: the name \"" + std::string(name) + "\" is already layer " + std::to_string(existing));
    return false;
  }
  Table().names[layer] = std::string(name);
  HookTemplates();
  return true;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // With the built-in names, {"Default", "UI"} gives bit 0 and bit 5, so 33.
  for (std::string_view n : names) {
    int l = NameToLayer(n);
    if (l < 0)
      Log::Warn("Layers: no layer named \"" + std::string(n) + "\" for a mask");
    else
      mask |= 1u << l;
  }
  return mask;
}

uint32_t Layers::GetMask(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const std::string& n : names) mask |= GetMask({std::string_view(n)});
  return mask;
}

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) {
    Log::Error("Layers: IgnoreLayerCollision with a layer out of range (" + std::to_string(a) + ", " +
               std::to_string(b) + ")");
    return;
  }
  auto& t = Table();
  // Row a alone answers the question because both rows are written together below. An unchanged
  // setting returns early and wakes no listener.
  bool was = !(t.collides[a] & (1u << b));
  if (was == ignore) return;
  // For layers 2 and 5, row 2 loses bit 5 (0x20) and row 5 loses bit 2 (0x4). With a equal to b
  // both lines touch the same bit.
  if (ignore) {
    t.collides[a] &= ~(1u << b);
    t.collides[b] &= ~(1u << a);
  } else {
    t.collides[a] |= 1u << b;
    t.collides[b] |= 1u << a;
  }
  // Copy: a listener may remove itself.
  auto ls = t.listeners;
  for (auto& [h, fn] : ls) fn(a, b);
}

bool Layers::GetIgnoreLayerCollision(int a, int b) {
  // Out of range reads as "not ignored" here, while CollisionMask gives 0 for such a layer.
  if (!InRange(a) || !InRange(b)) return false;
  return !(Table().collides[a] & (1u << b));
}

uint32_t Layers::CollisionMask(int layer) { return InRange(layer) ? Table().collides[layer] : 0; }

void Layers::Reset() {
  auto& t = Table();
  t.Reset();
  auto ls = t.listeners;
  // The pair (-1, -1) stands for every layer; the physics listener tests for a negative first
  // argument.
  for (auto& [h, fn] : ls) fn(-1, -1);
}

int Layers::AddListener(std::function<void(int, int)> fn) {
  auto& t = Table();
  // Handles count up from 1 and are not reused, so an old handle cannot remove a later listener.
  int h = t.nextListener++;
  t.listeners[h] = std::move(fn);
  return h;
}

void Layers::RemoveListener(int handle) { Table().listeners.erase(handle); }

}  // namespace engine
