/*
 * Loads an asset by key when the component starts, waits for it in a routine and instantiates it
 * under its own object. Start stores the handle before launching the routine, because Run awaits
 * that same handle and the status is read from it.
 */
#include "engine/assets/spawner.h"

#include "engine/log.h"

namespace engine {

ENGINE_REGISTER(AssetSpawner, "AssetSpawner") {
  t.Field("key", &AssetSpawner::key)
      .Field("instantiate", &AssetSpawner::instantiate)
      .Property("status", &AssetSpawner::status)
      .Property("progress", &AssetSpawner::progress)
      .Property("error", &AssetSpawner::error);
}

std::string AssetSpawner::status() const {
  // Before Start, or when Start gave up on an empty key or a missing asset system, there is no
  // load to report.
  if (!handle_.valid()) return {};
  switch (handle_.Status()) {
    case AssetStatus::Running: return "Running";
    case AssetStatus::Succeeded: return "Succeeded";
    case AssetStatus::Failed: return "Failed";
  }
  return {};
}

void AssetSpawner::Start() {
  if (key.empty()) return;
  Assets* assets = Assets::Current();
  if (!assets) {
    Log::Error("AssetSpawner on " + PathOf(gameObject()) + ": no asset system is running");
    return;
  }
  handle_ = assets->Load(key);
  StartRoutine(Run());
}

Routine AssetSpawner::Run() {
  co_await handle_;
  // A failed load has already said why in the log.
  if (!instantiate || handle_.Status() != AssetStatus::Succeeded) co_return;
  spawned_.reset(handle_.Instantiate(*runtime(), &gameObject()->transform()));
}

}  // namespace engine
