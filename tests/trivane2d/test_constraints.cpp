// Constraint segments, graphs, the manager with its ".con" files, and the
// two insertion strategies. The mesh is checked by exact GMP predicates
// computed here (dt_oracle.h), not by the library's own tests: counter-
// clockwise triangles, symmetric neighbours, the triangle count of a planar
// triangulation, local Delaunay property of every non-constraint edge, and
// every input constraint present as a chain of constraint edges along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "constraint_testutil.h"
#include "dt_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace contest;


// ---------------------------------------------------------------- segments

TEST(ConstraintSegment, SplitOrdersChildrenByCoordinatesAndKeepsStrategyAndOwners)
{
	// Segments and their children run from the lower vertex (x, then y) to
	// the higher one, whichever way the (oriented) constraint was given.
	for(int bGivenReversed = 0; bGivenReversed < 2; ++bGivenReversed)
	{
		Tri2 tri;
		std::vector<Point2> vIn = {Point2(2, 0), Point2(1, 0), Point2(0, 0), Point2(1, 1)};
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		Point2* pLow(h[2]);
		Point2* pHigh(h[0]);
		Point2* v(h[1]);
		std::vector<Segment2> segs = {bGivenReversed ? Segment2(*pHigh, *pLow) : Segment2(*pLow, *pHigh)};
		ConstraintGraph2* g(tri.createConstraint(segs, CIS_KEEP_DELAUNAY, true));
		ASSERT_NE(g, (ConstraintGraph2*)NULL);
		ConstraintSegment2* s(tri.getConstraintSegment(pHigh, pLow));
		ASSERT_NE(s, (ConstraintSegment2*)NULL);
		EXPECT_EQ(s->getSrc(), pLow);
		EXPECT_EQ(s->getTrg(), pHigh);
		EXPECT_EQ(s->getAdjacentArea(), DBL_MAX);
		ASSERT_TRUE(s->split(v));
		EXPECT_FALSE(s->isAlive());
		ConstraintSegment2 *c0(NULL), *c1(NULL);
		Point2* pSplit(NULL);
		s->getChildrenAndSplitPoint(c0, c1, pSplit);
		EXPECT_EQ(pSplit, v);
		EXPECT_TRUE(c0->getSrc() == pLow && c0->getTrg() == v);
		EXPECT_TRUE(c1->getSrc() == v && c1->getTrg() == pHigh);
		EXPECT_EQ(c0->getInsertionStrategy(), CIS_KEEP_DELAUNAY);
		EXPECT_EQ(c1->getNumberOfOwners(), 1u);
		EXPECT_EQ(c0->isReversedFor(g), bGivenReversed == 1);
		EXPECT_EQ(c1->isReversedFor(g), bGivenReversed == 1);
		std::vector<ConstraintSegment2*> vRec;
		s->getChildrenRec(vRec);
		ASSERT_EQ(vRec.size(), 2u);
		EXPECT_EQ(vRec[0], c0);
		EXPECT_EQ(vRec[1], c1);
		// The graph's chain runs from the first end given to the second.
		std::vector<Point2*> vPoly;
		g->getPolygonVertices(vPoly);
		ASSERT_EQ(vPoly.size(), 4u);
		EXPECT_EQ(vPoly[0], bGivenReversed ? pHigh : pLow);
		EXPECT_EQ(vPoly[1], v);
		EXPECT_EQ(vPoly[2], v);
		EXPECT_EQ(vPoly[3], bGivenReversed ? pLow : pHigh);
		EXPECT_TRUE(g->isConstraint(vPoly[0], v));
		EXPECT_FALSE(g->isConstraint(pLow, pHigh));
		EXPECT_EQ(tri.getConstraintSegment(pLow, pHigh), (ConstraintSegment2*)NULL);
	}
}

TEST(ConstraintSegment, RefusesEndpointAndDeadSplitsAndRecursesInTreeOrder)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(1, 1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[3])};
	ConstraintGraph2* g(tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, true));
	ConstraintSegment2* s(tri.getConstraintSegment(h[0], h[3]));
	ASSERT_NE(s, (ConstraintSegment2*)NULL);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(s->split(h[0]));
	EXPECT_FALSE(s->split(h[3]));
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Trying to split a Constraint segment at one of its endpoints"), std::string::npos);
	EXPECT_NE(out.find("pSplit="), std::string::npos);
	EXPECT_TRUE(s->isAlive());

	ConstraintSegment2 *c0(NULL), *c1(NULL);
	Point2* pSplit(h[4]);
	testing::internal::CaptureStdout();
	s->getChildrenAndSplitPoint(c0, c1, pSplit);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("*this is still alive!"), std::string::npos);
	EXPECT_EQ(pSplit, h[4]); // untouched

	ASSERT_TRUE(s->split(h[1]));
	testing::internal::CaptureStdout();
	EXPECT_FALSE(s->split(h[2])); // dead: its children cover it
	testing::internal::GetCapturedStdout();
	s->getChildrenAndSplitPoint(c0, c1, pSplit);
	ConstraintSegment2* pRight(c0->getSrc() == h[1] || c0->getTrg() == h[1] ? (c0->getSrc() == h[0] || c0->getTrg() == h[0] ? c1 : c0) : c1);
	ASSERT_TRUE(pRight->split(h[2]));
	std::vector<ConstraintSegment2*> vRec;
	s->getChildrenRec(vRec);
	ASSERT_EQ(vRec.size(), 3u);
	std::vector<ConstraintSegment2*> vGrand;
	pRight->getChildrenRec(vGrand);
	if(pRight == c1)
	{
		EXPECT_EQ(vRec[0], c0);
		EXPECT_EQ(vRec[1], vGrand[0]);
	}
	else
	{
		EXPECT_EQ(vRec[0], vGrand[0]);
		EXPECT_EQ(vRec[2], c1);
	}
	// The graph rebuilds the order along its own direction.
	std::vector<Point2*> vPoly;
	g->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 6u);
	EXPECT_EQ(vPoly[0], h[0]);
	EXPECT_EQ(vPoly[1], h[1]);
	EXPECT_EQ(vPoly[3], h[2]);
	EXPECT_EQ(vPoly[5], h[3]);

	std::ostringstream os;
	testing::internal::CaptureStdout();
	os << *s;
	const std::string cout(testing::internal::GetCapturedStdout());
	EXPECT_NE(os.str().find("ConstraintSegment2 "), std::string::npos);
	EXPECT_NE(cout.find(" [DEAD]"), std::string::npos);
	EXPECT_NE(cout.find("length=3"), std::string::npos);
}

// ---------------------------------------------------------------- graphs

TEST(ConstraintGraph, RingsOpenChainsAndDirections)
{
	Tri2 tri;
	// Triangle (0,0) (4,0) (0,3) plus spare points.
	std::vector<Point2> vIn = {Point2(0, 0), Point2(4, 0), Point2(0, 3), Point2(5, 5), Point2(-1, 6)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	ConstraintMgr* mgr(tri.dt()->getConstraintMgr());

	// Clockwise input, no directions: a counter-clockwise ring from the
	// leftmost, then lowest corner.
	std::vector<Segment2> cw = {Segment2(vIn[0], vIn[2]), Segment2(vIn[2], vIn[1]), Segment2(vIn[1], vIn[0])};
	ConstraintGraph2* g(tri.createConstraint(cw, CIS_IGNORE_DELAUNAY, false));
	EXPECT_TRUE(g->isPolygon());
	EXPECT_TRUE(g->isOriented());
	std::vector<Point2*> vPoly;
	g->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 6u);
	EXPECT_EQ(vPoly[0], h[0]);
	EXPECT_EQ(vPoly[1], h[1]);
	EXPECT_EQ(vPoly[3], h[2]);
	EXPECT_EQ(vPoly[5], h[0]);

	// Same segments with directions: polygon, caller's order and directions.
	ConstraintGraph2* go(tri.createConstraint(cw, CIS_IGNORE_DELAUNAY, true));
	EXPECT_TRUE(go->isPolygon());
	EXPECT_TRUE(go->isOriented());
	vPoly.clear();
	go->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 6u);
	EXPECT_EQ(vPoly[0], h[0]);
	EXPECT_EQ(vPoly[1], h[2]);
	EXPECT_EQ(vPoly[3], h[1]);
	// Both graphs share the three segments.
	EXPECT_EQ(tri.getConstraintSegment(h[0], h[1])->getNumberOfOwners(), 2u);
	EXPECT_EQ(mgr->numberOfAliveSegments(), 3u);

	// Open chain: no polygon, no orientation, every flag false.
	std::vector<Segment2> open = {Segment2(vIn[3], vIn[4]), Segment2(vIn[2], vIn[4]), Segment2(vIn[1], vIn[3])};
	ConstraintGraph2* gOpen(tri.createConstraint(open, CIS_IGNORE_DELAUNAY, false));
	EXPECT_FALSE(gOpen->isPolygon());
	EXPECT_FALSE(gOpen->isOriented());
	std::vector<ConstraintSegment2*> vOrig;
	gOpen->getOriginalConstraintSegments(vOrig);
	ASSERT_EQ(vOrig.size(), 3u);
	for(ConstraintSegment2* s: vOrig) EXPECT_FALSE(gOpen->isReversed(s));

	// Two segments, and a ring with one extra segment: no polygon.
	std::vector<Segment2> two = {Segment2(vIn[0], vIn[1]), Segment2(vIn[1], vIn[0])};
	EXPECT_FALSE(tri.createConstraint(two, CIS_IGNORE_DELAUNAY, false)->isPolygon());
	std::vector<Segment2> extra(cw);
	extra.push_back(Segment2(vIn[1], vIn[3]));
	EXPECT_FALSE(tri.createConstraint(extra, CIS_IGNORE_DELAUNAY, false)->isPolygon());
	// Two separate rings: two segments at every vertex, yet no polygon.
	std::vector<Point2> vFar = {Point2(10, 0), Point2(12, 0), Point2(11, 2)};
	std::vector<Point2*> hFar;
	tri.insert(vFar, hFar);
	std::vector<Segment2> twoRings(cw);
	for(int i = 0; i < 3; ++i) twoRings.push_back(Segment2(vFar[i], vFar[(i + 1) % 3]));
	EXPECT_FALSE(tri.createConstraint(twoRings, CIS_IGNORE_DELAUNAY, false)->isPolygon());
	// A ring folded onto itself at its leftmost corner (both of its
	// segments there run along one line): no polygon.
	std::vector<Point2> vFold = {Point2(20, 0), Point2(21, 0), Point2(22, 0), Point2(21, 1)};
	std::vector<Point2*> hFold;
	tri.insert(vFold, hFold);
	std::vector<Segment2> folded = {Segment2(vFold[0], vFold[2]), Segment2(vFold[2], vFold[3]), Segment2(vFold[3], vFold[1]), Segment2(vFold[1], vFold[0])};
	EXPECT_FALSE(tri.createConstraint(folded, CIS_IGNORE_DELAUNAY, false)->isPolygon());
	// A ring given out of order: the same ring from the leftmost corner.
	std::vector<Segment2> shuffled = {Segment2(vFar[2], vFar[0]), Segment2(vFar[0], vFar[1]), Segment2(vFar[1], vFar[2])};
	ConstraintGraph2* gShuffled(tri.createConstraint(shuffled, CIS_IGNORE_DELAUNAY, false));
	EXPECT_TRUE(gShuffled->isPolygon());
	vPoly.clear();
	gShuffled->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 6u);
	EXPECT_EQ(vPoly[0], hFar[0]);
	EXPECT_EQ(vPoly[2], hFar[1]);
	EXPECT_EQ(vPoly[4], hFar[2]);

	// After a split of one ring segment the original list keeps the dead
	// segment; chain and polygon list the two children in ring order.
	// The plain insertion leaves the split to the caller (the facade's
	// would split the segment itself).
	tri.applyConstraintsAndZones();
	Point2* m(tri.dt()->insert(Point2(2, 0)));
	ConstraintSegment2* s01(tri.getConstraintSegment(h[0], h[1]));
	ASSERT_NE(s01, (ConstraintSegment2*)NULL);
	ASSERT_TRUE(s01->split(m));
	vOrig.clear();
	g->getOriginalConstraintSegments(vOrig);
	EXPECT_EQ(std::count(vOrig.begin(), vOrig.end(), s01), 1);
	vPoly.clear();
	g->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 8u);
	EXPECT_EQ(vPoly[0], h[0]);
	EXPECT_EQ(vPoly[1], m);
	EXPECT_EQ(vPoly[2], m);
	EXPECT_EQ(vPoly[3], h[1]);
	EXPECT_FALSE(g->isConstraint(h[0], h[1]));
	EXPECT_TRUE(g->isConstraint(m, h[0]));
	EXPECT_TRUE(g->isConstraint(h[1], m));
	// The directed graph sees the same split against its direction.
	vPoly.clear();
	go->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 8u);
	EXPECT_EQ(vPoly[4], h[1]);
	EXPECT_EQ(vPoly[5], m);
	EXPECT_EQ(vPoly[7], h[0]);

	const std::string ps(testing::TempDir() + "constraint_graph.ps");
	testing::internal::CaptureStdout();
	g->show(ps);
	testing::internal::GetCapturedStdout();
	std::ifstream drawing(ps.c_str());
	std::string first;
	EXPECT_TRUE(bool(std::getline(drawing, first)));
	std::remove(ps.c_str());
}

TEST(ConstraintGraph, DegenerateSegmentIsDropped)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	ConstraintSegment2 degenerate(h[0], h[0], CIS_KEEP_DELAUNAY);
	ConstraintSegment2 good(byAddress({h[0], h[1]})[0], byAddress({h[0], h[1]})[1], CIS_KEEP_DELAUNAY);
	std::vector<ConstraintSegment2*> v = {&degenerate, &good};
	testing::internal::CaptureStdout();
	ConstraintGraph2 g(tri.dt(), v, CIS_KEEP_DELAUNAY);
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Ignoring a degenerate constraint segment"), std::string::npos);
	ASSERT_EQ(v.size(), 1u);
	std::vector<ConstraintSegment2*> vOrig;
	g.getOriginalConstraintSegments(vOrig);
	ASSERT_EQ(vOrig.size(), 1u);
	EXPECT_EQ(vOrig[0], &good);
}

// ---------------------------------------------------------------- manager

TEST(ConstraintMgr, SharingDirectionsAndDegenerateInput)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(2, 0), Point2(1, 2), Point2(3, 3)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);

	testing::internal::CaptureStdout();
	std::vector<Segment2> none;
	EXPECT_EQ(tri.createConstraint(none, CIS_KEEP_DELAUNAY, false), (ConstraintGraph2*)NULL);
	EXPECT_EQ(tri.dt()->createConstraint(none, CIS_KEEP_DELAUNAY, true), (ConstraintGraph2*)NULL);
	const std::string warn(testing::internal::GetCapturedStdout());
	EXPECT_NE(warn.find("You have not supplied any segments. Returning NULL!"), std::string::npos);
	EXPECT_NE(warn.find("vSegments is empty, returning NULL"), std::string::npos);

	// First creation decides the strategy; the second graph shares.
	std::vector<Segment2> a = {Segment2(vIn[0], vIn[1])};
	std::vector<Segment2> b = {Segment2(vIn[1], vIn[0])};
	ConstraintGraph2* g1(tri.createConstraint(a, CIS_KEEP_DELAUNAY, false));
	ConstraintGraph2* g2(tri.createConstraint(b, CIS_IGNORE_DELAUNAY, true));
	ConstraintSegment2* s(tri.getConstraintSegment(h[1], h[0]));
	ASSERT_NE(s, (ConstraintSegment2*)NULL);
	EXPECT_EQ(s, tri.getConstraintSegment(h[0], h[1]));
	EXPECT_EQ(s->getNumberOfOwners(), 2u);
	EXPECT_EQ(s->getInsertionStrategy(), CIS_KEEP_DELAUNAY);
	EXPECT_TRUE(g1->isConstraint(h[0], h[1]));
	EXPECT_TRUE(g2->isConstraint(h[1], h[0]));
	EXPECT_TRUE(tri.isConstraint(h[1], h[0]));
	EXPECT_FALSE(tri.isConstraint(h[1], h[2]));

	// (p, q) then (q, p), oriented: one segment, direction of the first.
	std::vector<Segment2> pq = {Segment2(vIn[2], vIn[3]), Segment2(vIn[3], vIn[2]), Segment2(vIn[2], vIn[2])};
	testing::internal::CaptureStdout();
	ConstraintGraph2* g3(tri.createConstraint(pq, CIS_IGNORE_DELAUNAY, true));
	EXPECT_NE(testing::internal::GetCapturedStdout().find("Identical source and endpoint, a constraint segment has been skipped."), std::string::npos);
	std::vector<ConstraintSegment2*> vOrig;
	g3->getOriginalConstraintSegments(vOrig);
	ASSERT_EQ(vOrig.size(), 2u);
	EXPECT_EQ(vOrig[0], vOrig[1]);
	std::vector<Point2*> vPoly;
	g3->getPolygonVertices(vPoly);
	ASSERT_EQ(vPoly.size(), 4u);
	EXPECT_EQ(vPoly[0], h[2]);
	EXPECT_EQ(vPoly[1], h[3]);

	// After a split the pair is no constraint; the children are.
	tri.applyConstraintsAndZones();
	Point2* m(tri.dt()->insert(Point2(1, 0)));
	ASSERT_TRUE(s->split(m));
	EXPECT_EQ(tri.getConstraintSegment(h[0], h[1]), (ConstraintSegment2*)NULL);
	EXPECT_NE(tri.getConstraintSegment(h[0], m), (ConstraintSegment2*)NULL);
	EXPECT_NE(tri.getConstraintSegment(m, h[1]), (ConstraintSegment2*)NULL);
	EXPECT_EQ(tri.getConstraintSegment(m, h[1])->getNumberOfOwners(), 2u);
}

TEST(ConstraintMgr, OverlappingConstraintsShareTheirCommonPiece)
{
	// a-c and b-d overlap on b-c; both are split at b and c. The common
	// piece must be one alive segment owned by both graphs, and every piece
	// a mesh edge.
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(1.5, 1), Point2(1.5, -1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	std::vector<Segment2> s1 = {Segment2(vIn[0], vIn[2])}, s2 = {Segment2(vIn[1], vIn[3])};
	ConstraintGraph2* g1(tri.createConstraint(s1, CIS_IGNORE_DELAUNAY, false));
	ConstraintGraph2* g2(tri.createConstraint(s2, CIS_IGNORE_DELAUNAY, false));
	tri.applyConstraintsAndZones();
	ConstraintSegment2* common(tri.getConstraintSegment(h[1], h[2]));
	ASSERT_NE(common, (ConstraintSegment2*)NULL);
	EXPECT_EQ(common->getNumberOfOwners(), 2u);
	std::vector<ConstraintSegment2*> c1, c2;
	g1->getAliveConstraintChain(c1);
	g2->getAliveConstraintChain(c2);
	ASSERT_EQ(c1.size(), 2u);
	ASSERT_EQ(c2.size(), 2u);
	EXPECT_EQ(c1[1], common);
	EXPECT_EQ(c2[0], common);
	EXPECT_EQ(tri.dt()->getConstraintMgr()->numberOfAliveSegments(), 3u);
	EXPECT_EQ(checkMesh(tri, false), "");
	EXPECT_TRUE(chainPresent(tri, h[0], h[2], 0.0));
	EXPECT_TRUE(chainPresent(tri, h[1], h[3], 0.0));
}

TEST(ConstraintMgr, ApplyWithoutSegmentsReportsProgressOnce)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	tri.insert(vIn);
	MsgCounter counter;
	tri.subscribe(MSG_PROGRESS, &counter);
	const size_t before(tri.numberOfTriangles());
	tri.applyConstraintsAndZones();
	EXPECT_EQ(tri.numberOfTriangles(), before);
	ASSERT_EQ(counter.vMsgs.size(), 1u);
	EXPECT_EQ(counter.vMsgs[0].first, "apply");
	EXPECT_EQ(counter.vMsgs[0].second, 1.0);
	tri.unsubscribe(MSG_PROGRESS, &counter);
}

TEST(ConstraintMgr, UnknownStrategyIsReportedAndNeverInserted)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0.1), Point2(2, 0), Point2(1, -0.1), Point2(1, 5), Point2(1, -5)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	ASSERT_EQ(tri.getAdjacentTriangle(h[0], h[2]), (Triangle2*)NULL);
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[2])};
	tri.createConstraint(segs, ConstraintInsertionStrategy(7), false);
	testing::internal::CaptureStdout();
	tri.applyConstraintsAndZones();
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Unknown CIS"), std::string::npos);
	EXPECT_EQ(tri.getAdjacentTriangle(h[0], h[2]), (Triangle2*)NULL);
	EXPECT_EQ(tri.getAdjacentTriangle(h[2], h[0]), (Triangle2*)NULL);
	EXPECT_EQ(tri.numberOfPoints(), vIn.size());
}

// The endpoint of a pending segment cannot be removed: the segment would
// keep a vertex outside the mesh.
TEST(ConstraintMgr, EndpointOfPendingSegmentIsNotRemoved)
{
	for(int strategy = 0; strategy < 2; ++strategy)
	{
		Tri2 tri;
		std::vector<Point2> vIn = {Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4), Point2(1, 1), Point2(3, 2.5)};
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> segs = {Segment2(vIn[4], vIn[5])};
		tri.createConstraint(segs, ConstraintInsertionStrategy(strategy), false);
		testing::internal::CaptureStdout();
		tri.remove(h[5]);
		EXPECT_NE(testing::internal::GetCapturedStdout().find("the vertex ends a constraint segment"), std::string::npos);
		EXPECT_EQ(tri.numberOfPoints(), vIn.size());
		testing::internal::CaptureStdout();
		tri.applyConstraintsAndZones();
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_TRUE(chainPresent(tri, h[4], h[5], 0.0));
		EXPECT_EQ(checkMesh(tri, false), "");
	}
}

// An end point that cannot become a vertex (not finite) drops its segment
// alone; the others go in.
TEST(ConstraintMgr, EndpointThatCannotBeStoredDropsItsSegment)
{
	for(int strategy = 0; strategy < 2; ++strategy)
	{
		Tri2 tri;
		std::vector<Point2> vIn = {Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4), Point2(1, 3), Point2(3, 1)};
		tri.insert(vIn);
		const double nan(std::numeric_limits<double>::quiet_NaN());
		std::vector<Segment2> segs = {Segment2(Point2(1, 2.5), Point2(nan, 2)), Segment2(Point2(2, nan), Point2(3, 0.5)), Segment2(vIn[0], vIn[2])};
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, ConstraintInsertionStrategy(strategy), false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		// The diagonal alone, whole or in pieces (conforming insertion
		// splits it): every piece on it, their lengths adding up to it.
		std::vector<ConstraintSegment2*> vAlive;
		tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
		double length(0);
		for(ConstraintSegment2* s: vAlive)
		{
			EXPECT_EQ(s->getSrc()->x(), s->getSrc()->y());
			EXPECT_EQ(s->getTrg()->x(), s->getTrg()->y());
			length += std::fabs(s->getTrg()->x() - s->getSrc()->x());
		}
		EXPECT_EQ(length, 4.0);
		EXPECT_EQ(checkMesh(tri, false), "");
	}
}

TEST(ConstraintMgr, NotTwoDimensionalYet)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 1)};
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[1])};
	ASSERT_NE(tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false), (ConstraintGraph2*)NULL);
	testing::internal::CaptureStdout();
	tri.applyConstraintsAndZones();
	EXPECT_NE(testing::internal::GetCapturedStdout().find("not 2D yet"), std::string::npos);
	// Once a third point makes the mesh, the pending segment goes in.
	tri.insert(Point2(3, 0));
	tri.insert(Point2(0, 3));
	tri.applyConstraintsAndZones();
	std::vector<Point2*> vV;
	tri.getVertexPointers(vV);
	Point2* a(tri.dt()->getVertexAt(vIn[0]));
	Point2* b(tri.dt()->getVertexAt(vIn[1]));
	EXPECT_TRUE(chainPresent(tri, a, b, 0.0));
	EXPECT_EQ(checkMesh(tri, false), "");
}

// Alive segments come sorted by source, then target coordinates (x before
// y), whichever way they were given: a star whose spokes share a source or
// a target and differ in x alone or in y alone. Few and many segments (the
// short list sorts on the stack).
TEST(ConstraintMgr, AliveSegmentsComeInCoordinateOrder)
{
	for(int numSpokes: {12, 40})
	{
		Tri2 tri;
		std::vector<Point2> vIn(1, Point2(0, 0));
		for(int i = 0; i < numSpokes; ++i)
		{
			const double a(2.0 * M_PI * i / numSpokes);
			vIn.push_back(Point2(std::floor(100 * std::cos(a)), std::floor(100 * std::sin(a))));
		}
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> vSegs;
		for(int i = 1; i <= numSpokes; ++i) vSegs.push_back(i % 2 ? Segment2(vIn[0], vIn[i]) : Segment2(vIn[i], vIn[0]));
		tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();

		std::vector<ConstraintSegment2*> vAlive;
		tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
		ASSERT_EQ(vAlive.size(), size_t(numSpokes));
		std::vector<std::vector<double> > vGot;
		for(ConstraintSegment2* s: vAlive) vGot.push_back({s->getSrc()->x(), s->getSrc()->y(), s->getTrg()->x(), s->getTrg()->y()});
		std::vector<std::vector<double> > vWant(vGot);
		std::sort(vWant.begin(), vWant.end());
		EXPECT_EQ(vGot, vWant) << numSpokes << " spokes";
	}
}

// ".con" files: one per graph, pieces in stored order, exact numbers.
TEST(ConstraintMgr, WriteConstraintsRoundTripAndUnwritablePath)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0.1, 1.0 / 3.0), Point2(2.7, 0.3), Point2(1e-7, 2.9), Point2(3.3, 3.1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	std::vector<Segment2> s1 = {Segment2(vIn[0], vIn[3])}, s2 = {Segment2(vIn[1], vIn[2])};
	tri.createConstraint(s1, CIS_IGNORE_DELAUNAY, false);
	tri.createConstraint(s2, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones(); // the two cross: both are split
	ConstraintMgr* mgr(tri.dt()->getConstraintMgr());
	const std::string prefix(testing::TempDir() + "con_roundtrip");
	testing::internal::CaptureStdout();
	mgr->writeConstraints(prefix);
	const std::string info(testing::internal::GetCapturedStdout());
	EXPECT_NE(info.find("writes 2 child segments to " + prefix + "_c0.con"), std::string::npos);

	std::vector<ConstraintSegment2*> vAlive;
	mgr->getAliveSegments(vAlive);
	std::set<std::vector<double> > sAlive;
	for(ConstraintSegment2* s: vAlive) sAlive.insert({s->getSrc()->x(), s->getSrc()->y(), s->getTrg()->x(), s->getTrg()->y()});
	for(int g = 0; g < 2; ++g)
	{
		std::ifstream in((prefix + "_c" + std::to_string(g) + ".con").c_str());
		ASSERT_TRUE(bool(in));
		std::string line;
		int lines(0);
		while(std::getline(in, line))
		{
			++lines;
			ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 3);
			std::istringstream ls(line);
			std::vector<double> v(4);
			ASSERT_TRUE(bool(ls >> v[0] >> v[1] >> v[2] >> v[3]));
			EXPECT_TRUE(sAlive.count(v)) << line; // exact after the round trip
		}
		EXPECT_EQ(lines, 2);
		std::remove((prefix + "_c" + std::to_string(g) + ".con").c_str());
	}
	// A folder that does not exist: nothing written, no failure.
	testing::internal::CaptureStdout();
	mgr->writeConstraints(testing::TempDir() + "no_such_dir/x");
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(bool(std::ifstream((testing::TempDir() + "no_such_dir/x_c0.con").c_str())));
}

// ---------------------------------------------------------------- keep Delaunay

TEST(KeepDelaunay, MidpointSplitAndVertexOnSegment)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(0.5, 0.2), Point2(0.5, -0.2)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	ASSERT_FALSE(tri.isConstraint(h[0], h[1]));
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[1])};
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	EXPECT_EQ(tri.numberOfPoints(), 5u);
	Point2* m(tri.dt()->getVertexAt(Point2(0.5, 0)));
	ASSERT_NE(m, (Point2*)NULL);
	EXPECT_TRUE(tri.isConstraint(h[0], m));
	EXPECT_TRUE(tri.isConstraint(m, h[1]));
	EXPECT_EQ(checkMesh(tri, true), "");

	// An edge already: nothing changes. Through a neighbour vertex: split
	// there, no new vertex.
	Tri2 t2;
	std::vector<Point2> v2 = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(1, 1), Point2(1, -1)};
	t2.insert(v2, h);
	std::vector<Segment2> s2 = {Segment2(v2[0], v2[2]), Segment2(v2[3], v2[0])};
	t2.createConstraint(s2, CIS_KEEP_DELAUNAY, false);
	t2.applyConstraintsAndZones();
	EXPECT_EQ(t2.numberOfPoints(), 5u);
	EXPECT_TRUE(t2.isConstraint(h[0], h[1]));
	EXPECT_TRUE(t2.isConstraint(h[1], h[2]));
	EXPECT_TRUE(t2.isConstraint(h[0], h[3]));
	EXPECT_TRUE(t2.getConstraintSegment(h[0], h[3])->isAlive());
}

TEST(KeepDelaunay, RunsThroughAVertexWithinRoundingBelowTheResolution)
{
	// Two vertices four units in the last place apart near 1 with a vertex
	// on each side inside the segment's circle, 1.4 units off its line:
	// p-q is no Delaunay edge, and no vertex can be put between them. The
	// segment runs through such a vertex instead: no new vertex, every edge
	// Delaunay, one warning.
	Tri2 tri;
	const double d(std::ldexp(1.0, -52));
	std::vector<Point2> vIn = {Point2(1, 1), Point2(1 + 4 * d, 1 + 4 * d), Point2(1 + 3 * d, 1 + d), Point2(1 + d, 1 + 3 * d), Point2(3, 3), Point2(-1, 3), Point2(3, -1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	if(tri.isConstraint(h[0], h[1]) || tri.getAdjacentTriangle(h[0], h[1]) != NULL) GTEST_SKIP() << "diagonal is an edge";
	std::vector<Segment2> segs = {Segment2(vIn[0], vIn[1])};
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	testing::internal::CaptureStdout();
	tri.applyConstraintsAndZones();
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Double precision arithmetic does not allow to split a segment further, it runs through a vertex within rounding of it"), std::string::npos) << out;
	EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << out;
	EXPECT_EQ(tri.numberOfPoints(), vIn.size());
	EXPECT_EQ(checkMesh(tri, true), "");
	EXPECT_TRUE(chainPresent(tri, h[0], h[1], 2 * d));
}

// ---------------------------------------------------------------- ignore Delaunay

TEST(IgnoreDelaunay, ForcedEdgeKeepsTriangleCountAndReusesRecords)
{
	Tri2 tri;
	std::vector<Point2> vIn;
	for(int i = 0; i <= 10; ++i)
	{
		vIn.push_back(Point2(i, (i % 2) ? 0.3 : -0.3));
		vIn.push_back(Point2(i + 0.5, (i % 2) ? -0.4 : 0.4));
	}
	vIn.push_back(Point2(-1, 0));
	vIn.push_back(Point2(12, 0));
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	const size_t before(tri.numberOfTriangles());
	std::vector<Segment2> segs = {Segment2(vIn[vIn.size() - 2], vIn.back())};
	tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	Point2* a(h[h.size() - 2]);
	Point2* b(h.back());
	EXPECT_EQ(tri.numberOfTriangles(), before);
	EXPECT_EQ(tri.numberOfPoints(), vIn.size());
	Triangle2* t1(tri.getAdjacentTriangle(a, b));
	Triangle2* t2(tri.getAdjacentTriangle(b, a));
	ASSERT_NE(t1, (Triangle2*)NULL);
	ASSERT_NE(t2, (Triangle2*)NULL);
	EXPECT_TRUE(t1->getOppositeTriangle(0) == t2 || t1->getOppositeTriangle(1) == t2 || t1->getOppositeTriangle(2) == t2);
	EXPECT_TRUE(tri.getConstraintSegment(a, b)->isAlive());
	EXPECT_EQ(checkMesh(tri, false), "");

	// The records the first insertion released are taken again by the next
	// one, the last released first.
	std::vector<Triangle2*> vBefore, vAfter1, vAfter2;
	Tri2 tr;
	tr.insert(vIn, h);
	tr.getTrianglePointers(vBefore);
	std::vector<Segment2> first = {Segment2(vIn[0], vIn[8])}, second = {Segment2(vIn[10], vIn[18])};
	tr.createConstraint(first, CIS_IGNORE_DELAUNAY, false);
	tr.applyConstraintsAndZones();
	tr.getTrianglePointers(vAfter1);
	std::set<Triangle2*> sAfter1(vAfter1.begin(), vAfter1.end());
	std::vector<Triangle2*> vReleased;
	for(Triangle2* t: vBefore)
	{
		if(!sAfter1.count(t)) vReleased.push_back(t);
	}
	ASSERT_FALSE(vReleased.empty());
	tr.createConstraint(second, CIS_IGNORE_DELAUNAY, false);
	tr.applyConstraintsAndZones();
	tr.getTrianglePointers(vAfter2);
	std::set<Triangle2*> sAfter2(vAfter2.begin(), vAfter2.end());
	size_t reused(0);
	for(Triangle2* t: vReleased) reused += sAfter2.count(t);
	EXPECT_GT(reused, 0u);
	EXPECT_EQ(vAfter2.size(), vBefore.size());
	EXPECT_EQ(checkMesh(tr, false), "");
}

TEST(IgnoreDelaunay, ThroughAVertexAndAcrossAConstraint)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(4, 0), Point2(2, 0.1), Point2(2, -0.1), Point2(2, 3), Point2(2, -3), Point2(1, 1), Point2(3, -1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	// Vertical constraint x = 2 from (2,3) to (2,-3) passes through (2,0.1)
	// and (2,-0.1); the horizontal one crosses it between them.
	std::vector<Segment2> v = {Segment2(vIn[4], vIn[5])};
	tri.createConstraint(v, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	EXPECT_TRUE(tri.isConstraint(h[4], h[2]));
	EXPECT_TRUE(tri.isConstraint(h[2], h[3]));
	EXPECT_TRUE(tri.isConstraint(h[3], h[5]));
	std::vector<Segment2> hz = {Segment2(vIn[0], vIn[1])};
	tri.createConstraint(hz, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	Point2* z(tri.dt()->getVertexAt(Point2(2, 0)));
	ASSERT_NE(z, (Point2*)NULL);
	EXPECT_FALSE(tri.isConstraint(h[2], h[3]));
	EXPECT_TRUE(tri.isConstraint(h[2], z));
	EXPECT_TRUE(tri.isConstraint(z, h[3]));
	EXPECT_TRUE(tri.isConstraint(h[0], z));
	EXPECT_TRUE(tri.isConstraint(z, h[1]));
	EXPECT_EQ(checkMesh(tri, false), "");
}

TEST(IgnoreDelaunay, VertexEnclosedByTheCrossedTriangles)
{
	// v has exactly three triangles, all crossed by p-q: the edge v-c0 lies
	// inside the cavity and v must end up inside the left side's new
	// triangles, with consistent neighbours.
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 10), Point2(-10, -5), Point2(10, -5), Point2(0, 0), Point2(-20, -2), Point2(20, -2)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	std::vector<Triangle2*> vInc;
	tri.getIncidentTriangles(h[3], vInc);
	ASSERT_EQ(vInc.size(), 3u);
	ASSERT_FALSE(tri.isConstraint(h[4], h[5]));
	std::vector<Segment2> segs = {Segment2(vIn[4], vIn[5])};
	tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	EXPECT_TRUE(tri.isConstraint(h[4], h[5]));
	EXPECT_NE(tri.getAdjacentTriangle(h[4], h[5]), (Triangle2*)NULL);
	EXPECT_EQ(checkMesh(tri, false), "");
}

// Random constraints between random vertices: crossings, shared ends and
// long segments through many triangles (deep, non-convex cavities).
TEST(IgnoreDelaunay, RandomConstraints)
{
	for(unsigned seed = 1; seed <= 6; ++seed)
	{
		std::mt19937 rng(seed);
		std::uniform_real_distribution<double> u(0.0, 100.0);
		Tri2 tri;
		std::vector<Point2> vIn;
		for(int i = 0; i < 300; ++i) vIn.push_back(Point2(u(rng), u(rng)));
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> segs;
		std::vector<std::pair<int, int> > vIdx;
		const int numSegs(seed % 2 ? 6 : 25);
		for(int k = 0; k < numSegs; ++k)
		{
			const int a(int(rng() % vIn.size())), b(int(rng() % vIn.size()));
			if(a == b) continue;
			segs.push_back(Segment2(vIn[a], vIn[b]));
			vIdx.push_back(std::make_pair(a, b));
		}
		testing::internal::CaptureStdout();
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkMesh(tri, false), "") << "seed " << seed;
		bool bCross(false);
		for(size_t i = 0; i < vIdx.size(); ++i)
			for(size_t j = i + 1; j < vIdx.size(); ++j)
				bCross = bCross || properCross(xy(h[vIdx[i].first]), xy(h[vIdx[i].second]), xy(h[vIdx[j].first]), xy(h[vIdx[j].second]));
		for(const std::pair<int, int>& e: vIdx)
		{
			EXPECT_TRUE(chainPresent(tri, h[e.first], h[e.second], bCross ? 2e-5 : 0.0)) << "seed " << seed;
		}
		std::vector<ConstraintSegment2*> vAlive;
		tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
		for(ConstraintSegment2* s: vAlive) EXPECT_TRUE(tri.getAdjacentTriangle(s->getSrc(), s->getTrg()) != NULL || tri.getAdjacentTriangle(s->getTrg(), s->getSrc()) != NULL);
	}
}

// ---------------------------------------------------------------- external inputs

// Every file of the constraint test data, with both strategies. Forced
// insertion must give every constraint as a chain of constraint edges and
// a constrained Delaunay mesh; conforming insertion (only on inputs without
// crossings, which it cannot resolve) a Delaunay mesh with the same chains.
TEST(ConstraintFiles, AllInputsSurviveAndHoldTheirConstraints)
{
	const char* files[] = {"Capital_A.txt", "Hanging.txt", "Hanging2.txt", "Letter_u.txt", "OnEdge.txt", "OnEdge2.txt", "ProblematicCase1.txt",
		"cdt.txt", "cdt_duplicates.txt", "corner_cases.txt", "crossing-edges.txt", "ditch.txt", "dont_flip_constraint_when_resolving_intersection.txt",
		"double-hanging.txt", "duplicates.txt", "guitar.txt", "guitar_no_box.txt", "hanging3.txt", "island.txt", "issue-142-double-hanging-edge.txt",
		"issue-148-crossing-edges.txt", "issue-42-full-boundary-overlap-2.txt", "issue-42-hole-overlaps-bondary.txt",
		"issue-42-multiple-boundary-overlaps-conform-to-edge.txt", "issue-65-wrong-edges.txt", "kidney.txt", "overlapping_constraints.txt",
		"regression_issue_38_wrong_hull_small.txt", "square_with_crack.txt", "test_data_small.txt", "triple-hanging.txt", "unit_square.txt"};
	for(const char* name: files)
	{
		ConInput in;
		ASSERT_TRUE(readConInput(std::string(TESTDATA_DIR) + "/constraints/" + name, in)) << name;
		for(int strategy = 0; strategy < 2; ++strategy)
		{
			Tri2 tri;
			std::vector<Point2*> h;
			tri.insert(in.vPoints, h);
			std::vector<Segment2> segs;
			std::vector<std::pair<Point2*, Point2*> > vPairs;
			for(const std::pair<int, int>& e: in.vEdges)
			{
				segs.push_back(Segment2(in.vPoints[e.first], in.vPoints[e.second]));
				if(h[e.first] != h[e.second]) vPairs.push_back(std::make_pair(h[e.first], h[e.second]));
			}
			bool bCross(false);
			for(size_t i = 0; i < vPairs.size(); ++i)
				for(size_t j = i + 1; j < vPairs.size(); ++j)
					bCross = bCross || properCross(xy(vPairs[i].first), xy(vPairs[i].second), xy(vPairs[j].first), xy(vPairs[j].second));
			const bool bKeep(strategy == 0);
			if(bKeep && bCross) continue;
			if(!tri.is2D() || segs.empty()) continue;

			testing::internal::CaptureStdout();
			ConstraintGraph2* g(tri.createConstraint(segs, bKeep ? CIS_KEEP_DELAUNAY : CIS_IGNORE_DELAUNAY, false));
			tri.applyConstraintsAndZones();
			testing::internal::GetCapturedStdout();
			ASSERT_NE(g, (ConstraintGraph2*)NULL);
			EXPECT_EQ(checkMesh(tri, bKeep), "") << name << (bKeep ? " keep" : " ignore");
			// Conforming split points are midpoints moved onto the line as far
			// as doubles allow.
			const double tol(bCross ? 2e-5 : (bKeep ? 1e-9 : 0.0));
			for(const std::pair<Point2*, Point2*>& pr: vPairs)
			{
				EXPECT_TRUE(chainPresent(tri, pr.first, pr.second, tol)) << name << (bKeep ? " keep " : " ignore ") << pr.first->getCustomIndex() << "-"
																		 << pr.second->getCustomIndex();
			}
			std::vector<ConstraintSegment2*> vAlive;
			tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
			for(ConstraintSegment2* s: vAlive) EXPECT_TRUE(tri.getAdjacentTriangle(s->getSrc(), s->getTrg()) != NULL || tri.getAdjacentTriangle(s->getTrg(), s->getSrc()) != NULL) << name;
		}
	}
}
