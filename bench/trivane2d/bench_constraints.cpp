// Constraint insertion timings, trivane2d side by side with CGAL's
// Constrained_Delaunay_triangulation_2 (exact predicates, inexact
// constructions) and make_conforming_Delaunay_2 when that is available.
//
// Each iteration triangulates the points (not timed), then times the
// constraint phase alone: trivane2d's createConstraint + applyConstraintsAndZones,
// CGAL's insert_constraint per segment (and make_conforming_Delaunay_2 for
// the conforming case).
//
// Every run reports the vertices after insertion (points_after) and the
// Steiner points it added (steiner).
//
// Inputs:
//  - Forced/<file> and Conforming/<file>: every constraint file (".txt":
//    vertex count, edge count, the vertices, the edges as index pairs;
//    ".bin": an input of the raw-constraint fuzz target) in the data
//    folder, given by --data=FOLDER, else the environment variable
//    TRIVANE_CONSTRAINT_DATA, else the repository's tests/data/constraints;
//    a CGAL run that stops on a failed assertion is reported as an error;
//  - ForcedLongLines: 1e6 uniform points and 300 segments between points at
//    least 0.5 apart (crossing each other);
//  - ForcedNewEnds: the same 1e6 points and 1000 segments of length 0.01
//    whose end points are no vertices yet (each library inserts them);
//  - Conforming: a jittered 100 x 100 grid (10 000 points) and one diagonal
//    per cell in a random direction plus the 199 edges of the outer rows
//    (10 000 constraints, none crossing); the heap held by the finished
//    triangulation is measured in a forked child for both libraries;
//  - ConformingShort: 1e5 uniform points and 1e4 constraints between points
//    0.005 to 0.015 apart, none crossing (time and heap as above);
//  - ConformingLarge and ForcedLarge: the contour map that tools/
//    make_contour_map writes into the build tree (about 630 000 vertices on
//    polylines that run close together and end on a cliff line and on the
//    sheet's border, often at small angles), given by --large=FILE, else
//    the file named at build time; the memory runs report the heap held at
//    the end (heap_MB) and the peak resident growth of the run (peak_MB).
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
#include <functional>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "quiet_stdout.h"
#include "constraint_inputs.h"

#ifdef HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_conformer_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

using namespace ORVEL_TRIVANE2D;
using namespace bench_inputs;

namespace {

typedef std::chrono::steady_clock Clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
	return std::chrono::duration<double>(b - a).count();
}

// ------------------------------------------------------------ memory

// Resident set size (VmRSS) or its peak (VmHWM) of this process, in bytes.
double residentBytes(const char* field)
{
	std::FILE* f(std::fopen("/proc/self/status", "r"));
	if(f == NULL) return -1;
	char line[256];
	double kB(-1);
	const size_t n(std::strlen(field));
	while(std::fgets(line, sizeof(line), f) != NULL)
	{
		if(std::strncmp(line, field, n) == 0 && line[n] == ':') kB = std::atof(line + n + 1);
	}
	std::fclose(f);
	return kB * 1024.0;
}

struct ChildMemory
{
	double heapBytes; // held at the end
	double peakBytes; // peak resident growth during the run, -1 if unknown
};

// Runs 'build' in a child process and returns the heap it holds at its end
// (the triangulation with its constraints, before deletion) and the peak
// growth of its resident set. A child keeps the parent's earlier
// allocations out of both figures; the free memory it inherits is returned
// to the system first so that reusing it does not hide growth.
template<class F>
ChildMemory childMemory(F build)
{
	ChildMemory result = {-1, -1};
	int fd[2];
	if(pipe(fd) != 0) return result;
	const pid_t pid(fork());
	if(pid == 0)
	{
		close(fd[0]);
		// Large blocks from their own mappings, whatever the parent freed
		// before (which moves glibc's threshold): a freed block leaves the
		// resident set at once, and the peak does not depend on the runs
		// before.
		mallopt(M_MMAP_THRESHOLD, 128 * 1024);
		malloc_trim(0);
		// The high-water mark starts at the resident set inherited at the
		// fork; it is reset to the set after the trim.
		const int fdRefs(open("/proc/self/clear_refs", O_WRONLY));
		const bool bPeakReset(fdRefs >= 0 && write(fdRefs, "5", 1) == 1);
		if(fdRefs >= 0) close(fdRefs);
		const double rssBefore(residentBytes("VmRSS"));
		const struct mallinfo2 before(mallinfo2());
		ChildMemory mem = {0, 0};
		build([&]() {
			const struct mallinfo2 now(mallinfo2());
			mem.heapBytes = double(now.uordblks + now.hblkhd) - double(before.uordblks + before.hblkhd);
			mem.peakBytes = bPeakReset ? residentBytes("VmHWM") - rssBefore : -1;
		});
		if(write(fd[1], &mem, sizeof(mem)) != sizeof(mem)) _exit(1);
		_exit(0);
	}
	close(fd[1]);
	if(read(fd[0], &result, sizeof(result)) != sizeof(result)) result.heapBytes = result.peakBytes = -1;
	close(fd[0]);
	int status(0);
	waitpid(pid, &status, 0);
	return result;
}

void reportMemory(benchmark::State& state, const ChildMemory& mem)
{
	state.counters["heap_MB"] = mem.heapBytes / 1048576.0;
	state.counters["peak_MB"] = mem.peakBytes / 1048576.0;
}

void reportPoints(benchmark::State& state, size_t numBefore, size_t numAfter)
{
	state.counters["points_after"] = double(numAfter);
	state.counters["steiner"] = double(numAfter) - double(numBefore);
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
	run.segs.reserve(in.edges.size());
	for(const std::pair<int, int>& e: in.edges) run.segs.push_back(Segment2(pts[e.first], pts[e.second]));
	return run;
}

void trivaneConstrain(TrivaneRun& run, ConstraintInsertionStrategy cis)
{
	run.dt->createConstraint(run.segs, cis, false);
	run.dt->applyConstraintsAndZones();
}

// Times the constraint phase of the runs that setUp makes (not timed).
template<class SetUp>
void timeTrivane(benchmark::State& state, SetUp setUp, ConstraintInsertionStrategy cis)
{
	size_t numBefore(0), numPoints(0);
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
		numBefore = run.dt->numberOfPoints();
		const Clock::time_point t0(Clock::now());
		trivaneConstrain(run, cis);
		const Clock::time_point t1(Clock::now());
		numPoints = run.dt->numberOfPoints();
		delete run.dt;
		state.SetIterationTime(seconds(t0, t1));
	}
	reportPoints(state, numBefore, numPoints);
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
	ChildMemory mem = {0, 0};
	for(auto _: state)
	{
		mem = childMemory([&](const std::function<void()>& measure) {
			QuietStdout quiet;
			TrivaneRun run(trivaneSetUp(*in));
			// The input segments are the benchmark's, like CGAL's index
			// pairs: a caller lets them go once they are handed over, and
			// only the triangulation counts.
			run.dt->createConstraint(run.segs, cis, false);
			std::vector<Segment2>().swap(run.segs);
			run.dt->applyConstraintsAndZones();
			measure();
			delete run.dt;
		});
	}
	reportMemory(state, mem);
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
	size_t numBefore(0), numPoints(0);
	for(auto _: state)
	{
		CgalRun run(cgalSetUp(*in));
		numBefore = run.cdt->number_of_vertices();
		const Clock::time_point t0(Clock::now());
		try
		{
			cgalConstrain(run, *in, bConforming);
		}
		catch(const CGAL::Failure_exception& e)
		{
			delete run.cdt;
			state.SkipWithError((std::string("CGAL stopped: ") + e.what()).c_str());
			return;
		}
		const Clock::time_point t1(Clock::now());
		numPoints = run.cdt->number_of_vertices();
		delete run.cdt;
		state.SetIterationTime(seconds(t0, t1));
	}
	reportPoints(state, numBefore, numPoints);
}

void BM_CgalNewEnds(benchmark::State& state, const NewEnds* ne)
{
	size_t numBefore(0), numPoints(0);
	for(auto _: state)
	{
		CgalRun run(cgalSetUp(*ne->pPoints));
		numBefore = run.cdt->number_of_vertices();
		const Clock::time_point t0(Clock::now());
		for(const auto& s: ne->segs) run.cdt->insert_constraint(K::Point_2(s.first.first, s.first.second), K::Point_2(s.second.first, s.second.second));
		const Clock::time_point t1(Clock::now());
		numPoints = run.cdt->number_of_vertices();
		delete run.cdt;
		state.SetIterationTime(seconds(t0, t1));
	}
	reportPoints(state, numBefore, numPoints);
}

void BM_CgalMemory(benchmark::State& state, const Input* in, bool bConforming)
{
	ChildMemory mem = {0, 0};
	for(auto _: state)
	{
		mem = childMemory([&](const std::function<void()>& measure) {
			CgalRun run(cgalSetUp(*in));
			cgalConstrain(run, *in, bConforming);
			measure();
			delete run.cdt;
		});
	}
	reportMemory(state, mem);
}
#endif

// The value of the option "--NAME=VALUE" (removed from the arguments), or
// "" without it.
std::string takeOption(int& argc, char** argv, const std::string& name)
{
	const std::string prefix("--" + name + "=");
	for(int i = 1; i < argc; ++i)
	{
		if(std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
		const std::string value(argv[i] + prefix.size());
		for(int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
		--argc;
		return value;
	}
	return std::string();
}

std::string dataFolder(int& argc, char** argv)
{
	std::string folder(takeOption(argc, argv, "data"));
	if(folder.empty() && std::getenv("TRIVANE_CONSTRAINT_DATA") != NULL) folder = std::getenv("TRIVANE_CONSTRAINT_DATA");
#ifdef TRIVANE_CONSTRAINT_DIR
	if(folder.empty()) folder = TRIVANE_CONSTRAINT_DIR;
#endif
	return folder;
}

std::string largeFile(int& argc, char** argv)
{
	std::string path(takeOption(argc, argv, "large"));
#ifdef TRIVANE_CONTOUR_MAP
	if(path.empty()) path = TRIVANE_CONTOUR_MAP;
#endif
	return path;
}

std::vector<std::string> constraintFiles(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir(opendir(folder.c_str()));
	if(dir == NULL) return names;
	while(dirent* ent = readdir(dir))
	{
		const std::string name(ent->d_name);
		if(name.size() > 4 && (name.compare(name.size() - 4, 4, ".txt") == 0 || name.compare(name.size() - 4, 4, ".bin") == 0)) names.push_back(name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

typedef benchmark::internal::Benchmark Bench;

// Registers the constraint phase of both libraries on one input, named
// prefix/trivane<suffix> and prefix/cgal<suffix>; 'tune' sets each one's
// unit and counts.
template<class Tune>
void registerTimes(const std::string& prefix, const std::string& suffix, const Input* in, ConstraintInsertionStrategy cis, Tune tune)
{
	tune(benchmark::RegisterBenchmark((prefix + "/trivane" + suffix).c_str(), BM_Trivane, in, cis)->UseManualTime());
#ifdef HAVE_CGAL
	tune(benchmark::RegisterBenchmark((prefix + "/cgal" + suffix).c_str(), BM_Cgal, in, cis == CIS_KEEP_DELAUNAY)->UseManualTime());
#endif
}

// The heap held after the constraint phase, and the run's peak, for both
// libraries (one child process each).
void registerMemory(const std::string& prefix, const Input* in, ConstraintInsertionStrategy cis)
{
	benchmark::RegisterBenchmark((prefix + "/trivane").c_str(), BM_TrivaneMemory, in, cis)->Iterations(1)->Unit(benchmark::kMillisecond);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark((prefix + "/cgal").c_str(), BM_CgalMemory, in, cis == CIS_KEEP_DELAUNAY)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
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
		const bool bRaw(name.compare(name.size() - 4, 4, ".bin") == 0);
		const bool bRead(bRaw ? readRawConstraintFile(folder + "/" + name, in) : readConstraintFile(folder + "/" + name, in));
		if(bRead && !in.edges.empty()) files.emplace_back(name, in);
	}
	if(files.empty()) std::fprintf(stderr, "no constraint files in %s (give --data=FOLDER)\n", folder.c_str());
	static const Input longLines(makeLongLines(1000000, 300, 5));
	static const Input grid(makeGridDiagonals(100, 9));
	static const NewEnds newEnds(makeNewEnds(&longLines, 1000, 0.01, 6));
	static const Input shortCons(makeShortConstraints(100000, 10000, 11));
	const std::string largePath(largeFile(argc, argv));
	static Input largeMap;
	if(largePath.empty() || !readConstraintFile(largePath, largeMap)) std::fprintf(stderr, "no large constraint file%s%s (give --large=FILE)\n", largePath.empty() ? "" : " ", largePath.c_str());

	// A run of a few microseconds, or a single long one, is easily
	// disturbed; on a busy machine the fastest repetition is the one least
	// disturbed.
	auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
	auto small = [&fastest](Bench* b) { b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest); };
	auto large = [](Bench* b) { b->Unit(benchmark::kMillisecond); };
	auto fiveTimes = [](Bench* b) { b->Unit(benchmark::kMillisecond)->Iterations(5); };
	auto once = [&fastest](Bench* b) { b->Unit(benchmark::kMillisecond)->Iterations(1)->ComputeStatistics("min", fastest); };
	for(const std::pair<std::string, Input>& f: files) registerTimes("Forced", "/" + f.first, &f.second, CIS_IGNORE_DELAUNAY, small);
	for(const std::pair<std::string, Input>& f: files) registerTimes("Conforming", "/" + f.first, &f.second, CIS_KEEP_DELAUNAY, small);
	registerTimes("ForcedLongLines", "", &longLines, CIS_IGNORE_DELAUNAY, fiveTimes);
	benchmark::RegisterBenchmark("ForcedNewEnds/trivane", BM_TrivaneNewEnds, &newEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#ifdef HAVE_CGAL
	benchmark::RegisterBenchmark("ForcedNewEnds/cgal", BM_CgalNewEnds, &newEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
	registerTimes("Conforming", "", &grid, CIS_KEEP_DELAUNAY, large);
	registerMemory("ConformingMemory", &grid, CIS_KEEP_DELAUNAY);
	registerTimes("ConformingShort", "", &shortCons, CIS_KEEP_DELAUNAY, large);
	registerMemory("ConformingShortMemory", &shortCons, CIS_KEEP_DELAUNAY);
	if(!largeMap.edges.empty())
	{
		registerTimes("ForcedLarge", "", &largeMap, CIS_IGNORE_DELAUNAY, once);
		registerTimes("ConformingLarge", "", &largeMap, CIS_KEEP_DELAUNAY, once);
		registerMemory("ConformingLargeMemory", &largeMap, CIS_KEEP_DELAUNAY);
	}

	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
