// Segment intersection checking through the public interface: the cost of
// finding all illegal segments among n random short segments should grow
// with n (R-tree candidates), not with n^2.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "trivane2d.h"

using namespace ORVEL_TRIVANE2D;

static void BM_IllegalSegments(benchmark::State& state)
{
	const size_t n(size_t(state.range(0)));
	std::vector<Segment2> vSegs;
	generateRandomSegments(n, 0.0, 1000.0, 1000.0 / std::sqrt(double(n)), vSegs, 7);
	// The generator may repeat a segment, which the checker echoes on
	// std::cout: keep one of each.
	std::set<std::array<double, 4> > seen;
	std::vector<Segment2*> vPtr;
	for(size_t i = 0; i < vSegs.size(); ++i)
	{
		Point2 a(vSegs[i].getSrc()), b(vSegs[i].getTrg());
		if(b < a) std::swap(a, b);
		if(seen.insert(std::array<double, 4>{{a.x(), a.y(), b.x(), b.y()}}).second) vPtr.push_back(&vSegs[i]);
	}
	size_t numIllegal(0);
	for(auto _ : state)
	{
		SegmentChecker checker(vPtr);
		std::vector<Segment2*> vIllegal;
		checker.getIllegalSegments(true, vIllegal);
		numIllegal = vIllegal.size();
		benchmark::DoNotOptimize(vIllegal.data());
	}
	state.counters["illegal"] = double(numIllegal);
	state.SetComplexityN(int64_t(n));
}
BENCHMARK(BM_IllegalSegments)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

static void BM_RandomPolygon(benchmark::State& state)
{
	for(auto _ : state)
	{
		std::vector<Segment2> vRing;
		generateRandomPolygon(size_t(state.range(0)), 0.0, 100.0, vRing, 3);
		benchmark::DoNotOptimize(vRing.data());
	}
}
BENCHMARK(BM_RandomPolygon)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
