// Constraint insertion timings, trivane2d side by side with CGAL's
// Constrained_Delaunay_triangulation_2 (exact predicates, inexact
// constructions) and make_conforming_Delaunay_2 when that is available.
//
// Each iteration triangulates the points (not timed), then times the
// constraint phase alone: trivane2d's createConstraint + applyConstraintsAndZones,
// CGAL's insert_constraint per segment (and make_conforming_Delaunay_2 for
// the conforming case).
//
// Inputs:
//  - Forced/<file>: every constraint file (".txt": vertex count, edge count,
//    the vertices, the edges as index pairs) in the data folder, given by
//    --data=FOLDER, else the environment variable TRIVANE_CONSTRAINT_DATA,
//    else the repository's tests/data/constraints;
//  - ForcedLongLines: 1e6 uniform points and 300 segments between points at
//    least 0.5 apart (crossing each other);
//  - ForcedNewEnds: the same 1e6 points and 1000 segments of length 0.01
//    whose end points are no vertices yet (each library inserts them);
//  - Conforming: a jittered 100 x 100 grid (10 000 points) and one diagonal
//    per cell in a random direction plus the 199 edges of the outer rows
//    (10 000 constraints, none crossing); the heap held by the finished
//    triangulation is measured in a forked child for both libraries;
//  - ConformingShort: 1e5 uniform points and 1e4 constraints between points
//    0.005 to 0.015 apart, none crossing (time and heap as above).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <malloc.h>
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Trivane_2D.h"

#ifdef HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_conformer_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

using namespace ORVEL_TRIVANE2D;

namespace {

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
	return std::chrono::duration<double>(b - a).count();
}

// Points and constraints as index pairs; duplicate points are merged (an
// edge refers to the first point with its coordinates).
struct Input
{
	std::vector<std::pair<double, double>> pts;
	std::vector<std::pair<int, int>> edges;
};

void mergeDuplicates(Input& in)
{
	std::map<std::pair<double, double>, int> first;
	std::vector<int> remap(in.pts.size());
	std::vector<std::pair<double, double>> unique;
	for(size_t i = 0; i < in.pts.size(); ++i)
	{
		auto it(first.find(in.pts[i]));
		if(it == first.end())
		{
			it = first.insert(std::make_pair(in.pts[i], int(unique.size()))).first;
			unique.push_back(in.pts[i]);
		}
		remap[i] = it->second;
	}
	in.pts.swap(unique);
	std::vector<std::pair<int, int>> edges;
	for(const std::pair<int, int>& e: in.edges)
	{
		if(remap[e.first] != remap[e.second]) edges.emplace_back(remap[e.first], remap[e.second]);
	}
	in.edges.swap(edges);
}

bool readConstraintFile(const std::string& path, Input& in)
{
	std::ifstream f(path.c_str());
	size_t nv(0), ne(0);
	if(!(f >> nv >> ne)) return false;
	for(size_t i = 0; i < nv; ++i)
	{
		double x, y;
		if(!(f >> x >> y)) return false;
		in.pts.emplace_back(x, y);
	}
	for(size_t i = 0; i < ne; ++i)
	{
		long a, b;
		if(!(f >> a >> b) || a < 0 || b < 0 || size_t(a) >= nv || size_t(b) >= nv) return false;
		in.edges.emplace_back(int(a), int(b));
	}
	mergeDuplicates(in);
	return true;
}

Input makeLongLines(size_t n, size_t numLines, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(size_t i = 0; i < n; ++i) in.pts.emplace_back(u(rng), u(rng));
	while(in.edges.size() < numLines)
	{
		const int a(int(rng() % n)), b(int(rng() % n));
		const double dx(in.pts[a].first - in.pts[b].first), dy(in.pts[a].second - in.pts[b].second);
		if(dx * dx + dy * dy >= 0.25) in.edges.emplace_back(a, b);
	}
	return in;
}

// Segments given by coordinates, on top of the points of an Input.
struct NewEnds
{
	const Input* pPoints;
	std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> segs;
};

NewEnds makeNewEnds(const Input* pPoints, size_t numSegs, double length, unsigned seed)
{
	NewEnds ne;
	ne.pPoints = pPoints;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	while(ne.segs.size() < numSegs)
	{
		const double x(u(rng)), y(u(rng)), a(6.283185307179586 * u(rng));
		ne.segs.emplace_back(std::make_pair(x, y), std::make_pair(x + length * std::cos(a), y + length * std::sin(a)));
	}
	return ne;
}

Input makeGridDiagonals(int side, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(-0.3, 0.3);
	for(int j = 0; j < side; ++j)
	{
		for(int i = 0; i < side; ++i) in.pts.emplace_back(i + u(rng), j + u(rng));
	}
	auto idx = [side](int i, int j) { return j * side + i; };
	for(int j = 0; j + 1 < side; ++j)
	{
		for(int i = 0; i + 1 < side; ++i)
		{
			if(rng() % 2) in.edges.emplace_back(idx(i, j), idx(i + 1, j + 1));
			else in.edges.emplace_back(idx(i + 1, j), idx(i, j + 1));
		}
	}
	for(int i = 0; i + 1 < side; ++i)
	{
		in.edges.emplace_back(idx(i, 0), idx(i + 1, 0));
		in.edges.emplace_back(idx(i, side - 1), idx(i + 1, side - 1));
	}
	in.edges.emplace_back(idx(0, 0), idx(0, 1));
	return in;
}

// n uniform points in the unit square and numSegs constraints between
// points 0.005 to 0.015 apart, none crossing another (CGAL's conformer
// takes no crossing constraints).
Input makeShortConstraints(size_t n, size_t numSegs, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(size_t i = 0; i < n; ++i) in.pts.emplace_back(u(rng), u(rng));
	const int side(100);
	auto cell = [side](double v) { return std::min(side - 1, int(v * side)); };
	std::vector<std::vector<int>> vPointsIn(side * side), vSegsIn(side * side);
	for(size_t i = 0; i < n; ++i) vPointsIn[cell(in.pts[i].second) * side + cell(in.pts[i].first)].push_back(int(i));
	auto orient = [&](int a, int b, int c) {
		const double d((in.pts[b].first - in.pts[a].first) * (in.pts[c].second - in.pts[a].second) - (in.pts[b].second - in.pts[a].second) * (in.pts[c].first - in.pts[a].first));
		return d > 0 ? 1 : (d < 0 ? -1 : 0);
	};
	while(in.edges.size() < numSegs)
	{
		const int a(int(rng() % n));
		const int cx(cell(in.pts[a].first)), cy(cell(in.pts[a].second));
		int b(-1);
		for(int dy = -1; dy <= 1 && b < 0; ++dy)
		{
			for(int dx = -1; dx <= 1 && b < 0; ++dx)
			{
				if(cx + dx < 0 || cx + dx >= side || cy + dy < 0 || cy + dy >= side) continue;
				for(int c: vPointsIn[(cy + dy) * side + cx + dx])
				{
					const double ex(in.pts[c].first - in.pts[a].first), ey(in.pts[c].second - in.pts[a].second);
					const double d2(ex * ex + ey * ey);
					if(d2 >= 0.005 * 0.005 && d2 <= 0.015 * 0.015)
					{
						b = c;
						break;
					}
				}
			}
		}
		if(b < 0) continue;
		bool bFree(true);
		for(int dy = -2; dy <= 2 && bFree; ++dy)
		{
			for(int dx = -2; dx <= 2 && bFree; ++dx)
			{
				if(cx + dx < 0 || cx + dx >= side || cy + dy < 0 || cy + dy >= side) continue;
				for(int k: vSegsIn[(cy + dy) * side + cx + dx])
				{
					const int c(in.edges[k].first), d(in.edges[k].second);
					if(c == a || c == b || d == a || d == b)
					{
						bFree = !((c == a && d == b) || (c == b && d == a));
						if(!bFree) break;
						continue;
					}
					if(orient(a, b, c) * orient(a, b, d) <= 0 && orient(c, d, a) * orient(c, d, b) <= 0)
					{
						bFree = false;
						break;
					}
				}
			}
		}
		if(!bFree) continue;
		vSegsIn[cy * side + cx].push_back(int(in.edges.size()));
		in.edges.emplace_back(a, b);
	}
	return in;
}

// ------------------------------------------------------------ memory

// Runs 'build' in a child process and returns the heap it holds at its end
// (the triangulation with its constraints, before deletion), in bytes. A
// child keeps the parent's earlier allocations out of the figure.
template<class F>
double childHeapBytes(F build)
{
	int fd[2];
	if(pipe(fd) != 0) return -1;
	const pid_t pid(fork());
	if(pid == 0)
	{
		close(fd[0]);
		const struct mallinfo2 before(mallinfo2());
		double bytes(0);
		build([&]() {
			const struct mallinfo2 now(mallinfo2());
			bytes = double(now.uordblks + now.hblkhd) - double(before.uordblks + before.hblkhd);
		});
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

// ---------------------------------------------------------------- trivane2d

struct TrivaneRun
{
	Trivane_2D* dt;
	std::vector<Segment2> segs;
};

TrivaneRun trivaneSetUp(const Input& in)
{
	std::vector<Point2> pts;
	pts.reserve(in.pts.size());
	for(size_t i = 0; i < in.pts.size(); ++i)
	{
		pts.emplace_back(in.pts[i].first, in.pts[i].second);
		pts.back().setCustomIndex(int(i));
	}
	TrivaneRun run;
	run.dt = new Trivane_2D(unsigned(pts.size()));
	run.dt->insert(pts);
	for(const std::pair<int, int>& e: in.edges) run.segs.push_back(Segment2(pts[e.first], pts[e.second]));
	return run;
}

void trivaneConstrain(TrivaneRun& run, ConstraintInsertionStrategy cis)
{
	run.dt->createConstraint(run.segs, cis, false);
	run.dt->applyConstraintsAndZones();
}

// Library messages (warnings of degenerate input) would flood the output.
struct QuietStdout
{
	QuietStdout(): saved(dup(1))
	{
		std::fflush(stdout);
		const int devNull(open("/dev/null", O_WRONLY));
		dup2(devNull, 1);
		close(devNull);
	}
	~QuietStdout()
	{
		std::fflush(stdout);
		dup2(saved, 1);
		close(saved);
	}
	int saved;
};

// Times the constraint phase of the runs that setUp makes (not timed).
template<class SetUp>
void timeTrivane(benchmark::State& state, SetUp setUp, ConstraintInsertionStrategy cis)
{
	size_t numPoints(0);
	QuietStdout quiet;
	for(auto _: state)
	{
		TrivaneRun run(setUp());
		if(!run.dt->is2D())
		{
			delete run.dt;
			state.SkipWithError("not 2D");
			return;
		}
		const Clock::time_point t0(Clock::now());
		trivaneConstrain(run, cis);
		const Clock::time_point t1(Clock::now());
		numPoints = run.dt->numberOfPoints();
		delete run.dt;
		state.SetIterationTime(seconds(t0, t1));
	}
	state.counters["points_after"] = double(numPoints);
}

void BM_Trivane(benchmark::State& state, const Input* in, ConstraintInsertionStrategy cis)
{
	timeTrivane(state, [in]() { return trivaneSetUp(*in); }, cis);
}

void BM_TrivaneNewEnds(benchmark::State& state, const NewEnds* ne)
{
	timeTrivane(state, [ne]() {
		TrivaneRun run(trivaneSetUp(*ne->pPoints));
		run.segs.clear(); // the points' own segments are not part of this input
		for(const auto& s: ne->segs) run.segs.push_back(Segment2(Point2(s.first.first, s.first.second), Point2(s.second.first, s.second.second)));
		return run;
	}, CIS_IGNORE_DELAUNAY);
}

void BM_TrivaneMemory(benchmark::State& state, const Input* in, ConstraintInsertionStrategy cis)
{
	double bytes(0);
	for(auto _: state)
	{
		bytes = childHeapBytes([&](const std::function<void()>& measure) {
			QuietStdout quiet;
			TrivaneRun run(trivaneSetUp(*in));
			trivaneConstrain(run, cis);
			// The input segments are the benchmark's, like CGAL's index
			// pairs: only the triangulation counts.
			std::vector<Segment2>().swap(run.segs);
			measure();
			delete run.dt;
		});
	}
	state.counters["heap_MB"] = bytes / 1048576.0;
}

// -------------------------------------------------------------------- CGAL
#ifdef HAVE_CGAL
typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef CGAL::Triangulation_vertex_base_with_info_2<int, K> Vb;
typedef CGAL::Constrained_triangulation_face_base_2<K> Fb;
typedef CGAL::Triangulation_data_structure_2<Vb, Fb> Tds;
typedef CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag> CDT;

struct CgalRun
{
	CDT* cdt;
	std::vector<CDT::Vertex_handle> vh;
};

CgalRun cgalSetUp(const Input& in)
{
	std::vector<std::pair<K::Point_2, int>> pts;
	pts.reserve(in.pts.size());
	for(size_t i = 0; i < in.pts.size(); ++i) pts.emplace_back(K::Point_2(in.pts[i].first, in.pts[i].second), int(i));
	CgalRun run;
	run.cdt = new CDT;
	run.cdt->insert(pts.begin(), pts.end());
	run.vh.assign(in.pts.size(), CDT::Vertex_handle());
	for(CDT::Finite_vertices_iterator v = run.cdt->finite_vertices_begin(); v != run.cdt->finite_vertices_end(); ++v) run.vh[v->info()] = v;
	return run;
}

void cgalConstrain(CgalRun& run, const Input& in, bool bConforming)
{
	for(const std::pair<int, int>& e: in.edges) run.cdt->insert_constraint(run.vh[e.first], run.vh[e.second]);
	if(bConforming) CGAL::make_conforming_Delaunay_2(*run.cdt);
}

void BM_Cgal(benchmark::State& state, const Input* in, bool bConforming)
{
	size_t numPoints(0);
	for(auto _: state)
	{
		CgalRun run(cgalSetUp(*in));
		const Clock::time_point t0(Clock::now());
		cgalConstrain(run, *in, bConforming);
		const Clock::time_point t1(Clock::now());
		numPoints = run.cdt->number_of_vertices();
		delete run.cdt;
		state.SetIterationTime(seconds(t0, t1));
	}
	state.counters["points_after"] = double(numPoints);
}

void BM_CgalNewEnds(benchmark::State& state, const NewEnds* ne)
{
	size_t numPoints(0);
	for(auto _: state)
	{
		CgalRun run(cgalSetUp(*ne->pPoints));
		const Clock::time_point t0(Clock::now());
		for(const auto& s: ne->segs) run.cdt->insert_constraint(K::Point_2(s.first.first, s.first.second), K::Point_2(s.second.first, s.second.second));
		const Clock::time_point t1(Clock::now());
		numPoints = run.cdt->number_of_vertices();
		delete run.cdt;
		state.SetIterationTime(seconds(t0, t1));
	}
	state.counters["points_after"] = double(numPoints);
}

void BM_CgalMemory(benchmark::State& state, const Input* in, bool bConforming)
{
	double bytes(0);
	for(auto _: state)
	{
		bytes = childHeapBytes([&](const std::function<void()>& measure) {
			CgalRun run(cgalSetUp(*in));
			cgalConstrain(run, *in, bConforming);
			measure();
			delete run.cdt;
		});
	}
	state.counters["heap_MB"] = bytes / 1048576.0;
}
#endif

std::string dataFolder(int& argc, char** argv)
{
	std::string folder;
	for(int i = 1; i < argc; ++i)
	{
		if(std::strncmp(argv[i], "--data=", 7) != 0) continue;
		folder = argv[i] + 7;
		for(int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
		--argc;
		break;
	}
	if(folder.empty() && std::getenv("TRIVANE_CONSTRAINT_DATA") != NULL) folder = std::getenv("TRIVANE_CONSTRAINT_DATA");
	if(folder.empty())
	{
		// This file lies in bench/trivane2d of the repository.
		std::string self(__FILE__);
		self = self.substr(0, self.find_last_of('/'));
		self = self.substr(0, self.find_last_of('/'));
		self = self.substr(0, self.find_last_of('/'));
		folder = self + "/tests/data/constraints";
	}
	return folder;
}

std::vector<std::string> constraintFiles(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir(opendir(folder.c_str()));
	if(dir == NULL) return names;
	while(dirent* ent = readdir(dir))
	{
		const std::string name(ent->d_name);
		if(name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) names.push_back(name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

int main(int argc, char** argv)
{
	const std::string folder(dataFolder(argc, argv));
	// Inputs live as long as the benchmarks that point to them.
	static std::vector<std::pair<std::string, Input>> files;
	for(const std::string& name: constraintFiles(folder))
	{
		Input in;
		if(readConstraintFile(folder + "/" + name, in) && !in.edges.empty()) files.emplace_back(name, in);
	}
	if(files.empty()) std::fprintf(stderr, "no constraint files in %s (give --data=FOLDER)\n", folder.c_str());
	static const Input longLines(makeLongLines(1000000, 300, 5));
	static const Input grid(makeGridDiagonals(100, 9));
	static const NewEnds newEnds(makeNewEnds(&longLines, 1000, 0.01, 6));
	static const Input shortCons(makeShortConstraints(100000, 10000, 11));

	// A run of a few microseconds is easily disturbed; on a busy machine the
	// fastest repetition is the one least disturbed.
	auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
	for(const std::pair<std::string, Input>& f: files)
	{
		benchmark::RegisterBenchmark(("Forced/trivane/" + f.first).c_str(), BM_Trivane, &f.second, CIS_IGNORE_DELAUNAY)->UseManualTime()->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
#ifdef HAVE_CGAL
		benchmark::RegisterBenchmark(("Forced/cgal/" + f.first).c_str(), BM_Cgal, &f.second, false)->UseManualTime()->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
#endif
	}
	benchmark::RegisterBenchmark("ForcedLongLines/trivane", BM_Trivane, &longLines, CIS_IGNORE_DELAUNAY)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ForcedLongLines/cgal", BM_Cgal, &longLines, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
	benchmark::RegisterBenchmark("ForcedNewEnds/trivane", BM_TrivaneNewEnds, &newEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ForcedNewEnds/cgal", BM_CgalNewEnds, &newEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
	benchmark::RegisterBenchmark("Conforming/trivane", BM_Trivane, &grid, CIS_KEEP_DELAUNAY)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("Conforming/cgal", BM_Cgal, &grid, true)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
	benchmark::RegisterBenchmark("ConformingMemory/trivane", BM_TrivaneMemory, &grid, CIS_KEEP_DELAUNAY)->Iterations(1)->Unit(benchmark::kMillisecond);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ConformingMemory/cgal", BM_CgalMemory, &grid, true)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
	benchmark::RegisterBenchmark("ConformingShort/trivane", BM_Trivane, &shortCons, CIS_KEEP_DELAUNAY)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ConformingShort/cgal", BM_Cgal, &shortCons, true)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
	benchmark::RegisterBenchmark("ConformingShortMemory/trivane", BM_TrivaneMemory, &shortCons, CIS_KEEP_DELAUNAY)->Iterations(1)->Unit(benchmark::kMillisecond);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ConformingShortMemory/cgal", BM_CgalMemory, &shortCons, true)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
