// Splitting a triangle set into pieces with one border ring each: every
// piece's ring is checked to be closed, to visit no vertex twice and to be
// exactly the piece's border; the pieces together are the input.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Dt2.h"
#include "PatchSplitter.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// A (n+1) x (n+1) grid of points with a small jitter-free layout; the
// triangulation of a grid is fixed up to the diagonal choice, which the
// selections below do not depend on.
void fillGrid(Dt2& dt, int n)
{
	std::vector<Point2> v;
	for(int i = 0; i <= n; ++i)
	{
		for(int j = 0; j <= n; ++j) v.push_back(Point2(i + 0.01 * ((i * 7 + j * 3) % 5), j + 0.013 * ((i * 3 + j * 5) % 7)));
	}
	dt.insert(v, NULL);
}

std::vector<Triangle2*> select(Dt2& dt, const std::function<bool(double, double)>& pick)
{
	std::vector<Triangle2*> vAll, v;
	dt.getTrianglePointers(vAll);
	for(Triangle2* pT: vAll)
	{
		const dtoracle::XY c(zoneoracle::centroid(pT));
		if(pick(c.x, c.y)) v.push_back(pT);
	}
	return v;
}

// Every piece: ring closed, each vertex once as a source, ring = border.
void checkPieces(const PatchSplitter& ps, const std::vector<Triangle2*>& vInput)
{
	std::multiset<Triangle2*> covered;
	for(size_t i = 0; i < ps.getNumPatches(); ++i)
	{
		TrianglePatch* pP(ps.getPatch(i));
		const std::vector<Triangle2*>& vT(pP->getTriangles());
		covered.insert(vT.begin(), vT.end());
		std::set<Triangle2*> sT(vT.begin(), vT.end());
		size_t numBorder(0);
		for(Triangle2* pT: vT)
		{
			for(int k = 0; k < 3; ++k)
			{
				Triangle2* pN(pT->getOppositeTriangle(k));
				if(pN == NULL || sT.count(pN) == 0) ++numBorder;
			}
		}
		const std::vector<TriangleEdge*>& ring(pP->getRing());
		ASSERT_EQ(ring.size(), numBorder) << "piece " << i;
		std::set<Point2*> sources;
		for(size_t k = 0; k < ring.size(); ++k)
		{
			EXPECT_TRUE(sources.insert(ring[k]->getSrc()).second) << "vertex visited twice";
			EXPECT_EQ(ring[k]->getTrg(), ring[(k + 1) % ring.size()]->getSrc()) << "ring not closed";
			Triangle2* pN(ring[k]->getTriangle()->getOppositeTriangle(ring[k]->getIndex()));
			EXPECT_TRUE(pN == NULL || sT.count(pN) == 0) << "ring edge is no border edge";
		}
	}
	EXPECT_EQ(std::set<Triangle2*>(covered.begin(), covered.end()), std::set<Triangle2*>(vInput.begin(), vInput.end()));
	EXPECT_EQ(covered.size(), std::set<Triangle2*>(vInput.begin(), vInput.end()).size()) << "pieces overlap";
}

TEST(PatchSplitter, SingleTriangleAndEdgePair)
{
	Dt2 dt(10);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 1.2)}, NULL);
	std::vector<Triangle2*> vAll;
	dt.getTrianglePointers(vAll);
	ASSERT_EQ(vAll.size(), 2u);
	{
		std::vector<Triangle2*> one(1, vAll[0]);
		PatchSplitter ps(one);
		ASSERT_EQ(ps.getNumPatches(), 1u);
		const std::vector<TriangleEdge*>& ring(ps.getPatch(0)->getRing());
		ASSERT_EQ(ring.size(), 3u);
		// Starts at the edge whose source has the highest address.
		Point2* pMax(std::max(std::max(vAll[0]->getCorner(0), vAll[0]->getCorner(1)), vAll[0]->getCorner(2)));
		EXPECT_EQ(ring[0]->getSrc(), pMax);
		checkPieces(ps, one);
	}
	PatchSplitter ps(vAll);
	ASSERT_EQ(ps.getNumPatches(), 1u);
	EXPECT_EQ(ps.getPatch(0)->getRing().size(), 4u);
	checkPieces(ps, vAll);
}

TEST(PatchSplitter, PinchesHolesAndComponents)
{
	Dt2 dt(200);
	fillGrid(dt, 8);
	struct Case { const char* name; std::function<bool(double, double)> pick; size_t minPieces; };
	const Case cases[] = {
		// A frame around a hole: no pinch vertex, but two border rings.
		{"annulus", [](double x, double y) { return x > 1 && x < 7 && y > 1 && y < 7 && !(x > 3 && x < 5 && y > 3 && y < 5); }, 2},
		// Two blocks touching at one corner region and a far separate block.
		{"blocks", [](double x, double y) { return (x < 3 && y < 3) || (x > 5 && y > 5); }, 2},
		// A checkerboard of unit cells: many pinches.
		{"checker", [](double x, double y) { return (int(x) + int(y)) % 2 == 0; }, 2},
		{"all", [](double, double) { return true; }, 1},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		const std::vector<Triangle2*> vPick(select(dt, c.pick));
		ASSERT_FALSE(vPick.empty());
		PatchSplitter ps(vPick);
		EXPECT_GE(ps.getNumPatches(), c.minPieces);
		checkPieces(ps, vPick);
	}
}

TEST(PatchSplitter, RandomSubsets)
{
	Dt2 dt(200);
	fillGrid(dt, 10);
	std::vector<Triangle2*> vAll;
	dt.getTrianglePointers(vAll);
	for(unsigned seed = 1; seed <= 20; ++seed)
	{
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		std::vector<Triangle2*> vPick;
		for(Triangle2* pT: vAll) if(rng() % 100 < 30 + 3 * seed) vPick.push_back(pT);
		PatchSplitter ps(vPick);
		checkPieces(ps, vPick);
	}
}

TEST(PatchSplitter, DuplicateInputIsDropped)
{
	Dt2 dt(50);
	fillGrid(dt, 3);
	std::vector<Triangle2*> vAll;
	dt.getTrianglePointers(vAll);
	std::vector<Triangle2*> vDup(vAll);
	vDup.push_back(vAll[0]);
	PatchSplitter ps(vDup);
	checkPieces(ps, vAll);
}

} // namespace
