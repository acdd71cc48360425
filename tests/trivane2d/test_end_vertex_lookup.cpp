// Constraint end points given by coordinates find their vertices on a
// small mesh, where the target is first looked for among the source's
// neighbours: targets next to the source, targets behind a vertex with more
// neighbours than the guess walks around, targets far away, and end points
// that are no vertex yet. Each constraint must end up on the vertices at
// its coordinates, checked against the handles the insertion gave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "constraint_testutil.h"

namespace {

using namespace contest;

TEST(EndVertexLookup, ConstraintsLandOnTheVerticesAtTheirCoordinates)
{
	// A hub with 40 spokes (its fan is longer than the guess walks), a ring
	// through the spokes' ends, and random points around.
	Tri2 tri;
	std::vector<Point2> vIn(1, Point2(0.5, 0.5));
	const int NUM_SPOKES(40);
	for(int k = 0; k < NUM_SPOKES; ++k)
	{
		const double a(2.0 * M_PI * k / NUM_SPOKES);
		vIn.push_back(Point2(0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a)));
	}
	std::mt19937 rng(7);
	std::uniform_real_distribution<double> coord(0.0, 1.0);
	for(int k = 0; k < 60; ++k)
	{
		const Point2 p(coord(rng), coord(rng));
		if(std::hypot(p.x() - 0.5, p.y() - 0.5) > 0.3) vIn.push_back(p);
	}
	std::vector<Point2*> h;
	tri.insert(vIn, h);
	ASSERT_EQ(h.size(), vIn.size());

	std::vector<std::pair<size_t, size_t> > vPairs;
	// Every spoke, from the hub and towards it, in a scrambled order.
	for(int k = 0; k < NUM_SPOKES; ++k)
	{
		const size_t spoke(1 + size_t(k * 17) % NUM_SPOKES);
		if(k % 2 == 0) vPairs.push_back(std::make_pair(size_t(0), spoke));
		else vPairs.push_back(std::make_pair(spoke, size_t(0)));
	}
	// The ring of spoke ends as a chain: each target is the last target's
	// neighbour.
	for(int k = 0; k < NUM_SPOKES; ++k) vPairs.push_back(std::make_pair(size_t(1 + k), size_t(1 + (k + 1) % NUM_SPOKES)));
	std::vector<Segment2> vSegs;
	for(const std::pair<size_t, size_t>& pr: vPairs) vSegs.push_back(Segment2(vIn[pr.first], vIn[pr.second]));
	// The random points outside the ring as a chain by angle around the
	// hub: a target is mostly no neighbour of its source there. Only the
	// links that pass outside the ring, so that nothing crosses.
	std::vector<size_t> vOuter;
	for(size_t k = 1 + NUM_SPOKES; k < vIn.size(); ++k) vOuter.push_back(k);
	auto angle = [&](size_t k) { return std::atan2(vIn[k].y() - 0.5, vIn[k].x() - 0.5); };
	std::sort(vOuter.begin(), vOuter.end(), [&](size_t a, size_t b) { return angle(a) < angle(b); });
	for(size_t k = 0; k < vOuter.size(); ++k)
	{
		const Point2& p(vIn[vOuter[k]]);
		const Point2& q(vIn[vOuter[(k + 1) % vOuter.size()]]);
		bool bOutside(true);
		for(int s = 0; s <= 64; ++s)
		{
			const double t(s / 64.0);
			if(std::hypot(p.x() + t * (q.x() - p.x()) - 0.5, p.y() + t * (q.y() - p.y()) - 0.5) < 0.27) bOutside = false;
		}
		if(bOutside) vSegs.push_back(Segment2(p, q));
	}
	ASSERT_NE(tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false), nullptr);
	// End points that are no vertex yet go to a batch insertion; on their
	// own, so that the lookups above are not redone by the batch.
	std::vector<Segment2> vNew(1, Segment2(Point2(0.02, 0.98), Point2(0.03, 0.97)));
	ASSERT_NE(tri.createConstraint(vNew, CIS_IGNORE_DELAUNAY, false), nullptr);
	vSegs.push_back(vNew[0]);
	tri.applyConstraintsAndZones();
	EXPECT_EQ(checkMesh(tri, false), "");
	for(size_t i = 0; i < vPairs.size(); ++i)
	{
		SCOPED_TRACE("pair " + std::to_string(vPairs[i].first) + " " + std::to_string(vPairs[i].second));
		EXPECT_TRUE(tri.isConstraint(h[vPairs[i].first], h[vPairs[i].second]));
	}
	// Every given segment is a chain of constraint edges between the
	// vertices at its coordinates (found by a scan of all vertices), the
	// new end points included.
	std::vector<Point2*> vAll;
	tri.getVertexPointers(vAll);
	auto vertexAt = [&vAll](const Point2& p) -> Point2* {
		for(Point2* v: vAll)
		{
			if(v->x() == p.x() && v->y() == p.y()) return v;
		}
		return NULL;
	};
	Adjacency adj(adjacency(tri));
	for(const Segment2& s: vSegs)
	{
		Point2* a(vertexAt(s.getSrc()));
		Point2* b(vertexAt(s.getTrg()));
		ASSERT_TRUE(a != NULL && b != NULL);
		EXPECT_TRUE(chainPresent(tri, adj, a, b, 0.0));
	}
	EXPECT_EQ(tri.numberOfPoints(), vIn.size() + 2);
}

} // namespace
