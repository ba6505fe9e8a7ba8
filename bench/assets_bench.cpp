// Addressable assets: the CPU work of loading a 200-object template by key
// from the content cache and instantiating it, and download throughput from
// a loopback server (fetch, SHA-256, unpack, install).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/assets.h"
#include "engine/assets/pack.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/template.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Both benchmarks work on throwaway content: a pack and its catalog are written to a temporary
// resource root, and loads go through a separate temporary cache directory. A load is started on
// an Assets object and then driven to its end by alternating worker waits with runtime frames. One
// benchmark fills the cache first and times loading from it plus instantiation; the other clears
// the cache in each iteration so the pack has to come over HTTP again. The component gives the
// template's cells a field to bind and an asset to reference.
class BenchLabel : public Component {
  ENGINE_TYPE(BenchLabel)
 public:
  AssetRef<TextAsset> text;
  int order = 0;
};
ENGINE_REGISTER(BenchLabel, "bench::BenchLabel") {
  // These names must match the keys that LevelTemplate writes into each component's JSON.
  t.Field("text", &BenchLabel::text).Field("order", &BenchLabel::order);
}

std::string TempDir(const char* what) {
  // mkdtemp overwrites the trailing X characters in place, so the string itself becomes the real
  // directory name and can be returned.
  std::string t = (fs::temp_directory_path() / (std::string("pastime-bench-") + what + "-XXXXXX")).string();
  if (!mkdtemp(t.data())) std::abort();
  return t;
}

// 200 objects: 20 rows of 9 cells under a board, each with a labelled
// component whose text is an asset of the same pack.
std::string LevelTemplate() {
  nlohmann::json rows = nlohmann::json::array();
  for (int r = 0; r < 20; ++r) {
    nlohmann::json cells = nlohmann::json::array();
    // The JSON library reads a braced list as an object only if each element is a pair starting
    // with a string. The position therefore becomes an array, and the extra braces around the
    // component make a one-element array holding an object.
    for (int c = 0; c < 9; ++c)
      cells.push_back(
          {{"name", "Cell_" + std::to_string(c)},
           {"position", {c, r, 0}},
           {"components", {{{"type", "BenchLabel"}, {"text", "Bench/notes.txt"}, {"order", c}}}}});
    rows.push_back({{"name", "Row_" + std::to_string(r)}, {"children", cells}});
  }
  // root + board + 20 rows + 180 cells = 202 objects
  return nlohmann::json{{"name", "Level"}, {"children", {{{"name", "Board"}, {"children", rows}}}}}.dump();
}

// Gives repeatable bytes that gzip can hardly shrink, so the pack stays about as large as the blob
// and the transfer size means something.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 7;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    // From the seed 7 the first x is 1025555898, whose top byte is 61, the character '='.
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// A resource root holding one remote pack with `files`.
struct Content {
  std::string root = TempDir("res");
  std::string cache = TempDir("cache");
  std::vector<uint8_t> pack;
  explicit Content(const std::vector<std::tuple<std::string, std::string, std::string>>& files) {
    std::vector<PackFile> pf;
    Catalog cat;
    for (auto& [key, type, data] : files) {
      pf.push_back({key, std::vector<uint8_t>(data.begin(), data.end())});
      cat.AddEntry({key, "bench", key, type});
    }
    std::string err;
    if (!WritePack(pf, &pack, &err)) std::abort();
    // Must follow WritePack, since the catalog records the size and hash of the finished pack
    // bytes.
    cat.AddPack({"bench", "bench.tar.gz", pack.size(), Sha256::Hex(pack.data(), pack.size()), true});
    fs::create_directories(root + "/packs");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the root is switched to it.
    std::ofstream(root + "/packs/bench.tar.gz", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    std::ofstream(root + "/packs/catalog.json") << cat.ToJson();
    Resources::SetRoot(root);
  }
  ~Content() {
    Resources::SetRoot("");
    fs::remove_all(root);
    fs::remove_all(cache);
  }
};

// Returns once the handle is done, which need not mean success, so callers check the status or the
// instantiated object afterwards.
void RunUntilDone(Runtime& rt, Assets& a, const AssetHandle& h) {
  while (!h.IsDone()) {
    a.WaitForWorkers();
    rt.Frame(1.f / 60);
  }
}

void BM_LoadAndInstantiate200ObjectTemplateFromCache(benchmark::State& state) {
  Log::SetPrintLevel(LogLevel::Error);
  // Declared before the runtime so that it is destroyed last, when nothing uses its directories
  // any more.
  Content content({{"Bench/level.prefab", "template", LevelTemplate()}, {"Bench/notes.txt", "text", "cell"}});
  Runtime rt;
  {
    Assets warm(rt);  // fills the cache once, outside the measurement
    warm.SetCacheDir(content.cache);
    auto h = warm.Load("Bench/level.prefab");
    RunUntilDone(rt, warm, h);
    if (h.Status() != AssetStatus::Succeeded) state.SkipWithError(h.Error().c_str());
  }
  for (auto _ : state) {
    Assets assets(rt);  // nothing in memory: read and parse from the cache
    assets.SetCacheDir(content.cache);
    auto h = assets.Load("Bench/level.prefab");
    RunUntilDone(rt, assets, h);
    GameObject* level = h.Instantiate(rt);
    if (!level) state.SkipWithError("instantiate failed");
    benchmark::DoNotOptimize(level);
    // Destroying the level is not part of the figure, but constructing and destroying the Assets
    // object is, as both happen while the timer runs.
    state.PauseTiming();
    rt.DestroyImmediate(level);
    h.Release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndInstantiate200ObjectTemplateFromCache)->Unit(benchmark::kMillisecond);

void BM_DownloadThroughputLoopback(benchmark::State& state) {
  Log::SetPrintLevel(LogLevel::Error);
  // The argument is in MiB: 8 becomes 8388608 bytes.
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  Content content({{"Bench/blob.bin", "clip", Noise(bytes)}});
  httplib::Server svr;
  // The handler holds a reference to this copy, so it must outlive the server thread, which is
  // joined before the function returns.
  std::vector<uint8_t> pack = content.pack;
  svr.Get("/bench.tar.gz", [&pack](const httplib::Request&, httplib::Response& res) {
    res.set_content(reinterpret_cast<const char*>(pack.data()), pack.size(), "application/octet-stream");
  });
  // Binding here, before the thread starts, makes the port known for the URL.
  int port = svr.bind_to_any_port("127.0.0.1");
  std::thread t([&] { svr.listen_after_bind(); });
  while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Runtime rt;
  for (auto _ : state) {
    Assets assets(rt);
    assets.SetCacheDir(content.cache);
    assets.SetContentUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    // Without this only the first iteration would be sure to download. It follows SetCacheDir so
    // that it acts on the benchmark's own cache.
    assets.ClearCache();
    auto h = assets.Load("Bench/blob.bin");
    RunUntilDone(rt, assets, h);
    if (h.Status() != AssetStatus::Succeeded) state.SkipWithError(h.Error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pack.size()));
  // The listening call blocks its thread until the server is stopped, so joining first would hang.
  svr.stop();
  t.join();
}
// Wall-clock time is used because the server and the workers run on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_DownloadThroughputLoopback)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
