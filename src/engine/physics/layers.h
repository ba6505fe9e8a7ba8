#pragma once
// Layer names, the layer collision matrix, layer masks, and the tag table.
// One table per process, like the other project settings: games name their
// layers at start and every scene uses the same matrix.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kLayerCount = 32;

class Layers {
 public:
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed layer or one out of range.
  static std::string LayerToName(int layer);
  // Names layers 6..31 (the built-in ones are 0 Default, 1 TransparentFX,
  // 2 Ignore Raycast, 4 Water, 5 UI). False, with a log line, otherwise.
  static bool SetLayerName(int layer, std::string_view name);
  // The mask of the named layers; unknown names are logged and skipped.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static uint32_t GetMask(const std::vector<std::string>& names);

  // The collision matrix: whether bodies on the two layers pass through each
  // other. Symmetric. Changes take effect at once, also for touching pairs.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Bit i set when `layer` collides with layer i.
  static uint32_t CollisionMask(int layer);
  // Back to the built-in names and an all-colliding matrix (tests).
  static void Reset();
  // Called with the two layers after each change of the matrix (worlds
  // refilter their pairs). Returns a handle for RemoveListener.
  static int AddListener(std::function<void(int, int)> fn);
  static void RemoveListener(int handle);
  // Lets template documents give layers by name. The physics system and
  // SetLayerName do it; a program that checks content without a runtime
  // calls it first. (Not a static initialiser: the order of those across
  // files would let the template's own definition undo it.)
  static void HookTemplates();
};

// The tags a game declares (GameObject::tag holds one). The built-in ones:
// Untagged, Respawn, Finish, EditorOnly, MainCamera, Player, GameController.
class Tags {
 public:
  static bool Add(std::string_view tag);
  static bool Has(std::string_view tag);
  static const std::vector<std::string>& All();
  static void Reset();
};

constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"

}  // namespace engine
