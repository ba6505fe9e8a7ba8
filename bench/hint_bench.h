#pragma once
// The hint benchmarks' shared loop: times a budgeted search and reports the
// figures of its last run (docs/benchmarks.md, "Hints").
#include <benchmark/benchmark.h>

template <class Search>
void TimeHintSearch(benchmark::State& state, int level, Search&& search) {
  auto r = search();
  for (auto _ : state) {
    r = search();
    benchmark::DoNotOptimize(r);
  }
  state.counters["level"] = level;
  state.counters["solved"] = r.solved;
  state.counters["gaveUp"] = r.gaveUp;
  if constexpr (requires { r.states; })
    state.counters["states"] = static_cast<double>(r.states);
  else
    state.counters["nodes"] = static_cast<double>(r.nodes);
}
