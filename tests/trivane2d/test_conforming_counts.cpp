// How many vertices conforming insertion adds: at most a tenth more than a
// reference conforming Delaunay triangulation (counts fixed below), with the
// mesh Delaunay by the exact in-circle test of every edge and every
// constraint a chain of constraint edges along it (constraint_testutil.h).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Trivane_2D.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

struct Counted
{
	std::string printed;
	size_t numNew;
	std::vector<Point2*> vH;
};

Counted conform(Tri2& tri, const ConInput& in)
{
	Counted c;
	tri.insert(in.vPoints, c.vH);
	std::vector<Segment2> segs;
	for(const std::pair<int, int>& e: in.vEdges) segs.push_back(Segment2(in.vPoints[e.first], in.vPoints[e.second]));
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	c.printed = testing::internal::GetCapturedStdout();
	c.numNew = tri.numberOfPoints() - in.vPoints.size();
	return c;
}

} // namespace

// Constraint files without crossings, each with the Steiner points of a
// reference conforming Delaunay triangulation of it. Hanging2.txt: a free
// vertex 4 units below a long constraint, its foot 0.6 units from a shell
// vertex; split at the foot, the constraint took one vertex more than the
// reference's 9.
TEST(ConformingCounts, ConstraintFilesWithinATenthOfTheReference)
{
	const std::vector<std::pair<const char*, size_t> > vFiles = {{"Hanging2.txt", 9}, {"Hanging.txt", 4}, {"hanging3.txt", 13}, {"ProblematicCase1.txt", 5},
		{"issue-142-double-hanging-edge.txt", 21}, {"test_data_small.txt", 16}, {"Capital_A.txt", 2}};
	for(const std::pair<const char*, size_t>& f: vFiles)
	{
		ConInput in;
		ASSERT_TRUE(readConInput(std::string(TESTDATA_DIR) + "/constraints/" + f.first, in)) << f.first;
		Tri2 tri;
		const Counted c(conform(tri, in));
		EXPECT_EQ(c.printed, "") << f.first;
		EXPECT_LE(c.numNew, f.second + f.second / 10) << f.first;
		EXPECT_EQ(checkMesh(tri, true), "") << f.first;
		Adjacency adj(adjacency(tri));
		for(const std::pair<int, int>& e: in.vEdges)
		{
			if(c.vH[e.first] == c.vH[e.second]) continue;
			EXPECT_TRUE(chainPresent(tri, adj, c.vH[e.first], c.vH[e.second], 1e-9)) << f.first << " " << e.first << "-" << e.second;
		}
	}
}
