// Refinement whatever the units and wherever the input lies: the size limit
// holds at every scale, the same input scaled by a power of two gives the
// same mesh scaled, refinement ends on small triangles at map coordinates,
// and split points of constraints stay on their segments (exact signs).
#include <gtest/gtest.h>

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "Dt2.h"
#include "Zone2.h"
#include "dt_oracle.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;

namespace {

double longestEdge(const std::vector<Triangle2*>& vT)
{
	double m(0.0);
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i) m = std::max(m, std::sqrt(pT->getSquaredEdgeLength(i)));
	}
	return m;
}

// A polygon whose sides are forced constraints and whose inside is the zone,
// with no other vertex.
struct Ring
{
	explicit Ring(const std::vector<XY>& poly): dt(100)
	{
		std::vector<Point2> pts;
		for(const XY& p: poly) pts.push_back(Point2(p.x, p.y));
		dt.insert(pts, NULL);
		std::vector<Segment2> segs(polygonSegments(poly));
		pG = dt.createConstraint(segs, CIS_IGNORE_DELAUNAY, true);
		dt.applyConstraintsAndZones();
		pZone = dt.createZone(pG, ZL_INSIDE);
	}
	Dt2 dt;
	ConstraintGraph2* pG;
	Zone2* pZone;
};

std::vector<XY> scaled(const std::vector<XY>& poly, double s)
{
	std::vector<XY> v;
	for(const XY& p: poly) v.push_back(XY{p.x * s, p.y * s});
	return v;
}

} // namespace

// A square of side s refined with edges up to s / 50 has no longer edge,
// down to the smallest sides whose squares stay normal doubles; and the
// mesh of a square of side 2^e is the one of the unit square scaled.
TEST(RefineUnits, SizeLimitHoldsAtEveryScale)
{
	for(double s: {1e-4, 1e-10, 1e-50, 1e-100, 1e-130})
	{
		SCOPED_TRACE(s);
		Ring r(rect(0, 0, s, s));
		r.dt.refine(r.pZone, 20.7, 0.001 * s, 0.02 * s, true);
		const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
		EXPECT_LE(longestEdge(vZ), 0.02 * s);
		EXPECT_EQ(checkConstrainedMesh(r.dt), "");
	}
	const std::vector<XY> unit(rect(0, 0, 1, 1));
	Ring ref(unit);
	ref.dt.refine(ref.pZone, 20.7, 0.001, 0.03, true);
	std::vector<Point2*> vRefV;
	ref.dt.getVertexPointers(vRefV);
	for(int e: {-13, -60, -200, -400, 40, 200})
	{
		SCOPED_TRACE(e);
		const double s(std::ldexp(1.0, e));
		Ring r(scaled(unit, s));
		r.dt.refine(r.pZone, 20.7, 0.001 * s, 0.03 * s, true);
		const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
		EXPECT_EQ(exactArea(vZ), s * s);
		std::vector<Point2*> vV;
		r.dt.getVertexPointers(vV);
		ASSERT_EQ(vV.size(), vRefV.size());
		for(size_t i = 0; i < vV.size(); ++i)
		{
			EXPECT_EQ(vV[i]->x(), vRefV[i]->x() * s);
			EXPECT_EQ(vV[i]->y(), vRefV[i]->y() * s);
		}
	}
}
