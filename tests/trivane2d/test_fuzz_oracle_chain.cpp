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
