// Two forced segments cross where the doubles are coarse (integers near
// 6.8e15, and the same integers as subnormals), so that the rounded crossing
// lies outside the two triangles at the crossed edge: nearly parallel
// segments whose ends lie beyond each other's ends, a crossing beside a
// sliver along the crossed edge, at an apex of the crossed edge's triangles,
// and with no vertex near. Each segment stays a chain that runs forward
// along it within rounding, and a vertex is added only where none lies
// within rounding of both. Judged by exact GMP projections onto
// the segments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "near_collinear_util.h"

using namespace ORVEL_TRIVANE2D;
using namespace nearcol;

namespace {

struct Scene
{
	const char* name;
	std::vector<Point2> points;  // inserted first
	Segment2 crossed;            // forced and applied next
	Segment2 crossing;           // then forced across it
	unsigned numVertices;        // the points, the ends, and a crossing vertex where none lies within rounding
};

} // namespace

TEST(CrossingOutOfTriangles, ChainsRunForward)
{
	const std::vector<Scene> vScenes = {
		// An end of the second segment lies within rounding of the first.
		{"nearly parallel", {}, Segment2(Point2(-512275, 402831), Point2(281917, -39809)), Segment2(Point2(-473376, 381151), Point2(236535, -14516)), 4},
		{"beside a sliver", {Point2(-116047, 75021), Point2(-183727, 54247)}, Segment2(Point2(-158659, 19421), Point2(-113207, 78727)),
		 Segment2(Point2(-370080, -46944), Point2(163328, 127488)), 7},
		// The apex of the crossed edge's triangle lies within rounding of
		// both segments.
		{"at an apex", {Point2(-150139, 151)}, Segment2(Point2(-730364, -470), Point2(976179, 1356)), Segment2(Point2(-561955, -783), Point2(623831, 1906)), 5},
		// No vertex lies within rounding of both: the crossing is a vertex
		// of its own.
		{"no vertex near", {Point2(579280, -2091)}, Segment2(Point2(-611714, -1036), Point2(734042, -2228)), Segment2(Point2(-816700, -1947), Point2(712828, -852)), 6},
	};
	struct Frame
	{
		double offset;
		int k;
	};
	for(const Scene& s: vScenes)
	{
		for(const Frame& f: {Frame{std::ldexp(3.0, 51), 0}, Frame{0.0, -1074}})
		{
			SCOPED_TRACE(testing::Message() << s.name << ", offset " << f.offset << ", 2^" << f.k);
			auto place = [&f](const Point2& p) { return Point2(std::ldexp(p.x() + f.offset, f.k), std::ldexp(p.y() + f.offset, f.k)); };
			Tri2 tri;
			std::vector<Point2> vPoints;
			for(const Point2& p: s.points) vPoints.push_back(place(p));
			tri.insert(vPoints);
			std::vector<Segment2> vFirst = {Segment2(place(s.crossed.getSrc()), place(s.crossed.getTrg()))};
			ASSERT_TRUE(tri.createConstraint(vFirst, CIS_IGNORE_DELAUNAY, false) != NULL);
			tri.applyConstraintsAndZones();
			std::vector<Segment2> vSecond = {Segment2(place(s.crossing.getSrc()), place(s.crossing.getTrg()))};
			ASSERT_TRUE(tri.createConstraint(vSecond, CIS_IGNORE_DELAUNAY, false) != NULL);
			tri.applyConstraintsAndZones();
			EXPECT_EQ(tri.numberOfPoints(), s.numVertices);
			contest::Adjacency adj(contest::adjacency(tri));
			for(const Segment2& seg: {vFirst[0], vSecond[0]})
			{
				Point2* a(tri.insert(seg.getSrc()));
				Point2* b(tri.insert(seg.getTrg()));
				EXPECT_TRUE(exactChain(tri, adj, a, b, 1.0)) << seg.getSrc().x() << "," << seg.getSrc().y();
			}
		}
	}
}
