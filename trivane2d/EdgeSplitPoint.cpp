// centerWithShift: a point of a segment's line near its middle, found by
// bisection on exact orientations along each axis.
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

} // namespace ORVEL_TRIVANE2D
