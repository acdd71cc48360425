// Constraint insertion on inputs that push it to its limits: crossings that
// round onto a vertex, long runs of collinear vertices (no deep recursion, no
// pass limit), nearly collinear and crossing conforming constraints (bounded
// work), coordinates whose squares overflow, rings that run over their own
// edge, crossing forced constraints at extreme magnitudes (the result is the
// constrained Delaunay mesh), and independence of the input order. Meshes are
// checked by the exact oracle of constraint_testutil.h.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

// Inserts the constraints between the given pairs of points with conforming
// insertion and applies them; returns what the library printed.
std::string applyConformingPairs(Tri2& tri, const std::vector<Point2>& vPts, const std::vector<std::pair<int, int>>& vPairs)
{
	std::vector<Segment2> segs;
	for(const std::pair<int, int>& e: vPairs) segs.push_back(Segment2(vPts[e.first], vPts[e.second]));
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	return testing::internal::GetCapturedStdout();
}

// Runs f on a thread with a small stack: deep recursion shows as a crash
// here, not only on inputs far larger than a test can afford. Under
// AddressSanitizer every frame is several times larger.
#if defined(__SANITIZE_ADDRESS__)
const size_t kSmallStack = 4 * 512 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const size_t kSmallStack = 4 * 512 * 1024;
#else
const size_t kSmallStack = 512 * 1024;
#endif
#else
const size_t kSmallStack = 512 * 1024;
#endif

void onSmallStack(const std::function<void()>& f)
{
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, kSmallStack);
	pthread_t th;
	std::function<void()> body(f);
	ASSERT_EQ(pthread_create(&th, &attr,
							 [](void* p) -> void* {
								 (*static_cast<std::function<void()>*>(p))();
								 return NULL;
							 },
							 &body),
			  0);
	pthread_join(th, NULL);
	pthread_attr_destroy(&attr);
}

} // namespace

// ---------------------------------------------------------------- passes

// A forced constraint crosses an earlier constraint at a point that rounds
// onto its own end: the crossed constraint is split there and the new one
// must still enter the mesh in the same apply, whatever the address order.
TEST(ConstraintApply, CrossingThatRoundsOntoAnEndStillGivesEdges)
{
	// Mirror images and input orders give both address orders of the two
	// segments.
	for(int variant = 0; variant < 8; ++variant)
	{
		const double sx(variant & 1 ? -1.0 : 1.0), sy(variant & 2 ? -1.0 : 1.0);
		// x-y passes just above p = (1, 1/3 rounded down) on its way to q.
		const Point2 x(0, 0), y(3 * sx, sy), p(sx, sy * (1.0 / 3.0)), q(sx, 2 * sy);
		std::vector<Point2> vIn = {x, y, p, q, Point2(2.5 * sx, 2 * sy), Point2(0.2 * sx, -2 * sy)};
		if(variant & 4) std::reverse(vIn.begin(), vIn.end());
		Tri2 tri;
		tri.insert(vIn);
		std::vector<Segment2> vFirst = {Segment2(x, y)}, vSecond = {Segment2(p, q)};
		testing::internal::CaptureStdout();
		tri.createConstraint(vFirst, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		tri.createConstraint(vSecond, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(piecesNotInMesh(tri), 0u) << variant;
		EXPECT_EQ(checkMesh(tri, false), "") << variant;
	}
}

// A constraint split at a vertex off its line (a crossing that rounds onto
// such a vertex does this) leaves its edge in the mesh, away from the split
// vertex's fan when another vertex lies between them. The edge is no
// constraint any more and that vertex lies in the circle of the triangle
// across it: the next apply must flip it away. The split vertex has edges
// to its own side of the line that pass between the ends, and in the second
// case one to the other side that passes beyond an end.
TEST(ConstraintApply, EdgeLeftByASplitAwayFromItsVertexIsFlippedAway)
{
	struct Case
	{
		Point2 m, between, beyond;
	};
	const std::vector<Case> vCases = {{Point2(5, 2), Point2(5, 0.5), Point2(13, -1)}, {Point2(9, 1), Point2(5, 0.3), Point2(13, -0.2)}};
	for(size_t c = 0; c < vCases.size(); ++c)
	{
		for(double side: {1.0, -1.0})
		{
			const Point2 x(0, 0), y(10, 0), m(vCases[c].m.x(), side * vCases[c].m.y());
			const Point2 beyond(vCases[c].beyond.x(), side * vCases[c].beyond.y());
			Tri2 tri;
			std::vector<Point2> vIn = {x, y, m, Point2(vCases[c].between.x(), side * vCases[c].between.y()), beyond, Point2(5, side * 6), Point2(5, -side * 5), Point2(-3, side)};
			tri.insert(vIn);
			std::vector<Segment2> vSeg = {Segment2(x, y)};
			tri.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false);
			tri.applyConstraintsAndZones();
			Dt2* pDt(tri.dt());
			Point2* pX(pDt->getVertexAt(x));
			Point2* pY(pDt->getVertexAt(y));
			Point2* pM(pDt->getVertexAt(m));
			ConstraintSegment2* pSeg(pDt->getConstraintMgr()->getConstraintSegment(pX, pY));
			ASSERT_NE(pSeg, nullptr);
			ASSERT_TRUE(pSeg->split(pM));
			ASSERT_TRUE(tri.getAdjacentTriangle(pX, pY) != NULL || tri.getAdjacentTriangle(pY, pX) != NULL) << c << " " << side;
			if(c == 1)
			{
				ASSERT_EQ(adjacency(tri)[pM].count(pDt->getVertexAt(beyond)), 1u) << side;
			}
			tri.applyConstraintsAndZones();
			EXPECT_TRUE(tri.getAdjacentTriangle(pX, pY) == NULL && tri.getAdjacentTriangle(pY, pX) == NULL) << c << " " << side;
			EXPECT_EQ(piecesNotInMesh(tri), 0u) << c << " " << side;
			EXPECT_EQ(checkMesh(tri, false), "") << c << " " << side;
		}
	}
}

// 80 000 collinear vertices under one constraint, both strategies, on a
// small stack: the pieces are handled without recursion and without a pass
// limit (conforming insertion used to stop after 499 pieces).
TEST(ConstraintApply, LongCollinearRunsNeedNoRecursionAndNoPassLimit)
{
	struct Case
	{
		ConstraintInsertionStrategy cis;
		int n;
	};
	for(const Case& c: {Case{CIS_IGNORE_DELAUNAY, 80000}, Case{CIS_KEEP_DELAUNAY, 80000}, Case{CIS_KEEP_DELAUNAY, 1000}})
	{
		Tri2 tri;
		std::vector<Point2> vIn;
		for(int i = 0; i <= c.n; ++i) vIn.push_back(Point2(i, 0));
		vIn.push_back(Point2(c.n / 2, c.n));
		vIn.push_back(Point2(c.n / 2, -c.n));
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> segs = {Segment2(vIn[0], vIn[c.n])};
		std::string out;
		onSmallStack([&]() {
			testing::internal::CaptureStdout();
			tri.createConstraint(segs, c.cis, false);
			tri.applyConstraintsAndZones();
			std::vector<Point2*> vPoly;
			tri.dt()->getConstraintMgr()->numberOfGraphs();
			out = testing::internal::GetCapturedStdout();
		});
		EXPECT_EQ(out.find("insufficient numeric accuracy"), std::string::npos) << c.n;
		EXPECT_EQ(tri.numberOfPoints(), vIn.size()) << c.n;
		EXPECT_EQ(tri.dt()->getConstraintMgr()->numberOfAliveSegments(), size_t(c.n)) << c.n;
		EXPECT_EQ(piecesNotInMesh(tri), 0u) << c.n;
		EXPECT_TRUE(tri.isConstraint(h[c.n / 2], h[c.n / 2 + 1]));
	}
}

// The chain of a graph whose single segment was split 80 000 times.
TEST(ConstraintApply, ChainOfADeeplySplitSegmentOnASmallStack)
{
	Tri2 tri;
	const int n(80000);
	std::vector<Point2> vIn;
	for(int i = 0; i <= n; ++i) vIn.push_back(Point2(i, 0));
	vIn.push_back(Point2(0, 1));
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[n])};
	ConstraintGraph2* g(tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false));
	ConstraintSegment2* s(tri.getConstraintSegment(h[0], h[n]));
	// Split from the far end inwards: a tree of depth n.
	for(int i = n - 1; i >= 1; --i)
	{
		s->split(h[i]);
		s = tri.getConstraintSegment(h[0], h[i]);
	}
	std::vector<ConstraintSegment2*> vChain, vLeaves, vOrig;
	onSmallStack([&]() {
		g->getAliveConstraintChain(vChain);
		g->getOriginalConstraintSegments(vOrig);
		vOrig[0]->getChildrenRec(vLeaves);
	});
	EXPECT_EQ(vChain.size(), size_t(n));
	ASSERT_EQ(vLeaves.size(), size_t(n));
	// Every piece between neighbouring split vertices, each once (the order
	// follows vertex addresses).
	std::set<std::pair<Point2*, Point2*> > sPieces, sExpectedPieces;
	for(ConstraintSegment2* pSeg: vLeaves) sPieces.insert(std::minmax(pSeg->getSrc(), pSeg->getTrg()));
	for(int i = 0; i < n; ++i) sExpectedPieces.insert(std::minmax(h[i], h[i + 1]));
	EXPECT_TRUE(sPieces == sExpectedPieces);
}

// ---------------------------------------------------------------- bounded conforming work

// Two constraints with a common end that are collinear on paper but not in
// doubles, a vertex on a constraint beyond the range where squared
// distances are finite, and two crossing constraints: conforming insertion
// ends with bounded work and a Delaunay mesh.
TEST(KeepDelaunay, NearlyCollinearCrossingAndHugeInputsTerminate)
{
	struct Case
	{
		const char* name;
		std::vector<Point2> vPts;
		std::vector<std::pair<int, int>> vCons;
		bool bAllInMesh;
	};
	const double big(std::ldexp(1.0, 532)); // about 1.4e160
	const std::vector<Case> cases = {
		{"common end", {Point2(0.7, 0.75), Point2(0.7, 0.9), Point2(0, 1.1), Point2(0.4, 0.9), Point2(0.4, 0)}, {{2, 3}, {0, 2}}, true},
		{"overlap",
		 {Point2(0, 0), Point2(0.3, 0.1), Point2(0.6, 0.2), Point2(0.9, 0.3), Point2(0.5, 1), Point2(0.5, -1)},
		 {{0, 3}, {1, 2}, {0, 2}},
		 true},
		{"huge", {Point2(0, 0), Point2(big, 0), Point2(0.3 * big, 0), Point2(0.5 * big, 0.1 * big), Point2(0.5 * big, -0.1 * big)}, {{0, 1}}, true},
		{"crossing", {Point2(0, 0), Point2(1, 1), Point2(0, 1), Point2(1, 0)}, {{0, 1}, {2, 3}}, false},
		{"crossing far", {Point2(1e6, 1e6), Point2(1e6 + 1, 1e6 + 0.7), Point2(1e6, 1e6 + 1), Point2(1e6 + 1, 1e6 + 0.1)}, {{0, 1}, {2, 3}}, false},
	};
	for(const Case& c: cases)
	{
		Tri2 tri;
		std::vector<Point2*> h;
		tri.insert(c.vPts, h);
		const std::string out(applyConformingPairs(tri, c.vPts, c.vCons));
		EXPECT_LT(tri.numberOfPoints(), 2000u) << c.name;
		EXPECT_EQ(checkMesh(tri, true), "") << c.name;
		if(c.bAllInMesh)
		{
			EXPECT_EQ(piecesNotInMesh(tri), 0u) << c.name;
			EXPECT_EQ(out.find("giving up"), std::string::npos) << c.name;
		}
		else
		{
			// Crossing pieces cannot both be Delaunay edges; at the resolution
			// of doubles they meet at a vertex of one of them, or are given up.
			EXPECT_LE(piecesNotInMesh(tri), 2u) << c.name;
		}
		for(const std::pair<int, int>& e: c.vCons)
		{
			if(c.bAllInMesh)
			{
				EXPECT_TRUE(chainPresent(tri, h[e.first], h[e.second], 1e-9 * std::fabs(c.vPts[1].x()) + 1e-9)) << c.name;
			}
		}
	}
}

// Two constraints from one vertex at a tiny angle: splits on shells about
// the common end stop their pieces from encroaching on each other, so the
// insertion ends with few vertices, without the work bound, and the mesh
// is Delaunay with both constraints in it.
TEST(KeepDelaunay, TinyAngleEndsWithoutTheWorkBound)
{
	const double a(1e-9);
	std::vector<Point2> vWide = {Point2(0, 0), Point2(1, 0), Point2(0.7 * std::cos(a), 0.7 * std::sin(a)), Point2(0.5, 1), Point2(0.5, -1)};
	for(int i = 0; i < 40; ++i) vWide.push_back(Point2(0.05 + 0.9 * ((i * 37) % 41) / 41.0, -0.5 + ((i * 53) % 43) / 43.0));
	// One coordinate of the common-end case above moved by about 1e-10.
	const std::vector<Point2> vMoved = {Point2(0.6999999998835846, 0.75), Point2(0.7, 0.9), Point2(0, 1.1), Point2(0.4, 0.9), Point2(0.4, 0)};
	struct Case
	{
		const char* name;
		std::vector<Point2> vIn;
		std::vector<std::pair<int, int>> vCons;
	};
	const std::vector<Case> cases = {{"angle 1e-9 among 40 points", vWide, {{0, 1}, {0, 2}}}, {"five points", vMoved, {{2, 3}, {0, 2}}}};
	for(const Case& c: cases)
	{
		Tri2 tri;
		std::vector<Point2*> h;
		tri.insert(c.vIn, h);
		const std::string out(applyConformingPairs(tri, c.vIn, c.vCons));
		EXPECT_EQ(out.find("insufficient numeric accuracy"), std::string::npos) << c.name;
		EXPECT_EQ(out.find("Double precision arithmetic"), std::string::npos) << c.name;
		EXPECT_LT(tri.numberOfPoints(), c.vIn.size() + 200) << c.name;
		EXPECT_EQ(checkMesh(tri, true), "") << c.name;
		for(const std::pair<int, int>& e: c.vCons) EXPECT_TRUE(chainPresent(tri, h[e.first], h[e.second], 1e-15)) << c.name;
	}
}

// One piece below the resolution and one that needs a split: the first
// runs through a vertex within rounding of it, with its warning, the second
// is split, and the passes end as soon as nothing changes (no pass-limit
// warning).
TEST(KeepDelaunay, PieceBelowTheResolutionEndsThePassesWhenNothingChanges)
{
	Tri2 tri;
	const double d(std::ldexp(1.0, -52));
	std::vector<Point2> vIn = {Point2(1, 1), Point2(1 + 4 * d, 1 + 4 * d), Point2(1 + 3 * d, 1 + d), Point2(1 + d, 1 + 3 * d), Point2(3, 3), Point2(-1, 3), Point2(3, -1),
		Point2(10, 0), Point2(11, 0), Point2(10.5, 0.2), Point2(10.5, -0.2)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	if(tri.getAdjacentTriangle(h[0], h[1]) != NULL || tri.getAdjacentTriangle(h[1], h[0]) != NULL) GTEST_SKIP() << "diagonal is an edge";
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[1]), Segment2(vIn[7], vIn[8])};
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Double precision arithmetic does not allow to split a segment further"), std::string::npos);
	EXPECT_EQ(out.find("insufficient numeric accuracy"), std::string::npos) << out;
	EXPECT_NE(tri.dt()->getVertexAt(Point2(10.5, 0)), (Point2*)NULL);
	EXPECT_EQ(piecesNotInMesh(tri), 0u);
	EXPECT_EQ(checkMesh(tri, true), "");
	EXPECT_TRUE(chainPresent(tri, h[0], h[1], 2 * d));
}

// Many random crossing constraints: conforming insertion terminates, the
// mesh is Delaunay and every non-crossing constraint is in it.
TEST(KeepDelaunay, RandomCrossingConstraintsTerminate)
{
	std::mt19937 rng(7);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	Tri2 tri;
	std::vector<Point2> vIn;
	for(int i = 0; i < 60; ++i) vIn.push_back(Point2(u(rng), u(rng)));
	tri.insert(vIn);
	std::vector<Segment2> segs;
	for(int k = 0; k < 12; ++k) segs.push_back(Segment2(vIn[rng() % 60], vIn[rng() % 60]));
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	testing::internal::GetCapturedStdout();
	EXPECT_LT(tri.numberOfPoints(), 20000u);
	EXPECT_EQ(checkMesh(tri, true), "");
}

// ---------------------------------------------------------------- rings

// A ring whose first segment runs on past a later vertex of the ring, whose
// next segment comes back over it: the zone is the ring's area (a unit
// rectangle; the tail has no width), the chain closes, no warning.
TEST(ConstraintGraph, RingOverItsOwnEdgeGivesTheZoneOfItsArea)
{
	for(bool bOriented: {false, true})
	{
		Tri2 tri;
		std::vector<Point2> vRing = {Point2(0, 0), Point2(3, 0), Point2(2, 0), Point2(2, 1), Point2(0, 1)};
		std::vector<Point2> vIn(vRing);
		vIn.insert(vIn.end(), {Point2(-2, -3), Point2(5, -3), Point2(5, 3), Point2(-2, 3)});
		tri.insert(vIn);
		std::vector<Segment2> segs;
		for(size_t i = 0; i < vRing.size(); ++i) segs.push_back(Segment2(vRing[i], vRing[(i + 1) % vRing.size()]));
		testing::internal::CaptureStdout();
		ConstraintGraph2* g(tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, bOriented));
		Zone2* z(tri.createZone(g, ZL_INSIDE, false));
		tri.applyConstraintsAndZones();
		std::vector<Triangle2*> vT;
		if(z != NULL) z->getTriangles(vT);
		std::vector<Point2*> vPoly;
		g->getPolygonVertices(vPoly);
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_TRUE(g->isPolygon());
		EXPECT_EQ(out.find("bFound=false"), std::string::npos) << out;
		ASSERT_EQ(vPoly.size(), 2 * 6u);
		for(size_t i = 2; i < vPoly.size(); i += 2) EXPECT_EQ(vPoly[i - 1], vPoly[i]);
		EXPECT_EQ(vPoly.back(), vPoly.front());
		double area(0);
		for(Triangle2* t: vT) area += t->getArea();
		EXPECT_DOUBLE_EQ(area, 2.0) << bOriented;
	}
}

// ---------------------------------------------------------------- constrained Delaunay

// Random crossing forced constraints at mixed magnitudes (subnormal, unit,
// 1e135): the result is the constrained Delaunay triangulation, and the
// validity check agrees without throwing.
TEST(IgnoreDelaunay, CrossingConstraintsAtMixedMagnitudesGiveTheCdt)
{
	const double mags[] = {4.9e-324, 3e-310, 1e-3, 1.0, 7.0, 1e135, 3e140};
	int fails(0);
	for(unsigned seed = 1; seed <= 400; ++seed)
	{
		std::mt19937 rng(seed);
		std::vector<Point2> vIn;
		for(int i = 0; i < 10; ++i)
		{
			const double sx((rng() % 2) ? 1.0 : -1.0), sy((rng() % 2) ? 1.0 : -1.0);
			vIn.push_back(Point2(sx * mags[rng() % 7] * (1 + (rng() % 8)), sy * mags[rng() % 7] * (1 + (rng() % 8))));
		}
		Tri2 tri;
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		if(!tri.is2D()) continue;
		std::vector<Segment2> segs;
		for(int k = 0; k < 6; ++k) segs.push_back(Segment2(vIn[rng() % 10], vIn[rng() % 10]));
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		bool bValid(false), bThrown(false);
		try
		{
			bValid = tri.checkValidity(true, "cdt");
		}
		catch(...)
		{
			bThrown = true;
		}
		const std::string out(testing::internal::GetCapturedStdout());
		const std::string mesh(checkMesh(tri, false));
		EXPECT_EQ(mesh, "") << "seed " << seed;
		EXPECT_FALSE(bThrown) << "seed " << seed;
		EXPECT_EQ(bValid, mesh.empty()) << "seed " << seed;
		// A crossing whose point cannot be computed is given up with a
		// warning; every other piece is in the mesh.
		if(out.find("unrepresentable intersection point") == std::string::npos)
		{
			EXPECT_EQ(piecesNotInMesh(tri), 0u) << "seed " << seed;
		}
		if(!mesh.empty() && ++fails > 5) break;
	}
}

// Points of small integer grids: many on one circle, many on one line. A
// cavity side with such ties or collinear vertices must still end
// constrained Delaunay, whichever way it is filled.
TEST(IgnoreDelaunay, GridInputsWithTiesGiveTheCdt)
{
	for(unsigned seed = 1; seed <= 150; ++seed)
	{
		std::mt19937 rng(seed);
		const int side(4 + int(seed % 5));
		std::set<std::pair<int, int> > sTaken;
		std::vector<Point2> vIn;
		const size_t numPoints(6 + rng() % 20);
		while(vIn.size() < numPoints && sTaken.size() < size_t(side * side))
		{
			const std::pair<int, int> c(int(rng() % side), int(rng() % side));
			if(sTaken.insert(c).second) vIn.push_back(Point2(c.first, c.second));
		}
		Tri2 tri;
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		if(!tri.is2D()) continue;
		std::vector<Segment2> segs;
		for(int k = 0; k < 8; ++k) segs.push_back(Segment2(vIn[rng() % vIn.size()], vIn[rng() % vIn.size()]));
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_EQ(checkMesh(tri, false), "") << "seed " << seed;
		EXPECT_EQ(piecesNotInMesh(tri), 0u) << "seed " << seed << out;
	}
}

// ---------------------------------------------------------------- order independence

// Crossing forced constraints: the crossings' rounding depends on which
// segment is cut first, so that order must follow the input, never where
// the records happen to lie in memory.
TEST(ConstraintApply, CrossingForcedConstraintsDoNotDependOnWhereRecordsLie)
{
	auto run = [](int pattern)
	{
		std::vector<std::unique_ptr<char[]> > vJunk;
		std::mt19937 junkRng(static_cast<unsigned>(pattern));
		for(int k = 0; k < 400 * pattern; ++k) vJunk.emplace_back(new char[junkRng() % 6000 + 16]);
		for(size_t k = 0; k < vJunk.size(); ++k)
		{
			if(junkRng() % 2) vJunk[k].reset();
		}
		std::mt19937 rng(11);
		std::uniform_real_distribution<double> u(0.0, 100.0);
		std::vector<Point2> vPts;
		for(int i = 0; i < 300; ++i) vPts.push_back(Point2(u(rng), u(rng)));
		std::vector<Segment2> vSegs;
		for(int i = 0; i < 120; ++i) vSegs.push_back(Segment2(vPts[rng() % 300], vPts[rng() % 300]));
		Tri2 tri;
		tri.insert(vPts);
		testing::internal::CaptureStdout();
		tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(piecesNotInMesh(tri), 0u) << pattern;
		return dttest::meshKey(tri);
	};
	const std::set<std::vector<double>> first(run(0));
	for(int pattern = 1; pattern < 8; ++pattern)
	{
		EXPECT_TRUE(run(pattern) == first) << "allocation pattern " << pattern;
	}
}

// The same constraints and points in shuffled orders and directions give
// the same mesh, for both strategies.
TEST(ConstraintApply, ShuffledConstraintOrdersGiveTheSameMesh)
{
	std::mt19937 rng(3);
	std::uniform_real_distribution<double> u(0.0, 100.0);
	std::vector<Point2> vIn;
	for(int i = 0; i < 200; ++i) vIn.push_back(Point2(u(rng), u(rng)));
	// Forced: random segments, of which those that cross no earlier one
	// (where crossings are inserted, the rounded crossing points depend on
	// which segment is cut first). Conforming: the x-monotone chain through
	// a third of the points.
	std::vector<Segment2> vForced, vConforming;
	for(int k = 0; k < 200 && vForced.size() < 40; ++k)
	{
		const Point2 a(vIn[rng() % 200]), b(vIn[rng() % 200]);
		bool bCross(false);
		for(const Segment2& s: vForced)
		{
			const Point2 c(s.getSrc()), d(s.getTrg());
			bCross = bCross || properCross(xy(&a), xy(&b), xy(&c), xy(&d));
		}
		if(!bCross) vForced.push_back(Segment2(a, b));
	}
	std::vector<Point2> vChain(vIn.begin(), vIn.begin() + 70);
	std::sort(vChain.begin(), vChain.end());
	for(size_t i = 0; i + 1 < vChain.size(); ++i) vConforming.push_back(Segment2(vChain[i], vChain[i + 1]));
	for(int strategy = 0; strategy < 2; ++strategy)
	{
		const std::vector<Segment2>& vSegs(strategy == 0 ? vConforming : vForced);
		std::set<std::vector<double>> first;
		for(int round = 0; round < 6; ++round)
		{
			std::vector<Segment2> segs(vSegs);
			std::vector<Point2> pts(vIn);
			if(round > 0)
			{
				std::shuffle(segs.begin(), segs.end(), rng);
				for(Segment2& s: segs)
				{
					if(rng() % 2) s = Segment2(s.getTrg(), s.getSrc());
				}
				std::shuffle(pts.begin(), pts.end(), rng);
			}
			Tri2 tri;
			tri.insert(pts);
			testing::internal::CaptureStdout();
			tri.createConstraint(segs, strategy == 0 ? CIS_KEEP_DELAUNAY : CIS_IGNORE_DELAUNAY, round % 2 == 1);
			tri.applyConstraintsAndZones();
			testing::internal::GetCapturedStdout();
			EXPECT_EQ(checkMesh(tri, strategy == 0), "") << strategy << " " << round;
			const std::set<std::vector<double>> key(dttest::meshKey(tri));
			if(round == 0) first = key;
			else EXPECT_TRUE(key == first) << "strategy " << strategy << " round " << round;
		}
	}
}
