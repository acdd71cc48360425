// Quality refinement of zones: the promised minimum angle, edge length and
// area limits hold on every zone triangle (angles computed here from the
// coordinates), constraint segments stay chains of mesh edges, zone areas
// are kept (exact rationals), and the mesh stays counter-clockwise, linked
// and constrained Delaunay (exact in-circle signs). Also the parameter
// object, the refusals, refinement candidates and the zone quality check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "MeshGenParams.h"
#include "RefineCandidate.h"
#include "Trivane_2D.h"
#include "WalkRandom.h"
#include "Zone2.h"
#include "corner_oracle.h"
#include "dt_testutil.h"
#include "ring_scene.h"
#include "test_env.h"
#include "zone_oracle.h"

using corneroracle::InputCorner;
using corneroracle::insideSmallInputCorner;
using corneroracle::smallInputCorners;
using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;
using refinetest::RingScene;

namespace {

const double PI(3.141592653589793);

double minAngleDeg(const Triangle2* pT)
{
	double worst(180.0);
	for(int i = 0; i < 3; ++i)
	{
		const Point2* a(pT->getCorner(i));
		const Point2* b(pT->getCorner((i + 1) % 3));
		const Point2* c(pT->getCorner((i + 2) % 3));
		const double ux(b->x() - a->x()), uy(b->y() - a->y()), vx(c->x() - a->x()), vy(c->y() - a->y());
		const double ang(std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / PI);
		worst = std::min(worst, ang);
	}
	return worst;
}

double maxEdge(const Triangle2* pT)
{
	double m(0.0);
	for(int i = 0; i < 3; ++i) m = std::max(m, std::sqrt(sqDistance25D(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3))));
	return m;
}

double area(const Triangle2* pT) { return exactArea(std::vector<Triangle2*>(1, const_cast<Triangle2*>(pT))); }

// Every alive piece of every graph is a mesh edge.
bool graphIsInMesh(Dt2& dt, ConstraintGraph2* pG)
{
	std::vector<ConstraintSegment2*> vChain;
	pG->getAliveConstraintChain(vChain);
	if(vChain.empty()) return false;
	for(ConstraintSegment2* pS: vChain)
	{
		if(dt.getAdjacentTriangle(pS->getSrc(), pS->getTrg()) == NULL && dt.getAdjacentTriangle(pS->getTrg(), pS->getSrc()) == NULL) return false;
	}
	return true;
}

struct Scene
{
	Scene(const std::vector<XY>& poly, ConstraintInsertionStrategy cis, unsigned seed = 5, size_t n = 40): dt(100)
	{
		fillPoints(dt, n, seed);
		std::vector<Segment2> segs(polygonSegments(poly));
		pG = dt.createConstraint(segs, cis, true);
		dt.applyConstraintsAndZones();
		pZone = dt.createZone(pG, ZL_INSIDE);
	}
	Dt2 dt;
	ConstraintGraph2* pG;
	Zone2* pZone;
};

double circumradius(const Triangle2* pT)
{
	double prod(1.0);
	for(int i = 0; i < 3; ++i) prod *= std::sqrt(sqDistance25D(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3)));
	const Point2* a(pT->getCorner(0));
	const Point2* b(pT->getCorner(1));
	const Point2* c(pT->getCorner(2));
	const double twiceArea(std::fabs((b->x() - a->x()) * (c->y() - a->y()) - (b->y() - a->y()) * (c->x() - a->x())));
	return prod / (2.0 * twiceArea);
}

// True when the circumcentre of pT lies beyond one of its own constraint or
// hull edges that is shorter than twice minEdgeLength: refinement splits no
// such edge, and the circumcentre cannot be reached without crossing it.
bool circumcentreBeyondShortBorder(Dt2& dt, Triangle2* pT, double minEdgeLength)
{
	const Point2& a(*pT->getCorner(0));
	const Point2& b(*pT->getCorner(1));
	const Point2& c(*pT->getCorner(2));
	const double bx(b.x() - a.x()), by(b.y() - a.y()), cx(c.x() - a.x()), cy(c.y() - a.y());
	const double d(2.0 * (bx * cy - by * cx));
	const double ux(a.x() + (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d);
	const double uy(a.y() + (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d);
	for(int i = 0; i < 3; ++i)
	{
		const Point2& p(*pT->getCorner(i));
		const Point2& q(*pT->getCorner((i + 1) % 3));
		const Point2& r(*pT->getCorner((i + 2) % 3));
		if(pT->getOppositeTriangle(i) != NULL && !dt.isConstraint(pT, i)) continue;
		if(sqDistance25D(q, r) >= 4.0 * minEdgeLength * minEdgeLength) continue;
		const double sideOfCorner((r.x() - q.x()) * (p.y() - q.y()) - (r.y() - q.y()) * (p.x() - q.x()));
		const double sideOfCentre((r.x() - q.x()) * (uy - q.y()) - (r.y() - q.y()) * (ux - q.x()));
		if(sideOfCorner * sideOfCentre < 0.0) return true;
	}
	return false;
}

struct XYLess
{
	bool operator()(const XY& a, const XY& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};

// Input vertices where two consecutive input directions (input segments
// and edges of the input's convex hull, taken from the mesh before
// refinement) meet at less than limitDeg.
std::set<XY, XYLess> smallInputAngleVertices(const std::vector<Segment2>& segs, const std::vector<Triangle2*>& vMesh, double limitDeg)
{
	std::map<XY, std::vector<double>, XYLess> mDirs;
	auto add = [&](const Point2& a, const Point2& b)
	{
		mDirs[XY{a.x(), a.y()}].push_back(std::atan2(b.y() - a.y(), b.x() - a.x()));
		mDirs[XY{b.x(), b.y()}].push_back(std::atan2(a.y() - b.y(), a.x() - b.x()));
	};
	for(const Segment2& s: segs) add(s.getSrc(), s.getTrg());
	for(Triangle2* pT: vMesh)
	{
		for(int i = 0; i < 3; ++i)
		{
			if(pT->getOppositeTriangle(i) == NULL) add(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3));
		}
	}
	std::set<XY, XYLess> sOut;
	for(auto& entry: mDirs)
	{
		std::vector<double>& v(entry.second);
		std::sort(v.begin(), v.end());
		for(size_t i = 0; i < v.size(); ++i)
		{
			double gap((i + 1 < v.size() ? v[i + 1] : v[0] + 2 * PI) - v[i]);
			if(gap > 0.0 && gap * 180.0 / PI < limitDeg) sOut.insert(entry.first);
		}
	}
	return sOut;
}

namespace {
std::vector<XY> vertexCoordinates(Dt2& dt);
} // namespace

TEST(MeshGenParams, DefaultsAndZoneMessage)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	::testing::internal::CaptureStderr();
	MeshGenParams p(s.pZone);
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(p.minAngleDegree, 20.0);
	EXPECT_EQ(p.minEdgeLength, 0.001);
	EXPECT_EQ(p.maxEdgeLength, DBL_MAX);
	EXPECT_EQ(p.maxTriangleArea, DBL_MAX);
	EXPECT_TRUE(p.bConstraintSplitting);
	EXPECT_EQ(p.getMaxEdgeLength(NULL), DBL_MAX);
	MeshGenParams q(p);
	q.maxEdgeLength = 2;
	p = q;
	EXPECT_EQ(p.getMaxEdgeLength(NULL), 2.0);

	Zone2* pOut(s.dt.createZone(s.pG, ZL_OUTSIDE));
	::testing::internal::CaptureStderr();
	MeshGenParams r(pOut);
	EXPECT_NE(::testing::internal::GetCapturedStderr().find("The zoneLocation must be ZL_INSIDE or ZL_BOUNDED"), std::string::npos);
	EXPECT_EQ(r.minAngleDegree, 20.0);
}

TEST(Refine, MeetsAngleAndLengthAndKeepsConstraints)
{
	struct Case { std::vector<XY> poly; ConstraintInsertionStrategy cis; double angle; double maxLen; };
	const std::vector<XY> lShape = {{1, 1}, {9, 1}, {9, 4.5}, {4.25, 4.5}, {4.25, 9}, {1, 9}};
	const Case cases[] = {
		{rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY, 20.0, 1.0},
		{lShape, CIS_KEEP_DELAUNAY, 25.0, DBL_MAX},
		{lShape, CIS_IGNORE_DELAUNAY, 30.0, 2.0},
	};
	for(const Case& c: cases)
	{
		Scene s(c.poly, c.cis);
		const size_t before(s.dt.numberOfPoints());
		const std::vector<XY> vBefore(vertexCoordinates(s.dt));
		s.dt.refine(s.pZone, c.angle, 0.001, c.maxLen, true);
		// Refinement places vertices only in the zone or on its border (the
		// sides are axis-parallel: a split on a side shares its coordinate).
		for(const XY& v: vertexCoordinates(s.dt))
		{
			if(std::binary_search(vBefore.begin(), vBefore.end(), v, XYLess())) continue;
			bool bOnSide(false);
			for(size_t i = 0; i < c.poly.size(); ++i)
			{
				const XY& a(c.poly[i]);
				const XY& b(c.poly[(i + 1) % c.poly.size()]);
				const bool bInX(std::min(a.x, b.x) <= v.x && v.x <= std::max(a.x, b.x));
				const bool bInY(std::min(a.y, b.y) <= v.y && v.y <= std::max(a.y, b.y));
				bOnSide = bOnSide || (bInX && bInY && (a.x == b.x ? v.x == a.x : v.y == a.y));
			}
			EXPECT_TRUE(bOnSide || insidePolygon(v, c.poly)) << v.x << " " << v.y;
		}
		const std::vector<Triangle2*> vZ(trianglesOf(s.pZone));
		EXPECT_GT(s.dt.numberOfPoints(), before);
		size_t numBad(0);
		for(Triangle2* pT: vZ)
		{
			if(minAngleDeg(pT) < c.angle - 1e-6) ++numBad;
			EXPECT_LE(maxEdge(pT), c.maxLen);
			EXPECT_TRUE(insidePolygon(centroid(pT), c.poly));
		}
		EXPECT_EQ(numBad, 0u) << "angle " << c.angle;
		EXPECT_DOUBLE_EQ(exactArea(vZ), shoelace(c.poly));
		for(size_t i = 0; i < c.poly.size(); ++i)
		{
			EXPECT_TRUE(segmentIsConstraintChain(s.dt, c.poly[i], c.poly[(i + 1) % c.poly.size()]));
		}
		EXPECT_TRUE(graphIsInMesh(s.dt, s.pG));
		EXPECT_EQ(checkConstrainedMesh(s.dt), "");
		std::vector<Triangle2*> vAll;
		s.dt.getTrianglePointers(vAll);
		EXPECT_DOUBLE_EQ(exactArea(vAll), 100.0);
	}
}

TEST(Refine, RefusalsChangeNothing)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	const size_t n(s.dt.numberOfPoints());
	s.dt.refine(s.pZone, 30.000001, 0.001, DBL_MAX, true);
	EXPECT_EQ(s.dt.numberOfPoints(), n);
	Zone2* pOut(s.dt.createZone(s.pG, ZL_OUTSIDE));
	s.dt.refine(pOut, 20, 0.001, DBL_MAX, true);
	EXPECT_EQ(s.dt.numberOfPoints(), n);
	// A zone of another triangulation, and a deleted one, are refused.
	Scene other(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	s.dt.refine(other.pZone, 20, 0.001, 0.5, true);
	EXPECT_EQ(other.dt.numberOfPoints(), n);
	Zone2* pGone(s.dt.createZone(s.pG, ZL_INSIDE));
	s.dt.deleteZone(pGone);
	s.dt.refine(pGone, 20, 0.001, 0.5, true);
	EXPECT_EQ(s.dt.numberOfPoints(), n);
	s.dt.refine(NULL, 20, 0.001, DBL_MAX, true);
	s.dt.refineMain(NULL);
	EXPECT_EQ(s.dt.numberOfPoints(), n);

	Trivane_2D facade(10);
	::testing::internal::CaptureStderr();
	facade.refine(NULL, 20, 0.001, 1, true);
	facade.refine(s.pZone, 31, 0.001, 1, true);
	const std::string err(::testing::internal::GetCapturedStderr());
	EXPECT_NE(err.find("Warning: Trivane_2D::refine(..) has been called with pZone==NULL"), std::string::npos);
	EXPECT_NE(err.find("Warning: Trivane_2D::refine(..), minAngleDegree can't be >30"), std::string::npos);
	EXPECT_EQ(s.dt.numberOfPoints(), n);

	// A negative angle is refused: nothing changes.
	s.dt.refine(s.pZone, -5, 0.001, DBL_MAX, true);
	EXPECT_EQ(s.dt.numberOfPoints(), n);

	// 30 degrees is accepted.
	s.dt.refine(s.pZone, 30.0, 0.001, DBL_MAX, true);
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
}

TEST(Refine, GoodZoneGetsNoVertex)
{
	Dt2 dt(10);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0.5, std::sqrt(0.75))}, NULL);
	Zone2* pB(dt.createZone(NULL, ZL_GLOBAL)->convertToBoundedZone());
	ASSERT_NE(pB, nullptr);
	dt.refine(pB, 20, 0.001, DBL_MAX, true);
	EXPECT_EQ(dt.numberOfPoints(), 3u);
	EXPECT_EQ(dt.numberOfSteinerVertices(), 0u);
	// An angle limit of zero asks for no angle at all.
	dt.refine(pB, 0, 0.001, DBL_MAX, true);
	EXPECT_EQ(dt.numberOfPoints(), 3u);
}

TEST(Refine, NoConstraintSplittingKeepsSegmentsWhole)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY, 9, 25);
	s.dt.refine(s.pZone, 28, 0.001, DBL_MAX, false);
	std::vector<ConstraintSegment2*> vChain;
	s.pG->getAliveConstraintChain(vChain);
	EXPECT_EQ(vChain.size(), 4u);
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
	EXPECT_DOUBLE_EQ(exactArea(trianglesOf(s.pZone)), 36.0);
}

TEST(Refine, AreaLimitAndPositionDependentLength)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	MeshGenParams p(s.pZone);
	p.maxTriangleArea = 0.5;
	s.dt.refineAdvanced(&p);
	for(Triangle2* pT: trianglesOf(s.pZone)) EXPECT_LE(area(pT), 0.5);
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");

	// Finer only near (5, 5).
	struct NearCentre: public MeshGenParams
	{
		explicit NearCentre(Zone2* z): MeshGenParams(z) {}
		double getMaxEdgeLength(Triangle2* pT) override
		{
			const XY c(centroid(pT));
			return std::hypot(c.x - 5, c.y - 5) < 1.5 ? 0.3 : DBL_MAX;
		}
	};
	Scene t(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	NearCentre q(t.pZone);
	t.dt.refineAdvanced(&q);
	size_t numFarLong(0);
	for(Triangle2* pT: trianglesOf(t.pZone))
	{
		const XY c(centroid(pT));
		const double d(std::hypot(c.x - 5, c.y - 5));
		if(d < 1.5) { EXPECT_LE(maxEdge(pT), 0.3); }
		if(d > 2.5 && maxEdge(pT) > 0.6) ++numFarLong;
	}
	EXPECT_GT(numFarLong, 0u);
	EXPECT_EQ(checkConstrainedMesh(t.dt), "");
}

// Input vertices that lie within a relative 1e-9 of an edge of the input's
// convex hull without being its ends, and the ends of such an edge. The
// input's own triangles there are slivers, and no split point of that hull
// edge can both stay in double precision and keep the hull convex.
std::set<XY, XYLess> nearlyOnHullVertices(const std::vector<Point2>& pts, const std::vector<Triangle2*>& vMesh)
{
	std::set<XY, XYLess> sOut;
	for(Triangle2* pT: vMesh)
	{
		for(int i = 0; i < 3; ++i)
		{
			if(pT->getOppositeTriangle(i) != NULL) continue;
			const Point2& a(*pT->getCorner((i + 1) % 3));
			const Point2& b(*pT->getCorner((i + 2) % 3));
			const double len(std::sqrt(sqDistance25D(a, b)));
			for(const Point2& c: pts)
			{
				if(c == a || c == b) continue;
				const double t(((c.x() - a.x()) * (b.x() - a.x()) + (c.y() - a.y()) * (b.y() - a.y())) / (len * len));
				const double d(std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / len);
				if(t <= 0.0 || t >= 1.0 || d > 1e-9 * len) continue;
				sOut.insert(XY{a.x(), a.y()});
				sOut.insert(XY{b.x(), b.y()});
				sOut.insert(XY{c.x(), c.y()});
			}
		}
	}
	return sOut;
}

TEST(Refine, SmallConstraintAngleAndInputFiles)
{
	// A 10-degree corner between two constraint segments: refinement ends,
	// the mesh stays valid and the area is kept.
	const double a(10.0 * PI / 180.0);
	const std::vector<XY> wedge = {{1, 1}, {9, 1}, {1 + 8 * std::cos(a), 1 + 8 * std::sin(a)}};
	Scene s(wedge, CIS_IGNORE_DELAUNAY, 3, 20);
	s.dt.refine(s.pZone, 25, 0.001, DBL_MAX, true);
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
	EXPECT_TRUE(graphIsInMesh(s.dt, s.pG));
	EXPECT_NEAR(exactArea(trianglesOf(s.pZone)), shoelace(wedge), 1e-9);

	// Outlines from outside the project, all edges as constraints, the whole
	// hull as a bounded zone, refined at the largest accepted angle.
	for(const char* name: {"kidney.txt", "Letter_u.txt", "guitar_no_box.txt"})
	{
		SCOPED_TRACE(name);
		std::ifstream in(std::string(TESTDATA_DIR) + "/constraints/" + name);
		ASSERT_TRUE(in.good());
		size_t nv, ne;
		in >> nv >> ne;
		std::vector<Point2> pts;
		for(size_t i = 0; i < nv; ++i)
		{
			double x, y;
			in >> x >> y;
			pts.push_back(Point2(x, y));
		}
		std::vector<Segment2> segs;
		for(size_t i = 0; i < ne; ++i)
		{
			size_t u, v;
			in >> u >> v;
			segs.push_back(Segment2(pts[u], pts[v]));
		}
		Dt2 dt(100);
		dt.insert(pts, NULL);
		ConstraintGraph2* pG(dt.createConstraint(segs, CIS_IGNORE_DELAUNAY, false));
		dt.applyConstraintsAndZones();
		Zone2* pB(dt.createZone(NULL, ZL_GLOBAL)->convertToBoundedZone());
		ASSERT_NE(pB, nullptr);
		// The input's angles and hull are read before refinement reuses its
		// triangles.
		std::vector<Triangle2*> vBefore;
		dt.getTrianglePointers(vBefore);
		const double areaBefore(exactArea(vBefore));
		std::set<XY, XYLess> sSmall(smallInputAngleVertices(segs, vBefore, 30.0));
		const std::vector<InputCorner> vSmallCorners(smallInputCorners(segs, vBefore, 30.0));
		const std::set<XY, XYLess> sNearHull(nearlyOnHullVertices(pts, vBefore));
		sSmall.insert(sNearHull.begin(), sNearHull.end());
		dt.refine(pB, 30, 0.001, DBL_MAX, true);
		EXPECT_EQ(checkConstrainedMesh(dt), "");
		EXPECT_TRUE(graphIsInMesh(dt, pG));
		std::vector<Triangle2*> vAfter;
		dt.getTrianglePointers(vAfter);
		EXPECT_NEAR(exactArea(vAfter), areaBefore, 1e-9 * areaBefore);
		// Every zone triangle below the limit is explained by one of:
		// - a corner at an input vertex where input segments or hull edges
		//   meet at less than the limit;
		// - a corner at an input vertex nearly on a hull edge, or at an end
		//   of that edge (each an input angle of about zero);
		// - the size floor: a circumradius below minEdgeLength (0.001), or
		//   a circumcentre beyond a constraint or hull edge of the triangle
		//   shorter than twice minEdgeLength, which refinement does not
		//   split. Such triangles fill the narrow wedge of a small input
		//   angle once its sides are split down to the floor;
		// - a place inside the corner of an input angle below the limit: all
		//   corners on its two sides, or the shortest edge from one side to
		//   the other. No vertex can mend such a triangle, so refinement
		//   does not split it for its angle.
		size_t numBad(0), numUnexplained(0);
		std::ostringstream unexplained;
		for(Triangle2* pT: trianglesOf(pB))
		{
			if(minAngleDeg(pT) >= 30 - 1e-6) continue;
			++numBad;
			bool bExplained(false);
			for(int i = 0; i < 3; ++i) bExplained = bExplained || sSmall.count(XY{pT->getCorner(i)->x(), pT->getCorner(i)->y()}) != 0;
			bExplained = bExplained || circumradius(pT) < 0.001 || circumcentreBeyondShortBorder(dt, pT, 0.001) ||
				insideSmallInputCorner(pT, vSmallCorners);
			if(!bExplained)
			{
				++numUnexplained;
				unexplained << *pT->getCorner(0) << *pT->getCorner(1) << *pT->getCorner(2) << " angle " << minAngleDeg(pT) << "\n";
			}
		}
		EXPECT_EQ(numUnexplained, 0u) << numBad << " below the limit, unexplained:\n" << unexplained.str();
	}
}

TEST(Refine, HullSplitsKeepEveryVertexOnTheHull)
{
	// A plain triangle whose sides are constraints and whose inside is the
	// zone, refined with a small edge bound: the hull sides are split many
	// times over. A split point beside a hull side must not leave an earlier
	// vertex of that side inside the hull, or slivers form between the hull
	// and the zone border that no refinement can reach. Sides with general
	// slopes (no exact midpoints) and one along an axis.
	const std::vector<std::vector<XY>> shapes = {
		{{0, 0}, {1, 0}, {0.3, 0.9}},
		{{0.1, 0.2}, {1.3, 0.1}, {0.7, 1.1}},
	};
	for(const std::vector<XY>& tri: shapes)
	{
		SCOPED_TRACE(tri[2].x);
		RingScene s(tri);
		Dt2& dt(s.dt);
		ConstraintGraph2* pG(s.pG);
		Zone2* pZone(s.pZone);
		dt.refine(pZone, 20, 0.001, 0.02, true);
		EXPECT_EQ(checkConstrainedMesh(dt), "");
		EXPECT_TRUE(graphIsInMesh(dt, pG));
		std::vector<Triangle2*> vAll;
		dt.getTrianglePointers(vAll);
		const std::vector<Triangle2*> vZ(trianglesOf(pZone));
		// The zone is all of the mesh: nothing lies between hull and border.
		EXPECT_EQ(vZ.size(), vAll.size());
		size_t numBad(0);
		for(Triangle2* pT: vZ)
		{
			if(minAngleDeg(pT) < 20 - 1e-6 || maxEdge(pT) > 0.02) ++numBad;
		}
		EXPECT_EQ(numBad, 0u);
		EXPECT_NEAR(exactArea(vZ), shoelace(tri), 1e-9);
		// Every vertex on a boundary edge of the mesh is a corner of the
		// exact convex hull or lies exactly on one of its sides.
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		std::vector<XY> all;
		for(Point2* p: vV) all.push_back(XY{p->x(), p->y()});
		size_t numBorder(0);
		for(Triangle2* pT: vAll)
		{
			for(int i = 0; i < 3; ++i) numBorder += pT->getOppositeTriangle(i) == NULL ? 1 : 0;
		}
		EXPECT_EQ(dtoracle::boundarySize(all), numBorder);
		// Splits of the side along the x axis lie exactly on it.
		size_t numOnAxis(0);
		for(const XY& p: all)
		{
			if(std::fabs(p.y - tri[0].y) > 1e-9 || tri[1].y != tri[0].y) continue;
			EXPECT_EQ(p.y, tri[0].y) << p.x;
			++numOnAxis;
		}
		if(tri[1].y == tri[0].y)
		{
			EXPECT_GT(numOnAxis, 20u);
		}
	}
}

TEST(Refine, RandomStarPolygons)
{
	// Star-shaped polygons around (5, 5): random radii at jittered angles.
	for(unsigned seed = 1; seed <= 6; ++seed)
	{
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		// Jittered even angles keep the corners from being needle-sharp,
		// which conforming insertion cannot resolve in double precision.
		std::uniform_real_distribution<double> ur(2.5, 4.5), ua(-0.2, 0.2);
		std::vector<double> angles;
		for(int i = 0; i < 9; ++i) angles.push_back(2 * PI * i / 9 + ua(rng));
		std::vector<XY> poly;
		for(double a: angles) poly.push_back(XY{5 + ur(rng) * std::cos(a), 5 + ur(rng) * std::sin(a)});
		const ConstraintInsertionStrategy cis(seed % 2 ? CIS_KEEP_DELAUNAY : CIS_IGNORE_DELAUNAY);
		Scene s(poly, cis, seed, 30);
		ASSERT_NE(s.pZone, nullptr);
		const double areaBefore(exactArea(trianglesOf(s.pZone)));
		EXPECT_NEAR(areaBefore, shoelace(poly), 1e-9);
		s.dt.refine(s.pZone, 25, 0.001, 1.5, true);
		EXPECT_EQ(checkConstrainedMesh(s.dt), "");
		EXPECT_TRUE(graphIsInMesh(s.dt, s.pG));
		const std::vector<Triangle2*> vZ(trianglesOf(s.pZone));
		EXPECT_NEAR(exactArea(vZ), shoelace(poly), 1e-9);
		size_t numBad(0);
		for(Triangle2* pT: vZ)
		{
			EXPECT_LE(maxEdge(pT), 1.5);
			if(minAngleDeg(pT) < 25 - 1e-6) ++numBad;
		}
		// Corners of the polygon below 25 degrees may keep small angles.
		EXPECT_LE(numBad, 9u);
	}
}

TEST(Refine, SteinerPointsOnConstraintsAreKept)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	s.dt.refine(s.pZone, 25, 0.001, 1.0, true);
	ASSERT_GT(s.dt.numberOfSteinerVertices(), 2u);
	// A new conforming constraint through two refinement vertices.
	std::vector<Point2*> vV;
	s.dt.getVertexPointers(vV);
	std::vector<Point2*> vInner;
	for(Point2* p: vV)
	{
		if(p->x() > 3 && p->x() < 7 && p->y() > 3 && p->y() < 7) vInner.push_back(p);
	}
	ASSERT_GE(vInner.size(), 2u);
	std::vector<Segment2> seg(1, Segment2(*vInner.front(), *vInner.back()));
	ConstraintGraph2* pG(s.dt.createConstraint(seg, CIS_KEEP_DELAUNAY, true));
	s.dt.applyConstraintsAndZones();
	ASSERT_TRUE(graphIsInMesh(s.dt, pG));
	// Emptying a large circle removes every Steiner point except those that
	// carry a constraint now; the mesh stays valid.
	const size_t before(s.dt.numberOfPoints());
	Point2* pCorner(s.dt.getVertexAt(Point2(2, 2)));
	ASSERT_NE(pCorner, nullptr);
	s.dt.removeNearbySteinerPoints(pCorner, 1e6);
	// Removal flips freely; the next application restores the constraints.
	s.dt.applyConstraintsAndZones();
	EXPECT_LT(s.dt.numberOfPoints(), before);
	EXPECT_EQ(s.dt.numberOfSteinerVertices(), 0u);
	EXPECT_TRUE(graphIsInMesh(s.dt, pG));
	EXPECT_TRUE(graphIsInMesh(s.dt, s.pG));
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
	EXPECT_DOUBLE_EQ(exactArea(trianglesOf(s.pZone)), 36.0);
}

namespace {

std::vector<XY> vertexCoordinates(Dt2& dt)
{
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	std::vector<XY> v;
	for(Point2* p: vV) v.push_back(XY{p->x(), p->y()});
	std::sort(v.begin(), v.end(), [](const XY& a, const XY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
	return v;
}

// The vertices refinement placed strictly inside the square (2,2)-(8,8):
// circumcentres, as splits lie on the square's sides.
std::vector<XY> steinerInside(Dt2& dt, const std::vector<XY>& before)
{
	std::vector<XY> v;
	for(const XY& p: vertexCoordinates(dt))
	{
		if(!(p.x > 2.5 && p.x < 7.5 && p.y > 2.5 && p.y < 7.5)) continue;
		bool bOld(false);
		for(const XY& q: before) bOld = bOld || (q.x == p.x && q.y == p.y);
		if(!bOld) v.push_back(p);
	}
	return v;
}

bool isVertex(Dt2& dt, const XY& p)
{
	Point2* pV(dt.getVertexAt(Point2(p.x, p.y)));
	return pV != NULL && pV->getIncidentTriangle() != NULL;
}

} // namespace

TEST(Refine, NeighbourZoneGetsNoNewVertex)
{
	// Two quadrilaterals that share the side x = 1, each the zone of its own
	// graph: the left one refined coarsely, then the right one finely.
	// Splits of the shared side remove Steiner points of the left zone near
	// it, whose holes lie outside the zone being refined: no vertex is
	// placed left of the shared side.
	const std::vector<XY> left = {{0, 0}, {1, 0}, {1, 1}, {0.1, 0.7}};
	const std::vector<XY> right = {{1, 0}, {2.3, 0.1}, {1.9, 1.2}, {1, 1}};
	Dt2 dt(100);
	dt.insert(std::vector<Point2>{Point2(-1, -1), Point2(3, -1), Point2(3, 2), Point2(-1, 2)}, NULL);
	std::vector<Segment2> vL(polygonSegments(left)), vR(polygonSegments(right));
	ConstraintGraph2* pL(dt.createConstraint(vL, CIS_IGNORE_DELAUNAY, true));
	ConstraintGraph2* pR(dt.createConstraint(vR, CIS_IGNORE_DELAUNAY, true));
	dt.applyConstraintsAndZones();
	Zone2* pZoneL(dt.createZone(pL, ZL_INSIDE));
	Zone2* pZoneR(dt.createZone(pR, ZL_INSIDE));
	auto leftOfSharedSide = [&dt]() {
		std::vector<XY> v;
		for(const XY& p: vertexCoordinates(dt))
		{
			if(p.x < 1) v.push_back(p);
		}
		return v;
	};
	// Without splits, so that the shared side stays whole until the right
	// zone is refined.
	dt.refine(pZoneL, 20, 0.001, 0.4, false);
	const std::vector<XY> before(leftOfSharedSide());
	dt.refine(pZoneR, 20, 0.001, 0.05, true);
	const std::vector<XY> after(leftOfSharedSide());
	EXPECT_LT(after.size(), before.size());
	for(const XY& p: after)
	{
		EXPECT_TRUE(std::find_if(before.begin(), before.end(), [&p](const XY& q) { return q.x == p.x && q.y == p.y; }) != before.end()) << p.x << " " << p.y;
	}
	for(Triangle2* pT: trianglesOf(pZoneR)) EXPECT_LE(maxEdge(pT), 0.05);
	EXPECT_EQ(checkConstrainedMesh(dt), "");
	EXPECT_TRUE(graphIsInMesh(dt, pL));
	EXPECT_TRUE(graphIsInMesh(dt, pR));
}

TEST(Refine, VerticesOfWaitingConstraintsAreNotRemoved)
{
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	const std::vector<XY> before(vertexCoordinates(s.dt));
	s.dt.refine(s.pZone, 25, 0.001, 0.5, true);
	const std::vector<XY> vS(steinerInside(s.dt, before));
	ASSERT_GE(vS.size(), 3u);
	// Constraints not inserted yet: one between two refinement vertices,
	// one whose middle is a third refinement vertex (exactly: the ends
	// differ from it by a power of two along x).
	const XY a(vS.front()), b(vS.back()), c(vS[vS.size() / 2]);
	const double d(1.0 / 64.0);
	std::vector<Segment2> vSeg = {Segment2(Point2(a.x, a.y), Point2(b.x, b.y)), Segment2(Point2(c.x - d, c.y), Point2(c.x + d, c.y))};
	ConstraintGraph2* pG(s.dt.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false));
	// Emptying a disk over the whole mesh, as a split near them would.
	s.dt.removeNearbySteinerPoints(s.dt.getVertexAt(Point2(2, 2)), 1e6);
	EXPECT_TRUE(isVertex(s.dt, a));
	EXPECT_TRUE(isVertex(s.dt, b));
	EXPECT_TRUE(isVertex(s.dt, c));
	s.dt.applyConstraintsAndZones();
	EXPECT_TRUE(graphIsInMesh(s.dt, pG));
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
}

TEST(Refine, RepeatedRefinementKeepsForcedConstraintEnds)
{
	// Refine, join refinement vertices by forced constraints, refine again.
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	std::vector<ConstraintGraph2*> vGraphs;
	std::vector<XY> vEnds;
	double maxLen(1.0);
	for(int round = 0; round < 4; ++round, maxLen /= 1.6)
	{
		const std::vector<XY> before(vertexCoordinates(s.dt));
		s.dt.refine(s.pZone, 25, 0.001, maxLen, true);
		const std::vector<XY> vS(steinerInside(s.dt, before));
		ASSERT_GE(vS.size(), 4u);
		for(size_t i = 0; i + 1 < vS.size() && i < 6; i += 2)
		{
			std::vector<Segment2> seg(1, Segment2(Point2(vS[i].x, vS[i].y), Point2(vS[i + 1].x, vS[i + 1].y)));
			vGraphs.push_back(s.dt.createConstraint(seg, CIS_IGNORE_DELAUNAY, false));
			vEnds.push_back(vS[i]);
			vEnds.push_back(vS[i + 1]);
		}
	}
	s.dt.refine(s.pZone, 25, 0.001, maxLen, true);
	for(const XY& e: vEnds) EXPECT_TRUE(isVertex(s.dt, e)) << e.x << " " << e.y;
	for(ConstraintGraph2* pG: vGraphs) EXPECT_TRUE(graphIsInMesh(s.dt, pG));
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
}

TEST(Refine, LimitsThatCannotEndAreRefused)
{
	const double nan(std::nan(""));
	struct Case { const char* what; double angle, minLen, maxLen, maxArea; };
	const Case cases[] = {
		{"minAngleDegree must be >=0, value=nan", nan, 0.001, 1.0, DBL_MAX},
		{"minAngleDegree must be >=0, value=-5", -5.0, 0.001, 1.0, DBL_MAX},
		{"minEdgeLength must be >0, value=0", 20.0, 0.0, 1.0, DBL_MAX},
		{"minEdgeLength must be >0, value=nan", 20.0, nan, 1.0, DBL_MAX},
		{"maxEdgeLength must be >0, value=0", 20.0, 0.001, 0.0, DBL_MAX},
		{"maxEdgeLength must be >0, value=-1", 20.0, 0.001, -1.0, DBL_MAX},
		{"maxEdgeLength must be >0, value=nan", 20.0, 0.001, nan, DBL_MAX},
		{"maxEdgeLength must be >0, value=-inf", 20.0, 0.001, -HUGE_VAL, DBL_MAX},
		{"maxTriangleArea must be >0, value=0", 20.0, 0.001, DBL_MAX, 0.0},
		{"maxTriangleArea must be >0, value=-0.5", 20.0, 0.001, DBL_MAX, -0.5},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
		const size_t n(s.dt.numberOfPoints());
		MeshGenParams p(s.pZone);
		p.minAngleDegree = c.angle;
		p.minEdgeLength = c.minLen;
		p.maxEdgeLength = c.maxLen;
		p.maxTriangleArea = c.maxArea;
		::testing::internal::CaptureStderr();
		::testing::internal::CaptureStdout();
		s.dt.refineAdvanced(&p);
		const std::string out(::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout());
		EXPECT_NE(out.find(c.what), std::string::npos) << out;
		EXPECT_EQ(s.dt.numberOfPoints(), n);
	}
	// An infinite size limit is no limit.
	Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY);
	s.dt.refine(s.pZone, 20, 0.001, HUGE_VAL, true);
	EXPECT_EQ(checkConstrainedMesh(s.dt), "");
}

TEST(Refine, ResultDependsOnlyOnTheObject)
{
	// Every walk step draws a random start edge, so the mesh would follow
	// the process-wide generator if the walks drew from it.
	auto run = [](bool bDisturb)
	{
		Scene s(rect(2, 2, 8, 8), CIS_IGNORE_DELAUNAY, 7, 300);
		s.dt.setWalkRandomLimit(0);
		if(bDisturb)
		{
			std::srand(4711);
			for(int i = 0; i < 17; ++i) (void)std::rand();
		}
		s.dt.refine(s.pZone, 28, 0.001, 0.3, true);
		return vertexCoordinates(s.dt);
	};
	std::srand(1);
	const std::vector<XY> a(run(false));
	const std::vector<XY> b(run(true));
	ASSERT_EQ(a.size(), b.size());
	for(size_t i = 0; i < a.size(); ++i)
	{
		EXPECT_EQ(a[i].x, b[i].x);
		EXPECT_EQ(a[i].y, b[i].y);
	}
}

TEST(Refine, ResultDoesNotDependOnWhereRecordsLie)
{
	// A grid of points gives many triangles of equal circumradius, and
	// refinement makes enough records that the pools take several blocks.
	// The blocks lie where the heap has room, which other allocations of the
	// process decide; so do the records' addresses relative to each other.
	auto run = [](int pattern)
	{
		std::vector<std::unique_ptr<char[]> > vJunk;
		for(int k = 0; k < 60 * pattern; ++k) vJunk.emplace_back(new char[size_t(k * 7919 + pattern * 104729) % 20000 + 16]);
		for(size_t k = 0; k < vJunk.size(); k += 2) vJunk[k].reset();
		Dt2 dt(1000);
		std::vector<Point2> vP;
		for(int i = 1; i < 8; ++i)
		{
			for(int j = 1; j < 8; ++j) vP.push_back(Point2(i / 8.0, j / 8.0));
		}
		dt.insert(vP, NULL);
		std::vector<Segment2> vSeg(polygonSegments(rect(0, 0, 1, 1)));
		ConstraintGraph2* pG(dt.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, true));
		dt.applyConstraintsAndZones();
		Zone2* pZone(dt.createZone(pG, ZL_INSIDE));
		dt.refine(pZone, 30, 0.001, 0.03, true);
		return dttest::meshKey(dt);
	};
	const std::set<std::vector<double> > first(run(0));
	ASSERT_GT(first.size(), 5000u);
	for(int pattern = 1; pattern < 8; ++pattern)
	{
		EXPECT_TRUE(run(pattern) == first) << "allocation pattern " << pattern;
	}
}

#ifdef __GLIBC__
TEST(WalkRandom, SameSequenceAsAFreshProcess)
{
	// A fresh process's rand() behaves as after srand(1).
	std::srand(1);
	WalkRandom r;
	for(int i = 0; i < 2000; ++i) ASSERT_EQ(r.next(), std::rand()) << i;
	std::srand(98765);
	r.seed(98765);
	for(int i = 0; i < 2000; ++i) ASSERT_EQ(r.next(), std::rand()) << i;
}
#endif

TEST(RefineCandidate, QualityTests)
{
	// A 10-85-85 triangle with its apex at the origin.
	const double a(5.0 * PI / 180.0);
	Dt2 dt(10);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(10 * std::cos(a), -10 * std::sin(a)), Point2(10 * std::cos(a), 10 * std::sin(a))}, NULL);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	ASSERT_EQ(vT.size(), 1u);
	Zone2* pB(dt.createZone(NULL, ZL_GLOBAL)->convertToBoundedZone());
	ASSERT_NE(pB, nullptr);
	dt.applyConstraintsAndZones();
	MeshGenParams p(pB);
	{
		RefineCandidate c(&dt, vT[0]);
		EXPECT_EQ(c.getLocationCode(), -1); // circumcentre inside
		EXPECT_FALSE(c.isDualInvalid());
		// The 10-degree apex lies between two (hull) constraints.
		EXPECT_FALSE(c.needRefinement(&p));
		p.minAngleDegree = 5;
		EXPECT_FALSE(c.needRefinement(&p));
		p.maxEdgeLength = 5;
		EXPECT_TRUE(c.needRefinement(&p));
		p.bConstraintSplitting = false;
		EXPECT_TRUE(c.needRefinement(&p)); // inside: splitting not needed
		EXPECT_NEAR(c.getRadiusEdgeRatio(), 1.0 / (2.0 * std::sin(10.0 * PI / 180.0)), 1e-9);
	}
	// Without the constraints the small angle is refined.
	Dt2 free(10);
	free.insert(std::vector<Point2>{Point2(0, 0), Point2(10 * std::cos(a), -10 * std::sin(a)), Point2(10 * std::cos(a), 10 * std::sin(a))}, NULL);
	std::vector<Triangle2*> vF;
	free.getTrianglePointers(vF);
	MeshGenParams q(NULL);
	RefineCandidate c(&free, vF[0]);
	EXPECT_TRUE(c.needRefinement(&q));
	q.minEdgeLength = 100; // circumradius below the floor
	RefineCandidate d(&free, vF[0]);
	EXPECT_FALSE(d.needRefinement(&q));
}

TEST(RefineCandidate, WalkOnDemandAndTotalOrder)
{
	// An obtuse triangle alone: its circumcentre lies beyond its hull edge.
	Dt2 dt(10);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(4, 0), Point2(2, 0.5)}, NULL);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	ASSERT_EQ(vT.size(), 1u);
	MeshGenParams p(NULL);
	p.maxEdgeLength = 1.0;
	// Judged by its size before any walk; refined where the walk ends.
	RefineCandidate lazy(&dt, vT[0], false);
	ASSERT_TRUE(lazy.needRefinement(&p));
	RefineCandidate eager(&dt, vT[0]);
	EXPECT_GE(eager.getLocationCode(), 0);
	EXPECT_EQ(lazy.getLocationCode(), eager.getLocationCode());
	EXPECT_EQ(lazy.getReachedTriangle(), eager.getReachedTriangle());

	// The triangles of a grid: many equal radii, and pairs of one
	// circumcentre. The order is strict and total.
	Dt2 grid(100);
	std::vector<Point2> vP;
	for(int i = 0; i < 5; ++i)
	{
		for(int j = 0; j < 5; ++j) vP.push_back(Point2(i, j));
	}
	grid.insert(vP, NULL);
	std::vector<Triangle2*> vG;
	grid.getTrianglePointers(vG);
	std::vector<RefineCandidate> vC;
	for(Triangle2* pT: vG) vC.push_back(RefineCandidate(&grid, pT));
	size_t numTies(0);
	for(size_t i = 0; i < vC.size(); ++i)
	{
		EXPECT_FALSE(vC[i].precedes(vC[i]));
		for(size_t j = i + 1; j < vC.size(); ++j)
		{
			numTies += vC[i].getCircumradius() == vC[j].getCircumradius() ? 1 : 0;
			EXPECT_NE(vC[i].precedes(vC[j]), vC[j].precedes(vC[i])) << i << " " << j;
		}
	}
	EXPECT_GT(numTies, vC.size());
	std::vector<const RefineCandidate*> vSorted;
	for(const RefineCandidate& c: vC) vSorted.push_back(&c);
	std::sort(vSorted.begin(), vSorted.end(), [](const RefineCandidate* a, const RefineCandidate* b) { return a->precedes(*b); });
	for(size_t i = 0; i + 1 < vSorted.size(); ++i)
	{
		EXPECT_GE(vSorted[i]->getCircumradius(), vSorted[i + 1]->getCircumradius());
		for(size_t j = i + 1; j < vSorted.size(); ++j) EXPECT_FALSE(vSorted[j]->precedes(*vSorted[i]));
	}
}

TEST(ZoneQuality, AngleAspectAndGrowthChecks)
{
	testenv::WorkDir tmp("zoneq");
	// Two triangles of 60 degrees.
	Dt2 dt(10);
	const double h(std::sqrt(0.75));
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0.5, h), Point2(1.5, h)}, NULL);
	Zone2* pAll(dt.createZone(NULL, ZL_GLOBAL));
	AcceptExperimentalFeature tag;
	::testing::internal::CaptureStdout();
	EXPECT_TRUE(dt.checkZoneQuality(pAll, 20, "eq", tag));
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
	::testing::internal::CaptureStdout();
	EXPECT_FALSE(dt.checkZoneQuality(pAll, 61, "eq", tag));
	const std::string out(::testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("numTriangles: 2, worst degree=60"), std::string::npos);
	EXPECT_TRUE(tmp.exists("Dt2_checkZoneQuality_eq.ps"));
	EXPECT_TRUE(dt.checkZoneQuality(pAll, -1000, "only", tag));
	// -999: the zone's debug drawing, then the angle check.
	EXPECT_TRUE(dt.checkZoneQuality(pAll, -999, "dbg", tag));
	EXPECT_TRUE(tmp.exists("dbg.ps"));
	pAll->show("zone.ps", true, true);
	pAll->debug("");
	EXPECT_TRUE(tmp.exists("zone.ps"));
	EXPECT_TRUE(tmp.exists("debug.ps"));

	// Edges 1, 10.5 and 11: a bad aspect, and all three corners reported
	// and circled whatever the limit.
	{
		Dt2 d1(10);
		const double cx(11.75 / 22.0);
		d1.insert(std::vector<Point2>{Point2(0, 0), Point2(11, 0), Point2(cx, std::sqrt(1 - cx * cx))}, NULL);
		Zone2* z(d1.createZone(NULL, ZL_GLOBAL));
		::testing::internal::CaptureStdout();
		EXPECT_FALSE(d1.checkZoneQuality(z, 1, "thin", tag));
		const std::string o(::testing::internal::GetCapturedStdout());
		EXPECT_NE(o.find("HHH: Bad Aspect 11 for triangle"), std::string::npos) << o;
		for(const char* k: {"angle(0)=", "angle(1)=", "angle(2)="}) EXPECT_NE(o.find(k), std::string::npos) << k;
		EXPECT_TRUE(tmp.exists("Dt2_checkZoneQuality_thin.ps"));
	}

	// Growth: a tall triangle of area 10 on the edge (0,0)-(1,0), and below
	// it a triangle of area 1 (reported, grow=10) or 0.2 (below the 0.25
	// floor, not reported). Both pairs are Delaunay as given.
	struct G { double smallArea; bool ok; };
	for(const G& g: {G{1.0, false}, G{0.2, true}})
	{
		Dt2 d2(10);
		d2.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0.5, 20), Point2(0.5, -2 * g.smallArea)}, NULL);
		ASSERT_EQ(d2.numberOfTriangles(), 2u);
		Zone2* z(d2.createZone(NULL, ZL_GLOBAL));
		::testing::internal::CaptureStdout();
		EXPECT_EQ(d2.checkZoneQuality(z, DBL_MAX, "grow", tag), g.ok);
		const std::string o(::testing::internal::GetCapturedStdout());
		if(!g.ok) { EXPECT_NE(o.find("grow=10"), std::string::npos) << o; }
	}
	EXPECT_TRUE(tmp.exists("badZonegrow.ps"));
}

} // namespace

// Triangles whose circumcentre, squared edge lengths or area leave the range
// of doubles cannot be judged: refinement leaves them alone, says so once
// and ends with a valid mesh instead of walking toward an infinite point or
// splitting an infinitely large triangle for ever.
// Imports the triangles and refines the imported zone at 20 degrees with
// edges up to the extent and a length floor of a thousandth of it; out gets
// what refinement wrote. False when the import made no zone.
bool refineImported(Trivane_2D& dt, std::vector<Point2> corners, std::string& out)
{
	Zone2* pZone(dt.importTriangles(corners, true, false));
	if(pZone == nullptr) return false;
	Bbox2 box(corners.begin(), corners.end(), NULL);
	const double extent(box.getMaxRange());
	::testing::internal::CaptureStderr();
	::testing::internal::CaptureStdout();
	dt.refine(pZone, 20.0, extent * 1e-3, extent, true);
	out = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
	return true;
}

TEST(Refine, TrianglesBeyondDoubleRangeAreLeftAlone)
{
	struct Case { const char* name; std::vector<Point2> corners; };
	const std::vector<Case> cases = {
		{"subnormal sliver of huge extent (circumcentre NaN)",
			{Point2(0, 0), Point2(-3.1051664771048916e+231, 3.1e-322), Point2(0, 3.476677903918e-310)}},
		{"right triangle at 1e200 (squared lengths overflow)", {Point2(0, 0), Point2(1e200, 0), Point2(0, 1e200)}},
		{"triangle at 1e80 (area overflows)", {Point2(0, 0), Point2(1e80, 0), Point2(0.1e80, 0.8e80)}},
		{"ordinary sliver (circumcentre overflows)", {Point2(0, 0), Point2(1e10, 0), Point2(5e9, 1e-310)}},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		Trivane_2D dt(10);
		std::string out;
		ASSERT_TRUE(refineImported(dt, c.corners, out));
		EXPECT_EQ(dt.numberOfPoints(), 3u);
		EXPECT_TRUE(dt.checkValidity(false, "beyondRange"));
		const std::string warning("can not be measured in double precision");
		const size_t first(out.find(warning));
		EXPECT_NE(first, std::string::npos) << out;
		EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << out;
		// No measurement is attempted that could only fail.
		EXPECT_EQ(out.find("nan value"), std::string::npos) << out;
		EXPECT_EQ(out.find("no area"), std::string::npos) << out;
	}
	// Large but measurable coordinates are refined as usual.
	std::vector<Point2> corners{Point2(0, 0), Point2(1e70, 0), Point2(0.1e70, 0.8e70)};
	Trivane_2D dt(10);
	Zone2* pZone(dt.importTriangles(corners, true, false));
	ASSERT_NE(pZone, nullptr);
	::testing::internal::CaptureStdout();
	dt.refine(pZone, 20.0, 1e67, 0.3e70, true);
	const std::string out(::testing::internal::GetCapturedStdout());
	EXPECT_EQ(out.find("double precision"), std::string::npos) << out;
	EXPECT_GT(dt.numberOfPoints(), 3u);
	std::vector<Triangle2*> vT;
	pZone->getTriangles(vT);
	for(Triangle2* pT: vT) EXPECT_LE(maxEdge(pT), 0.3e70);
	EXPECT_TRUE(dt.checkValidity(true, "measurable"));
}

TEST(Refine, ImportedSubnormalSliversEnd)
{
	// Slivers with subnormal coordinates beside triangles of size 1 and 3,
	// refined at 20 degrees with edges up to the extent: the long edges of
	// the thin fans can never be shortened by the splits their far
	// circumcentres ask for. Refinement must end, and soon.
	const std::vector<std::vector<Point2>> inputs = {
		{Point2(0.0, 2e-323), Point2(4.25e-322, 1.7765824089018436e-307), Point2(0.0, 0.0),
			Point2(0.0, 0.0), Point2(3.0205078125, 3.0205078125), Point2(8.344026969402005e-308, 0.0)},
		{Point2(1.0, 1.0), Point2(2.71615461243555e-310, 0.0), Point2(1.7765824089018436e-307, 2.58883486498e-312)},
	};
	for(const std::vector<Point2>& input: inputs)
	{
		Trivane_2D dt(10);
		std::string out;
		ASSERT_TRUE(refineImported(dt, input, out));
		EXPECT_LT(dt.numberOfPoints(), 100u);
		EXPECT_TRUE(dt.checkValidity(false, "slivers"));
		EXPECT_NE(out.find("can not be measured in double precision"), std::string::npos) << out;
	}
}
