// How many vertices conforming insertion adds: at most a tenth more than a
// reference conforming Delaunay triangulation (counts fixed below), with the
// mesh Delaunay by the exact in-circle test of every edge and every
// constraint a chain of constraint edges along it (constraint_testutil.h).
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Trivane_2D.h"
#include "constraint_testutil.h"
#include "near_collinear_util.h"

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

// Two cases where pieces were split once per power of two between two
// scales, where one split at the scale of the vertex in the piece's circle
// does it. A short and a long constraint at an apex, 2^370 and 2^400 long
// at 0.01 rad: the long one was halved down towards the short one's end (7
// new vertices, as in the reference). A constraint from near the origin to 8.5e118 with a
// vertex 1e-150 beside its end (found by the raw-constraint fuzz target):
// the vertex lies deep in the piece's circle, but by a share of its radius
// below any fixed margin, and the piece was halved down to it (841 new
// vertices; the reference conforming triangulation takes 885). The same
// count at other power-of-two scales.
TEST(ConformingCounts, SplitsGoStraightToTheScaleThatMatters)
{
	struct Case
	{
		const char* name;
		ConInput in;
		std::vector<int> vScales;
	};
	const double a(0.01);
	const std::vector<Case> vCases = {
		{"apex",
			{{Point2(0, 0), Point2(std::ldexp(std::cos(a), 370), std::ldexp(std::sin(a), 370)), Point2(std::ldexp(1.0, 400), 0),
				 Point2(std::ldexp(1.0, 399), std::ldexp(1.0, 398)), Point2(std::ldexp(1.0, 399), -std::ldexp(1.0, 398))},
				{{0, 1}, {0, 2}}},
			{0, -300, 300}},
		{"beside an end",
			{{Point2(0.0, 1e-150), Point2(0.0, -3.986082058991685e-233), Point2(2.71796108e-315, -3.9860818340371626e-233),
				 Point2(-4.792638794358923e+46, 8.543077877675092e+118)},
				{{2, 3}}},
			{0, 300, 600}}};
	for(const Case& c: vCases)
	{
		size_t numAtUnit(0);
		for(int k: c.vScales)
		{
			const std::string name(std::string(c.name) + " scale 2^" + std::to_string(k));
			ConInput in(c.in);
			in.vPoints = nearcol::scaled(c.in.vPoints, k);
			Tri2 tri;
			const Counted counted(conform(tri, in));
			EXPECT_EQ(counted.printed, "") << name;
			EXPECT_LE(counted.numNew, 3u) << name;
			if(k == 0) numAtUnit = counted.numNew;
			else EXPECT_EQ(counted.numNew, numAtUnit) << name;
			EXPECT_EQ(checkMesh(tri, true), "") << name;
			Adjacency adj(adjacency(tri));
			for(const std::pair<int, int>& e: in.vEdges)
			{
				EXPECT_TRUE(nearcol::exactChain(tri, adj, counted.vH[e.first], counted.vH[e.second], 4.0, true)) << name << " " << e.first << "-" << e.second;
			}
		}
	}
}

// 30 points from 1e-150 to 1e259 with 25 keep-Delaunay segments, many of
// them crossing, found by the raw-constraint fuzz target: 2 560 new
// vertices, the pieces split once per power of two through hundreds of
// decades. Each segment a chain through vertices within 64 units in the
// last place of its larger coordinate (crossings are rounded, and a vertex
// within the resolution of a piece becomes its vertex), the mesh
// constrained Delaunay, no work bound reached.
TEST(ConformingCounts, MixedMagnitudesFuzzInput)
{
	std::vector<std::pair<double, double> > vXY;
	ConInput in;
	ASSERT_TRUE(constraint_file::readRaw(std::string(TESTDATA_DIR) + "/found/fuzz/raw_constraints_mixed_magnitudes_1.bin", vXY, in.vEdges));
	ASSERT_EQ(vXY.size(), 30u);
	for(const std::pair<double, double>& xy: vXY) in.vPoints.push_back(Point2(xy.first, xy.second));
	Tri2 tri;
	const Counted c(conform(tri, in));
	EXPECT_EQ(c.printed.find("insufficient"), std::string::npos);
	EXPECT_LE(c.numNew, 400u);
	EXPECT_EQ(checkMesh(tri, false), "");
	Adjacency adj(adjacency(tri));
	for(const std::pair<int, int>& e: in.vEdges)
	{
		if(c.vH[e.first] == c.vH[e.second]) continue;
		EXPECT_TRUE(nearcol::exactChain(tri, adj, c.vH[e.first], c.vH[e.second], 64.0, true)) << e.first << "-" << e.second;
	}
}

// A constraint vertex 0.01 of a piece's length beside it, 0.3 of the way
// along: the piece is split at its foot, once. Also where the piece is only
// 2^20 units in the last place long, at (1, 1): there the foot lies too few
// units of rounding from the end for the share of the circle's height to
// count, and the fixed share of the radius decides.
TEST(ConformingCounts, FootOfAConstraintVertexBesideAPiece)
{
	for(const std::pair<double, double>& at: {std::make_pair(0.0, 1.0), std::make_pair(1.0, std::ldexp(1.0, -32))})
	{
		const double o(at.first), s(at.second);
		const std::string name(o == 0.0 ? "length 1 at the origin" : "length 2^-32 at (1, 1)");
		ConInput in;
		in.vPoints = {Point2(o, o), Point2(o + s, o), Point2(o + 0.3 * s, o + 0.01 * s), Point2(o + 0.3 * s, o + 0.5 * s), Point2(o + 0.5 * s, o - 2.0 * s)};
		in.vEdges = {{0, 1}, {2, 3}};
		Tri2 tri;
		const Counted c(conform(tri, in));
		EXPECT_EQ(c.printed, "") << name;
		EXPECT_EQ(c.numNew, 1u) << name;
		EXPECT_EQ(checkMesh(tri, true), "") << name;
		Adjacency adj(adjacency(tri));
		for(const std::pair<int, int>& e: in.vEdges)
		{
			EXPECT_TRUE(nearcol::exactChain(tri, adj, c.vH[e.first], c.vH[e.second], 4.0)) << name << " " << e.first << "-" << e.second;
		}
	}
}
