// A constraint given again after its segment was split (at a crossing, or
// by conforming insertion), with the same or the other strategy: the pieces
// are the constraint already, so nothing is added. A second segment on the
// pair would run beside the pieces at rounding distance from their crossing
// vertex and be split there without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "Zone2.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

// A few units in the last place of coordinates below 2.
const double kRounding(8 * std::ldexp(1.0, -52));

std::string accuracyWarnings(const std::string& out)
{
	for(const char* text: {"insufficient", "Double precision", "giving up", "skipped"})
	{
		if(out.find(text) != std::string::npos) return out;
	}
	return "";
}

struct Input
{
	std::vector<Point2> vPts;
	std::vector<std::pair<int, int>> vPairs;
};

// Two constraints that cross at 14 degrees near the end of one: their
// crossing vertex lies off both lines by rounding.
Input crossingPair()
{
	Input in;
	in.vPts = {Point2(0.87881349987542479, 0.44316291572420807), Point2(0.3829107376471147, 0.73037935538626964), Point2(0.38459515705050257, 0.72500278303274612), Point2(0.68808020480090548, 0.63856426102769281)};
	in.vPairs = {{0, 1}, {2, 3}};
	return in;
}

// Random points in the unit square with random constraints between them.
Input randomInput(unsigned seed, int numPoints, int numSegments)
{
	Input in;
	randomPointsAndPairs(seed, numPoints, numSegments, in.vPts, in.vPairs);
	return in;
}

std::vector<Segment2> segments(const Input& in, size_t first, size_t last)
{
	std::vector<Segment2> v;
	for(size_t i = first; i < last; ++i) v.push_back(Segment2(in.vPts[in.vPairs[i].first], in.vPts[in.vPairs[i].second]));
	return v;
}

// Every constraint a chain of mesh edges along it, the mesh (constrained)
// Delaunay by the exact test.
void expectChains(Tri2& tri, const Input& in, const std::vector<Point2*>& vH, bool bAllDelaunay, const std::string& name)
{
	EXPECT_EQ(checkMesh(tri, bAllDelaunay), "") << name;
	EXPECT_EQ(piecesNotInMesh(tri), 0u) << name;
	Adjacency adj(adjacency(tri));
	for(const std::pair<int, int>& e: in.vPairs)
	{
		EXPECT_TRUE(chainPresent(tri, adj, vH[e.first], vH[e.second], kRounding)) << name << " " << e.first << "-" << e.second;
	}
}

} // namespace

// The same constraints twice, each time with either strategy: the second
// time adds no vertex and leaves the first time's mesh.
TEST(ConstraintGivenAgain, CrossingPairAddsNothing)
{
	const struct
	{
		ConstraintInsertionStrategy first, again;
	} aCases[] = {
		{CIS_IGNORE_DELAUNAY, CIS_IGNORE_DELAUNAY},
		{CIS_IGNORE_DELAUNAY, CIS_KEEP_DELAUNAY},
		{CIS_KEEP_DELAUNAY, CIS_IGNORE_DELAUNAY},
		{CIS_KEEP_DELAUNAY, CIS_KEEP_DELAUNAY},
	};
	const Input in(crossingPair());
	for(const auto& c: aCases)
	{
		const std::string name("first " + std::to_string(int(c.first)) + " again " + std::to_string(int(c.again)));
		Tri2 tri;
		std::vector<Point2*> vH;
		tri.insert(in.vPts, vH);
		std::vector<Segment2> vSegs(segments(in, 0, in.vPairs.size()));
		testing::internal::CaptureStdout();
		ConstraintGraph2* pFirst(tri.createConstraint(vSegs, c.first, false));
		tri.applyConstraintsAndZones();
		const size_t numAfterFirst(tri.numberOfPoints());
		ConstraintGraph2* pAgain(tri.createConstraint(vSegs, c.again, false));
		tri.applyConstraintsAndZones();
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_EQ(accuracyWarnings(out), "") << name;
		EXPECT_GT(numAfterFirst, in.vPts.size()) << name;
		EXPECT_EQ(tri.numberOfPoints(), numAfterFirst) << name;
		expectChains(tri, in, vH, c.first == CIS_KEEP_DELAUNAY, name);
		// Both graphs run through the same pieces.
		std::vector<ConstraintSegment2*> vFirst, vAgain;
		pFirst->getAliveConstraintChain(vFirst);
		pAgain->getAliveConstraintChain(vAgain);
		std::sort(vFirst.begin(), vFirst.end());
		std::sort(vAgain.begin(), vAgain.end());
		EXPECT_EQ(vFirst, vAgain) << name;
	}
}

// Half of the constraints forced, the other half conforming, then the first
// half again as conforming: the last step adds nothing.
TEST(ConstraintGivenAgain, ForcedThenConformingThenForcedHalfAgain)
{
	const struct
	{
		unsigned seed;
		int numPoints, numSegments;
	} aCases[] = {{28, 20, 6}, {183, 20, 8}, {56, 20, 12}, {6, 300, 80}};
	for(const auto& c: aCases)
	{
		const std::string name("seed " + std::to_string(c.seed) + " points " + std::to_string(c.numPoints));
		const Input in(randomInput(c.seed, c.numPoints, c.numSegments));
		Tri2 tri;
		std::vector<Point2*> vH;
		tri.insert(in.vPts, vH);
		const size_t half(in.vPairs.size() / 2);
		std::vector<Segment2> vA(segments(in, 0, half)), vB(segments(in, half, in.vPairs.size()));
		testing::internal::CaptureStdout();
		tri.createConstraint(vA, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		tri.createConstraint(vB, CIS_KEEP_DELAUNAY, true);
		tri.applyConstraintsAndZones();
		const size_t numBefore(tri.numberOfPoints());
		tri.createConstraint(vA, CIS_KEEP_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_EQ(accuracyWarnings(out), "") << name;
		EXPECT_EQ(tri.numberOfPoints(), numBefore) << name;
		expectChains(tri, in, vH, false, name);
	}
}

// A ring given again after a crossing split two of its sides three times (one runs
// against its vertex order): the second graph runs through the same pieces
// the same way and bounds the same zone as the first.
TEST(ConstraintGivenAgain, SplitRingBoundsTheSameZone)
{
	const std::vector<Point2> vRing = {Point2(0, 0), Point2(1, 0.1), Point2(0.9, 1), Point2(0.1, 0.8)};
	std::vector<Segment2> vSides;
	for(size_t i = 0; i < vRing.size(); ++i) vSides.push_back(Segment2(vRing[i], vRing[(i + 1) % vRing.size()]));
	std::vector<Segment2> vCut = {Segment2(Point2(0.5, -0.5), Point2(0.6, 1.5)), Segment2(Point2(0.3, -0.5), Point2(0.35, 1.5)), Segment2(Point2(0.8, -0.5), Point2(0.85, 1.5))};
	Tri2 tri;
	tri.insert(vRing);
	ConstraintGraph2* pFirst(tri.createConstraint(vSides, CIS_IGNORE_DELAUNAY, false));
	tri.createConstraint(vCut, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	ConstraintGraph2* pAgain(tri.createConstraint(vSides, CIS_IGNORE_DELAUNAY, false));
	tri.applyConstraintsAndZones();
	// The same pieces, each run the same way.
	std::vector<Point2*> vRunFirst, vRunAgain;
	pFirst->getPolygonVertices(vRunFirst);
	pAgain->getPolygonVertices(vRunAgain);
	EXPECT_EQ(vRunFirst.size(), 2 * (vSides.size() + 6));
	EXPECT_EQ(vRunFirst, vRunAgain);
	std::vector<ConstraintSegment2*> vChain;
	pFirst->getAliveConstraintChain(vChain);
	for(ConstraintSegment2* pSeg: vChain)
	{
		EXPECT_TRUE(pAgain->isConstraint(pSeg->getSrc(), pSeg->getTrg()));
		EXPECT_EQ(pAgain->isReversed(pSeg), pFirst->isReversed(pSeg));
	}
	std::vector<Triangle2*> vFirst, vAgain;
	Zone2* pZoneFirst(tri.createZone(pFirst, ZL_INSIDE, false));
	Zone2* pZoneAgain(tri.createZone(pAgain, ZL_INSIDE, false));
	ASSERT_NE(pZoneFirst, nullptr);
	ASSERT_NE(pZoneAgain, nullptr);
	pZoneFirst->getTriangles(vFirst);
	pZoneAgain->getTriangles(vAgain);
	std::sort(vFirst.begin(), vFirst.end());
	std::sort(vAgain.begin(), vAgain.end());
	EXPECT_FALSE(vFirst.empty());
	EXPECT_EQ(vFirst, vAgain);
}

// A pair given again gets its own split segment back however the splits
// came: a single split so far, and a segment made after the pieces of an
// earlier split (segments made for callers and split pieces interleave in
// the store).
TEST(ConstraintGivenAgain, SplitSegmentFoundAfterOneSplitAndAfterOtherPieces)
{
	const std::vector<Point2> vPts = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(0, 1), Point2(1, 1), Point2(2, 1), Point2(1, 2)};
	const Segment2 bottom(vPts[0], vPts[2]), middle(vPts[3], vPts[5]);
	Tri2 tri;
	std::vector<Point2*> vH;
	tri.insert(vPts, vH);
	std::vector<ConstraintGraph2*> vGraphs;
	for(const Segment2& seg: {bottom, bottom, middle, middle})
	{
		std::vector<Segment2> vSegs(1, seg);
		vGraphs.push_back(tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false));
		tri.applyConstraintsAndZones();
	}
	std::vector<ConstraintSegment2*> vOriginal[4];
	for(int i = 0; i < 4; ++i)
	{
		vGraphs[i]->getOriginalConstraintSegments(vOriginal[i]);
		ASSERT_EQ(vOriginal[i].size(), 1u) << i;
		// Each split once, at the vertex in its middle.
		EXPECT_FALSE(vOriginal[i][0]->isAlive()) << i;
	}
	EXPECT_EQ(vOriginal[1][0], vOriginal[0][0]);
	EXPECT_EQ(vOriginal[3][0], vOriginal[2][0]);
	EXPECT_NE(vOriginal[2][0], vOriginal[0][0]);
	EXPECT_EQ(piecesNotInMesh(tri), 0u);
}

// A segment split again on both sides of its first split, then given again
// either way: the new graph owns every piece of the split tree, and its
// chain runs through them in its own direction.
TEST(ConstraintGivenAgain, NewGraphOwnsEveryPieceOfADeepSplit)
{
	for(const bool bReversed: {false, true})
	{
		SCOPED_TRACE(bReversed);
		const std::vector<Point2> vPts = {Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(4, 0), Point2(2, 1)};
		Tri2 tri;
		std::vector<Point2*> h;
		tri.insert(vPts, h);
		const Segment2 seg(bReversed ? Segment2(vPts[4], vPts[0]) : Segment2(vPts[0], vPts[4]));
		std::vector<Segment2> vFirst(1, seg);
		ASSERT_NE(tri.createConstraint(vFirst, CIS_IGNORE_DELAUNAY, true), (ConstraintGraph2*)NULL);
		ConstraintSegment2* pWhole(tri.getConstraintSegment(h[0], h[4]));
		ASSERT_NE(pWhole, (ConstraintSegment2*)NULL);
		ASSERT_TRUE(pWhole->split(h[2]));
		ASSERT_TRUE(tri.getConstraintSegment(h[0], h[2])->split(h[1]));
		ASSERT_TRUE(tri.getConstraintSegment(h[2], h[4])->split(h[3]));
		std::vector<Segment2> vAgain(1, seg);
		ConstraintGraph2* pAgain(tri.createConstraint(vAgain, CIS_IGNORE_DELAUNAY, true));
		ASSERT_NE(pAgain, (ConstraintGraph2*)NULL);
		for(int i = 0; i < 4; ++i) EXPECT_TRUE(pAgain->isConstraint(h[i], h[i + 1])) << i;
		std::vector<Point2*> vPoly;
		pAgain->getPolygonVertices(vPoly);
		ASSERT_EQ(vPoly.size(), 8u);
		for(int i = 0; i < 4; ++i)
		{
			EXPECT_EQ(vPoly[2 * i], bReversed ? h[4 - i] : h[i]) << i;
			EXPECT_EQ(vPoly[2 * i + 1], bReversed ? h[3 - i] : h[i + 1]) << i;
		}
	}
}
