// A zone of given triangles whose border runs along a mesh edge that once
// carried a constraint segment, split since through a vertex off its line:
// the border is that edge, not the split segment's chain. A cut in cut mode
// leaves such an edge: it takes a vertex one ulp from an end of a cut
// segment for a point of it, so the segment a-b becomes the chain a-v-b,
// while the edge a-b stays beside the sliver a-v-b.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "ConstraintGraph2.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

const Point2 A(12.75, -7.75), B(19.25, -9.5);
const Point2 V(12.75, std::nextafter(-7.75, -HUGE_VAL));

Point2* vertexAt(Tri2& tri, const Point2& p)
{
	std::vector<Point2*> vV;
	tri.getVertexPointers(vV);
	for(Point2* q: vV)
	{
		if(q->x() == p.x() && q->y() == p.y()) return q;
	}
	return NULL;
}

bool isMeshEdge(Tri2& tri, Point2* a, Point2* b)
{
	std::vector<Triangle2*> vT;
	tri.getTrianglePointers(vT);
	for(Triangle2* t: vT)
	{
		if(t->hasVertex(a) && t->hasVertex(b)) return true;
	}
	return false;
}

// The cut of v-d and a-b in cut mode; the fixture's own checks say that it
// shows the state above.
std::unique_ptr<Tri2> cutMesh()
{
	std::unique_ptr<Tri2> pTri(new Tri2);
	std::vector<Point2> vBox{Point2(-20, -20), Point2(30, -20), Point2(30, 10), Point2(-20, 10)};
	pTri->insert(vBox);
	std::vector<Segment2> vCuts{Segment2(V, Point2(-16, 5.5)), Segment2(A, B)};
	testing::internal::CaptureStdout();
	pTri->cutTriangles(vCuts, true);
	pTri->applyConstraintsAndZones();
	testing::internal::GetCapturedStdout();
	Point2* a(vertexAt(*pTri, A));
	Point2* b(vertexAt(*pTri, B));
	Point2* v(vertexAt(*pTri, V));
	EXPECT_TRUE(a != NULL && b != NULL && v != NULL);
	if(a == NULL || b == NULL || v == NULL) return pTri;
	EXPECT_TRUE(isMeshEdge(*pTri, a, b));
	EXPECT_FALSE(pTri->isConstraint(a, b));
	EXPECT_TRUE(pTri->isConstraint(a, v));
	EXPECT_TRUE(pTri->isConstraint(v, b));
	return pTri;
}

std::set<Triangle2*> trianglesOf(Zone2* pZone)
{
	std::vector<Triangle2*> vT;
	pZone->getTriangles(vT);
	EXPECT_EQ(std::set<Triangle2*>(vT.begin(), vT.end()).size(), vT.size()) << "a triangle twice";
	return std::set<Triangle2*>(vT.begin(), vT.end());
}

} // namespace

// Every single triangle and every set of all triangles but one (the sliver
// alone, the sliver left out, its neighbour across a-b alone, ...): the zone
// holds exactly the triangles given, and so does its bounded zone.
TEST(ZoneDeadSegmentBorder, ZoneOfTrianglesIsExactlyThem)
{
	const size_t numTriangles(cutMesh()->numberOfTriangles());
	ASSERT_GE(numTriangles, 4u);
	for(size_t k = 0; k < numTriangles; ++k)
	{
		for(bool bAllButOne: {false, true})
		{
			std::unique_ptr<Tri2> pTri(cutMesh());
			std::vector<Triangle2*> vAll, vGiven;
			pTri->getTrianglePointers(vAll);
			ASSERT_EQ(vAll.size(), numTriangles);
			for(size_t i = 0; i < vAll.size(); ++i)
			{
				if((i == k) != bAllButOne) vGiven.push_back(vAll[i]);
			}
			const std::set<Triangle2*> sGiven(vGiven.begin(), vGiven.end());
			Zone2* pZone(pTri->createZone(vGiven));
			ASSERT_NE(pZone, (Zone2*)NULL);
			EXPECT_EQ(trianglesOf(pZone), sGiven) << "triangle " << k << (bAllButOne ? " left out" : " alone");
			testing::internal::CaptureStdout();
			Zone2* pBounded(pZone->convertToBoundedZone());
			testing::internal::GetCapturedStdout();
			EXPECT_NE(pBounded, (Zone2*)NULL);
			if(pBounded != NULL)
			{
				EXPECT_EQ(trianglesOf(pBounded), sGiven) << "bounded, triangle " << k << (bAllButOne ? " left out" : " alone");
			}
			// The border goes along mesh edges: the mesh is unchanged.
			std::vector<Triangle2*> vAfter;
			pTri->getTrianglePointers(vAfter);
			EXPECT_EQ(std::set<Triangle2*>(vAfter.begin(), vAfter.end()), std::set<Triangle2*>(vAll.begin(), vAll.end()));
		}
	}
}

// Once a zone has made the edge a-b a border piece, the segment a-b given
// again is that piece: one alive segment on a vertex pair, not the split
// one's chain around the sliver.
TEST(ZoneDeadSegmentBorder, SegmentGivenAgainIsTheBorderPiece)
{
	std::unique_ptr<Tri2> pTri(cutMesh());
	Point2* a(vertexAt(*pTri, A));
	Point2* b(vertexAt(*pTri, B));
	ASSERT_TRUE(a != NULL && b != NULL);
	std::vector<Triangle2*> vAll, vAtAB;
	pTri->getTrianglePointers(vAll);
	for(Triangle2* t: vAll)
	{
		if(t->hasVertex(a) && t->hasVertex(b)) vAtAB.push_back(t);
	}
	ASSERT_EQ(vAtAB.size(), 2u);
	vAtAB.pop_back();
	ASSERT_EQ(trianglesOf(pTri->createZone(vAtAB)).size(), 1u);
	ASSERT_TRUE(pTri->isConstraint(a, b));
	std::vector<Segment2> vAgain{Segment2(B, A)};
	ConstraintGraph2* pGraph(pTri->createConstraint(vAgain, CIS_IGNORE_DELAUNAY, false));
	ASSERT_NE(pGraph, (ConstraintGraph2*)NULL);
	std::vector<ConstraintSegment2*> vChain;
	pGraph->getAliveConstraintChain(vChain);
	ASSERT_EQ(vChain.size(), 1u);
	EXPECT_EQ(vChain[0], pTri->dt()->getConstraintMgr()->getConstraintSegment(a, b));
}
