// The hull split point where the segment's outward chain has no point (a
// piece too short for a run): a point bent outwards from the middle, as far
// as later splits down to the floor length need and no further than a
// third of the room that the neighbouring hull edges leave, so that both
// neighbours stay hull vertices. Each neighbour in turn is the one close
// to the edge's line; the point's distance from the line is checked in
// exact rationals against the bend expected, and so are the neighbours.
#include <gtest/gtest.h>

#include <gmp.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dt2.h"
#include "OutwardChain.h"
#include "RefineSplitPoint.h"
#include "dt_oracle.h"
#include "line_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

const double u(0x1p-52);

int orient(const Point2& a, const Point2& b, const Point2& c)
{
	return dtoracle::orient(dtoracle::XY{a.x(), a.y()}, dtoracle::XY{b.x(), b.y()}, dtoracle::XY{c.x(), c.y()});
}

// Distance of c to the right of a->b, exactly up to the final rounding.
double distRight(const Point2& a, const Point2& b, const Point2& c)
{
	mpq_t ax, ay, t, s, det;
	mpq_inits(ax, ay, t, s, det, NULL);
	mpq_set_d(ax, b.x());
	mpq_set_d(t, a.x());
	mpq_sub(ax, ax, t);
	mpq_set_d(ay, b.y());
	mpq_set_d(t, a.y());
	mpq_sub(ay, ay, t);
	mpq_set_d(t, c.y());
	mpq_set_d(s, a.y());
	mpq_sub(t, t, s);
	mpq_mul(det, ax, t);
	mpq_set_d(t, c.x());
	mpq_set_d(s, a.x());
	mpq_sub(t, t, s);
	mpq_mul(t, ay, t);
	mpq_sub(det, t, det);
	const double d(mpq_get_d(det));
	mpq_clears(ax, ay, t, s, det, NULL);
	return d / std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

TEST(HullSplitFallback, BentOutwardsWithinTheNeighboursRoom)
{
	// The edge p-q: 1000 by 700 units in the last place, too short for a
	// chain. Z before p and W after q lie on the edge's line one edge length
	// away, moved inwards by j steps of (-7, 10) units.
	// The same turned by right angles (along y, and against each axis).
	const Point2 p0(1, 1), q0(1 + 1000 * u, 1 + 700 * u);
	ASSERT_FALSE(OutwardChain(p0, q0, false).isValid());
	struct Case
	{
		const char* what;
		int jZ, jW;
		Point2 expected;
	};
	const Point2 bentFar(1 + 500 * u, 1 + 193 * u), bentNear(1 + 500 * u, 1 + 330 * u), bentUnit(1 + 500 * u, 1 + 347 * u);
	const Case cases[] = {
		{"Z close to the line", 8, 800, bentNear},
		{"W close to the line", 800, 8, bentNear},
		{"both far from it", 800, 800, bentFar},
	};
	for(const int turns: {0, 1, 2, 3})
	{
		for(const Case& c: cases)
		{
			SCOPED_TRACE(std::string(c.what) + ", turned " + std::to_string(turns));
			auto turn = [&](const Point2& x) {
				Point2 t(x);
				for(int k = 0; k < turns; ++k) t = Point2(-t.y(), t.x());
				return t;
			};
			const Point2 p(turn(p0)), q(turn(q0));
			const Point2 z(turn(Point2(1 - 1000 * u - 7 * c.jZ * u, 1 - 700 * u + 10 * c.jZ * u)));
			const Point2 w(turn(Point2(1 + 2000 * u - 7 * c.jW * u, 1 + 1400 * u + 10 * c.jW * u)));
			const Point2 r(turn(Point2(1 - 0x1p-20, 1 + 0x1p-20)));
			std::vector<Point2> pts{z, p, q, w, r};
			Dt2 dt(10);
			dt.insert(pts, NULL);
			Point2* pP(dt.getVertexAt(p));
			Point2* pQ(dt.getVertexAt(q));
			ASSERT_TRUE(pP != nullptr && pQ != nullptr);
			// The inside lies to the left of p->q.
			Triangle2* pT(dt.getAdjacentTriangle(pP, pQ));
			ASSERT_NE(pT, nullptr);
			const int i((pT->getIntraTriangleIndex(pP) + 2) % 3);
			ASSERT_EQ(pT->getOppositeTriangle(i), nullptr);
			// The room the neighbouring hull edges leave at the middle.
			const Point2 mid(turn(Point2(1 + 500 * u, 1 + 350 * u)));
			const double room(std::min(-distRight(z, p, mid), -distRight(q, w, mid)));
			const double len(std::hypot(1000 * u, 700 * u));
			for(double floorLength: {len / 8, 0.0})
			{
				SCOPED_TRACE(floorLength);
				Point2 s;
				ASSERT_TRUE(getHullSplitPoint(*pP, *pQ, pT, i, floorLength, s));
				EXPECT_EQ(s, turn(floorLength > 0.0 ? c.expected : bentUnit)) << std::hexfloat << s.x() << " " << s.y();
				// Bent outwards by the target within a unit in the last place:
				// 2 units times (len / floor)^2, at most a third of the room.
				const double target(std::min(room / 3, 2 * u * (floorLength > 0.0 ? 64.0 : 1.0)));
				EXPECT_NEAR(distRight(p, q, s), target, u);
				// p and q and both neighbours stay hull vertices.
				EXPECT_EQ(orient(p, q, s), -1);
				EXPECT_EQ(orient(z, p, s), 1);
				EXPECT_EQ(orient(s, q, w), 1);
			}
		}
	}
}

namespace {

// The hull edge p->q of a mesh of pts (inside to its left): the triangle
// and the index of the corner opposite it.
Triangle2* hullEdge(Dt2& dt, const Point2& p, const Point2& q, int& i)
{
	Point2* pP(dt.getVertexAt(p));
	Point2* pQ(dt.getVertexAt(q));
	if(pP == nullptr || pQ == nullptr) return nullptr;
	Triangle2* pT(dt.getAdjacentTriangle(pP, pQ));
	if(pT == nullptr) return nullptr;
	i = (pT->getIntraTriangleIndex(pP) + 2) % 3;
	return pT->getOppositeTriangle(i) == nullptr ? pT : nullptr;
}

} // namespace

// A piece of a longer hull segment splits at the segment's own chain: the
// double nearest the segment, outside it, between the piece's ends. Where
// the neighbouring hull vertices lie on the edge's line, no point outside
// it is taken: it stays a hull vertex.
TEST(HullSplitFallback, ChainOfTheSegmentWithinTheHull)
{
	const double A(0x1p30), B(751619277.0);
	const Point2 r0(1, 1), r1(1 + A * u, 1 + B * u);
	const Point2 inside(1 - 0x1p-10, 1 + 0x1p-10);
	// Two chain points of r0-r1 (outside to the right of r0->r1).
	const OutwardChain chain(r0, r1, false);
	Point2 m1, m2;
	ASSERT_TRUE(chain.getPointBetween(r0, r1, m1));
	ASSERT_TRUE(chain.getPointBetween(r0, m1, m2));
	{
		SCOPED_TRACE("a piece of the segment");
		Dt2 dt(10);
		std::vector<Point2> pts{m2, m1, inside};
		dt.insert(pts, NULL);
		int i(0);
		Triangle2* pT(hullEdge(dt, m2, m1, i));
		ASSERT_NE(pT, nullptr);
		Point2 s;
		ASSERT_TRUE(getHullSplitPoint(r0, r1, pT, i, 0.0, s));
		EXPECT_TRUE(lineoracle::isNearestOnLine(r0.x(), r0.y(), r1.x(), r1.y(), s.x(), s.y(), false)) << std::hexfloat << s.x() << " " << s.y();
		EXPECT_LE(orient(r0, r1, s), 0);
		EXPECT_TRUE(m2.x() < s.x() && s.x() < m1.x());
	}
	// One neighbour on the edge's line, the other bent inwards: a point
	// outside the line would take the first off the hull.
	const Point2 zOn(1 - A * u, 1 - B * u), wOn(1 + 2 * A * u, 1 + 2 * B * u);
	const Point2 zIn(zOn.x() - 0x1p-20, zOn.y() + 0x1p-20), wIn(wOn.x() - 0x1p-20, wOn.y() + 0x1p-20);
	struct Case
	{
		const char* what;
		Point2 z, w;
	};
	const Case cases[] = {{"Z on the line", zOn, wIn}, {"W on the line", zIn, wOn}, {"neither", zIn, wIn}};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		Dt2 dt(10);
		std::vector<Point2> pts{c.z, r0, r1, c.w, inside};
		dt.insert(pts, NULL);
		int i(0);
		Triangle2* pT(hullEdge(dt, r0, r1, i));
		ASSERT_NE(pT, nullptr);
		Point2 s;
		const bool bFound(getHullSplitPoint(r0, r1, pT, i, 0.0, s));
		// With room on both sides, the chain's point in the middle.
		if(&c == &cases[2])
		{
			ASSERT_TRUE(bFound);
			EXPECT_EQ(s, m1);
		}
		if(!bFound) continue;
		EXPECT_LE(orient(r0, r1, s), 0);
		EXPECT_GE(orient(c.z, r0, s), 0) << std::hexfloat << s.x() << " " << s.y();
		EXPECT_GE(orient(s, r1, c.w), 0) << std::hexfloat << s.x() << " " << s.y();
	}
}
