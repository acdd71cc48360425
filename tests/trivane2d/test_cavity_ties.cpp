// Forced segments whose cavity sides hold cocircular vertices: the short
// sides are filled directly, and at ties that fill must make what ear
// cutting with flips makes. Ear cutting is what a forced segment gets in an
// imported mesh (imported edges may not be Delaunay), so the same input
// imported triangle by triangle is the reference. Each mesh is also checked
// to be constrained Delaunay with exact arithmetic.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "constraint_testutil.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

struct TieCase
{
	std::string name;
	std::vector<Point2> pts;
	std::vector<std::pair<size_t, size_t> > segs; // indices into pts
};

std::vector<Segment2> segmentsOf(const TieCase& c)
{
	std::vector<Segment2> v;
	for(const auto& s: c.segs) v.push_back(Segment2(c.pts[s.first], c.pts[s.second]));
	return v;
}

// The 20 lattice points on the circle of radius 25 about the origin.
std::vector<Point2> circle25()
{
	std::vector<Point2> v;
	const int a[][2] = {{25, 0}, {24, 7}, {20, 15}, {15, 20}, {7, 24}};
	for(int sx: {1, -1})
		for(int sy: {1, -1})
			for(const auto& p: a)
			{
				for(int swap = 0; swap < 2; ++swap)
				{
					const int x(swap ? p[1] : p[0]), y(swap ? p[0] : p[1]);
					const Point2 q(sx * x, sy * y);
					bool known(false);
					for(const Point2& r: v) known = known || r == q;
					if(!known) v.push_back(q);
				}
			}
	return v;
}

std::vector<TieCase> tieCases()
{
	std::vector<TieCase> cases;
	const std::vector<Point2> circle(circle25());
	std::mt19937 rng(2026);
	for(int k = 0; k < 120; ++k)
	{
		TieCase c;
		c.name = "circle subset " + std::to_string(k);
		for(const Point2& p: circle)
			if(rng() % 4 != 0) c.pts.push_back(p);
		// Some cases get points off the circle (ties on one side only).
		if(k % 3 == 1) c.pts.push_back(Point2(int(rng() % 21) - 10, int(rng() % 21) - 10));
		if(k % 3 == 2) c.pts.push_back(Point2(30, int(rng() % 21) - 10));
		const size_t numSegs(1 + k % 2);
		for(size_t s = 0; s < numSegs; ++s)
		{
			// Chords from one common end: no crossings between them.
			const size_t a(0), b(1 + rng() % (c.pts.size() - 1));
			c.segs.push_back(std::make_pair(a, b));
		}
		cases.push_back(c);
	}
	// A vertex of degree 3 whose three triangles the segment crosses: the
	// vertex and one neighbour on one side, the other two on the other
	// side; given both ways up.
	for(int up: {1, -1})
	{
		TieCase c;
		c.name = up > 0 ? "enclosed vertex above" : "enclosed vertex below";
		c.pts = {Point2(0, 10 * up), Point2(-10, -5 * up), Point2(10, -5 * up), Point2(0, 0), Point2(-60, -2 * up), Point2(60, -2 * up)};
		c.segs = {std::make_pair(size_t(4), size_t(5))};
		cases.push_back(c);
	}
	return cases;
}

} // namespace

TEST(CavityTies, DirectFillMakesWhatEarCuttingMakes)
{
	size_t numTied(0);
	for(const TieCase& c: tieCases())
	{
		SCOPED_TRACE(c.name);
		Tri2 direct;
		direct.insert(c.pts);
		ASSERT_TRUE(direct.is2D());
		if(c.name.rfind("enclosed", 0) == 0)
		{
			const Point2* pV(NULL);
			std::vector<Point2*> vV;
			direct.getVertexPointers(vV);
			for(Point2* p: vV)
				if(p->x() == 0 && p->y() == 0) pV = p;
			ASSERT_TRUE(pV != NULL);
			std::vector<Triangle2*> vAround;
			direct.dt()->getIncidentTriangles(const_cast<Point2*>(pV), vAround);
			ASSERT_EQ(vAround.size(), 3u) << "the vertex must have degree 3";
		}
		// The reference: the same triangles imported, so that the segment
		// is inserted by ear cutting and flips.
		std::vector<Triangle2*> vT;
		direct.getTrianglePointers(vT);
		std::vector<Point2> vCorners;
		for(Triangle2* pT: vT)
			for(int i = 0; i < 3; ++i) vCorners.push_back(*pT->getCorner(i));
		Tri2 reference;
		ASSERT_TRUE(reference.importTriangles(vCorners, false, false) != NULL);
		ASSERT_EQ(dttest::meshKey(reference), dttest::meshKey(direct));

		testing::internal::CaptureStdout();
		for(Tri2* pTri: {&direct, &reference})
		{
			std::vector<Segment2> vSegs(segmentsOf(c));
			pTri->createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
			pTri->applyConstraintsAndZones();
		}
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(dttest::meshKey(direct), dttest::meshKey(reference));
		EXPECT_EQ(checkMesh(direct, false), "");
		EXPECT_EQ(piecesNotInMesh(direct), 0u);
		numTied += c.name.rfind("circle", 0) == 0;
	}
	EXPECT_GT(numTied, 100u);
}
