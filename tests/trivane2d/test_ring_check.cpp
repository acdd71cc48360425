// The ring check of a graph where one vertex has three segments: no ring,
// in whatever order and direction the segments come, small enough for the
// scratch tables on the stack and large enough for those on the heap. The
// same graphs without the extra segment are rings. The suite also runs under
// memcheck (tests/CMakeLists.txt): no scratch entry is read before it is
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "constraint_testutil.h"

namespace {

using namespace contest;

// Corners of a convex polygon of n vertices (any two segments of its cycle
// meet only at shared ends).
std::vector<Point2> polygon(size_t n)
{
	std::vector<Point2> v;
	for(size_t i = 0; i < n; ++i)
	{
		const double a(2.0 * M_PI * double(i) / double(n));
		v.push_back(Point2(std::cos(a), std::sin(a)));
	}
	return v;
}

// Segments as pairs of the corners of an n-gon (n: a point outside it), in
// the order given; without the segment at place 'extra' they form a ring.
struct Graph
{
	std::string name;
	size_t n;
	std::vector<std::pair<size_t, size_t> > segs;
	size_t extra;
};

// The cycle 0 .. n-1 of an n-gon with one more segment a-b.
Graph cycleAnd(const char* name, size_t n, size_t a, size_t b)
{
	Graph g{name, n, {}, n};
	for(size_t i = 0; i < n; ++i) g.segs.push_back(std::make_pair(i, (i + 1) % n));
	g.segs.push_back(std::make_pair(a, b));
	return g;
}

TEST(RingCheck, VertexOfThreeSegmentsIsNoRing)
{
	const Graph graphs[] = {
		// A-B, B-C, B-D, D-A: a chain that breaks off at B.
		{"A-B, B-C, B-D, D-A", 4, {{0, 1}, {1, 2}, {1, 3}, {3, 0}}, 1},
		// A chain that closes before its last segment.
		{"A-B, B-D, D-A, B-C", 4, {{0, 1}, {1, 3}, {3, 0}, {1, 2}}, 3},
		{"B-C, A-B, B-D, D-A", 4, {{1, 2}, {0, 1}, {1, 3}, {3, 0}}, 0},
		// As many vertices as segments, one with three and one with one.
		{"square with a spike", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 4}}, 4},
		cycleAnd("square with a diagonal", 4, 0, 2),
		cycleAnd("large ring with a chord", 150, 3, 90),
		cycleAnd("large ring with a spike", 150, 7, 150),
	};
	std::mt19937 rng(7);
	for(const Graph& g: graphs)
	{
		// The corners of an n-gon, and one point n outside it.
		Tri2 tri;
		std::vector<Point2> vPts(polygon(g.n));
		vPts.push_back(Point2(3.0, 3.0));
		std::vector<Point2*> h;
		tri.insert(vPts, h);
		std::vector<Segment2> vGiven;
		for(const std::pair<size_t, size_t>& s: g.segs) vGiven.push_back(Segment2(vPts[s.first], vPts[s.second]));
		// Orders: as given, the last first, the first last, reversed,
		// shuffled; each segment either way round.
		for(int variant = 0; variant < 8; ++variant)
		{
			SCOPED_TRACE(g.name + " variant " + std::to_string(variant));
			std::vector<Segment2> vSegs(vGiven);
			if(variant == 1) std::rotate(vSegs.begin(), vSegs.end() - 1, vSegs.end());
			if(variant == 2) std::rotate(vSegs.begin(), vSegs.begin() + 1, vSegs.end());
			if(variant == 3) std::reverse(vSegs.begin(), vSegs.end());
			if(variant >= 4) std::shuffle(vSegs.begin(), vSegs.end(), rng);
			for(Segment2& s: vSegs)
			{
				if(variant > 0 && rng() % 2 == 0) s = Segment2(s.getTrg(), s.getSrc());
			}
			ConstraintGraph2* pGraph(tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false));
			ASSERT_NE(pGraph, nullptr);
			EXPECT_FALSE(pGraph->isPolygon());
			EXPECT_FALSE(pGraph->isOriented());
		}
		// Without the extra segment: a ring, as given and shuffled.
		std::vector<Segment2> vRing(vGiven);
		vRing.erase(vRing.begin() + std::ptrdiff_t(g.extra));
		for(int shuffled = 0; shuffled < 2; ++shuffled)
		{
			if(shuffled == 1) std::shuffle(vRing.begin(), vRing.end(), rng);
			ConstraintGraph2* pGraph(tri.createConstraint(vRing, CIS_IGNORE_DELAUNAY, false));
			ASSERT_NE(pGraph, nullptr);
			EXPECT_TRUE(pGraph->isPolygon()) << g.name;
		}
	}
}

} // namespace
