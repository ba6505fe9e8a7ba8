// Template costs: parsing a 500-object document from text, and instantiating
// it from the parsed JSON (objects, components, field binding, references,
// creation hooks), then destroying it again.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/runtime.h"
#include "engine/template.h"

namespace {

std::string MakeDoc(int objects) {
  // A two-level tree: 20 groups of 24 leaves and the root, each with a
  // component whose fields are bound by name and one reference by path.
  std::string s = R"({"name": "Root", "components": [{"type": "DemoCounter", "m_Count": 1}], "children": [)";
  int made = 1;
  int groups = 20;
  for (int g = 0; g < groups && made < objects; ++g) {
    if (g) s += ",";
    s += R"({"name": "G)" + std::to_string(g) + R"(", "position": [1, 2, 3], "children": [)";
    ++made;
    for (int i = 0; made < objects && i < (objects - 1) / groups; ++i, ++made) {
      if (i) s += ",";
      s += R"({"name": "L)" + std::to_string(i) + R"(", "position": [0, 1, 0], "rotation": [0, 45, 0],
              "components": [{"type": "DemoSpinner", "m_DegreesPerSecond": 12.5}]})";
    }
    s += "]}";
  }
  s += "]}";
  return s;
}

void BM_ParseTemplate500(benchmark::State& state) {
  std::string doc = MakeDoc(500);
  for (auto _ : state) {
    std::string err;
    auto t = engine::Template::Parse(doc, "bench.json", &err);
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseTemplate500)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate500(benchmark::State& state) {
  std::string err;
  auto t = engine::Template::Parse(MakeDoc(500), "bench.json", &err);
  engine::Runtime rt;
  for (auto _ : state) {
    engine::GameObject* root = t->Instantiate(rt);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    rt.DestroyImmediate(root);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
