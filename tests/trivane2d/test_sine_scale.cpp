// The sine test data scaled by a power of two is the same curve, scaled:
// the residue of the sine at multiples of pi becomes 0 at every size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TrivaneTestData.h"

using namespace ORVEL_TRIVANE2D;

TEST(TestData, SineSegmentsAtEveryScale)
{
	std::vector<Segment2> vUnit;
	generateSineSegments(12, 3, 0.5, 0.0, 1.0, 1.0, false, vUnit);
	for(int k: {-200, -60, -20, 20, 60, 200})
	{
		const double s(std::ldexp(1.0, k));
		std::vector<Segment2> v;
		generateSineSegments(12, 3, 0.5 * s, 0.0, s, s, false, v);
		ASSERT_EQ(vUnit.size(), v.size());
		for(size_t i = 0; i < v.size(); ++i)
		{
			EXPECT_EQ(v[i].getSrc().x(), vUnit[i].getSrc().x() * s) << k << " " << i;
			EXPECT_EQ(v[i].getSrc().y(), vUnit[i].getSrc().y() * s) << k << " " << i;
			EXPECT_EQ(v[i].getTrg().y(), vUnit[i].getTrg().y() * s) << k << " " << i;
		}
	}
}
