// End points of new constraints that are no vertices yet go into a mesh
// whose constraints are in already: no constraint edge is flipped away, so
// the mesh stays constrained Delaunay before the new constraints are
// applied, and every applied constraint stays a chain. Judged by exact GMP
// in-circle signs.
#include <gtest/gtest.h>

#include <vector>

#include "Segment2.h"
#include "constraint_testutil.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using contest::Tri2;

namespace {

struct Scene
{
	const char* name;
	std::vector<Segment2> applied;  // forced and applied first
	std::vector<Segment2> later;    // then created, not applied
};

// Segments from c to each of the ends.
std::vector<Segment2> fan(const Point2& c, const std::vector<Point2>& vEnds)
{
	std::vector<Segment2> v;
	for(const Point2& q: vEnds) v.push_back(Segment2(c, q));
	return v;
}

std::vector<Scene> scenes()
{
	const Point2 c(8.96875, -8.0);
	// Two mirrored fans, 2^-k rad apart, whose tips lie within the
	// circles of the edges that a point beside them would flip.
	const std::vector<Point2> vTips = {
		Point2(0x1.4d108d4028af2p+3, -0x1.41682310af62dp+3), Point2(0x1.4d108d4028b75p+3, -0x1.41682310af5dp+3),
		Point2(0x1.4d108d4028bf8p+3, -0x1.41682310af574p+3), Point2(0x1.4d108d4028c7bp+3, -0x1.41682310af518p+3),
		Point2(0x1.4d108d4028cfep+3, -0x1.41682310af4bcp+3), Point2(0x1.4d108d4028d8p+3, -0x1.41682310af46p+3),
		Point2(0x1.e1dee57faea1cp+2, -0x1.7d2fb9dea13a6p+2), Point2(0x1.e1dee57fae916p+2, -0x1.7d2fb9dea146p+2),
		Point2(0x1.e1dee57fae81p+2, -0x1.7d2fb9dea1518p+2), Point2(0x1.e1dee57fae70ap+2, -0x1.7d2fb9dea15dp+2),
		Point2(0x1.e1dee57fae604p+2, -0x1.7d2fb9dea1688p+2), Point2(0x1.e1dee57fae5p+2, -0x1.7d2fb9dea174p+2)};
	return {
		// The new end point lies in the diametral circle of the constraint.
		{"point by a constraint", {Segment2(Point2(0, 0), Point2(10, 0)), Segment2(Point2(0, 0), Point2(5, 10)), Segment2(Point2(10, 0), Point2(5, 10)), Segment2(Point2(1, 0.5), Point2(9, 0.6))},
		 {Segment2(Point2(5, 0.9), Point2(5, 3))}},
		{"point beside a fan", fan(c, vTips), {Segment2(Point2(8, -8), Point2(8, -8)), Segment2(Point2(8, -8), Point2(8.5, -8.25))}},
	};
}

void expectChains(Tri2& tri, const std::vector<Segment2>& vSegments)
{
	for(const Segment2& seg: vSegments)
	{
		const dtoracle::XY a{seg.getSrc().x(), seg.getSrc().y()}, b{seg.getTrg().x(), seg.getTrg().y()};
		EXPECT_TRUE(zoneoracle::segmentIsConstraintChain(*tri.dt(), a, b)) << a.x << "," << a.y << " - " << b.x << "," << b.y;
	}
}

} // namespace

TEST(ConstraintEndsKeepConstraints, MeshStaysConstrainedDelaunay)
{
	for(const Scene& s: scenes())
	{
		for(bool bOriented: {false, true})
		{
			SCOPED_TRACE(testing::Message() << s.name << (bOriented ? ", oriented" : ""));
			Tri2 tri;
			std::vector<Segment2> vApplied(s.applied);
			ASSERT_TRUE(tri.createConstraint(vApplied, CIS_IGNORE_DELAUNAY, false) != NULL);
			tri.applyConstraintsAndZones();
			ASSERT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
			std::vector<Segment2> vLater(s.later);
			tri.createConstraint(vLater, CIS_IGNORE_DELAUNAY, bOriented);
			EXPECT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
			expectChains(tri, s.applied);
			tri.applyConstraintsAndZones();
			EXPECT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
			expectChains(tri, s.applied);
		}
	}
}
