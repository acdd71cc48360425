// Inside and outside zones of oriented rings that run over their own edges:
// a ring with a slit, a keyhole, a side that runs back along itself, a
// square run twice, and rings with a slit or spike outward, a vertex on its
// own edge and a figure eight through a vertex; each also given clockwise.
// Checked against the areas of the regions and against the winding number
// of every triangle's centroid around the ring, computed here: inside and
// outside split the mesh, a part run once each way encloses nothing, and
// the outside is where the ring winds least (nowhere around a
// counter-clockwise ring, most often clockwise around a clockwise one).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "Zone2.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;

namespace {

// Winding number of p around the closed sequence (first point repeated at
// the end); p never lies on the ring here (a centroid of a mesh triangle
// whose edges include the ring's pieces).
int windingNumber(const XY& p, const std::vector<XY>& ring)
{
	int w(0);
	for(size_t i = 0; i + 1 < ring.size(); ++i)
	{
		const XY& a(ring[i]);
		const XY& b(ring[i + 1]);
		const int side(dtoracle::orient(a, b, p));
		if(a.y <= p.y && b.y > p.y && side > 0) ++w;
		else if(a.y > p.y && b.y <= p.y && side < 0) --w;
	}
	return w;
}

std::vector<XY> mirrored(std::vector<XY> v)
{
	return std::vector<XY>(v.rbegin(), v.rend());
}

struct Ring
{
	const char* name;
	std::vector<XY> points; // closed: the first point again at the end
	double inside;          // area of the inside zone
	double insideMirrored;  // the same for the ring run backwards
};

struct Zones
{
	double inside, outside, global;
	size_t numOverlap, numMissing;
	size_t numWrongInside, numWrongOutside;
};

// The zones of one ring in a box -5..15 (area 400), oriented graph.
Zones zonesOf(const std::vector<XY>& ring)
{
	Trivane_2D dt(64);
	dt.insert({Point2(-5, -5), Point2(15, -5), Point2(15, 15), Point2(-5, 15)});
	std::vector<Segment2> vSegs;
	for(size_t i = 0; i + 1 < ring.size(); ++i)
	{
		vSegs.push_back(Segment2(Point2(ring[i].x, ring[i].y), Point2(ring[i + 1].x, ring[i + 1].y)));
	}
	ConstraintGraph2* pGraph(dt.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pIn(dt.createZone(pGraph, ZL_INSIDE));
	Zone2* pOut(dt.createZone(pGraph, ZL_OUTSIDE));
	Zone2* pAll(dt.createZone(NULL, ZL_GLOBAL));
	const std::vector<Triangle2*> vIn(trianglesOf(pIn)), vOut(trianglesOf(pOut)), vAll(trianglesOf(pAll));
	Zones z{exactArea(vIn), exactArea(vOut), exactArea(vAll), 0, 0, 0, 0};
	const std::set<Triangle2*> sIn(vIn.begin(), vIn.end()), sOut(vOut.begin(), vOut.end());
	for(Triangle2* pT: vAll)
	{
		const bool bIn(sIn.count(pT) != 0), bOut(sOut.count(pT) != 0);
		if(bIn && bOut) ++z.numOverlap;
		if(!bIn && !bOut) ++z.numMissing;
	}
	int wMin(0);
	for(Triangle2* pT: vAll) wMin = std::min(wMin, windingNumber(centroid(pT), ring));
	for(Triangle2* pT: vIn)
	{
		if(windingNumber(centroid(pT), ring) == wMin) ++z.numWrongInside;
	}
	for(Triangle2* pT: vOut)
	{
		if(windingNumber(centroid(pT), ring) != wMin) ++z.numWrongOutside;
	}
	return z;
}

TEST(ZoneRings, InsideAndOutsideSplitTheMeshForRingsOverTheirOwnEdges)
{
	const Ring rings[] = {
		{"square with a slit into it", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}, {5, 10}, {0, 10}, {0, 0}}, 100, 300},
		{"keyhole", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 10}, {0, 10}, {0, 0}}, 96, 304},
		{"side running back along itself", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 8}, {0, 0}}, 100, 300},
		{"square run twice", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, 300},
		{"slit outward", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 13}, {5, 10}, {0, 10}, {0, 0}}, 100, 300},
		{"spike outward at a corner", {{0, 0}, {10, 0}, {10, 10}, {13, 13}, {10, 10}, {0, 10}, {0, 0}}, 100, 300},
		{"vertex on its own edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}, {0, 0}}, 50, 350},
		{"figure eight through a vertex", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}, {0, 0}}, 50, 350},
		// Left half run twice: the right half lies left of the square's
		// edges and right of the middle one; it is inside (left of the
		// border somewhere) and not outside.
		{"square and its left half", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}, {5, 10}, {0, 10}, {0, 0}}, 100, 350},
	};
	for(const Ring& r: rings)
	{
		for(bool bMirror: {false, true})
		{
			const std::string name(std::string(r.name) + (bMirror ? ", clockwise" : ""));
			const Zones z(zonesOf(bMirror ? mirrored(r.points) : r.points));
			const double inside(bMirror ? r.insideMirrored : r.inside);
			EXPECT_EQ(z.global, 400.0) << name;
			EXPECT_EQ(z.inside, inside) << name;
			EXPECT_EQ(z.outside, 400.0 - inside) << name;
			EXPECT_EQ(z.numOverlap, 0u) << name;
			EXPECT_EQ(z.numMissing, 0u) << name;
			EXPECT_EQ(z.numWrongInside, 0u) << name;
			EXPECT_EQ(z.numWrongOutside, 0u) << name;
		}
	}
}

} // namespace
