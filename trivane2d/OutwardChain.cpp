#include "OutwardChain.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <algorithm>

#include "NearestDouble.h"

namespace ORVEL_TRIVANE2D {

namespace {

// The finer spacing of the two ends' coordinates: both are multiples of it.
// A zero coordinate is a multiple of any.
double commonSpacing(double x, double y)
{
	if(x == 0.0) return y == 0.0 ? 0.0 : spacingAt(y);
	if(y == 0.0) return spacingAt(x);
	return std::min(spacingAt(x), spacingAt(y));
}

// x / step as an integer when that is below 2^61 in magnitude (so that
// differences and the convergents' products stay in range).
bool toSteps(double x, double step, int64_t& out)
{
	const double k(x / step);
	if(!(std::fabs(k) < 2305843009213693952.0)) return false;
	out = static_cast<int64_t>(k);
	return true;
}

__int128 floorDiv(__int128 a, __int128 b)
{
	const __int128 q(a / b);
	return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The largest k with 2^k dividing x (64 for zero).
int twos(uint64_t x)
{
	return x == 0 ? 64 : __builtin_ctzll(x);
}

// The doubles next to x are as fine as those next to y or finer.
bool isFinerOrEqual(double x, double y)
{
	if(x == 0.0) return true;
	if(y == 0.0) return false;
	return spacingAt(x) <= spacingAt(y);
}

// The convergents p/q of num/den (den > 0) in turn, with their distances
// r = |p*den - q*num| from the slope. The first lies on the inner side
// (p/q <= num/den), the sides alternate and the distances fall as in
// Euclid's algorithm down to the slope itself (r = 0).
struct Convergents
{
	Convergents(__int128 num, __int128 den):
		qPrev(0), pPrev(1), rPrev(den), q(1), p(floorDiv(num, den)), r(num - p * den), bInner(true)
	{
	}
	void next()
	{
		const __int128 k(rPrev / r);
		const __int128 qNext(k * q + qPrev), pNext(k * p + pPrev), rNext(rPrev - k * r);
		qPrev = q;
		pPrev = p;
		rPrev = r;
		q = qNext;
		p = pNext;
		r = rNext;
		bInner = !bInner;
	}
	__int128 qPrev, pPrev, rPrev, q, p, r;
	bool bInner;
};

// The first convergent p/q of M/N on the given side (p/q <= M/N when
// bInner, else >=; the slope itself counts on both) whose distance r is
// below q/2 times twiceBudget: a run of such steps stays within
// twiceBudget/2 spacings of the line over N/q steps.
void getRunStep(int64_t M, int64_t N, bool bInner, int twiceBudget, int64_t& q, int64_t& p)
{
	Convergents c(M, N);
	while(c.r != 0 && !(c.bInner == bInner && 2 * c.r < c.q * twiceBudget)) c.next();
	// Denominators stay at most N, numerators at most |M| + 1.
	q = static_cast<int64_t>(c.q);
	p = static_cast<int64_t>(c.p);
}

// The first convergent p/q of num/den, on either side of it, whose run over
// length units along drifts from the line by less than a unit: r/den per
// step of q units. bInner tells its side. False when the convergents
// outgrow 62 bits first.
bool getCoarseRunStep(__int128 num, __int128 den, long double length, int64_t& q, int64_t& p, bool& bInner)
{
	const __int128 limit(__int128(1) << 62);
	Convergents c(num, den);
	while(c.r != 0 && !(length * static_cast<long double>(c.r) < static_cast<long double>(c.q) * static_cast<long double>(den)))
	{
		c.next();
		if(c.q >= limit || c.p >= limit || c.p <= -limit) return false;
	}
	q = static_cast<int64_t>(c.q);
	p = static_cast<int64_t>(c.p);
	bInner = c.bInner;
	return true;
}

// How many powers of two the doubles next to x are coarser than step.
int coarserBy(double x, double step)
{
	if(x == 0.0) return 0;
	return std::max(0, std::ilogb(spacingAt(x)) - std::ilogb(step));
}

// The segment's ends in the order of their coordinates: the chain does not
// depend on which end the caller names first.
const Point2& firstOf(const Point2& a, const Point2& b)
{
	return (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())) ? b : a;
}

} // namespace

OutwardChain::OutwardChain(const Point2& a0, const Point2& b0, bool bOutwardLeft0):
	OutwardChain(firstOf(a0, b0), &firstOf(a0, b0) == &a0 ? b0 : a0, &firstOf(a0, b0) == &a0 ? bOutwardLeft0 : !bOutwardLeft0, 0)
{
}

OutwardChain::OutwardChain(const Point2& a, const Point2& b, bool bOutwardLeft, int /*ordered*/):
	bValid(false),
	bAlongX(std::fabs(b.x() - a.x()) >= std::fabs(b.y() - a.y())),
	bRounded(false),
	U(0.0), V(0.0), startU(0), startV(0), stepU(0), stepV(0), numSteps(0)
{
	const double au(bAlongX ? a.x() : a.y()), av(bAlongX ? a.y() : a.x());
	const double bu(bAlongX ? b.x() : b.y()), bv(bAlongX ? b.y() : b.x());
	if(!std::isfinite(au) || !std::isfinite(av) || !std::isfinite(bu) || !std::isfinite(bv) || au == bu) return;
	// The grid of the ends' finer spacing per axis holds both ends and its
	// points are doubles wherever the doubles are at least as fine. A point
	// within half the fine spacing of the line is the nearest double to it
	// wherever it lies.
	U = commonSpacing(au, bu);
	V = commonSpacing(av, bv);
	if(V == 0.0) V = U;
	int64_t aU(0), aV(0), bU(0), bV(0);
	if(!toSteps(au, U, aU) || !toSteps(bu, U, bU) || !toSteps(av, V, aV) || !toSteps(bv, V, bV)) return;
	// In grid units n runs from a to b (0 .. N) and m grows outwards: +m is
	// to the left of a->b when the map from grid units keeps the
	// orientation, which both signs and the axes' order decide.
	const int su(bU > aU ? 1 : -1);
	const int sv((bOutwardLeft ? 1 : -1) * su * (bAlongX ? 1 : -1));
	const int64_t N(su * (bU - aU)), M(sv * (bV - aV));

	// A run from b walks back along a slope below the line's, one from a
	// forwards along a slope above it: both move outwards. Only an end with
	// the larger coordinates on both axes may start it, so that where the
	// doubles are coarser they are multiples of its own spacing.
	const bool bFromA(isFinerOrEqual(bu, au) && isFinerOrEqual(bv, av));
	const bool bFromB(isFinerOrEqual(au, bu) && isFinerOrEqual(av, bv));
	// Rounded points first. A slope within a few units of a simple fraction
	// over the segment's length has too few of them in convex position;
	// points within a few spacings of the line, on a run of that fraction,
	// serve there.
	for(int twiceBudget: {1, 2 * FEW_SPACINGS})
	{
		int64_t qA(0), pA(0), qB(0), pB(0);
		if(bFromA) getRunStep(M, N, false, twiceBudget, qA, pA);
		if(bFromB) getRunStep(M, N, true, twiceBudget, qB, pB);
		// The finer run; on a tie the one from a (the ends are in order).
		if(bFromA && (!bFromB || qA <= qB))
		{
			startU = aU;
			startV = aV;
			stepU = su * qA;
			stepV = sv * pA;
			numSteps = N / qA;
		}
		else if(bFromB)
		{
			startU = bU;
			startV = bV;
			stepU = -su * qB;
			stepV = -sv * pB;
			numSteps = N / qB;
		}
		bRounded = twiceBudget == 1;
		bValid = numSteps >= MIN_STEPS;
		if(bValid) return;
	}

	// Last, where no end has the larger coordinates on both axes or the
	// runs above are coarse: the grid of the coarsest doubles the segment
	// meets, whose every point is a double along it. The run starts at the
	// end with the larger main coordinate (on that grid), its other
	// coordinate rounded outwards onto it, and drifts by less than a spacing
	// over the segment; where it drifts inwards it starts one spacing
	// further out. Its points lie outside the line, within two spacings of
	// the coarsest doubles.
	const double Uc(spacingAt(std::max(std::fabs(au), std::fabs(bu))));
	const double maxV(std::max(std::fabs(av), std::fabs(bv)));
	const double Vc(maxV != 0.0 ? spacingAt(maxV) : Uc);
	const int ku(std::ilogb(Uc) - std::ilogb(U)), kv(std::ilogb(Vc) - std::ilogb(V));
	if(ku < 0 || kv < 0 || ku > 60 || kv > 60) return;
	const bool bFromEndA(std::fabs(au) >= std::fabs(bu));
	const double eu(bFromEndA ? au : bu), ev(bFromEndA ? av : bv), ou(bFromEndA ? bu : au);
	// The slope in coarse units: (M / 2^kv) / (N / 2^ku).
	const __int128 num(static_cast<__int128>(M) * (__int128(1) << ku)), den(static_cast<__int128>(N) * (__int128(1) << kv));
	const long double lengthSteps(std::fabs((static_cast<long double>(ou) - eu) / Uc));
	int64_t q(0), p(0);
	bool bInnerStep(true);
	if(!getCoarseRunStep(num, den, lengthSteps, q, p, bInnerStep)) return;
	// From a the run moves outwards along a slope above the line's, from b
	// along one below it.
	const bool bOutwards(bInnerStep != bFromEndA);
	const double t(ev / Vc);
	U = Uc;
	V = Vc;
	startU = static_cast<int64_t>(eu / Uc);
	startV = static_cast<int64_t>(sv > 0 ? std::ceil(t) : std::floor(t)) + (bOutwards ? 0 : sv);
	stepU = (bFromEndA ? su : -su) * q;
	stepV = (bFromEndA ? sv : -sv) * p;
	numSteps = static_cast<int64_t>(lengthSteps) / q;
	bRounded = false;
	bValid = numSteps >= MIN_STEPS;
}

bool OutwardChain::getRunPoint(int64_t j, Point2& out) const
{
	// A grid point is a double when its count of spacings is one: then the
	// product with the spacing (a power of two) is exact.
	const int64_t ku(startU + j * stepU), kv(startV + j * stepV);
	const double du(static_cast<double>(ku)), dv(static_cast<double>(kv));
	if(static_cast<int64_t>(du) != ku || static_cast<int64_t>(dv) != kv) return false;
	const double u(du * U), v(dv * V);
	out = bAlongX ? Point2(u, v) : Point2(v, u);
	return true;
}

int64_t OutwardChain::getDoublePeriod(long double j) const
{
	// The doubles there are 2^e times coarser than the grid; the start's
	// counts are multiples of 2^e, so j * step must be one too.
	const int eu(coarserBy(static_cast<double>((startU + j * stepU) * U), U));
	const int ev(coarserBy(static_cast<double>((startV + j * stepV) * V), V));
	const int k(std::max(std::max(0, eu - twos(static_cast<uint64_t>(stepU))), std::max(0, ev - twos(static_cast<uint64_t>(stepV)))));
	return k < 62 ? int64_t(1) << k : 0;
}

long double OutwardChain::stepsTo(const Point2& x) const
{
	const long double u(bAlongX ? x.x() : x.y());
	return (u / U - startU) / stepU;
}

bool OutwardChain::getPointBetween(const Point2& pA, const Point2& pB, Point2& out) const
{
	if(!bValid) return false;
	const long double j0(stepsTo(pA)), j1(stepsTo(pB));
	const long double lo(std::min(j0, j1)), hi(std::max(j0, j1));
	const long double target((lo + hi) / 2), reach((hi - lo) / 4);
	if(!(target >= 0.0L && target <= static_cast<long double>(numSteps))) return false;
	bool bFound(false);
	long double best(reach);
	// Within a binade the doubles repeat along the run; a candidate in a
	// coarser binade than the target's is looked at from there once more.
	long double at(target);
	for(int round = 0; round < 2 && !bFound; ++round)
	{
		const int64_t period(getDoublePeriod(at));
		if(period == 0) return false;
		const int64_t below(static_cast<int64_t>(std::floor(target / period)) * period);
		for(int64_t j: {below, below + period, below - period, below + 2 * period})
		{
			if(j < 1 || j > numSteps) continue;
			const long double dist(std::fabs(j - target));
			if(dist > best || (bFound && dist == best)) continue;
			Point2 m;
			if(!getRunPoint(j, m))
			{
				at = j;
				continue;
			}
			best = dist;
			out = m;
			bFound = true;
		}
	}
	return bFound;
}

} // namespace ORVEL_TRIVANE2D
