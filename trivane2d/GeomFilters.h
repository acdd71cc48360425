// First (floating-point filter) stages of the exact predicates, inline so
// that the insertion and location loops pay no call for the common case;
// GeomTest uses the same functions, so both always decide alike. An
// undecided case goes to GeomTest's robust and exact stages.
#pragma once

#include <cfloat>
#include <cmath>

#include "GeomTest.h"
#include "Point2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {
namespace geomfilter {

// Relative error bound of the plain orientation determinant:
// (3 + 16 eps) eps with eps = 2^-53.
constexpr double ORIENT_ERR_REL(3.3306690738754716e-16);
// Relative error bound of the in-circle determinant against its permanent.
constexpr double INCIRCLE_ERR_REL(3.33e-15);
// Nonzero coordinate differences at least this large (and the rest zero)
// keep every product of four of them clear of the subnormal range.
constexpr double INCIRCLE_MIN_DIFF(0x1p-250);

inline bool diffUsable(double d)
{
	const double a(std::fabs(d));
	return a >= INCIRCLE_MIN_DIFF || a == 0.0;
}

// Orientation of (p0, p1, p2): the filter against the object's bound (or
// the bare sign where no bound was set), then the robust stages.
inline Orientation2 orientation(const GeomTest& gt, const Point2& p0, const Point2& p1, const Point2& p2)
{
	const double t1((p1.y() - p2.y()) * (p0.x() - p2.x()));
	const double t2((p0.y() - p2.y()) * (p1.x() - p2.x()));
	const double det(t1 - t2);
	const double upperBound(gt.getUpperBound());
	if(upperBound != 0.0)
	{
		double bound(ORIENT_ERR_REL * (std::fabs(t1) + std::fabs(t2)));
		if(!(bound > upperBound)) bound = upperBound;
		if(det > bound) return ORIENTATION2_CCW;
		if(det < -bound) return ORIENTATION2_CW;
	}
	else
	{
		// Bound never set: the sign of the floating-point determinant.
		if(det > 0.0 && det <= DBL_MAX) return ORIENTATION2_CCW;
		if(det < 0.0 && det >= -DBL_MAX) return ORIENTATION2_CW;
	}
	return gt.getOrientation2_robust(p0, p1, p2);
}

// In-circle filter: 1 inside, 2 outside, 0 undecided.
inline int inCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p)
{
	const double ax(c0.x() - p.x()), ay(c0.y() - p.y());
	const double bx(c1.x() - p.x()), by(c1.y() - p.y());
	const double cx(c2.x() - p.x()), cy(c2.y() - p.y());
	const double la2(ax * ax + ay * ay);
	const double lb2(bx * bx + by * by);
	const double lc2(cx * cx + cy * cy);
	const double cyax(cy * ax), cxay(cx * ay);
	const double cxby(cx * by), cybx(cy * bx);
	const double bxay(bx * ay), byax(by * ax);
	const double det((cxay - cyax) * lb2 + (cybx - cxby) * la2 + (byax - bxay) * lc2);
	const double perm((std::fabs(cyax) + std::fabs(cxay)) * lb2 + (std::fabs(cxby) + std::fabs(cybx)) * la2 +
		(std::fabs(bxay) + std::fabs(byax)) * lc2);
	const double bound(perm * INCIRCLE_ERR_REL);
	if(!(det > bound) && !(det < -bound)) return 0; // includes NaN and infinities
	if(!(bound <= DBL_MAX)) return 0;
	if(!(diffUsable(ax) && diffUsable(ay) && diffUsable(bx) && diffUsable(by) && diffUsable(cx) && diffUsable(cy)))
	{
		return 0;
	}
	return det > 0.0 ? 1 : 2;
}

// GeomTest::inCircle(pT, p) with the filter inline: 1 inside, 2 outside,
// 0 on the circle.
inline int inCircleSign(const GeomTest& gt, const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p)
{
	const int filtered(inCircle(c0, c1, c2, p));
	if(filtered != 0) return filtered;
	return gt.inCircle(c0, c1, c2, p);
}

inline int inCircleSign(const GeomTest& gt, const Triangle2* pT, const Point2* p)
{
	return inCircleSign(gt, *pT->getCorner(0), *pT->getCorner(1), *pT->getCorner(2), *p);
}

// GeomTest::isInCircle(pT, p) with the filter inline.
inline bool isInCircle(const GeomTest& gt, const Triangle2* pT, const Point2* p)
{
	const Point2& c0(*pT->getCorner(0));
	const Point2& c1(*pT->getCorner(1));
	const Point2& c2(*pT->getCorner(2));
	const int filtered(inCircle(c0, c1, c2, *p));
	if(filtered != 0) return filtered == 1;
	return gt.isInCircle(c0, c1, c2, *p);
}

} // namespace geomfilter
} // namespace ORVEL_TRIVANE2D
