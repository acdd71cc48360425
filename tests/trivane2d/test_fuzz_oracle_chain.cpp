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

// A cut's path of constraint edges may step back along its segment, or
// pass a vertex beyond its end, within rounding (vertices a few units in
// the last place apart lie along it in any order), but not by more. The
// cut runs from (0, 0) to (16, 0) through the vertices of each case in turn,
// each pair a forced segment.
TEST(FuzzOracleChain, CutPathStepsBackOrBeyondItsEndOnlyWithinRounding)
{
	const struct
	{
		const char* what;
		std::vector<Point2> path;
		bool bFault;
	} cases[] = {
		{"back by rounding", {Point2(2, 0x1p-45), Point2(2 - 0x1p-50, -0x1p-45), Point2(8, 0)}, false},
		{"back by 0.1", {Point2(2, 0x1p-45), Point2(1.9, -0x1p-45), Point2(8, 0)}, true},
		{"beyond the end by rounding", {Point2(8, 0x1p-44), Point2(16 + 0x1p-46, 0x1p-44)}, false},
		{"beyond the end by 0.1", {Point2(8, 0x1p-44), Point2(16.1, 0x1p-44)}, true},
	};
	for(const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		contest::Tri2 tri;
		const Point2 p(0, 0), q(16, 0);
		std::vector<Point2> vPts = {p, q, Point2(8, 5), Point2(8, -5)};
		vPts.insert(vPts.end(), c.path.begin(), c.path.end());
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Point2> stops(1, p);
		stops.insert(stops.end(), c.path.begin(), c.path.end());
		stops.push_back(q);
		std::vector<Segment2> segs;
		for(size_t i = 0; i + 1 < stops.size(); ++i) segs.push_back(Segment2(stops[i], stops[i + 1]));
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		for(size_t i = 5; i < vH.size(); ++i) ASSERT_TRUE(tri.isConstraint(vH[i - 1], vH[i]));
		fuzz::Expectation e;
		e.delaunay = false;
		e.cuts.push_back(std::make_pair(p, q));
		fuzz::MeshOracle oracle;
		const std::string fault(oracle.check(tri, e));
		if(c.bFault) EXPECT_EQ(fault.compare(0, 40, "chain: a cut segment is no chain of cons"), 0) << fault;
		else EXPECT_EQ(fault, "");
	}
}
