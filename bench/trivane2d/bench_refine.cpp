// Quality refinement and triangle import timings, trivane2d side by side
// with CGAL's Delaunay_mesher_2 (criteria 0.125, i.e. about 20.7 degrees,
// and the same bound on the longest edge) when that is available.
//
// Refinement: the unit square with three octagonal holes, every boundary a
// constraint, refined at 20.7 degrees with max edge 0.02 .. 0.0025.
// Lakes: generated outlines (tools/make_lake_outline) of 16000 to 128000
// input vertices at UTM coordinates, the water (inside the shore, outside
// the islands) refined at 20.7 degrees with max edge 0.5 % of the box; the
// refinement alone is timed, the vertex counts are reported.
// Import: the triangles of a Delaunay mesh of uniform points (about 32000),
// all of them or with twenty round holes cut out; the ratio of the two is the
// cost of the holes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../tools/constraint_file.h"

#include "Trivane_2D.h"
#include "Segment2.h"
#include "Triangle2.h"
#include "Zone2.h"

#ifdef HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

using namespace ORVEL_TRIVANE2D;

namespace {

const double PI(3.141592653589793);

// Closed polygons: the square counter-clockwise, the holes clockwise.
std::vector<std::vector<std::pair<double, double>>> domain()
{
	std::vector<std::vector<std::pair<double, double>>> v;
	// The square must stay at index 0: BM_Refine_CGAL seeds only polys[1] onward as holes.
	v.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
	// Each row is centre x, centre y and radius of one octagonal hole.
	const double centres[3][3] = {{0.3, 0.3, 0.12}, {0.7, 0.35, 0.1}, {0.45, 0.72, 0.15}};
	for(const auto& c: centres)
	{
		std::vector<std::pair<double, double>> hole;
		// Counting k down from 8 to 1 walks the octagon clockwise in 45 degree steps. The 0.1
		// radian offset turns it, so k = 8 gives the angle 2π + 0.1, the same as 0.1.
		for(int k = 8; k > 0; --k)
		{
			const double a(2 * PI * k / 8 + 0.1);
			hole.emplace_back(c[0] + c[2] * std::cos(a), c[1] + c[2] * std::sin(a));
		}
		v.push_back(hole);
	}
	return v;
}

// Arg is the reciprocal of the longest allowed edge, so Arg 50 gives 0.02 and Arg 400 gives
// 0.0025, the range quoted at the top of the file.
void BM_Refine_Trivane(benchmark::State& state)
{
	const double maxEdge(1.0 / double(state.range(0)));
	size_t numT(0);
	for(auto _: state)
	{
		// Only building the segment list is left out of the timing. Creating the constraint,
		// applying it, making the zone and refining are all timed, as the CGAL case times its
		// whole setup.
		state.PauseTiming();
		Trivane_2D dt(1000);
		std::vector<Segment2> vSeg;
		for(const auto& poly: domain())
		{
			// The index (i + 1) % size joins the last vertex back to the first, so the square
			// gives 4 segments and each octagon 8, 28 in all.
			for(size_t i = 0; i < poly.size(); ++i)
			{
				const auto& a(poly[i]);
				const auto& b(poly[(i + 1) % poly.size()]);
				vSeg.push_back(Segment2(Point2(a.first, a.second), Point2(b.first, b.second)));
			}
		}
		state.ResumeTiming();
		ConstraintGraph2* pG(dt.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, true));
		dt.applyConstraintsAndZones();
		Zone2* pZone(dt.createZone(pG, ZL_INSIDE));
		// 20.7 degrees matches CGAL's 0.125 bound, which is the squared sine of the smallest angle
		// (sin 20.7° ≈ 0.354, squared ≈ 0.125).
		dt.refine(pZone, 20.7, 0.001, maxEdge, true);
		std::vector<Triangle2*> vT;
		pZone->getTriangles(vT);
		// Overwritten on every iteration, so the counter reports the last run's zone size.
		numT = vT.size();
	}
	state.counters["zone_triangles"] = double(numT);
}

#ifdef HAVE_CGAL
typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef CGAL::Delaunay_mesh_vertex_base_2<K> Vb;
typedef CGAL::Delaunay_mesh_face_base_2<K> Fb;
typedef CGAL::Triangulation_data_structure_2<Vb, Fb> Tds;
typedef CGAL::Constrained_Delaunay_triangulation_2<K, Tds> CDT;
typedef CGAL::Delaunay_mesh_size_criteria_2<CDT> Criteria;

void BM_Refine_CGAL(benchmark::State& state)
{
	const double maxEdge(1.0 / double(state.range(0)));
	size_t numT(0);
	const auto polys(domain());
	for(auto _: state)
	{
		CDT cdt;
		for(const auto& poly: polys)
		{
			std::vector<CDT::Vertex_handle> vH;
			for(const auto& p: poly) vH.push_back(cdt.insert(K::Point_2(p.first, p.second)));
			for(size_t i = 0; i < vH.size(); ++i) cdt.insert_constraint(vH[i], vH[(i + 1) % vH.size()]);
		}
		std::vector<K::Point_2> seeds;
		// Starting at h = 1 skips the square. The mean of an octagon's eight vertices is its
		// centre, which lies inside the hole, so each seed marks one hole as not to be meshed.
		for(size_t h = 1; h < polys.size(); ++h)
		{
			double x(0), y(0);
			for(const auto& p: polys[h])
			{
				x += p.first;
				y += p.second;
			}
			seeds.push_back(K::Point_2(x / double(polys[h].size()), y / double(polys[h].size())));
		}
		CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(0.125, maxEdge));
		// Reset before counting, and only faces left in the domain count, so the holes' faces are
		// excluded just as the trivane2d zone excludes them.
		numT = 0;
		for(CDT::Finite_faces_iterator f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
		{
			if(f->is_in_domain()) ++numT;
		}
	}
	state.counters["zone_triangles"] = double(numT);
}
BENCHMARK(BM_Refine_CGAL)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_Refine_Trivane)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// vEdges holds index pairs into vPoints, and maxEdge is derived once from the bounding box.
struct LakeInput
{
	std::vector<std::pair<double, double> > vPoints;
	std::vector<std::pair<int, int> > vEdges;
	double maxEdge;
};

const LakeInput& lakeInput(int64_t n)
{
	// The cache holds one entry per n, so each file is read once across all runs and repetitions.
	// cache[n] inserts an empty entry, and an empty vPoints means the file is still unread.
	static std::map<int64_t, LakeInput> cache;
	LakeInput& in(cache[n]);
	if(in.vPoints.empty())
	{
		constraint_file::read(std::string(TRIVANE_LAKE_DIR) + "/lake_" + std::to_string(n) + ".txt", in.vPoints, in.vEdges);
		double x0(HUGE_VAL), x1(-HUGE_VAL), y0(HUGE_VAL), y1(-HUGE_VAL);
		for(const auto& p: in.vPoints)
		{
			x0 = std::min(x0, p.first);
			x1 = std::max(x1, p.first);
			y0 = std::min(y0, p.second);
			y1 = std::max(y1, p.second);
		}
		// Half a percent of the longer box side: a box 20000 units wide gives a longest edge of
		// 100.
		in.maxEdge = 0.005 * std::max(x1 - x0, y1 - y0);
	}
	return in;
}

void BM_RefineLake_Trivane(benchmark::State& state)
{
	const LakeInput& in(lakeInput(state.range(0)));
	if(in.vPoints.empty())
	{
		state.SkipWithError("lake file missing");
		return;
	}
	size_t numV(0);
	for(auto _: state)
	{
		// Insertion, constraints and zone creation are paused, so only refine is timed.
		state.PauseTiming();
		Trivane_2D dt(1000);
		std::vector<Point2> vP;
		for(const auto& p: in.vPoints) vP.push_back(Point2(p.first, p.second));
		dt.insert(vP);
		std::vector<Segment2> vSeg;
		// Segments take their ends from the same Point2 values that were inserted, found by the
		// edge's indices.
		for(const auto& e: in.vEdges) vSeg.push_back(Segment2(vP[size_t(e.first)], vP[size_t(e.second)]));
		ConstraintGraph2* pG(dt.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, true));
		dt.applyConstraintsAndZones();
		Zone2* pZone(dt.createZone(pG, ZL_INSIDE));
		state.ResumeTiming();
		dt.refine(pZone, 20.7, 0.001, in.maxEdge, true);
		// Paused so that counting the vertices is not timed.
		state.PauseTiming();
		numV = dt.numberOfPoints();
		state.ResumeTiming();
	}
	state.counters["vertices"] = double(numV);
}

#ifdef HAVE_CGAL
void BM_RefineLake_CGAL(benchmark::State& state)
{
	const LakeInput& in(lakeInput(state.range(0)));
	if(in.vPoints.empty())
	{
		state.SkipWithError("lake file missing");
		return;
	}
	size_t numV(0);
	for(auto _: state)
	{
		state.PauseTiming();
		CDT cdt;
		std::vector<CDT::Vertex_handle> vH;
		for(const auto& p: in.vPoints) vH.push_back(cdt.insert(K::Point_2(p.first, p.second)));
		for(const auto& e: in.vEdges) cdt.insert_constraint(vH[size_t(e.first)], vH[size_t(e.second)]);
		// The water: faces an odd number of constraints away from the
		// infinite face.
		for(CDT::All_faces_iterator f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->set_in_domain(false);
		std::map<CDT::Face_handle, int> level;
		std::vector<std::pair<CDT::Face_handle, int> > vBorder{{cdt.infinite_face(), 0}};
		while(!vBorder.empty())
		{
			const std::pair<CDT::Face_handle, int> start(vBorder.back());
			vBorder.pop_back();
			if(level.count(start.first) != 0) continue;
			std::vector<CDT::Face_handle> vStack{start.first};
			level[start.first] = start.second;
			while(!vStack.empty())
			{
				CDT::Face_handle f(vStack.back());
				vStack.pop_back();
				for(int i = 0; i < 3; ++i)
				{
					CDT::Face_handle n(f->neighbor(i));
					if(level.count(n) != 0) continue;
					if(cdt.is_constrained(CDT::Edge(f, i)))
					{
						vBorder.push_back(std::make_pair(n, start.second + 1));
						continue;
					}
					level[n] = start.second;
					vStack.push_back(n);
				}
			}
		}
		// Odd levels are water. The area inside the shore is level 1 and is meshed, while an
		// island inside it is level 2 and is not.
		for(const auto& fl: level) fl.first->set_in_domain(fl.second % 2 == 1);
		state.ResumeTiming();
		// Only this refinement is timed, matching the trivane2d lake case.
		CGAL::refine_Delaunay_mesh_2(cdt, Criteria(0.125, in.maxEdge), true);
		state.PauseTiming();
		numV = cdt.number_of_vertices();
		state.ResumeTiming();
	}
	state.counters["vertices"] = double(numV);
}
BENCHMARK(BM_RefineLake_CGAL)->Arg(16000)->Arg(32000)->Arg(64000)->Arg(128000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_RefineLake_Trivane)->Arg(16000)->Arg(32000)->Arg(64000)->Arg(128000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The corners of the triangles of a Delaunay mesh of n uniform points,
// without those whose centroid lies in one of twenty discs when bHoles.
std::vector<Point2> importInput(size_t n, bool bHoles)
{
	// The fixed seed makes every call build the same mesh.
	std::mt19937_64 rng(7);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	std::vector<Point2> vP;
	for(size_t i = 0; i < n; ++i) vP.push_back(Point2(u(rng), u(rng)));
	Trivane_2D src(static_cast<unsigned>(n));
	src.insert(vP);
	std::vector<Triangle2*> vT;
	src.getTrianglePointers(vT);
	std::vector<std::pair<double, double>> discs;
	// The discs are drawn whether or not bHoles is set, so both variants draw the same random
	// numbers and differ only in the triangles removed. Centres lie in [0.1, 0.9], so a disc of
	// radius 0.04 stays inside the unit square.
	for(int k = 0; k < 20; ++k) discs.emplace_back(0.1 + 0.8 * u(rng), 0.1 + 0.8 * u(rng));
	std::vector<Point2> vCorners;
	for(Triangle2* pT: vT)
	{
		const double cx((pT->getCorner(0)->x() + pT->getCorner(1)->x() + pT->getCorner(2)->x()) / 3.0);
		const double cy((pT->getCorner(0)->y() + pT->getCorner(1)->y() + pT->getCorner(2)->y()) / 3.0);
		bool bInHole(false);
		// A triangle belongs to a hole when its centroid lies within 0.04 of any disc centre.
		for(const auto& d: discs) bInHole = bInHole || std::hypot(cx - d.first, cy - d.second) < 0.04;
		if(bHoles && bInHole) continue;
		for(int i = 0; i < 3; ++i) vCorners.push_back(Point2(pT->getCorner(i)->x(), pT->getCorner(i)->y()));
	}
	return vCorners;
}

void BM_Import_Trivane(benchmark::State& state)
{
	const bool bHoles(state.range(1) != 0);
	const std::vector<Point2> vCorners(importInput(size_t(state.range(0)), bHoles));
	for(auto _: state)
	{
		state.PauseTiming();
		// A fresh copy for each import is made outside the timing, so every import starts from the
		// same corners.
		std::vector<Point2> v(vCorners);
		state.ResumeTiming();
		// Constructing the triangulation is timed together with the import.
		Trivane_2D dt(1000);
		Zone2* pZone(dt.importTriangles(v, false, false));
		benchmark::DoNotOptimize(pZone);
		if(pZone == NULL) state.SkipWithError("import failed");
	}
	state.counters["triangles"] = double(vCorners.size() / 3);
}
// The second argument selects the holes. With 16000 points the full mesh has about 32000
// triangles, and the ratio of the two timings is the cost of the holes.
BENCHMARK(BM_Import_Trivane)->Args({16000, 0})->Args({16000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
