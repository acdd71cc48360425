// A segment with a non-finite end point among valid ones: it alone is
// skipped, with a warning that names it, and every other segment ends as a
// chain of constraint edges (exact collinearity of the chain's vertices).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

TEST(ConstraintNonFinite, BadSegmentIsSkippedAndNamedTheOthersKept)
{
	const double nan(std::numeric_limits<double>::quiet_NaN()), inf(std::numeric_limits<double>::infinity());
	for(unsigned seed = 1; seed <= 12; ++seed)
	{
		for(const int strategy: {CIS_IGNORE_DELAUNAY, CIS_KEEP_DELAUNAY})
		{
			for(const bool bOriented: {false, true})
			{
				SCOPED_TRACE("seed " + std::to_string(seed) + " strategy " + std::to_string(strategy) + (bOriented ? " oriented" : ""));
				std::vector<Point2> vPoints;
				std::vector<std::pair<int, int> > vPairs;
				randomPointsAndPairs(seed, 12, 5, vPoints, vPairs);
				// The bad one first, as a NaN or an infinity in any place.
				double c[4] = {0.25, 0.5, 0.75, 0.5};
				c[seed % 4] = ((seed / 4) % 2) ? -inf : nan;
				std::vector<Segment2> vSeg{Segment2(Point2(c[0], c[1]), Point2(c[2], c[3]))};
				for(const std::pair<int, int>& e: vPairs) vSeg.push_back(Segment2(vPoints[e.first], vPoints[e.second]));
				// The end points become vertices with the segments.
				Tri2 tri;
				if(seed % 2 == 0) tri.insert(vPoints);
				testing::internal::CaptureStdout();
				EXPECT_NE(tri.createConstraint(vSeg, ConstraintInsertionStrategy(strategy), bOriented), (ConstraintGraph2*)NULL);
				const std::string out(testing::internal::GetCapturedStdout());
				EXPECT_NE(out.find("segment 0 has a non-finite end point, skipped"), std::string::npos) << out;
				testing::internal::CaptureStdout();
				tri.applyConstraintsAndZones();
				testing::internal::GetCapturedStdout();
				Adjacency adj(adjacency(tri));
				for(const std::pair<int, int>& e: vPairs)
				{
					Point2* a(tri.dt()->getVertexAt(vPoints[e.first]));
					Point2* b(tri.dt()->getVertexAt(vPoints[e.second]));
					ASSERT_TRUE(a != NULL && b != NULL);
					// Crossings are rounded: within an ulp of the unit square.
					EXPECT_TRUE(chainPresent(tri, adj, a, b, 0x1p-52)) << e.first << "-" << e.second;
				}
				std::vector<Point2*> vV;
				tri.getVertexPointers(vV);
				for(Point2* p: vV) EXPECT_TRUE(std::isfinite(p->x()) && std::isfinite(p->y()));
				EXPECT_EQ(checkMesh(tri, strategy == CIS_KEEP_DELAUNAY), "");
			}
		}
	}
}

// Nothing finite left: NULL, and nothing is made.
TEST(ConstraintNonFinite, OnlyBadSegmentsGiveNull)
{
	const double nan(std::numeric_limits<double>::quiet_NaN());
	Tri2 tri;
	tri.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0, 1)});
	std::vector<Segment2> vSeg{Segment2(Point2(nan, 0), Point2(1, 1)), Segment2(Point2(0, 0), Point2(1, nan))};
	testing::internal::CaptureStdout();
	EXPECT_EQ(tri.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false), (ConstraintGraph2*)NULL);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("segment 1 has a non-finite end point, skipped"), std::string::npos) << out;
	EXPECT_EQ(tri.dt()->getConstraintMgr()->numberOfGraphs(), 0u);
	EXPECT_EQ(tri.numberOfPoints(), 3u);
}
