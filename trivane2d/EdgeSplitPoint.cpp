// Split points of an edge: centerWithShift, a point of a segment's line
// near its middle found by bisection on exact orientations along each axis,
// and getEdgeSplitPoint, a point of a mesh edge (or just outside the hull
// next to it) that does not lie inside its triangle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "GeomTest.h"
#include "GeomUtils.h"

namespace ORVEL_TRIVANE2D {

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

} // namespace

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

long double distLeft(const Point2& a, const Point2& b, long double x, long double y)
{
	const long double ux((long double)b.x() - a.x()), uy((long double)b.y() - a.y());
	const long double l(std::sqrt(ux * ux + uy * uy));
	return l > 0.0L ? (ux * (y - a.y()) - uy * (x - a.x())) / l : HUGE_VALL;
}

namespace {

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

Point2 getEdgeSplitPoint(Triangle2* pT, int i)
{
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

} // namespace ORVEL_TRIVANE2D
