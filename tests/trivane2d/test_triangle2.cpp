// Triangle2 geometry, its output operator and the fan iterator.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "predicate_oracle.h"
#include "trivane2d.h"

using namespace ORVEL_TRIVANE2D;

TEST(Triangle2, GeometryOfTheUnitTriangle)
{
	Point2 v[3] = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	EXPECT_EQ(0.49999999999999983, t.getArea());
	const Point2 b(t.getBarycenter());
	EXPECT_EQ(1.0 / 3.0, b.x());
	EXPECT_EQ(1.0 / 3.0, b.y());
	EXPECT_EQ(-1, b.getCustomIndex());
	const std::pair<Point2, bool> dual(t.getDual());
	EXPECT_TRUE(dual.second);
	EXPECT_EQ(0.5, dual.first.x());
	EXPECT_EQ(0.5, dual.first.y());
	EXPECT_EQ(-1, dual.first.getCustomIndex());
	EXPECT_EQ(nullptr, dual.first.getIncidentTriangle());
	EXPECT_EQ(2.0, t.getSquaredEdgeLength(0));
	EXPECT_EQ(1.0, t.getSquaredEdgeLength(1));
}

TEST(Triangle2, DegenerateDualAndArea)
{
	Point2 v[3] = {Point2(0, 0), Point2(1, 1), Point2(2, 2)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	const std::pair<Point2, bool> dual(t.getDual());
	EXPECT_FALSE(dual.second);
	EXPECT_EQ(-std::ldexp(1.0, 1022), dual.first.x());
	EXPECT_EQ(std::ldexp(1.0, 1022), dual.first.y());
	EXPECT_EQ(0.0, t.getArea());

	// Tiny collinear corners: scaling the numerators up by 2^p with p above
	// 1023 must not overflow; the far point stays finite.
	Point2 w[3] = {Point2(0, 0), Point2(1e-100, 1e-100), Point2(3e-100, 3e-100)};
	Triangle2 u;
	u.setProperties(&w[0], &w[1], &w[2]);
	const std::pair<Point2, bool> far(u.getDual());
	EXPECT_FALSE(far.second);
	EXPECT_TRUE(std::isfinite(far.first.x()));
	EXPECT_TRUE(std::isfinite(far.first.y()));
	EXPECT_GE(std::max(std::fabs(far.first.x()), std::fabs(far.first.y())), std::ldexp(1.0, 1022));
}

TEST(Triangle2, NearlyDegenerateDual)
{
	// A flat CCW triangle whose centre lies beyond the longest edge, away
	// from the third corner: a regular centre.
	Point2 v[3] = {Point2(0, 0), Point2(1, 1e-11), Point2(0.5, 1e-11)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	const std::pair<Point2, bool> dual(t.getDual());
	EXPECT_TRUE(dual.second);
	EXPECT_GT(0.0, dual.first.y());

	// Here rounding puts the computed centre on the wrong side of the
	// longest edge: the angle opposite it is obtuse, so the exact centre lies
	// beyond that edge, but the computed one lies on the third corner's
	// side. It is returned mirrored through the origin and marked irregular.
	const double flat[3][6] = {
		{0x1.e16936718e5fp-4, -0x1.3789b4ce3c0dap-1, 0x1.3755869fe15b2p-3, -0x1.c619fb3f3b3bbp-2, 0x1.71a0d4e1af558p-3, -0x1.3aa2eff4acf2p-2},
		{0x1.e5e039a94ece8p-2, -0x1.3ccbc93cbc2p-3, 0x1.d937c02b61f9p-2, -0x1.023fd4a97d58bp-2, 0x1.a346d74a341bp-2, -0x1.55e08b4033985p-1},
		{-0x1.e11108983abdcp-1, 0x1.101898477dbdp-2, -0x1.005e72a445b6ep-1, -0x1.78641285d9p-4, -0x1.579977f41bdcbp-1, 0x1.80820c3659519p-5},
	};
	for(const auto& f: flat)
	{
		Point2 w[3] = {Point2(f[0], f[1]), Point2(f[2], f[3]), Point2(f[4], f[5])};
		Triangle2 u;
		u.setProperties(&w[0], &w[1], &w[2]);
		ASSERT_GT(predoracle::orientation(w[0].x(), w[0].y(), w[1].x(), w[1].y(), w[2].x(), w[2].y()), 0);
		int k(0);
		for(int i = 1; i < 3; ++i) k = u.getSquaredEdgeLength(i) > u.getSquaredEdgeLength(k) ? i : k;
		const Point2& a(w[(k + 1) % 3]);
		const Point2& b(w[(k + 2) % 3]);
		const Point2& c(w[k]);
		// Obtuse at the third corner (a negative dot product, far from zero).
		ASSERT_LT((a.x() - c.x()) * (b.x() - c.x()) + (a.y() - c.y()) * (b.y() - c.y()), 0.0);
		const std::pair<Point2, bool> mirrored(u.getDual());
		EXPECT_FALSE(mirrored.second);
		EXPECT_GT(predoracle::orientation(a.x(), a.y(), b.x(), b.y(), -mirrored.first.x(), -mirrored.first.y()), 0);
	}
}

// An acute triangle of any size has a regular centre, the same one scaled:
// the test for flat triangles is relative to the triangle, not to the
// units. From 2^-340 to 2^340 every intermediate (up to the cubes of the
// sides) stays a normal double.
TEST(Triangle2, DualIsScaleFree)
{
	for(int e = -340; e <= 340; e += 20)
	{
		SCOPED_TRACE(e);
		const double s(std::ldexp(1.0, e));
		Point2 v[3] = {Point2(0, 0), Point2(2 * s, 0), Point2(s, 2 * s)};
		Triangle2 t;
		t.setProperties(&v[0], &v[1], &v[2]);
		const std::pair<Point2, bool> dual(t.getDual());
		EXPECT_TRUE(dual.second);
		EXPECT_EQ(s, dual.first.x());
		EXPECT_EQ(0.75 * s, dual.first.y());
	}
}

// Nearly flat triangles in all corner orders, with the third corner near
// the longest edge's middle (obtuse there) or near one of its ends (any
// angle): a regular centre lies on the side of the longest edge where the
// exact centre lies, a centre marked irregular was computed on the other
// side (it comes back mirrored). Angles within a millionth of a right angle
// are left out: there the centre lies on the edge within rounding.
TEST(Triangle2, FlatDualSideMatchesTheExactCentre)
{
	std::mt19937_64 rng(29);
	std::uniform_real_distribution<double> u(-1.0, 1.0);
	size_t numRegular(0), numIrregular(0);
	for(int i = 0; i < 40000; ++i)
	{
		const double ax(u(rng)), ay(u(rng)), bx(u(rng)), by(u(rng));
		const double t(i % 2 == 0 ? 0.5 + 0.4 * u(rng) : std::ldexp(u(rng), -30));
		double cx(ax + t * (bx - ax)), cy(ay + t * (by - ay));
		cy = std::nextafter(cy, u(rng) > 0 ? 10.0 : -10.0);
		Point2 v[3] = {Point2(ax, ay), Point2(bx, by), Point2(cx, cy)};
		if(predoracle::orientation(ax, ay, bx, by, cx, cy) < 0) std::swap(v[1], v[2]);
		if(predoracle::orientation(v[0].x(), v[0].y(), v[1].x(), v[1].y(), v[2].x(), v[2].y()) <= 0) continue;
		const int rot(i % 3);
		Triangle2 tri;
		tri.setProperties(&v[rot], &v[(rot + 1) % 3], &v[(rot + 2) % 3]);
		int k(0);
		for(int j = 1; j < 3; ++j) k = tri.getSquaredEdgeLength(j) > tri.getSquaredEdgeLength(k) ? j : k;
		const Point2& a(*tri.getCorner((k + 1) % 3));
		const Point2& b(*tri.getCorner((k + 2) % 3));
		const Point2& c(*tri.getCorner(k));
		const double ux(a.x() - c.x()), uy(a.y() - c.y()), wx(b.x() - c.x()), wy(b.y() - c.y());
		const double cosine((ux * wx + uy * wy) / (std::hypot(ux, uy) * std::hypot(wx, wy)));
		if(std::fabs(cosine) < 1e-6) continue;
		// The exact centre lies on the third corner's side (left of a->b)
		// when the angle there is acute.
		const int exactSide(cosine > 0.0 ? 1 : -1);
		const std::pair<Point2, bool> dual(tri.getDual());
		if(std::max(std::fabs(dual.first.x()), std::fabs(dual.first.y())) >= std::ldexp(1.0, 1022)) continue; // far point
		if(dual.second)
		{
			++numRegular;
			EXPECT_NE(predoracle::orientation(a.x(), a.y(), b.x(), b.y(), dual.first.x(), dual.first.y()), -exactSide) << a << b << c;
		}
		else
		{
			++numIrregular;
			EXPECT_EQ(predoracle::orientation(a.x(), a.y(), b.x(), b.y(), -dual.first.x(), -dual.first.y()), -exactSide) << a << b << c;
		}
	}
	EXPECT_GT(numRegular, 1000u);
	EXPECT_GT(numIrregular, 0u);
}

TEST(Triangle2, NaNAreaWarns)
{
	Point2 v[3] = {Point2(0, 0), Point2(std::nan(""), 0), Point2(0, 1)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	const double a(t.getArea());
	const std::string out(testing::internal::GetCapturedStdout());
	testing::internal::GetCapturedStderr();
	EXPECT_TRUE(std::isnan(a));
	EXPECT_NE(std::string::npos, out.find("[Trivane2D-Message] Triangle2::getArea(), WARNING: invalid value, no area for this triangle"));
	EXPECT_NE(std::string::npos, out.find("Corners are: \nPoint2 ("));
	EXPECT_NE(std::string::npos, out.find("\nownHalfCircf=nan\n"));
}

TEST(Triangle2, AccessorsAndSetProperties)
{
	Point2 v[4] = {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(5, 5)};
	Triangle2 t, n;
	t.setProperties(&v[0], &v[1], &v[2]);
	for(int i = 0; i < 3; ++i)
	{
		EXPECT_EQ(&t, v[i].getIncidentTriangle());
		EXPECT_EQ(nullptr, t.getOppositeTriangle(i));
	}
	EXPECT_FALSE(t.getState());
	t.setState(true);
	t.setOppTriangle(1, &n);
	EXPECT_EQ(1, t.getIntraTriangleIndex(&n));
	EXPECT_EQ(0, t.getIntraTriangleIndex(&v[0]));
	EXPECT_EQ(2, t.getIntraTriangleIndex(&v[2]));
	EXPECT_EQ(2, t.getIntraTriangleIndex(&v[3])) << "a non-corner gives 2";
	EXPECT_TRUE(t.hasVertex(&v[1]));
	EXPECT_FALSE(t.hasVertex(&v[3]));
	t.setProperties(&v[1], &v[3], &v[2]);
	EXPECT_FALSE(t.getState());
	EXPECT_EQ(nullptr, t.getOppositeTriangle(1));
	EXPECT_EQ(&v[3], t.getCorner(1));
	Triangle2 copy;
	copy = t;
	EXPECT_EQ(&v[3], copy.getCorner(1));
}

TEST(Triangle2, OutputOperator)
{
	Point2 v[3] = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	Triangle2 ccw, cw;
	ccw.setProperties(&v[0], &v[1], &v[2]);
	cw.setProperties(&v[0], &v[2], &v[1]);

	std::ostringstream s1;
	testing::internal::CaptureStdout();
	s1 << ccw;
	EXPECT_EQ("CCW\n", testing::internal::GetCapturedStdout());
	EXPECT_EQ(0u, s1.str().find("Triangle("));
	EXPECT_NE(std::string::npos, s1.str().find("): approximate area=0.5, 0: Point2 ("));
	EXPECT_NE(std::string::npos, s1.str().find("\t oppTriangle: "));

	std::ostringstream s2;
	testing::internal::CaptureStdout();
	s2 << cw;
	EXPECT_EQ("ATTENTION, CLOCKWISE CORNERS!\n", testing::internal::GetCapturedStdout());
	EXPECT_EQ(0u, s2.str().find("0: Point2 ("));
	EXPECT_EQ(std::string::npos, s2.str().find("Triangle("));

	Point2 c[3] = {Point2(0.1, 0.1), Point2(0.2, 0.2), Point2(0.3, 0.3)};
	Triangle2 flat;
	flat.setProperties(&c[0], &c[1], &c[2]);
	std::ostringstream s3;
	testing::internal::CaptureStdout();
	s3 << flat;
	const std::string verdict(testing::internal::GetCapturedStdout());
	// The zero-bound helper decides by the floating-point sign unless it is
	// exactly zero; only an exact zero determinant reports collinear.
	const double det((c[1].y() - c[2].y()) * (c[0].x() - c[2].x()) - (c[0].y() - c[2].y()) * (c[1].x() - c[2].x()));
	if(det == 0.0)
	{
		EXPECT_EQ("ATTENTION, COLLINEAR CORNERS\n", verdict);
	}
	Point2 e[3] = {Point2(0, 0), Point2(1, 1), Point2(2, 2)};
	flat.setProperties(&e[0], &e[1], &e[2]);
	testing::internal::CaptureStdout();
	s3 << flat;
	EXPECT_EQ("ATTENTION, COLLINEAR CORNERS\n", testing::internal::GetCapturedStdout());
}

namespace {

// Fan of k triangles around centre c = (0, 0) on a ring of points; closed
// (interior vertex) or open (hull vertex: the last triangle has no
// counter-clockwise neighbour).
struct Fan
{
	Point2 centre;
	std::vector<Point2> ring;
	std::vector<Triangle2> tris;

	Fan(int k, bool closed): centre(0, 0), ring(closed ? k : k + 1), tris(k)
	{
		const int n(int(ring.size()));
		for(int i = 0; i < n; ++i)
		{
			const double a((closed ? 6.283185307179586 : 3.0) * i / (closed ? n : k));
			ring[i] = Point2(std::cos(a), std::sin(a));
		}
		for(int i = 0; i < k; ++i) tris[i].setProperties(&centre, &ring[i], &ring[(i + 1) % n]);
		for(int i = 0; i < k; ++i)
		{
			// Corner 1 (ring i) is opposite the edge ring(i+1)-centre:
			// the next triangle; corner 2 opposite centre-ring(i): the previous.
			if(closed || i + 1 < k) tris[i].setOppTriangle(1, &tris[(i + 1) % k]);
			if(closed || i > 0) tris[i].setOppTriangle(2, &tris[(i + k - 1) % k]);
		}
		centre.setIncidentTriangle(&tris[0]);
	}
};

} // namespace

TEST(TriangleAroundVertexIterator, InteriorFanCycles)
{
	for(int k: {3, 5, 8})
	{
		Fan fan(k, true);
		TriangleAroundVertexIterator it(&fan.centre);
		EXPECT_EQ(&fan.tris[0], *it);
		for(int step = 1; step <= k; ++step)
		{
			++it;
			ASSERT_NE(nullptr, *it);
			EXPECT_EQ(&fan.tris[step % k], *it);
		}
		for(int step = 1; step <= k; ++step)
		{
			--it;
			EXPECT_EQ(&fan.tris[(k - step) % k], *it);
		}
		EXPECT_EQ(&fan.tris[1], it.previewNextTriangle());
		EXPECT_EQ(&fan.tris[k - 1], it.previewPrevTriangle());
	}
}

TEST(TriangleAroundVertexIterator, HullFanWrapsAround)
{
	const int k(4);
	Fan fan(k, false);
	TriangleAroundVertexIterator it(&fan.centre, &fan.tris[0]);
	// ++ from T1: T2 .. Tn, NULL, T1, T2.
	std::vector<Triangle2*> seen;
	for(int i = 0; i < k + 2; ++i)
	{
		++it;
		seen.push_back(*it);
	}
	const std::vector<Triangle2*> expectedUp = {&fan.tris[1], &fan.tris[2], &fan.tris[3], nullptr, &fan.tris[0], &fan.tris[1]};
	EXPECT_EQ(expectedUp, seen);

	// -- from Tn: Tn-1 .. T1, NULL, Tn.
	TriangleAroundVertexIterator down(&fan.centre, &fan.tris[3]);
	seen.clear();
	for(int i = 0; i < k + 1; ++i)
	{
		--down;
		seen.push_back(*down);
	}
	const std::vector<Triangle2*> expectedDown = {&fan.tris[2], &fan.tris[1], &fan.tris[0], nullptr, &fan.tris[3]};
	EXPECT_EQ(expectedDown, seen);

	// The wrap target depends only on where the walk left the fan.
	TriangleAroundVertexIterator a(&fan.centre, &fan.tris[3]);
	++a;
	ASSERT_EQ(nullptr, *a);
	--a;
	EXPECT_EQ(&fan.tris[0], *a) << "-- right after the NULL reached by ++ yields T1";
	TriangleAroundVertexIterator b(&fan.centre, &fan.tris[0]);
	--b;
	ASSERT_EQ(nullptr, *b);
	++b;
	EXPECT_EQ(&fan.tris[3], *b) << "++ right after the NULL reached by -- yields Tn";
}

TEST(TriangleAroundVertexIterator, GapWithoutHistoryAndSingleTriangle)
{
	Fan fan(3, false);
	TriangleAroundVertexIterator it(&fan.centre, &fan.tris[2]);
	++it;
	ASSERT_EQ(nullptr, *it);
	// A copy in the gap has no previous triangle: it stays in the gap.
	TriangleAroundVertexIterator copy(it);
	++copy;
	EXPECT_EQ(nullptr, *copy);
	EXPECT_EQ(nullptr, copy.previewNextTriangle());
	EXPECT_TRUE(copy == it);
	// An assigned copy keeps the history and wraps.
	TriangleAroundVertexIterator assigned(&fan.centre);
	assigned = it;
	++assigned;
	EXPECT_EQ(&fan.tris[0], *assigned);
	// A vertex without incident triangle.
	Point2 lonely(9, 9);
	TriangleAroundVertexIterator none(&lonely);
	++none;
	--none;
	EXPECT_EQ(nullptr, *none);

	// A fan of one triangle returns to it.
	Point2 v[3] = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	TriangleAroundVertexIterator single(&v[0]);
	++single;
	EXPECT_EQ(nullptr, *single);
	++single;
	EXPECT_EQ(&t, *single);
}
