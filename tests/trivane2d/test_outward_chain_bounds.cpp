// The outward chain at its boundaries, each with its exact point or no
// chain: segments on an axis line (the other coordinate 0 at both ends), a
// run of exactly the minimum number of steps and one step fewer, a
// convergent whose drift equals the budget (16 spacings: no chain; half a
// spacing: a chain, but not of rounded points), and the run beyond a power
// of two, where only every other run point is a double: the points stay
// next to the middle of their piece. The same chain named from its other
// end gives the same point. Every point is also checked against
// exact rationals: on the outward side, inside the middle half of its
// piece, and for rounded chains the double nearest to the segment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OutwardChain.h"
#include "dt_oracle.h"
#include "line_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

const double u(0x1p-52);

struct Case
{
	const char* what;
	Point2 a, b;
	bool bLeft;
	Point2 p, q;      // the piece
	bool bValid;      // a chain
	bool bRounded;
	bool bFound;      // a point between p and q
	Point2 expected;
};

TEST(OutwardChainBounds, ExactPointOrNoChain)
{
	const Point2 none(0, 0);
	const Point2 a2(1.5, 0.3), b2(2.5, 0.45);
	const Point2 cA(2 - 0x1p-40, 1 + 0x1p-40), cB(2 + 0x1p-40, 1 - 0x1p-40), cB1(2 + 4094 * u, 1 - 4094 * u);
	const Point2 dA(2 - 0x1p-40, 1), dB(2 + 0x1p-40, 1 - u), dB2(2 + 0x1p-40, 1 - u / 2);
	// 4102 steps of (u, u / 2) from 4097 halves of u below 1; the line rises
	// 4095 of them.
	const Point2 eA(1, 1 - 4097 * (u / 2)), eB(1 + 4102 * u, 1 - u), eP(1 + 4094 * u, 1 - 3 * (u / 2));
	const Point2 fA(2 - 13 * u, 1 - u / 2), fB(2 + 28680 * u, 1 - 20489 * (u / 2));
	const Point2 gB(1 + 8193 * u, 0.5 + 2048 * u);
	const Case cases[] = {
		{"on y = 0, bulging left", Point2(1, 0), Point2(1.75, 0), true, Point2(1, 0), Point2(1.75, 0), true, true, true, Point2(1.375, 0)},
		{"on y = 0, bulging right", Point2(1, 0), Point2(1.75, 0), false, Point2(1, 0), Point2(1.75, 0), true, true, true, Point2(1.375, 0)},
		{"on x = 0", Point2(0, 1), Point2(0, 1.75), true, Point2(0, 1), Point2(0, 1.75), true, true, true, Point2(0, 1.375)},
		{"on y = 0, negative", Point2(-1.75, 0), Point2(-1, 0), true, Point2(-1.75, 0), Point2(-1, 0), true, true, true, Point2(-1.375, 0)},
		{"on y = 0, across 2", Point2(1.5, 0), Point2(2.5, 0), true, Point2(2, 0), Point2(2.5, 0), true, true, true, Point2(2.25, 0)},
		{"the minimum of steps", Point2(1, 0.5), Point2(1 + 4096 * u, 0.5), true, Point2(1, 0.5), Point2(1 + 4096 * u, 0.5), true, true, true, Point2(1 + 2048 * u, 0.5)},
		// The first step of the run, and a piece beyond the segment.
		{"a piece of two steps at the start", Point2(1, 0.5), Point2(1.75, 0.5), true, Point2(1, 0.5), Point2(1 + 2 * u, 0.5), true, true, true, Point2(1 + u, 0.5)},
		{"a piece beyond the end", Point2(1, 0.5), Point2(1.75, 0.5), true, Point2(1.8, 0.5), Point2(1.9, 0.5), true, true, false, none},
		// Its middle before the start, though the first run point lies within
		// the middle half of it.
		{"a piece reaching back before the start", Point2(1, 0.5), Point2(1.75, 0.5), true, Point2(1 - 4 * u, 0.5), Point2(1 + 3 * u, 0.5), true, true, false, none},
		// Its middle exactly at the start: the first step is within reach.
		{"a piece centred on the start", Point2(1, 0.5), Point2(1.75, 0.5), true, Point2(1 - 4 * u, 0.5), Point2(1 + 4 * u, 0.5), true, true, true, Point2(1 + u, 0.5)},
		// Steps of (2 u, u / 2) over 8193 units: the run's last point (4096
		// steps) lies a unit before b, and a piece of the last two units has
		// its middle there.
		{"the middle at the run's last point", Point2(1, 0.5), gB, true, Point2(1 + 8191 * u, 0.5), gB, true, false, true, Point2(1 + 8192 * u, 0.5 + 2048 * u)},
		// Steps of two units along x beyond 2, where the doubles are two
		// units apart: every run point is a double.
		{"slope 1:2 in units, beyond 2", Point2(1.5, 0.75), Point2(2.5, 1.0), true, Point2(2.5, 1.0), Point2(2.5 - 12 * u, 1.0 - 6 * 0x1p-53), true, true, true, Point2(2.5 - 6 * u, 1.0 - 3 * 0x1p-53)},
		// Along y, with x growing as y falls.
		{"along y, falling, left", Point2(0.3, 1.75), Point2(0.7, 1), true, Point2(0.3, 1.75), Point2(0.7, 1), true, false, true, Point2(0x1.ffffffffffff4p-2, 0x1.6000000000006p+0)},
		{"along y, falling, right", Point2(0.3, 1.75), Point2(0.7, 1), false, Point2(0.3, 1.75), Point2(0.7, 1), true, false, true, Point2(0x1.0000000000006p-1, 0x1.5fffffffffffap+0)},
		// Steps of 15 units along y: a piece of 2.2 steps whose middle lies
		// half a step from the run points on either side.
		{"along y, falling, middle between run points", Point2(0.3, 1.75), Point2(0.7, 1), true, Point2(0.3, 1.75 - 156 * u), Point2(0.3, 1.75 - 189 * u), true, false, true,
			Point2(0x1.3333333333494p-2, 0x1.bffffffffff5bp+0)},
		{"along y, falling, a piece beyond the end", Point2(0.3, 1.75), Point2(0.7, 1), true, Point2(0.8, 0.9), Point2(0.8, 0.8), true, false, false, none},
		{"one step fewer", Point2(1, 0.5), Point2(1 + 4095 * u, 0.5), true, Point2(1, 0.5), Point2(1 + 4095 * u, 0.5), false, false, false, none},
		{"the minimum of steps at 45 degrees", Point2(1, 1), Point2(1 + 4096 * u, 1 + 4096 * u), true, Point2(1, 1), Point2(1 + 4096 * u, 1 + 4096 * u), true, true, true, Point2(1 + 2048 * u, 1 + 2048 * u)},
		{"drift of 16 halves over 1 step", Point2(1, 1), Point2(1 + 1048576 * u, 1 + 8 * u), true, Point2(1, 1), Point2(1 + 1048576 * u, 1 + 8 * u), false, false, false, none},
		{"drift of 16 halves, right", Point2(1, 1), Point2(1 + 1048576 * u, 1 + 8 * u), false, Point2(1, 1), Point2(1 + 1048576 * u, 1 + 8 * u), false, false, false, none},
		{"drift of a half over 6 steps", Point2(1, 1), Point2(1 + 30003 * u, 1 + 5000 * u), true, Point2(1, 1), Point2(1 + 30003 * u, 1 + 5000 * u), true, false, true, Point2(0x1.0000000003a98p+0, 0x1.00000000009c4p+0)},
		{"drift of a half, right", Point2(1, 1), Point2(1 + 30003 * u, 1 + 5000 * u), false, Point2(1, 1), Point2(1 + 30003 * u, 1 + 5000 * u), true, false, true, Point2(0x1.0000000003a9bp+0, 0x1.00000000009c4p+0)},
		{"across 2, flat", Point2(1.5, 0.3), Point2(2.5, 0.3), true, Point2(2.0, 0.3), Point2(2.5, 0.3), true, true, true, Point2(2.25, 0.3)},
		// Beyond 2 and 4 the doubles are every 2nd and 4th point of the run:
		// of the two nearest to the middle, the one towards the run's start
		// (the end with the larger coordinates).
		{"across 2, flat, middle between doubles", Point2(1.5, 0.3), Point2(2.5, 0.3), true, Point2(2.25, 0.3), Point2(2.25 + 6 * u, 0.3), true, true, true, Point2(2.25 + 4 * u, 0.3)},
		{"across 4, flat, middle between doubles", Point2(1.5, 0.3), Point2(4.5, 0.3), true, Point2(4.25, 0.3), Point2(4.25 + 12 * u, 0.3), true, true, true, Point2(4.25 + 8 * u, 0.3)},
		{"across -2, flat, middle between doubles", Point2(-2.5, -0.3), Point2(-1.5, -0.3), true, Point2(-2.25 - 6 * u, -0.3), Point2(-2.25, -0.3), true, true, true, Point2(-2.25 - 4 * u, -0.3)},
		// An end on the axis has the finer doubles there: the run starts at
		// the other end.
		{"one end on y = 0", Point2(1, 0), Point2(1.75, 0.5), true, Point2(1, 0), Point2(1.75, 0.5), true, true, true, Point2(1.375, 0.25)},
		{"one end on y = 0, left", Point2(1, 0), Point2(1.75, 0.3), true, Point2(1, 0), Point2(1.75, 0.3), true, false, true, Point2(0x1.6000000000001p+0, 0x1.3333333333338p-3)},
		{"one end on y = 0, right", Point2(1, 0), Point2(1.75, 0.3), false, Point2(1, 0), Point2(1.75, 0.3), true, true, true, Point2(0x1.6000000000001p+0, 0x1.3333333333336p-3)},
		// Ends in different binades, one exactly at 1: the grid is that of 1.
		{"from -3 to 1, left", Point2(-3, 0.3), Point2(1, 0.7), true, Point2(-3, 0.3), Point2(1, 0.7), true, false, true, Point2(-0x1.0000000000002p+0, 0x1p-1)},
		{"from -3 to 1, right", Point2(-3, 0.3), Point2(1, 0.7), false, Point2(-3, 0.3), Point2(1, 0.7), true, false, true, Point2(-0x1.0000000000002p+0, 0x1.ffffffffffffcp-2)},
		// No end has the larger coordinates on both axes: the run on the
		// coarsest doubles, at an exact slope of -1 on the line itself.
		{"45 degrees down across powers of two", Point2(0.375, 2.5), Point2(2.5, 0.375), true, Point2(0.375, 2.5), Point2(2.5, 0.375), true, false, true, Point2(1.4375, 1.4375)},
		{"45 degrees down, right", Point2(0.375, 2.5), Point2(2.5, 0.375), false, Point2(0.375, 2.5), Point2(2.5, 0.375), true, false, true, Point2(1.4375, 1.4375)},
		// The same across 2 along x and 1 along y, the other way, on the
		// coarsest doubles (units of 2^-51 along x, 2^-52 along y): exactly
		// the minimum of steps at a slope of -2 units, and one fewer.
		{"the minimum of coarse steps", cA, cB, true, cA, cB, true, false, true, Point2(2, 1)},
		{"one coarse step fewer", cA, cB1, true, cA, cB1, false, false, false, none},
		// Flat over 4096 units but for one unit along y: the flat run drifts
		// by exactly that unit and the next convergent is a single step: no
		// chain. Half a unit (of 2^-53 below 1) is within the budget.
		{"coarse drift of exactly one unit", dA, dB, true, dA, dB, false, false, false, none},
		{"coarse drift of half a unit", dA, dB2, true, dA, dB2, true, false, true, Point2(2, 1 + u)},
		// One end exactly at 1 along the main axis, the other beyond 4: the
		// grid is that of 1, the finer.
		{"from 1 to 5, left", Point2(1, 0.3), Point2(5, 0.7), true, Point2(1, 0.3), Point2(5, 0.7), true, false, true, Point2(0x1.7fffffffffffcp+1, 0x1.ffffffffffffep-2)},
		{"from 1 to 5, right", Point2(1, 0.3), Point2(5, 0.7), false, Point2(1, 0.3), Point2(5, 0.7), true, false, true, Point2(0x1.8000000000001p+1, 0x1p-1)},
		// An end exactly at 1 along the other axis, the other end coarser
		// there: the grid across is that of 1, and a piece at that end splits
		// on its finer run.
		{"a piece at the end at 1 across", Point2(2, 2.25), Point2(3.5, 1), true, Point2(3.5 - 64 * 0x1p-51, 1), Point2(3.5, 1), true, true, true,
			Point2(0x1.bffffffffffdfp+1, 0x1.0000000000037p+0)},
		// Ends 2^61 units of the finer spacing apart hold no run; the last
		// double before does.
		{"2^61 units apart", Point2(1, 0.5), Point2(512, 0.5), true, Point2(1, 0.5), Point2(512, 0.5), false, false, false, none},
		{"just below 2^61 units apart", Point2(1, 0.5), Point2(std::nextafter(512.0, 0.0), 0.5), true, Point2(1, 0.5), Point2(std::nextafter(512.0, 0.0), 0.5), true,
			true, true, Point2(256.5, 0.5)},
		// Across 0 along the main axis: the run point at 0 is as fine as any.
		{"across 0, left", Point2(-1, 0.3), Point2(1, 0.7), true, Point2(-1, 0.3), Point2(1, 0.7), true, false, true, Point2(-0x1p-52, 0.5)},
		{"across 0, right", Point2(-1, 0.3), Point2(1, 0.7), false, Point2(-1, 0.3), Point2(1, 0.7), true, false, true, Point2(0x1p-52, 0.5)},
		{"across 2, whole", a2, b2, true, a2, b2, true, true, true, Point2(0x1.ffffffffffffep+0, 0x1.7ffffffffffffp-2)},
		// Pieces beyond 2 from (2.25, 0.4125), shorter by 2^-7 each time.
		{"beyond 2, piece 2^0", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + 0.2, 0.4125 + 0.03), true, true, true, Point2(0x1.2cccccccccccfp+1, 0x1.b5c28f5c28f5fp-2)},
		{"beyond 2, piece 2^-7", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -7), 0.4125 + std::ldexp(0.03, -7)), true, true, true, Point2(0x1.201999999999ap+1, 0x1.a6851eb851eb9p-2)},
		{"beyond 2, piece 2^-14", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -14), 0.4125 + std::ldexp(0.03, -14)), true, true, true, Point2(0x1.2000333333333p+1, 0x1.a666a3d70a3d7p-2)},
		{"beyond 2, piece 2^-21", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -21), 0.4125 + std::ldexp(0.03, -21)), true, true, true, Point2(0x1.2000006666666p+1, 0x1.a66666e147ae1p-2)},
		{"beyond 2, piece 2^-28", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -28), 0.4125 + std::ldexp(0.03, -28)), true, true, true, Point2(0x1.20000000ccccep+1, 0x1.a66666675c291p-2)},
		{"beyond 2, piece 2^-35", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -35), 0.4125 + std::ldexp(0.03, -35)), true, true, true, Point2(0x1.2000000001998p+1, 0x1.a66666666851dp-2)},
		{"beyond 2, piece 2^-42", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -42), 0.4125 + std::ldexp(0.03, -42)), true, true, true, Point2(0x1.2000000000034p+1, 0x1.a6666666666a5p-2)},
		// Unit steps on both axes from just below 1 along y: the run climbs
		// a few spacings outside the line and past 1, where only every other
		// step is a double (steps 4097, 4099 and 4101). The middle's
		// neighbours on the grid of two steps (4098, 4100) are none; the
		// step of that grid before 1 is.
		{"a run climbing past 1", eA, eB, true, eP, eB, true, false, true, Point2(1 + 0x1p-40, 1 - u / 2)},
		// Steps of (-7 u, 5 u / 2) back from beyond 2, whose last two climb
		// past 1 (a's y is 1 - u / 2, the run ends 7 halves of u above it):
		// x jumps over 2 (step 4097 at 2 + u is no double) and y over 1
		// (step 4098 at 1 + u / 2 neither). Of the nearest doubles around
		// the middle (4097 4/7) of a piece reaching past a, the run's last
		// point (two steps on) is nearer than the one before (one step back).
		{"x over 2 and y over 1 at once", fA, fB, true, Point2(2 + 20 * u, 0.9), Point2(2 - 26 * u, 0.9), true, false, true, Point2(2 - 13 * u, 1 + 3 * u)},
		{"beyond 2, piece 2^-49", a2, b2, true, Point2(2.25, 0.4125), Point2(2.25 + std::ldexp(0.2, -49), 0.4125 + std::ldexp(0.03, -49)), true, true, false, none},
	};
	for(const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		const OutwardChain chain(c.a, c.b, c.bLeft);
		EXPECT_EQ(chain.isValid(), c.bValid);
		EXPECT_EQ(chain.isRounded(), c.bRounded);
		Point2 m;
		ASSERT_EQ(chain.getPointBetween(c.p, c.q, m), c.bFound);
		if(!c.bFound) continue;
		EXPECT_EQ(m, c.expected) << std::hexfloat << m.x() << " " << m.y();
		// Named the other way round, the same chain.
		Point2 r;
		EXPECT_TRUE(OutwardChain(c.b, c.a, !c.bLeft).getPointBetween(c.q, c.p, r));
		EXPECT_EQ(r, m);
		// The oracle's view of the same point.
		const bool bX(std::fabs(c.b.x() - c.a.x()) >= std::fabs(c.b.y() - c.a.y()));
		const double pu(bX ? c.p.x() : c.p.y()), qu(bX ? c.q.x() : c.q.y()), mu(bX ? m.x() : m.y());
		EXPECT_LE(std::fabs(mu - (pu + qu) / 2), std::fabs(qu - pu) / 4);
		const int side(dtoracle::orient(dtoracle::XY{c.a.x(), c.a.y()}, dtoracle::XY{c.b.x(), c.b.y()}, dtoracle::XY{m.x(), m.y()}));
		EXPECT_NE(side, c.bLeft ? -1 : 1);
		if(c.bRounded)
		{
			EXPECT_TRUE(lineoracle::isNearestOnLine(c.a.x(), c.a.y(), c.b.x(), c.b.y(), m.x(), m.y(), false));
		}
	}
}

} // namespace
