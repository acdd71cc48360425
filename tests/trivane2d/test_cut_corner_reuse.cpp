// A cut reuses a mesh corner for a crossing near it only where the corner
// lies between the cut segment's ends: a corner behind an end would make the
// segment's chain run back. Judged by exact GMP projections onto the
// segment.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

// Three points, and a cut that starts 4.5 units beside the first and leaves
// the hull edge at it 10 units from that corner: within the reuse distance
// (a small fraction of the edge's length), but behind the segment's start.
TEST(CutCornerReuse, CornerBehindTheSegmentIsNotReused)
{
	const std::vector<Point2> vPoints = {Point2(-221184, -376832), Point2(421888, 393216), Point2(401408, 192512)};
	const Point2 src(-221180, -376830), trg(347971, 388732);
	for(int k: {0, -1000})
	{
		for(bool bCutMode: {false, true})
		{
			SCOPED_TRACE(testing::Message() << "2^" << k << (bCutMode ? ", cut mode" : ""));
			Tri2 tri;
			std::vector<Point2> vIn(scaled(vPoints, k));
			tri.insert(vIn);
			const std::vector<Point2> vEnds(scaled({src, trg}, k));
			std::vector<Segment2> vCut = {Segment2(vEnds[0], vEnds[1])};
			tri.cutTriangles(vCut, bCutMode);
			Point2* a(tri.insert(vEnds[0]));
			Point2* b(tri.insert(vEnds[1]));
			contest::Adjacency adj(contest::adjacency(tri));
			EXPECT_TRUE(exactChain(tri, adj, a, b, 2.0));
		}
	}
}

// A corner 1e-5 beside a constraint that the cut crosses next to it: within
// the reuse distance of the cut, but far beyond rounding of the constraint,
// which the crossing splits. The constraint stays a chain along its line.
TEST(CutCornerReuse, CornerBesideACrossedConstraintIsNotReused)
{
	for(bool bCutMode: {false, true})
	{
		SCOPED_TRACE(bCutMode ? "cut mode" : "no cut mode");
		Tri2 tri;
		std::vector<Point2> vPoints = {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10), Point2(5, 5.00001)};
		tri.insert(vPoints);
		const Point2 a(0, 5), b(10, 5);
		std::vector<Segment2> vConstraint = {Segment2(a, b)};
		ASSERT_TRUE(tri.createConstraint(vConstraint, CIS_IGNORE_DELAUNAY, false) != NULL);
		tri.applyConstraintsAndZones();
		std::vector<Segment2> vCut = {Segment2(Point2(5, 1), Point2(5, 9))};
		tri.cutTriangles(vCut, bCutMode);
		contest::Adjacency adj(contest::adjacency(tri));
		EXPECT_TRUE(exactChain(tri, adj, tri.insert(a), tri.insert(b), 2.0));
		EXPECT_TRUE(exactChain(tri, adj, tri.insert(Point2(5, 1)), tri.insert(Point2(5, 9)), 2.0));
	}
}

// A cut that starts three units beside a corner: the first crossing lies
// within rounding of the corner, and the corner lies between the segment's
// ends by its x coordinate, but its projection falls behind the start.
TEST(CutCornerReuse, CornerProjectingBehindTheStartIsNotReused)
{
	const Point2 src(-0x1.a400000000002p0, -0x1.9fffffffffffdp0), trg(0x1.9p0, 0x1.9p0);
	for(bool bCutMode: {false, true})
	{
		SCOPED_TRACE(bCutMode ? "cut mode" : "no cut mode");
		Tri2 tri;
		std::vector<Point2> vPoints = {Point2(-0x1.a4p0, -0x1.ap0), Point2(0x1.dp-1, 0x1.e4p0), Point2(2, -1), Point2(-2, 2)};
		tri.insert(vPoints);
		std::vector<Segment2> vCut = {Segment2(src, trg)};
		tri.cutTriangles(vCut, bCutMode);
		contest::Adjacency adj(contest::adjacency(tri));
		EXPECT_TRUE(exactChain(tri, adj, tri.insert(src), tri.insert(trg), 2.0));
	}
}

// A cut that crosses a constraint 1e-5 beside the constraint's end: the end
// is reused for the crossing, which leaves the constraint as it was.
TEST(CutCornerReuse, EndOfACrossedConstraintIsReused)
{
	for(bool bCutMode: {false, true})
	{
		SCOPED_TRACE(bCutMode ? "cut mode" : "no cut mode");
		Tri2 tri;
		std::vector<Point2> vPoints = {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10)};
		tri.insert(vPoints);
		const Point2 a(0, 5), b(10, 5);
		std::vector<Segment2> vConstraint = {Segment2(a, b)};
		ASSERT_TRUE(tri.createConstraint(vConstraint, CIS_IGNORE_DELAUNAY, false) != NULL);
		tri.applyConstraintsAndZones();
		std::vector<Segment2> vCut = {Segment2(Point2(1e-5, 1), Point2(1e-5, 9))};
		tri.cutTriangles(vCut, bCutMode);
		std::vector<Point2*> vV;
		tri.getVertexPointers(vV);
		for(Point2* p: vV)
		{
			const double d(std::hypot(p->x() - a.x(), p->y() - a.y()));
			EXPECT_FALSE(d > 0 && d < 1e-4) << "new vertex beside the end: " << p->x() << " " << p->y();
		}
		contest::Adjacency adj(contest::adjacency(tri));
		EXPECT_TRUE(exactChain(tri, adj, tri.insert(a), tri.insert(b), 2.0));
	}
}
