#pragma once
// The per-controller cache of level loads: the last few handles, keyed by
// real level, so replaying or stepping back to a recent level loads nothing.
// The least recently used entry goes first, and its handle is released at
// once so the phone gets the memory back.
//
// The one pattern the controllers follow:
//   if (m_Cache.ContainsKey(lv)) { auto* it = m_Cache.Get(lv); it->UpdateUsedTime(); cb(it->m_Handle); }
//   else load ResLoadPath::...Key(lv); on success m_Cache.Add(lv, h) and cb(h); on failure warn only.
// which MyCache::LoadLevel does for them.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/my_log.h"
#include "common/my_object_pool.h"
#include "common/my_time_utils.h"
#include "engine/assets/assets.h"
#include "engine/routine.h"

namespace common {

template <class T>
struct CachedItem {
  double m_TimeMs = 0;
  engine::AssetHandle m_Handle;

  CachedItem() = default;
  explicit CachedItem(engine::AssetHandle handle)
      : m_TimeMs(MyTimeUtils::Now()), m_Handle(std::move(handle)) {}
  void UpdateUsedTime() { m_TimeMs = MyTimeUtils::Now(); }
  void Release() { m_Handle.Release(); }
  // The loaded asset (a template, a texture), or null.
  std::shared_ptr<T> Result(size_t i = 0) const { return m_Handle.Get<T>(i); }
};

// MyCache<> (no argument) holds what all caches share: the text-builder pool.
template <class T = void>
class MyCache {
 public:
  using Item = CachedItem<T>;

  explicit MyCache(int size) : m_CacheSize(size) {
    if (size <= 1) MyLog::Info("==============没用使用缓存");
  }
  ~MyCache() = default;
  MyCache(const MyCache&) = delete;
  MyCache& operator=(const MyCache&) = delete;

  // Entries in walk order: the order they were first added (a replaced key
  // keeps its place), which decides between equal times.
  std::vector<std::pair<int, Item>> m_dict;
  int m_CacheSize;

  int Count() const { return static_cast<int>(m_dict.size()); }

  // A present key takes the new handle in its place and releases the one it
  // held (unless it is the same load); nothing else is evicted. A new key
  // makes room first when the cache is full.
  void Add(int key, engine::AssetHandle handle) {
    if (Item* it = Get(key)) {
      Item old = std::exchange(*it, Item(std::move(handle)));
      if (!old.m_Handle.SharesLoad(it->m_Handle)) old.Release();
      return;
    }
    if (Count() >= m_CacheSize) RemoveOldest();
    m_dict.emplace_back(key, Item(std::move(handle)));
  }

  bool ContainsKey(int key) const { return Find(key) != m_dict.end(); }

  // Null when absent (callers test ContainsKey first).
  Item* Get(int key) {
    auto it = Find(key);
    return it == m_dict.end() ? nullptr : &it->second;
  }
  Item* operator[](int key) { return Get(key); }

  void CleanUp() {
    MyLog::Info("清除所有的关卡缓存!");
    for (auto& [k, item] : m_dict) item.Release();
    m_dict.clear();
  }

  void RemoveOldest() {
    auto oldest = m_dict.end();
    for (auto it = m_dict.begin(); it != m_dict.end(); ++it)
      if (oldest == m_dict.end() || it->second.m_TimeMs < oldest->second.m_TimeMs) oldest = it;
    if (oldest == m_dict.end()) return;
    MyLog::Info("level cache 卸载 关卡" + std::to_string(oldest->first) + ".");
    Item item = std::move(oldest->second);
    m_dict.erase(oldest);
    item.Release();
  }

  // The controllers' load: from the cache at once, or loaded from the asset
  // system in a routine of host and then cached. A request for a level whose
  // load is running joins it: one load, every callback. A failure warns,
  // calls no callback and tells onFail the reason and whether a callback was
  // waiting. keys with more than one entry load as one list.
  using Failure = std::function<void(const std::string& why, bool waited)>;
  void LoadLevel(engine::Component* host, int realLevel, std::vector<std::string> keys,
                 std::function<void(engine::AssetHandle&)> callback, Failure onFail = nullptr) {
    if (Item* it = Get(realLevel)) {
      it->UpdateUsedTime();
      if (callback) callback(it->m_Handle);
      return;
    }
    if (auto p = m_Pending.find(realLevel); p != m_Pending.end()) {
      if (callback) p->second.push_back(std::move(callback));
      return;
    }
    if (!host || !engine::Assets::Current()) {
      MyLog::Warn("加载关卡失败: 没有资源系统");
      if (onFail) onFail("no asset system", callback != nullptr);
      return;
    }
    auto& waiting = m_Pending[realLevel];
    if (callback) waiting.push_back(std::move(callback));
    ++m_Requests;
    host->StartRoutine(LoadRoutine(realLevel, std::move(keys), std::move(onFail)));
  }
  void LoadLevel(engine::Component* host, int realLevel, const std::string& key,
                 std::function<void(engine::AssetHandle&)> callback, Failure onFail = nullptr) {
    LoadLevel(host, realLevel, std::vector<std::string>{key}, std::move(callback), std::move(onFail));
  }
  // Loads asked of the asset system so far.
  int Requests() const { return m_Requests; }

 private:
  auto Find(int key) const {
    auto it = m_dict.begin();
    while (it != m_dict.end() && it->first != key) ++it;
    return it;
  }
  auto Find(int key) {
    auto it = m_dict.begin();
    while (it != m_dict.end() && it->first != key) ++it;
    return it;
  }
  // The cache outlives none of its host's routines (both die with the
  // controller), so this is safe to keep.
  engine::Routine LoadRoutine(int realLevel, std::vector<std::string> keys, Failure onFail) {
    engine::AssetHandle h = keys.size() == 1 ? engine::Assets::Current()->Load(keys[0])
                                             : engine::Assets::Current()->LoadList(keys);
    co_await h;
    std::vector<std::function<void(engine::AssetHandle&)>> callbacks = std::move(m_Pending[realLevel]);
    m_Pending.erase(realLevel);
    if (h.Status() != engine::AssetStatus::Succeeded) {
      MyLog::Warn("加载关卡失败: " + keys[0] + " " + h.Error());
      if (onFail) onFail(h.Error(), !callbacks.empty());
      co_return;
    }
    if (!ContainsKey(realLevel)) Add(realLevel, h);
    for (auto& cb : callbacks)
      if (Item* it = Get(realLevel)) {
        it->UpdateUsedTime();
        cb(it->m_Handle);
      }
  }
  std::map<int, std::vector<std::function<void(engine::AssetHandle&)>>> m_Pending;
  int m_Requests = 0;
};

template <>
class MyCache<void> {
 public:
  // Text builders for the list writer; released ones come back empty.
  static inline MyObjectPool<std::string> s_StringBuilders{{}, [](std::string& b) { b.clear(); }};
};

}  // namespace common
