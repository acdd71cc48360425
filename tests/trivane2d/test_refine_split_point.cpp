// Split points of refinement: inside the mesh the double nearest to a point
// of the input segment (checked in exact rationals), however deep the
// piece; on the hull never inside the hull and never hiding a hull vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Dt2.h"
#include "RefineSplitPoint.h"
#include "dt_oracle.h"
#include "line_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// The other coordinate of v is the double nearest to the one that line a-b
// has at v's main coordinate; on a tie v is the even one.
bool isNearestOnLine(const Point2& a, const Point2& b, const Point2& v)
{
	return lineoracle::isNearestOnLine(a.x(), a.y(), b.x(), b.y(), v.x(), v.y(), true);
}

int orient(const Point2& a, const Point2& b, const Point2& c)
{
	return dtoracle::orient(dtoracle::XY{a.x(), a.y()}, dtoracle::XY{b.x(), b.y()}, dtoracle::XY{c.x(), c.y()});
}

} // namespace

// Chains of splits of random segments at many scales: every point is the
// nearest double to the input segment's line, lies strictly between the
// piece's ends along the main axis, and is the same, scaled, for the
// segment scaled by a power of two. Near a rounding boundary the rounding
// is settled exactly.
TEST(RefineSplitPoint, NearestPointOfTheInputSegment)
{
	std::mt19937_64 rng(11);
	std::uniform_real_distribution<double> u(-1.0, 1.0);
	size_t numPoints(0);
	for(int i = 0; i < 1500; ++i)
	{
		const int e(int(u(rng) * 40));
		const Point2 r0(std::ldexp(u(rng), e), std::ldexp(u(rng), e)), r1(std::ldexp(u(rng), e), std::ldexp(u(rng), e));
		Point2 p(r0), q(r1);
		for(int depth = 0; depth < 10; ++depth)
		{
			Point2 m;
			if(!getSegmentSplitPoint(r0, r1, p, q, m)) break;
			++numPoints;
			ASSERT_TRUE(isNearestOnLine(r0, r1, m)) << r0 << r1 << m;
			const bool bX(std::fabs(r1.x() - r0.x()) >= std::fabs(r1.y() - r0.y()));
			const double pu(bX ? p.x() : p.y()), qu(bX ? q.x() : q.y()), mu(bX ? m.x() : m.y());
			EXPECT_LT(std::min(pu, qu), mu);
			EXPECT_LT(mu, std::max(pu, qu));
			const double s(std::ldexp(1.0, 100 * (depth % 2 == 0 ? 1 : -1)));
			Point2 ms;
			ASSERT_TRUE(getSegmentSplitPoint(Point2(r0.x() * s, r0.y() * s), Point2(r1.x() * s, r1.y() * s), Point2(p.x() * s, p.y() * s),
				Point2(q.x() * s, q.y() * s), ms));
			EXPECT_EQ(ms.x(), m.x() * s);
			EXPECT_EQ(ms.y(), m.y() * s);
			if(u(rng) > 0.0) p = m;
			else q = m;
		}
	}
	EXPECT_GT(numPoints, 10000u);
}

// A piece whose ends are neighbouring doubles along its main axis cannot
// be split; one a unit apart more can, at the double between.
TEST(RefineSplitPoint, ShortestPieces)
{
	const double one(1.0), next(std::nextafter(1.0, 2.0)), next2(std::nextafter(next, 2.0));
	Point2 m;
	EXPECT_FALSE(getSegmentSplitPoint(Point2(one, 0.5), Point2(next, 0.5), Point2(one, 0.5), Point2(next, 0.5), m));
	EXPECT_FALSE(getSegmentSplitPoint(Point2(3, one), Point2(3, next), Point2(3, one), Point2(3, next), m));
	ASSERT_TRUE(getSegmentSplitPoint(Point2(one, 0.5), Point2(next2, 0.5), Point2(one, 0.5), Point2(next2, 0.5), m));
	EXPECT_EQ(m, Point2(next, 0.5));
	// A wrong input segment (far from the piece) gives way to the piece's
	// own line.
	ASSERT_TRUE(getSegmentSplitPoint(Point2(0, 5), Point2(10, 5), Point2(0, 0), Point2(4, 2), m));
	EXPECT_EQ(m, Point2(2, 1));
	// A piece with neighbouring ends along its own main axis (x) has room
	// along the other one, which a wrong input segment (along y) would use:
	// no split, in the mesh and on the hull.
	const Point2 p(1, 0.25), q(next, 0.25 + 0x1p-53);
	EXPECT_FALSE(getSegmentSplitPoint(Point2(5, 0), Point2(5, 1), p, q, m));
	std::vector<Point2> pts{p, q, Point2(0, 2)};
	Dt2 dt(10);
	dt.insert(pts, NULL);
	Point2* pP(dt.getVertexAt(p));
	Point2* pQ(dt.getVertexAt(q));
	ASSERT_TRUE(pP != nullptr && pQ != nullptr);
	Triangle2* pT(pP->getIncidentTriangle());
	ASSERT_NE(pT, nullptr);
	const int i(3 - pT->getIntraTriangleIndex(pP) - pT->getIntraTriangleIndex(pQ));
	EXPECT_FALSE(getHullSplitPoint(Point2(5, 0), Point2(5, 1), pT, i, 0.0, m));
}

// An input segment parallel to the piece is taken as its own while it runs
// within 8 units in the last place (of the largest coordinate) of the
// piece's ends, on either side; one unit further it is a wrong segment and
// the piece's own line gives the point. The same at 2^-600.
TEST(RefineSplitPoint, InputSegmentWithinEightUnitsOfThePiece)
{
	for(const double s: {1.0, 0x1p-600})
	{
		SCOPED_TRACE(s);
		const double u(0x1p-52 * s);
		const Point2 p(s, 0.75 * s), q(1.5 * s, 0.75 * s);
		struct Case
		{
			double offset; // of the input segment from the piece, in units
			double expectedY;
		};
		const Case cases[] = {{8, 0.75 * s + 8 * u}, {9, 0.75 * s}, {-8, 0.75 * s - 8 * u}, {-9, 0.75 * s}};
		for(const Case& c: cases)
		{
			SCOPED_TRACE(c.offset);
			const double y(0.75 * s + c.offset * u);
			Point2 m;
			ASSERT_TRUE(getSegmentSplitPoint(Point2(s, y), Point2(1.5 * s, y), p, q, m));
			EXPECT_EQ(m, Point2(1.25 * s, c.expectedY)) << std::hexfloat << m.y();
		}
	}
	// Ends whose sum overflows: the middle from their halves (exact), rounded
	// once.
	const Point2 a(1.5e308, 1), b(1.7e308, 1);
	Point2 m;
	ASSERT_TRUE(getSegmentSplitPoint(a, b, a, b, m));
	EXPECT_EQ(m, Point2(0.75e308 + 0.85e308, 1));
}

// The same on the hull: an input segment parallel to a hull edge, outside
// it, gives the split point on its own line within 8 units; one unit
// further the edge's own line does.
TEST(RefineSplitPoint, HullInputSegmentWithinEightUnitsOfThePiece)
{
	const double u(0x1p-52);
	const Point2 p(1, 1), q(1.5, 1);
	std::vector<Point2> pts{p, q, Point2(1.25, 2)};
	Dt2 dt(10);
	dt.insert(pts, NULL);
	Point2* pP(dt.getVertexAt(p));
	Point2* pQ(dt.getVertexAt(q));
	ASSERT_TRUE(pP != nullptr && pQ != nullptr);
	Triangle2* pT(dt.getAdjacentTriangle(pP, pQ));
	ASSERT_NE(pT, nullptr);
	const int i((pT->getIntraTriangleIndex(pP) + 2) % 3);
	ASSERT_EQ(pT->getOppositeTriangle(i), nullptr);
	struct Case
	{
		double offset; // of the input segment below the edge, in units
		double expectedY;
	};
	const Case cases[] = {{8, 1 - 8 * u}, {9, 1}};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.offset);
		const double y(1 - c.offset * u);
		Point2 m;
		ASSERT_TRUE(getHullSplitPoint(Point2(1, y), Point2(1.5, y), pT, i, 0.0, m));
		EXPECT_EQ(m, Point2(1.25, c.expectedY)) << std::hexfloat << m.y();
	}
}

// Hull edges of triangles with general slopes: the split point is never
// strictly inside the triangle, the third corner still sees both ends as
// hull corners, and the point lies near the middle, off the edge by no more
// than the bend that later splits down to the floor length need (2^17
// units in the last place at most). Along an axis it lies on the edge.
TEST(RefineSplitPoint, HullSplitKeepsTheHull)
{
	std::mt19937 rng(23);
	std::uniform_real_distribution<double> u(-100.0, 100.0);
	int tested(0);
	while(tested < 200)
	{
		std::vector<Point2> pts{Point2(u(rng), u(rng)), Point2(u(rng), u(rng)), Point2(u(rng), u(rng))};
		if(tested % 4 == 0) pts[1] = Point2(pts[1].x(), pts[0].y());
		if(orient(pts[0], pts[1], pts[2]) == 0) continue;
		Dt2 dt(10);
		dt.insert(pts, NULL);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		ASSERT_EQ(vT.size(), 1u);
		Triangle2* pT(vT[0]);
		for(int i = 0; i < 3; ++i)
		{
			const Point2& p(*pT->getCorner((i + 1) % 3));
			const Point2& q(*pT->getCorner((i + 2) % 3));
			const Point2& r(*pT->getCorner(i));
			const double len(std::hypot(q.x() - p.x(), q.y() - p.y()));
			for(double floorLength: {len / 4, len / 64, 0.0})
			{
				Point2 s;
				ASSERT_TRUE(getHullSplitPoint(p, q, pT, i, floorLength, s));
				EXPECT_LE(orient(p, q, s), 0) << p << q << s;
				EXPECT_GE(orient(r, p, s), 0);
				EXPECT_GE(orient(s, q, r), 0);
				const double M(std::max(std::max(std::fabs(p.x()), std::fabs(p.y())), std::max(std::fabs(q.x()), std::fabs(q.y()))));
				const double ulp(std::ldexp(1.0, std::ilogb(M) - 52));
				const double dist(std::fabs((q.x() - p.x()) * (s.y() - p.y()) - (q.y() - p.y()) * (s.x() - p.x())) / len);
				const double ratio(floorLength > 0.0 ? std::max(1.0, len / floorLength) : 1.0);
				EXPECT_LE(dist, 4.0 * ulp * std::min(131072.0, ratio * ratio)) << p << q << s;
				EXPECT_LT(std::hypot(s.x() - (p.x() + q.x()) / 2, s.y() - (p.y() + q.y()) / 2), 0.01 * len);
				if(p.y() == q.y())
				{
					EXPECT_EQ(s.y(), p.y());
				}
			}
		}
		++tested;
	}
}

// A hull edge between hull edges that turn by almost nothing: the split
// point may go outside only as far as the lines of the neighbouring hull
// edges allow, or a neighbour would leave the hull. The neighbours are
// found by rotating around the edge's ends through the mesh.
TEST(RefineSplitPoint, HullSplitStaysInsideTheNeighboursWedge)
{
	const double tiny(std::ldexp(1.0, -40));
	const Point2 z(-1, tiny), p(0, 0), q(1, 0), w(2, tiny);
	std::vector<Point2> pts{z, p, q, w, Point2(-1, 1), Point2(2, 1), Point2(0.5, 0.5), Point2(0.2, 0.9)};
	Dt2 dt(10);
	dt.insert(pts, NULL);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	size_t numHullEdges(0);
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			if(pT->getOppositeTriangle(i) != NULL) continue;
			const Point2& a(*pT->getCorner((i + 1) % 3));
			const Point2& b(*pT->getCorner((i + 2) % 3));
			// Hull order: ... z, p, q, w ...; the edge's neighbours on the hull.
			std::vector<Point2> hull{Point2(-1, 1), z, p, q, w, Point2(2, 1)};
			size_t k(0);
			while(k < hull.size() && !(hull[k] == a)) ++k;
			ASSERT_LT(k, hull.size());
			ASSERT_TRUE(hull[(k + 1) % hull.size()] == b);
			const Point2& before(hull[(k + hull.size() - 1) % hull.size()]);
			const Point2& after(hull[(k + 2) % hull.size()]);
			for(double floorLength: {1e-3, 0.1})
			{
				Point2 s;
				ASSERT_TRUE(getHullSplitPoint(a, b, pT, i, floorLength, s)) << a << b;
				EXPECT_LE(orient(a, b, s), 0) << a << b << s;
				EXPECT_GE(orient(before, a, s), 0) << a << b << s;
				EXPECT_GE(orient(s, b, after), 0) << a << b << s;
			}
			++numHullEdges;
		}
	}
	EXPECT_EQ(numHullEdges, 6u);
}
