// The helpers that decide whether a vertex lies on a segment within
// rounding, at every magnitude of doubles, subnormal ones included: the
// rounding unit of a vertex is the spacing of the doubles at its larger
// coordinate, the near-segment test is exact enough to tell one unit from
// two, and the comparison of distances to two lines is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GeomUtils.h"
#include "NearestDouble.h"

using namespace ORVEL_TRIVANE2D;

TEST(RoundingTolerance, IsTheSpacingOfTheDoubles)
{
	const double tiny(std::numeric_limits<double>::denorm_min());
	const std::vector<double> vMagnitudes = {0.0, tiny, 5 * tiny, 0x1p-1040, 0x1p-1022, 0x1.8p-1000, 0x1p-970, 0x1p-969, 1.0, 3.0, 0x1.fp600, std::numeric_limits<double>::max()};
	for(double m: vMagnitudes)
	{
		SCOPED_TRACE(m);
		const double expected(m == 0.0 ? tiny : spacingAt(m));
		EXPECT_EQ(roundingTolerance(Point2(m, -m / 2)), expected);
		EXPECT_EQ(roundingTolerance(Point2(m / 4, -m)), spacingAt(m == 0.0 ? tiny : m));
	}
	EXPECT_EQ(roundingTolerance(Point2(HUGE_VAL, 0)), 0.0);
}

// One unit off a segment is on it within one unit, two are not; alike at
// magnitude 1 times 2^k for k from 0 down to the subnormals.
TEST(RoundingTolerance, NearSegmentTellsOneUnitFromTwo)
{
	for(int k: {0, -600, -1000, -1060, -1074})
	{
		SCOPED_TRACE(k);
		auto at = [k](double x, double y) { return Point2(std::ldexp(x, k), std::ldexp(y, k)); };
		const Point2 p(at(0, 0)), q(at(1001, 0));
		const double unit(std::ldexp(1.0, k));
		EXPECT_TRUE(isNearlyOnSegment(at(3, 1), p, q, unit));
		EXPECT_TRUE(isNearlyOnSegment(at(1000, -1), p, q, unit));
		EXPECT_FALSE(isNearlyOnSegment(at(3, 2), p, q, unit));
		EXPECT_FALSE(isNearlyOnSegment(at(1001, 1), p, q, unit));
		EXPECT_FALSE(isNearlyOnSegment(at(-1, 0), p, q, unit));
		EXPECT_FALSE(isNearlyOnSegment(p, p, q, unit));
	}
}

TEST(RoundingTolerance, NearerToLineIsExact)
{
	for(int k: {0, -1074, 900})
	{
		SCOPED_TRACE(k);
		auto at = [k](double x, double y) { return Point2(std::ldexp(x, k), std::ldexp(y, k)); };
		// Distances 1 from the x axis and 1/sqrt(2) * 2 = sqrt(2) from the
		// diagonal; then equal distances, and one unit nearer.
		EXPECT_TRUE(nearerToLine(at(5, 1), at(0, 0), at(7, 0), at(2, 0), at(0, 0), at(3, 3)));
		EXPECT_FALSE(nearerToLine(at(2, 0), at(0, 0), at(3, 3), at(5, 1), at(0, 0), at(7, 0)));
		EXPECT_FALSE(nearerToLine(at(5, 1), at(0, 0), at(7, 0), at(9, -1), at(0, 0), at(1, 0)));
		EXPECT_TRUE(nearerToLine(at(5, 1), at(0, 0), at(7, 0), at(9, -2), at(0, 0), at(1, 0)));
	}
}
