#include "GeomUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <utility>

#include <gmp.h>

#include "Diagnostics.h"
#include "NearestDouble.h"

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

bool isStrictlyInsideCollinear(const Point2& a, const Point2& b, const Point2& q)
{
	if(q == a || q == b) return false;
	return std::min(a.x(), b.x()) <= q.x() && q.x() <= std::max(a.x(), b.x()) && std::min(a.y(), b.y()) <= q.y() &&
		q.y() <= std::max(a.y(), b.y());
}

bool isStrictlyInsideSegment(const GeomTest& geomTest, const Point2& v, const Point2& p, const Point2& q)
{
	return isStrictlyInsideCollinear(p, q, v) && geomTest.getOrientation2(p, q, v) == ORIENTATION2_COLLINEAR;
}

bool isNearlyOnSegmentPrecise(const Point2& v, const Point2& p, const Point2& q, double tol)
{
	if(v == p || v == q) return false;
	// Halved only where a difference overflows: halving drops the last
	// bit of a subnormal, and with it the answer at that scale.
	double dx(q.x() - p.x()), dy(q.y() - p.y()), wx(v.x() - p.x()), wy(v.y() - p.y()), t(tol);
	if(!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(wx) || !std::isfinite(wy))
	{
		dx = q.x() * 0.5 - p.x() * 0.5;
		dy = q.y() * 0.5 - p.y() * 0.5;
		wx = v.x() * 0.5 - p.x() * 0.5;
		wy = v.y() * 0.5 - p.y() * 0.5;
		t = tol * 0.5;
	}
	const double big(std::max(std::max(std::fabs(dx), std::fabs(dy)), std::max(std::fabs(wx), std::fabs(wy))));
	if(!(big > 0.0) || !std::isfinite(big)) return false;
	const int e(std::ilogb(big));
	dx = std::scalbn(dx, -e);
	dy = std::scalbn(dy, -e);
	wx = std::scalbn(wx, -e);
	wy = std::scalbn(wy, -e);
	t = std::scalbn(t, -e);
	// A tolerance below the normal range of the scaled values would pass
	// offsets whose products underflow to zero.
	if(!(t >= DBL_MIN)) return false;
	const double len2(dx * dx + dy * dy);
	const double dot(wx * dx + wy * dy);
	if(!(dot > 0.0) || !(dot < len2)) return false;
	const double cross(wx * dy - wy * dx);
	return std::fabs(cross) <= t * std::sqrt(len2);
}

bool closerToFirst(const Point2& c, const Point2& a, const Point2& b)
{
	// The differences, halved only where one overflows (halving drops the
	// last bit of a subnormal), then scaled by one power of two: no
	// underflow of the squares unless the two distances differ by far more
	// than rounding.
	double ax(c.x() - a.x()), ay(c.y() - a.y()), bx(c.x() - b.x()), by(c.y() - b.y());
	if(!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
	{
		ax = c.x() * 0.5 - a.x() * 0.5;
		ay = c.y() * 0.5 - a.y() * 0.5;
		bx = c.x() * 0.5 - b.x() * 0.5;
		by = c.y() * 0.5 - b.y() * 0.5;
	}
	const double big(std::max(std::max(std::fabs(ax), std::fabs(ay)), std::max(std::fabs(bx), std::fabs(by))));
	if(!(big > 0.0) || !std::isfinite(big)) return true;
	const int e(std::ilogb(big));
	ax = std::scalbn(ax, -e);
	ay = std::scalbn(ay, -e);
	bx = std::scalbn(bx, -e);
	by = std::scalbn(by, -e);
	return ax * ax + ay * ay <= bx * bx + by * by;
}

namespace {

// Exact rationals of the vectors b - a and c - a.
class ExactOffsets
{
public:
	ExactOffsets(const Point2& c, const Point2& a, const Point2& b)
	{
		mpq_inits(ux, uy, wx, wy, t, NULL);
		diff(ux, b.x(), a.x());
		diff(uy, b.y(), a.y());
		diff(wx, c.x(), a.x());
		diff(wy, c.y(), a.y());
	}
	~ExactOffsets() { mpq_clears(ux, uy, wx, wy, t, NULL); }
	ExactOffsets(const ExactOffsets&) = delete;
	ExactOffsets& operator=(const ExactOffsets&) = delete;
	// (c - a).(b - a)
	void dot(mpq_t out)
	{
		mpq_mul(out, ux, wx);
		mpq_mul(t, uy, wy);
		mpq_add(out, out, t);
	}
	// |b - a|^2
	void length2(mpq_t out)
	{
		mpq_mul(out, ux, ux);
		mpq_mul(t, uy, uy);
		mpq_add(out, out, t);
	}
	// (b - a) x (c - a)
	void cross(mpq_t out)
	{
		mpq_mul(out, ux, wy);
		mpq_mul(t, uy, wx);
		mpq_sub(out, out, t);
	}

private:
	void diff(mpq_t out, double x, double y)
	{
		mpq_set_d(out, x);
		mpq_set_d(t, y);
		mpq_sub(out, out, t);
	}
	mpq_t ux, uy, wx, wy, t;
};

} // namespace

bool projectsStrictlyInside(const Point2& c, const Point2& a, const Point2& b)
{
	ExactOffsets o(c, a, b);
	mpq_t dot, len2;
	mpq_inits(dot, len2, NULL);
	o.dot(dot);
	o.length2(len2);
	const bool bInside(mpq_sgn(dot) > 0 && mpq_cmp(dot, len2) < 0);
	mpq_clears(dot, len2, NULL);
	return bInside;
}

bool nearerToLine(const Point2& c, const Point2& a, const Point2& b, const Point2& d, const Point2& e, const Point2& f)
{
	// cross1^2 / len1^2 < cross2^2 / len2^2, without the division.
	ExactOffsets o1(c, a, b), o2(d, e, f);
	mpq_t l, r, len;
	mpq_inits(l, r, len, NULL);
	o1.cross(l);
	mpq_mul(l, l, l);
	o2.length2(len);
	mpq_mul(l, l, len);
	o2.cross(r);
	mpq_mul(r, r, r);
	o1.length2(len);
	mpq_mul(r, r, len);
	const bool bNearer(mpq_cmp(l, r) < 0);
	mpq_clears(l, r, len, NULL);
	return bNearer;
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
			(k == 0 ? x : y) = nearestDouble(r);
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
