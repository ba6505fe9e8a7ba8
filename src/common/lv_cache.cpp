/*
 * Keeps loaded level templates in a map so that a level asked for again needs no new load.
 * LoadLevel builds a text key from game and level; a hit refreshes the entry's time stamp and
 * answers a frame later, while a miss starts LoadRoutine, which loads, stores and then calls back.
 * RemoveOldest makes room by time stamp, so the entry used longest ago goes first.
 */
#include "common/lv_cache.h"

#include <limits>

#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/my_time_utils.h"
#include "engine/runtime.h"

namespace common {

LvCache* LvCache::instance = nullptr;

ENGINE_REGISTER(LvCache, "common::LvCache") { t.Field("MaxCacheCount", &LvCache::MaxCacheCount); }

void LvCache::OnCreate() {
  instance = this;
  runtime()->DontDestroyOnLoad(gameObject());
}

void LvCache::OnDestroy() {
  // Only the current instance clears the pointer, so destroying an older one leaves a newer one
  // reachable.
  if (instance == this) instance = nullptr;
}

std::string LvCache::CalKey(GameName gameName, int realLevel) {
  switch (gameName) {
    case GameName::HousePaint:
      return "hp_level_" + std::to_string(realLevel);
    case GameName::Maze:
      return "maze_level_" + std::to_string(realLevel);
  }
  MyLog::Error("未定义的游戏类型");
  return {};
}

std::string LvCache::CalLevelPath(GameName gameName, int realLevel) {
  switch (gameName) {
    case GameName::HousePaint:
      return "Assets/AllRes/hpLevels/level_" + std::to_string(realLevel) + ".prefab";
    case GameName::Maze:
      return "Assets/AllRes/mazeLevels/level_" + std::to_string(realLevel) + ".prefab";
  }
  MyLog::Error("未定义的游戏类型");
  return {};
}

void LvCache::LoadLevel(GameName gameName, int realLevel,
                        std::function<void(std::shared_ptr<engine::Template>)> callback) {
  std::string key = CalKey(gameName, realLevel);
  // An unknown game ends here and the callback is never called.
  if (key.empty()) return;
  auto it = mMaps.find(key);
  if (it != mMaps.end()) {
    MyLog::Info("LoadLevel 直接从缓存中取");
    it->second.timeMs = MyTimeUtils::Now();
    std::shared_ptr<engine::Template> prefab = it->second.prefab;
    // The lambda holds its own shared pointer, so the template survives even if its entry is
    // dropped before the next frame.
    MyBehaviourExt::DelayOneFrameRun(this, [callback, prefab] {
      if (callback) callback(prefab);
    });
    return;
  }
  StartRoutine(LoadRoutine(key, CalLevelPath(gameName, realLevel), std::move(callback)));
}

// Parameters are taken by value because the coroutine goes on using them after LoadLevel has
// returned.
engine::Routine LvCache::LoadRoutine(std::string key, std::string path,
                                     std::function<void(std::shared_ptr<engine::Template>)> callback) {
  engine::Assets* assets = engine::Assets::Current();
  if (!assets) {
    MyLog::Info("加载关卡失败, 没有资源系统: " + path);
    co_return;
  }
  engine::AssetHandle h = assets->Load(path);
  co_await h;
  auto prefab = h.Get<engine::Template>();
  if (h.Status() != engine::AssetStatus::Succeeded || !prefab) {
    MyLog::Info("加载关卡失败: " + path + " " + h.Error());
    co_return;
  }
  // Room is made before the insert: with a limit of 5 and five entries stored, one goes and the
  // new one brings the count back to 5.
  if (static_cast<int>(mMaps.size()) >= MaxCacheCount) RemoveOldest();
  MyLog::Info("将 " + key + " 数据放入缓存!");
  mMaps[key] = LvCacheItem{MyTimeUtils::Now(), prefab, h};
  if (callback) callback(prefab);
}

// Scans the whole map; on equal stamps the strict comparison keeps the first in key order. An
// empty map is left alone.
void LvCache::RemoveOldest() {
  double best = std::numeric_limits<double>::max();
  auto oldest = mMaps.end();
  for (auto it = mMaps.begin(); it != mMaps.end(); ++it)
    if (it->second.timeMs < best) {
      best = it->second.timeMs;
      oldest = it;
    }
  if (oldest == mMaps.end()) return;
  MyLog::Info("移除缓存 " + oldest->first);
  // The handle must be moved out before the erase destroys the entry.
  m_Dropped.push_back(std::move(oldest->second.handle));
  mMaps.erase(oldest);
}

}  // namespace common
