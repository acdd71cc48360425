// Geometry far from unit size and far from the origin, against exact
// rationals: the circumcentre of triangles whose sides run from 1e100 to
// 1e150 and from 1e-100 to 1e-150 (their cubes leave the range of doubles),
// and refinement's split points on flat segments far from the origin, which
// must be the doubles nearest the input segment, not a piece's line.
#include <gtest/gtest.h>

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "RefineSplitPoint.h"
#include "Triangle2.h"
#include "line_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// The exact circumcentre of a, b, c, rounded towards zero to doubles.
Point2 exactCentre(const Point2& a, const Point2& b, const Point2& c)
{
	mpq_t ax, ay, bx, by, cx, cy, sb, sc, t, d, ox, oy;
	mpq_inits(ax, ay, bx, by, cx, cy, sb, sc, t, d, ox, oy, NULL);
	mpq_set_d(ax, a.x());
	mpq_set_d(ay, a.y());
	mpq_set_d(bx, b.x());
	mpq_set_d(by, b.y());
	mpq_set_d(cx, c.x());
	mpq_set_d(cy, c.y());
	mpq_sub(bx, bx, ax);
	mpq_sub(by, by, ay);
	mpq_sub(cx, cx, ax);
	mpq_sub(cy, cy, ay);
	mpq_mul(sb, bx, bx);
	mpq_mul(t, by, by);
	mpq_add(sb, sb, t);
	mpq_mul(sc, cx, cx);
	mpq_mul(t, cy, cy);
	mpq_add(sc, sc, t);
	mpq_mul(d, bx, cy);
	mpq_mul(t, by, cx);
	mpq_sub(d, d, t);
	mpq_add(d, d, d);
	mpq_mul(ox, cy, sb);
	mpq_mul(t, by, sc);
	mpq_sub(ox, ox, t);
	mpq_div(ox, ox, d);
	mpq_add(ox, ox, ax);
	mpq_mul(oy, bx, sc);
	mpq_mul(t, cx, sb);
	mpq_sub(oy, oy, t);
	mpq_div(oy, oy, d);
	mpq_add(oy, oy, ay);
	const Point2 out(mpq_get_d(ox), mpq_get_d(oy));
	mpq_clears(ax, ay, bx, by, cx, cy, sb, sc, t, d, ox, oy, NULL);
	return out;
}

} // namespace

// Sides from 1e100 to 1e150 and their small mirror, acute and obtuse, near
// the origin and beside it: a regular centre within a billionth of the
// sides of the exact one.
TEST(FarScales, DualOfHugeAndTinyTriangles)
{
	// Corners in units of the side; the centre of the obtuse one lies
	// outside it.
	const double shapes[][6] = {
		{0.0, 0.0, 1.0, 0.1, 0.3, 0.9},
		{0.0, 0.0, 1.0, 0.0, 0.45, 0.2},
		{1.5, -2.0, 2.7, -1.1, 1.9, -0.3},
		// One side 1e-60 of the others: the scale follows the longest.
		{0.0, 0.0, 1e-60, 0.0, 0.0, 1.0},
	};
	int numChecked(0);
	for(const double sign: {1.0, -1.0})
	{
		for(int k = 100; k <= 150; k += 5)
		{
			const double s(std::pow(10.0, sign * k));
			for(const double* c: shapes)
			{
				SCOPED_TRACE("side 1e" + std::to_string(int(sign * k)) + " corners " + std::to_string(c[0]) + "," + std::to_string(c[1]));
				Point2 v[3] = {Point2(c[0] * s, c[1] * s), Point2(c[2] * s, c[3] * s), Point2(c[4] * s, c[5] * s)};
				Triangle2 t;
				t.setProperties(&v[0], &v[1], &v[2]);
				const std::pair<Point2, bool> dual(t.getDual());
				const Point2 exact(exactCentre(v[0], v[1], v[2]));
				ASSERT_TRUE(dual.second);
				EXPECT_NEAR(dual.first.x(), exact.x(), 1e-9 * s) << dual.first;
				EXPECT_NEAR(dual.first.y(), exact.y(), 1e-9 * s) << dual.first;
				++numChecked;
			}
		}
	}
	EXPECT_EQ(numChecked, 88);
}

// Corners on a line: a far point in the direction of the numerators, its
// larger coordinate in [2^1022, 2^1023), marked irregular, along either
// axis and between them. Nearly flat triangles give the same answer at any
// scale: their centre (mirrored or not) scaled, or the same far point.
TEST(FarScales, DualOfFlatAndCollinearCorners)
{
	const double line[][6] = {
		{0, 0, 0, 1, 0, 3},
		{0, 0, 1, 0, 3, 0},
		{0, 0, 1, 1, 2, 2},
		{0, 0, 1e-200, 2e-200, 3e-200, 6e-200},
	};
	for(const double* c: line)
	{
		Point2 v[3] = {Point2(c[0], c[1]), Point2(c[2], c[3]), Point2(c[4], c[5])};
		Triangle2 t;
		t.setProperties(&v[0], &v[1], &v[2]);
		const std::pair<Point2, bool> dual(t.getDual());
		EXPECT_FALSE(dual.second);
		const double big(std::max(std::fabs(dual.first.x()), std::fabs(dual.first.y())));
		EXPECT_GE(big, 0x1p1022) << dual.first;
		EXPECT_LT(big, 0x1p1023) << dual.first;
	}
	// Flat triangles: two whose corners lie on a line in doubles as seen
	// from corner 0, one whose centre is regular, two whose computed centre
	// falls on the third corner's side of the longest edge (mirrored).
	const double flat[][6] = {
		{0x1.e16936718e5fp-4, -0x1.3789b4ce3c0dap-1, 0x1.3755869fe15b2p-3, -0x1.c619fb3f3b3bbp-2, 0x1.71a0d4e1af558p-3, -0x1.3aa2eff4acf2p-2},
		{0x1.e5e039a94ece8p-2, -0x1.3ccbc93cbc2p-3, 0x1.d937c02b61f9p-2, -0x1.023fd4a97d58bp-2, 0x1.a346d74a341bp-2, -0x1.55e08b4033985p-1},
		{0, 0, 1, 1e-11, 0.5, 1e-11},
		{-0x1.d46574404f227p-1, 0x1.ef43fd23438e8p-3, 0x1.45f3f8aa0ab1ap-1, -0x1.a55de44e2bb72p-1, 0x1.c460f752796efp-5, -0x1.b21f7a685081p-2},
		{0x1.494ffb27977f8p-2, -0x1.f06873cb3ca2p-4, 0x1.c8a800d48dadap-1, 0x1.2f895381a8a7p-1, 0x1.7de64a8704ee1p-1, 0x1.a3e161238e5d7p-2},
	};
	for(const double* c: flat)
	{
		Point2 v[3] = {Point2(c[0], c[1]), Point2(c[2], c[3]), Point2(c[4], c[5])};
		Triangle2 t;
		t.setProperties(&v[0], &v[1], &v[2]);
		const std::pair<Point2, bool> unit(t.getDual());
		for(const int k: {-200, -60, 60, 200})
		{
			SCOPED_TRACE(k);
			Point2 w[3];
			for(int i = 0; i < 3; ++i) w[i] = Point2(std::ldexp(v[i].x(), k), std::ldexp(v[i].y(), k));
			Triangle2 s;
			s.setProperties(&w[0], &w[1], &w[2]);
			const std::pair<Point2, bool> scaled(s.getDual());
			EXPECT_EQ(scaled.second, unit.second);
			// A far point (corners on a line in doubles) has the same size
			// at any scale; a centre scales with the corners.
			const bool bFar(std::max(std::fabs(unit.first.x()), std::fabs(unit.first.y())) >= 0x1p1022);
			EXPECT_EQ(scaled.first.x(), bFar ? unit.first.x() : std::ldexp(unit.first.x(), k));
			EXPECT_EQ(scaled.first.y(), bFar ? unit.first.y() : std::ldexp(unit.first.y(), k));
		}
	}
}

// Flat segments far out along one axis, split three levels deep: every
// point is the double nearest the input segment's point at the middle of
// its piece (ties to even), strictly inside its piece.
TEST(FarScales, SplitPointsOfFlatSegmentsFarFromTheOrigin)
{
	const std::pair<Point2, Point2> segments[] = {
		{Point2(733656924.13249779, 0.00048828125), Point2(-300798457.51497698, 0.00048805962692586712)},
		{Point2(0.00048828125, 733656924.13249779), Point2(0.00048805962692586712, -300798457.51497698)},
		{Point2(-5.5e12, -3.0517578125e-05), Point2(9.75e12, -3.0516e-05)},
		{Point2(1e15, 7.0), Point2(1.0000000001e15, 7.000000000000001)},
	};
	for(const std::pair<Point2, Point2>& s: segments)
	{
		const Point2& r0(s.first);
		const Point2& r1(s.second);
		const bool bX(std::fabs(r1.x() - r0.x()) >= std::fabs(r1.y() - r0.y()));
		std::vector<std::pair<Point2, Point2> > pieces{s};
		int numPoints(0);
		for(int level = 0; level < 3; ++level)
		{
			std::vector<std::pair<Point2, Point2> > next;
			for(const std::pair<Point2, Point2>& piece: pieces)
			{
				Point2 m;
				ASSERT_TRUE(getSegmentSplitPoint(r0, r1, piece.first, piece.second, m)) << r0 << r1 << " piece " << piece.first << piece.second;
				EXPECT_TRUE(lineoracle::isNearestOnLine(r0.x(), r0.y(), r1.x(), r1.y(), m.x(), m.y(), true)) << r0 << r1 << " piece " << piece.first << piece.second << " point " << m;
				const double pu(bX ? piece.first.x() : piece.first.y()), qu(bX ? piece.second.x() : piece.second.y()), mu(bX ? m.x() : m.y());
				EXPECT_TRUE(std::min(pu, qu) < mu && mu < std::max(pu, qu)) << m;
				next.push_back(std::make_pair(piece.first, m));
				next.push_back(std::make_pair(m, piece.second));
				++numPoints;
			}
			pieces.swap(next);
		}
		EXPECT_EQ(numPoints, 7);
		// Pieces whose ends lie off the segment by a few units in the last
		// place of the largest coordinate (points placed on the hull or by
		// crossings) still split at the segment's own points.
		double M(0.0);
		for(const Point2* pX: {&r0, &r1}) M = std::max(M, std::max(std::fabs(pX->x()), std::fabs(pX->y())));
		const double unit(std::ldexp(1.0, std::ilogb(M) - 52));
		for(const std::pair<Point2, Point2>& piece: pieces)
		{
			for(const double shift: {-3.0, 3.0})
			{
				auto moved = [&](const Point2& x) { return bX ? Point2(x.x(), x.y() + shift * unit) : Point2(x.x() + shift * unit, x.y()); };
				Point2 m;
				ASSERT_TRUE(getSegmentSplitPoint(r0, r1, moved(piece.first), moved(piece.second), m));
				EXPECT_TRUE(lineoracle::isNearestOnLine(r0.x(), r0.y(), r1.x(), r1.y(), m.x(), m.y(), true)) << r0 << r1 << " piece " << moved(piece.first) << moved(piece.second) << " point " << m;
			}
		}
	}
}
