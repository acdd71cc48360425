// Crossings of forced constraints at every size: the crossing point is the
// correctly rounded one, never an endpoint chosen by a distance in units, so
// two crossing constraints in a tiny box both stay, and a constraint that
// passes near another one's end is not bent to it. Meshes are checked by the
// exact oracles (constraint_testutil.h, exp_oracle.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeomUtils.h"
#include "constraint_testutil.h"
#include "exp_oracle.h"
#include "seg_oracle.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

std::vector<Point2> scaled(const std::vector<Point2>& v, double s)
{
	std::vector<Point2> out;
	for(const Point2& p: v) out.push_back(Point2(p.x() * s, p.y() * s));
	return out;
}

// Forced constraints between the listed point pairs; empty text when every
// one is a chain of constraint edges and the mesh is constrained Delaunay.
std::string forcedChains(const std::vector<Point2>& vPts, const std::vector<std::pair<int, int> >& vPairs, std::string& printed)
{
	Tri2 tri;
	tri.insert(vPts);
	std::vector<Segment2> segs;
	for(const std::pair<int, int>& e: vPairs) segs.push_back(Segment2(vPts[e.first], vPts[e.second]));
	printed = testenv::captureStdout([&] {
		tri.createConstraint(segs, CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
	});
	const std::string mesh(checkMesh(tri, false));
	if(!mesh.empty()) return mesh;
	for(const Segment2& s: segs)
	{
		const std::string chain(exporacle::checkConstraintChain(*tri.dt(), XY{s.getSrc().x(), s.getSrc().y()}, XY{s.getTrg().x(), s.getTrg().y()}));
		if(!chain.empty()) return chain;
	}
	return "";
}

} // namespace

// Two segments crossing inside a box of side s, with a frame around them:
// both constraints stay whole at every size, the box below 1e-5 included.
TEST(ConstraintCrossing, CrossingInATinyBoxKeepsBothConstraints)
{
	const std::vector<Point2> vUnit = {Point2(0, 0), Point2(0.7, 0.9), Point2(0.1, 0.8), Point2(0.8, 0.05), Point2(-1, -1), Point2(2, -1), Point2(0.5, 3)};
	for(double s: {1.0, 1e-3, 1e-5, 4e-6, 1e-8, 1e-20, 1e-100, 1e100})
	{
		std::string printed;
		EXPECT_EQ(forcedChains(scaled(vUnit, s), {{0, 1}, {2, 3}}, printed), "") << "side " << s;
		EXPECT_EQ(printed, "") << "side " << s;
	}
}

// From 1e5 random points with 1e4 short random constraints in the unit
// square: a constraint passes 4e-6 beside the end of another one and was
// bent through that end.
TEST(ConstraintCrossing, ConstraintNearAnotherEndIsNotBent)
{
	const std::vector<Point2> vPts = {Point2(0.33094745480349091, 0.54054094135799091), Point2(0.32704851483707009, 0.53692601653615712),
		Point2(0.32551779500757966, 0.53524031390896698), Point2(0.32610599247846084, 0.53781354364694445),
		Point2(0.330618594928067, 0.53917916748985295), Point2(0.32573346441699935, 0.53796659392128898),
		Point2(0.32521432951481116, 0.53759725443486561), Point2(0.32658827023546344, 0.53905745866602051),
		Point2(0.32673291454295156, 0.53425909809820216), Point2(0.32935461345733336, 0.53875947183343165),
		Point2(0.33032276845566499, 0.5352146451900488), Point2(0.32768814717634254, 0.53590872990581162)};
	std::string printed;
	EXPECT_EQ(forcedChains(vPts, {{8, 9}, {10, 11}}, printed), "");
	EXPECT_EQ(printed, "");
}

// The intersection point of two crossing segments is their correctly
// rounded crossing, the same at every power-of-two size, however small the
// segments are.
TEST(ConstraintCrossing, IntersectionPointIsTheRoundedCrossingAtEverySize)
{
	const Point2 a0(0.1, 0.1), a1(0.7, 0.9), b0(0.1, 0.8), b1(0.8, 0.05);
	Point2 unit;
	ASSERT_TRUE(getIntersectionPoint(a0, a1, b0, b1, unit));
	double ex, ey;
	segoracle::lineIntersection({a0.x(), a0.y()}, {a1.x(), a1.y()}, {b0.x(), b0.y()}, {b1.x(), b1.y()}, ex, ey);
	// The oracle truncates, the crossing is rounded to nearest: one ulp.
	EXPECT_LE(std::fabs(unit.x() - ex), std::fabs(std::nextafter(ex, 1.0) - ex));
	EXPECT_LE(std::fabs(unit.y() - ey), std::fabs(std::nextafter(ey, 1.0) - ey));
	for(int k = -200; k <= 200; k += 8)
	{
		const double s(std::ldexp(1.0, k));
		Point2 out;
		ASSERT_TRUE(getIntersectionPoint(Point2(a0.x() * s, a0.y() * s), Point2(a1.x() * s, a1.y() * s), Point2(b0.x() * s, b0.y() * s),
			Point2(b1.x() * s, b1.y() * s), out)) << k;
		EXPECT_EQ(out.x(), unit.x() * s) << k;
		EXPECT_EQ(out.y(), unit.y() * s) << k;
	}
}

// Cutting reuses a corner next to a crossing by a fraction of the local
// edge lengths, not by a distance in units: a cut that passes just beside a
// corner gives the same vertices, scaled, at every power-of-two size.
TEST(ConstraintCrossing, CutNearACornerIsTheSameAtEverySize)
{
	auto cutVertices = [](double s) {
		Dt2 dt(50);
		std::vector<Point2> pts;
		for(int i = 0; i <= 4; ++i) for(int j = 0; j <= 4; ++j) pts.push_back(Point2(i * 0.5 * s, (j * 0.5 + (i % 2) * 0.01) * s));
		dt.insert(pts, NULL);
		// Passes 1e-7 beside the vertex (1, 1), 3e-5 beside (1.5, 1.5).
		std::vector<Segment2> vSeg{Segment2(Point2(0.1 * s, (0.1 + 1e-7) * s), Point2(1.9 * s, (1.9 + 1e-7) * s)),
			Segment2(Point2(0.2 * s, (0.2 + 3e-5) * s), Point2(1.8 * s, (1.8 + 3e-5) * s))};
		testing::internal::CaptureStdout();
		dt.CUTT_cutTriangles(vSeg, true);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(exporacle::checkStructure(dt), "") << s;
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		std::vector<std::pair<double, double> > v;
		for(Point2* p: vV) v.push_back(std::make_pair(p->x() / s, p->y() / s));
		std::sort(v.begin(), v.end());
		return v;
	};
	const std::vector<std::pair<double, double> > vUnit(cutVertices(1.0));
	for(int k: {-60, -20, 20, 60}) EXPECT_EQ(cutVertices(std::ldexp(1.0, k)), vUnit) << k;
}

// Segments that do not meet: nearly parallel ones (below 1 degree) fall
// back on an endpoint on the other segment, others give no point; a shared
// end is returned as itself even where the segments are collinear.
TEST(ConstraintCrossing, IntersectionPointOfSegmentsThatDoNotCross)
{
	Point2 a0(0, 0), a1(10, 0), b0(1, 0.1);
	a1.setCustomIndex(2);
	b0.setCustomIndex(8);
	Point2 out;
	const double pi(3.141592653589793);
	// 0.5 degrees, the lines cross left of both segments.
	EXPECT_TRUE(getIntersectionPoint(a0, a1, b0, Point2(9, 0.1 + 8 * std::tan(0.5 * pi / 180)), out));
	EXPECT_EQ(b0, out);
	EXPECT_EQ(8, out.getCustomIndex());
	// The same, reversed: 179.5 degrees, the new first end.
	const Point2 c0(9, 0.1 + 8 * std::tan(0.5 * pi / 180));
	EXPECT_TRUE(getIntersectionPoint(a0, a1, c0, b0, out));
	EXPECT_EQ(c0, out);
	// 1.2 and 178.8 degrees.
	EXPECT_FALSE(getIntersectionPoint(a0, a1, b0, Point2(9, 0.1 + 8 * std::tan(1.2 * pi / 180)), out));
	EXPECT_FALSE(getIntersectionPoint(a0, a1, Point2(9, 0.1 + 8 * std::tan(1.2 * pi / 180)), b0, out));
	// Collinear, end to end.
	Point2 b1(10, 0);
	b1.setCustomIndex(9);
	const std::string printed(testenv::captureStdout([&] { EXPECT_TRUE(getIntersectionPoint(a0, a1, Point2(20, 0), b1, out)); }));
	EXPECT_EQ(a1, out);
	EXPECT_EQ(2, out.getCustomIndex());
	EXPECT_EQ(printed, "");
}
