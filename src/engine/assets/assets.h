#pragma once
// Addressable assets: load by key, with progress, status and release.
//
//   engine::Assets assets(runtime);            // registers itself as a System
//   auto h = assets.Load("Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab");
//   co_await h;                                // in a routine; or poll h.IsDone()
//   if (h.Status() == engine::AssetStatus::Succeeded) h.Instantiate(runtime);
//   h.Release();
//
// Keys come from the content catalog (packs/catalog.json among the built-in
// resources). A key of a built-in pack loads from the app; a key of a remote
// pack first downloads the whole pack from the content URL on a worker
// thread, checks it against the catalog, and unpacks it into the content
// cache, from where later loads (and later runs) are served.
//
// Completion is always reported in a later frame than the Load call, in the
// PollEvents phase, even when the asset was already in memory: callers never
// see a handle finish inside their own frame.
//
// The same key loaded twice shares one asset; the last Release (or the last
// copy of a handle going away) drops it, though anything that still holds the
// asset itself (an instantiated object's AssetRef field) keeps it alive, and
// a later load of the key finds that same object again.
//
// Template fields that name an asset by key resolve synchronously through the
// "template", "text" and "data" resolvers (and those of every registered
// decoder): from memory, from built-in packs, from packs already in the
// cache, and finally from a built-in resource file of that path.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/catalog.h"
#include "engine/assets/pack.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/template.h"

namespace engine {

struct TextAsset {
  std::string text;
};
template <>
struct AssetTraits<TextAsset> {
  static const char* Name() { return "text"; }
};

// A small JSON record (a skin's colours, a node configuration).
struct DataAsset {
  nlohmann::json json;
};
template <>
struct AssetTraits<DataAsset> {
  static const char* Name() { return "data"; }
};

// The raw bytes of an asset type nobody decodes (yet): textures and clips
// until the renderer and audio register their decoders.
struct BytesAsset {
  std::string type;  // as the catalog names it
  std::vector<uint8_t> bytes;
};
template <>
struct AssetTraits<BytesAsset> {
  static const char* Name() { return "bytes"; }
};

enum class AssetStatus { Running, Succeeded, Failed };

class Assets;
namespace assets_detail {
struct Entry;
struct HandleState;
struct Job;
}  // namespace assets_detail

// A load of one key or of a list of keys. Copies share the load; it is
// released by Release() or when the last copy goes away.
class AssetHandle {
 public:
  AssetHandle() = default;

  bool valid() const { return s_ != nullptr; }
  // 0..1, updated once per frame; 1 once succeeded.
  float Progress() const;
  AssetStatus Status() const;
  bool IsDone() const { return Status() != AssetStatus::Running; }
  // Why it failed (the first failure of a list); empty otherwise.
  const std::string& Error() const;
  const std::vector<std::string>& Keys() const;

  // The loaded asset of the i-th key, or null (still running, failed,
  // released, or not of type T).
  template <class T>
  std::shared_ptr<T> Get(size_t i = 0) const {
    if (AssetType(i) != AssetTraits<T>::Name()) return nullptr;
    return std::static_pointer_cast<T>(Asset(i));
  }
  std::shared_ptr<void> Asset(size_t i = 0) const;
  // The result's type name: "template", "text", "data", "bytes" or a
  // registered decoder's type.
  std::string AssetType(size_t i = 0) const;
  const std::string* Text(size_t i = 0) const;
  const std::vector<uint8_t>* Bytes(size_t i = 0) const;
  // Instantiates the i-th key's template; null (logged) when it is none.
  GameObject* Instantiate(Runtime& rt, Transform* parent = nullptr, size_t i = 0) const;

  void Release();
  // True when both are copies of one load (releasing either releases both).
  bool SharesLoad(const AssetHandle& o) const { return s_ && s_ == o.s_; }

 private:
  friend class Assets;
  explicit AssetHandle(std::shared_ptr<assets_detail::HandleState> s) : s_(std::move(s)) {}
  std::shared_ptr<assets_detail::HandleState> s_;
};

class Assets : public System {
 public:
  // Turns an asset's bytes into its object (a texture, a clip). Called on
  // the main thread, so it may touch the GL context. Null with *err set
  // when the bytes are bad.
  using Decoder = std::function<std::shared_ptr<void>(const std::string& key, std::vector<uint8_t> bytes,
                                                      std::string* err)>;

  // Adds itself to rt's systems (and removes itself when destroyed, so it
  // must not outlive rt), and becomes Assets::Current() for the asset
  // resolvers until a newer one is made.
  explicit Assets(Runtime& rt);
  ~Assets() override;
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  static Assets* Current();

  // Decoders are shared by every Assets. Registering one also registers an
  // AssetResolvers entry for the type unless `resolver` is false.
  static void RegisterDecoder(const std::string& type, Decoder decoder, bool resolver = true);
  // Loads of the type give raw bytes again; its resolver then refuses keys.
  static void RemoveDecoder(const std::string& type);

  // --- configuration (before the first load) ---
  // Where the catalog comes from; by default packs/catalog.json of the
  // built-in resources, read at the first load.
  void SetCatalog(Catalog catalog);
  const Catalog& catalog();
  // The directory remote packs are unpacked into (the data dir's
  // content-cache). Default: $XDG_DATA_HOME/pastime/content-cache.
  void SetCacheDir(const std::string& dir);
  const std::string& cacheDir() const { return cacheDir_; }
  static std::string DefaultCacheDir();
  // Where remote packs are downloaded from (http, https or file). Default:
  // the build's packs directory as a file URL.
  void SetContentUrl(const std::string& url);
  std::string contentUrl() const;
  // Connect timeout, and how long a transfer may stall below one byte a
  // second, before a download gives up.
  void SetTimeouts(double connectSeconds, double stallSeconds);

  // --- loading ---
  AssetHandle Load(const std::string& key);
  AssetHandle LoadList(const std::vector<std::string>& keys);
  // Deletes the downloaded packs. Assets already in memory stay usable.
  void ClearCache();

  // Synchronous lookup behind the asset resolvers (see the top of the file).
  std::shared_ptr<void> Resolve(const std::string& type, const std::string& key, std::string* err);

  // For the fixed-clock runner and tests: blocks until every running
  // download has finished (its result is delivered by the next PollEvents).
  void WaitForWorkers();
  bool HasRunningWorkers() const;
  // Downloads started since construction (tests check the cache is used).
  int downloadsStarted() const { return downloadsStarted_; }

  // System
  void PollEvents() override;

 private:
  friend class AssetHandle;
  friend struct assets_detail::HandleState;
  using Job = assets_detail::Job;
  struct Cached {
    std::weak_ptr<void> asset;
    std::string type;
  };

  std::shared_ptr<assets_detail::Entry> Acquire(const std::string& key);
  void Release(assets_detail::HandleState& s);
  void LoadNow(assets_detail::Entry& e);
  void Fail(assets_detail::Entry& e, const std::string& why);
  std::optional<std::vector<uint8_t>> ReadBytes(const CatalogEntry& ce, std::string* err);
  std::shared_ptr<void> Decode(const std::string& type, const std::string& key, std::vector<uint8_t> bytes,
                               std::string* resultType, std::string* err);
  // Whether the pack is installed in the cache and whole. Checked once per
  // run (every recorded file there at its size); a pack that fails is
  // removed from the cache, so the next use downloads it again.
  bool PackCached(const PackInfo& p);
  // Removes a damaged pack from the cache, with a log line.
  void DropPack(const PackInfo& p, const std::string& why);
  std::string PackDir(const PackInfo& p) const;
  void StartDownload(const PackInfo& p);
  void FinishJobs();
  void EnsureCatalog();
  uint64_t FrameNow() const;

  Runtime& rt_;
  std::shared_ptr<Assets*> self_;  // handles outliving us see it expire

  bool catalogLoaded_ = false;
  Catalog catalog_;
  std::string cacheDir_;
  std::string contentUrl_;
  long connectTimeoutMs_ = 10000;
  long stallSeconds_ = 20;
  bool cachePrepared_ = false;

  std::map<std::string, std::shared_ptr<assets_detail::Entry>> loaded_;
  std::map<std::string, Cached> cached_;
  // Packs of the cache checked in this run: each file's recorded size and
  // hash, by path.
  std::map<std::string, std::map<std::string, ExtractedFile>> installed_;
  // Templates resolved by key stay parsed for the run: boards instantiate the
  // same few hundreds of times, and a template keeps what its instances share.
  std::map<std::string, std::shared_ptr<void>> keptTemplates_;
  // Built-in packs, unpacked in memory on first use.
  std::map<std::string, std::shared_ptr<std::map<std::string, std::vector<uint8_t>>>> builtin_;
  std::vector<std::weak_ptr<assets_detail::HandleState>> pending_;
  uint64_t polls_ = 0;

  // Downloads. Jobs are touched by their worker only through their atomics
  // and, once finished, under mu_.
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, std::shared_ptr<Job>> jobs_;  // by pack name
  std::map<std::string, std::vector<std::shared_ptr<assets_detail::Entry>>> waiting_;
  int downloadsStarted_ = 0;
};

}  // namespace engine
