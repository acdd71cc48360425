// The fuzz oracle's chain check (fuzz/mesh_oracle.h): a vertex of a
// segment's chain may lie off the segment by rounding at the segment's own
// coordinates, however far other vertices of the mesh lie. A forced segment
// is split by hand at a vertex of the mesh and its pieces made edges; a far
// vertex at 4e13 must not let the check pass a vertex 0.083 off a segment
// of length 24, while one two units in the last place off still passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../fuzz/mesh_oracle.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;

TEST(FuzzOracleChain, SlackFollowsTheSegmentNotTheFarthestVertex)
{
	const struct
	{
		Point2 q, v; // the segment runs from (0, 0) to q; v splits it
		bool bFault;
	} cases[] = {
		{Point2(1, 24), Point2(0, 2), true},
		{Point2(2, 2), Point2(1, 1 + 0x1p-51), false},
	};
	for(const auto& c: cases)
	{
		SCOPED_TRACE(c.bFault ? "vertex off the segment" : "vertex within rounding");
		contest::Tri2 tri;
		const Point2 p(0, 0);
		std::vector<Point2> vPts = {p, c.q, c.v, Point2(3, -1), Point2(40064444404442.0, 2)};
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Segment2> segs(1, Segment2(p, c.q));
		testing::internal::CaptureStdout();
		ConstraintGraph2* pGraph(tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false));
		tri.applyConstraintsAndZones();
		ConstraintSegment2* pSeg(tri.getConstraintSegment(vH[0], vH[1]));
		ASSERT_NE(pSeg, (ConstraintSegment2*)NULL);
		ASSERT_TRUE(pSeg->split(vH[2]));
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		fuzz::Expectation e;
		e.delaunay = false;
		e.graphs.push_back(pGraph);
		fuzz::MeshOracle oracle;
		const std::string fault(oracle.check(tri, e));
		if(c.bFault) EXPECT_EQ(fault.compare(0, 33, "chain: a piece leaves its segment"), 0) << fault;
		else EXPECT_EQ(fault, "");
	}
}

// A cut's path of constraint edges may step back along its segment within
// rounding (vertices a few units in the last place apart, in any order
// along it), but not by more: (0, 0) to (16, 0) through (2, 0), a vertex
// just before it on the other side, and (8, 0).
TEST(FuzzOracleChain, CutPathStepsBackOnlyWithinRounding)
{
	const struct
	{
		double back; // how far the second vertex lies before the first
		bool bFault;
	} cases[] = {
		{0x1p-50, false},
		{0.1, true},
	};
	for(const auto& c: cases)
	{
		SCOPED_TRACE(c.bFault ? "a step back by 0.1" : "a step back by rounding");
		contest::Tri2 tri;
		const Point2 p(0, 0), q(16, 0), w1(2, 0x1p-45), w2(2 - c.back, -0x1p-45), w3(8, 0);
		std::vector<Point2> vPts = {p, q, w1, w2, w3, Point2(8, 5), Point2(8, -5)};
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Segment2> segs = {Segment2(p, w1), Segment2(w1, w2), Segment2(w2, w3), Segment2(w3, q)};
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		ASSERT_TRUE(tri.isConstraint(vH[2], vH[3]));
		fuzz::Expectation e;
		e.delaunay = false;
		e.cuts.push_back(std::make_pair(p, q));
		fuzz::MeshOracle oracle;
		const std::string fault(oracle.check(tri, e));
		if(c.bFault) EXPECT_EQ(fault.compare(0, 40, "chain: a cut segment is no chain of cons"), 0) << fault;
		else EXPECT_EQ(fault, "");
	}
}
