// Constraint segment records keep the uncommon cases apart from the common
// one (a single owner, children made one after the other): a split onto a
// piece that another graph made first, several owners, a caller's area.
// Each must read back exactly what was stored.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintSegment2.h"
#include "SegmentStore.h"
#include "Trivane_2D.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using contest::Tri2;

namespace {

// Vertices on the x axis at 0, 1, 2, 3 (h[0..3]) and two off it.
struct AxisScene
{
	AxisScene()
	{
		std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(1.5, 1), Point2(1.5, -1)};
		tri.insert(vIn, h);
	}
	ConstraintGraph2* constrain(int a, int b, ConstraintInsertionStrategy cis)
	{
		std::vector<Segment2> segs = {Segment2(*h[a], *h[b])};
		return tri.createConstraint(segs, cis, true);
	}
	Tri2 tri;
	std::vector<Point2*> h;
};

} // namespace

TEST(SegmentRecord, SplitOntoAPieceOfAnotherGraphKeepsThatPieceAsChild)
{
	// Splitting 0-3 at 1 meets the alive segment 0-1 of another graph (as
	// child 0), splitting it at 2 meets 2-3 (as child 1): the children are
	// the existing segments, not the records made next to each other.
	for(int bSharedFirst = 0; bSharedFirst < 2; ++bSharedFirst)
	{
		AxisScene sc;
		ConstraintGraph2* gLong(sc.constrain(0, 3, CIS_KEEP_DELAUNAY));
		ConstraintGraph2* gShort(bSharedFirst ? sc.constrain(0, 1, CIS_KEEP_DELAUNAY) : sc.constrain(2, 3, CIS_KEEP_DELAUNAY));
		ConstraintSegment2* pShort(bSharedFirst ? sc.tri.getConstraintSegment(sc.h[0], sc.h[1]) : sc.tri.getConstraintSegment(sc.h[2], sc.h[3]));
		ConstraintSegment2* pLong(sc.tri.getConstraintSegment(sc.h[0], sc.h[3]));
		ASSERT_TRUE(pShort != NULL && pLong != NULL);
		Point2* pAt(bSharedFirst ? sc.h[1] : sc.h[2]);
		ASSERT_TRUE(pLong->split(pAt));

		ConstraintSegment2 *c0(NULL), *c1(NULL);
		Point2* pSplit(NULL);
		pLong->getChildrenAndSplitPoint(c0, c1, pSplit);
		EXPECT_EQ(pSplit, pAt);
		EXPECT_EQ(bSharedFirst ? c0 : c1, pShort);
		ASSERT_TRUE(c0 != NULL && c1 != NULL);
		EXPECT_EQ(c0->getSrc(), sc.h[0]);
		EXPECT_EQ(c0->getTrg(), pAt);
		EXPECT_EQ(c1->getSrc(), pAt);
		EXPECT_EQ(c1->getTrg(), sc.h[3]);
		EXPECT_TRUE(c0->isAlive());
		EXPECT_TRUE(c1->isAlive());
		EXPECT_EQ(pShort->getNumberOfOwners(), 2u);
		EXPECT_TRUE(pShort->isOwnedBy(gLong));
		EXPECT_TRUE(pShort->isOwnedBy(gShort));

		std::vector<ConstraintSegment2*> vLeaves;
		pLong->getChildrenRec(vLeaves);
		ASSERT_EQ(vLeaves.size(), 2u);
		EXPECT_EQ(vLeaves[0], c0);
		EXPECT_EQ(vLeaves[1], c1);
		std::vector<Point2*> vPoly;
		gLong->getPolygonVertices(vPoly);
		EXPECT_EQ(vPoly, (std::vector<Point2*>{sc.h[0], pAt, pAt, sc.h[3]}));

		// A second split below the shared piece's sibling walks the tree
		// through both kinds of child.
		ConstraintSegment2* pOther(bSharedFirst ? c1 : c0);
		Point2* pAt2(bSharedFirst ? sc.h[2] : sc.h[1]);
		ASSERT_TRUE(pOther->split(pAt2));
		vLeaves.clear();
		pLong->getChildrenRec(vLeaves);
		ASSERT_EQ(vLeaves.size(), 3u);
		EXPECT_EQ(vLeaves[0]->getSrc(), sc.h[0]);
		EXPECT_EQ(vLeaves[2]->getTrg(), sc.h[3]);
		vPoly.clear();
		gLong->getPolygonVertices(vPoly);
		EXPECT_EQ(vPoly, (std::vector<Point2*>{sc.h[0], sc.h[1], sc.h[1], sc.h[2], sc.h[2], sc.h[3]}));
	}
}

TEST(SegmentRecord, AreaOwnersDirectionsAndStrategyStayTogether)
{
	// Each of these moves a segment's data into a record of its own at a
	// different moment; what was stored before must survive the move.
	for(int cis = 0; cis < 2; ++cis)
	{
		AxisScene sc;
		// A graph made before the owners, one after: owners of other pieces.
		ConstraintGraph2* gBefore(sc.constrain(4, 5, CIS_KEEP_DELAUNAY));
		// 3 to 0: the graph runs through the segment from trg to src.
		ConstraintGraph2* g1(sc.constrain(3, 0, ConstraintInsertionStrategy(cis)));
		ConstraintSegment2* s(sc.tri.getConstraintSegment(sc.h[0], sc.h[3]));
		ASSERT_NE(s, (ConstraintSegment2*)NULL);
		EXPECT_EQ(s->getAdjacentArea(), DBL_MAX);
		s->setAdjacentArea(DBL_MAX);
		EXPECT_EQ(s->getAdjacentArea(), DBL_MAX);
		s->setAdjacentArea(2.5);
		EXPECT_EQ(s->getAdjacentArea(), 2.5);
		EXPECT_TRUE(s->isReversedFor(g1));
		EXPECT_EQ(s->getInsertionStrategy(), ConstraintInsertionStrategy(cis));
		EXPECT_EQ(s->getNumberOfOwners(), 1u);

		// A second owner, forwards.
		ConstraintGraph2* g2(sc.constrain(0, 3, CIS_IGNORE_DELAUNAY));
		EXPECT_EQ(sc.tri.getConstraintSegment(sc.h[0], sc.h[3]), s);
		EXPECT_EQ(s->getNumberOfOwners(), 2u);
		EXPECT_TRUE(s->isReversedFor(g1));
		EXPECT_FALSE(s->isReversedFor(g2));
		EXPECT_EQ(s->getInsertionStrategy(), ConstraintInsertionStrategy(cis));
		EXPECT_EQ(s->getAdjacentArea(), 2.5);
		ConstraintGraph2* gAfter(sc.constrain(0, 4, CIS_KEEP_DELAUNAY));
		for(const ConstraintGraph2* gOther: {gBefore, gAfter, static_cast<ConstraintGraph2*>(NULL)})
		{
			EXPECT_FALSE(s->isOwnedBy(gOther));
			EXPECT_FALSE(s->isReversedFor(gOther));
		}
		EXPECT_TRUE(s->isOwnedBy(g1));
		EXPECT_TRUE(s->isOwnedBy(g2));

		// The split children: both owners and their directions, the
		// strategy, the default area; the parent keeps its area.
		ASSERT_TRUE(s->split(sc.h[1]));
		EXPECT_EQ(s->getAdjacentArea(), 2.5);
		ConstraintSegment2 *c0(NULL), *c1(NULL);
		Point2* pSplit(NULL);
		s->getChildrenAndSplitPoint(c0, c1, pSplit);
		ASSERT_TRUE(c0 != NULL && c1 != NULL);
		EXPECT_EQ(pSplit, sc.h[1]);
		for(ConstraintSegment2* c: {c0, c1})
		{
			EXPECT_EQ(c->getNumberOfOwners(), 2u);
			EXPECT_TRUE(c->isReversedFor(g1));
			EXPECT_FALSE(c->isReversedFor(g2));
			EXPECT_EQ(c->getInsertionStrategy(), ConstraintInsertionStrategy(cis));
			EXPECT_EQ(c->getAdjacentArea(), DBL_MAX);
		}
		c1->setAdjacentArea(-1.0);
		EXPECT_EQ(c1->getAdjacentArea(), -1.0);
		EXPECT_EQ(c0->getAdjacentArea(), DBL_MAX);
		EXPECT_EQ(c1->getNumberOfOwners(), 2u);

		std::vector<Point2*> v1, v2;
		g1->getPolygonVertices(v1);
		g2->getPolygonVertices(v2);
		EXPECT_EQ(v1, (std::vector<Point2*>{sc.h[3], sc.h[1], sc.h[1], sc.h[0]}));
		EXPECT_EQ(v2, (std::vector<Point2*>{sc.h[0], sc.h[1], sc.h[1], sc.h[3]}));
	}
}

TEST(SegmentRecord, StoreHandlesNameTheirSegments)
{
	// Enough segments for the small first blocks and many full ones; every
	// handle must lead back to its segment, and no other address may pass
	// for one.
	Point2 a(0, 0), b(1, 0);
	SegmentStore store;
	ConstraintSegment2 outsideFirst(&a, &b, CIS_KEEP_DELAUNAY);
	EXPECT_EQ(store.handleOf(&outsideFirst), SegmentStore::NO_HANDLE);
	std::vector<ConstraintSegment2*> vMade;
	EXPECT_EQ(store.numMade(), 0u);
	for(int i = 0; i < 3000; ++i)
	{
		vMade.push_back(store.make(&a, &b, ConstraintInsertionStrategy(i % 2)));
		ASSERT_EQ(store.numMade(), vMade.size());
	}
	// Serial numbers and the walk over all follow the order made.
	std::vector<ConstraintSegment2*> vWalked;
	store.forEachMade([&vWalked](ConstraintSegment2* pSeg) { vWalked.push_back(pSeg); });
	EXPECT_EQ(vWalked, vMade);
	for(size_t i = 0; i < vMade.size(); ++i)
	{
		ASSERT_EQ(store.atSerial(i), vMade[i]) << i;
		const SegmentStore::Handle h(store.handleOf(vMade[i]));
		ASSERT_NE(h, SegmentStore::NO_HANDLE) << i;
		ASSERT_NE(h, SegmentStore::NO_HANDLE - 1) << i;
		ASSERT_EQ(store.at(h), vMade[i]) << i;
		ASSERT_EQ(vMade[i]->getInsertionStrategy(), ConstraintInsertionStrategy(i % 2)) << i;
		if(i + 1 == vMade.size())
		{
			EXPECT_EQ(store.newestHandle(), h);
		}
	}
	ConstraintSegment2* pLast(vMade.back());
	const unsigned char* pInside(reinterpret_cast<const unsigned char*>(vMade[1234]) + 8);
	EXPECT_EQ(store.handleOf(reinterpret_cast<const ConstraintSegment2*>(pInside)), SegmentStore::NO_HANDLE);
	EXPECT_EQ(store.handleOf(pLast + 1), SegmentStore::NO_HANDLE);
	ConstraintSegment2 outside(&a, &b, CIS_KEEP_DELAUNAY);
	EXPECT_EQ(store.handleOf(&outside), SegmentStore::NO_HANDLE);
	// A segment nobody owns answers so.
	EXPECT_EQ(outside.getNumberOfOwners(), 0u);
	EXPECT_FALSE(outside.isOwnedBy(NULL));
	EXPECT_FALSE(outside.isReversedFor(NULL));
	std::vector<ConstraintGraph2*> vOwners(1, NULL);
	outside.getOwners(vOwners);
	EXPECT_TRUE(vOwners.empty());
}
