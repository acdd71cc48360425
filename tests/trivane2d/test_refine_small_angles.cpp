// Refinement next to input angles below the wanted minimum angle: the
// triangles in such a corner are not split again and again, the vertex count
// stays near what the size limit asks for, and one warning names the angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dt2.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "ring_scene.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using namespace zoneoracle;
using refinetest::RingScene;
using contest::ConInput;
using contest::readConInput;

namespace {

struct Refined
{
	size_t numVertices;
	double longestZoneEdge;
	double zoneArea;
	std::string meshFault;
	std::string out;
};

Refined refineRing(const std::vector<XY>& ring, const std::vector<XY>& points, double minEdge, double maxEdge)
{
	RingScene r(ring, points);
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	r.dt.refine(r.pZone, 20.7, minEdge, maxEdge, true);
	Refined res;
	res.out = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
	res.numVertices = r.dt.numberOfPoints();
	const std::vector<Triangle2*> vZ(trianglesOf(r.pZone));
	res.longestZoneEdge = 0.0;
	for(Triangle2* pT: vZ)
	{
		for(int i = 0; i < 3; ++i) res.longestZoneEdge = std::max(res.longestZoneEdge, std::sqrt(pT->getSquaredEdgeLength(i)));
	}
	res.zoneArea = exactArea(vZ);
	res.meshFault = checkConstrainedMesh(r.dt);
	return res;
}

size_t occurrences(const std::string& text, const std::string& what)
{
	size_t n(0);
	for(size_t at(text.find(what)); at != std::string::npos; at = text.find(what, at + 1)) ++n;
	return n;
}

} // namespace

// A ring with a spike of 1e-12 rad (and of 1e-6 rad): its two sides of
// length 0.9 meet at (0, 0). With min edge 1e-6 and max edge 0.024 the
// spike needs no more vertices than its two sides cut to the size limit,
// beyond those of the same ring with the spike cut off; the spike's angle is
// named in one warning.
TEST(RefineSmallInputAngles, SpikeStaysNearTheRingWithoutIt)
{
	ConInput in;
	ASSERT_TRUE(readConInput(std::string(TESTDATA_DIR) + "/found/spike_1e-12rad.poly.txt", in));
	ASSERT_EQ(in.vEdges.size(), 4u);
	std::vector<XY> ring, points;
	for(int i = 0; i < 4; ++i) ring.push_back(XY{in.vPoints[i].x(), in.vPoints[i].y()});
	for(size_t i = 4; i < in.vPoints.size(); ++i) points.push_back(XY{in.vPoints[i].x(), in.vPoints[i].y()});
	const double maxEdge(0.024);
	const double spikeLength(std::hypot(ring[3].x, ring[3].y));
	const std::vector<XY> cutOff{ring[1], ring[2], ring[3]};
	const Refined without(refineRing(cutOff, points, 1e-6, maxEdge));
	struct Case { const char* name; double tipY; };
	const Case cases[] = {{"1e-12 rad (the found file)", ring[3].y}, {"1e-6 rad", 0.9e-6}};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<XY> spiked(ring);
		spiked[3].y = c.tipY;
		const Refined with(refineRing(spiked, points, 1e-6, maxEdge));
		EXPECT_LE(double(with.numVertices), double(without.numVertices) + 4.0 * spikeLength / maxEdge) << without.numVertices;
		EXPECT_LE(with.longestZoneEdge, maxEdge);
		EXPECT_NEAR(with.zoneArea, shoelace(spiked), 1e-12 * shoelace(spiked));
		EXPECT_EQ(with.meshFault, "");
		EXPECT_EQ(occurrences(with.out, "between two constraint segments at (0, 0) is below minAngleDegree=20.7"), 1u) << with.out;
		EXPECT_EQ(occurrences(with.out, "WARNING"), 1u) << with.out;
	}
}

// The ring's own angles are all above the minimum: no warning.
TEST(RefineSmallInputAngles, NoWarningWithoutSmallAngles)
{
	const Refined r(refineRing(rect(0, 0, 1, 1), {}, 1e-6, 0.05));
	EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
	EXPECT_LE(r.longestZoneEdge, 0.05);
}

