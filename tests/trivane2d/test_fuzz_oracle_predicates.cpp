// The fuzz targets' exact predicates (fuzz/exact_predicates.h) against the
// tests' own GMP oracle (dt_oracle.h): nearly collinear and nearly
// cocircular points, where a filter that is too bold decides wrongly, at
// magnitudes from subnormal to 2^500 and mixed within one test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../../fuzz/exact_predicates.h"
#include "dt_oracle.h"

namespace {

using dtoracle::XY;

// A coordinate of magnitude 2^e with a few random bits.
double coordinate(std::mt19937_64& rng, int e)
{
	return std::ldexp(1.0 + double(rng() % 1024) / 1024.0, e) * ((rng() & 1) ? -1.0 : 1.0);
}

TEST(FuzzOraclePredicates, AgreeWithTheTestOracleNearDegenerateCasesAtEveryMagnitude)
{
	std::mt19937_64 rng(5);
	fuzz::ExactPredicates exact;
	const int exponents[] = {-1070, -1000, -600, -79, -10, 0, 30, 300, 417, 500};
	for(int i = 0; i < 6000; ++i)
	{
		// One magnitude for all (near degenerate) or one per point (mixed).
		const bool mixed(i % 4 == 3);
		const int e0(exponents[rng() % 10]);
		auto pick = [&]() { return mixed ? exponents[rng() % 10] : e0; };
		XY p[4];
		const double cx(coordinate(rng, pick())), cy(coordinate(rng, pick())), r(std::fabs(coordinate(rng, pick())));
		for(XY& q: p)
		{
			// On a circle, rounded: cocircular up to rounding; every third
			// test puts the third point between the first two instead.
			const double t(double(rng() % 6283) / 1000.0);
			q = XY{cx + r * std::cos(t), cy + r * std::sin(t)};
		}
		if(i % 3 == 0) p[2] = XY{p[0].x + (p[1].x - p[0].x) * 0.5, p[0].y + (p[1].y - p[0].y) * 0.5};
		bool finite(true);
		for(const XY& q: p) finite = finite && std::isfinite(q.x) && std::isfinite(q.y);
		if(!finite) continue;
		const int o(dtoracle::orient(p[0], p[1], p[2]));
		ASSERT_EQ(o, exact.orient(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y)) << i;
		if(o <= 0) continue;
		ASSERT_EQ(dtoracle::incircle(p[0], p[1], p[2], p[3]),
				  exact.inCircle(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y))
			<< i;
	}
}

// A product that underflows, multiplied by a huge lift: the filter must not
// decide (it once said inside).
TEST(FuzzOraclePredicates, UnderflowTimesHugeLiftIsDecidedExactly)
{
	fuzz::ExactPredicates exact;
	const XY a{0x1p-79, 0x0.0000000000005p-1022}, b{0x0.0003ffp-1022, 0.0}, c{0x1p-495, -0x1.00008p+417},
		d{0x1.1p-1021, 0x0.0000008p-1022};
	ASSERT_EQ(1, dtoracle::orient(a, b, c));
	EXPECT_EQ(-1, dtoracle::incircle(a, b, c, d));
	EXPECT_EQ(-1, exact.inCircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y));
}

// A far point and three nearly collinear close ones: the lift of the far
// point multiplies the rounding of the close ones' orientation, and the
// bound must carry that lift too (without it the filter says inside). The
// far point in each place of the counter-clockwise triple.
TEST(FuzzOraclePredicates, FarPointLiftIsInTheBound)
{
	fuzz::ExactPredicates exact;
	const XY far{0x1.f53f7ced91687p+19, -0x1.87ae147ae147bp+19}, b{0x1.a4f34163779eap-17, 0x1.d02227913e814p-17},
		c{0x1.a4f96c8b43958p-17, 0x1.d01b8f5c28f5cp-17}, d{0x1.bd12p-17, 0x1.b659p-17};
	const XY triples[3][3] = {{far, b, c}, {b, c, far}, {c, far, b}};
	for(const auto& t: triples)
	{
		ASSERT_EQ(1, dtoracle::orient(t[0], t[1], t[2]));
		ASSERT_EQ(-1, dtoracle::incircle(t[0], t[1], t[2], d));
		EXPECT_EQ(-1, exact.inCircle(t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y, d.x, d.y));
	}
}

// Each with some differences far below or above the moderate range and the
// rest within it: the filter must not decide (it would say inside).
TEST(FuzzOraclePredicates, AnyDifferenceOutsideTheModerateRangeIsDecidedExactly)
{
	fuzz::ExactPredicates exact;
	const XY cases[][4] = {
		{{0x1.b4ep-79, 0x1.f36p-79}, {-0x1.8e2p-900, 0x1.1ecp+417}, {0x0.000000000001fp-1022, -0x1.ab1p-1000}, {0x1.b0fp-1000, -0x0.000065d8p-1022}},
		{{0x1.c03p-300, -0x0.000000000001dp-1022}, {0x0.0000000004f5cp-1022, -0x0.00005f74p-1022}, {0x1.c03p-301, -0x0.00002fba0000fp-1022},
			{-0x1.41bp-10, -0x0.000000000001dp-1022}},
		{{0x0.00005b5cp-1022, 0x1.31ep-1000}, {-0x1.eacp-1022, 0x0.0000000000018p-1022}, {-0x0.f55fd252p-1022, 0x1.31ep-1001},
			{0x0.000000000001dp-1022, -0x1.f84p-10}},
	};
	for(const auto& p: cases)
	{
		ASSERT_EQ(1, dtoracle::orient(p[0], p[1], p[2]));
		ASSERT_EQ(-1, dtoracle::incircle(p[0], p[1], p[2], p[3]));
		EXPECT_EQ(-1, exact.inCircle(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y));
	}
}

// Nearly collinear points whose products fall among the subnormals (one
// difference rounded as well): a relative bound no longer holds there, so
// the filter must not decide (it would say counter-clockwise).
TEST(FuzzOraclePredicates, SubnormalProductsAreDecidedExactly)
{
	fuzz::ExactPredicates exact;
	const XY a{-0x1.367p-1003, 0x0.00c458p-1022}, b{-0x1.e55p+3, 0x0.1a8ap-1022}, c{-0x1.2711eb851eb85p+0, 0x0.02b9c4p-1022};
	ASSERT_EQ(-1, dtoracle::orient(a, b, c));
	EXPECT_EQ(-1, exact.orient(a.x, a.y, b.x, b.y, c.x, c.y));
}

// Place along a segment and distance, against squared-distance reasoning in
// exact rationals done here from the coordinates.
TEST(FuzzOraclePredicates, PlaceOnSegmentAndWithin)
{
	fuzz::ExactPredicates exact;
	// Segment (0, 0)-(8, 4); tolerance 0.25.
	EXPECT_EQ(0, exact.placeOnSegment(0, 0, 8, 4, 4, 2, 0.25));
	EXPECT_EQ(0, exact.placeOnSegment(0, 0, 8, 4, 4, 2.2, 0.25));   // 0.18 off
	EXPECT_EQ(2, exact.placeOnSegment(0, 0, 8, 4, 4, 2.6, 0.25));   // 0.54 off
	EXPECT_EQ(-1, exact.placeOnSegment(0, 0, 8, 4, -2, -1, 0.25));  // behind the start
	EXPECT_EQ(1, exact.placeOnSegment(0, 0, 8, 4, 10, 5, 0.25));    // beyond the end
	EXPECT_EQ(1, exact.placeOnSegment(0, 0, 8, 4, 8, 4, 0.25));     // the end itself
	EXPECT_TRUE(exact.within(1, 1, 1.2, 1.1, 0.25));
	EXPECT_FALSE(exact.within(1, 1, 1.2, 1.2, 0.25));
	EXPECT_TRUE(exact.within(1, 1, 1.25, 1, 0.25));  // on the circle
	EXPECT_EQ(1, exact.compareAlong(0, 0, 8, 4, 5, 0, 4, 0));
	EXPECT_EQ(-1, exact.compareAlong(0, 0, 8, 4, 4, 0, 5, 0));
	EXPECT_EQ(0, exact.compareAlong(0, 0, 8, 4, 1, 0, 0, 2));  // same projection
}

} // namespace
