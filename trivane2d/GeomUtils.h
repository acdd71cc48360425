// Free geometry functions shared by constraint insertion, refinement,
// cutting, import, zones, test data and the segment checker.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GeomTest.h"
#include "Point2.h"
#include "Segment2.h"
#include "Triangle2.h"
#include "TrivaneGeomUtils.h"

namespace ORVEL_TRIVANE2D {

// Overlap [lo, hi] of the closed intervals [a0, a1] and [b0, b1] (each pair
// in either order). Disjoint intervals: a warning and lo = +DBL_MAX,
// hi = -DBL_MAX.
void commonRange(double a0, double a1, double b0, double b1, double& lo, double& hi);

// Where line p1p2 meets line p3p4, clamped per coordinate into the overlap
// of the two segments' x and y ranges; parallel lines give the centre of
// that overlap. A shared endpoint is returned as it is.
void getClampedLineIntersection(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& p4, double& x, double& y);


// The crossing of the lines a0a1 and b0b1, each coordinate the double
// nearest to the exact one; false when the lines are parallel.
bool lineCrossing(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, double& x, double& y);

// Intersection of segments a0a1 and b0b1: a shared endpoint, else the
// correctly rounded crossing (an end where rounding took it past one).
// False when no usable point exists.
bool getIntersectionPoint(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& out);

// q strictly inside the segment ab, for q exactly collinear with a and b:
// decided on the coordinates, without rounded distances.
bool isStrictlyInsideCollinear(const Point2& a, const Point2& b, const Point2& q);

// v lies on the segment p-q and is neither end (orientation by geomTest).
bool isStrictlyInsideSegment(const GeomTest& geomTest, const Point2& v, const Point2& p, const Point2& q);

// The scaled test of isNearlyOnSegment, for v that the filter passed.
bool isNearlyOnSegmentPrecise(const Point2& v, const Point2& p, const Point2& q, double tol);

// v is within tol of the segment p-q and projects strictly inside it (not
// an end); computed relative to p and scaled by a power of two, so that
// nothing overflows and a scaled input gives the same answer.
inline bool isNearlyOnSegment(const Point2& v, const Point2& p, const Point2& q, double tol)
{
	// Mostly v is far off the line: the cross product in doubles, with
	// room for its rounding, says so for the cost of an orientation.
	const double ux(q.x() - p.x()), uy(q.y() - p.y()), wx(v.x() - p.x()), wy(v.y() - p.y());
	const double a(std::fabs(wx * uy)), b(std::fabs(wy * ux));
	const double span(std::fabs(ux) + std::fabs(uy));
	if(std::fabs(wx * uy - wy * ux) > 4.0 * (tol * span + 0x1p-50 * (a + b)) && span < HUGE_VAL && a + b < HUGE_VAL) return false;
	return isNearlyOnSegmentPrecise(v, p, q, tol);
}

// v lies closer than d to w on both axes (an overflowing difference is no
// nearness).
inline bool isWithinOnBothAxes(const Point2& v, const Point2& w, double d)
{
	return std::fabs(v.x() - w.x()) < d && std::fabs(v.y() - w.y()) < d;
}

// Both coordinates of both ends are finite: a segment with a NaN or an
// infinite end lies nowhere and is skipped by every caller.
inline bool hasFiniteEnds(const Segment2& seg)
{
	return std::isfinite(seg.getSrc().x()) && std::isfinite(seg.getSrc().y()) && std::isfinite(seg.getTrg().x()) && std::isfinite(seg.getTrg().y());
}

// How far a vertex at v may lie off a segment and still be taken as lying
// on it: the rounding of a crossing computed at v's magnitude, one unit in
// the last place of v's larger coordinate (a crossing rounded to the
// nearest double lies within 0.71 of one off both lines; a vertex 1.5
// units off is one the input put there).
inline double roundingTolerance(const Point2& v)
{
	const double m(std::max(std::fabs(v.x()), std::fabs(v.y())));
	uint64_t bits;
	std::memcpy(&bits, &m, sizeof bits);
	const uint64_t e(bits >> 52);
	// Not finite: no tolerance. Below the binades whose unit is a normal
	// double the unit is the spacing of the subnormals, 2^-1074 times 1
	// (zero and subnormal v) or 2^(e-1).
	if(e >= 0x7ff) return 0.0;
	if(e <= 52) bits = e == 0 ? 1 : uint64_t(1) << (e - 1);
	else bits = (e - 52) << 52;
	double unit;
	std::memcpy(&unit, &bits, sizeof unit);
	return unit;
}

// c is no farther from a than from b (ties: a).
bool closerToFirst(const Point2& c, const Point2& a, const Point2& b);

// c projects strictly between a and b (a != b) onto their line. Exact.
bool projectsStrictlyInside(const Point2& c, const Point2& a, const Point2& b);

// c lies strictly nearer the line a-b than d lies to the line e-f (a != b,
// e != f). Exact.
bool nearerToLine(const Point2& c, const Point2& a, const Point2& b, const Point2& d, const Point2& e, const Point2& f);

// Edge-connected components of the triangle set (duplicates collapse).
void getConnectedComponents(std::vector<Triangle2*> triangles, std::vector<std::vector<Triangle2*> >& components);

} // namespace ORVEL_TRIVANE2D
