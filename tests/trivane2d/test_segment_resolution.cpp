// A segment is resolved at the spacing of doubles at its own coordinates,
// not at the mesh's largest coordinate: one far vertex must not let a small
// segment's chain pass through a vertex beside it. Small segments among
// far points (found by fuzzing the constraint files and raw doubles), with
// and without the far point, for both strategies: every chain runs through
// vertices within two units in the last place of the segment's line (exact
// GMP oracle), and is the same with the far point as without it unless the
// far point's circle truly reaches the segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

namespace {

struct FarCase
{
	const char* name;
	std::vector<Point2> vNear; // the segment runs from vNear[0] to vNear[1]
	Point2 far;
	// The circle of the far vertex and the segment holds a vertex beside
	// it: the conforming segment is rightly split with the far vertex only.
	bool bFarEncroaches;
};

// The segment's chain, as coordinates from its first end, or empty when
// there is no exact chain along it.
std::vector<XY> chainOf(const std::vector<Point2>& vPts, ConstraintInsertionStrategy cis)
{
	Tri2 tri;
	std::vector<Point2*> vH;
	tri.insert(vPts, vH);
	std::vector<Segment2> segs(1, Segment2(vPts[0], vPts[1]));
	testing::internal::CaptureStdout();
	ConstraintGraph2* pGraph(tri.createConstraint(segs, cis, false));
	tri.applyConstraintsAndZones();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(contest::checkMesh(tri, cis == CIS_KEEP_DELAUNAY), "");
	contest::Adjacency adj(contest::adjacency(tri));
	if(!exactChain(tri, adj, vH[0], vH[1], 2.0)) return std::vector<XY>();
	std::vector<Point2*> vChain;
	pGraph->getPolygonVertices(vChain);
	std::vector<XY> vOut;
	for(size_t i = 0; i < vChain.size(); i += 2) vOut.push_back(contest::xy(vChain[i]));
	if(!vChain.empty()) vOut.push_back(contest::xy(vChain.back()));
	if(!vOut.empty() && !(vOut.front().x == vPts[0].x() && vOut.front().y == vPts[0].y())) std::reverse(vOut.begin(), vOut.end());
	return vOut;
}

} // namespace

TEST(SegmentResolution, FarVertexLeavesSmallSegmentsAlone)
{
	const double X(-0x1.cfcfcfcfcfcfcp+976);
	const FarCase cases[] = {
		// (0, 2) lies 0.083 off (0, 0)-(1, 24): 10 units of 4e13.
		{"unit segment beside 4e13", {Point2(0, 0), Point2(1, 24), Point2(2, 2), Point2(0, 2)}, Point2(40064444404442.0, 2), false},
		// (5, 5) lies 0.0024 off (4, 5)-(421, 4).
		{"long flat segment beside 9e11", {Point2(4, 5), Point2(421, 4), Point2(4, 1), Point2(5, 0), Point2(5, 5), Point2(0, 2)}, Point2(2, 928848884442.0), false},
		// A vertical segment near 2^977 and a vertex 2^21 of its units
		// beside it; the far vertex lies at 2^992.
		{"vertical segment near 2^977 beside 2^992",
		 {Point2(X, 0x1.00100fcfcfcfcp-1007), Point2(X, -0x1.cfcfcfcfcfdfcp+976), Point2(-0x1.cfcfcfcdcfcfcp+976, -0x1.f0000000001p+962)},
		 Point2(std::ldexp(X, 16), 0x1.0fcfcfcfcfcfcp-1007), true},
	};
	for(const FarCase& c: cases)
	{
		for(ConstraintInsertionStrategy cis: {CIS_KEEP_DELAUNAY, CIS_IGNORE_DELAUNAY})
		{
			SCOPED_TRACE(std::string(c.name) + (cis == CIS_KEEP_DELAUNAY ? ", conforming" : ", forced"));
			std::vector<Point2> vWithFar(c.vNear);
			vWithFar.push_back(c.far);
			const std::vector<XY> alone(chainOf(c.vNear, cis)), withFar(chainOf(vWithFar, cis));
			EXPECT_FALSE(alone.empty());
			EXPECT_FALSE(withFar.empty());
			if(!c.bFarEncroaches || cis == CIS_IGNORE_DELAUNAY)
			{
				EXPECT_TRUE(alone == withFar);
			}
		}
	}
}

// A vertex beside a conforming segment from (0, 0) to (3 * 2^20, 2^20) that
// encroaches on it: within ten units of the segment's resolution (the
// spacing of doubles at 3 * 2^20, 2^-30 rounded up to a power of two) it
// becomes the segment's vertex and nothing is added; beyond that, the
// segment is split at the foot of the vertex, which stays beside the chain.
// The resolution follows the segment's larger coordinate, whichever end
// holds it.
TEST(SegmentResolution, VertexWithinTenUnitsOfThePieceBecomesItsVertex)
{
	const double big(3.0 * 0x1p20), unit(0x1p-30);
	const struct
	{
		double offset; // off the segment, in units of its resolution
		bool bOnChain;
	} cases[] = {{7.5, true}, {12.5, false}};
	for(const auto& c: cases)
	{
		// Mirrored, the big end comes first in the order of the vertices.
		for(const double mirror: {1.0, -1.0})
		{
			SCOPED_TRACE(std::to_string(c.offset) + (mirror < 0.0 ? " units, mirrored" : " units"));
			// The middle of the segment moved along its normal (-1, 3) / sqrt(10).
			const double n(c.offset * unit / std::sqrt(10.0));
			std::vector<Point2> vPts = {Point2(0.0, 0.0), Point2(mirror * big, 0x1p20), Point2(mirror * (big / 2.0 - n), 0x1p19 + 3.0 * n),
				Point2(mirror * 0x1p20, -0x1p20)};
			Tri2 tri;
			std::vector<Point2*> vH;
			tri.insert(vPts, vH);
			std::vector<Segment2> segs(1, Segment2(vPts[0], vPts[1]));
			testing::internal::CaptureStdout();
			tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
			tri.applyConstraintsAndZones();
			EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
			EXPECT_EQ(contest::checkMesh(tri, true), "");
			EXPECT_EQ(tri.numberOfPoints(), c.bOnChain ? 4u : 5u);
			EXPECT_EQ(tri.isConstraint(vH[0], vH[2]) && tri.isConstraint(vH[2], vH[1]), c.bOnChain);
			contest::Adjacency adj(contest::adjacency(tri));
			EXPECT_TRUE(exactChain(tri, adj, vH[0], vH[1], c.bOnChain ? 64.0 : 2.0));
		}
	}
}

// Near 1 the resolution is 2^-51, two units in the last place d: a piece
// at least ten of it long on either axis is split (here at the vertex
// within ten of it beside its middle); a shorter one, where no new vertex
// fits, runs through that vertex as well, with a warning. Both vertices
// beside the middle lie inside its circle. The same at far power-of-two
// scales.
TEST(SegmentResolution, PieceOfTenUnitsIsSplitAndShorterRunsThroughItsNearVertex)
{
	const double d(0x1p-52);
	const struct
	{
		double along; // in units of d
		bool bSplit;
	} cases[] = {{20.0, true}, {19.0, false}};
	for(const auto& c: cases)
	{
		for(const int k: {0, -900, 700})
		{
			for(const bool bTransposed: {false, true})
			{
				SCOPED_TRACE(std::to_string(c.along) + (bTransposed ? " units along y" : " units along x") + " scale 2^" + std::to_string(k));
				auto at = [&](double u, double v) { return bTransposed ? Point2(1.0 + v * d, 1.0 + u * d) : Point2(1.0 + u * d, 1.0 + v * d); };
				const std::vector<Point2> vPts(scaled({at(0, 0), at(c.along, 4), at(10, 5), at(10, -1), Point2(3, 3), Point2(-1, 3), Point2(3, -1)}, k));
				Tri2 tri;
				std::vector<Point2*> vH;
				tri.insert(vPts, vH);
				ASSERT_EQ(tri.getAdjacentTriangle(vH[0], vH[1]), (Triangle2*)NULL);
				ASSERT_EQ(tri.getAdjacentTriangle(vH[1], vH[0]), (Triangle2*)NULL);
				std::vector<Segment2> segs(1, Segment2(vPts[0], vPts[1]));
				testing::internal::CaptureStdout();
				tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
				tri.applyConstraintsAndZones();
				const std::string out(testing::internal::GetCapturedStdout());
				EXPECT_EQ(out.find("Double precision arithmetic does not allow to split a segment further") == std::string::npos, c.bSplit) << out;
				EXPECT_EQ(out.find("giving up"), std::string::npos) << out;
				EXPECT_EQ(tri.numberOfPoints(), vPts.size());
				EXPECT_EQ(contest::checkMesh(tri, true), "");
				contest::Adjacency adj(contest::adjacency(tri));
				EXPECT_TRUE(exactChain(tri, adj, vH[0], vH[1], 64.0));
			}
		}
	}
}
