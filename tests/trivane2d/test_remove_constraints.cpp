// Vertex removal next to constraints: a vertex that ends a constraint
// segment (an endpoint, or a vertex where a segment was split) is refused
// with a message and the mesh, the constraints and the zones stay as they
// were; any other vertex goes and leaves the constrained Delaunay mesh of
// the rest. Judged by exact oracles: GMP in-circle signs on every edge that
// is no constraint, constraints as chains of constraint edges, exact zone
// areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Segment2.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "dt_testutil.h"
#include "test_env.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using contest::Tri2;
using dtoracle::XY;
using testenv::captureStdout;

namespace {

const ConstraintInsertionStrategy aCis[] = {CIS_KEEP_DELAUNAY, CIS_IGNORE_DELAUNAY};

struct Square
{
	Tri2 tri;
	ConstraintGraph2* pGraph = NULL;
	Zone2* pZone = NULL;
};

// The constrained square 0..10 inside the box -1..11, with its inside zone.
void makeSquare(Square& s, ConstraintInsertionStrategy cis, bool bApply = true)
{
	std::vector<Point2> v = {Point2(-1, -1), Point2(11, -1), Point2(11, 11), Point2(-1, 11), Point2(3, 4), Point2(7, 2)};
	s.tri.insert(v);
	std::vector<Segment2> vSeg(zoneoracle::polygonSegments(zoneoracle::rect(0, 0, 10, 10)));
	s.pGraph = s.tri.createConstraint(vSeg, cis, false);
	ASSERT_TRUE(s.pGraph != NULL);
	if(bApply) s.tri.applyConstraintsAndZones();
}

} // namespace

// Corners of the square, a vertex where a side was split, and the corner of
// a constraint that is not applied yet: each removal is refused with the
// warning and changes nothing.
TEST(RemoveConstraintVertex, IsRefusedAndChangesNothing)
{
	struct Case
	{
		const char* name;
		XY vertex;
		bool bApply;
	};
	const std::vector<Case> vCases = {
		{"corner", {0, 0}, true},
		{"other corner", {10, 10}, true},
		{"split vertex", {5, 0}, true},
		{"corner before apply", {0, 0}, false},
	};
	for(const Case& c: vCases)
	{
		for(ConstraintInsertionStrategy cis: aCis)
		{
			SCOPED_TRACE(testing::Message() << c.name << " cis " << int(cis));
			Square s;
			makeSquare(s, cis, c.bApply);
			// A vertex on a side splits it (on its own insertion, or when the
			// pending constraint is applied).
			s.tri.insert(Point2(5, 0));
			Point2* pVtx(s.tri.insert(Point2(c.vertex.x, c.vertex.y)));
			const std::set<std::vector<double> > before(dttest::meshKey(s.tri));
			const size_t numPoints(s.tri.numberOfPoints());
			const std::string out(captureStdout([&]() { s.tri.remove(pVtx); }));
			EXPECT_NE(out.find("Dt2::remove()"), std::string::npos) << out;
			EXPECT_NE(out.find("constraint"), std::string::npos) << out;
			EXPECT_EQ(dttest::meshKey(s.tri), before);
			EXPECT_EQ(s.tri.numberOfPoints(), numPoints);
			EXPECT_TRUE(pVtx->getIncidentTriangle() != NULL);
			// Applying now (when pending) and refining find the square intact.
			s.tri.applyConstraintsAndZones();
			s.pZone = s.tri.createZone(s.pGraph, ZL_INSIDE, false);
			ASSERT_TRUE(s.pZone != NULL);
			EXPECT_EQ(zoneoracle::exactArea(zoneoracle::trianglesOf(s.pZone)), 100.0);
			const std::vector<XY> square(zoneoracle::rect(0, 0, 10, 10));
			for(size_t i = 0; i < square.size(); ++i)
			{
				EXPECT_TRUE(zoneoracle::segmentIsConstraintChain(*s.tri.dt(), square[i], square[(i + 1) % square.size()]));
			}
			EXPECT_EQ(zoneoracle::checkConstrainedMesh(*s.tri.dt()), "");
			const std::string refineOut(captureStdout([&]() { s.tri.refine(s.pZone, 20.0, 0.1, 5.0, true); }));
			EXPECT_EQ(refineOut.find("segment skipped"), std::string::npos) << refineOut;
			EXPECT_EQ(zoneoracle::exactArea(zoneoracle::trianglesOf(s.pZone)), 100.0);
			EXPECT_EQ(zoneoracle::checkConstrainedMesh(*s.tri.dt()), "");
		}
	}
}

// A vertex that lies inside a side of a square not applied yet would become
// a joint of that side: refused, as it is once applied. A vertex beside the
// side, or on its line beyond it, goes.
TEST(RemoveConstraintVertex, VertexInsidePendingSegmentIsRefused)
{
	for(ConstraintInsertionStrategy cis: aCis)
	{
		SCOPED_TRACE(testing::Message() << "cis " << int(cis));
		Tri2 tri;
		std::vector<Point2> v = {Point2(-1, -1), Point2(11, -1), Point2(11, 11), Point2(-1, 11), Point2(5, 0), Point2(5, 1e-9), Point2(10, -0.5)};
		std::vector<Point2*> vH;
		tri.insert(v, vH);
		std::vector<Segment2> vSeg(zoneoracle::polygonSegments(zoneoracle::rect(0, 0, 10, 10)));
		ASSERT_TRUE(tri.createConstraint(vSeg, cis, false) != NULL);
		const std::string out(captureStdout([&]() { tri.remove(vH[4]); }));
		EXPECT_NE(out.find("constraint"), std::string::npos) << out;
		EXPECT_TRUE(vH[4]->getIncidentTriangle() != NULL);
		captureStdout([&]() {
			tri.remove(vH[5]);
			tri.remove(vH[6]);
		});
		EXPECT_EQ(tri.numberOfPoints(), 9u);
		captureStdout([&]() { tri.applyConstraintsAndZones(); });
		EXPECT_TRUE(zoneoracle::segmentIsConstraintChain(*tri.dt(), XY{0, 0}, XY{10, 0}));
		EXPECT_TRUE(tri.isConstraint(tri.dt()->getVertexAt(Point2(0, 0)), vH[4]));
		EXPECT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
	}
}

// Every vertex that ends no constraint is removed, one after the other in
// random order, from a mesh with crossing constraints of either strategy
// (the forced ones leave non-Delaunay constraint edges behind): after each
// removal the mesh is the constrained Delaunay mesh of the rest, every
// constraint is still its chain of edges, and the zone keeps its area.
TEST(RemoveConstraintVertex, OtherVerticesLeaveConstrainedDelaunayMesh)
{
	for(ConstraintInsertionStrategy cis: aCis)
	{
		for(unsigned seed = 1; seed <= 3; ++seed)
		{
			SCOPED_TRACE(testing::Message() << "cis " << int(cis) << " seed " << seed);
			Tri2 tri;
			std::mt19937 rng(seed);
			std::uniform_real_distribution<double> u(-1.0, 11.0);
			std::vector<Point2> v = {Point2(-1, -1), Point2(11, -1), Point2(11, 11), Point2(-1, 11)};
			for(int i = 0; i < 120; ++i)
			{
				const double x(u(rng));
				v.push_back(Point2(x, u(rng)));
			}
			tri.insert(v);
			// A ring with thin wedges beside its sides, and a long segment
			// that crosses it and the hull box's width.
			const std::vector<XY> ring = {{0, 0}, {10, 0.5}, {9.5, 10}, {0.5, 9}};
			std::vector<Segment2> vRing(zoneoracle::polygonSegments(ring));
			ConstraintGraph2* pRing(tri.createConstraint(vRing, cis, false));
			ASSERT_TRUE(pRing != NULL);
			std::vector<Segment2> vCross = {Segment2(Point2(-1, 4.3), Point2(11, 6.1))};
			ASSERT_TRUE(tri.createConstraint(vCross, cis, false) != NULL);
			tri.applyConstraintsAndZones();
			Zone2* pZone(tri.createZone(pRing, ZL_INSIDE, false));
			ASSERT_TRUE(pZone != NULL);
			// The ring's area, up to the rounding of the crossing vertices
			// on its sides; the removals below leave it as it is.
			const double area(zoneoracle::exactArea(zoneoracle::trianglesOf(pZone)));
			ASSERT_NEAR(area, zoneoracle::shoelace(ring), 1e-12 * area);
			ASSERT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");

			std::vector<Point2*> vVtx;
			tri.getVertexPointers(vVtx);
			std::shuffle(vVtx.begin(), vVtx.end(), rng);
			std::vector<Point2*> vNeighbours;
			size_t numRemoved(0), numRefused(0);
			for(Point2* p: vVtx)
			{
				// Whether p ends a constraint, from its mesh edges.
				bool bEnds(false);
				std::vector<Triangle2*> vFan;
				tri.getIncidentTriangles(p, vFan);
				for(Triangle2* t: vFan)
				{
					for(int i = 0; i < 3; ++i) bEnds = bEnds || (t->getCorner(i) != p && tri.isConstraint(p, t->getCorner(i)));
				}
				const size_t numBefore(tri.numberOfPoints());
				const std::string out(captureStdout([&]() { tri.remove(p); }));
				if(bEnds)
				{
					++numRefused;
					EXPECT_EQ(tri.numberOfPoints(), numBefore);
					EXPECT_NE(out.find("constraint"), std::string::npos);
					continue;
				}
				++numRemoved;
				EXPECT_EQ(out, "");
				ASSERT_EQ(tri.numberOfPoints(), numBefore - 1);
				const std::string check(zoneoracle::checkConstrainedMesh(*tri.dt()));
				ASSERT_EQ(check, "") << "after removing (" << p->x() << ", " << p->y() << ")";
			}
			EXPECT_GT(numRemoved, 100u);
			EXPECT_GT(numRefused, 4u);
			// Crossings are rounded to doubles: the chains run within a
			// few units in the last place of the segments.
			const double tol(1e-12);
			for(size_t i = 0; i < ring.size(); ++i)
			{
				const XY& a(ring[i]);
				const XY& b(ring[(i + 1) % ring.size()]);
				EXPECT_TRUE(contest::chainPresent(tri, tri.insert(Point2(a.x, a.y)), tri.insert(Point2(b.x, b.y)), tol));
			}
			EXPECT_TRUE(contest::chainPresent(tri, tri.insert(Point2(-1, 4.3)), tri.insert(Point2(11, 6.1)), tol));
			EXPECT_EQ(zoneoracle::exactArea(zoneoracle::trianglesOf(pZone)), area);
			EXPECT_EQ(contest::checkMesh(tri, false), "");
		}
	}
}
