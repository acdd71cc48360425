// The rules the headers and the README state, as a user meets them: a hole
// is a clockwise ring of an oriented graph, Zone2::getTriangles appends, a
// zone over several graphs takes only the grow mode, refinement refuses a
// minimum edge of 0 and an angle above 30 without changing the mesh, and
// the vertex handles of a bulk insertion point at the vertices.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "ConstraintGraph2.h"
#include "Trivane_2D.h"
#include "Zone2.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// A counter-clockwise (or clockwise) axis-parallel square ring.
void addSquare(std::vector<Segment2>& vOut, double lo, double hi, bool bClockwise)
{
	std::vector<Point2> v = {Point2(lo, lo), Point2(hi, lo), Point2(hi, hi), Point2(lo, hi)};
	if(bClockwise) std::swap(v[1], v[3]);
	for(size_t i = 0; i < 4; ++i) vOut.push_back(Segment2(v[i], v[(i + 1) % 4]));
}

// Heron areas of grid triangles: exact up to rounding.
double areaOf(const std::vector<Triangle2*>& vT)
{
	double sum(0.0);
	for(Triangle2* pT: vT) sum += pT->getArea();
	return sum;
}

// The box 0..10 with a point grid inside, so that every region has
// triangles of its own.
void insertBox(Trivane_2D& dt)
{
	std::vector<Point2> v;
	for(int i = 0; i <= 10; ++i)
	{
		for(int j = 0; j <= 10; ++j) v.push_back(Point2(i, j));
	}
	std::vector<Point2*> vHandles;
	dt.insert(v, vHandles);
	ASSERT_EQ(vHandles.size(), v.size());
	for(size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(*vHandles[i] == v[i]);
}

} // namespace

TEST(DocumentedRules, AHoleIsAClockwiseRingOfAnOrientedGraph)
{
	Trivane_2D dt;
	insertBox(dt);
	std::vector<Segment2> vRings;
	addSquare(vRings, 1, 9, false); // outer ring, counter-clockwise
	addSquare(vRings, 4, 6, true);  // hole, clockwise
	ConstraintGraph2* pGraph(dt.createConstraint(vRings, CIS_IGNORE_DELAUNAY, true));
	ASSERT_TRUE(pGraph != NULL);
	EXPECT_TRUE(pGraph->isOriented());
	dt.applyConstraintsAndZones();
	Zone2* pInside(dt.createZone(pGraph, ZL_INSIDE));
	ASSERT_TRUE(pInside != NULL);
	std::vector<Triangle2*> vT;
	pInside->getTriangles(vT);
	EXPECT_NEAR(areaOf(vT), 64.0 - 4.0, 1e-9);
	// getTriangles appends: a second call doubles the list.
	const size_t n(vT.size());
	pInside->getTriangles(vT);
	EXPECT_EQ(vT.size(), 2 * n);

	// The same rings without directions form no single ring: no zone.
	std::vector<Segment2> vCopy(vRings);
	ConstraintGraph2* pPlain(dt.createConstraint(vCopy, CIS_IGNORE_DELAUNAY, false));
	ASSERT_TRUE(pPlain != NULL);
	EXPECT_FALSE(pPlain->isOriented());
	testenv::captureStdout([&] { EXPECT_TRUE(dt.createZone(pPlain, ZL_INSIDE, false) == NULL); });
}

TEST(DocumentedRules, SeveralGraphsTakeOnlyTheGrowModeAndRefineChecksItsLimits)
{
	Trivane_2D dt;
	insertBox(dt);
	std::vector<Segment2> vA, vB;
	addSquare(vA, 1, 4, false);
	addSquare(vB, 6, 9, false);
	ConstraintGraph2* pA(dt.createConstraint(vA, CIS_IGNORE_DELAUNAY, false));
	ConstraintGraph2* pB(dt.createConstraint(vB, CIS_IGNORE_DELAUNAY, false));
	dt.applyConstraintsAndZones();
	const std::vector<ConstraintGraph2*> vGraphs = {pA, pB};
	const ZoneLocation aRefused[] = {ZL_INSIDE, ZL_OUTSIDE, ZL_GLOBAL, ZL_BOUNDED};
	for(ZoneLocation loc: aRefused)
	{
		const std::string out(testenv::captureStdout([&] { EXPECT_TRUE(dt.createZone(vGraphs, loc, Point2(5, 5), false) == NULL); }));
		EXPECT_NE(out.find("accepts only ZL_GROW"), std::string::npos) << loc;
	}
	// Grown from (5, 5) between the two squares: the box less both squares.
	Zone2* pGrown(dt.createZone(vGraphs, ZL_GROW, Point2(5, 5), false));
	ASSERT_TRUE(pGrown != NULL);
	std::vector<Triangle2*> vT;
	pGrown->getTriangles(vT);
	EXPECT_NEAR(areaOf(vT), 100.0 - 9.0 - 9.0, 1e-9);

	// Refinement limits out of range change nothing.
	Zone2* pInside(dt.createZone(pA, ZL_INSIDE));
	ASSERT_TRUE(pInside != NULL);
	const size_t numBefore(dt.numberOfPoints());
	struct
	{
		double minAngle, minEdge, maxEdge;
	} aBad[] = {{20, 0, DBL_MAX}, {20, -1, DBL_MAX}, {31, 0.1, DBL_MAX}, {20, 0.1, 0}};
	for(const auto& c: aBad)
	{
		testing::internal::CaptureStderr();
		testenv::captureStdout([&] { dt.refine(pInside, c.minAngle, c.minEdge, c.maxEdge); });
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(dt.numberOfPoints(), numBefore) << c.minAngle << " " << c.minEdge << " " << c.maxEdge;
	}
	// A valid call does refine.
	testenv::captureStdout([&] { dt.refine(pInside, 20, 0.1, 0.5); });
	EXPECT_GT(dt.numberOfPoints(), numBefore);
}
