// A graph of segments that forms a ring is ordered counter-clockwise from
// its leftmost vertex, whatever order and directions the segments come in:
// as a chain (each segment meeting the next), or shuffled. The expected
// ring comes from the vertex cycle and the exact orientation at the
// leftmost vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "constraint_testutil.h"

namespace {

using namespace contest;

// The directed pairs that getPolygonVertices gives for the cycle vCycle;
// empty when the turn at the leftmost vertex is no turn (no polygon).
std::vector<Point2*> expectedRing(const std::vector<Point2*>& vCycle)
{
	const size_t n(vCycle.size());
	size_t iL(0);
	for(size_t i = 1; i < n; ++i)
	{
		const Point2* p(vCycle[i]);
		const Point2* l(vCycle[iL]);
		if(p->x() < l->x() || (p->x() == l->x() && p->y() < l->y())) iL = i;
	}
	Point2* pL(vCycle[iL]);
	Point2* pNext(vCycle[(iL + 1) % n]);
	Point2* pPrev(vCycle[(iL + n - 1) % n]);
	const int o(dtoracle::orient(xy(pL), xy(pNext), xy(pPrev)));
	std::vector<Point2*> vOut;
	if(o == 0) return vOut;
	for(size_t k = 0; k < n; ++k)
	{
		const size_t a(o > 0 ? (iL + k) % n : (iL + n - k) % n);
		const size_t b(o > 0 ? (iL + k + 1) % n : (iL + 2 * n - k - 1) % n);
		vOut.push_back(vCycle[a]);
		vOut.push_back(vCycle[b]);
	}
	return vOut;
}

std::vector<Point2*> ringOf(ConstraintGraph2* pGraph)
{
	std::vector<Point2*> v;
	if(pGraph != NULL && pGraph->isPolygon()) pGraph->getPolygonVertices(v);
	return v;
}

// The cycle's segments as a chain from place 'start', forwards or
// backwards, each segment in a random direction.
std::vector<Segment2> asChain(const std::vector<Point2*>& vCycle, size_t start, bool bBackward, std::mt19937& rng)
{
	const size_t n(vCycle.size());
	std::vector<Segment2> v;
	for(size_t k = 0; k < n; ++k)
	{
		const size_t a(bBackward ? (start + 2 * n - k) % n : (start + k) % n);
		const size_t b(bBackward ? (start + 2 * n - k - 1) % n : (start + k + 1) % n);
		if(rng() % 2 == 0) v.push_back(Segment2(*vCycle[a], *vCycle[b]));
		else v.push_back(Segment2(*vCycle[b], *vCycle[a]));
	}
	return v;
}

TEST(RingOrder, ChainOrShuffledGivesTheCounterClockwiseRingFromTheLeftmostVertex)
{
	std::mt19937 rng(41);
	std::uniform_real_distribution<double> coord(0.0, 1.0);
	// Sizes around the scratch tables' stack capacity, and rings whose
	// vertices line up (a grid): turns at the leftmost vertex may vanish.
	const size_t aSizes[] = {3, 4, 5, 17, 64, 65, 127, 128, 129, 300};
	for(int grid = 0; grid < 2; ++grid)
	{
		for(size_t n: aSizes)
		{
			Tri2 tri;
			std::vector<Point2> vIn;
			for(size_t i = 0; i < n + 8; ++i)
			{
				if(grid == 1) vIn.push_back(Point2(double(rng() % 24), double(rng() % 24)));
				else vIn.push_back(Point2(coord(rng), coord(rng)));
			}
			std::vector<Point2*> h;
			tri.insert(vIn, h);
			// A cycle through n distinct vertices in random order (a ring
			// as a graph; it may cross itself).
			std::vector<Point2*> vCycle(h);
			std::sort(vCycle.begin(), vCycle.end());
			vCycle.erase(std::unique(vCycle.begin(), vCycle.end()), vCycle.end());
			if(vCycle.size() < n) continue;
			std::shuffle(vCycle.begin(), vCycle.end(), rng);
			vCycle.resize(n);
			const std::vector<Point2*> vExpected(expectedRing(vCycle));
			for(int variant = 0; variant < 6; ++variant)
			{
				SCOPED_TRACE("n " + std::to_string(n) + " grid " + std::to_string(grid) + " variant " + std::to_string(variant));
				std::vector<Segment2> vSegs(asChain(vCycle, size_t(rng() % n), variant % 2 == 1, rng));
				if(variant >= 4) std::shuffle(vSegs.begin(), vSegs.end(), rng);
				ConstraintGraph2* pGraph(tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false));
				ASSERT_NE(pGraph, nullptr);
				EXPECT_EQ(pGraph->isPolygon(), !vExpected.empty());
				EXPECT_TRUE(ringOf(pGraph) == vExpected);
			}
		}
	}
}

TEST(RingOrder, ChainsThatAreNoRingAreNoPolygon)
{
	Tri2 tri;
	std::vector<Point2> vIn = {Point2(0, 0), Point2(2, 0), Point2(1, 1), Point2(3, 2), Point2(4, 0), Point2(2, -2), Point2(1, -1)};
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	auto seg = [&](int a, int b) { return Segment2(vIn[size_t(a)], vIn[size_t(b)]); };
	struct Case
	{
		const char* name;
		std::vector<Segment2> vSegs;
		bool bPolygon;
	};
	const Case aCases[] = {
		{"open chain", {seg(0, 1), seg(1, 2), seg(2, 3)}, false},
		{"figure eight through vertex 1", {seg(0, 1), seg(1, 3), seg(3, 4), seg(4, 1), seg(1, 5), seg(5, 0)}, false},
		{"chain that goes back on itself", {seg(0, 1), seg(1, 2), seg(2, 1), seg(1, 0)}, false},
		{"closed chain with a segment given twice", {seg(0, 1), seg(1, 0), seg(0, 1)}, false},
		{"ring with three vertices on a line", {seg(0, 6), seg(6, 5), seg(5, 2), seg(2, 0)}, true},
	};
	for(const Case& c: aCases)
	{
		SCOPED_TRACE(c.name);
		std::vector<Segment2> vSegs(c.vSegs);
		ConstraintGraph2* pGraph(tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false));
		ASSERT_NE(pGraph, nullptr);
		EXPECT_EQ(pGraph->isPolygon(), c.bPolygon);
	}

	// A ring whose leftmost vertex (0,0) has both neighbours on one line
	// through it: no turn there, no polygon, as a chain and shuffled.
	Tri2 line;
	std::vector<Point2> vLine = {Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(2, 0), Point2(1, -1)};
	std::vector<Point2*> hLine;
	line.insert(vLine, hLine);
	std::vector<Segment2> vChain = {Segment2(vLine[0], vLine[1]), Segment2(vLine[1], vLine[2]), Segment2(vLine[2], vLine[3]), Segment2(vLine[3], vLine[0])};
	EXPECT_FALSE(line.createConstraint(vChain, CIS_IGNORE_DELAUNAY, false)->isPolygon());
	std::vector<Segment2> vShuffled = {vChain[2], vChain[0], vChain[3], vChain[1]};
	EXPECT_FALSE(line.createConstraint(vShuffled, CIS_IGNORE_DELAUNAY, false)->isPolygon());
}

} // namespace
