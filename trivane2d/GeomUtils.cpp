#include "GeomUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <utility>

#include <gmp.h>

#include "Diagnostics.h"

namespace ORVEL_TRIVANE2D {

bool Point2::isBetween(const Point2& a, const Point2& b) const
{
	if(b == *this || b == a) return true;
	const double dPA(sqDistance25D(*this, a));
	return dPA >= sqDistance25D(*this, b) && dPA >= sqDistance25D(b, a);
}

bool Point2::isStrictlyBetween(const Point2& a, const Point2& b) const
{
	const double dPA(sqDistance25D(*this, a));
	return dPA > sqDistance25D(*this, b) && dPA > sqDistance25D(a, b);
}

void commonRange(double a0, double a1, double b0, double b1, double& lo, double& hi)
{
	if(a0 > a1) std::swap(a0, a1);
	if(b0 > b1) std::swap(b0, b1);
	if(a1 >= b0 && a0 <= b1)
	{
		lo = std::max(a0, b0);
		hi = std::min(a1, b1);
		return;
	}
	printWarning("commonRange()", "empty range, unexpected, returning +DBL_MAX,-DBL_MAX");
	lo = DBL_MAX;
	hi = -DBL_MAX;
}

void getClampedLineIntersection(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& p4, double& x, double& y)
{
	if(p1 == p3 || p1 == p4)
	{
		x = p1.x();
		y = p1.y();
		return;
	}
	if(p2 == p3 || p2 == p4)
	{
		x = p2.x();
		y = p2.y();
		return;
	}
	const double x1(p1.x()), y1(p1.y()), x2(p2.x()), y2(p2.y());
	const double x3(p3.x()), y3(p3.y()), x4(p4.x()), y4(p4.y());
	double xlo, xhi, ylo, yhi;
	commonRange(x1, x2, x3, x4, xlo, xhi);
	commonRange(y1, y2, y3, y4, ylo, yhi);

	const double D((x1 - x2) * (y3 - y4) - (x3 - x4) * (y1 - y2));
	if(!(D == 0.0))
	{
		const double A(x1 * y2 - y1 * x2);
		const double B(x3 * y4 - x4 * y3);
		x = ((x3 - x4) * A - (x1 - x2) * B) / D;
		y = ((y3 - y4) * A - (y1 - y2) * B) / D;
	}
	else
	{
		x = (xlo + xhi) / 2.0;
		y = (ylo + yhi) / 2.0;
	}
	if(x < xlo) x = xlo;
	else if(x > xhi) x = xhi;
	if(y < ylo) y = ylo;
	else if(y > yhi) y = yhi;
}

namespace {

// Each thread bisects with its own predicates: the bound is rewritten by
// every call, so one shared object would race between threads.
GeomTest& bisectionTest()
{
	thread_local GeomTest test;
	return test;
}

double maxAbs(double a, double b) { return std::max(std::fabs(a), std::fabs(b)); }

double bisectToLine(const Point2& p0, const Point2& p1, const Point2& q, double step, GeomTest& test)
{
	double lo(q.x() - step);
	double hi(q.x() + step);
	// The filter bound must cover every coordinate the determinant sees,
	// the line's ends included; a bound taken from the window alone lets the
	// filter decide wrongly for lines given by larger or negative points.
	double bound(std::max(maxAbs(lo, hi), std::fabs(q.y())));
	bound = std::max(bound, std::max(maxAbs(p0.x(), p0.y()), maxAbs(p1.x(), p1.y())));
	test.setMaxAbsCoordinate(bound);

	const Orientation2 oLo(test.getOrientation2(p0, p1, Point2(lo, q.y())));
	const Orientation2 oHi(test.getOrientation2(p0, p1, Point2(hi, q.y())));
	if(oLo == ORIENTATION2_COLLINEAR || oLo == oHi) return q.x();

	double half((hi - lo) / 2.0);
	if(q.x() + half == q.x()) return q.x();
	double mid(q.x());
	// Halving a window of doubles ends long before this many steps; the cap
	// only guards against non-finite input.
	for(int iter = 0; iter < 4096; ++iter)
	{
		mid = lo + half;
		const Orientation2 o(test.getOrientation2(p0, p1, Point2(mid, q.y())));
		if(o == ORIENTATION2_COLLINEAR) return mid;
		if(o == oHi) hi = mid;
		else if(o == oLo) lo = mid;
		else return mid; // high end on the line, midpoint beyond it: neither end can move
		half = (hi - lo) / 2.0;
		if(mid + half == mid) return mid;
	}
	return mid;
}

Point2 swapXY(const Point2& p) { return Point2(p.y(), p.x()); }

// A full copy: coordinates, custom index and incident triangle.
void copyFull(const Point2& src, Point2& out)
{
	out = src;
	out.setIncidentTriangle(src.getIncidentTriangle());
}

double angleBetween(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1)
{
	const Vector2 u(normalize(a1 - a0));
	const Vector2 v(normalize(b1 - b0));
	double c(u * v);
	if(c < -1.0) c = -1.0;
	if(c > 1.0) c = 1.0;
	return std::acos(c) * 180.0 / 3.14159;
}

bool endpointFallback(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& out)
{
	if(a0.isBetween(a1, b0)) copyFull(b0, out);
	else if(a0.isBetween(a1, b1)) copyFull(b1, out);
	else if(b0.isBetween(b1, a0)) copyFull(a0, out);
	else if(b0.isBetween(b1, a1)) copyFull(a1, out);
	else return false;
	return true;
}

// Ordering of ring keys: x, then y; NaN coordinates sort last and are
// equivalent to each other, so that the map stays well-formed.
struct RingKeyLess
{
	static bool lessCoord(double a, double b)
	{
		const bool na(std::isnan(a)), nb(std::isnan(b));
		if(na || nb) return !na && nb;
		return a < b;
	}
	bool operator()(const Point2& a, const Point2& b) const
	{
		if(lessCoord(a.x(), b.x())) return true;
		if(lessCoord(b.x(), a.x())) return false;
		return lessCoord(a.y(), b.y());
	}
};

// The double nearest to q (ties to the even one).
double roundToNearest(const mpq_t q)
{
	const int sign(mpq_sgn(q));
	const double d(mpq_get_d(q)); // towards zero
	if(sign == 0 || std::isinf(d)) return d;
	const double other(std::nextafter(d, sign > 0 ? HUGE_VAL : -HUGE_VAL));
	if(std::isinf(other)) return d;
	mpq_t mid, tmp;
	mpq_inits(mid, tmp, NULL);
	mpq_set_d(mid, d);
	mpq_set_d(tmp, other);
	mpq_add(mid, mid, tmp);
	mpz_mul_2exp(mpq_denref(mid), mpq_denref(mid), 1);
	mpq_canonicalize(mid);
	int c(mpq_cmp(q, mid));
	if(sign < 0) c = -c; // c > 0: q lies beyond the midpoint, away from zero
	mpq_clears(mid, tmp, NULL);
	if(c > 0) return other;
	if(c < 0) return d;
	uint64_t bits;
	std::memcpy(&bits, &d, sizeof bits);
	return (bits & 1u) == 0 ? d : other;
}

// base + t * (e - s) exactly, t = c1 / c2, rounded once.
bool exactCrossing(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, double& x, double& y)
{
	mpq_t q[8], u[2], v[2], w[2], c1, c2, tmp, t, r;
	const double in[8] = {a0.x(), a0.y(), a1.x(), a1.y(), b0.x(), b0.y(), b1.x(), b1.y()};
	for(int i = 0; i < 8; ++i)
	{
		mpq_init(q[i]);
		mpq_set_d(q[i], in[i]);
	}
	mpq_inits(u[0], u[1], v[0], v[1], w[0], w[1], c1, c2, tmp, t, r, NULL);
	for(int k = 0; k < 2; ++k)
	{
		mpq_sub(u[k], q[2 + k], q[k]);
		mpq_sub(v[k], q[6 + k], q[4 + k]);
		mpq_sub(w[k], q[4 + k], q[k]);
	}
	mpq_mul(c1, w[0], v[1]);
	mpq_mul(tmp, w[1], v[0]);
	mpq_sub(c1, c1, tmp);
	mpq_mul(c2, u[0], v[1]);
	mpq_mul(tmp, u[1], v[0]);
	mpq_sub(c2, c2, tmp);
	const bool bCross(mpq_sgn(c2) != 0);
	if(bCross)
	{
		mpq_div(t, c1, c2);
		for(int k = 0; k < 2; ++k)
		{
			mpq_mul(r, t, u[k]);
			mpq_add(r, r, q[k]);
			(k == 0 ? x : y) = roundToNearest(r);
		}
	}
	for(int i = 0; i < 8; ++i) mpq_clear(q[i]);
	mpq_clears(u[0], u[1], v[0], v[1], w[0], w[1], c1, c2, tmp, t, r, NULL);
	return bCross;
}

// base + dx with dx known up to err: the correctly rounded double of the
// sum when the interval around it cannot reach a rounding boundary, else
// NaN. Long double carries the sum and the half-ulp gaps of the result
// (exactly: they are powers of two within its range).
double roundedIfCertain(double base, long double dx, long double err)
{
	const long double s(static_cast<long double>(base) + dx);
	if(!std::isfinite(s) || !std::isfinite(err)) return std::nan("");
	const long double bb(s - base);
	const long double residual((base - (s - bb)) + (dx - bb)); // exact: base + dx - s
	const double r(static_cast<double>(s));
	const double up(std::nextafter(r, HUGE_VAL)), down(std::nextafter(r, -HUGE_VAL));
	if(!std::isfinite(r) || !std::isfinite(up) || !std::isfinite(down)) return std::nan("");
	const long double halfUp((static_cast<long double>(up) - r) / 2.0L);
	const long double halfDown((r - static_cast<long double>(down)) / 2.0L);
	// The exact sum lies within reach of r: s - r is exact (s and r are
	// within a factor of two), the rest is a relative 1e-12 of slack.
	const long double reach((std::fabs((s - r) + residual) + err) * (1.0L + 1e-12L));
	if(reach < std::min(halfUp, halfDown)) return r;
	return std::nan("");
}

} // namespace

bool lineCrossing(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, double& x, double& y)
{
	// Relative to a0, so that the offsets carry the precision and only the
	// final addition of a0 rounds; an error bound decides whether that
	// rounding is certain, else the crossing is computed exactly. The
	// offsets are computed in long double: where it is wider than double, the
	// bound is far below half an ulp of the result, and the exact computation
	// is left for crossings within a hair of a rounding boundary.
	typedef long double Real;
	const Real u(LDBL_EPSILON / 2.0L);
	const Real ux(Real(a1.x()) - a0.x()), uy(Real(a1.y()) - a0.y());
	const Real vx(Real(b1.x()) - b0.x()), vy(Real(b1.y()) - b0.y());
	const Real wx(Real(b0.x()) - a0.x()), wy(Real(b0.y()) - a0.y());
	const Real c1(wx * vy - wy * vx);
	const Real c2(ux * vy - uy * vx);
	const Real e1(8.0L * u * (std::fabs(wx * vy) + std::fabs(wy * vx)));
	const Real e2(8.0L * u * (std::fabs(ux * vy) + std::fabs(uy * vx)));
	if(std::fabs(c2) > 2.0L * e2 && std::isfinite(c1) && std::isfinite(c2))
	{
		const Real t(c1 / c2);
		const Real et((std::fabs(c1) * e2 + std::fabs(c2) * e1) / (std::fabs(c2) * (std::fabs(c2) - e2)) + 2.0L * u * std::fabs(t));
		const Real dx(t * ux), dy(t * uy);
		const Real ex((et * std::fabs(ux) + (std::fabs(t) + et) * 2.0L * u * std::fabs(ux) + 2.0L * u * std::fabs(dx)) * (1.0L + 16.0L * u));
		const Real ey((et * std::fabs(uy) + (std::fabs(t) + et) * 2.0L * u * std::fabs(uy) + 2.0L * u * std::fabs(dy)) * (1.0L + 16.0L * u));
		const double rx(roundedIfCertain(a0.x(), dx, ex));
		const double ry(roundedIfCertain(a0.y(), dy, ey));
		if(!std::isnan(rx) && !std::isnan(ry))
		{
			x = rx;
			y = ry;
			return true;
		}
	}
	return exactCrossing(a0, a1, b0, b1, x, y);
}

double bisectToLine(const Point2& p0, const Point2& p1, const Point2& q, double step)
{
	return bisectToLine(p0, p1, q, step, bisectionTest());
}

Point2 centerWithShift(const Point2& p0, const Point2& p1)
{
	const Point2 m((p0.x() + p1.x()) / 2.0, (p0.y() + p1.y()) / 2.0);
	const double dx(std::fabs(p0.x() - p1.x()));
	const double dy(std::fabs(p0.y() - p1.y()));
	// The window is a hundredth of the extent, at most 2^-10 of the binary
	// magnitude of the coordinates: about 0.001 for coordinates from 1 to 2,
	// and the same point, scaled, for every input scaled by a power of two.
	// The cap keeps the point near the middle where the line runs nearly
	// along the searched axis.
	const double M(std::max(maxAbs(p0.x(), p0.y()), maxAbs(p1.x(), p1.y())));
	const double cap(M > 0.0 ? std::ldexp(1.0, std::ilogb(M) - 10) : 0.0);
	const double stepX(std::min(dx / 100.0, cap));
	const double stepY(std::min(dy / 100.0, cap));
	GeomTest& test(bisectionTest());
	double x, y;
	if(dx < dy)
	{
		x = bisectToLine(p0, p1, m, stepX, test);
		y = bisectToLine(swapXY(p0), swapXY(p1), Point2(m.y(), x), stepY, test);
	}
	else
	{
		y = bisectToLine(swapXY(p0), swapXY(p1), Point2(m.y(), m.x()), stepY, test);
		x = bisectToLine(p0, p1, Point2(m.x(), y), stepX, test);
	}
	return Point2(x, y);
}

namespace {

// The hull vertex before pV (bBefore) or after it, where pT is a triangle
// at pV next to a hull edge at pV: a rotation around pV away from that edge
// to the other hull edge at pV. NULL when none is found (pV inside).
Point2* hullNeighbour(Triangle2* pT, Point2* pV, bool bBefore)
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
// long double: the deepest splits choose among distances far below a unit
// in the last place of the coordinates.
long double distLeft(const Point2& a, const Point2& b, long double x, long double y)
{
	const long double ux((long double)b.x() - a.x()), uy((long double)b.y() - a.y());
	const long double l(std::sqrt(ux * ux + uy * uy));
	return l > 0.0L ? (ux * (y - a.y()) - uy * (x - a.x())) / l : HUGE_VALL;
}

// A point next to the middle of the hull edge p->q (the mesh on its left),
// strictly on its right, that leaves z (the hull vertex before p) and w
// (the one after q) convex or flat, so p and q stay hull vertices. Later
// splits of the two halves need room of their own: the point goes a third
// of the way into the room that the neighbouring hull edges leave, which
// leaves both halves a third of it (a flat arc), at most 2^18 units in the
// last place away from the edge.
bool pointOutsideHullEdge(const Point2& p, const Point2& q, const Point2* pZ, const Point2* pW, GeomTest& exact, Point2& out)
{
	auto room = [&](long double x, long double y) {
		long double r(HUGE_VALL);
		if(pZ != NULL) r = std::min(r, distLeft(*pZ, p, x, y));
		if(pW != NULL) r = std::min(r, distLeft(q, *pW, x, y));
		return r;
	};
	const double dx(q.x() - p.x()), dy(q.y() - p.y());
	const double mx((p.x() + q.x()) / 2.0), my((p.y() + q.y()) / 2.0);
	const double M(std::max(maxAbs(p.x(), p.y()), maxAbs(q.x(), q.y())));
	const long double cap(262144.0L * ulpScale(M));
	const long double target(std::max(0.0L, std::min(room(((long double)p.x() + q.x()) / 2.0L, ((long double)p.y() + q.y()) / 2.0L) / 3.0L, cap)));
	const bool bAlongX(std::fabs(dx) >= std::fabs(dy));
	const long double len(std::sqrt((long double)dx * dx + (long double)dy * dy));
	const long double slope(bAlongX ? (long double)(q.y() - p.y()) / (q.x() - p.x()) : (long double)(q.x() - p.x()) / (q.y() - p.y()));
	// The shift of the other coordinate that moves a point of the line the
	// distance target to the right.
	const long double shift(bAlongX ? (dx > 0.0 ? -1.0L : 1.0L) * target * len / std::fabs(dx) :
		(dy > 0.0 ? 1.0L : -1.0L) * target * len / std::fabs(dy));
	// Candidates on the doubles around the middle along the main axis; their
	// distances from the line spread over a unit in the last place, so more
	// of them reach finer targets. Best score first, then the exact checks.
	struct Cand { long double score; Point2 m; };
	std::vector<Cand> vCand;
	const int K(64);
	double lo(bAlongX ? mx : my), hi(lo);
	for(int k = 0; k <= K; ++k)
	{
		for(int side = 0; side < (k == 0 ? 1 : 2); ++side)
		{
			const double u(side == 0 ? lo : hi);
			const long double vLine(bAlongX ? p.y() + (u - (long double)p.x()) * slope : p.x() + (u - (long double)p.y()) * slope);
			const double vTarget(double(vLine + shift));
			for(double v: {vTarget, std::nextafter(vTarget, HUGE_VAL), std::nextafter(vTarget, -HUGE_VAL)})
			{
				const Point2 m(bAlongX ? Point2(u, v) : Point2(v, u));
				if(m == p || m == q) continue;
				const long double dev(-distLeft(p, q, m.x(), m.y()));
				vCand.push_back(Cand{std::min(std::min(dev, target), room(m.x(), m.y())), m});
			}
		}
		lo = std::nextafter(lo, -HUGE_VAL);
		hi = std::nextafter(hi, HUGE_VAL);
	}
	std::stable_sort(vCand.begin(), vCand.end(), [](const Cand& a, const Cand& b) { return a.score > b.score; });
	for(const Cand& c: vCand)
	{
		if(exact.getOrientation2_robust(p, q, c.m) != ORIENTATION2_CW) continue;
		if(pZ != NULL && exact.getOrientation2_robust(*pZ, p, c.m) == ORIENTATION2_CW) continue;
		if(pW != NULL && exact.getOrientation2_robust(c.m, q, *pW) == ORIENTATION2_CW) continue;
		out = Point2(c.m.x(), c.m.y());
		return true;
	}
	return false;
}

} // namespace

Point2 getEdgeSplitPoint(Triangle2* pT, int i, GeomTest& test)
{
	(void)test;
	Point2* pP(pT->getCorner((i + 1) % 3));
	Point2* pQ(pT->getCorner((i + 2) % 3));
	const Point2& p(*pP);
	const Point2& q(*pQ);
	// Exact stages only: the points tried lie next to the hull and may lie
	// beyond the coordinate bound of the caller's filter.
	GeomTest& exact(bisectionTest());
	auto withinBox = [&](const Point2& m) { return !(m == p) && !(m == q) && std::min(p.x(), q.x()) <= m.x() &&
		m.x() <= std::max(p.x(), q.x()) && std::min(p.y(), q.y()) <= m.y() && m.y() <= std::max(p.y(), q.y()); };

	// A point exactly on the edge changes no other hull vertex. Along an
	// axis that point always exists and stays splittable.
	const double mx((p.x() + q.x()) / 2.0);
	const double my((p.y() + q.y()) / 2.0);
	Point2 exactPoint(p.x(), p.y());
	for(const Point2& m: {Point2(mx, my), centerWithShift(p, q)})
	{
		if(withinBox(m) && exact.getOrientation2_robust(p, q, m) == ORIENTATION2_COLLINEAR)
		{
			exactPoint = Point2(m.x(), m.y());
			break;
		}
	}
	if(!(exactPoint == p))
	{
		// Along an axis, or where the halves can be halved exactly again, the
		// exact point keeps later splits on the edge too.
		if(p.x() == q.x() || p.y() == q.y()) return exactPoint;
		// (Exact splits that run out a few levels down would leave flat hull
		// vertices, next to which no point off the edge keeps the hull.)
		bool bDeep(true);
		for(const Point2* pEnd: {&p, &q})
		{
			Point2 h(exactPoint);
			for(int level = 0; level < 24 && bDeep; ++level)
			{
				h = Point2((pEnd->x() + h.x()) / 2.0, (pEnd->y() + h.y()) / 2.0);
				bDeep = exact.getOrientation2_robust(p, q, h) == ORIENTATION2_COLLINEAR;
			}
		}
		if(bDeep) return exactPoint;
	}

	// Otherwise a point just outside the hull that keeps it convex, so that
	// no vertex ends up inside the hull between it and the zone border.
	Point2* pZ(hullNeighbour(pT, pP, true));
	Point2* pW(hullNeighbour(pT, pQ, false));
	Point2 best;
	if(pointOutsideHullEdge(p, q, pZ, pW, exact, best)) return best;
	// No point off the edge keeps the hull; one on it may remain, else the
	// caller's give-up path.
	return exactPoint;
}

bool getIntersectionPoint(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& out)
{
	// 1. Shared endpoints.
	if(a0 == b0 || a0 == b1)
	{
		copyFull(a0, out);
		return true;
	}
	if(a1 == b0 || a1 == b1)
	{
		copyFull(a1, out);
		return true;
	}

	// 2. Line intersection: the crossing rounded once from its exact value,
	// so that it does not depend on where the segments lie or on their size.
	// No distance snaps it to an endpoint: one that lies on the other segment
	// is the exact crossing already, and any other distance would bend the
	// segments by an amount fixed in units.
	double cx(0.0), cy(0.0);
	if(lineCrossing(a0, a1, b0, b1, cx, cy))
	{
		out = Point2(cx, cy);
		// An endpoint on the other segment is returned as itself.
		for(const Point2* pEnd: {&a0, &a1, &b0, &b1})
		{
			if(*pEnd == out)
			{
				out = *pEnd;
				return true;
			}
		}
		// Where the segments meet, the exact crossing lies in both boxes,
		// whose corners are doubles, so rounding keeps it there: inside both
		// lenses of the betweenness test.
		if(a0.isBetween(a1, out) && b0.isBetween(b1, out)) return true;
		const double angle(angleBetween(a0, a1, b0, b1));
		if(angle > 1.0 && angle < 179.0) return false;
		return endpointFallback(a0, a1, b0, b1, out);
	}

	// 3. Parallel lines.
	const double D((b0.y() - b1.y()) * (a0.x() - a1.x()) - (a0.y() - a1.y()) * (b0.x() - b1.x()));
	std::cout << "denomx=" << D << ", denomy=" << D << std::endl;
	const double angle(angleBetween(a0, a1, b0, b1));
	if(angle > 2.0 && angle < 178.0)
	{
		std::cout << "\n\ngetIntersectionPoint: No solution, angle is: " << angle << std::endl;
		return false;
	}
	return endpointFallback(a0, a1, b0, b1, out);
}

bool sortRing(std::vector<Segment2>& segments)
{
	if(segments.empty()) return false;
	std::multimap<Point2, size_t, RingKeyLess> mPointToSeg;
	for(size_t i = 0; i < segments.size(); ++i)
	{
		mPointToSeg.insert(std::make_pair(segments[i].getSrc(), i));
		mPointToSeg.insert(std::make_pair(segments[i].getTrg(), i));
	}
	std::vector<bool> vUsed(segments.size(), false);
	std::vector<Segment2> vRing;
	vRing.reserve(segments.size());
	vRing.push_back(segments[0]);
	vUsed[0] = true;
	const Point2 start(segments[0].getSrc());
	while(true)
	{
		const Point2 e(vRing.back().getTrg());
		if(e == start)
		{
			segments.swap(vRing);
			return true;
		}
		typedef std::multimap<Point2, size_t, RingKeyLess>::const_iterator It;
		const std::pair<It, It> range(mPointToSeg.equal_range(e));
		const size_t n(size_t(std::distance(range.first, range.second)));
		if(n != 2)
		{
			std::cout << "Distance=" << n << std::endl;
			printWarning("sortRing()", "Not a ring1");
			return false;
		}
		It it(range.first);
		size_t idx(it->second);
		if(vUsed[idx])
		{
			++it;
			idx = it->second;
			if(vUsed[idx])
			{
				printWarning("sortRing()", "Not a ring2");
				return false;
			}
		}
		Segment2 next(segments[idx]);
		if(next.getSrc() != e) next.swapSrcTrg();
		if(next.getSrc() != e)
		{
			printWarning("sortRing()", "Not a ring3");
			return false;
		}
		vRing.push_back(next);
		vUsed[idx] = true;
	}
}

void getBorders(const std::vector<Triangle2*>& triangles, std::vector<Segment2>& borders)
{
	const std::set<Triangle2*> sT(triangles.begin(), triangles.end());
	for(size_t k = 0; k < triangles.size(); ++k)
	{
		Triangle2* pT(triangles[k]);
		if(pT == NULL) continue;
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pNeigh(pT->getOppositeTriangle(i));
			if(pNeigh == NULL || sT.find(pNeigh) == sT.end())
			{
				borders.push_back(Segment2(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3)));
			}
		}
	}
}

void getConnectedComponents(std::vector<Triangle2*> triangles, std::vector<std::vector<Triangle2*> >& components)
{
	std::sort(triangles.begin(), triangles.end());
	std::set<Triangle2*> sT(triangles.begin(), triangles.end());
	sT.erase(static_cast<Triangle2*>(NULL)); // no triangle to walk from; counted as missing
	size_t numOut(0);
	std::vector<Triangle2*> vStack;
	while(!sT.empty())
	{
		Triangle2* pFirst(*sT.begin());
		sT.erase(sT.begin());
		vStack.push_back(pFirst);
		components.push_back(std::vector<Triangle2*>());
		std::vector<Triangle2*>& comp(components.back());
		while(!vStack.empty())
		{
			Triangle2* pT(vStack.back());
			vStack.pop_back();
			comp.push_back(pT);
			++numOut;
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pNeigh(pT->getOppositeTriangle(i));
				if(pNeigh == NULL) continue;
				std::set<Triangle2*>::iterator it(sT.find(pNeigh));
				if(it != sT.end())
				{
					sT.erase(it);
					vStack.push_back(pNeigh);
				}
			}
		}
	}
	if(numOut != triangles.size())
	{
		printWarning("getConnectedComponents", " wrong number of triangles");
	}
}

} // namespace ORVEL_TRIVANE2D
