// The exact stages alone against the GMP oracle on exactly degenerate inputs
// whose coordinates mix widely different exponents, so that the scaled
// integers fall on both sides of the fixed-size word limits (and far beyond
// them), with ulp nudges that leave determinants of a single low bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "GeomTest.h"
#include "Point2.h"
#include "predicate_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

class MixedExponents
{
public:
	explicit MixedExponents(uint64_t seed): rng(seed) {}

	int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

	// A double with a random significand of 1..53 bits whose top bit lies
	// between 2^base and 2^(base + span); random sign.
	double value(int base, int span)
	{
		const int bits(integer(1, 53));
		uint64_t m(rng() & ((uint64_t(1) << bits) - 1));
		m |= uint64_t(1) << (bits - 1);
		const double v(std::ldexp(static_cast<double>(m), base + integer(0, span) - bits + 1));
		return integer(0, 1) ? -v : v;
	}

	double nudge(double v)
	{
		const int k(integer(-1, 1));
		if(k > 0) return std::nextafter(v, INFINITY);
		if(k < 0) return std::nextafter(v, -INFINITY);
		return v;
	}

private:
	std::mt19937_64 rng;
};

int orientOracle(const Point2& a, const Point2& b, const Point2& c)
{
	const int s(predoracle::orientation(a.x(), a.y(), b.x(), b.y(), c.x(), c.y()));
	return s > 0 ? ORIENTATION2_CCW : (s < 0 ? ORIENTATION2_CW : ORIENTATION2_COLLINEAR);
}

int inCircleOracle(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
	const int s(predoracle::inCircle(a.x(), a.y(), b.x(), b.y(), c.x(), c.y(), d.x(), d.y()));
	return s > 0 ? 1 : (s < 0 ? 2 : 0);
}

// Exponent spreads straddling 61-63 bits and far past them.
const int SPANS[] = {0, 8, 30, 55, 58, 60, 61, 62, 63, 64, 70, 120, 600};

} // namespace

TEST(GeomTestExactStage, OrientationOnMixedExponentLines)
{
	GeomTest test;
	MixedExponents gen(20261212);
	long cases(0), zeros(0), mismatches(0);
	for(int span: SPANS)
	{
		for(int i = 0; i < 2000; ++i)
		{
			// Three points on a line through the origin with slope +-2^s:
			// exactly collinear for any doubles, before the nudge.
			const int base(gen.integer(-200, 200));
			const int s(gen.integer(-std::min(span, 300), std::min(span, 300)));
			const double slope(std::ldexp(gen.integer(0, 1) ? 1.0 : -1.0, s));
			Point2 p[3];
			for(int k = 0; k < 3; ++k)
			{
				const double x(gen.value(base, span / 2 + 1));
				p[k] = Point2(x, x * slope);
			}
			const int k(gen.integer(0, 2));
			if(gen.integer(0, 1)) p[k] = Point2(gen.nudge(p[k].x()), gen.nudge(p[k].y()));
			const int expected(orientOracle(p[0], p[1], p[2]));
			zeros += expected == ORIENTATION2_COLLINEAR;
			++cases;
			if(test.getOrientation2_exact(p[0], p[1], p[2]) != expected && ++mismatches < 10)
			{
				ADD_FAILURE() << std::hexfloat << "(" << p[0].x() << "," << p[0].y() << ") (" << p[1].x() << "," << p[1].y() << ") ("
							  << p[2].x() << "," << p[2].y() << ") expected " << expected;
			}
		}
		// Unrelated points spread over the same exponents.
		for(int i = 0; i < 1000; ++i)
		{
			const int base(gen.integer(-300, 300));
			const Point2 a(gen.value(base, span), gen.value(base, span));
			const Point2 b(gen.value(base, span), gen.value(base, span));
			const Point2 c(gen.value(base, span), gen.value(base, span));
			++cases;
			if(test.getOrientation2_exact(a, b, c) != orientOracle(a, b, c)) ++mismatches;
		}
	}
	EXPECT_EQ(0, mismatches) << "of " << cases << " triples";
	EXPECT_GT(zeros, cases / 10);
}

TEST(GeomTestExactStage, InCircleOnMixedExponentCocircles)
{
	GeomTest test;
	MixedExponents gen(77001);
	long cases(0), zeros(0), mismatches(0);
	for(int span: SPANS)
	{
		for(int i = 0; i < 2000; ++i)
		{
			const int base(gen.integer(-200, 200));
			const double u(std::fabs(gen.value(base, span))), w(std::fabs(gen.value(base, span)));
			const double y0(gen.value(base, span)), y1(gen.value(base, span));
			Point2 q[4];
			switch(gen.integer(0, 3))
			{
			case 0: // isosceles trapezoid symmetric about x = 0: cocircular
				q[0] = Point2(-u, y0);
				q[1] = Point2(u, y0);
				q[2] = Point2(w, y1);
				q[3] = Point2(-w, y1);
				break;
			case 1: // axis-parallel rectangle (the exact stage alone takes no shortcut)
				q[0] = Point2(-u, y0);
				q[1] = Point2(w, y0);
				q[2] = Point2(w, y1);
				q[3] = Point2(-u, y1);
				break;
			case 2: // the point repeats a corner
				q[0] = Point2(u, y0);
				q[1] = Point2(-w, y1);
				q[2] = Point2(gen.value(base, span), gen.value(base, span));
				q[3] = q[gen.integer(0, 2)];
				break;
			default: // four unrelated points
				for(int k = 0; k < 4; ++k) q[k] = Point2(gen.value(base, span), gen.value(base, span));
				break;
			}
			if(gen.integer(0, 1)) q[3] = Point2(gen.nudge(q[3].x()), gen.nudge(q[3].y()));
			const int expected(inCircleOracle(q[0], q[1], q[2], q[3]));
			zeros += expected == 0;
			++cases;
			if(test.inCircle_exact(q[0], q[1], q[2], q[3]) != expected && ++mismatches < 10)
			{
				ADD_FAILURE() << std::hexfloat << "(" << q[0].x() << "," << q[0].y() << ") (" << q[1].x() << "," << q[1].y() << ") ("
							  << q[2].x() << "," << q[2].y() << ") p (" << q[3].x() << "," << q[3].y() << ") expected " << expected;
			}
		}
	}
	EXPECT_EQ(0, mismatches) << "of " << cases << " quadruples";
	EXPECT_GT(zeros, cases / 10);
}

TEST(GeomTestExactStage, LargestWordSizedValues)
{
	// Scaled values just below and at the word limits: 2^61 - 1 and 2^62 - 1
	// as multiples of the smallest coordinate 1, and their negatives.
	GeomTest test;
	const double big[] = {0x1p61 - 0x1p8, 0x1p61, 0x1p62 - 0x1p9, 0x1p62, 0x1p63, 0x1p64};
	long mismatches(0);
	for(double B: big)
	{
		const double vals[] = {B, -B, 1.0, -1.0, 0.0, B / 2, -B / 2};
		for(double a: vals)
			for(double b: vals)
				for(double c: vals)
					for(double d: vals)
					{
						const Point2 p0(a, b), p1(c, d), p2(b, a), p3(d, c);
						if(test.getOrientation2_exact(p0, p1, p2) != orientOracle(p0, p1, p2)) ++mismatches;
						if(test.inCircle_exact(p0, p1, p2, p3) != inCircleOracle(p0, p1, p2, p3)) ++mismatches;
						const Point2 r0(a, c), r1(b, c), r2(b, d), r3(a, d); // rectangle, or degenerate
						if(test.inCircle_exact(r0, r1, r2, r3) != inCircleOracle(r0, r1, r2, r3)) ++mismatches;
					}
	}
	EXPECT_EQ(0, mismatches);
}
