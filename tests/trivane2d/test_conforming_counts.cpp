// How many vertices conforming insertion adds: at most a tenth more than a
// reference conforming Delaunay triangulation (counts fixed below), with the
// mesh Delaunay by the exact in-circle test of every edge and every
// constraint a chain of constraint edges along it (constraint_testutil.h).
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// v strictly inside the circle with diameter p-q: (v - p).(v - q) < 0,
// exactly.
bool insideDiametralCircle(const Point2& v, const Point2& p, const Point2& q)
{
	mpq_t a, b, c, d, sum;
	mpq_inits(a, b, c, d, sum, NULL);
	mpq_set_d(a, v.x());
	mpq_set_d(b, p.x());
	mpq_sub(b, a, b);
	mpq_set_d(c, q.x());
	mpq_sub(c, a, c);
	mpq_mul(sum, b, c);
	mpq_set_d(a, v.y());
	mpq_set_d(b, p.y());
	mpq_sub(b, a, b);
	mpq_set_d(c, q.y());
	mpq_sub(c, a, c);
	mpq_mul(d, b, c);
	mpq_add(sum, sum, d);
	const bool bInside(mpq_sgn(sum) < 0);
	mpq_clears(a, b, c, d, sum, NULL);
	return bInside;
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

// A vertex on no constraint below a constraint from (0, 0) to (1, 0), inside
// its circle, nearer to an end than to the line: one new vertex takes it out
// of the circles of both pieces, and neither is shorter than the vertex's
// distance (its foot would leave one that short beside the end, which other
// vertices around the piece would then split again).
TEST(ConformingCounts, FreeVertexNearAnEndLeavesNoShortPiece)
{
	const std::vector<std::pair<double, double> > vNear = {{0.05, 0.1}, {0.002, 0.01}, {0.95, 0.1}, {0.998, 0.01}};
	for(const std::pair<double, double>& v: vNear)
	{
		const std::string name("foot " + std::to_string(v.first) + " distance " + std::to_string(v.second));
		ConInput in;
		in.vPoints = {Point2(0, 0), Point2(1, 0), Point2(v.first, -v.second), Point2(0.5, 0.55)};
		in.vEdges = {{0, 1}};
		Tri2 tri;
		const Counted c(conform(tri, in));
		EXPECT_EQ(c.printed, "") << name;
		EXPECT_EQ(c.numNew, 1u) << name;
		EXPECT_EQ(checkMesh(tri, true), "") << name;
		EXPECT_TRUE(chainPresent(tri, c.vH[0], c.vH[1], 1e-15)) << name;
		std::vector<ConstraintSegment2*> vPieces;
		tri.dt()->getConstraintMgr()->getAliveSegments(vPieces);
		for(ConstraintSegment2* s: vPieces)
		{
			EXPECT_GE(std::fabs(s->getTrg()->x() - s->getSrc()->x()), v.second) << name;
			EXPECT_FALSE(insideDiametralCircle(in.vPoints[2], *s->getSrc(), *s->getTrg())) << name;
		}
	}
}
