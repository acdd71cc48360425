// Constraints that overlap and cross at tiny angles, the way map layers
// digitise one border twice, and fans at tiny angles. Forced: the crossings
// are made inside the crossed edges and vertices within rounding of a
// segment become its vertices, so insertion ends with at most one vertex per
// crossing of two input segments, every segment a chain of constraint edges
// and no warning. Conforming: the pieces of a fan end on shells about its
// apex, as few as a conforming triangulation needs.
// Checked by exact GMP oracles (near_collinear_util.h, constraint_testutil.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

namespace {

struct Outcome
{
	std::string printed;
	size_t numNew;
	std::vector<Point2*> vH;
};

Outcome constrain(Tri2& tri, const std::vector<Point2>& vPts, const std::vector<std::pair<int, int> >& vEdges, ConstraintInsertionStrategy cis)
{
	Outcome o;
	tri.insert(vPts, o.vH);
	std::vector<Segment2> segs;
	for(const std::pair<int, int>& e: vEdges) segs.push_back(Segment2(vPts[e.first], vPts[e.second]));
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, cis, false);
	tri.applyConstraintsAndZones();
	o.printed = testing::internal::GetCapturedStdout();
	std::vector<Point2*> vAll;
	tri.getVertexPointers(vAll);
	o.numNew = vAll.size() - std::set<Point2*>(o.vH.begin(), o.vH.end()).size();
	return o;
}

// The sound result of forced insertion: the constrained Delaunay mesh, each
// segment a chain through vertices within two units of its line, at most one
// new vertex per crossing, nothing printed.
void expectForcedResult(Tri2& tri, const Outcome& o, const std::vector<Point2>& vPts, const std::vector<std::pair<int, int> >& vEdges, const std::string& name)
{
	EXPECT_EQ(o.printed, "") << name;
	EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
	EXPECT_LE(o.numNew, properCrossings(vPts, vEdges)) << name;
	contest::Adjacency adj(contest::adjacency(tri));
	for(const std::pair<int, int>& e: vEdges)
	{
		if(o.vH[e.first] == o.vH[e.second]) continue;
		EXPECT_TRUE(exactChain(tri, adj, o.vH[e.first], o.vH[e.second], 2.0)) << name << " segment " << e.first << "-" << e.second;
	}
}

std::vector<XY> sortedVertices(Tri2& tri, int k)
{
	std::vector<Point2*> vV;
	tri.getVertexPointers(vV);
	std::vector<XY> vOut;
	for(Point2* p: vV) vOut.push_back(XY{std::ldexp(p->x(), k), std::ldexp(p->y(), k)});
	std::sort(vOut.begin(), vOut.end());
	return vOut;
}

} // namespace

// 16 points near y = x / 3 at (50, 465) with 8 forced segments along them
// that overlap and cross only by the rounding of their ends: 6 086 vertices
// and a segment that was no chain. The same mesh at every power-of-two
// scale.
TEST(NearlyCollinearForced, OverlapsOfMapBordersShareTheirVertices)
{
	const contest::ConInput in(readFound("collinear_overlap_forced.txt"));
	ASSERT_EQ(in.vPoints.size(), 16u);
	std::vector<XY> vUnit;
	for(int k: {0, -900, -40, 40, 900})
	{
		const std::string name("scale 2^" + std::to_string(k));
		const std::vector<Point2> vPts(scaled(in.vPoints, k));
		Tri2 tri;
		const Outcome o(constrain(tri, vPts, in.vEdges, CIS_IGNORE_DELAUNAY));
		expectForcedResult(tri, o, vPts, in.vEdges, name);
		if(k == 0) vUnit = sortedVertices(tri, 0);
		else EXPECT_TRUE(sortedVertices(tri, -k) == vUnit) << name;
	}
}

// Made like the input above: points moved off the line by rounding alone
// up to 1e-7, segments between random pairs of them.
TEST(NearlyCollinearForced, OverlapsAndTinyAngleCrossingsTable)
{
	for(double offset: {0.0, 1e-13, 1e-10, 1e-7})
	{
		for(unsigned seed = 1; seed <= 6; ++seed)
		{
			const std::string name("offset " + std::to_string(offset) + " seed " + std::to_string(seed));
			const contest::ConInput in(nearlyCollinearInput(seed, 40, 12, offset));
			Tri2 tri;
			const Outcome o(constrain(tri, in.vPoints, in.vEdges, CIS_IGNORE_DELAUNAY));
			expectForcedResult(tri, o, in.vPoints, in.vEdges, name);
		}
	}
}

// Two fans of 6 conforming constraints of 1 km at 1e-6 rad steps at UTM
// coordinates, among 30 points: 17 842 Steiner points, "Incorrect result!"
// and constraint edges that were not Delaunay, where a conforming
// triangulation needs 882. At most ten per cent more, at every power-of-two
// scale.
TEST(NearlyCollinearConforming, TinyAngleFansEndOnShells)
{
	const contest::ConInput in(readFound("fan_1e-6rad_utm.txt"));
	ASSERT_EQ(in.vEdges.size(), 12u);
	for(int k: {0, -300, 40})
	{
		const std::string name("scale 2^" + std::to_string(k));
		const std::vector<Point2> vPts(scaled(in.vPoints, k));
		Tri2 tri;
		const Outcome o(constrain(tri, vPts, in.vEdges, CIS_KEEP_DELAUNAY));
		EXPECT_EQ(o.printed, "") << name;
		EXPECT_EQ(contest::checkMesh(tri, true), "") << name;
		EXPECT_LE(o.numNew, 970u) << name;
		contest::Adjacency adj(contest::adjacency(tri));
		for(const std::pair<int, int>& e: in.vEdges)
		{
			EXPECT_TRUE(exactChain(tri, adj, o.vH[e.first], o.vH[e.second], 4.0)) << name << " segment " << e.first << "-" << e.second;
		}
	}
}

// A forced segment, then a conforming fan of six segments at 1e-9 rad steps
// and its mirror that crosses it (found by the call-sequence fuzz target):
// over 36 000 vertices. The crossings cut the pieces off the apex; each
// halving of a piece that a vertex beside it holds in its circle by rounding
// alone is taken up by the feet on every piece beside it, which meet the
// same rounding again. Such a piece stays a constraint edge once more than
// four halvings would be needed; one warning says so. Each segment a chain
// through vertices within ten units of a piece's resolution (the spacing
// of doubles at its larger end, rounded up to a power of two): up to 20
// units of the smaller coordinates near the apex. The same mesh at every
// power-of-two scale.
TEST(NearlyCollinearConforming, FanAcrossAForcedSegmentEndsSmall)
{
	const std::vector<Point2> vIn = {Point2(-0x1.8p+1, -0x1.7ffffffffffffp+2),
		Point2(-0x1.2117aa841ee48p-2, 0x1.fb07b3fc58348p-1), Point2(-0x1.2117aafc36878p-2, 0x1.fb07b413b074p-1),
		Point2(-0x1.2117ab744e29p-2, 0x1.fb07b42b08b38p-1), Point2(-0x1.2117abec65ccp-2, 0x1.fb07b44260f38p-1),
		Point2(-0x1.2117ac647d6fp-2, 0x1.fb07b459b9338p-1), Point2(-0x1.2117acdc95108p-2, 0x1.fb07b47111728p-1),
		Point2(-0x1.6dee8557be11cp+2, 0x1.fb07b3fc58348p-1), Point2(-0x1.6dee85503c978p+2, 0x1.fb07b413b074p-1),
		Point2(-0x1.6dee8548bb1d7p+2, 0x1.fb07b42b08b38p-1), Point2(-0x1.6dee854139a34p+2, 0x1.fb07b44260f38p-1),
		Point2(-0x1.6dee8539b8291p+2, 0x1.fb07b459b9338p-1), Point2(-0x1.6dee853236afp+2, 0x1.fb07b47111728p-1),
		Point2(-5.83, -3.66), Point2(38.58, -0.55)};
	std::vector<std::pair<int, int> > vFan;
	for(int k = 1; k <= 12; ++k) vFan.push_back(std::make_pair(0, k));
	std::vector<XY> vUnit;
	for(int k: {0, -300, 40})
	{
		const std::string name("scale 2^" + std::to_string(k));
		const std::vector<Point2> vPts(scaled(vIn, k));
		Tri2 tri;
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Segment2> vForced(1, Segment2(vPts[13], vPts[14])), vConforming;
		for(const std::pair<int, int>& e: vFan) vConforming.push_back(Segment2(vPts[e.first], vPts[e.second]));
		testing::internal::CaptureStdout();
		tri.createConstraint(vForced, CIS_IGNORE_DELAUNAY, false);
		tri.createConstraint(vConforming, CIS_KEEP_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		const std::string printed(testing::internal::GetCapturedStdout());
		EXPECT_EQ(printed.find("WARNING"), printed.rfind("WARNING")) << name << ": " << printed;
		EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
		EXPECT_LE(tri.numberOfPoints(), 1000u) << name;
		contest::Adjacency adj(contest::adjacency(tri));
		EXPECT_TRUE(exactChain(tri, adj, vH[13], vH[14], 4.0)) << name << " forced segment";
		for(const std::pair<int, int>& e: vFan)
		{
			EXPECT_TRUE(exactChain(tri, adj, vH[e.first], vH[e.second], 48)) << name << " segment " << e.first << "-" << e.second;
		}
		if(k == 0) vUnit = sortedVertices(tri, 0);
		else EXPECT_TRUE(sortedVertices(tri, -k) == vUnit) << name;
	}
}

// Nine conforming segments, eight of them along y = x / 3 with their ends
// moved 1e-12 off the line, so that they cross at angles near 1e-13 and run
// a few hundred units in the last place apart: 1.66 M vertices, several
// give-up warnings and segments that were no chains. Doubles cannot make
// pieces that close Delaunay edges with vertices that stay few: where a
// vertex lies in a piece's circle only by rounding along it, the piece stays
// a constraint edge, and one warning says so. The same mesh at every
// power-of-two scale. Chain vertices may lie ten units of a piece's larger
// coordinate (up to 28.5) off the segment, where a vertex was taken as on
// it: up to 320 units of the small coordinates near the origin.
TEST(NearlyCollinearConforming, OverlapsEndWithOneWarning)
{
	const contest::ConInput in(readFound("collinear_overlap_conforming.txt"));
	ASSERT_EQ(in.vEdges.size(), 9u);
	std::vector<XY> vUnit;
	for(int k: {0, -300, 40})
	{
		const std::string name("scale 2^" + std::to_string(k));
		const std::vector<Point2> vPts(scaled(in.vPoints, k));
		Tri2 tri;
		const Outcome o(constrain(tri, vPts, in.vEdges, CIS_KEEP_DELAUNAY));
		EXPECT_EQ(o.printed.find("WARNING"), o.printed.rfind("WARNING")) << name << ": " << o.printed;
		EXPECT_NE(o.printed.find("Double precision arithmetic does not allow to split a segment further"), std::string::npos) << name;
		EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
		EXPECT_LE(o.numNew, 3000u) << name;
		contest::Adjacency adj(contest::adjacency(tri));
		for(const std::pair<int, int>& e: in.vEdges)
		{
			EXPECT_TRUE(exactChain(tri, adj, o.vH[e.first], o.vH[e.second], 512.0)) << name << " segment " << e.first << "-" << e.second;
		}
		if(k == 0) vUnit = sortedVertices(tri, 0);
		else EXPECT_TRUE(sortedVertices(tri, -k) == vUnit) << name;
	}
}

// Found by the raw-constraint fuzz target: two conforming segments from near
// the origin to about 1.16e294 at 3.6e-9 rad, the short segment joining their
// far ends, and one at 45 degrees, among points from 4e-294 to 1.6e294. The
// products of two coordinates in the placement of a foot overflowed, so no
// piece took the foot of a vertex, and halving made 69 774 vertices (748 000
// and minutes under the sanitizers after the target's later calls). A
// conforming Delaunay mesh with a few vertices, also scaled by 2^-400.
TEST(NearlyCollinearConforming, FeetNearTheTopOfTheRange)
{
	const std::vector<Point2> vUnit{
		Point2(-0x1.2a2a2a2a2a2a2p-469, -0x1.7a2a2a2a4a2a2p-477), Point2(-0x1.cfcfcfca2a2a2p+976, -0x1.cfcfcfcfcfcfcp+976),
		Point2(-0x1.cfcfcfcfcfcfcp+976, -0x1.cfcfcfcfcfcfcp+976), Point2(-0x1.cfcfcfcfcfcf6p+976, -0x1.303030bfcfcfcp+961),
		Point2(0x1.303030bfcfcfcp-975, -0x1.cfcfc3b030303p+976), Point2(-0x1.21c00a0610001p+841, -0x1.cfcd2fcfc01fcp+976)};
	const std::vector<std::pair<int, int> > vEdges{{2, 0}, {1, 2}, {5, 0}, {0, 1}};
	for(int k: {0, -400})
	{
		const std::string name("scale 2^" + std::to_string(k));
		const std::vector<Point2> vPts(scaled(vUnit, k));
		Tri2 tri;
		const Outcome o(constrain(tri, vPts, vEdges, CIS_KEEP_DELAUNAY));
		EXPECT_EQ(o.printed, "") << name;
		EXPECT_EQ(contest::checkMesh(tri, true), "") << name;
		EXPECT_LE(o.numNew, 16u) << name;
		contest::Adjacency adj(contest::adjacency(tri));
		for(const std::pair<int, int>& e: vEdges)
		{
			EXPECT_TRUE(exactChain(tri, adj, o.vH[e.first], o.vH[e.second], 4.0)) << name << " segment " << e.first << "-" << e.second;
		}
	}
}

// The fans of fan_1e-6rad_utm.txt turned to 1e-9 and 1e-12 rad steps: the
// segments of a fan end within a few hundred units in the last place of
// each other, or share their last places. At 1e-9 rad: 290 759 vertices,
// "insufficient numeric accuracy" and no chains. A few vertices, each
// segment a chain, at most the one warning that doubles do not allow all
// pieces to be Delaunay edges. A chain may pass vertices up to ten units of
// its piece's resolution (20 of their own) off the segment, which were taken
// as on it.
TEST(NearlyCollinearConforming, FansBeyondTheResolutionEndWithOneWarning)
{
	const contest::ConInput in(readFound("fan_1e-6rad_utm.txt"));
	ASSERT_EQ(in.vEdges.size(), 12u);
	const Point2 apex(in.vPoints[0]);
	const double a0(std::atan2(in.vPoints[1].y() - apex.y(), in.vPoints[1].x() - apex.x()));
	for(double step: {1e-9, 1e-12})
	{
		const std::string name(step == 1e-9 ? "step 1e-9 rad" : "step 1e-12 rad");
		std::vector<Point2> vPts(in.vPoints);
		for(int k = 0; k < 6; ++k)
		{
			const double dx(1000.0 * std::cos(a0 - k * step)), dy(1000.0 * std::sin(a0 - k * step));
			vPts[1 + 2 * k] = Point2(apex.x() + dx, apex.y() + dy);
			vPts[2 + 2 * k] = Point2(apex.x() - dx, apex.y() - dy);
		}
		Tri2 tri;
		const Outcome o(constrain(tri, vPts, in.vEdges, CIS_KEEP_DELAUNAY));
		EXPECT_EQ(o.printed.find("WARNING"), o.printed.rfind("WARNING")) << name << ": " << o.printed;
		EXPECT_EQ(o.printed.find("insufficient numeric accuracy"), std::string::npos) << name;
		EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
		EXPECT_LE(o.numNew, 200u) << name;
		contest::Adjacency adj(contest::adjacency(tri));
		for(const std::pair<int, int>& e: in.vEdges)
		{
			if(o.vH[e.first] == o.vH[e.second]) continue;
			EXPECT_TRUE(exactChain(tri, adj, o.vH[e.first], o.vH[e.second], 32.0)) << name << " segment " << e.first << "-" << e.second;
		}
	}
}
