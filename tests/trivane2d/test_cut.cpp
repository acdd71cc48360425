// Cutting segments into a triangulation, checked with exact orientations:
// every segment present as a chain of constraint edges, a valid mesh whose
// areas add up to the hull, and in cut mode every triangle that no segment
// touches kept as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "dt_testutil.h"
#include "exp_oracle.h"

using namespace ORVEL_TRIVANE2D;
using namespace exporacle;

namespace {

bool onSegment(const XY& a, const XY& b, const XY& p)
{
	return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Closed segments ab and pq meet (exact).
bool segmentsMeet(const XY& a, const XY& b, const XY& p, const XY& q)
{
	const int o1(dtoracle::orient(a, b, p)), o2(dtoracle::orient(a, b, q));
	const int o3(dtoracle::orient(p, q, a)), o4(dtoracle::orient(p, q, b));
	if(o1 * o2 < 0 && o3 * o4 < 0) return true;
	if(o1 == 0 && onSegment(a, b, p)) return true;
	if(o2 == 0 && onSegment(a, b, q)) return true;
	if(o3 == 0 && onSegment(p, q, a)) return true;
	if(o4 == 0 && onSegment(p, q, b)) return true;
	return false;
}

// The closed triangle and the closed segment pq meet (exact).
bool triangleMeetsSegment(const Tri3& t, const XY& p, const XY& q)
{
	for(int i = 0; i < 3; ++i)
	{
		if(segmentsMeet(t[i], t[(i + 1) % 3], p, q)) return true;
	}
	// Wholly inside.
	const int o0(dtoracle::orient(t[0], t[1], p)), o1(dtoracle::orient(t[1], t[2], p)), o2(dtoracle::orient(t[2], t[0], p));
	return o0 > 0 && o1 > 0 && o2 > 0;
}

std::vector<Point2> gridAndRandom(size_t n, unsigned seed)
{
	std::vector<Point2> v(dttest::uniformPoints(n, seed));
	for(int i = 0; i <= 4; ++i)
	{
		for(int j = 0; j <= 4; ++j)
		{
			if(i == 0 || j == 0 || i == 4 || j == 4) v.push_back(Point2(i * 0.25, j * 0.25));
		}
	}
	return v;
}

std::vector<Tri3> meshTris(Dt2& dt)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	return cornersOf(vT);
}

std::vector<XY> meshPoints(Dt2& dt)
{
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	std::vector<XY> v;
	for(Point2* p: vV) v.push_back(XY{p->x(), p->y()});
	return v;
}

struct Seg
{
	XY p, q;
};

std::vector<Segment2> toSegments(const std::vector<Seg>& v)
{
	std::vector<Segment2> out;
	for(const Seg& s: v) out.push_back(Segment2(Point2(s.p.x, s.p.y), Point2(s.q.x, s.q.y)));
	return out;
}

} // namespace

TEST(CutTriangles, NothingToDo)
{
	Dt2 dt(50);
	dt.insert(gridAndRandom(30, 1), NULL);
	const std::set<Tri3> before(keySet(meshTris(dt)));
	std::vector<Segment2> vNone;
	std::vector<Segment2> vZero{Segment2(Point2(0.3, 0.3), Point2(0.3, 0.3))};
	testing::internal::CaptureStdout();
	dt.CUTT_cutTriangles(vNone, true);
	dt.CUTT_cutTriangles(vZero, true);
	dt.CUTT_cutTriangles(vZero, false);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(keySet(meshTris(dt)), before);
	EXPECT_EQ(dt.getConstraintMgr()->numberOfGraphs(), 0u);
	EXPECT_FALSE(dt.isCutMode());

	// Not 2D: the warning and no change.
	Dt2 flat(10);
	flat.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 1)}, NULL);
	std::vector<Segment2> vOne{Segment2(Point2(0, 1), Point2(1, 0))};
	testing::internal::CaptureStdout();
	flat.CUTT_cutTriangles(vOne, true);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("The triangulation is not 2D yet, nothing to do"), std::string::npos) << out;
	EXPECT_EQ(flat.numberOfPoints(), 2u);
	EXPECT_FALSE(flat.isCutMode());
}

TEST(CutTriangles, SegmentInsideOneTriangle)
{
	for(bool bCut: {true, false})
	{
		Trivane_2D facade(10);
		facade.insert(std::vector<Point2>{Point2(0, 0), Point2(10, 0), Point2(0, 10)});
		facade.cutTriangles(Point2(1, 1), Point2(2, 1.5), bCut);
		EXPECT_EQ(facade.numberOfPoints(), 5u);
		std::vector<Triangle2*> vT;
		facade.getTrianglePointers(vT);
		EXPECT_TRUE(areaEqualsHull(cornersOf(vT), {{0, 0}, {10, 0}, {0, 10}}));
		Point2* a(NULL);
		Point2* b(NULL);
		std::vector<Point2*> vV;
		facade.getVertexPointers(vV);
		for(Point2* p: vV)
		{
			if(p->x() == 1 && p->y() == 1) a = p;
			if(p->x() == 2 && p->y() == 1.5) b = p;
		}
		ASSERT_TRUE(a != NULL && b != NULL);
		EXPECT_TRUE(facade.isConstraint(a, b));
		EXPECT_TRUE(facade.getAdjacentTriangle(a, b) != NULL && facade.getAdjacentTriangle(b, a) != NULL);
	}
}

TEST(CutTriangles, SegmentAlongExistingEdges)
{
	for(bool bCut: {true, false})
	{
		Dt2 dt(20);
		dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(1.5, 1), Point2(1.5, -1)}, NULL);
		std::vector<Segment2> vSeg{Segment2(Point2(2.5, 0), Point2(0.5, 0))};
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, bCut);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkStructure(dt), "");
		EXPECT_EQ(checkConstraintChain(dt, XY{0.5, 0}, XY{2.5, 0}), "") << bCut;
		EXPECT_EQ(dt.numberOfPoints(), 8u);
		EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
		if(bCut)
		{
			// The existing edges that the segment's ends split are frozen
			// and split too: constraint pieces out to their old ends.
			EXPECT_EQ(checkConstraintChain(dt, XY{0, 0}, XY{3, 0}), "");
		}
		EXPECT_FALSE(dt.isCutMode());
	}
}

TEST(CutTriangles, CrossingNearACornerReusesIt)
{
	Dt2 dt(50);
	std::vector<Point2> pts;
	for(int i = 0; i <= 4; ++i) for(int j = 0; j <= 4; ++j) pts.push_back(Point2(i * 0.5, j * 0.5 + (i % 2) * 0.01));
	dt.insert(pts, NULL);
	const size_t n0(dt.numberOfPoints());
	// Passes 1e-7 beside the vertex (1, 1).
	std::vector<Segment2> vSeg{Segment2(Point2(0.1, 0.1 + 1e-7), Point2(1.9, 1.9 + 1e-7))};
	testing::internal::CaptureStdout();
	dt.CUTT_cutTriangles(vSeg, true);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(checkStructure(dt), "");
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	for(Point2* p: vV)
	{
		const double d(std::hypot(p->x() - 1.0, p->y() - 1.0));
		EXPECT_FALSE(d > 0 && d < 1e-5) << "new vertex beside the corner: " << p->x() << " " << p->y();
	}
	EXPECT_GT(dt.numberOfPoints(), n0 + 2);
	EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
}

// A corner near a crossing counts as near only against the cut segment's
// own length too: a 4-unit segment passing 3 units beside a vertex whose
// edges are 1e6 long must not be bent through it.
TEST(CutTriangles, ShortSegmentIsNotBentThroughANearCorner)
{
	for(bool bCut: {true, false})
	{
		Dt2 dt(50);
		std::vector<Point2> pts{Point2(0, 0), Point2(1e6, 0), Point2(0, 1e6), Point2(-1e6, 0), Point2(0, -1.1e6)};
		dt.insert(pts, NULL);
		const Seg s{{-2, 3}, {2, 3}};
		std::vector<Segment2> vSeg(toSegments({s}));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, bCut);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkStructure(dt), "");
		EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "") << "cut mode " << bCut;
		EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
	}
}

TEST(CutTriangles, EndOutsideTheHull)
{
	for(bool bCut: {true, false})
	{
		Dt2 dt(50);
		dt.insert(gridAndRandom(40, 3), NULL);
		const Seg s{{0.4, 0.45}, {1.7, 0.6}};
		std::vector<Segment2> vSeg(toSegments({s}));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, bCut);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkStructure(dt), "");
		EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "");
		EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
	}
}

// Random meshes and sets of disjoint segments; in cut mode every triangle
// no segment touches survives unchanged.
TEST(CutTriangles, RandomSegmentsBothModes)
{
	std::mt19937 rng(11);
	std::uniform_real_distribution<double> u(0.02, 0.98);
	for(int round = 0; round < 6; ++round)
	{
		const bool bCut(round % 2 == 0);
		Dt2 dt(300);
		dt.insert(gridAndRandom(250, 100 + round), NULL);
		const std::vector<Tri3> before(meshTris(dt));
		// Disjoint: each segment lives in its own horizontal band.
		std::vector<Seg> vS;
		for(int k = 0; k < 5; ++k)
		{
			const double y0(0.2 * k + 0.02), y1(0.2 * k + 0.18);
			std::uniform_real_distribution<double> v(y0, y1);
			vS.push_back(Seg{{u(rng), v(rng)}, {u(rng), v(rng)}});
		}
		std::vector<Segment2> vSeg(toSegments(vS));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, bCut);
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_FALSE(dt.isCutMode());
		ASSERT_EQ(checkStructure(dt), "") << round;
		EXPECT_TRUE(dt.checkValidity(false, "cut"));
		for(const Seg& s: vS) EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "") << round;
		const std::vector<Tri3> after(meshTris(dt));
		EXPECT_TRUE(areaEqualsHull(after, meshPoints(dt)));
		if(!bCut) continue;
		const std::set<Tri3> sAfter(keySet(after));
		size_t numKept(0);
		for(const Tri3& t: before)
		{
			bool bTouched(false);
			for(const Seg& s: vS) bTouched = bTouched || triangleMeetsSegment(t, s.p, s.q);
			if(bTouched) continue;
			++numKept;
			EXPECT_EQ(sAfter.count(key(t)), 1u) << "untouched triangle changed, round " << round;
		}
		EXPECT_GT(numKept, before.size() / 2);
	}
}

TEST(CutTriangles, ForcedConstraintAfterCutModeLegalisesAgainstKeptEdges)
{
	// Cut mode keeps the edges around a cut, Delaunay or not. The triangles
	// that a later forced constraint makes or changes must still be as
	// Delaunay as the constraints allow towards every neighbour. In this
	// mesh (found by search) the forced segment's cavity borders an edge
	// that the cuts left non-Delaunay.
	Dt2 dt(100);
	dt.insert(gridAndRandom(60, 513), NULL);
	const std::vector<Seg> vS{
		Seg{{0.24852394919317214, 0.60244634084500581}, {0.34412230086228485, 0.18756417714252396}},
		Seg{{0.14120335847275775, 0.38243053517113201}, {0.16757909408189109, 0.35966588062371491}},
		Seg{{0.21334843416641575, 0.5810373661094379}, {0.07160268103282344, 0.34697272083326303}}};
	std::vector<Segment2> vCut(toSegments(vS));
	testing::internal::CaptureStdout();
	dt.CUTT_cutTriangles(vCut, true);
	const std::set<Tri3> sBefore(keySet(meshTris(dt)));
	std::vector<Segment2> vForced{Segment2(Point2(vS[1].q.x, vS[1].q.y), Point2(vS[2].q.x, vS[2].q.y))};
	dt.createConstraint(vForced, CIS_IGNORE_DELAUNAY, false);
	dt.applyConstraintsAndZones();
	EXPECT_TRUE(dt.checkValidity(false, "forced after cut"));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(checkConstraintChain(dt, vS[1].q, vS[2].q), "");
	EXPECT_EQ(checkChangedTrianglesLegal(dt, sBefore), "");
}

TEST(CutTriangles, FarFromTheOrigin)
{
	// The unit-sized scene of the test above moved far away: every cut
	// segment still ends as a chain of constraint edges through exact
	// crossings.
	std::mt19937 rng(3);
	std::uniform_real_distribution<double> u(0.02, 0.98);
	for(double offset: {1e6, 1e9})
	{
		for(const bool bCut: {true, false})
		{
			SCOPED_TRACE(std::to_string(offset) + (bCut ? " cut" : " plain"));
			std::vector<Point2> vP(gridAndRandom(250, 7));
			for(Point2& p: vP) p = Point2(p.x() + offset, p.y() + offset);
			Dt2 dt(300);
			dt.insert(vP, NULL);
			std::vector<Seg> vS;
			for(int k = 0; k < 10; ++k)
			{
				const double y0(0.1 * k + 0.01), y1(0.1 * k + 0.09);
				std::uniform_real_distribution<double> v(y0, y1);
				vS.push_back(Seg{{offset + u(rng), offset + v(rng)}, {offset + u(rng), offset + v(rng)}});
			}
			std::vector<Segment2> vSeg(toSegments(vS));
			testing::internal::CaptureStdout();
			dt.CUTT_cutTriangles(vSeg, bCut);
			const std::string out(testing::internal::GetCapturedStdout());
			EXPECT_EQ(out.find("no intersection point"), std::string::npos) << out;
			ASSERT_EQ(checkStructure(dt), "");
			EXPECT_TRUE(dt.checkValidity(false, "cut"));
			// Crossings are rounded: up to half an ulp off the segment.
			const double ulp(std::nextafter(2 * offset, HUGE_VAL) - 2 * offset);
			for(const Seg& s: vS) EXPECT_EQ(checkConstraintChain(dt, s.p, s.q, 2 * ulp), "");
		}
	}
}

// Crossing segments and a segment through existing vertices: the mesh stays
// valid and covers the same area.
TEST(CutTriangles, CrossingSegmentsKeepAValidMesh)
{
	for(bool bCut: {true, false})
	{
		Dt2 dt(200);
		dt.insert(gridAndRandom(120, 9), NULL);
		const std::vector<Seg> vS{{{0.1, 0.1}, {0.9, 0.85}}, {{0.1, 0.9}, {0.85, 0.15}}, {{0, 0.5}, {1, 0.5}}};
		std::vector<Segment2> vSeg(toSegments(vS));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, bCut);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkStructure(dt), "");
		EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
		// The horizontal one runs between the hull vertices (0, 0.5) and
		// (1, 0.5).
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		Point2* a(dt.getVertexAt(Point2(0, 0.5)));
		Point2* b(dt.getVertexAt(Point2(1, 0.5)));
		ASSERT_TRUE(a != NULL && b != NULL);
		for(const Seg& s: vS) EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "") << bCut;
		EXPECT_FALSE(dt.isCutMode());
	}
}

TEST(CutTriangles, CutsCrossingInsideOneTriangleKeepTheTrianglesBeside)
{
	// Two cut segments that cross each other inside one triangle cross no
	// mesh edge, so no edge is frozen for a crossed one; their own crossing
	// is made when the constraints are inserted, and the flips that follow
	// must stop at the edges around the cut's points. The end (0.275,
	// 0.064) lies in the circumcircle of a triangle beside, which neither
	// segment touches.
	Dt2 dt(20);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(0.1, 0.2), Point2(0.23, 0.18), Point2(0.64, 0.12)}, NULL);
	const std::vector<Tri3> before(meshTris(dt));
	const std::vector<Seg> vS{{{0.39, 0.095}, {0.33, 0.099}}, {{0.275, 0.064}, {0.4, 0.12}}};
	std::vector<Segment2> vSeg(toSegments(vS));
	testing::internal::CaptureStdout();
	dt.CUTT_cutTriangles(vSeg, true);
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(checkStructure(dt), "");
	EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt)));
	const std::set<Tri3> sAfter(keySet(meshTris(dt)));
	size_t numKept(0);
	for(const Tri3& t: before)
	{
		if(triangleMeetsSegment(t, vS[0].p, vS[0].q) || triangleMeetsSegment(t, vS[1].p, vS[1].q)) continue;
		++numKept;
		EXPECT_EQ(sAfter.count(key(t)), 1u) << "untouched triangle changed";
	}
	EXPECT_EQ(numKept, 2u);
	// The freeze stops at the triangles whose circumcircle holds a cut
	// point: the far side of the nearly flat triangle stays free.
	Point2* pB(dt.getVertexAt(Point2(0.1, 0.2)));
	Point2* pD(dt.getVertexAt(Point2(0.64, 0.12)));
	ASSERT_TRUE(pB != NULL && pD != NULL);
	ASSERT_TRUE(dt.getAdjacentTriangle(pB, pD) != NULL || dt.getAdjacentTriangle(pD, pB) != NULL);
	EXPECT_FALSE(dt.getConstraintMgr()->hasConstraintSegment(pB, pD));
	EXPECT_FALSE(dt.isCutMode());
}

TEST(CutTriangles, CutsCrossingBeyondTheHullKeepTheTriangles)
{
	// Cut segments that cross each other beyond the hull: their ends there
	// are hull insertions, and where they cross a vertex is made too. The
	// flips of the constraint insertion out there must not reach the
	// triangles that no segment touches, however far their circles reach.
	struct Case
	{
		const char* what;
		std::vector<XY> points;
		std::vector<Seg> segments;
		size_t numTouched;
		// A hull edge (indices into points) whose triangle's circle holds
		// no new vertex: it stays free.
		int freeA, freeB;
		// Exact crossings that must be vertices of their own.
		std::vector<XY> crossings;
	};
	const std::vector<Case> vCases{
		{"ends in the circles",
			{{0x1.d2da0ce21414fp-1, 0x1.a3b5a789e8d47p-1}, {0x1.de51e2b13daa8p-2, 0x1.0d6df1924d994p-1}, {0x1.f256a03cddd72p-1, 0x1.9ddc8de09d769p-1}, {0.1, 0.95}},
			{{{0x1.5655c3b4ceb3fp-1, 0x1.f411ef502d8f2p-3}, {0x1.657d9ea9b141ep-1, 0x1.1dab23757848cp-2}},
				{{0x1.6b3a0c93fef13p-1, 0x1.e70822d6434b8p-3}, {0x1.52e09bcc13422p-1, 0x1.20c706d977816p-2}}},
			0, 1, 3, {}},
		// Only the crossing lies in the triangle's circle.
		{"crossing in the circle",
			{{0x1.bc3b2a2fa6796p-3, 0x1.d8d366450ffd5p-2}, {0x1.b5bceba55b85cp-2, 0x1.6f8f66b68f438p-3}, {0x1.277fbcf6ee47fp-1, 0x1.78602b52e9b54p-2}},
			{{{0x1.7808b3a0be70ep-2, 0x1.432a845bcc472p-3}, {0x1.2093410bd0b7p-3, 0x1.3901eb2186abfp-2}},
				{{0x1.25144f0541e96p-2, 0x1.89aea9cdce5f4p-3}, {0x1.68183f79e36d4p-3, 0x1.4fff738e7595dp-2}}},
			0, -1, -1, {}},
		// The same upside down, and in no order among a third segment.
		{"crossing in the circle, mirrored",
			{{0x1.bc3b2a2fa6796p-3, -0x1.d8d366450ffd5p-2}, {0x1.b5bceba55b85cp-2, -0x1.6f8f66b68f438p-3}, {0x1.277fbcf6ee47fp-1, -0x1.78602b52e9b54p-2}},
			{{{0x1.7808b3a0be70ep-2, -0x1.432a845bcc472p-3}, {0x1.2093410bd0b7p-3, -0x1.3901eb2186abfp-2}},
				{{0x1.25144f0541e96p-2, -0x1.89aea9cdce5f4p-3}, {0x1.68183f79e36d4p-3, -0x1.4fff738e7595dp-2}}},
			0, -1, -1, {}},
		{"crossing in the circle, three segments",
			{{0x1.bc3b2a2fa6796p-3, 0x1.d8d366450ffd5p-2}, {0x1.b5bceba55b85cp-2, 0x1.6f8f66b68f438p-3}, {0x1.277fbcf6ee47fp-1, 0x1.78602b52e9b54p-2}},
			{{{0x1.25144f0541e96p-2, 0x1.89aea9cdce5f4p-3}, {0x1.68183f79e36d4p-3, 0x1.4fff738e7595dp-2}}, {{0.8, 0.1}, {0.9, 0.2}},
				{{0x1.7808b3a0be70ep-2, 0x1.432a845bcc472p-3}, {0x1.2093410bd0b7p-3, 0x1.3901eb2186abfp-2}}},
			0, -1, -1, {}},
		// A crossing 2^-16 of the short segment's length away from a hull
		// corner keeps its own vertex (the short one would bend through
		// the corner), whichever segment is the short one.
		{"crossing beside a hull corner, the first segment short", {{0, 0}, {1, 0}, {0, 1}},
			{{{-1e-7, -1e-7 - 0.0005}, {-1e-7, -1e-7 + 0.0005}}, {{-0.05, -1e-7}, {0.05, -1e-7}}}, 0, -1, -1, {{-1e-7, -1e-7}}},
		{"crossing beside a hull corner, the second segment short", {{0, 0}, {1, 0}, {0, 1}},
			{{{-0.05, -1e-7}, {0.05, -1e-7}}, {{-1e-7, -1e-7 - 0.0005}, {-1e-7, -1e-7 + 0.0005}}}, 0, -1, -1, {{-1e-7, -1e-7}}},
		// One segment comes from inside, through a hull edge away from the
		// triangle whose wide circle holds the crossing, which lies beyond
		// that triangle's hull edge; either way round.
		{"crossing of a segment from inside", {{0, 0.05}, {1, 0.01}, {2, 0}, {3, 0}, {4, 0.05}, {2.5, 0.3}, {0, 1}, {4, 1}},
			{{{0.1, 0.06}, {3.3, -0.42}}, {{1.8, -0.3}, {3.2, -0.3}}}, 1, -1, -1, {}},
		{"crossing of a segment from inside, reversed", {{0, 0.05}, {1, 0.01}, {2, 0}, {3, 0}, {4, 0.05}, {2.5, 0.3}, {0, 1}, {4, 1}},
			{{{3.3, -0.42}, {0.1, 0.06}}, {{3.2, -0.3}, {1.8, -0.3}}}, 1, -1, -1, {}},
	};
	for(const Case& c: vCases)
	{
		Dt2 dt(20);
		std::vector<Point2> vP;
		for(const XY& p: c.points) vP.push_back(Point2(p.x, p.y));
		dt.insert(vP, NULL);
		const std::vector<Tri3> before(meshTris(dt));
		std::vector<Tri3> untouched;
		for(const Tri3& t: before)
		{
			bool bTouched(false);
			for(const Seg& s: c.segments) bTouched = bTouched || triangleMeetsSegment(t, s.p, s.q);
			if(!bTouched) untouched.push_back(t);
		}
		ASSERT_EQ(before.size() - untouched.size(), c.numTouched) << c.what;
		std::vector<Segment2> vSeg(toSegments(c.segments));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, true);
		testing::internal::GetCapturedStdout();
		ASSERT_EQ(checkStructure(dt), "") << c.what;
		EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt))) << c.what;
		const std::set<Tri3> sAfter(keySet(meshTris(dt)));
		for(const Tri3& t: untouched) EXPECT_EQ(sAfter.count(key(t)), 1u) << c.what << ": untouched triangle changed";
		for(const Seg& s: c.segments) EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "") << c.what;
		if(c.freeA >= 0)
		{
			Point2* pA(dt.getVertexAt(Point2(c.points[c.freeA].x, c.points[c.freeA].y)));
			Point2* pB(dt.getVertexAt(Point2(c.points[c.freeB].x, c.points[c.freeB].y)));
			ASSERT_TRUE(pA != NULL && pB != NULL) << c.what;
			EXPECT_FALSE(dt.getConstraintMgr()->hasConstraintSegment(pA, pB)) << c.what;
		}
		for(const XY& x: c.crossings) EXPECT_TRUE(dt.getVertexAt(Point2(x.x, x.y)) != NULL) << c.what;
		EXPECT_FALSE(dt.isCutMode()) << c.what;
	}
}

// The external constraint inputs (crossing, overlapping, hanging and
// duplicate segments) cut into the triangulation of their own vertices.
TEST(CutTriangles, ExternalConstraintInputs)
{
	const std::string dir(std::string(TESTDATA_DIR) + "/constraints/");
	DIR* pDir(opendir(dir.c_str()));
	ASSERT_NE(pDir, (DIR*)NULL);
	std::vector<std::string> vNames;
	while(dirent* e = readdir(pDir))
	{
		const std::string n(e->d_name);
		if(n.size() > 4 && n.substr(n.size() - 4) == ".txt") vNames.push_back(n);
	}
	closedir(pDir);
	std::sort(vNames.begin(), vNames.end());
	ASSERT_GE(vNames.size(), 20u);
	size_t numChains(0), numChainsOk(0);
	for(const std::string& name: vNames)
	{
		std::ifstream f(dir + name);
		size_t nv(0), ne(0);
		ASSERT_TRUE(bool(f >> nv >> ne)) << name;
		std::vector<Point2> vP;
		for(size_t i = 0; i < nv; ++i)
		{
			double x, y;
			ASSERT_TRUE(bool(f >> x >> y)) << name;
			vP.push_back(Point2(x, y));
		}
		std::vector<Seg> vS;
		for(size_t i = 0; i < ne; ++i)
		{
			size_t a, b;
			ASSERT_TRUE(bool(f >> a >> b)) << name;
			vS.push_back(Seg{{vP[a].x(), vP[a].y()}, {vP[b].x(), vP[b].y()}});
		}
		for(bool bCut: {true, false})
		{
			Dt2 dt(nv);
			dt.insert(vP, NULL);
			std::vector<Segment2> vSeg(toSegments(vS));
			testing::internal::CaptureStdout();
			dt.CUTT_cutTriangles(vSeg, bCut);
			testing::internal::GetCapturedStdout();
			EXPECT_FALSE(dt.isCutMode());
			ASSERT_EQ(checkStructure(dt), "") << name << " " << bCut;
			EXPECT_TRUE(areaEqualsHull(meshTris(dt), meshPoints(dt))) << name << " " << bCut;
			for(const Seg& s: vS)
			{
				if(s.p == s.q) continue;
				++numChains;
				const std::string r(checkConstraintChain(dt, s.p, s.q));
				if(r.empty()) ++numChainsOk;
				else std::cerr << name << " " << bCut << ": " << r << std::endl;
			}
		}
	}
	EXPECT_EQ(numChainsOk, numChains);
}

// One segment runs along a mesh edge, the other crosses it: the first is
// split at the crossing too, in both orders and both modes.
TEST(CutTriangles, SegmentAlongAnEdgeThatAnotherCrosses)
{
	const std::vector<Point2> pts{Point2(0, 0.2), Point2(1, 0), Point2(1, 1), Point2(0, 1)};
	for(int variant = 0; variant < 4; ++variant)
	{
		Dt2 dt(10);
		dt.insert(pts, NULL);
		// Both diagonals; whichever is the mesh edge is run along.
		std::vector<Seg> vS{{{0, 0.2}, {1, 1}}, {{1, 0}, {0, 1}}};
		if(variant & 1) std::swap(vS[0], vS[1]);
		std::vector<Segment2> vSeg(toSegments(vS));
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, (variant & 2) == 0);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkStructure(dt), "");
		EXPECT_EQ(dt.numberOfPoints(), 5u);
		for(const Seg& s: vS) EXPECT_EQ(checkConstraintChain(dt, s.p, s.q), "") << variant;
		// No constraint is left on the whole diagonal over its pieces.
		std::vector<ConstraintSegment2*> vAlive;
		dt.getConstraintMgr()->getAliveSegments(vAlive);
		for(ConstraintSegment2* pSeg: vAlive)
		{
			EXPECT_TRUE(dt.getAdjacentTriangle(pSeg->getSrc(), pSeg->getTrg()) != NULL ||
			            dt.getAdjacentTriangle(pSeg->getTrg(), pSeg->getSrc()) != NULL) << "constraint that is no mesh edge";
		}
	}
}
