// Import of many overlapping triangles whose corners span the whole double
// range (the fuzz target's inputs of issue size): the border constraints
// overlap and cross at one vertex many times. Each import must end in a
// fraction of a second (the suite's timeout catches a return to tens of
// seconds per input) with a valid mesh, and an import that is taken with
// every border piece an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

// 200 triangles (0, 0), (1e308, i 1e-308), (i 1e-308, 1e308), of which a
// few are replaced by triangles with coordinates from 1e-310 to 1e264.
std::vector<Point2> overlappingTriangles(unsigned seed, int numReplaced)
{
	std::vector<Point2> vCorners;
	for(int i = 0; i < 200; ++i)
	{
		vCorners.push_back(Point2(0.0, 0.0));
		vCorners.push_back(Point2(1e308, i * 1e-308));
		vCorners.push_back(Point2(i * 1e-308, 1e308));
	}
	std::mt19937 rng(seed);
	std::uniform_real_distribution<double> exponent(-310.0, 264.0);
	auto coordinate = [&]() { return (rng() % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(rng)); };
	for(int k = 0; k < numReplaced; ++k)
	{
		const size_t t(rng() % 200);
		for(int c = 0; c < 3; ++c)
		{
			const double x(coordinate());
			vCorners[3 * t + c] = Point2(x, coordinate());
		}
	}
	return vCorners;
}

} // namespace

TEST(ImportTriangles, OverlappingTrianglesAcrossTheDoubleRangeEndQuickly)
{
	for(unsigned seed = 0; seed < 16; ++seed)
	{
		for(bool bKeepFrame: {false, true})
		{
			std::vector<Point2> vCorners(overlappingTriangles(seed, 20 + int(seed)));
			Tri2 tri;
			testing::internal::CaptureStdout();
			Zone2* pZone(tri.importTriangles(vCorners, true, bKeepFrame));
			const bool bValid(tri.checkValidity(false, "overlapping"));
			const std::string out(testing::internal::GetCapturedStdout());
			const std::string name("seed " + std::to_string(seed) + (bKeepFrame ? " frame" : ""));
			EXPECT_TRUE(bValid) << name;
			EXPECT_EQ(out.find("insufficient numeric accuracy"), std::string::npos) << name;
			// A refused import (crossing borders) leaves its pieces pending.
			if(pZone != NULL)
			{
				EXPECT_EQ(piecesNotInMesh(tri), 0u) << name;
			}
		}
	}
}
