#pragma once
// A placeholder that loads a template by key and instantiates it as its own
// child once loaded: how a scene brings in a level of a downloadable group
// without code. Its status, progress and error are reflected, so scenarios
// and loading bars can read them.
//
//   {"name": "Spawner", "components": [{"type": "AssetSpawner",
//                                       "key": "Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab"}]}
#include <string>

#include "engine/assets/assets.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace engine {

class AssetSpawner : public Component {
  ENGINE_TYPE(AssetSpawner)
 public:
  std::string key;
  bool instantiate = true;  // false: only load (a warm-up)

  // "", "Running", "Succeeded" or "Failed".
  std::string status() const;
  float progress() const { return handle_.Progress(); }
  std::string error() const { return handle_.valid() ? handle_.Error() : std::string(); }
  GameObject* spawned() const { return spawned_.get(); }

  void Start() override;
  void OnDestroy() override { handle_.Release(); }

 private:
  Routine Run();
  AssetHandle handle_;
  Ref<GameObject> spawned_;
};

}  // namespace engine
