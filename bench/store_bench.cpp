// Stored settings: the cost of a flush and of a read from the cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// A store the size a player's would reach: a few hundred keys of each kind.
struct BenchStore {
  fs::path dir;
  std::unique_ptr<SettingsStore> store;
  std::vector<std::string> keys;
  BenchStore() {
    std::string tmpl = (fs::temp_directory_path() / "pastime-store-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    store = std::make_unique<SettingsStore>(dir);
    for (int i = 0; i < 300; ++i) {
      keys.push_back("Pref_Level_" + std::to_string(i));
      store->SetInt(keys.back(), i);
      store->SetFloat("Pref_Best_" + std::to_string(i), i * 0.5f);
      store->SetString("Pref_Name_" + std::to_string(i), "第" + std::to_string(i) + "关");
    }
    store->Flush();
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// 100 keys changed, then one flush; the writes are part of the cost a caller pays.
void BM_Flush100ChangedKeys(benchmark::State& state) {
  BenchStore b;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 100; ++i) b.store->SetInt(b.keys[static_cast<size_t>(i)], round * 1000 + i);
    if (!b.store->Flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_Flush100ChangedKeys)->Unit(benchmark::kMillisecond);

void BM_FlushNothingChanged(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->Flush());
}
BENCHMARK(BM_FlushNothingChanged);

void BM_GetIntCached(benchmark::State& state) {
  BenchStore b;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.store->GetInt(b.keys[i], -1));
    i = (i + 1) % b.keys.size();
  }
}
BENCHMARK(BM_GetIntCached);

void BM_GetStringCached(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->GetString("Pref_Name_42"));
}
BENCHMARK(BM_GetStringCached);

void BM_SetIntChanged(benchmark::State& state) {
  BenchStore b;
  int v = 0;
  for (auto _ : state) b.store->SetInt("Pref_Level_7", ++v);
}
BENCHMARK(BM_SetIntChanged);

// Start-up: open, check and load a store of 900 keys.
void BM_Open900Keys(benchmark::State& state) {
  BenchStore b;
  b.store.reset();
  for (auto _ : state) {
    SettingsStore s(b.dir);
    benchmark::DoNotOptimize(s.size());
  }
}
BENCHMARK(BM_Open900Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
