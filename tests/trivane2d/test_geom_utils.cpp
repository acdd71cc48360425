// Free geometry functions: ranges, clamped intersections, betweenness, the
// shifted centre and split points (checked with exact GMP orientations),
// snapped intersections, rings, borders and connected components (checked
// against brute-force edge counting).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmp.h>

#include "Dt2.h"
#include "GeomUtils.h"
#include "seg_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

int exactOrient(const Point2& a, const Point2& b, const Point2& c)
{
	return predoracle::orientation(a.x(), a.y(), b.x(), b.y(), c.x(), c.y());
}

Segment2 seg(double x0, double y0, double x1, double y1) { return Segment2(Point2(x0, y0), Point2(x1, y1)); }

// A stand-alone triangle over caller-owned corners.
struct LooseTriangle
{
	LooseTriangle(const Point2& a, const Point2& b, const Point2& c): p0(a), p1(b), p2(c) { t.setProperties(&p0, &p1, &p2); }
	Point2 p0, p1, p2;
	Triangle2 t;
};

// The point lies on the line p0p1, or one of its neighbouring doubles in x
// or in y lies on the other side (or on the line).
bool withinOneUlpOfLine(const Point2& p0, const Point2& p1, const Point2& c)
{
	const int s(exactOrient(p0, p1, c));
	if(s == 0) return true;
	const Point2 nbs[4] = {Point2(std::nextafter(c.x(), DBL_MAX), c.y()), Point2(std::nextafter(c.x(), -DBL_MAX), c.y()),
		Point2(c.x(), std::nextafter(c.y(), DBL_MAX)), Point2(c.x(), std::nextafter(c.y(), -DBL_MAX))};
	for(const Point2& n : nbs)
	{
		if(exactOrient(p0, p1, n) != s) return true;
	}
	return false;
}

// Dt2 of random points on a grid.
struct RandomMesh
{
	explicit RandomMesh(unsigned seed, int n = 200): dt(1000)
	{
		std::mt19937 rng(seed);
		std::uniform_int_distribution<int> c(0, 400);
		std::vector<Point2> v;
		for(int i = 0; i < n; ++i) v.push_back(Point2(c(rng), c(rng)));
		dt.insert(v, NULL);
		dt.getTrianglePointers(vT);
	}
	Dt2 dt;
	std::vector<Triangle2*> vT;
};

typedef std::pair<Point2*, Point2*> EdgeKey;
EdgeKey undirected(Point2* a, Point2* b) { return a < b ? EdgeKey(a, b) : EdgeKey(b, a); }

} // namespace

TEST(GeomUtils, CommonRange)
{
	struct Case
	{
		double a0, a1, b0, b1, lo, hi;
	};
	const Case cases[] = {
		{0, 1, 1, 2, 1, 1},
		{0, 4, 1, 2, 1, 2},
		{4, 0, 2, 1, 1, 2},
		{-3, 5, 2, 9, 2, 5},
	};
	for(const Case& c : cases)
	{
		double lo(0), hi(0);
		commonRange(c.a0, c.a1, c.b0, c.b1, lo, hi);
		EXPECT_EQ(c.lo, lo);
		EXPECT_EQ(c.hi, hi);
	}
	double lo(0), hi(0);
	testing::internal::CaptureStdout();
	commonRange(3, 2, 0, 1, lo, hi);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find("commonRange()"));
	EXPECT_NE(std::string::npos, out.find("empty range, unexpected, returning +DBL_MAX,-DBL_MAX"));
	EXPECT_EQ(DBL_MAX, lo);
	EXPECT_EQ(-DBL_MAX, hi);
}

TEST(GeomUtils, ClampedLineIntersection)
{
	double x, y;
	// Parallel overlapping: centre of the overlap box.
	getClampedLineIntersection(Point2(0, 0), Point2(4, 4), Point2(2, 2), Point2(6, 6), x, y);
	EXPECT_EQ(3.0, x);
	EXPECT_EQ(3.0, y);
	// Shared end p2 == p4: p2 as it is.
	getClampedLineIntersection(Point2(0, 0), Point2(1.5, 7), Point2(9, 9), Point2(1.5, 7), x, y);
	EXPECT_EQ(1.5, x);
	EXPECT_EQ(7.0, y);
	// Line intersection outside one segment: pulled into the overlap box per
	// coordinate. Lines y = 0 ... the lines meet at (5, 0), beyond the first
	// segment's x range [0, 2].
	getClampedLineIntersection(Point2(0, 0), Point2(2, 0), Point2(1, -5), Point2(6, 1), x, y);
	EXPECT_EQ(2.0, x);
	EXPECT_EQ(0.0, y);
	// Random proper crossings: near the exact intersection.
	std::mt19937 rng(5);
	std::uniform_real_distribution<double> u(-10, 10);
	int tested(0);
	while(tested < 200)
	{
		const Point2 a(u(rng), u(rng)), b(u(rng), u(rng)), c(u(rng), u(rng)), d(u(rng), u(rng));
		if(segoracle::classify({a.x(), a.y()}, {b.x(), b.y()}, {c.x(), c.y()}, {d.x(), d.y()}) != segoracle::K_POINT) continue;
		double ex, ey;
		segoracle::lineIntersection({a.x(), a.y()}, {b.x(), b.y()}, {c.x(), c.y()}, {d.x(), d.y()}, ex, ey);
		getClampedLineIntersection(a, b, c, d, x, y);
		EXPECT_NEAR(ex, x, 1e-9);
		EXPECT_NEAR(ey, y, 1e-9);
		++tested;
	}
}

TEST(GeomUtils, Betweenness)
{
	const Point2 p(0, 0), a(4, 0);
	EXPECT_TRUE(p.isBetween(a, Point2(2, 0)));
	EXPECT_TRUE(p.isBetween(a, Point2(0, 0)));
	EXPECT_TRUE(p.isBetween(a, Point2(4, 0)));
	EXPECT_FALSE(p.isBetween(a, Point2(5, 0)));
	EXPECT_FALSE(p.isBetween(a, Point2(-1, 0)));
	EXPECT_TRUE(p.isStrictlyBetween(a, Point2(2, 0)));
	EXPECT_FALSE(p.isStrictlyBetween(a, Point2(0, 0)));
	EXPECT_FALSE(p.isStrictlyBetween(a, Point2(4, 0)));
	EXPECT_FALSE(p.isStrictlyBetween(a, Point2(6, 0)));
	// Zero-length segment: only its own point is between.
	EXPECT_TRUE(p.isBetween(p, p));
	EXPECT_FALSE(p.isStrictlyBetween(p, p));
}

TEST(GeomUtils, CenterWithShiftBasics)
{
	Point2 p(3.25, -7.5);
	p.setCustomIndex(12);
	const Point2 c(centerWithShift(p, p));
	EXPECT_EQ(p, c);
	EXPECT_EQ(-1, c.getCustomIndex());
	EXPECT_EQ(NULL, c.getIncidentTriangle());
	// Axis-parallel with an exact midpoint.
	EXPECT_EQ(Point2(5, 1), centerWithShift(Point2(0, 1), Point2(10, 1)));
	EXPECT_EQ(Point2(-2, 3), centerWithShift(Point2(-2, -1), Point2(-2, 7)));
	// Long segments: within 0.001 of the midpoint in each coordinate.
	const Point2 q0(-123456.789, 98765.4321), q1(654321.123, -4567.891);
	const Point2 m(centerWithShift(q0, q1));
	EXPECT_LE(std::fabs(m.x() - (q0.x() + q1.x()) / 2), 0.001);
	EXPECT_LE(std::fabs(m.y() - (q0.y() + q1.y()) / 2), 0.001);
	EXPECT_TRUE(withinOneUlpOfLine(q0, q1, m));
}

// Random segments of every slope, also far from the origin and with
// negative coordinates: the centre is on the line or within one unit in the
// last place of it, and within the step window of the midpoint.
// (Also midpoints near the origin of segments with far ends.)
TEST(GeomUtils, CenterWithShiftOnTheLine)
{
	std::mt19937 rng(99);
	std::uniform_real_distribution<double> u(-1.0, 1.0);
	const double scales[] = {1.0, 1e-3, 1e4, 1e9};
	const double offsets[] = {0.0, -5e5, 3e7};
	for(double scale : scales)
	{
		for(double off : offsets)
		{
			for(int i = 0; i < 150; ++i)
			{
				Point2 p0(off + u(rng) * scale, off + u(rng) * scale);
				Point2 p1(off + u(rng) * scale, off + u(rng) * scale);
				if(i % 10 == 0) p1 = Point2(p0.x() + u(rng) * scale, p0.y() + u(rng) * scale * 1e-9); // nearly flat
				if(i % 10 == 1) p1 = Point2(p0.x() + u(rng) * scale * 1e-9, p0.y() + u(rng) * scale); // nearly vertical
				// Long segments whose midpoint lies near the origin: the
				// predicates' bound must come from the ends, not the window.
				if(i % 10 == 2 || i % 10 == 3) p1 = Point2(-p0.x() + u(rng), -p0.y() + u(rng) * 3);
				if(i % 10 == 4)
				{
					// Midpoint at height exactly 0 left of the origin.
					p0 = Point2(-std::fabs(p0.x()) - scale, p0.y());
					p1 = Point2(-std::fabs(p1.x()) - scale, -p0.y());
				}
				const Point2 c(centerWithShift(p0, p1));
				const double dx(std::fabs(p0.x() - p1.x())), dy(std::fabs(p0.y() - p1.y()));
				// At most a hundredth of the extent and 2^-10 of the binary
				// magnitude of the coordinates away from the midpoint.
				const double M(std::max(std::max(std::fabs(p0.x()), std::fabs(p0.y())), std::max(std::fabs(p1.x()), std::fabs(p1.y()))));
				const double cap(std::ldexp(1.0, std::ilogb(M) - 10));
				EXPECT_LE(std::fabs(c.x() - (p0.x() + p1.x()) / 2), std::min(dx / 100, cap) * 1.0000001);
				EXPECT_LE(std::fabs(c.y() - (p0.y() + p1.y()) / 2), std::min(dy / 100, cap) * 1.0000001);
				EXPECT_TRUE(withinOneUlpOfLine(p0, p1, c)) << p0 << " " << p1 << " -> " << c;
			}
		}
	}
}

// Several threads at once give the same centres as one thread alone.
TEST(GeomUtils, CenterWithShiftConcurrent)
{
	std::mt19937 rng(3);
	std::uniform_real_distribution<double> u(-1e6, 1e6);
	std::vector<Point2> vA, vB, vExpected;
	for(int i = 0; i < 3000; ++i)
	{
		vA.push_back(Point2(u(rng), u(rng)));
		vB.push_back(Point2(u(rng) * 1e-3, u(rng)));
		vExpected.push_back(centerWithShift(vA.back(), vB.back()));
	}
	std::vector<std::vector<Point2> > results(4);
	std::vector<std::thread> threads;
	for(int t = 0; t < 4; ++t)
	{
		threads.push_back(std::thread([&, t]() {
			for(int rep = 0; rep < 2; ++rep)
			{
				results[size_t(t)].clear();
				for(size_t i = 0; i < vA.size(); ++i) results[size_t(t)].push_back(centerWithShift(vA[i], vB[i]));
			}
		}));
	}
	for(std::thread& th : threads) th.join();
	for(int t = 0; t < 4; ++t)
	{
		ASSERT_EQ(vExpected.size(), results[size_t(t)].size());
		for(size_t i = 0; i < vExpected.size(); ++i) EXPECT_EQ(vExpected[i], results[size_t(t)][i]);
	}
}

TEST(GeomUtils, IntersectionPointSnapsAndFails)
{
	Point2 a0(0, 0), a1(4, 4);
	a0.setCustomIndex(1);
	a1.setCustomIndex(2);
	Point2 out;
	// Shared endpoints: a0 is checked before a1.
	EXPECT_TRUE(getIntersectionPoint(a0, a1, Point2(4, 4), Point2(0, 0), out));
	EXPECT_EQ(a0, out);
	EXPECT_EQ(1, out.getCustomIndex());
	EXPECT_TRUE(getIntersectionPoint(a0, a1, Point2(4, 4), Point2(9, 0), out));
	EXPECT_EQ(a1, out);
	EXPECT_EQ(2, out.getCustomIndex());

	// An endpoint on the other segment (a T) is returned as itself.
	Point2 b0(2, 2);
	b0.setCustomIndex(8);
	EXPECT_TRUE(getIntersectionPoint(a0, a1, b0, Point2(10, -6), out));
	EXPECT_EQ(b0, out);
	EXPECT_EQ(8, out.getCustomIndex());
	// One that stops short of the other segment is no intersection, however
	// near: no distance in units snaps it (3e-6 beside it here).
	EXPECT_FALSE(getIntersectionPoint(a0, a1, Point2(2 + 3e-6, 2 - 3e-6), Point2(10, -6), out));

	// Collinear overlapping: b0 when it lies on a0a1.
	testing::internal::CaptureStdout();
	EXPECT_TRUE(getIntersectionPoint(a0, a1, Point2(1, 1), Point2(7, 7), out));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(Point2(1, 1), out);

	// Parallel, apart: no solution.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(getIntersectionPoint(a0, a1, Point2(0, 1), Point2(3, 4), out) &&
		!(out == a0 || out == a1 || out == Point2(0, 1) || out == Point2(3, 4)));
	testing::internal::GetCapturedStdout();

	// Crossing lines whose intersection lies outside both segments: false.
	EXPECT_FALSE(getIntersectionPoint(Point2(0, 0), Point2(1, 0), Point2(5, 1), Point2(5, 2), out));

	// Zero-length segment away from the other: false after the messages.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(getIntersectionPoint(Point2(9, 9), Point2(9, 9), Point2(0, 1), Point2(1, 0), out));
	const std::string msg(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, msg.find("No solution"));

	// Proper crossings: the exact intersection, rounded.
	std::mt19937 rng(21);
	std::uniform_real_distribution<double> u(-10, 10);
	int tested(0);
	while(tested < 200)
	{
		const Point2 p(u(rng), u(rng)), q(u(rng), u(rng)), r(u(rng), u(rng)), s(u(rng), u(rng));
		if(segoracle::classify({p.x(), p.y()}, {q.x(), q.y()}, {r.x(), r.y()}, {s.x(), s.y()}) != segoracle::K_POINT) continue;
		double ex, ey;
		segoracle::lineIntersection({p.x(), p.y()}, {q.x(), q.y()}, {r.x(), r.y()}, {s.x(), s.y()}, ex, ey);
		ASSERT_TRUE(getIntersectionPoint(p, q, r, s, out));
		EXPECT_NEAR(ex, out.x(), 1e-5);
		EXPECT_NEAR(ey, out.y(), 1e-5);
		++tested;
	}
}

namespace {

// How x's distance from exact compares with its neighbouring doubles':
// sets bNearest (no neighbour closer) and bTie (one exactly as close).
void compareWithNeighbours(double x, const mpq_t exact, bool& bNearest, bool& bTie)
{
	mpq_t d, e;
	mpq_inits(d, e, NULL);
	mpq_set_d(d, x);
	mpq_sub(d, d, exact);
	mpq_abs(d, d);
	bNearest = true;
	bTie = false;
	for(double n: {std::nextafter(x, HUGE_VAL), std::nextafter(x, -HUGE_VAL)})
	{
		mpq_set_d(e, n);
		mpq_sub(e, e, exact);
		mpq_abs(e, e);
		const int c(mpq_cmp(d, e));
		bNearest = bNearest && c <= 0;
		bTie = bTie || c == 0;
	}
	mpq_clears(d, e, NULL);
}

// |x - exact| is at most the distance of either neighbouring double.
bool nearestDouble(double x, const mpq_t exact)
{
	bool bNearest, bTie;
	compareWithNeighbours(x, exact, bNearest, bTie);
	return bNearest;
}

// The crossing of lines a0a1 and b0b1 in rationals: a0 + t (a1 - a0) with
// t from the two-by-two system by Cramer's rule on the original points.
void exactCrossingOracle(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, mpq_t x, mpq_t y)
{
	mpq_t p[8], det, num, t1, t2;
	const double in[8] = {a0.x(), a0.y(), a1.x(), a1.y(), b0.x(), b0.y(), b1.x(), b1.y()};
	for(int i = 0; i < 8; ++i)
	{
		mpq_init(p[i]);
		mpq_set_d(p[i], in[i]);
	}
	mpq_inits(det, num, t1, t2, NULL);
	// det = (a1-a0) x (b0-b1), num = (b0-a0) x (b0-b1)
	auto cross = [&](mpq_t out, mpq_t ax, mpq_t ay, mpq_t bx, mpq_t by, mpq_t cx, mpq_t cy, mpq_t dx, mpq_t dy)
	{
		mpq_sub(t1, bx, ax);
		mpq_sub(t2, dy, cy);
		mpq_mul(out, t1, t2);
		mpq_sub(t1, by, ay);
		mpq_sub(t2, dx, cx);
		mpq_mul(t1, t1, t2);
		mpq_sub(out, out, t1);
	};
	cross(det, p[0], p[1], p[2], p[3], p[6], p[7], p[4], p[5]);
	cross(num, p[0], p[1], p[4], p[5], p[6], p[7], p[4], p[5]);
	mpq_div(num, num, det);
	mpq_sub(x, p[2], p[0]);
	mpq_mul(x, x, num);
	mpq_add(x, x, p[0]);
	mpq_sub(y, p[3], p[1]);
	mpq_mul(y, y, num);
	mpq_add(y, y, p[1]);
	for(int i = 0; i < 8; ++i) mpq_clear(p[i]);
	mpq_clears(det, num, t1, t2, NULL);
}

} // namespace

TEST(GeomUtils, CrossingCorrectlyRoundedAnywhere)
{
	// Unit-sized crossings moved far from the origin: the formula with
	// products of coordinates cancels there; the crossing must still be
	// the nearest double to the exact one, and an interior crossing is what
	// getIntersectionPoint returns.
	std::mt19937 rng(5);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	mpq_t ex, ey;
	mpq_inits(ex, ey, NULL);
	for(double offset: {0.0, 1e6, -3e9, 1e12, 7e15})
	{
		size_t numChecked(0);
		for(int k = 0; k < 400; ++k)
		{
			const Point2 a0(offset + u(rng), offset + u(rng)), a1(offset + 2 + u(rng), offset + 2 + u(rng));
			const Point2 b0(offset + u(rng), offset + 2 + u(rng)), b1(offset + 2 + u(rng), offset + u(rng));
			double x, y;
			ASSERT_TRUE(lineCrossing(a0, a1, b0, b1, x, y));
			exactCrossingOracle(a0, a1, b0, b1, ex, ey);
			ASSERT_TRUE(nearestDouble(x, ex)) << offset << " " << k;
			ASSERT_TRUE(nearestDouble(y, ey)) << offset << " " << k;
			Point2 out;
			ASSERT_TRUE(getIntersectionPoint(a0, a1, b0, b1, out)) << offset << " " << k;
			if(std::min(sqDistance25D(out, a0), std::min(sqDistance25D(out, a1), std::min(sqDistance25D(out, b0), sqDistance25D(out, b1)))) > 1e-8)
			{
				EXPECT_EQ(out.x(), x);
				EXPECT_EQ(out.y(), y);
				++numChecked;
			}
		}
		EXPECT_GT(numChecked, 0u) << offset;
	}
	// Lines that differ in the last bits only: nearly parallel.
	const Point2 a0(1e6, 1e6), a1(1e6 + 1, 1e6 + 1);
	const Point2 b0(1e6, 1e6 + 1e-9), b1(1e6 + 1, std::nextafter(1e6 + 1, 0.0));
	double x, y;
	ASSERT_TRUE(lineCrossing(a0, a1, b0, b1, x, y));
	exactCrossingOracle(a0, a1, b0, b1, ex, ey);
	EXPECT_TRUE(nearestDouble(x, ex));
	EXPECT_TRUE(nearestDouble(y, ey));
	EXPECT_FALSE(lineCrossing(a0, a1, Point2(1e6, 1e6 + 1), Point2(1e6 + 1, 1e6 + 2), x, y));
	mpq_clears(ex, ey, NULL);
}

// The nearest double to exact, of two equally near the one with an even
// last bit.
bool roundedToNearestEven(double x, const mpq_t exact)
{
	bool bNearest, bTie;
	compareWithNeighbours(x, exact, bNearest, bTie);
	if(!bNearest) return false;
	uint64_t bits;
	std::memcpy(&bits, &x, sizeof bits);
	return !bTie || (bits & 1u) == 0;
}

TEST(GeomUtils, CrossingCorrectlyRoundedAtEveryScale)
{
	// Random crossings of every size from subnormal to huge, and crossings
	// of small-integer lines whose exact value often lies on the midpoint of
	// two doubles (scaled so that it does): the fast bound must never round
	// differently from the exact value.
	struct Case
	{
		double scale;
		double offset;
		bool bGrid;
	};
	const Case aCases[] = {{1.0, 0.0, false}, {1e-310, 0.0, false}, {1e-300, 1e-299, false}, {1e300, 0.0, false},
		{1.0, 3e15, false}, {1.0, 0.0, true}, {1.0, std::ldexp(1.0, 52), true}, {std::ldexp(1.0, -1070), 0.0, true}};
	std::mt19937 rng(11);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	std::uniform_int_distribution<int> grid(0, 15);
	mpq_t ex, ey;
	mpq_inits(ex, ey, NULL);
	for(const Case& c: aCases)
	{
		auto coord = [&](double base) { return c.offset + c.scale * (c.bGrid ? double(grid(rng)) + base : u(rng) + base); };
		for(int k = 0; k < 3000; ++k)
		{
			const Point2 a0(coord(0), coord(0)), a1(coord(16), coord(16));
			const Point2 b0(coord(0), coord(16)), b1(coord(16), coord(0));
			double x, y;
			if(!lineCrossing(a0, a1, b0, b1, x, y)) continue;
			exactCrossingOracle(a0, a1, b0, b1, ex, ey);
			ASSERT_TRUE(roundedToNearestEven(x, ex)) << c.scale << " " << k;
			ASSERT_TRUE(roundedToNearestEven(y, ey)) << c.scale << " " << k;
		}
	}
	mpq_clears(ex, ey, NULL);
}

TEST(GeomUtils, CrossingNearRoundingBoundary)
{
	// Crossings at 1 + P K / (P + Q) for many random P, Q, K: some lie a
	// few bits beyond double precision from the midpoint of two doubles,
	// where only a sound error bound keeps the fast path from rounding to
	// the wrong side.
	std::mt19937_64 rng(3);
	std::uniform_real_distribution<double> u(1.0, 2.0);
	// 1 + v exact for these v.
	auto draw = [&]() { return (1.0 + u(rng)) - 1.0; };
	mpq_t ex, t, k;
	mpq_inits(ex, t, k, NULL);
	for(int i = 0; i < 200000; ++i)
	{
		const double P(draw()), Q(draw()), K(draw());
		const Point2 a0(1.0, 1.0), a1(1.0 + P, 1.0 + Q), b0(1.0, 1.0 + K), b1(1.0 + K, 1.0);
		double x, y;
		ASSERT_TRUE(lineCrossing(a0, a1, b0, b1, x, y));
		mpq_set_d(t, P);
		mpq_set_d(k, Q);
		mpq_add(k, k, t);
		mpq_set_d(ex, K);
		mpq_div(ex, ex, k); // the parameter along a0 -> a1
		mpq_mul(ex, ex, t);
		mpq_set_d(k, 1.0);
		mpq_add(ex, ex, k);
		ASSERT_TRUE(roundedToNearestEven(x, ex)) << i;
	}
	mpq_clears(ex, t, k, NULL);
}

TEST(GeomUtils, SortRingFailures)
{
	std::vector<Segment2> empty;
	EXPECT_FALSE(sortRing(empty));

	// Open chain: fails at its free end.
	std::vector<Segment2> chain{seg(0, 0, 1, 0), seg(1, 0, 1, 1), seg(1, 1, 0, 1)};
	const std::vector<Segment2> chainCopy(chain);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(sortRing(chain));
	std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find("Distance=1"));
	EXPECT_NE(std::string::npos, out.find("Not a ring1"));
	ASSERT_EQ(chainCopy.size(), chain.size());
	for(size_t i = 0; i < chain.size(); ++i)
	{
		EXPECT_EQ(chainCopy[i].getSrc(), chain[i].getSrc());
		EXPECT_EQ(chainCopy[i].getTrg(), chain[i].getTrg());
	}

	// Figure eight, starting away from its crossing: four segment ends there.
	std::vector<Segment2> eight{seg(1, 0, 1, 1), seg(1, 1, 0, 0), seg(0, 0, 1, 0), seg(0, 0, -1, 0), seg(-1, 0, -1, -1),
		seg(-1, -1, 0, 0)};
	testing::internal::CaptureStdout();
	EXPECT_FALSE(sortRing(eight));
	out = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, out.find("Distance=4"));
}

TEST(GeomUtils, SortRingScrambled)
{
	// A hexagon given in scrambled order and mixed directions.
	const Point2 v[6] = {Point2(0, 0), Point2(2, 0), Point2(3, 1), Point2(2, 2), Point2(0, 2), Point2(-1, 1)};
	std::vector<Segment2> ring{Segment2(v[0], v[1]), Segment2(v[4], v[3]), Segment2(v[2], v[1]), Segment2(v[4], v[5]),
		Segment2(v[2], v[3]), Segment2(v[0], v[5])};
	ring[3] = Segment2(Point2(0, 2), Point2(-1, 1));
	Point2 tagged(v[2]);
	tagged.setCustomIndex(33);
	ring[2] = Segment2(tagged, v[1]);
	ASSERT_TRUE(sortRing(ring));
	ASSERT_EQ(6u, ring.size());
	EXPECT_EQ(v[0], ring[0].getSrc());
	EXPECT_EQ(v[1], ring[0].getTrg());
	for(size_t i = 0; i < 6; ++i)
	{
		EXPECT_EQ(v[i], ring[i].getSrc());
		EXPECT_EQ(v[(i + 1) % 6], ring[i].getTrg());
		EXPECT_EQ(ring[i].getTrg(), ring[(i + 1) % 6].getSrc());
	}
	EXPECT_EQ(33, ring[1].getTrg().getCustomIndex()); // reversed, custom index kept

	// Two rings: only the one through segment 0 remains.
	std::vector<Segment2> two{seg(0, 0, 1, 0), seg(5, 5, 6, 5), seg(1, 0, 0, 1), seg(6, 5, 5, 6), seg(0, 1, 0, 0),
		seg(5, 6, 5, 5)};
	ASSERT_TRUE(sortRing(two));
	EXPECT_EQ(3u, two.size());
}

TEST(GeomUtils, BordersOfOneTriangle)
{
	Point2 c0(0, 0), c1(1, 0), c2(0, 1);
	c0.setCustomIndex(10);
	c1.setCustomIndex(11);
	c2.setCustomIndex(12);
	LooseTriangle lt(c0, c1, c2);
	std::vector<Segment2> borders(1, seg(7, 7, 8, 8));
	getBorders(std::vector<Triangle2*>(1, &lt.t), borders);
	ASSERT_EQ(4u, borders.size());
	EXPECT_EQ(c1, borders[1].getSrc());
	EXPECT_EQ(c2, borders[1].getTrg());
	EXPECT_EQ(c2, borders[2].getSrc());
	EXPECT_EQ(c0, borders[2].getTrg());
	EXPECT_EQ(c0, borders[3].getSrc());
	EXPECT_EQ(c1, borders[3].getTrg());
	EXPECT_EQ(11, borders[1].getSrc().getCustomIndex());
	EXPECT_EQ(NULL, borders[1].getSrc().getIncidentTriangle());
}

// Random triangle subsets of a mesh: borders are exactly the edges used by
// one chosen triangle, in that triangle's direction.
TEST(GeomUtils, BordersMatchEdgeCounting)
{
	RandomMesh mesh(11);
	std::mt19937 rng(8);
	for(int round = 0; round < 5; ++round)
	{
		std::vector<Triangle2*> chosen;
		for(Triangle2* pT : mesh.vT)
		{
			if(rng() % 3 != 0) chosen.push_back(pT);
		}
		std::map<EdgeKey, int> count;
		std::set<std::pair<Point2, Point2> > expected;
		for(Triangle2* pT : chosen)
		{
			for(int i = 0; i < 3; ++i) ++count[undirected(pT->getCorner((i + 1) % 3), pT->getCorner((i + 2) % 3))];
		}
		for(Triangle2* pT : chosen)
		{
			for(int i = 0; i < 3; ++i)
			{
				Point2* a(pT->getCorner((i + 1) % 3));
				Point2* b(pT->getCorner((i + 2) % 3));
				if(count[undirected(a, b)] == 1) expected.insert(std::make_pair(*a, *b));
			}
		}
		std::vector<Segment2> borders;
		getBorders(chosen, borders);
		std::set<std::pair<Point2, Point2> > got;
		for(const Segment2& s : borders) got.insert(std::make_pair(s.getSrc(), s.getTrg()));
		EXPECT_EQ(expected.size(), borders.size());
		EXPECT_EQ(expected, got);
	}
}

TEST(GeomUtils, ConnectedComponentsVertexContactOnly)
{
	// Two triangles sharing only the vertex (1, 1).
	Point2 a(0, 0), b(1, 0), c(1, 1), d(2, 1), e(2, 2), f(1, 2);
	Triangle2 t1, t2;
	t1.setProperties(&a, &b, &c);
	t2.setProperties(&c, &d, &e);
	std::vector<std::vector<Triangle2*> > comps;
	getConnectedComponents(std::vector<Triangle2*>{&t1, &t2}, comps);
	EXPECT_EQ(2u, comps.size());

	// Listing a triangle twice: the components hold it once, with the warning.
	comps.clear();
	testing::internal::CaptureStdout();
	getConnectedComponents(std::vector<Triangle2*>{&t1, &t2, &t1}, comps);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find(" wrong number of triangles"));
	EXPECT_EQ(2u, comps.size());

	// NULL entries are skipped (and counted as missing).
	comps.clear();
	testing::internal::CaptureStdout();
	getConnectedComponents(std::vector<Triangle2*>{&t1, NULL}, comps);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(" wrong number of triangles"));
	ASSERT_EQ(1u, comps.size());
	EXPECT_EQ(std::vector<Triangle2*>{&t1}, comps[0]);
	std::vector<Segment2> borders;
	getBorders(std::vector<Triangle2*>{NULL, &t2}, borders);
	EXPECT_EQ(3u, borders.size());
	(void)f;
}

// Random triangle subsets: the components equal those of a union-find over
// shared edges.
TEST(GeomUtils, ConnectedComponentsMatchUnionFind)
{
	RandomMesh mesh(23, 300);
	std::mt19937 rng(31);
	for(int round = 0; round < 5; ++round)
	{
		std::vector<Triangle2*> chosen;
		for(Triangle2* pT : mesh.vT)
		{
			if(rng() % 2 == 0) chosen.push_back(pT);
		}
		std::vector<size_t> parent(chosen.size());
		for(size_t i = 0; i < parent.size(); ++i) parent[i] = i;
		std::function<size_t(size_t)> find = [&](size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
		std::map<EdgeKey, size_t> firstOwner;
		for(size_t k = 0; k < chosen.size(); ++k)
		{
			for(int i = 0; i < 3; ++i)
			{
				const EdgeKey e(undirected(chosen[k]->getCorner((i + 1) % 3), chosen[k]->getCorner((i + 2) % 3)));
				std::map<EdgeKey, size_t>::iterator it(firstOwner.find(e));
				if(it == firstOwner.end()) firstOwner[e] = k;
				else parent[find(k)] = find(it->second);
			}
		}
		std::set<std::set<Triangle2*> > expected;
		std::map<size_t, std::set<Triangle2*> > groups;
		for(size_t k = 0; k < chosen.size(); ++k) groups[find(k)].insert(chosen[k]);
		for(auto& g : groups) expected.insert(g.second);

		std::vector<std::vector<Triangle2*> > comps;
		getConnectedComponents(chosen, comps);
		std::set<std::set<Triangle2*> > got;
		size_t total(0);
		for(auto& c : comps)
		{
			got.insert(std::set<Triangle2*>(c.begin(), c.end()));
			total += c.size();
		}
		EXPECT_EQ(chosen.size(), total);
		EXPECT_EQ(expected, got);
	}
}

// A point strictly inside a segment: on its line, within its ends' box, and
// neither end (the ends themselves, also with the other's coordinates
// equal, and points beyond them or off the line are not inside).
TEST(GeomUtils, StrictlyInsideSegment)
{
	GeomTest gt;
	struct Case
	{
		Point2 v, p, q;
		bool inside;
	};
	const Case cases[] = {
		{Point2(1, 1), Point2(0, 0), Point2(2, 2), true},
		{Point2(0, 0), Point2(0, 0), Point2(2, 2), false},	// an end
		{Point2(2, 2), Point2(0, 0), Point2(2, 2), false},	// the other end
		{Point2(3, 3), Point2(0, 0), Point2(2, 2), false},	// on the line, beyond an end
		{Point2(1, 1.5), Point2(0, 0), Point2(2, 2), false}, // in the box, off the line
		{Point2(0, 1), Point2(0, 0), Point2(0, 2), true},	// along an axis
		{Point2(0, 2), Point2(0, 0), Point2(0, 2), false},	// its end, along an axis
		{Point2(1, 1.0 / 3), Point2(0, 0), Point2(3, 1), false},	 // the rounded third is off the line
	};
	for(const Case& c: cases)
	{
		EXPECT_EQ(isStrictlyInsideSegment(gt, c.v, c.p, c.q), c.inside) << c.v.x() << "," << c.v.y();
		EXPECT_EQ(isStrictlyInsideSegment(gt, c.v, c.q, c.p), c.inside) << "reversed " << c.v.x() << "," << c.v.y();
	}
	EXPECT_FALSE(isStrictlyInsideCollinear(Point2(0, 0), Point2(4, 0), Point2(4, 0)));
	EXPECT_TRUE(isStrictlyInsideCollinear(Point2(0, 0), Point2(4, 0), Point2(1, 0)));
}

namespace {

// Sign of |c - a|^2 - |c - b|^2, exactly.
int compareSquaredDistances(const Point2& c, const Point2& a, const Point2& b)
{
	mpq_t d, s, t, sum;
	mpq_inits(d, s, t, sum, NULL);
	const double aCoords[2][2] = {{a.x(), a.y()}, {b.x(), b.y()}};
	const double cCoords[2] = {c.x(), c.y()};
	for(int k = 0; k < 2; ++k)
	{
		for(int i = 0; i < 2; ++i)
		{
			mpq_set_d(d, cCoords[i]);
			mpq_set_d(t, aCoords[k][i]);
			mpq_sub(d, d, t);
			mpq_mul(s, d, d);
			if(k == 0) mpq_add(sum, sum, s);
			else mpq_sub(sum, sum, s);
		}
	}
	const int sign(mpq_sgn(sum));
	mpq_clears(d, s, t, sum, NULL);
	return sign;
}

} // namespace

// The nearer of two points (ties: the first), against exact squared
// distances: distances that differ by a unit in the last place, that lie
// below one, that overflow a double, and that lie among subnormals.
TEST(GeomUtils, CloserToFirst)
{
	const double big(1.5e308), d(std::numeric_limits<double>::denorm_min());
	struct Case
	{
		const char* what;
		Point2 c, a, b;
	};
	const Case cases[] = {
		{"a tie", Point2(0, 0), Point2(3, 4), Point2(5, 0)},
		{"all three the same", Point2(0.5, -2), Point2(0.5, -2), Point2(0.5, -2)},
		{"a unit apart", Point2(0, 0), Point2(1, 0), Point2(0, std::nextafter(1.0, 0.0))},
		{"below one", Point2(0, 0), Point2(0.5, 0.5), Point2(0.6, 0)},
		{"far off the origin", Point2(1e20, -1e20), Point2(1e20 + 65536, -1e20), Point2(1e20, -1e20 + 49152)},
		{"differences beyond the largest double", Point2(big, 0), Point2(-big, 0), Point2(big, 0.9 * big)},
		{"a tie beyond the largest double", Point2(0.9e308, -0.9e308), Point2(-0.9e308, -0.9e308 + 0.5e308), Point2(0.9e308 - 0.5e308, 0.9e308)},
		// One difference beyond the largest double, of either point, in either
		// coordinate.
		{"the farther one beyond, along y", Point2(0, 0.9e308), Point2(0, -0.9e308), Point2(-1.2e308, -0.3e308)},
		{"the farther one beyond, along x", Point2(0.9e308, 0), Point2(-0.9e308, 0), Point2(-0.3e308, -1.2e308)},
		{"the nearer one beyond", Point2(0, 0.9e308), Point2(-1.5e308, -0.6e308), Point2(0, -0.9e308)},
		{"subnormal", Point2(0, 0), Point2(4 * d, 0), Point2(0, 3 * d)},
		{"subnormal, off the origin", Point2(d, -d), Point2(d, 6 * d), Point2(-5 * d, -d)},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		const int sign(compareSquaredDistances(c.c, c.a, c.b));
		EXPECT_EQ(closerToFirst(c.c, c.a, c.b), sign <= 0);
		EXPECT_EQ(closerToFirst(c.c, c.b, c.a), sign >= 0);
	}
}

// Nearness on both axes: strictly closer than d on each, whatever the signs,
// and an overflowing difference is far.
TEST(GeomUtils, WithinOnBothAxes)
{
	const struct
	{
		Point2 v, w;
		bool bWithin;
	} cases[] = {
		{Point2(3, 5), Point2(3.5, 4.75), true},
		{Point2(3, 5), Point2(4, 5), false},
		{Point2(3, 5), Point2(3, 6), false},
		{Point2(-3, -5), Point2(-3.5, -4.75), true},
		{Point2(3, -5), Point2(2.5, -5.5), true},
		{Point2(DBL_MAX, 0), Point2(-DBL_MAX, 0), false},
	};
	for(const auto& c: cases)
	{
		EXPECT_EQ(isWithinOnBothAxes(c.v, c.w, 1.0), c.bWithin) << c.v.x() << "," << c.v.y() << " " << c.w.x() << "," << c.w.y();
	}
}
