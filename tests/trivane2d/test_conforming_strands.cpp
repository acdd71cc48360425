// Conforming constraints that a forced one cuts into strands: a fan at 1e-9
// rad steps (six pieces each way from one apex) crossed by a forced segment.
// Beyond the crossings the pieces no longer meet at the apex; each one's
// split points lie beside the other strands' vertices only by rounding,
// and halving them out of each other's circles went on along all of them:
// 129 444 vertices where the fan alone needs 89. Checked by exact GMP
// oracles (near_collinear_util.h, constraint_testutil.h).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Trivane_2D.h"
#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

namespace {

// Points 0-3: a frame; 4-5: the forced segment; 6: the apex; 7-18: the fan.
const std::vector<Point2> kPoints = {
	Point2(-20, -20), Point2(60, -20), Point2(60, 20), Point2(-20, 20),
	Point2(-0x1.74e86p+2, -0x1.d431cp+1), Point2(0x1.349dp+5, -0x1.19cp-1),
	Point2(-0x1.8p+1, -0x1.7ffffffffffffp+2),
	Point2(-0x1.faffa292050b8p+2, 0x1.3a22499263fdp-2), Point2(-0x1.faffa2921e45bp+2, 0x1.3a22499128fdp-2),
	Point2(-0x1.faffa292377fdp+2, 0x1.3a22498fedfep-2), Point2(-0x1.faffa29250b9fp+2, 0x1.3a22498eb2fep-2),
	Point2(-0x1.faffa29269f41p+2, 0x1.3a22498d77fep-2), Point2(-0x1.faffa292832e3p+2, 0x1.3a22498c3cffp-2),
	Point2(0x1.ebfe8a48142ep+0, -0x1.89d1124c931fep+3), Point2(0x1.ebfe8a487916cp+0, -0x1.89d1124c8947ep+3),
	Point2(0x1.ebfe8a48ddff4p+0, -0x1.89d1124c7f6fep+3), Point2(0x1.ebfe8a4942e7cp+0, -0x1.89d1124c7597ep+3),
	Point2(0x1.ebfe8a49a7d04p+0, -0x1.89d1124c6bbfep+3), Point2(0x1.ebfe8a4a0cb8cp+0, -0x1.89d1124c61e7ep+3)};

size_t count(const std::string& text, const std::string& what)
{
	size_t n(0);
	for(size_t at(text.find(what)); at != std::string::npos; at = text.find(what, at + 1)) ++n;
	return n;
}

} // namespace

// Where rounding alone keeps a vertex of one strand in the circle of
// another's piece, the piece stays a constraint edge, and one warning says
// so. The same at every power-of-two scale.
TEST(ConformingStrands, FanCutByForcedSegmentEndsWithFewVertices)
{
	const std::pair<int, int> forced(4, 5);
	std::vector<std::pair<int, int> > vFan;
	for(int k = 7; k <= 18; ++k) vFan.push_back(std::make_pair(6, k));
	for(int scale: {0, -300, 900})
	{
		const std::string name("scale 2^" + std::to_string(scale));
		const std::vector<Point2> vPts(scaled(kPoints, scale));
		contest::Tri2 tri;
		std::vector<Point2*> vH;
		tri.insert(vPts, vH);
		std::vector<Segment2> vForced(1, Segment2(vPts[forced.first], vPts[forced.second])), vConforming;
		for(const std::pair<int, int>& e: vFan) vConforming.push_back(Segment2(vPts[e.first], vPts[e.second]));
		testing::internal::CaptureStdout();
		tri.createConstraint(vForced, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		tri.createConstraint(vConforming, CIS_KEEP_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		const std::string printed(testing::internal::GetCapturedStdout());
		EXPECT_LE(count(printed, "WARNING"), 1u) << name << printed;
		EXPECT_LE(tri.numberOfPoints(), 1000u) << name;
		EXPECT_EQ(contest::checkMesh(tri, false), "") << name;
		contest::Adjacency adj(contest::adjacency(tri));
		EXPECT_TRUE(exactChain(tri, adj, vH[forced.first], vH[forced.second], 4.0)) << name << " forced";
		for(const std::pair<int, int>& e: vFan)
		{
			EXPECT_TRUE(exactChain(tri, adj, vH[e.first], vH[e.second], 4.0)) << name << " fan " << e.second;
		}
	}
}
