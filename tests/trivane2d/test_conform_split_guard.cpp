// Splitting a constraint edge at a new vertex for conforming insertion: the
// point must lie strictly inside the two triangles of the edge, decided by
// exact orientation. A point on an outer side of the two (also one ulp
// beyond where a filter alone would not tell) or beyond it is not inserted
// and leaves the mesh and its constraint as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "constraint_testutil.h"
#include "exp_oracle.h"

namespace {

using namespace contest;

TEST(ConformSplitGuard, PointOutsideTheEdgesTrianglesIsNotInserted)
{
	// The constraint p-q = (0,0)-(4,0) between A = (2,1) and B = (2,-1).
	const double up(std::nextafter(0.5, 1.0)), down(std::nextafter(0.5, 0.0));
	struct Case
	{
		const char* what;
		double x, y;
		bool inserted;
	};
	const Case cases[] = {
		{"middle", 2.0, 0.0, true},
		{"near side p-A, inside", 1.0, down, true},
		{"near side q-A, inside", 3.0, down, true},
		{"near side p-B, inside", 1.0, -down, true},
		{"near side q-B, inside", 3.0, -down, true},
		{"on side p-A", 1.0, 0.5, false},
		{"on side q-A", 3.0, 0.5, false},
		{"on side p-B", 1.0, -0.5, false},
		{"on side q-B", 3.0, -0.5, false},
		{"an ulp beyond p-A", 1.0, up, false},
		{"an ulp beyond q-A", 3.0, up, false},
		{"an ulp beyond p-B", 1.0, -up, false},
		{"an ulp beyond q-B", 3.0, -up, false},
		{"at A", 2.0, 1.0, false},
		{"at p", 0.0, 0.0, false},
		{"beyond q", 5.0, 0.0, false},
		{"beyond B", 2.0, -1.5, false},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		// Far corners keep every edge of the two triangles inside the mesh.
		Tri2 tri;
		std::vector<Point2> vIn = {Point2(0, 0), Point2(4, 0), Point2(2, 1), Point2(2, -1), Point2(-3, 6), Point2(7, 6), Point2(-3, -6), Point2(7, -6)};
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> vSegs = {Segment2(vIn[0], vIn[1])};
		tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		Dt2& dt(*tri.dt());
		Point2* p(dt.getVertexAt(vIn[0]));
		Point2* q(dt.getVertexAt(vIn[1]));
		ASSERT_TRUE(p != nullptr && q != nullptr);
		ConstraintSegment2* pSeg(dt.getConstraintMgr()->getConstraintSegment(p, q));
		ASSERT_NE(pSeg, nullptr);
		ASSERT_TRUE(pSeg->isAlive());
		Triangle2* pT(dt.getAdjacentTriangle(p, q));
		ASSERT_NE(pT, nullptr);
		const int i((pT->getIntraTriangleIndex(p) + 2) % 3);
		ASSERT_EQ(pT->getOppositeTriangle(i)->getCorner(pT->getOppositeTriangle(i)->getIntraTriangleIndex(pT))->y(), -1.0);
		ASSERT_EQ(pT->getCorner(i)->y(), 1.0);
		std::vector<Triangle2*> vBefore;
		dt.getTrianglePointers(vBefore);
		const std::set<exporacle::Tri3> sBefore(exporacle::keySet(exporacle::cornersOf(vBefore)));

		Point2* pS(dt.splitConstraintEdge(pT, i, Point2(c.x, c.y), pSeg));
		EXPECT_EQ(exporacle::checkStructure(dt), "");
		std::vector<Triangle2*> vAfter;
		dt.getTrianglePointers(vAfter);
		if(c.inserted)
		{
			ASSERT_NE(pS, nullptr);
			EXPECT_EQ(pS->x(), c.x);
			EXPECT_EQ(pS->y(), c.y);
			EXPECT_EQ(dt.numberOfPoints(), vIn.size() + 1);
			EXPECT_FALSE(pSeg->isAlive());
			EXPECT_TRUE(dt.isConstraint(p, pS));
			EXPECT_TRUE(dt.isConstraint(pS, q));
		}
		else
		{
			EXPECT_EQ(pS, nullptr);
			EXPECT_EQ(dt.numberOfPoints(), vIn.size());
			EXPECT_TRUE(pSeg->isAlive());
			EXPECT_TRUE(exporacle::keySet(exporacle::cornersOf(vAfter)) == sBefore);
			EXPECT_EQ(exporacle::checkConstraintChain(dt, XY{0, 0}, XY{4, 0}), "");
		}
	}
}

} // namespace
