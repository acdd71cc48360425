// Delaunay triangulation timings, trivane2d side by side with CGAL's
// Delaunay_triangulation_2 (exact predicates, inexact constructions) when
// that is available. Each bulk case reports the three phases the program
// pays for as counters (construction+insertion, extraction, destruction);
// the 24-point case is the program's create/insert/extract/destroy cycle;
// the removal cases time taking every other point out again (run them with
// --benchmark_repetitions and --benchmark_enable_random_interleaving=true;
// they report the fastest repetition besides the usual statistics).
// Peak memory per point is measured in a forked child so that one library's
// peak does not hide the other's.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Trivane_2D.h"

#ifdef HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

using namespace ORVEL_TRIVANE2D;

namespace {

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
	return std::chrono::duration<double>(b - a).count();
}

enum Input { UNIFORM = 0, GRID = 1, CIRCLE = 2, HALF_DUPLICATES = 3 };

std::vector<std::pair<double, double>> makeInput(Input kind, size_t n, unsigned seed)
{
	std::vector<std::pair<double, double>> v;
	v.reserve(n);
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	if(kind == UNIFORM)
	{
		for(size_t i = 0; i < n; ++i) v.emplace_back(u(rng), u(rng));
	}
	else if(kind == GRID)
	{
		const size_t side(size_t(std::ceil(std::sqrt(double(n)))));
		for(size_t i = 0; i < n; ++i) v.emplace_back(double(i % side), double(i / side));
		std::shuffle(v.begin(), v.end(), rng);
	}
	else if(kind == HALF_DUPLICATES)
	{
		// n / 2 uniform points, each given twice, shuffled.
		for(size_t i = 0; i < n / 2; ++i) v.emplace_back(u(rng), u(rng));
		for(size_t i = 0; v.size() < n; ++i) v.push_back(v[i]);
		std::shuffle(v.begin(), v.end(), rng);
	}
	else
	{
		// Points on the unit circle: cocircular up to rounding, so the
		// in-circle filters cannot decide and the exact stages run.
		const double twoPi(6.283185307179586);
		for(size_t i = 0; i < n; ++i)
		{
			const double a(twoPi * double(i) / double(n));
			v.emplace_back(std::cos(a), std::sin(a));
		}
		std::shuffle(v.begin(), v.end(), rng);
	}
	return v;
}

std::vector<Point2> toPoint2(const std::vector<std::pair<double, double>>& in)
{
	std::vector<Point2> out;
	out.reserve(in.size());
	for(size_t i = 0; i < in.size(); ++i)
	{
		out.emplace_back(in[i].first, in[i].second);
		out.back().setCustomIndex(int(i));
	}
	return out;
}

// ---------------------------------------------------------------- trivane2d

// Times each iteration's three phases: 'make' builds and fills a
// triangulation (returned owned), 'extract' reads its triangles into the
// list, then the triangulation is deleted.
template<class Tri, class Make, class Extract>
void timePhases(benchmark::State& state, Make make, Extract extract)
{
	double tIns(0), tExt(0), tDel(0);
	size_t numT(0);
	for(auto _: state)
	{
		std::vector<Tri> vT;
		const Clock::time_point t0(Clock::now());
		auto* dt(make());
		const Clock::time_point t1(Clock::now());
		extract(*dt, vT);
		const Clock::time_point t2(Clock::now());
		delete dt;
		const Clock::time_point t3(Clock::now());
		tIns += seconds(t0, t1);
		tExt += seconds(t1, t2);
		tDel += seconds(t2, t3);
		numT = vT.size();
		state.SetIterationTime(seconds(t0, t3));
	}
	state.counters["insert_s"] = benchmark::Counter(tIns, benchmark::Counter::kAvgIterations);
	state.counters["extract_s"] = benchmark::Counter(tExt, benchmark::Counter::kAvgIterations);
	state.counters["destroy_s"] = benchmark::Counter(tDel, benchmark::Counter::kAvgIterations);
	state.counters["triangles"] = double(numT);
}


void BM_Trivane_Bulk(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const size_t n(size_t(state.range(1)));
	const std::vector<Point2> pts(toPoint2(makeInput(kind, n, 7)));
	timePhases<Triangle2*>(
		state,
		[&]() {
			Trivane_2D* dt(new Trivane_2D(unsigned(pts.size())));
			dt->insert(pts);
			return dt;
		},
		[](Trivane_2D& dt, std::vector<Triangle2*>& vT) {
			dt.getTrianglePointers(vT);
			long sum(0);
			for(Triangle2* t: vT) sum += t->getCorner(0)->getCustomIndex();
			benchmark::DoNotOptimize(sum);
		});
}

// The program's pattern: 24 points, one triangulation each, read back the
// corner indices, destroy. Every thread works on its own objects.
std::vector<std::vector<Point2>> makeSmallSets(size_t count, unsigned seed)
{
	std::vector<std::vector<Point2>> sets(count);
	std::mt19937 rng(seed);
	std::uniform_real_distribution<double> u(-1.0, 1.0);
	for(auto& s: sets)
	{
		for(int i = 0; i < 24; ++i)
		{
			s.emplace_back(u(rng), u(rng));
			s.back().setCustomIndex(i);
		}
	}
	return sets;
}

void BM_Trivane_Cycle24(benchmark::State& state)
{
	const std::vector<std::vector<Point2>> sets(makeSmallSets(1024, 11u + unsigned(state.thread_index())));
	size_t k(0);
	long sum(0);
	for(auto _: state)
	{
		const std::vector<Point2>& s(sets[k++ & 1023]);
		Trivane_2D dt(24);
		dt.insert(s);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		for(Triangle2* t: vT)
		{
			sum += t->getCorner(0)->getCustomIndex() + t->getCorner(1)->getCustomIndex() +
				   t->getCorner(2)->getCustomIndex();
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations());
}

double threadCpuSeconds()
{
	timespec ts;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Removes every other input point (the input order is random) from a
// triangulation of n points; only the removals are timed, in the thread's
// CPU time, which a machine busy with other work disturbs least.
template<class Tri, class Handle>
void removeEveryOther(benchmark::State& state, Tri& dt, const std::vector<Handle>& vH)
{
	const double t0(threadCpuSeconds());
	for(size_t i = 0; i < vH.size(); i += 2) dt.remove(vH[i]);
	state.SetIterationTime(threadCpuSeconds() - t0);
}

void BM_Trivane_Remove(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const std::vector<Point2> pts(toPoint2(makeInput(kind, size_t(state.range(1)), 7)));
	size_t numLeft(0);
	for(auto _: state)
	{
		Trivane_2D dt(unsigned(pts.size()));
		std::vector<Point2*> vH;
		dt.insert(pts, vH);
		removeEveryOther(state, dt, vH);
		numLeft = dt.numberOfPoints();
	}
	state.counters["vertices_left"] = double(numLeft);
}

// -------------------------------------------------------------------- CGAL
#ifdef HAVE_CGAL
typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef CGAL::Triangulation_vertex_base_with_info_2<int, K> Vb;
typedef CGAL::Triangulation_data_structure_2<Vb> Tds;
typedef CGAL::Delaunay_triangulation_2<K, Tds> CDT;
typedef std::pair<K::Point_2, int> CPt;

std::vector<CPt> toCgal(const std::vector<std::pair<double, double>>& in)
{
	std::vector<CPt> out;
	out.reserve(in.size());
	for(size_t i = 0; i < in.size(); ++i) out.emplace_back(K::Point_2(in[i].first, in[i].second), int(i));
	return out;
}

void BM_Cgal_Bulk(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const size_t n(size_t(state.range(1)));
	const std::vector<CPt> pts(toCgal(makeInput(kind, n, 7)));
	timePhases<CDT::Face_handle>(
		state,
		[&]() {
			CDT* dt(new CDT);
			dt->insert(pts.begin(), pts.end());
			return dt;
		},
		[n](CDT& dt, std::vector<CDT::Face_handle>& vT) {
			vT.reserve(2 * n);
			for(CDT::Finite_faces_iterator f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
				vT.push_back(f);
			long sum(0);
			for(CDT::Face_handle f: vT) sum += f->vertex(0)->info();
			benchmark::DoNotOptimize(sum);
		});
}

void BM_Cgal_Remove(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const std::vector<CPt> pts(toCgal(makeInput(kind, size_t(state.range(1)), 7)));
	size_t numLeft(0);
	for(auto _: state)
	{
		CDT dt;
		dt.insert(pts.begin(), pts.end());
		// The vertex of each input point, by its index.
		std::vector<CDT::Vertex_handle> vH(pts.size());
		for(CDT::Finite_vertices_iterator v = dt.finite_vertices_begin(); v != dt.finite_vertices_end(); ++v)
			vH[size_t(v->info())] = v;
		removeEveryOther(state, dt, vH);
		numLeft = dt.number_of_vertices();
	}
	state.counters["vertices_left"] = double(numLeft);
}

void BM_Cgal_Cycle24(benchmark::State& state)
{
	const std::vector<std::vector<Point2>> src(makeSmallSets(1024, 11u + unsigned(state.thread_index())));
	std::vector<std::vector<CPt>> sets(src.size());
	for(size_t i = 0; i < src.size(); ++i)
	{
		for(const Point2& p: src[i]) sets[i].emplace_back(K::Point_2(p.x(), p.y()), p.getCustomIndex());
	}
	size_t k(0);
	long sum(0);
	for(auto _: state)
	{
		const std::vector<CPt>& s(sets[k++ & 1023]);
		CDT dt;
		dt.insert(s.begin(), s.end());
		for(CDT::Finite_faces_iterator f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
			sum += f->vertex(0)->info() + f->vertex(1)->info() + f->vertex(2)->info();
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(state.iterations());
}
#endif

// ------------------------------------------------------------ peak memory

long rssKiB(const char* field)
{
	std::ifstream f("/proc/self/status");
	std::string line;
	const size_t len(strlen(field));
	while(std::getline(f, line))
	{
		if(line.compare(0, len, field) == 0) return std::atol(line.c_str() + len);
	}
	return -1;
}

// Runs 'build' in a child process and returns its peak resident growth in
// bytes (VmHWM after the build minus VmRSS before it).
template<class F>
double childPeakBytes(F build)
{
	int fd[2];
	if(pipe(fd) != 0) return -1;
	const pid_t pid(fork());
	if(pid == 0)
	{
		close(fd[0]);
		std::FILE* clr(std::fopen("/proc/self/clear_refs", "w"));
		if(clr)
		{
			std::fputs("5", clr); // reset the peak to the current size
			std::fclose(clr);
		}
		// Free heap pages left by earlier benchmarks would be reused without
		// growing the resident size; give them back first.
		malloc_trim(0);
		const long before(rssKiB("VmRSS:"));
		build();
		const long peak(rssKiB("VmHWM:"));
		const double bytes(double(peak - before) * 1024.0);
		if(write(fd[1], &bytes, sizeof(bytes)) != sizeof(bytes)) _exit(1);
		_exit(0);
	}
	close(fd[1]);
	double bytes(-1);
	if(read(fd[0], &bytes, sizeof(bytes)) != sizeof(bytes)) bytes = -1;
	close(fd[0]);
	int status(0);
	waitpid(pid, &status, 0);
	return bytes;
}

void BM_Trivane_PeakMemory(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const size_t n(size_t(state.range(1)));
	const std::vector<Point2> pts(toPoint2(makeInput(kind, n, 7)));
	double bytes(0);
	for(auto _: state)
	{
		bytes = childPeakBytes([&]() {
			Trivane_2D dt(unsigned(pts.size()));
			dt.insert(pts);
			std::vector<Triangle2*> vT;
			dt.getTrianglePointers(vT);
			benchmark::DoNotOptimize(vT.data());
		});
	}
	state.counters["bytes_per_point"] = bytes / double(n);
}

#ifdef HAVE_CGAL
void BM_Cgal_PeakMemory(benchmark::State& state)
{
	const Input kind(Input(state.range(0)));
	const size_t n(size_t(state.range(1)));
	const std::vector<CPt> pts(toCgal(makeInput(kind, n, 7)));
	double bytes(0);
	for(auto _: state)
	{
		bytes = childPeakBytes([&]() {
			CDT dt;
			dt.insert(pts.begin(), pts.end());
			std::vector<CDT::Face_handle> vT;
			vT.reserve(dt.number_of_faces());
			for(CDT::Finite_faces_iterator f = dt.finite_faces_begin(); f != dt.finite_faces_end(); ++f)
				vT.push_back(f);
			benchmark::DoNotOptimize(vT.data());
		});
	}
	state.counters["bytes_per_point"] = bytes / double(n);
}
#endif

void bulkArgs(benchmark::internal::Benchmark* b)
{
	b->Args({UNIFORM, 10000})->Args({UNIFORM, 100000})->Args({UNIFORM, 1000000});
	b->Args({GRID, 1000000})->Args({CIRCLE, 100000});
	b->ArgNames({"input", "n"});
	b->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Peak memory per input point: distinct points, and half of them repeated.
void memoryArgs(benchmark::internal::Benchmark* b)
{
	b->Args({UNIFORM, 1000000})->Args({HALF_DUPLICATES, 1000000});
	b->ArgNames({"input", "n"})->Iterations(1)->Unit(benchmark::kMillisecond);
}

void removeArgs(benchmark::internal::Benchmark* b)
{
	b->Args({UNIFORM, 100000})->Args({GRID, 100000});
	b->ArgNames({"input", "n"})->UseManualTime()->Unit(benchmark::kMillisecond);
	// On a busy machine the fastest repetition is the one least disturbed.
	b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

} // namespace

BENCHMARK(BM_Trivane_Bulk)->Apply(bulkArgs);
#ifdef HAVE_CGAL
BENCHMARK(BM_Cgal_Bulk)->Apply(bulkArgs);
#endif
BENCHMARK(BM_Trivane_Cycle24)->Iterations(100000)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
#ifdef HAVE_CGAL
BENCHMARK(BM_Cgal_Cycle24)->Iterations(100000)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_Trivane_PeakMemory)->Apply(memoryArgs);
#ifdef HAVE_CGAL
BENCHMARK(BM_Cgal_PeakMemory)->Apply(memoryArgs);
#endif
BENCHMARK(BM_Trivane_Remove)->Apply(removeArgs);
#ifdef HAVE_CGAL
BENCHMARK(BM_Cgal_Remove)->Apply(removeArgs);
#endif

BENCHMARK_MAIN();
