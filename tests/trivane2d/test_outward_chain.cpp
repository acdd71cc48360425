// Split points of segments on the convex hull: rounded points of the
// segment (exact rationals decide), on it or outside, in convex position
// with its ends, so that refinement keeps both the segments' lines and the
// hull; and a triangle at map coordinates refined with its sides so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OutwardChain.h"
#include "dt_oracle.h"
#include "line_oracle.h"
#include "ring_scene.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;

namespace {

int orient(const Point2& a, const Point2& b, const Point2& c)
{
	return dtoracle::orient(XY{a.x(), a.y()}, XY{b.x(), b.y()}, XY{c.x(), c.y()});
}

bool alongX(const Point2& a, const Point2& b)
{
	return std::fabs(b.x() - a.x()) >= std::fabs(b.y() - a.y());
}

double mainOf(const Point2& p, bool bX)
{
	return bX ? p.x() : p.y();
}

// m lies within a few spacings of the doubles of a and b (the finer), or
// two of the coarsest doubles between them, from line a-b along the other
// axis.
bool isNearLine(const Point2& a, const Point2& b, const Point2& m, bool bX)
{
	const long double au(mainOf(a, bX)), bu(mainOf(b, bX)), mu(mainOf(m, bX));
	const long double av(bX ? a.y() : a.x()), bv(bX ? b.y() : b.x()), mv(bX ? m.y() : m.x());
	const long double line(av + (mu - au) * (bv - av) / (bu - au));
	auto spacing = [](long double x) { return x == 0 ? HUGE_VALL : std::ldexp(1.0L, std::ilogb(double(x)) - 52); };
	const long double coarse(spacing(std::max(std::fabs(av), std::fabs(bv))));
	return std::fabs(mv - line) <= std::max((OutwardChain::FEW_SPACINGS + 0.5) * std::min(spacing(av), spacing(bv)), 2 * coarse);
}

// m, the chain's point between p and q: strictly between them along the
// main axis, the nearest double to the segment's line at its main
// coordinate (within the stated spacings where the chain is not rounded),
// on the line or on the outward side. Returns the problem.
std::string checkPoint(const Point2& a, const Point2& b, bool bOutwardLeft, bool bRounded, const Point2& p, const Point2& q, const Point2& m)
{
	const bool bX(alongX(a, b));
	const double lo(std::min(mainOf(p, bX), mainOf(q, bX)));
	const double hi(std::max(mainOf(p, bX), mainOf(q, bX)));
	if(!(lo < mainOf(m, bX) && mainOf(m, bX) < hi)) return "a point outside its piece";
	if(bRounded ? !lineoracle::isNearestOnLine(a.x(), a.y(), b.x(), b.y(), m.x(), m.y(), false) : !isNearLine(a, b, m, bX))
	{
		return "a point off the line";
	}
	if(orient(a, b, m) == (bOutwardLeft ? -1 : 1)) return "a point on the inner side";
	return "";
}

// Splits a-b in halves through the chain, depth levels deep, and checks
// every point: strictly between its piece's ends, the nearest double to the
// segment's line at its main coordinate, on the line or on the outward
// side, and all of them with a and b in convex position. Returns the
// problems; numPoints counts the points and numUnsplit the pieces longer
// than minPiece of the segment's length that got none.
std::string checkChain(const Point2& a, const Point2& b, bool bOutwardLeft, int depth, double minPiece, size_t& numPoints, size_t& numUnsplit)
{
	const OutwardChain chain(a, b, bOutwardLeft);
	if(!chain.isValid()) return "no chain";
	const bool bX(alongX(a, b));
	const double length(std::fabs(mainOf(b, bX) - mainOf(a, bX)));
	std::vector<Point2> vChain{a, b};
	std::vector<std::pair<Point2, Point2> > vPieces{std::make_pair(a, b)};
	numPoints = numUnsplit = 0;
	for(int level = 0; level < depth; ++level)
	{
		std::vector<std::pair<Point2, Point2> > vNext;
		for(const std::pair<Point2, Point2>& piece: vPieces)
		{
			Point2 m;
			if(!chain.getPointBetween(piece.first, piece.second, m))
			{
				if(std::fabs(mainOf(piece.second, bX) - mainOf(piece.first, bX)) > minPiece * length) ++numUnsplit;
				continue;
			}
			const std::string problem(checkPoint(a, b, bOutwardLeft, chain.isRounded(), piece.first, piece.second, m));
			if(!problem.empty()) return problem;
			vChain.push_back(m);
			vNext.push_back(std::make_pair(piece.first, m));
			vNext.push_back(std::make_pair(m, piece.second));
		}
		vPieces.swap(vNext);
	}
	numPoints = vChain.size() - 2;
	// Convex position: walked from a to b, the chain never turns towards
	// the inner side.
	const bool bIncreasing(mainOf(b, bX) > mainOf(a, bX));
	std::sort(vChain.begin(), vChain.end(), [&](const Point2& p, const Point2& q) {
		return bIncreasing ? mainOf(p, bX) < mainOf(q, bX) : mainOf(p, bX) > mainOf(q, bX);
	});
	for(size_t i = 2; i < vChain.size(); ++i)
	{
		if(orient(vChain[i - 2], vChain[i - 1], vChain[i]) == (bOutwardLeft ? 1 : -1)) return "the chain turns inwards";
	}
	return "";
}

} // namespace

// Segments of many slopes and places: the chain holds only rounded points
// in convex position, and it is fine enough that pieces down to 2^-12 of
// the segment split. Across powers of two the end with the larger
// coordinates starts the run.
TEST(OutwardChain, RoundedPointsInConvexPosition)
{
	struct Case { const char* what; double x0, y0, dx, dy; };
	const Case table[] = {
		{"unit square", 0.5, 0.5, 0.49, 0.49},
		{"map coordinates", -74.0, 41.3, 0.06, 0.06},
		{"metres of a part", 0.00100, 0.00110, 0.00002, 0.00002},
		{"far away", 3.0e6, 1.7e6, 1e4, 1e4},
		{"across powers of two", 0.01, 0.02, 0.98, 0.97},
	};
	std::mt19937_64 rng(5);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(const Case& c: table)
	{
		for(int i = 0; i < 20; ++i)
		{
			double x0(c.x0 + c.dx * u(rng)), y0(c.y0 + c.dy * u(rng)), x1(c.x0 + c.dx * u(rng)), y1(c.y0 + c.dy * u(rng));
			// One end with both coordinates the larger ones in magnitude.
			if(std::fabs(x0) > std::fabs(x1)) std::swap(x0, x1);
			if(std::fabs(y0) > std::fabs(y1)) std::swap(y0, y1);
			const Point2 a(x0, y0), b(x1, y1);
			if(a == b) continue;
			const bool bLeft(i % 2 == 0);
			size_t numPoints(0), numUnsplit(0);
			EXPECT_EQ(checkChain(a, b, bLeft, 12, std::ldexp(1.0, -12), numPoints, numUnsplit), "") << c.what << " " << a << b;
			EXPECT_EQ(numUnsplit, 0u) << c.what << " " << a << b;
			EXPECT_GE(numPoints, 2000u) << c.what << " " << a << b;
			EXPECT_TRUE(OutwardChain(a, b, bLeft).isRounded()) << c.what << " " << a << b;
		}
	}
	// Slopes that doubles meet exactly: along the axes, at 45 degrees and
	// at 1:3 every chain point lies on the segment.
	const std::pair<Point2, Point2> exact[] = {
		{Point2(1.0, 1.5), Point2(1.875, 1.5)},
		{Point2(-3.25, 2.0), Point2(-3.25, 3.75)},
		{Point2(1.0, 1.0), Point2(1.75, 1.75)},
		{Point2(1.0, 1.0), Point2(1.75, 1.25)},
	};
	for(const std::pair<Point2, Point2>& s: exact)
	{
		const OutwardChain chain(s.first, s.second, true);
		Point2 m;
		ASSERT_TRUE(chain.getPointBetween(s.first, s.second, m)) << s.first << s.second;
		EXPECT_EQ(orient(s.first, s.second, m), 0) << s.first << s.second << m;
		size_t numPoints(0), numUnsplit(0);
		EXPECT_EQ(checkChain(s.first, s.second, false, 12, std::ldexp(1.0, -12), numPoints, numUnsplit), "");
		EXPECT_EQ(numUnsplit, 0u);
	}
}

// The chain does not depend on units or on which end comes first.
TEST(OutwardChain, SameChainScaledAndReversed)
{
	std::mt19937_64 rng(9);
	std::uniform_real_distribution<double> u(1.0, 2.0);
	for(int i = 0; i < 100; ++i)
	{
		const Point2 a(u(rng), u(rng)), b(u(rng), u(rng));
		Point2 p(a), q(b);
		for(int level = 0; level < 6; ++level)
		{
			const OutwardChain chain(a, b, true), reversed(b, a, false);
			Point2 m, r;
			ASSERT_TRUE(chain.getPointBetween(p, q, m));
			ASSERT_TRUE(reversed.getPointBetween(q, p, r));
			EXPECT_EQ(m, r);
			for(int k: {-300, -40, 7, 300})
			{
				const double s(std::ldexp(1.0, k));
				const OutwardChain scaled(Point2(a.x() * s, a.y() * s), Point2(b.x() * s, b.y() * s), true);
				Point2 ms;
				ASSERT_TRUE(scaled.getPointBetween(Point2(p.x() * s, p.y() * s), Point2(q.x() * s, q.y() * s), ms));
				EXPECT_EQ(ms, Point2(m.x() * s, m.y() * s)) << k;
			}
			q = m;
		}
	}
}

// Across powers of two without an end that has the larger coordinates on
// both axes, and with slopes near simple fractions of decimals: the chain
// lies on the coarsest doubles the segment meets, outside it and within two
// of their spacings, its points in convex position.
TEST(OutwardChain, AcrossPowersOfTwoBothWays)
{
	const std::pair<Point2, Point2> table[] = {
		{Point2(0.1, 0.7), Point2(0.93, 0.3)},
		{Point2(0.93, 0.31), Point2(0.4, 0.87)},
		{Point2(0.4, 0.87), Point2(0.1, 0.13)},
		{Point2(-0.3, 0.02), Point2(5.5, -0.9)},
	};
	for(const std::pair<Point2, Point2>& s: table)
	{
		for(bool bLeft: {false, true})
		{
			ASSERT_TRUE(OutwardChain(s.first, s.second, bLeft).isValid()) << s.first << s.second;
			size_t numPoints(0), numUnsplit(0);
			EXPECT_EQ(checkChain(s.first, s.second, bLeft, 12, std::ldexp(1.0, -12), numPoints, numUnsplit), "") << s.first << s.second;
			EXPECT_EQ(numUnsplit, 0u) << s.first << s.second;
		}
	}
}

// Pieces whose middle lies just on the finer side of a power of two that
// the segment crosses, along its main axis or the other one: beyond it the
// run's points are doubles only at every other step, so the run point
// nearest to the middle may be none. Every piece still splits at a chain
// point.
TEST(OutwardChain, PiecesNextToAPowerOfTwo)
{
	struct Case { const char* what; bool bAcrossY; };
	const Case table[] = {{"across x = 2", false}, {"across y = 0.5", true}};
	std::mt19937_64 rng(11);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	// The point of segment a-b (running along x) at x.
	auto pointAtX = [](const Point2& a, const Point2& b, double x) { return Point2(x, a.y() + (x - a.x()) * (b.y() - a.y()) / (b.x() - a.x())); };
	for(const Case& c: table)
	{
		for(int i = 0; i < 10; ++i)
		{
			// b has the larger coordinates on both axes and starts the run;
			// the segment crosses the power of two at x = cx.
			Point2 a, b;
			double cx(2.0);
			if(!c.bAcrossY)
			{
				const double y0(0.3 + 0.1 * u(rng)), y1(0.3 + 0.1 * u(rng));
				a = Point2(1.0 + 0.9 * u(rng), std::min(y0, y1));
				b = Point2(2.0 + 0.9 * u(rng), std::max(y0, y1));
			}
			else
			{
				const double x0(1.0 + 0.3 * u(rng));
				a = Point2(x0, 0.3 + 0.15 * u(rng));
				b = Point2(x0 + 0.45 + 0.2 * u(rng), 0.55 + 0.15 * u(rng));
				cx = a.x() + (0.5 - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
			}
			const bool bLeft(i % 2 == 0);
			const OutwardChain chain(a, b, bLeft);
			ASSERT_TRUE(chain.isValid()) << c.what << " " << a << b;
			const double room(std::min(b.x() - cx, cx - a.x()));
			size_t numUnsplit(0);
			for(int k = 1; k <= 8; ++k)
			{
				for(int e = 0; e < 60; ++e)
				{
					// The middle lies d/2 from the crossing, towards a.
					const double s(room * k / 9), d(std::ldexp(s, -e));
					const Point2 p(pointAtX(a, b, cx + s)), q(pointAtX(a, b, cx - s - d));
					Point2 m;
					if(!chain.getPointBetween(p, q, m))
					{
						++numUnsplit;
						continue;
					}
					EXPECT_EQ(checkPoint(a, b, bLeft, chain.isRounded(), p, q, m), "") << c.what << " " << a << b << " piece " << p << q;
				}
			}
			EXPECT_EQ(numUnsplit, 0u) << c.what << " " << a << b;
		}
	}
}

// Segments without a chain: too short for a run of some length, spanning
// more binades than a run's counts hold, no segment.
TEST(OutwardChain, SegmentsWithoutAChain)
{
	const std::pair<Point2, Point2> none[] = {
		{Point2(1.0, 1.0), Point2(1.0 + 1000 * std::ldexp(1.0, -52), 1.0 + 700 * std::ldexp(1.0, -52))},
		{Point2(1e-300, 0.5), Point2(1.0, 0.7)},
		{Point2(0.1, 0.3), Point2(0.1, 0.3)},
		{Point2(0.1, 0.3), Point2(HUGE_VAL, 0.7)},
	};
	for(const std::pair<Point2, Point2>& s: none)
	{
		for(bool bLeft: {false, true})
		{
			const OutwardChain chain(s.first, s.second, bLeft);
			Point2 m;
			EXPECT_FALSE(chain.isValid()) << s.first << s.second;
			EXPECT_FALSE(chain.getPointBetween(s.first, s.second, m)) << s.first << s.second;
		}
	}
}

// A piece shorter than a step of the run has no chain point in its middle
// half: at a slope of 1:3 the run's points lie on the line, three spacings
// apart along x.
TEST(OutwardChain, ShortPieceWithoutAChainPoint)
{
	const Point2 a(1.0, 1.0), b(1.75, 1.25);
	const OutwardChain chain(a, b, true);
	ASSERT_TRUE(chain.isValid());
	Point2 m;
	EXPECT_FALSE(chain.getPointBetween(a, Point2(1.0 + std::ldexp(1.0, -51), 1.0 + std::ldexp(1.0, -52)), m)) << m;
}

// A slope within a few units of 1:1 over the segment's length: rounded
// points in convex position are few, so the chain's points lie within a few
// spacings of the line instead, still outside it and in convex position.
TEST(OutwardChain, NearlySimpleSlope)
{
	const Point2 a(46800042.68, 26519998.440000001), b(46800045.479999997, 26519995.640000001);
	for(bool bLeft: {false, true})
	{
		const OutwardChain chain(a, b, bLeft);
		ASSERT_TRUE(chain.isValid());
		size_t numPoints(0), numUnsplit(0);
		EXPECT_EQ(checkChain(a, b, bLeft, 12, std::ldexp(1.0, -12), numPoints, numUnsplit), "");
		EXPECT_EQ(numUnsplit, 0u);
	}
	// An exact simple slope has rounded points: on the line.
	EXPECT_TRUE(OutwardChain(Point2(0.5, 0.75), Point2(0.875, 0.625), true).isRounded());
}

namespace {

// The corners of a triangle at map coordinates and its sides' constraint
// chains after refinement: every vertex on a side is the nearest double to
// the side's line, on it or outside the triangle, and no triangle is left
// outside the zone.
void expectSidesKept(const std::vector<XY>& corners, double minAngle, double maxEdgeOfBox)
{
	refinetest::RingScene r(corners);
	double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
	for(const XY& c: corners)
	{
		lo[0] = std::min(lo[0], c.x);
		hi[0] = std::max(hi[0], c.x);
		lo[1] = std::min(lo[1], c.y);
		hi[1] = std::max(hi[1], c.y);
	}
	const double d(std::max(hi[0] - lo[0], hi[1] - lo[1]));
	r.dt.refine(r.pZone, minAngle, 1e-3 * d, maxEdgeOfBox * d, true);
	std::vector<Triangle2*> vAll, vZone;
	r.dt.getTrianglePointers(vAll);
	r.pZone->getTriangles(vZone);
	EXPECT_EQ(vZone.size(), vAll.size());
	std::vector<Point2*> vV;
	r.dt.getVertexPointers(vV);
	size_t numOnSides(0);
	for(Point2* pV: vV)
	{
		for(size_t i = 0; i < corners.size(); ++i)
		{
			const Point2 a(corners[i].x, corners[i].y), b(corners[(i + 1) % corners.size()].x, corners[(i + 1) % corners.size()].y);
			if(*pV == a || *pV == b) continue;
			const bool bX(alongX(a, b));
			const double u(mainOf(*pV, bX));
			if(!(std::min(mainOf(a, bX), mainOf(b, bX)) < u && u < std::max(mainOf(a, bX), mainOf(b, bX)))) continue;
			if(!lineoracle::isNearestOnLine(a.x(), a.y(), b.x(), b.y(), pV->x(), pV->y(), false)) continue;
			++numOnSides;
			// The ring runs counter-clockwise: outside is on the right.
			EXPECT_LE(orient(a, b, *pV), 0) << *pV;
		}
	}
	// Each side is split: the chains hold the side's vertices, and every
	// hull vertex lies on a side.
	std::vector<Point2> vHull;
	for(Triangle2* pT: vAll)
	{
		for(int e = 0; e < 3; ++e)
		{
			if(pT->getOppositeTriangle(e) == NULL) vHull.push_back(*pT->getCorner((e + 1) % 3));
		}
	}
	EXPECT_EQ(numOnSides + corners.size(), vHull.size());
}

} // namespace

TEST(OutwardChain, MapTriangleKeepsItsSides)
{
	const std::vector<XY> mapTriangle = {{-73.98127, 41.324932}, {-73.961717, 41.348267}, {-74.0, 41.36}};
	expectSidesKept(mapTriangle, 30, 0.05);
	expectSidesKept(mapTriangle, 20.7, 0.01);
	// Moved far away, where one unit in the last place is large.
	std::vector<XY> far;
	for(const XY& c: mapTriangle) far.push_back(XY{c.x * 1e5 + 3.0e7, c.y * 1e5 - 1.0e7});
	expectSidesKept(far, 25, 0.02);
}
