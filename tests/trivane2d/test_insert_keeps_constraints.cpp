// Points inserted through the facade after the constraints are in the mesh:
// no constraint edge is flipped away, a point exactly on a constraint splits
// it, and zones keep their area. Judged by exact oracles: the constrained
// Delaunay property by GMP in-circle signs, every constraint present as a
// chain of constraint edges through the vertices on it, and exact areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "Segment2.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "zone_oracle.h"

using namespace ORVEL_TRIVANE2D;
using contest::Tri2;
using dtoracle::XY;

namespace {

enum InsertForm { SINGLE, VECTOR, ARRAY };

const char* formName(InsertForm f)
{
	return f == SINGLE ? "single" : f == VECTOR ? "vector" : "array";
}

void insertAs(Tri2& tri, InsertForm form, const std::vector<XY>& vPts)
{
	if(form == SINGLE)
	{
		for(const XY& p: vPts) ASSERT_TRUE(tri.insert(Point2(p.x, p.y)) != NULL);
	}
	else if(form == VECTOR)
	{
		std::vector<Point2> v;
		for(const XY& p: vPts) v.push_back(Point2(p.x, p.y));
		std::vector<Point2*> vHandles;
		tri.insert(v, vHandles);
		for(Point2* h: vHandles) ASSERT_TRUE(h != NULL);
	}
	else
	{
		std::vector<double> xy;
		for(const XY& p: vPts)
		{
			xy.push_back(p.x);
			xy.push_back(p.y);
		}
		std::vector<Point2*> vHandles(vPts.size(), NULL);
		tri.insert(int(vPts.size()), xy.data(), vHandles.data());
		for(Point2* h: vHandles) ASSERT_TRUE(h != NULL);
	}
}

std::vector<XY> box(double lo, double hi)
{
	return {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
}

struct Scene
{
	std::vector<XY> points;                           // inserted first
	std::vector<std::pair<XY, XY> > constraints;      // then applied
	std::vector<XY> later;                            // inserted afterwards
};

void build(Tri2& tri, const Scene& s, ConstraintInsertionStrategy cis)
{
	std::vector<Point2> v;
	for(const XY& p: s.points) v.push_back(Point2(p.x, p.y));
	tri.insert(v);
	std::vector<Segment2> vSeg;
	for(const auto& c: s.constraints) vSeg.push_back(Segment2(Point2(c.first.x, c.first.y), Point2(c.second.x, c.second.y)));
	ASSERT_TRUE(tri.createConstraint(vSeg, cis, false) != NULL);
	tri.applyConstraintsAndZones();
}

void expectConstraintsKept(Tri2& tri, const Scene& s)
{
	EXPECT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
	for(const auto& c: s.constraints)
	{
		EXPECT_TRUE(zoneoracle::segmentIsConstraintChain(*tri.dt(), c.first, c.second))
			<< "(" << c.first.x << "," << c.first.y << ")-(" << c.second.x << "," << c.second.y << ")";
	}
}

const ConstraintInsertionStrategy aCis[] = {CIS_KEEP_DELAUNAY, CIS_IGNORE_DELAUNAY};
const InsertForm aForms[] = {SINGLE, VECTOR, ARRAY};

} // namespace

// Points off the constraints: every constraint edge stays an edge, the
// mesh is the constrained Delaunay one.
TEST(InsertKeepsConstraints, PointsBesideConstraintsFlipNoConstraintEdge)
{
	const std::vector<Scene> vScenes = {
		// A constraint that the four points' circles would take away.
		{box(0, 10), {{{1, 5}, {9, 5.2}}}, {{5, 5.6}, {5, 4.6}, {3, 5.3}, {7, 4.9}}},
		// A constraint on the hull; the new points lie outside it.
		{box(0, 10), {{{0, 0}, {10, 0}}, {{0, 10}, {10, 10}}}, {{5, -0.5}, {2, -0.1}, {8, 10.2}, {5, 10.01}}},
		// Points in the diametral circles of a ring's sides, inside and out.
		{box(-1, 2), {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}},
		 {{0.5, 1.1}, {1.1, 0.5}, {0.5, -0.1}, {-0.1, 0.5}, {0.5, 0.9}, {0.2, 0.05}}},
	};
	for(size_t k = 0; k < vScenes.size(); ++k)
	{
		for(ConstraintInsertionStrategy cis: aCis)
		{
			for(InsertForm form: aForms)
			{
				SCOPED_TRACE(testing::Message() << "scene " << k << " cis " << int(cis) << " " << formName(form));
				Tri2 tri;
				build(tri, vScenes[k], cis);
				expectConstraintsKept(tri, vScenes[k]);
				insertAs(tri, form, vScenes[k].later);
				expectConstraintsKept(tri, vScenes[k]);
				for(const auto& c: vScenes[k].constraints)
				{
					Point2* a(tri.insert(Point2(c.first.x, c.first.y)));
					Point2* b(tri.insert(Point2(c.second.x, c.second.y)));
					EXPECT_TRUE(tri.isConstraint(a, b));
				}
			}
		}
	}
}

// Points exactly on a constraint, in its middle or on a hull constraint,
// and grid points that land on the pieces of earlier splits within one
// bulk insertion: each splits the constraint there.
TEST(InsertKeepsConstraints, PointOnConstraintSplitsIt)
{
	Scene s;
	s.points = box(0, 10);
	s.constraints = {{{2, 5}, {8, 5}}, {{0, 0}, {10, 0}}, {{1, 1}, {9, 9}}};
	for(int i = 0; i <= 10; ++i)
	{
		for(int j = 0; j <= 10; ++j) s.later.push_back(XY{double(i), double(j)});
	}
	s.later.push_back(XY{4.5, 5});
	s.later.push_back(XY{5.25, 5.25});
	for(ConstraintInsertionStrategy cis: aCis)
	{
		for(InsertForm form: aForms)
		{
			SCOPED_TRACE(testing::Message() << "cis " << int(cis) << " " << formName(form));
			Tri2 tri;
			build(tri, s, cis);
			insertAs(tri, form, s.later);
			expectConstraintsKept(tri, s);
			Point2* a(tri.insert(Point2(2, 5)));
			Point2* m(tri.insert(Point2(4.5, 5)));
			Point2* b(tri.insert(Point2(8, 5)));
			EXPECT_FALSE(tri.isConstraint(a, b));
			EXPECT_TRUE(tri.isConstraint(m, tri.insert(Point2(4, 5))));
			EXPECT_TRUE(tri.isConstraint(m, tri.insert(Point2(5, 5))));
			// Pieces along the hull constraint, between grid neighbours.
			for(int i = 0; i < 10; ++i) EXPECT_TRUE(tri.isConstraint(tri.insert(Point2(i, 0)), tri.insert(Point2(i + 1, 0))));
			ConstraintSegment2* pFirst(tri.getConstraintSegment(tri.insert(Point2(0, 0)), tri.insert(Point2(1, 0))));
			ASSERT_TRUE(pFirst != NULL);
			EXPECT_TRUE(pFirst->isAlive());
		}
	}
}

// An inside zone keeps its triangles when points are inserted outside it
// or on its border.
TEST(InsertKeepsConstraints, ZoneKeepsItsArea)
{
	const std::vector<XY> square(zoneoracle::rect(0, 0, 1, 1));
	const std::vector<std::vector<XY> > vLater = {
		{{0.5, 1.1}, {1.1, 0.5}, {0.5, -0.1}},
		{{0.5, 1.0}, {1.0, 0.25}, {0.5, 0.0}, {0.0, 0.75}, {-0.05, 0.5}},
	};
	for(size_t k = 0; k < vLater.size(); ++k)
	{
		for(ConstraintInsertionStrategy cis: aCis)
		{
			for(InsertForm form: aForms)
			{
				SCOPED_TRACE(testing::Message() << "set " << k << " cis " << int(cis) << " " << formName(form));
				Tri2 tri;
				std::vector<Point2> v;
				for(const XY& p: box(-1, 2)) v.push_back(Point2(p.x, p.y));
				tri.insert(v);
				std::vector<Segment2> vSeg(zoneoracle::polygonSegments(square));
				ConstraintGraph2* pGraph(tri.createConstraint(vSeg, cis, false));
				ASSERT_TRUE(pGraph != NULL);
				tri.applyConstraintsAndZones();
				Zone2* pZone(tri.createZone(pGraph, ZL_INSIDE, false));
				ASSERT_TRUE(pZone != NULL);
				EXPECT_EQ(zoneoracle::exactArea(zoneoracle::trianglesOf(pZone)), 1.0);
				insertAs(tri, form, vLater[k]);
				EXPECT_EQ(zoneoracle::exactArea(zoneoracle::trianglesOf(pZone)), 1.0);
				EXPECT_EQ(zoneoracle::checkConstrainedMesh(*tri.dt()), "");
				for(size_t i = 0; i < square.size(); ++i)
				{
					EXPECT_TRUE(zoneoracle::segmentIsConstraintChain(*tri.dt(), square[i], square[(i + 1) % square.size()]));
				}
			}
		}
	}
}
