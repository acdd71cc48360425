// Triangle import timings: refusing a fan of triangles that overlap each
// other hundreds of times (the check before anything is made should grow
// like n log n), and importing random subsets of a Delaunay mesh (with or
// without the frame), whose time shows what the check and the planned
// filling cost an import that is taken. A refused
// import draws "invalidInput.ps", so the runs work in a temporary folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "quiet_stdout.h"
#include "../../tools/overlapping_fan.h"

using namespace ORVEL_TRIVANE2D;

namespace {

struct InTempDir
{
	InTempDir()
	{
		char buf[4096];
		old = getcwd(buf, sizeof(buf)) != NULL ? buf : ".";
		char tmpl[] = "/tmp/bench_import_XXXXXX";
		dir = mkdtemp(tmpl) != NULL ? tmpl : "/tmp";
		if(chdir(dir.c_str()) != 0) std::abort();
	}
	~InTempDir()
	{
		std::remove((dir + "/invalidInput.ps").c_str());
		if(chdir(old.c_str()) != 0) std::abort();
		rmdir(dir.c_str());
	}
	std::string old, dir;
};

} // namespace

static void BM_ImportRefusedOverlappingFan(benchmark::State& state)
{
	std::vector<Point2> vCorners;
	for(const std::pair<double, double>& p: overlapping_fan::make(size_t(state.range(0)))) vCorners.push_back(Point2(p.first, p.second));
	InTempDir tmp;
	QuietStdout quiet;
	bool bRefused(true);
	for(auto _: state)
	{
		Trivane_2D dt(100);
		std::vector<Point2> v(vCorners);
		bRefused = bRefused && dt.importTriangles(v, false, false) == NULL;
	}
	if(!bRefused) state.SkipWithError("the overlapping fan was imported");
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportRefusedOverlappingFan)->Arg(250)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

// About half of the triangles of a Delaunay mesh of n uniform points;
// second argument: keep the frame.
static void BM_ImportMeshSubset(benchmark::State& state)
{
	const int n(int(state.range(0)));
	const bool bKeepFrame(state.range(1) != 0);
	std::mt19937 rng(7);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	std::vector<Point2> vPts;
	for(int i = 0; i < n; ++i) vPts.push_back(Point2(u(rng), u(rng)));
	Trivane_2D src(n);
	src.insert(vPts);
	std::vector<Triangle2*> vT;
	src.getTrianglePointers(vT);
	std::vector<Point2> vCorners;
	for(Triangle2* pT: vT)
	{
		if(u(rng) < 0.5) continue;
		for(int k = 0; k < 3; ++k) vCorners.push_back(Point2(pT->getCorner(k)->x(), pT->getCorner(k)->y()));
	}
	InTempDir tmp;
	QuietStdout quiet;
	bool bTaken(true);
	for(auto _: state)
	{
		Trivane_2D dt(n);
		std::vector<Point2> v(vCorners);
		bTaken = bTaken && dt.importTriangles(v, false, bKeepFrame) != NULL;
	}
	if(!bTaken) state.SkipWithError("the mesh subset was refused");
	state.counters["triangles"] = double(vCorners.size() / 3);
}
BENCHMARK(BM_ImportMeshSubset)->Args({2000, 0})->Args({50000, 0})->Args({200000, 0})->Args({200000, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
