#include "RefineSplitPoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gmp.h>

#include "GeomTest.h"
#include "GeomUtils.h"
#include "NearestDouble.h"
#include "OutwardChain.h"

namespace ORVEL_TRIVANE2D {

namespace {

typedef long double Real;

// The coordinate along the main axis and the other one.
inline double mainOf(const Point2& p, bool bAlongX) { return bAlongX ? p.x() : p.y(); }
inline double otherOf(const Point2& p, bool bAlongX) { return bAlongX ? p.y() : p.x(); }
inline Point2 fromAxes(double u, double v, bool bAlongX) { return bAlongX ? Point2(u, v) : Point2(v, u); }

bool isAlongX(const Point2& r0, const Point2& r1)
{
	return std::fabs(r1.x() - r0.x()) >= std::fabs(r1.y() - r0.y());
}

// The double nearest to v when every value within err of v rounds to it.
bool roundedIfCertain(Real v, Real err, double& out)
{
	const double r(static_cast<double>(v));
	if(!std::isfinite(r) || !std::isfinite(err)) return false;
	const double up(std::nextafter(r, HUGE_VAL)), down(std::nextafter(r, -HUGE_VAL));
	if(!std::isfinite(up) || !std::isfinite(down)) return false;
	const Real halfUp((Real(up) - r) / 2), halfDown((Real(r) - down) / 2);
	// v - r is exact: r is v rounded, within half a unit of it.
	if(std::fabs(v - r) + err >= std::min(halfUp, halfDown)) return false;
	out = r;
	return true;
}

// The double nearest to the other coordinate of the point of line r0-r1
// whose main coordinate is u. In long double where that settles the
// rounding, else exactly.
double nearestOnLine(const Point2& r0, const Point2& r1, double u, bool bAlongX)
{
	const double u0(mainOf(r0, bAlongX)), v0(otherOf(r0, bAlongX));
	const double u1(mainOf(r1, bAlongX)), v1(otherOf(r1, bAlongX));
	const Real du(Real(u) - u0), dv(Real(v1) - v0), dd(Real(u1) - u0);
	const Real t(du * dv / dd);
	const Real v(v0 + t);
	// Three differences, two products and a sum, each rounded once.
	const Real err(8 * LDBL_EPSILON * (std::fabs(t) + std::fabs(v)));
	double out;
	if(roundedIfCertain(v, err, out)) return out;
	mpq_t a, b, c, r;
	mpq_inits(a, b, c, r, NULL);
	mpq_set_d(a, u);
	mpq_set_d(r, u0);
	mpq_sub(a, a, r);
	mpq_set_d(b, v1);
	mpq_set_d(r, v0);
	mpq_sub(b, b, r);
	mpq_set_d(c, u1);
	mpq_set_d(r, u0);
	mpq_sub(c, c, r);
	mpq_mul(a, a, b);
	mpq_div(a, a, c);
	mpq_set_d(r, v0);
	mpq_add(a, a, r);
	out = nearestDouble(a);
	mpq_clears(a, b, c, r, NULL);
	return out;
}

// The spacing of doubles at the magnitude of M (M >= 0), the same for M
// scaled by any power of two: zero below the normal range (the doubles'
// own spacing, spacingAt, stops shrinking there) and at zero.
inline double spacing(double M)
{
	return M > 0.0 && std::isnormal(M) ? spacingAt(M) : 0.0;
}

// u strictly between a and b.
inline bool isStrictlyInside(double u, double a, double b)
{
	return std::min(a, b) < u && u < std::max(a, b);
}

// The middle of a and b, rounded.
inline double middle(double a, double b)
{
	const double m((a + b) / 2.0);
	return std::isfinite(m) ? m : a / 2.0 + b / 2.0;
}

// r0-r1 runs through p and q within rounding: its point v at the middle of
// the piece lies next to the piece (a guard against a wrong input segment).
bool isLineOfPiece(const Point2& r0, const Point2& r1, const Point2& p, const Point2& q, bool bAlongX, double v)
{
	const double lo(std::min(otherOf(p, bAlongX), otherOf(q, bAlongX)));
	const double hi(std::max(otherOf(p, bAlongX), otherOf(q, bAlongX)));
	double M(0.0);
	for(const Point2* pX: {&r0, &r1, &p, &q}) M = std::max(M, std::max(std::fabs(pX->x()), std::fabs(pX->y())));
	const double slack(8.0 * spacing(M));
	return lo - slack <= v && v <= hi + slack;
}

// The hull vertex before pV (bBefore) or after it, where pT is a triangle
// at pV next to a hull edge at pV: a rotation around pV away from that edge
// to the other hull edge at pV. NULL when none is found (pV inside).
const Point2* hullNeighbour(Triangle2* pT, Point2* pV, bool bBefore)
{
	Triangle2* pX(pT);
	for(int guard = 0; guard < 1 << 20 && pX != NULL; ++guard)
	{
		int k(0);
		while(k < 3 && pX->getCorner(k) != pV) ++k;
		if(k == 3) return NULL;
		// Before pV the rotation goes counter-clockwise and crosses the edge
		// opposite corner k+1; after it clockwise across the one opposite k+2.
		const int across(bBefore ? (k + 1) % 3 : (k + 2) % 3);
		Triangle2* pN(pX->getOppositeTriangle(across));
		if(pN == NULL) return pX->getCorner(bBefore ? (k + 2) % 3 : (k + 1) % 3);
		pX = pN;
		if(pX == pT) return NULL;
	}
	return NULL;
}

// Signed distance of (x, y) from the line a->b, positive on its left. In
// long double: split points choose among distances far below a unit in the
// last place of the coordinates.
long double distLeft(const Point2& a, const Point2& b, long double x, long double y)
{
	const long double ux((long double)b.x() - a.x()), uy((long double)b.y() - a.y());
	const long double l(std::sqrt(ux * ux + uy * uy));
	return l > 0.0L ? (ux * (y - a.y()) - uy * (x - a.x())) / l : HUGE_VALL;
}


// Each thread tests with its own object (no filter bound: robust stages).
GeomTest& exactTest()
{
	thread_local GeomTest test;
	return test;
}

} // namespace

bool getSegmentSplitPoint(const Point2& r0, const Point2& r1, const Point2& p, const Point2& q, Point2& out)
{
	const bool bRoot(!(r0 == r1));
	const Point2& a(bRoot ? r0 : p);
	const Point2& b(bRoot ? r1 : q);
	bool bAlongX(isAlongX(a, b));
	double u(middle(mainOf(p, bAlongX), mainOf(q, bAlongX)));
	if(!isStrictlyInside(u, mainOf(p, bAlongX), mainOf(q, bAlongX))) return false;
	double v(nearestOnLine(a, b, u, bAlongX));
	if(!isLineOfPiece(a, b, p, q, bAlongX, v))
	{
		// Not the piece's segment: the piece's own line.
		bAlongX = isAlongX(p, q);
		u = middle(mainOf(p, bAlongX), mainOf(q, bAlongX));
		if(!isStrictlyInside(u, mainOf(p, bAlongX), mainOf(q, bAlongX))) return false;
		v = nearestOnLine(p, q, u, bAlongX);
	}
	out = fromAxes(u, v, bAlongX);
	return !(out == p) && !(out == q);
}

bool getHullSplitPoint(const Point2& r0, const Point2& r1, Triangle2* pT, int i, double lengthFloor, Point2& out)
{
	Point2* pP(pT->getCorner((i + 1) % 3));
	Point2* pQ(pT->getCorner((i + 2) % 3));
	const Point2& p(*pP);
	const Point2& q(*pQ);
	bool bRoot(!(r0 == r1));
	bool bAlongX(isAlongX(bRoot ? r0 : p, bRoot ? r1 : q));
	double pu(mainOf(p, bAlongX)), qu(mainOf(q, bAlongX));
	double um(middle(pu, qu));
	if(!isStrictlyInside(um, pu, qu)) return false;
	if(bRoot && !isLineOfPiece(r0, r1, p, q, bAlongX, nearestOnLine(r0, r1, um, bAlongX)))
	{
		// Not the piece's segment: the piece's own line.
		bRoot = false;
		bAlongX = isAlongX(p, q);
		pu = mainOf(p, bAlongX);
		qu = mainOf(q, bAlongX);
		um = middle(pu, qu);
		if(!isStrictlyInside(um, pu, qu)) return false;
	}
	const Point2& a(bRoot ? r0 : p);
	const Point2& b(bRoot ? r1 : q);
	GeomTest& exact(exactTest());
	const Point2* pZ(hullNeighbour(pT, pP, true));
	const Point2* pW(hullNeighbour(pT, pQ, false));
	// On the edge or outside, and every hull vertex stays one.
	auto keepsHull = [&](const Point2& m) {
		return exact.getOrientation2_robust(p, q, m) != ORIENTATION2_CCW &&
			(pZ == NULL || exact.getOrientation2_robust(*pZ, p, m) != ORIENTATION2_CW) &&
			(pW == NULL || exact.getOrientation2_robust(m, q, *pW) != ORIENTATION2_CW);
	};

	// The segment's rounded points in convex position: the interior lies
	// to the left of p->q, so the chain bulges to the right of a->b when
	// both run the same way.
	const bool bSameWay((Real(b.x()) - a.x()) * (Real(q.x()) - p.x()) + (Real(b.y()) - a.y()) * (Real(q.y()) - p.y()) > 0);
	const OutwardChain chain(a, b, !bSameWay);
	Point2 m;
	if(chain.getPointBetween(p, q, m) && !(m == p) && !(m == q) && isStrictlyInside(mainOf(m, bAlongX), pu, qu) && keepsHull(m))
	{
		out = m;
		return true;
	}

	// No chain point: the ends lie on no common grid (the segment crosses a
	// power of two), the piece is shorter than the chain's spacing, or a
	// neighbouring hull edge is in the way. Along an axis the middle lies on
	// the edge, and so do the middles of its halves: every hull vertex
	// stays, and the edge stays straight.
	const Point2 mid(fromAxes(um, nearestOnLine(a, b, um, bAlongX), bAlongX));
	const bool bMidOnEdge(!(mid == p) && !(mid == q) && exact.getOrientation2_robust(p, q, mid) == ORIENTATION2_COLLINEAR);
	if(bMidOnEdge && (p.x() == q.x() || p.y() == q.y()))
	{
		out = mid;
		return true;
	}

	// Otherwise a point on the edge's line or just outside the hull that
	// keeps every hull vertex on it, so that no triangle is left between the
	// hull and the zone border. Splits of the halves need room of their own:
	// the chain of split points bends outwards like a parabola, whose arc
	// over a half is a quarter of the arc over the whole, down to pieces of
	// lengthFloor, which need one unit in the last place; at most 2^18 units
	// in the last place, and no more than a third of the room that the
	// neighbouring hull edges leave.
	auto room = [&](Real x, Real y) {
		Real r(HUGE_VALL);
		if(pZ != NULL) r = std::min(r, distLeft(*pZ, p, x, y));
		if(pW != NULL) r = std::min(r, distLeft(q, *pW, x, y));
		return r;
	};
	const double M(std::max(std::max(std::fabs(p.x()), std::fabs(p.y())), std::max(std::fabs(q.x()), std::fabs(q.y()))));
	const Real ulp(spacing(M));
	const double dx(q.x() - p.x()), dy(q.y() - p.y());
	const Real len(std::sqrt(Real(dx) * dx + Real(dy) * dy));
	const Real ratio(lengthFloor > 0.0 ? len / lengthFloor : Real(1));
	const Real arc(2 * ulp * std::min(Real(131072), std::max(Real(1), ratio * ratio)));
	const Real target(std::max(Real(0), std::min(room((Real(p.x()) + q.x()) / 2, (Real(p.y()) + q.y()) / 2) / 3, arc)));
	// The shift of the other coordinate that moves a point of the line the
	// distance target outwards (to the right of p->q).
	const bool bEdgeAlongX(std::fabs(dx) >= std::fabs(dy));
	const Real shift(bEdgeAlongX ? (dx > 0.0 ? -1 : 1) * target * len / std::fabs(dx) : (dy > 0.0 ? 1 : -1) * target * len / std::fabs(dy));
	const Real slope(bEdgeAlongX ? Real(dy) / dx : Real(dx) / dy);

	// Candidates around the middle along the edge's main axis: the rounded
	// point of the segment, and the doubles next to the target's distance.
	struct Cand { Real score; Point2 m; };
	std::vector<Cand> vCand;
	const Real tiny(ulp / 1048576);
	auto offer = [&](const Point2& m) {
		if(m == p || m == q) return;
		const Real dev(-distLeft(p, q, m.x(), m.y()));
		const Real score(std::min(std::min(dev, target), room(m.x(), m.y())));
		if(score < -tiny) return; // inside the hull
		vCand.push_back(Cand{score, m});
	};
	const double eu(bEdgeAlongX ? p.x() : p.y()), eq(bEdgeAlongX ? q.x() : q.y());
	double lo(middle(eu, eq)), hi(lo);
	for(int k = 0; k <= 32; ++k)
	{
		for(int side = 0; side < (k == 0 ? 1 : 2); ++side)
		{
			const double u(side == 0 ? lo : hi);
			if(!isStrictlyInside(u, eu, eq)) continue;
			if(bEdgeAlongX == bAlongX) offer(fromAxes(u, nearestOnLine(a, b, u, bAlongX), bAlongX));
			const Real vLine(bEdgeAlongX ? p.y() + (u - Real(p.x())) * slope : p.x() + (u - Real(p.y())) * slope);
			const double vTarget(static_cast<double>(vLine + shift));
			for(double v: {vTarget, std::nextafter(vTarget, HUGE_VAL), std::nextafter(vTarget, -HUGE_VAL)})
			{
				offer(bEdgeAlongX ? Point2(u, v) : Point2(v, u));
			}
		}
		lo = std::nextafter(lo, -HUGE_VAL);
		hi = std::nextafter(hi, HUGE_VAL);
	}
	std::stable_sort(vCand.begin(), vCand.end(), [](const Cand& x, const Cand& y) { return x.score > y.score; });
	for(const Cand& c: vCand)
	{
		if(!keepsHull(c.m)) continue;
		out = Point2(c.m.x(), c.m.y());
		return true;
	}
	// A point on the edge may remain.
	if(bMidOnEdge)
	{
		out = mid;
		return true;
	}
	return false;
}

} // namespace ORVEL_TRIVANE2D
