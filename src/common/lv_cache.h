#pragma once
// A cache of level templates for the whole app, keyed by game and level; it
// keeps five. Unlike MyCache it never releases a load handle it drops: the
// template stays with whoever instantiated it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/template.h"

namespace common {

enum class GameName : uint8_t { Maze = 0, HousePaint = 1 };

struct LvCacheItem {
  double timeMs = 0;
  std::shared_ptr<engine::Template> prefab;
  engine::AssetHandle handle;
};

class LvCache : public engine::Component {
  ENGINE_TYPE(LvCache)
 public:
  static LvCache* instance;

  int MaxCacheCount = 5;
  std::map<std::string, LvCacheItem> mMaps;

  // "" with the error "未定义的游戏类型" logged for a game of neither kind.
  static std::string CalKey(GameName gameName, int realLevel);
  static std::string CalLevelPath(GameName gameName, int realLevel);
  // The template, from the cache one frame later, else once loaded; nothing
  // when the load fails.
  void LoadLevel(GameName gameName, int realLevel,
                 std::function<void(std::shared_ptr<engine::Template>)> callback);
  void RemoveOldest();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadRoutine(std::string key, std::string path,
                              std::function<void(std::shared_ptr<engine::Template>)> callback);
  // Handles of dropped entries: never released, as the templates they hold
  // may still be in use.
  std::vector<engine::AssetHandle> m_Dropped;
};

}  // namespace common
