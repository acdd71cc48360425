// Throughput of the sampler on the demo dataset (2400 pose-pairs, 4800
// annotations after the exchange copies) with fixed seeds, from the data
// folder of the build (run the "kalvora_data" target first).
//
//   build*/bench/bench_sampler
//
// BM_Density/threads:N  density evaluations of the demo seed per second.
// BM_PhysicalPrior      the prior alone (serial part of every evaluation).
// BM_Chain/threads:N    initChain + a 200-sample chain from the demo seed;
//                       counters: density evaluations, proposals and accepted
//                       samples per second of the walk (the seed's 10
//                       evaluations and the set-up excluded).
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>

#include "demo_fixture.h"

namespace {

constexpr int kChainTarget = 200;

void prepare(McmcSampler& s, int threads) { prepareDemoSampler(s, threads); }

void BM_Density(benchmark::State& state) {
  if (!demo().ok) return state.SkipWithError("demo dataset missing");
  McmcSampler s;
  prepare(s, static_cast<int>(state.range(0)));
  std::pair<double, double> out;
  double sink = 0;
  for (int k = 0; k < 3; ++k) {
    SampleEvidence e;
    sink += s.density(demo().seed, out, e);
  }
  for (auto _ : state) {
    SampleEvidence e;
    sink += s.density(demo().seed, out, e);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Density)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The serial part of every density evaluation: joint-angle correction and
// the collision query.
void BM_PhysicalPrior(benchmark::State& state) {
  if (!demo().ok) return state.SkipWithError("demo dataset missing");
  McmcSampler s;
  prepare(s, 1);
  double sink = 0;
  for (auto _ : state) {
    SampleEvidence e;
    sink += s.physicalPrior(demo().seed, e);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PhysicalPrior)->Unit(benchmark::kMicrosecond);

void BM_Chain(benchmark::State& state) {
  if (!demo().ok) return state.SkipWithError("demo dataset missing");
  double evaluations = 0, proposals = 0, accepted = 0, seconds = 0;
  for (auto _ : state) {
    McmcSampler s;
    prepare(s, static_cast<int>(state.range(0)));
    s.initChain(demo().seed);
    std::streambuf* previous = std::cout.rdbuf(nullptr);  // the walk's progress lines
    const auto start = std::chrono::steady_clock::now();
    s.sample(demo().seed, kChainTarget);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout.rdbuf(previous);
    evaluations += s.lastTotals.evaluations;
    proposals += s.lastTotals.proposals;
    accepted += s.lastTotals.accepted;
  }
  state.counters["walk_s"] = seconds / state.iterations();
  state.counters["evaluations/s"] = evaluations / seconds;
  state.counters["proposals/s"] = proposals / seconds;
  state.counters["accepted/s"] = accepted / seconds;
  state.counters["evaluations"] = evaluations / state.iterations();
  state.counters["accepted"] = accepted / state.iterations();
}
BENCHMARK(BM_Chain)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Iterations(1)
    ->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
