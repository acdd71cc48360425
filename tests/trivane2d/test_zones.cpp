// Zones: inside, outside, global, grown and triangle-set zones, their set
// operations and conversion, against exact polygon areas (shoelace in
// rationals) and point-in-polygon tests of every triangle's centroid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "ConstraintGraph2.h"
#include "Dt2.h"
#include "GeomUtils.h"
#include "Trivane_2D.h"
#include "Zone2.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;

namespace {

std::vector<XY> reversed(std::vector<XY> v)
{
	std::reverse(v.begin(), v.end());
	return v;
}

std::set<Triangle2*> asSet(const std::vector<Triangle2*>& v) { return std::set<Triangle2*>(v.begin(), v.end()); }

class ZoneTest: public ::testing::Test
{
protected:
	ZoneTest(): dt(100) { fillPoints(dt, 150, 7); }

	ConstraintGraph2* polygon(const std::vector<XY>& poly, ConstraintInsertionStrategy cis, bool bOriented)
	{
		std::vector<Segment2> segs(polygonSegments(poly));
		return dt.createConstraint(segs, cis, bOriented);
	}

	Dt2 dt;
};

TEST_F(ZoneTest, InsideOutsideGlobalPartitionTheMesh)
{
	struct Case { std::vector<XY> poly; ConstraintInsertionStrategy cis; bool bOriented; };
	const std::vector<XY> lShape = {{2, 2}, {8, 2}, {8, 4.5}, {4.25, 4.5}, {4.25, 8}, {2, 8}};
	const Case cases[] = {
		{rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true},
		{lShape, CIS_IGNORE_DELAUNAY, true},
		{lShape, CIS_KEEP_DELAUNAY, true},
		// Without directions a ring is oriented counter-clockwise itself.
		{reversed(lShape), CIS_IGNORE_DELAUNAY, false},
	};
	for(const Case& c: cases)
	{
		Dt2 local(100);
		fillPoints(local, 150, 11);
		std::vector<Segment2> segs(polygonSegments(c.poly));
		ConstraintGraph2* pG(local.createConstraint(segs, c.cis, c.bOriented));
		ASSERT_NE(pG, nullptr);
		local.applyConstraintsAndZones();
		Zone2* pIn(local.createZone(pG, ZL_INSIDE));
		Zone2* pOut(local.createZone(pG, ZL_OUTSIDE));
		Zone2* pAll(local.createZone(NULL, ZL_GLOBAL));
		ASSERT_TRUE(pIn && pOut && pAll);
		const std::vector<Triangle2*> vIn(trianglesOf(pIn)), vOut(trianglesOf(pOut)), vAll(trianglesOf(pAll));
		EXPECT_EQ(vAll.size(), local.numberOfTriangles());
		EXPECT_EQ(vIn.size() + vOut.size(), vAll.size());
		EXPECT_DOUBLE_EQ(exactArea(vIn), shoelace(c.poly));
		EXPECT_DOUBLE_EQ(exactArea(vAll), 100.0);
		EXPECT_DOUBLE_EQ(exactArea(vOut), 100.0 - shoelace(c.poly));
		for(Triangle2* pT: vIn) EXPECT_TRUE(insidePolygon(centroid(pT), c.poly));
		for(Triangle2* pT: vOut) EXPECT_FALSE(insidePolygon(centroid(pT), c.poly));
		// Results come in address order.
		EXPECT_TRUE(std::is_sorted(vIn.begin(), vIn.end()));
		EXPECT_EQ(checkConstrainedMesh(local), "");
	}
}

TEST_F(ZoneTest, InsideZoneOfSeveralGraphs)
{
	ConstraintGraph2* pA(polygon(rect(1, 1, 4, 4), CIS_IGNORE_DELAUNAY, true));
	ConstraintGraph2* pB(polygon(rect(5, 5, 9, 8), CIS_KEEP_DELAUNAY, false));
	dt.applyConstraintsAndZones();
	std::vector<ConstraintGraph2*> vGraphs = {pA, pB};
	Zone2* pZ(dt.createInsideZone(vGraphs));
	ASSERT_NE(pZ, nullptr);
	EXPECT_EQ(pZ->getZoneLocation(), ZL_INSIDE);
	EXPECT_EQ(pZ->numberOfConstraintGraphs(), 2u);
	EXPECT_EQ(pZ->getConstraintGraph(), nullptr); // several: warning and NULL
	const std::vector<Triangle2*> v(trianglesOf(pZ));
	EXPECT_NEAR(exactArea(v), 9.0 + 12.0, 1e-12);
	for(Triangle2* pT: v) EXPECT_TRUE(insidePolygon(centroid(pT), rect(1, 1, 4, 4)) || insidePolygon(centroid(pT), rect(5, 5, 9, 8)));
}

TEST_F(ZoneTest, GetTrianglesAppends)
{
	ConstraintGraph2* pG(polygon(rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pG, ZL_INSIDE));
	std::vector<Triangle2*> v;
	pIn->getTriangles(v);
	const size_t n(v.size());
	ASSERT_GT(n, 0u);
	pIn->getTriangles(v);
	EXPECT_EQ(v.size(), 2 * n);
}

TEST_F(ZoneTest, SetOperationsMeetAreaIdentities)
{
	// A and B overlap in [4, 6] x [3, 6]: |A| = |B| = 25, |A n B| = 6.
	ConstraintGraph2* pA(polygon(rect(1, 1, 6, 6), CIS_IGNORE_DELAUNAY, true));
	ConstraintGraph2* pB(polygon(rect(4, 3, 9, 8), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* zA(dt.createZone(pA, ZL_INSIDE));
	Zone2* zB(dt.createZone(pB, ZL_INSIDE));
	Zone2* zU(zoneUnion(zA, zB));
	Zone2* zI(zoneIntersection(zA, zB));
	Zone2* zAB(zoneDifference(zA, zB));
	Zone2* zBA(zoneDifference(zB, zA));
	Zone2* zX(zoneSymmetricDifference(zA, zB));
	ASSERT_TRUE(zU && zI && zAB && zBA && zX);
	EXPECT_EQ(zU->getZoneLocation(), ZL_RESULT_UNION);
	EXPECT_EQ(zX->getZoneLocation(), ZL_RESULT_SYMMETRIC_DIFFERENCE);

	const std::vector<Triangle2*> a(trianglesOf(zA)), b(trianglesOf(zB)), u(trianglesOf(zU)), i(trianglesOf(zI));
	const std::vector<Triangle2*> ab(trianglesOf(zAB)), ba(trianglesOf(zBA)), x(trianglesOf(zX));
	EXPECT_DOUBLE_EQ(exactArea(a), 25.0);
	EXPECT_DOUBLE_EQ(exactArea(b), 25.0);
	EXPECT_DOUBLE_EQ(exactArea(i), 6.0);
	EXPECT_DOUBLE_EQ(exactArea(u), 44.0);
	EXPECT_DOUBLE_EQ(exactArea(ab), 19.0);
	EXPECT_DOUBLE_EQ(exactArea(ba), 19.0);
	EXPECT_DOUBLE_EQ(exactArea(x), 38.0);
	EXPECT_EQ(u.size(), a.size() + b.size() - i.size());
	EXPECT_EQ(x.size(), u.size() - i.size());
	EXPECT_NE(asSet(ab), asSet(ba));

	const std::vector<XY> ra(rect(1, 1, 6, 6)), rb(rect(4, 3, 9, 8));
	for(Triangle2* pT: i) EXPECT_TRUE(insidePolygon(centroid(pT), ra) && insidePolygon(centroid(pT), rb));
	for(Triangle2* pT: ab) EXPECT_TRUE(insidePolygon(centroid(pT), ra) && !insidePolygon(centroid(pT), rb));
	for(Triangle2* pT: x) EXPECT_NE(insidePolygon(centroid(pT), ra), insidePolygon(centroid(pT), rb));

	// Results of results, and the empty cases.
	Zone2* zUI(zoneDifference(zU, zI));
	EXPECT_EQ(asSet(trianglesOf(zUI)), asSet(x));
	EXPECT_TRUE(trianglesOf(zoneSymmetricDifference(zA, zA)).empty());
	Zone2* zOut(dt.createZone(pA, ZL_OUTSIDE));
	EXPECT_TRUE(trianglesOf(zoneIntersection(zA, zOut)).empty());
	EXPECT_EQ(trianglesOf(zoneUnion(zA, zOut)).size(), dt.numberOfTriangles());
}

TEST_F(ZoneTest, ZonesFollowTheMesh)
{
	ConstraintGraph2* pG(polygon(rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pG, ZL_INSIDE));
	const size_t before(trianglesOf(pIn).size());
	dt.insert(Point2(4.5, 4.25));
	EXPECT_EQ(trianglesOf(pIn).size(), before + 2);
	EXPECT_DOUBLE_EQ(exactArea(trianglesOf(pIn)), 25.0);
}

TEST_F(ZoneTest, DifferentTriangulationsAndMissingOperands)
{
	Dt2 other(10);
	fillPoints(other, 5, 3);
	Zone2* z0(dt.createZone(NULL, ZL_GLOBAL));
	Zone2* z1(other.createZone(NULL, ZL_GLOBAL));
	EXPECT_EQ(zoneUnion(z0, z1), nullptr);
	EXPECT_EQ(zoneIntersection(z0, z1), nullptr);
	EXPECT_EQ(zoneDifference(z0, NULL), nullptr);

	// A deleted operand leaves the result zone empty instead of dangling.
	Zone2* z2(dt.createZone(NULL, ZL_GLOBAL));
	Zone2* zU(zoneUnion(z0, z2));
	ASSERT_NE(zU, nullptr);
	EXPECT_EQ(trianglesOf(zU).size(), dt.numberOfTriangles());
	dt.deleteZone(z2);
	EXPECT_TRUE(trianglesOf(zU).empty());
	// A result zone made without operands has no triangles either.
	EXPECT_TRUE(trianglesOf(dt.createZone(NULL, ZL_RESULT_INTERSECTION)).empty());
}

TEST_F(ZoneTest, CreationErrors)
{
	Dt2 empty(10);
	EXPECT_EQ(empty.createZone(NULL, ZL_GLOBAL), nullptr);
	EXPECT_EQ(dt.createZone(NULL, ZL_INSIDE), nullptr);
	EXPECT_EQ(dt.createZone(std::vector<ConstraintGraph2*>(), ZL_INSIDE, Point2(1, 1)), nullptr);
	// An open chain without directions is not oriented.
	std::vector<Segment2> open = {Segment2(Point2(1, 1), Point2(3, 1)), Segment2(Point2(3, 1), Point2(3, 4))};
	ConstraintGraph2* pOpen(dt.createConstraint(open, CIS_IGNORE_DELAUNAY, false));
	ASSERT_NE(pOpen, nullptr);
	EXPECT_EQ(dt.createZone(pOpen, ZL_INSIDE), nullptr);

	Zone2* pAll(dt.createZone(NULL, ZL_GLOBAL));
	EXPECT_EQ(pAll->getConstraintGraph(), nullptr);
	dt.deleteZone(pAll);
	dt.deleteZone(pAll); // warning only

	// The facade reports NULL results and forwards the rest.
	Trivane_2D facade(10);
	EXPECT_EQ(facade.createZone(NULL, ZL_GLOBAL, true), nullptr);
	facade.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0, 1)});
	Zone2* pZ(facade.createZone(NULL, ZL_GLOBAL, false));
	ASSERT_NE(pZ, nullptr);
	EXPECT_EQ(trianglesOf(pZ).size(), 1u);
	facade.deleteZone(pZ);
}

TEST_F(ZoneTest, GrowZones)
{
	ConstraintGraph2* pG(polygon(rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pG, ZL_INSIDE));
	Zone2* pGrowIn(dt.createZone(pG, ZL_GROW, Point2(4.5, 4.5)));
	Zone2* pGrowOut(dt.createZone(pG, ZL_GROW, Point2(0.5, 9.5)));
	Zone2* pOutside(dt.createZone(pG, ZL_GROW, Point2(20, 20)));
	// A seed on a constraint corner vertex grows from one of its triangles.
	Zone2* pOnVertex(dt.createZone(pG, ZL_GROW, Point2(2, 2)));
	ASSERT_TRUE(pGrowIn && pGrowOut && pOutside && pOnVertex);
	EXPECT_EQ(asSet(trianglesOf(pGrowIn)), asSet(trianglesOf(pIn)));
	EXPECT_EQ(trianglesOf(pGrowIn).size() + trianglesOf(pGrowOut).size(), dt.numberOfTriangles());
	EXPECT_TRUE(trianglesOf(pOutside).empty());
	Zone2* pNaN(dt.createZone(pG, ZL_GROW, Point2(std::nan(""), 1)));
	ASSERT_NE(pNaN, nullptr);
	EXPECT_TRUE(trianglesOf(pNaN).empty());
	const std::set<Triangle2*> onV(asSet(trianglesOf(pOnVertex)));
	EXPECT_TRUE(onV == asSet(trianglesOf(pGrowIn)) || onV == asSet(trianglesOf(pGrowOut)));
}

TEST_F(ZoneTest, ZoneFromTriangleSet)
{
	// Two separate patches: centroids left of x = 3 and right of x = 7.
	std::vector<Triangle2*> vAll, vPick;
	dt.getTrianglePointers(vAll);
	for(Triangle2* pT: vAll)
	{
		const XY c(centroid(pT));
		if(c.x < 3 || c.x > 7) vPick.push_back(pT);
	}
	std::vector<std::vector<Triangle2*> > comps;
	getConnectedComponents(vPick, comps);
	const size_t numZones(dt.numberOfZones());
	Zone2* pZ(dt.createZone(vPick));
	ASSERT_NE(pZ, nullptr);
	EXPECT_EQ(dt.numberOfZones(), numZones + 1);
	EXPECT_EQ(pZ->getZoneLocation(), ZL_GROW);
	EXPECT_EQ(pZ->numberOfConstraintGraphs(), 1u);
	EXPECT_EQ(asSet(trianglesOf(pZ)), asSet(vPick));
	EXPECT_GE(comps.size(), 2u);
	std::vector<Triangle2*> vNone;
	testing::internal::CaptureStdout();
	EXPECT_EQ(dt.createZone(vNone), nullptr);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("vSegments is empty, returning NULL"), std::string::npos);
	// The mesh is unchanged by the border graph.
	EXPECT_EQ(dt.numberOfTriangles(), vAll.size());
	// The zone is the triangulation's: deleting it is no foreign delete,
	// and a result made from it is left empty, not dangling.
	Zone2* pU(zoneUnion(pZ, pZ));
	ASSERT_NE(pU, nullptr);
	testing::internal::CaptureStdout();
	dt.deleteZone(pZ);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(dt.numberOfZones(), numZones + 1);
	testing::internal::CaptureStdout();
	EXPECT_TRUE(trianglesOf(pU).empty());
	EXPECT_NE(testing::internal::GetCapturedStdout().find("operand zones of this result zone are missing"), std::string::npos);
}

TEST_F(ZoneTest, ConvertToBoundedZone)
{
	ConstraintGraph2* pG(polygon(rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pG, ZL_INSIDE));
	EXPECT_EQ(pIn->convertToBoundedZone(), pIn);

	Zone2* pAll(dt.createZone(NULL, ZL_GLOBAL));
	Zone2* pB(pAll->convertToBoundedZone());
	ASSERT_NE(pB, nullptr);
	EXPECT_NE(pB, pAll);
	EXPECT_EQ(pB->getZoneLocation(), ZL_BOUNDED);
	EXPECT_EQ(asSet(trianglesOf(pB)), asSet(trianglesOf(pAll)));
	// Its graph runs along the convex hull: every hull edge is a constraint.
	std::vector<TriangleEdge> vHull;
	dt.getHullEdges(vHull);
	for(const TriangleEdge& e: vHull) EXPECT_TRUE(dt.isConstraint(e.getSrc(), e.getTrg()));

	Zone2* pOut(dt.createZone(pG, ZL_OUTSIDE));
	Zone2* pOutB(pOut->convertToBoundedZone());
	ASSERT_NE(pOutB, nullptr);
	EXPECT_EQ(asSet(trianglesOf(pOutB)), asSet(trianglesOf(pOut)));
	EXPECT_DOUBLE_EQ(exactArea(trianglesOf(pOutB)), 75.0);

	Zone2* pEmpty(dt.createZone(pG, ZL_GROW, Point2(50, 50)));
	EXPECT_EQ(pEmpty->convertToBoundedZone(), nullptr);
}

TEST_F(ZoneTest, EdgeHeldTwiceIsNoStartEdge)
{
	// A triangle ring plus the same first edge backwards (a slit): the
	// doubled edge gives no start, the rest of the ring still does.
	std::vector<Segment2> segs = {
		Segment2(Point2(2, 2), Point2(8, 2)), Segment2(Point2(8, 2), Point2(5, 8)),
		Segment2(Point2(5, 8), Point2(2, 2)), Segment2(Point2(8, 2), Point2(2, 2))};
	ConstraintGraph2* pG(dt.createConstraint(segs, CIS_IGNORE_DELAUNAY, true));
	ASSERT_NE(pG, nullptr);
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pG, ZL_INSIDE));
	ASSERT_NE(pIn, nullptr);
	EXPECT_DOUBLE_EQ(exactArea(trianglesOf(pIn)), 18.0);
}

TEST(ZoneSlit, SlitAtTheLowestVertexStartsNoZone)
{
	// A square ring with a slit out to a tip beyond it and back: the slit
	// has the zone on neither side. Vertices are handed out in order, so
	// the tip, made first, is the lowest address and the slit the first
	// piece of the sorted ring.
	Dt2 local(50);
	Point2* pTip(local.insert(Point2(9.5, 1)));
	ASSERT_NE(pTip, nullptr);
	std::vector<Point2*> vRing;
	for(const XY& c: std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {8, 2}, {8, 8}, {2, 8}}) vRing.push_back(local.insert(Point2(c.x, c.y)));
	for(Point2* pV: vRing) ASSERT_TRUE(pTip < pV);
	std::vector<Segment2> segs = {
		Segment2(Point2(2, 2), Point2(8, 2)), Segment2(Point2(8, 2), Point2(9.5, 1)), Segment2(Point2(9.5, 1), Point2(8, 2)),
		Segment2(Point2(8, 2), Point2(8, 8)), Segment2(Point2(8, 8), Point2(2, 8)), Segment2(Point2(2, 8), Point2(2, 2))};
	ConstraintGraph2* pG(local.createConstraint(segs, CIS_IGNORE_DELAUNAY, true));
	ASSERT_NE(pG, nullptr);
	local.applyConstraintsAndZones();
	Zone2* pIn(local.createZone(pG, ZL_INSIDE));
	ASSERT_NE(pIn, nullptr);
	const std::vector<Triangle2*> vIn(trianglesOf(pIn));
	EXPECT_DOUBLE_EQ(exactArea(vIn), 36.0);
	for(Triangle2* pT: vIn) EXPECT_TRUE(insidePolygon(centroid(pT), rect(2, 2, 8, 8)));
}

TEST_F(ZoneTest, ConversionPutsBackAConstraintEdgeFlippedAway)
{
	// A plain insertion after the constraints were applied flips a side of
	// the square away (the mesh's Delaunay flips do not keep constraints);
	// no graph is new, so only the conversion's own apply puts it back
	// before the zone is taken.
	ConstraintGraph2* pG(polygon(rect(2, 2, 7, 7), CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Point2* pA(NULL);
	Point2* pB(NULL);
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	for(Point2* p: vV)
	{
		if(p->x() == 2 && p->y() == 2) pA = p;
		if(p->x() == 7 && p->y() == 2) pB = p;
	}
	ASSERT_TRUE(pA != NULL && pB != NULL);
	ASSERT_TRUE(dt.getAdjacentTriangle(pA, pB) != NULL);
	dt.insert(Point2(4.5, 2.001));
	ASSERT_TRUE(dt.getAdjacentTriangle(pA, pB) == NULL);
	Zone2* pOut(dt.createZone(pG, ZL_OUTSIDE));
	ASSERT_NE(pOut, nullptr);
	Zone2* pB2(pOut->convertToBoundedZone());
	ASSERT_NE(pB2, nullptr);
	const std::vector<Triangle2*> vB(trianglesOf(pB2));
	EXPECT_DOUBLE_EQ(exactArea(vB), 75.0);
	for(Triangle2* pT: vB) EXPECT_FALSE(insidePolygon(centroid(pT), rect(2, 2, 7, 7)));
	EXPECT_EQ(checkConstrainedMesh(dt), "");
}

} // namespace
