// Refinement next to input angles below the wanted minimum angle: the
// triangles in such a corner are not split again and again, the vertex count
// stays near what the size limit asks for, and one warning names the angle;
// on a generated lake every other triangle meets the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../tools/lake_outline.h"
#include "ConstraintGraph2.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "corner_oracle.h"
#include "ring_scene.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;
using refinetest::RingScene;
using contest::ConInput;
using contest::readConInput;

namespace {

struct Refined
{
	size_t numVertices;
	double longestZoneEdge;
	double zoneArea;
	std::string meshFault;
	std::string out;
};

Refined refineRing(const std::vector<XY>& ring, const std::vector<XY>& points, double minEdge, double maxEdge)
{
	RingScene r(ring, points);
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	r.dt.refine(r.pZone, 20.7, minEdge, maxEdge, true);
	Refined res;
	res.out = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
	res.numVertices = r.dt.numberOfPoints();
	const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
	res.longestZoneEdge = 0.0;
	for(Triangle2* pT: vZ)
	{
		for(int i = 0; i < 3; ++i) res.longestZoneEdge = std::max(res.longestZoneEdge, std::sqrt(pT->getSquaredEdgeLength(i)));
	}
	res.zoneArea = exactArea(vZ);
	res.meshFault = checkConstrainedMesh(r.dt);
	return res;
}

size_t occurrences(const std::string& text, const std::string& what)
{
	size_t n(0);
	for(size_t at(text.find(what)); at != std::string::npos; at = text.find(what, at + 1)) ++n;
	return n;
}

} // namespace

// A ring with a spike of 1e-12 rad (and of 1e-6 rad): its two sides of
// length 0.9 meet at (0, 0). With min edge 1e-6 and max edge 0.024 the
// spike needs no more vertices than its two sides cut to the size limit,
// beyond those of the same ring with the spike cut off; the spike's angle is
// named in one warning.
TEST(RefineSmallInputAngles, SpikeStaysNearTheRingWithoutIt)
{
	ConInput in;
	ASSERT_TRUE(readConInput(std::string(TESTDATA_DIR) + "/found/spike_1e-12rad.poly.txt", in));
	ASSERT_EQ(in.vEdges.size(), 4u);
	std::vector<XY> ring, points;
	for(int i = 0; i < 4; ++i) ring.push_back(XY{in.vPoints[i].x(), in.vPoints[i].y()});
	for(size_t i = 4; i < in.vPoints.size(); ++i) points.push_back(XY{in.vPoints[i].x(), in.vPoints[i].y()});
	const double maxEdge(0.024);
	const double spikeLength(std::hypot(ring[3].x, ring[3].y));
	const std::vector<XY> cutOff{ring[1], ring[2], ring[3]};
	const Refined without(refineRing(cutOff, points, 1e-6, maxEdge));
	struct Case { const char* name; double tipY; };
	const Case cases[] = {{"1e-12 rad (the found file)", ring[3].y}, {"1e-6 rad", 0.9e-6}};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<XY> spiked(ring);
		spiked[3].y = c.tipY;
		const Refined with(refineRing(spiked, points, 1e-6, maxEdge));
		EXPECT_LE(double(with.numVertices), double(without.numVertices) + 4.0 * spikeLength / maxEdge) << without.numVertices;
		EXPECT_LE(with.longestZoneEdge, maxEdge);
		EXPECT_NEAR(with.zoneArea, shoelace(spiked), 1e-12 * shoelace(spiked));
		EXPECT_EQ(with.meshFault, "");
		// The ring's corner of 11.3 degrees at (1, 0.5) is the other one.
		EXPECT_EQ(occurrences(with.out, "between two constraint segments at (0, 0) is below minAngleDegree=20.7"), 1u) << with.out;
		EXPECT_EQ(occurrences(with.out, "(and so do those at 1 more such angle)"), 1u) << with.out;
		EXPECT_EQ(occurrences(with.out, "WARNING"), 1u) << with.out;
	}
}

// A ring whose angles are all above the minimum gets no warning; one with a
// single corner below it gets one that names that corner alone.
TEST(RefineSmallInputAngles, WarningNamesEachSmallCorner)
{
	const Refined square(refineRing(rect(0, 0, 1, 1), {}, 1e-6, 0.05));
	EXPECT_EQ(square.out.find("WARNING"), std::string::npos) << square.out;
	EXPECT_LE(square.longestZoneEdge, 0.05);
	// Corners of 10, 85 and 85 degrees.
	const double h(std::tan(5.0 * 3.141592653589793 / 180.0));
	const Refined wedge(refineRing({{0, 0}, {1, -h}, {1, h}}, {}, 1e-6, 0.05));
	EXPECT_EQ(occurrences(wedge.out, "WARNING"), 1u) << wedge.out;
	EXPECT_EQ(occurrences(wedge.out, "between two constraint segments at (0, 0) is below minAngleDegree=20.7: "
		"the triangles in that corner keep smaller angles\n"), 1u) << wedge.out;
	EXPECT_LE(wedge.longestZoneEdge, 0.05);
}


namespace {

// The area of a ring.
double ringArea(const lake_outline::Lake& lake, size_t first, size_t n)
{
	std::vector<XY> v;
	for(size_t k = first; k < first + n; ++k) v.push_back(XY{lake.vPoints[k].first, lake.vPoints[k].second});
	return shoelace(v);
}

// Every input segment's alive pieces are mesh edges that run from one of
// its ends to the other.
bool isChainOfMeshEdges(Dt2& dt, ConstraintSegment2* pSeg)
{
	std::vector<ConstraintSegment2*> vPieces;
	if(pSeg->isAlive()) vPieces.push_back(pSeg);
	else pSeg->getChildrenRec(vPieces);
	std::map<Point2*, int> degree;
	for(ConstraintSegment2* pP: vPieces)
	{
		if(!pP->isAlive()) continue;
		if(dt.getAdjacentTriangle(pP->getSrc(), pP->getTrg()) == NULL && dt.getAdjacentTriangle(pP->getTrg(), pP->getSrc()) == NULL) return false;
		++degree[pP->getSrc()];
		++degree[pP->getTrg()];
	}
	for(const auto& d: degree)
	{
		const bool bEnd(d.first == pSeg->getSrc() || d.first == pSeg->getTrg());
		if(d.second != (bEnd ? 1 : 2)) return false;
	}
	return degree.count(pSeg->getSrc()) != 0 && degree.count(pSeg->getTrg()) != 0;
}

double minAngleDegrees(const Triangle2* pT)
{
	double m(180.0);
	for(int i = 0; i < 3; ++i)
	{
		const Point2& c(*pT->getCorner(i));
		const Point2& a(*pT->getCorner((i + 1) % 3));
		const Point2& b(*pT->getCorner((i + 2) % 3));
		const double ux(a.x() - c.x()), uy(a.y() - c.y()), vx(b.x() - c.x()), vy(b.y() - c.y());
		m = std::min(m, std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / 3.141592653589793);
	}
	return m;
}

} // namespace

// A generated lake at map coordinates, the water refined at 20.7 degrees
// with max edge 2 % of the box: no zone edge above it, every triangle below
// the angle lies in the corner of an input angle below it, the water keeps
// its area, and every segment of the shore and the islands is a chain of
// mesh edges.
TEST(RefineSmallInputAngles, GeneratedLakeMeetsTheBounds)
{
	const size_t numInput(8000);
	const lake_outline::Lake lake(lake_outline::makeLake(numInput, 7));
	std::vector<Point2> vP;
	for(const auto& p: lake.vPoints) vP.push_back(Point2(p.first, p.second));
	std::vector<Segment2> vSeg;
	for(const auto& e: lake.vEdges) vSeg.push_back(Segment2(vP[size_t(e.first)], vP[size_t(e.second)]));
	Dt2 dt(100);
	dt.insert(vP, NULL);
	ConstraintGraph2* pG(dt.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pZone(dt.createZone(pG, ZL_INSIDE));
	std::vector<Triangle2*> vBefore;
	dt.getTrianglePointers(vBefore);
	const std::vector<corneroracle::InputCorner> vCorners(corneroracle::smallInputCorners(vSeg, vBefore, 20.7));
	double x0(HUGE_VAL), x1(-HUGE_VAL);
	for(const Point2& p: vP)
	{
		x0 = std::min(x0, p.x());
		x1 = std::max(x1, p.x());
	}
	const double maxEdge(0.02 * (x1 - x0));
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	dt.refine(pZone, 20.7, 0.001, maxEdge, true);
	const std::string out(testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout());
	EXPECT_EQ(checkConstrainedMesh(dt), "");

	const std::vector<Triangle2*> vZ(trianglesOf(pZone));
	size_t numBad(0), numUnexplained(0);
	for(Triangle2* pT: vZ)
	{
		for(int i = 0; i < 3; ++i) EXPECT_LE(std::sqrt(pT->getSquaredEdgeLength(i)), maxEdge);
		if(minAngleDegrees(pT) >= 20.7 - 1e-9) continue;
		++numBad;
		if(!corneroracle::insideSmallInputCorner(pT, vCorners)) ++numUnexplained;
	}
	EXPECT_EQ(numUnexplained, 0u) << numBad << " below the angle";
	// The lake has such corners inside the water.
	EXPECT_GT(numBad, 0u);

	// The shore's area less the islands'.
	const size_t shore(numInput * 5 / 8), island(numInput * 5 / 64);
	double water(ringArea(lake, 0, shore));
	for(size_t first = shore; first < lake.numRingVertices; first += island) water -= ringArea(lake, first, island);
	EXPECT_NEAR(exactArea(vZ), water, 1e-12 * water);

	std::vector<ConstraintSegment2*> vOriginal;
	pG->getOriginalConstraintSegments(vOriginal);
	ASSERT_EQ(vOriginal.size(), lake.vEdges.size());
	for(ConstraintSegment2* pSeg: vOriginal) EXPECT_TRUE(isChainOfMeshEdges(dt, pSeg));
}
