// Two keep-Delaunay segments of mixed magnitudes, each passing within
// rounding of an end of the other: the long one runs through the short
// one's start, the short one through the long one's end. Splitting a piece
// at a vertex within rounding of its own end took the segment back through
// a piece it had already, so its split tree listed that piece twice and
// ran on past the segment's end. Checked by exact GMP oracles
// (near_collinear_util.h).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "Trivane_2D.h"
#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

namespace {

const std::vector<Point2> kPoints = {
	Point2(0, 0), Point2(-0x1p-479, 0), Point2(-0x1.2p-469, -0x1.cp-464), Point2(0, -0x1p-383), Point2(-0x1p-783, -0x1p-303)};
const std::vector<std::pair<int, int> > kSegments = {std::make_pair(4, 0), std::make_pair(3, 1)};

// The segment's pieces run from its source to its target, each vertex once.
std::string piecesTile(ConstraintSegment2* pSeg)
{
	std::vector<ConstraintSegment2*> vPieces;
	if(pSeg->isAlive()) vPieces.push_back(pSeg);
	else pSeg->getChildrenRec(vPieces);
	std::set<Point2*> sSeen;
	Point2* pAt(pSeg->getSrc());
	sSeen.insert(pAt);
	for(ConstraintSegment2* pPiece: vPieces)
	{
		if(pPiece->getSrc() != pAt && pPiece->getTrg() != pAt) return "gap";
		pAt = pPiece->getSrc() == pAt ? pPiece->getTrg() : pPiece->getSrc();
		if(!sSeen.insert(pAt).second) return "a vertex twice";
	}
	return pAt == pSeg->getTrg() ? "" : "ends elsewhere";
}

} // namespace

TEST(ConformingSharedEnd, EachSegmentKeepsItsOwnPieces)
{
	for(int scale: {0, -200, 700})
	{
		const std::string name("scale 2^" + std::to_string(scale));
		const std::vector<Point2> vPts(scaled(kPoints, scale));
		contest::Tri2 tri;
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Segment2> vSegs;
		for(const std::pair<int, int>& e: kSegments) vSegs.push_back(Segment2(vPts[e.first], vPts[e.second]));
		testing::internal::CaptureStdout();
		ConstraintGraph2* pGraph(tri.createConstraint(vSegs, CIS_KEEP_DELAUNAY, false));
		tri.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		ASSERT_TRUE(pGraph != NULL) << name;
		EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
		std::vector<ConstraintSegment2*> vOriginal;
		pGraph->getOriginalConstraintSegments(vOriginal);
		ASSERT_EQ(vOriginal.size(), kSegments.size()) << name;
		for(ConstraintSegment2* pSeg: vOriginal) EXPECT_EQ(piecesTile(pSeg), "") << name;
		contest::Adjacency adj(contest::adjacency(tri));
		for(const std::pair<int, int>& e: kSegments)
		{
			EXPECT_TRUE(exactChain(tri, adj, vH[e.first], vH[e.second], 64.0, true)) << name << " " << e.first << "-" << e.second;
		}
	}
}
