// A zone made from a set of triangles holds exactly those triangles, also
// when some are slivers one ulp wide (near 1e15) in which no double lies
// strictly inside: such a triangle offers no seed point to grow from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

std::set<Triangle2*> asSet(const std::vector<Triangle2*>& v)
{
	return std::set<Triangle2*>(v.begin(), v.end());
}

// Exact: no double point lies strictly inside t (its rounded barycentre
// and every double around it fail).
bool hasNoInnerDouble(Triangle2* t)
{
	double x(0), y(0);
	for(int i = 0; i < 3; ++i)
	{
		x += t->getCorner(i)->x() / 3;
		y += t->getCorner(i)->y() / 3;
	}
	for(int dx = -2; dx <= 2; ++dx)
	{
		for(int dy = -2; dy <= 2; ++dy)
		{
			double px(x), py(y);
			for(int k = 0; k < std::abs(dx); ++k) px = std::nextafter(px, dx > 0 ? HUGE_VAL : -HUGE_VAL);
			for(int k = 0; k < std::abs(dy); ++k) py = std::nextafter(py, dy > 0 ? HUGE_VAL : -HUGE_VAL);
			bool bInside(true);
			for(int i = 0; i < 3; ++i)
			{
				if(dtoracle::orient(xy(t->getCorner((i + 1) % 3)), xy(t->getCorner((i + 2) % 3)), XY{px, py}) <= 0) bInside = false;
			}
			if(bInside) return false;
		}
	}
	return true;
}

} // namespace

TEST(ZoneFromTriangles, SliversOneUlpWideAreKept)
{
	// A box near 1e15 (ulp 0.125) and a forced fan of nearly collinear
	// segments: each triangle between two of them is one ulp high.
	const double o(1e15);
	std::vector<Point2> vPoints{Point2(o, o), Point2(o + 64, o), Point2(o + 64, o + 64), Point2(o, o + 64)};
	std::vector<Segment2> vSeg;
	for(int k = 0; k < 4; ++k)
	{
		const Point2 a(o + 8, o + 16), b(o + 56, o + 16 + 0.125 * k);
		vSeg.push_back(Segment2(a, b));
		vSeg.push_back(Segment2(b, Point2(o + 32, o + 16 + 0.125 * (k + 1))));
	}
	Tri2 tri;
	tri.insert(vPoints);
	testing::internal::CaptureStdout();
	tri.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	testing::internal::GetCapturedStdout();
	std::vector<Triangle2*> vAll;
	tri.getTrianglePointers(vAll);
	std::vector<Triangle2*> vSlivers;
	for(Triangle2* t: vAll)
	{
		if(hasNoInnerDouble(t)) vSlivers.push_back(t);
	}
	ASSERT_GE(vSlivers.size(), 2u);
	// Each sliver alone, all slivers together, and all triangles.
	std::vector<std::vector<Triangle2*> > vSets{vSlivers, vAll};
	for(Triangle2* t: vSlivers) vSets.push_back(std::vector<Triangle2*>(1, t));
	for(std::vector<Triangle2*>& vSet: vSets)
	{
		testing::internal::CaptureStdout();
		Zone2* pZone(tri.createZone(vSet));
		const std::string out(testing::internal::GetCapturedStdout());
		ASSERT_NE(pZone, (Zone2*)NULL);
		EXPECT_EQ(pZone->getZoneLocation(), ZL_GROW);
		EXPECT_EQ(out.find("degenerate"), std::string::npos) << out;
		std::vector<Triangle2*> vGot;
		pZone->getTriangles(vGot);
		EXPECT_EQ(asSet(vGot), asSet(vSet)) << vSet.size() << " triangles given";
		EXPECT_EQ(vGot.size(), vSet.size());
	}
}
