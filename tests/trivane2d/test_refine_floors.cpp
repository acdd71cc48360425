// Limits of refinement. A triangle whose circumcentre lies inside it is
// refined for its angle only when its circumradius reaches the minimum edge
// length and its shortest edge a tenth of it; a constraint piece is split
// only when it is at least twice the minimum edge length long, so no piece
// shorter than the minimum appears (lengths chosen exactly representable,
// so the boundary cases are exact). And a vertex placed on a border edge of
// the zone (the circumcentre of a right triangle, on its hypotenuse) keeps
// the zone to the triangles inside its ring (in every turn, mirror image and
// start corner of the scene): checked by exact point-in-polygon of each
// triangle's centroid and by the exact area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gmp.h>

#include "ConstraintGraph2.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "MeshGenParams.h"
#include "RefineCandidate.h"
#include "Zone2.h"
#include "ring_scene.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;
using refinetest::RingScene;

namespace {

// Exact: |pq|^2 >= len^2.
bool atLeast(const Point2& p, const Point2& q, double len)
{
	mpq_t dx, dy, t, l;
	mpq_inits(dx, dy, t, l, NULL);
	mpq_set_d(dx, q.x());
	mpq_set_d(t, p.x());
	mpq_sub(dx, dx, t);
	mpq_set_d(dy, q.y());
	mpq_set_d(t, p.y());
	mpq_sub(dy, dy, t);
	mpq_mul(dx, dx, dx);
	mpq_mul(dy, dy, dy);
	mpq_add(dx, dx, dy);
	mpq_set_d(l, len);
	mpq_mul(l, l, l);
	const bool b(mpq_cmp(dx, l) >= 0);
	mpq_clears(dx, dy, t, l, NULL);
	return b;
}

// Exact crossing number of the point (sx / 3, sy / 3) for a polygon with
// double corners; s is a sum of three doubles (a triangle's centroid times
// three). The point must not lie on the boundary.
bool centroidInside(const Triangle2* pT, const std::vector<XY>& poly)
{
	mpq_t sx, sy, ax, ay, bx, by, lhs, rhs, t;
	mpq_inits(sx, sy, ax, ay, bx, by, lhs, rhs, t, NULL);
	for(int k = 0; k < 3; ++k)
	{
		mpq_set_d(t, pT->getCorner(k)->x());
		mpq_add(sx, sx, t);
		mpq_set_d(t, pT->getCorner(k)->y());
		mpq_add(sy, sy, t);
	}
	mpq_set_ui(t, 3, 1);
	mpq_div(sx, sx, t);
	mpq_div(sy, sy, t);
	bool in(false);
	for(size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
	{
		mpq_set_d(ax, poly[i].x);
		mpq_set_d(ay, poly[i].y);
		mpq_set_d(bx, poly[j].x);
		mpq_set_d(by, poly[j].y);
		const bool aAbove(mpq_cmp(ay, sy) > 0), bAbove(mpq_cmp(by, sy) > 0);
		if(aAbove == bAbove) continue;
		// x of the edge at height sy, compared with sx, without division:
		// (sx - ax) (by - ay) < (bx - ax) (sy - ay), flipped when by < ay.
		mpq_sub(lhs, sx, ax);
		mpq_sub(t, by, ay);
		mpq_mul(lhs, lhs, t);
		const bool bDown(mpq_sgn(t) < 0);
		mpq_sub(rhs, bx, ax);
		mpq_sub(t, sy, ay);
		mpq_mul(rhs, rhs, t);
		const int c(mpq_cmp(lhs, rhs));
		if(bDown ? c > 0 : c < 0) in = !in;
	}
	mpq_clears(sx, sy, ax, ay, bx, by, lhs, rhs, t, NULL);
	return in;
}

// A point strictly outside a counter-clockwise convex polygon.
bool strictlyOutsideConvex(const XY& p, const std::vector<XY>& poly)
{
	for(size_t i = 0; i < poly.size(); ++i)
	{
		if(dtoracle::orient(poly[i], poly[(i + 1) % poly.size()], p) < 0) return true;
	}
	return false;
}

// A flat obtuse triangle inside the zone, its long side (3 units) on the
// border: its circumcentre lies beyond that side, and with the angle limit
// 20 degrees it is bad (its other sides are no constraints, so its small
// angles can be improved). The side is split only when 3 >= 2 * minEdgeLength.
TEST(RefineFloors, PiecesBelowTwiceTheMinimumStayWhole)
{
	struct Case
	{
		double minEdgeLength;
		bool bSplit;
	};
	const Case cases[] = {
		{1.0, true},
		{1.5, true}, // exactly twice: split into two halves of the minimum
		{std::nextafter(1.5, 2.0), false},
		{2.0, false},
		{2.9, false},
		{3.0, false},
	};
	for(const double scale: {1.0, 0x1p-30, 0x1p+30})
	{
		std::vector<XY> ring = {{0, 0}, {3 * scale, 0}, {1.5 * scale, 1.5 * scale}};
		const std::vector<XY> points = {{-10 * scale, -10 * scale}, {13 * scale, -10 * scale}, {13 * scale, 10 * scale}, {-10 * scale, 10 * scale},
			{1.5 * scale, 0.5 * scale}};
		// Each corner of the ring first: the long side in each place of the
		// records.
		for(int start = 0; start < 3; ++start)
		{
			std::rotate(ring.begin(), ring.begin() + 1, ring.end());
			for(const Case& c: cases)
			{
				const std::string where("scale " + std::to_string(scale) + " start " + std::to_string(start) + " min " + std::to_string(c.minEdgeLength));
				RingScene s(ring, points);
				const size_t before(s.dt.numberOfPoints());
				const double minLen(c.minEdgeLength * scale);
				s.dt.refine(s.pZone, 20.0, minLen, DBL_MAX, true);
				size_t numPieces(0);
				ASSERT_TRUE(segmentIsConstraintChain(s.dt, XY{0, 0}, XY{3 * scale, 0}, &numPieces)) << where;
				EXPECT_EQ(checkConstrainedMesh(s.dt), "") << where;
				EXPECT_EQ(exactArea(trianglesOf(s.pZone)), shoelace(ring)) << where;
				EXPECT_EQ(numPieces >= 2, c.bSplit) << where << ": " << numPieces << " pieces";
				if(!c.bSplit)
				{
					EXPECT_EQ(s.dt.numberOfPoints(), before) << where;
				}
				// Every piece that refinement made is at least the minimum long.
				std::vector<ConstraintSegment2*> vChain;
				s.pG->getAliveConstraintChain(vChain);
				for(ConstraintSegment2* pS: vChain)
				{
					bool bInput(false);
					for(size_t i = 0; i < ring.size(); ++i)
					{
						const Point2 a(ring[i].x, ring[i].y), b(ring[(i + 1) % ring.size()].x, ring[(i + 1) % ring.size()].y);
						bInput = bInput || (*pS->getSrc() == a && *pS->getTrg() == b) || (*pS->getSrc() == b && *pS->getTrg() == a);
					}
					EXPECT_TRUE(bInput || atLeast(*pS->getSrc(), *pS->getTrg(), minLen)) << where;
				}
			}
		}
	}
}

// A right triangle as the zone, its hypotenuse a border edge with triangles
// outside behind it; an edge length limit asks for refinement, and the first
// vertex goes to the circumcentre, the middle of the hypotenuse. In every
// turn and mirror image of the scene, the zone after refinement is exactly
// the triangles inside the ring, meets the size bound, and no vertex lies
// outside it.
TEST(RefineFloors, VertexOnTheHypotenuseKeepsOutsideTrianglesOut)
{
	const std::vector<XY> baseRing = {{0, 0}, {4, 0}, {0, 4}};
	const std::vector<XY> baseBox = {{-3, -3}, {9, -3}, {9, 9}, {-3, 9}, {6, 6}, {7, 2}, {2, 7}};
	for(int turn = 0; turn < 4; ++turn)
	{
		for(const bool bMirror: {false, true})
		{
			auto map = [&](const XY& p) {
				XY q(p);
				for(int k = 0; k < turn; ++k) q = XY{-q.y, q.x};
				if(bMirror) q.x = -q.x;
				return q;
			};
			std::vector<XY> ring, box;
			for(const XY& p: baseRing) ring.push_back(map(p));
			for(const XY& p: baseBox) box.push_back(map(p));
			if(bMirror) std::swap(ring[1], ring[2]); // counter-clockwise again
			for(int start = 0; start < 3; ++start)
			{
				std::rotate(ring.begin(), ring.begin() + 1, ring.end());
				std::rotate(box.begin(), box.begin() + 1, box.end());
				for(const double maxLen: {5.0, 3.0, 1.5})
				{
					RingScene s(ring, box);
					s.dt.refine(s.pZone, 20.0, 0.001, maxLen, true);
					const std::string where("turn " + std::to_string(turn) + (bMirror ? " mirrored" : "") + " start " + std::to_string(start) + " max " + std::to_string(maxLen));
					EXPECT_EQ(checkConstrainedMesh(s.dt), "") << where;
					const std::vector<Triangle2*> vZone(trianglesOf(s.pZone));
					const std::set<Triangle2*> sZone(vZone.begin(), vZone.end());
					EXPECT_EQ(sZone.size(), vZone.size()) << where;
					std::vector<Triangle2*> vAll;
					s.dt.getTrianglePointers(vAll);
					size_t numInside(0);
					for(Triangle2* pT: vAll)
					{
						const bool bInside(centroidInside(pT, ring));
						numInside += bInside ? 1 : 0;
						EXPECT_EQ(bInside, sZone.count(pT) == 1) << where;
					}
					EXPECT_EQ(numInside, vZone.size()) << where;
					EXPECT_GT(vZone.size(), 1u) << where;
					EXPECT_EQ(exactArea(vZone), shoelace(ring)) << where;
					// The triangles on either side of the first vertex are
					// refined on: the size bound holds in the whole zone.
					for(Triangle2* pT: vZone)
					{
						for(int i = 0; i < 3; ++i) EXPECT_LE(std::sqrt(pT->getSquaredEdgeLength(i)), maxLen * (1 + 1e-12)) << where;
					}
					std::vector<Point2*> vV;
					s.dt.getVertexPointers(vV);
					for(Point2* pV: vV)
					{
						const XY p{pV->x(), pV->y()};
						const bool bBox(std::find_if(box.begin(), box.end(), [&](const XY& b) { return b.x == p.x && b.y == p.y; }) != box.end());
						EXPECT_TRUE(bBox || !strictlyOutsideConvex(p, ring)) << where << ": vertex " << p.x << " " << p.y;
					}
				}
			}
		}
	}
}

// Triangles whose circumcentre lies inside them, refined for their angle
// only above both floors: the circumradius at least the minimum edge length,
// the shortest edge at least a tenth of it. An acute triangle on the circle
// of radius 65 about the origin (corners on lattice points, smallest angle
// 15.25 degrees), and a thin isosceles one with a base of 2 and a
// circumradius of 4097 / 128.
TEST(RefineFloors, CircumradiusAndShortestEdgeFloors)
{
	const std::vector<Point2> onCircle = {Point2(65, 0), Point2(56, 33), Point2(-63, -16)};
	const std::vector<Point2> thin = {Point2(0, 0), Point2(64, -1), Point2(64, 1)};
	const struct
	{
		const std::vector<Point2>* pCorners;
		double minEdgeLength;
		bool bRefine;
	} cases[] = {
		{&onCircle, 64.0, true},
		{&onCircle, 65.0, true},
		{&onCircle, std::nextafter(65.0, 66.0), false},
		{&onCircle, 100.0, false},
		{&thin, 10.0, true},
		{&thin, 20.0, true}, // the base is exactly a tenth
		{&thin, 20.0 + 0x1p-40, false},
		{&thin, 25.0, false},
	};
	for(const auto& c: cases)
	{
		Dt2 dt(10);
		dt.insert(*c.pCorners, NULL);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		ASSERT_EQ(vT.size(), 1u);
		MeshGenParams p(NULL);
		p.minEdgeLength = c.minEdgeLength;
		RefineCandidate rc(&dt, vT[0]);
		EXPECT_EQ(rc.getLocationCode(), -1);
		EXPECT_EQ(rc.needRefinement(&p), c.bRefine) << c.pCorners->front().x() << " " << c.minEdgeLength;
	}
}

} // namespace
