#include "OutwardChain.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <algorithm>

namespace ORVEL_TRIVANE2D {

namespace {

// The spacing of the doubles of magnitude at most M: that of M's binade.
double largestSpacing(double M)
{
	return std::ldexp(1.0, std::ilogb(M) - 52);
}

bool isMultiple(double x, double step)
{
	return std::fmod(x, step) == 0.0;
}

int64_t floorDiv(int64_t a, int64_t b)
{
	const int64_t q(a / b);
	return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// A convergent p/q of M/N and its distance |p*N - q*M| from the slope, on
// the side given by bAbove (p/q at least M/N).
struct Convergent
{
	int64_t q, p, r;
	bool bAbove;
};

} // namespace

namespace {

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
	au(bAlongX ? a.x() : a.y()),
	U(0.0), V(0.0), aU(0), aV(0), su(1), sv(1), N(0), M(0),
	qFromA(0), pFromA(0), numFromA(0), qFromB(0), pFromB(0), numFromB(0)
{
	const double av(bAlongX ? a.y() : a.x());
	const double bu(bAlongX ? b.x() : b.y()), bv(bAlongX ? b.y() : b.x());
	if(!std::isfinite(au) || !std::isfinite(av) || !std::isfinite(bu) || !std::isfinite(bv) || au == bu) return;
	// One spacing per axis for the whole segment: the ends must lie on its
	// grid, and so does then every double of the form end + k * spacing
	// within the segment's box (no finer binade rounds it).
	const double maxU(std::max(std::fabs(au), std::fabs(bu))), maxV(std::max(std::fabs(av), std::fabs(bv)));
	if(maxU < DBL_MIN || (maxV != 0.0 && maxV < DBL_MIN)) return;
	U = largestSpacing(maxU);
	V = maxV != 0.0 ? largestSpacing(maxV) : U;
	if(!isMultiple(au, U) || !isMultiple(bu, U) || !isMultiple(av, V) || !isMultiple(bv, V)) return;
	// Integers below 2^53 in magnitude, exact.
	aU = static_cast<int64_t>(au / U);
	aV = static_cast<int64_t>(av / V);
	const int64_t bU(static_cast<int64_t>(bu / U)), bV(static_cast<int64_t>(bv / V));
	su = bU > aU ? 1 : -1;
	// +m is to the left of a->b when the map from lattice units keeps the
	// orientation: both steps' signs and the axes' order decide.
	sv = (bOutwardLeft ? 1 : -1) * su * (bAlongX ? 1 : -1);
	N = su * (bU - aU);
	M = sv * (bV - aV);

	// Consecutive convergents of M/N, one on each side of the slope, the
	// first pair whose runs meet within half a unit of the line: the runs'
	// largest distance from it is r(above) * r(below) / N.
	const int64_t a0(floorDiv(M, N));
	Convergent prev{0, 1, N, true}, cur{1, a0, M - a0 * N, false};
	while(static_cast<__int128>(2) * prev.r * cur.r >= N)
	{
		// cur.r > 0 here; the distances fall as in Euclid's algorithm.
		const int64_t k(prev.r / cur.r);
		const Convergent next{k * cur.q + prev.q, k * cur.p + prev.p, prev.r - k * cur.r, !cur.bAbove};
		prev = cur;
		cur = next;
	}
	const Convergent& above(prev.bAbove ? prev : cur);
	const Convergent& below(prev.bAbove ? cur : prev);
	// From a the run along the slope above the line moves away from it; from
	// b, walking back, the run below does. They meet at n = q(above) *
	// r(below).
	qFromA = above.q;
	pFromA = above.p;
	numFromA = above.q > 0 ? below.r : 0;
	qFromB = below.q;
	pFromB = below.p;
	numFromB = above.r;
	bValid = true;
}

Point2 OutwardChain::pointAt(int64_t n, int64_t m) const
{
	// Within the segment's box: below 2^53 spacings, so exact.
	const double u(static_cast<double>(aU + su * n) * U);
	const double v(static_cast<double>(aV + sv * m) * V);
	return bAlongX ? Point2(u, v) : Point2(v, u);
}

long double OutwardChain::positionOf(const Point2& p) const
{
	const long double n((static_cast<long double>(bAlongX ? p.x() : p.y()) - au) / (su * U));
	return std::min(std::max(n, 0.0L), static_cast<long double>(N));
}

bool OutwardChain::getPointBetween(const Point2& p, const Point2& q, Point2& out) const
{
	if(!bValid) return false;
	const long double np(positionOf(p)), nq(positionOf(q));
	const long double lo(std::min(np, nq)), hi(std::max(np, nq));
	const long double target((lo + hi) / 2), reach((hi - lo) / 4);
	bool bFound(false);
	long double best(reach);
	auto consider = [&](int64_t n, int64_t m) {
		const long double dist(std::fabs(n - target));
		if(dist > best || (bFound && dist == best)) return;
		best = dist;
		out = pointAt(n, m);
		bFound = true;
	};
	if(numFromA > 0)
	{
		const int64_t j0(static_cast<int64_t>(std::floor(target / qFromA)));
		for(int64_t j: {j0, j0 + 1})
		{
			const int64_t jj(std::min(std::max(j, int64_t(1)), numFromA));
			consider(jj * qFromA, jj * pFromA);
		}
	}
	if(numFromB > 0)
	{
		const int64_t j0(static_cast<int64_t>(std::floor((N - target) / qFromB)));
		for(int64_t j: {j0, j0 + 1})
		{
			const int64_t jj(std::min(std::max(j, int64_t(1)), numFromB));
			consider(N - jj * qFromB, M - jj * pFromB);
		}
	}
	return bFound;
}

} // namespace ORVEL_TRIVANE2D
