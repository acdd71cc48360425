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

#include "Bbox2.h"
#include "ConstraintGraph2.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "GeomTest.h"
#include "TrivaneTestData.h"
#include "Zone2.h"
#include "dt_oracle.h"
#include "line_oracle.h"
#include "ring_scene.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;
using refinetest::RingScene;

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
		RingScene r(rect(0, 0, s, s));
		r.dt.refine(r.pZone, 20.7, 0.001 * s, 0.02 * s, true);
		const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
		EXPECT_LE(longestEdge(vZ), 0.02 * s);
		EXPECT_EQ(checkConstrainedMesh(r.dt), "");
	}
	const std::vector<XY> unit(rect(0, 0, 1, 1));
	RingScene ref(unit);
	ref.dt.refine(ref.pZone, 20.7, 0.001, 0.03, true);
	std::vector<Point2*> vRefV;
	ref.dt.getVertexPointers(vRefV);
	for(int e: {-13, -60, -200, -400, 40, 200})
	{
		SCOPED_TRACE(e);
		const double s(std::ldexp(1.0, e));
		RingScene r(scaled(unit, s));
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

// A square of side 2^e is refined, or refinement says why not: sides whose
// squares underflow to zero cannot be measured in doubles, like those whose
// squares overflow.
TEST(RefineUnits, EveryRefusalSaysWhy)
{
	for(int e = -1060; e <= 1020; e += 10)
	{
		SCOPED_TRACE(e);
		const double s(std::ldexp(1.0, e));
		RingScene r(rect(0, 0, s, s));
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		r.dt.refine(r.pZone, 20.7, 0.001 * s, 0.1 * s, true);
		const std::string out(testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout());
		// Lengths by hypot: their squares underflow.
		double longest(0.0);
		for(Triangle2* pT: trianglesOf(r.pZone))
		{
			for(int i = 0; i < 3; ++i)
			{
				const Point2& a(*pT->getCorner((i + 1) % 3));
				const Point2& b(*pT->getCorner((i + 2) % 3));
				longest = std::max(longest, std::hypot(a.x() - b.x(), a.y() - b.y()));
			}
		}
		const bool bWarned(out.find("can not be measured in double precision") != std::string::npos);
		EXPECT_TRUE(bWarned || longest <= 0.1 * s) << out;
		if(e >= -530 && e <= 250)
		{
			EXPECT_FALSE(bWarned) << out;
		}
		if(e <= -540 || e >= 300)
		{
			EXPECT_TRUE(bWarned) << out;
		}
	}
}

namespace {

// The small triangle at map coordinates (degrees of longitude and latitude)
// and the larger side of its bounding box.
const std::vector<XY> mapTriangle = {{-73.98127, 41.324932}, {-73.961717, 41.348267}, {-74.0, 41.36}};
const double mapExtent(0.039);

// The double nearest to the exact coordinate that line a-b has at the other
// coordinate of v (along x where a-b runs more along x), in GMP rationals;
// a tie may go either way.
bool isRoundedPointOfLine(const XY& a, const XY& b, const XY& v)
{
	return lineoracle::isNearestOnLine(a.x, a.y, b.x, b.y, v.x, v.y, false);
}

// Exact distance of v from line a-b over the spacing of doubles at the
// magnitude of the coordinates.
double ulpsFromLine(const XY& a, const XY& b, const XY& v)
{
	mpq_t det;
	mpq_init(det);
	dtoracle::addTwiceArea(a, b, v, det);
	const double dist(std::fabs(mpq_get_d(det)) / std::hypot(b.x - a.x, b.y - a.y));
	mpq_clear(det);
	const double M(std::max(std::max(std::fabs(a.x), std::fabs(a.y)), std::max(std::fabs(b.x), std::fabs(b.y))));
	return dist / ulpScale(M);
}

// For each input side of pG's ring (the polygon poly), the vertices of its
// alive chain strictly between its ends.
std::vector<std::vector<XY>> splitPointsPerSide(ConstraintGraph2* pG, const std::vector<XY>& poly)
{
	std::vector<std::vector<XY>> out(poly.size());
	std::vector<ConstraintSegment2*> vChain;
	pG->getAliveConstraintChain(vChain);
	for(ConstraintSegment2* pS: vChain)
	{
		for(const Point2* pV: {pS->getSrc(), pS->getTrg()})
		{
			const XY v{pV->x(), pV->y()};
			if(std::find(poly.begin(), poly.end(), v) != poly.end()) continue;
			// The side it lies next to (within a millionth of the extent).
			size_t best(0);
			double bestUlps(HUGE_VAL);
			for(size_t i = 0; i < poly.size(); ++i)
			{
				const double u(ulpsFromLine(poly[i], poly[(i + 1) % poly.size()], v));
				if(u < bestUlps)
				{
					bestUlps = u;
					best = i;
				}
			}
			if(std::find(out[best].begin(), out[best].end(), v) == out[best].end()) out[best].push_back(v);
		}
	}
	return out;
}

} // namespace

// Small triangles at map coordinates: circumcentres must be computed where
// the triangle lies, not at the origin, or refinement places its vertices
// wrongly without end. The triangle's sides are hull edges here.
TEST(RefineUnits, MapCoordinatesEnd)
{
	RingScene r(mapTriangle);
	r.dt.refine(r.pZone, 20.7, 1e-3 * mapExtent, 0.03 * mapExtent, true);
	const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
	EXPECT_LE(longestEdge(vZ), 0.03 * mapExtent);
	EXPECT_LT(r.dt.numberOfPoints(), 5000u);
	EXPECT_EQ(checkConstrainedMesh(r.dt), "");
	std::vector<Triangle2*> vAll;
	r.dt.getTrianglePointers(vAll);
	EXPECT_EQ(vZ.size(), vAll.size());

	// A map of 116 sides in a box of 0.6 by 0.45 degrees at 30 degrees.
	std::vector<Segment2> raw, segs;
	generateRandomPolygon(116, 0.0, 1.0, raw, 1);
	for(const Segment2& s: raw)
	{
		segs.push_back(Segment2(Point2(-74.3 + 0.6 * s.getSrc().x(), 41.0 + 0.45 * s.getSrc().y()),
			Point2(-74.3 + 0.6 * s.getTrg().x(), 41.0 + 0.45 * s.getTrg().y())));
	}
	Dt2 dt(100);
	ConstraintGraph2* pG(dt.createConstraint(segs, CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pZone(dt.createZone(pG, ZL_INSIDE));
	std::vector<Point2*> vInput;
	dt.getVertexPointers(vInput);
	Bbox2 box;
	for(Point2* p: vInput) box.add(*p);
	const double d(box.getMaxRange());
	dt.refine(pZone, 30, 1e-3 * d, 0.0025 * d, true);
	EXPECT_LE(longestEdge(trianglesOf(pZone)), 0.0025 * d);
	EXPECT_EQ(checkConstrainedMesh(dt), "");
}

// Where doubles cannot split an edge any further, refinement leaves that
// edge alone after one warning, and ends.
TEST(RefineUnits, UnsplittableEdgeWarnsOnce)
{
	const double u(std::ldexp(1.0, -52));
	RingScene r({{1, 0}, {1 + 2 * u, 0}, {1 + u, std::ldexp(1.0, -60)}});
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	r.dt.refine(r.pZone, 20, 1e-300, 1e-300, true);
	const std::string out(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
	EXPECT_EQ(checkConstrainedMesh(r.dt), "");
	const std::string warning("does not allow to split a segment further, giving up");
	size_t numWarnings(0);
	for(size_t at(out.find(warning)); at != std::string::npos; at = out.find(warning, at + 1)) ++numWarnings;
	// Each triangle that asks for such a split is retired with one warning,
	// not warned about again in each later sweep.
	EXPECT_GT(numWarnings, 0u);
	EXPECT_LE(numWarnings, trianglesOf(r.pZone).size()) << out;
	EXPECT_LT(r.dt.numberOfPoints(), 20u);
}

// Split points of constraint segments: inside the mesh each is the double
// nearest to a point of its input segment (exact rationals), however often
// the segment was split, so the constraints stay straight and the zone keeps
// the polygon's area. On the hull a split point may only lie on the side or
// outside it (else a sliver would stay between hull and zone): it bends out
// by no more than the later splits need.
TEST(RefineUnits, SplitPointsStayOnTheirSegments)
{
	{
		// The triangle inside a box: its sides are interior edges.
		std::vector<XY> pts{{-74.1, 41.2}, {-73.8, 41.2}, {-73.8, 41.5}, {-74.1, 41.5}};
		pts.insert(pts.end(), mapTriangle.begin(), mapTriangle.end());
		RingScene s(mapTriangle, pts);
		Dt2& dt(s.dt);
		ConstraintGraph2* pG(s.pG);
		Zone2* pZone(s.pZone);
		dt.refine(pZone, 30, 1e-3 * mapExtent, 0.05 * mapExtent, true);
		EXPECT_EQ(checkConstrainedMesh(dt), "");
		const std::vector<std::vector<XY>> sides(splitPointsPerSide(pG, mapTriangle));
		size_t numSplits(0);
		for(size_t i = 0; i < sides.size(); ++i)
		{
			for(const XY& v: sides[i])
			{
				EXPECT_TRUE(isRoundedPointOfLine(mapTriangle[i], mapTriangle[(i + 1) % 3], v)) << i << ": " << v.x << " " << v.y;
				++numSplits;
			}
		}
		EXPECT_GT(numSplits, 40u);
		const double area(shoelace(mapTriangle));
		EXPECT_NEAR(exactArea(trianglesOf(pZone)), area, 1e-12 * area);
	}
	{
		// The triangle alone: its sides are hull edges.
		RingScene r(mapTriangle);
		r.dt.refine(r.pZone, 30, 1e-3 * mapExtent, 0.05 * mapExtent, true);
		EXPECT_EQ(checkConstrainedMesh(r.dt), "");
		const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
		std::vector<Triangle2*> vAll;
		r.dt.getTrianglePointers(vAll);
		EXPECT_EQ(vZ.size(), vAll.size());
		const std::vector<std::vector<XY>> sides(splitPointsPerSide(r.pG, mapTriangle));
		size_t numSplits(0);
		for(size_t i = 0; i < sides.size(); ++i)
		{
			for(const XY& v: sides[i])
			{
				EXPECT_LE(dtoracle::orient(mapTriangle[i], mapTriangle[(i + 1) % 3], v), 0);
				EXPECT_LE(ulpsFromLine(mapTriangle[i], mapTriangle[(i + 1) % 3], v), 16384.0) << i << ": " << v.x << " " << v.y;
				++numSplits;
			}
		}
		EXPECT_GT(numSplits, 40u);
		const double area(shoelace(mapTriangle));
		EXPECT_NEAR(exactArea(vZ), area, 5e-8 * area);
	}
}
