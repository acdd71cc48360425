// Zones queried before the constraints were applied: every query gives the
// triangles that refinement, which applies pending constraints first, would
// work on. Checked by exact areas and by the centroid of every triangle
// against the square.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "Zone2.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;

namespace {

// Random points in [0, 20]^2 with its corners, and a square 5..15 given as
// an oriented ring; nothing applied.
struct PendingSquare
{
	PendingSquare(): dt(256)
	{
		std::mt19937 rng(11);
		std::uniform_real_distribution<double> u(0.0, 20.0);
		std::vector<Point2> v = {Point2(0, 0), Point2(20, 0), Point2(20, 20), Point2(0, 20)};
		for(int i = 0; i < 200; ++i)
		{
			// The x and y draws are separate statements so that the generator is always called in
			// the same order, which function-argument evaluation would not fix; with seed 11 every
			// case gets the same 204 points.
			const double x(u(rng));
			v.push_back(Point2(x, u(rng)));
		}
		dt.insert(v);
		std::vector<Segment2> vSegs(polygonSegments(rect(5, 5, 15, 15)));
		// The square goes in as an oriented ring, and nothing is applied here, so the constraints
		// are still pending when a case makes its zone.
		pGraph = dt.createConstraint(vSegs, CIS_KEEP_DELAUNAY, true);
	}
	Trivane_2D dt;
	ConstraintGraph2* pGraph;
};

// NOWHERE counts every triangle as wrong, so a case with it passes only when the zone is empty.
enum Where { IN_SQUARE, OUT_OF_SQUARE, ANYWHERE, NOWHERE };

TEST(ZoneBeforeApply, QueriesSeeTheAppliedConstraints)
{
	struct Case
	{
		const char* name;
		std::function<Zone2*(PendingSquare&)> make;
		double area;
		Where where;
	};
	// The box has area 20 x 20 = 400 and the square 10 x 10 = 100, so every zone area here is 100,
	// 300, 400 or 0.
	const Case cases[] = {
		{"inside", [](PendingSquare& s) { return s.dt.createZone(s.pGraph, ZL_INSIDE); }, 100, IN_SQUARE},
		{"outside", [](PendingSquare& s) { return s.dt.createZone(s.pGraph, ZL_OUTSIDE); }, 300, OUT_OF_SQUARE},
		{"bounded", [](PendingSquare& s) { return s.dt.createZone(s.pGraph, ZL_BOUNDED); }, 100, IN_SQUARE},
		{"global", [](PendingSquare& s) { return s.dt.createZone(NULL, ZL_GLOBAL); }, 400, ANYWHERE},
		{"grown from the centre", [](PendingSquare& s) { return s.dt.createZone(s.pGraph, ZL_GROW, Point2(10, 10)); }, 100, IN_SQUARE},
		{"grown from a corner of the box", [](PendingSquare& s) { return s.dt.createZone(s.pGraph, ZL_GROW, Point2(1, 1)); }, 300, OUT_OF_SQUARE},
		{"union of inside and outside", [](PendingSquare& s) {
			 return zoneUnion(s.dt.createZone(s.pGraph, ZL_INSIDE), s.dt.createZone(s.pGraph, ZL_OUTSIDE));
		 }, 400, ANYWHERE},
		{"intersection of inside and global", [](PendingSquare& s) {
			 return zoneIntersection(s.dt.createZone(s.pGraph, ZL_INSIDE), s.dt.createZone(NULL, ZL_GLOBAL));
		 }, 100, IN_SQUARE},
		{"global minus inside", [](PendingSquare& s) {
			 return zoneDifference(s.dt.createZone(NULL, ZL_GLOBAL), s.dt.createZone(s.pGraph, ZL_INSIDE));
		 }, 300, OUT_OF_SQUARE},
		{"symmetric difference of inside and outside", [](PendingSquare& s) {
			 return zoneSymmetricDifference(s.dt.createZone(s.pGraph, ZL_INSIDE), s.dt.createZone(s.pGraph, ZL_OUTSIDE));
		 }, 400, ANYWHERE},
		{"intersection of inside and outside", [](PendingSquare& s) {
			 return zoneIntersection(s.dt.createZone(s.pGraph, ZL_INSIDE), s.dt.createZone(s.pGraph, ZL_OUTSIDE));
		 }, 0, NOWHERE},
	};
	const std::vector<XY> square(rect(5, 5, 15, 15));
	for(const Case& c: cases)
	{
		// Each case gets a new triangulation, so no earlier query has applied the constraints
		// before this one.
		PendingSquare s;
		Zone2* pZone(c.make(s));
		ASSERT_NE(pZone, nullptr) << c.name;
		const std::vector<Triangle2*> vT(trianglesOf(pZone));
		// The expected areas are whole numbers, so the test asks for exact equality and allows no
		// tolerance.
		EXPECT_EQ(exactArea(vT), c.area) << c.name;
		size_t numWrong(0);
		for(Triangle2* pT: vT)
		{
			const bool bIn(insidePolygon(centroid(pT), square));
			// A triangle's centroid lies strictly inside it, so the centroid tells which side of
			// the square's edges the triangle is on.
			if((c.where == IN_SQUARE && !bIn) || (c.where == OUT_OF_SQUARE && bIn) || c.where == NOWHERE) ++numWrong;
		}
		EXPECT_EQ(numWrong, 0u) << c.name;
		// Applying now changes nothing: the query had applied already.
		std::vector<Triangle2*> vAll, vAllAfter;
		// The triangle pointers are taken before and after an explicit apply; equal lists mean the
		// apply made no new triangles.
		s.dt.getTrianglePointers(vAll);
		s.dt.applyConstraintsAndZones();
		s.dt.getTrianglePointers(vAllAfter);
		EXPECT_TRUE(vAll == vAllAfter) << c.name;
		// The zone must also give the same triangles in the same order after the apply.
		EXPECT_TRUE(trianglesOf(pZone) == vT) << c.name;
	}
}

} // namespace
