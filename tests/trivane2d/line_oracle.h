// Exact reference for points rounded onto a line: the coordinate that line
// a-b has at a given other coordinate, in GMP rationals, and whether a
// double is the nearest one to it.
#pragma once

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lineoracle {

// The other coordinate of v is the double nearest to the one that line a-b
// has at v's main coordinate (x where a-b runs more along x): the line lies
// within half the gap to each neighbour of it. bTiesToEven: exactly half
// way, it must be the even one.
inline bool isNearestOnLine(double ax, double ay, double bx, double by, double vx, double vy, bool bTiesToEven)
{
	const bool bX(std::fabs(bx - ax) >= std::fabs(by - ay));
	const double au(bX ? ax : ay), av(bX ? ay : ax), bu(bX ? bx : by), bv(bX ? by : bx);
	const double vu(bX ? vx : vy), vv(bX ? vy : vx);
	mpq_t t, d, l;
	mpq_inits(t, d, l, NULL);
	mpq_set_d(t, vu);
	mpq_set_d(d, au);
	mpq_sub(t, t, d);
	mpq_set_d(l, bv);
	mpq_set_d(d, av);
	mpq_sub(l, l, d);
	mpq_mul(t, t, l);
	mpq_set_d(l, bu);
	mpq_set_d(d, au);
	mpq_sub(l, l, d);
	mpq_div(t, t, l);
	mpq_set_d(d, av);
	mpq_add(t, t, d); // the exact coordinate of the line
	bool bNearest(true);
	for(double n: {std::nextafter(vv, HUGE_VAL), std::nextafter(vv, -HUGE_VAL)})
	{
		mpq_set_d(l, vv);
		mpq_set_d(d, n);
		mpq_add(l, l, d);
		mpq_div_2exp(l, l, 1); // midpoint between vv and its neighbour
		const int side(mpq_cmp(t, l));
		if(n > vv ? side > 0 : side < 0) bNearest = false;
		uint64_t bits;
		std::memcpy(&bits, &vv, sizeof bits);
		if(bTiesToEven && side == 0 && (bits & 1u) != 0) bNearest = false;
	}
	mpq_clears(t, d, l, NULL);
	return bNearest;
}

} // namespace lineoracle
