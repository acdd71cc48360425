/// \file
/// Exact orientation and in-circle predicates. Each test runs a static
/// floating-point filter, then (orientation) an interval stage under
/// directed rounding, then exact integer arithmetic; the first stage that is
/// sure decides. Results are exact for every finite double input once a
/// filter bound has been set; a GeomTest whose bound was never set decides
/// orientation by the sign of the floating-point determinant and sends only
/// exact zeros on (cheap helper instances).
///
/// The filters assume the calling thread runs in round-to-nearest (the
/// default). One object is used by one thread at a time; separate objects
/// may run concurrently.
#pragma once

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

struct GeomTestScratch; ///< the big integers of the exact stages (GMP stays internal)

/// Exact geometric predicates (see the file description). Points are taken
/// by value or by pointer and not kept; every point must have finite
/// coordinates.
class CLASS_DECLSPEC GeomTest
{
public:
	/// No filter bound yet (see the file description).
	GeomTest();
	/// Frees the exact stages' storage.
	~GeomTest();

	/// Stores |M| and sets the filter bound for coordinates of magnitude up
	/// to M. Points of larger magnitude give wrong answers from the filter:
	/// set M to the largest absolute coordinate of the points tested.
	void setMaxAbsCoordinate(double M);
	/// The M last set (0 at first).
	double getMaxAbsCoordinate() const { return maxAbsCoord; }
	/// Filter bounds (B and -B). Where B would underflow or overflow it is
	/// +infinity, so that comparisons against it never decide.
	double getUpperBound() const { return upperBound; }
	double getLowerBound() const { return lowerBound; }

	/// Filtered, then exact: ORIENTATION2_CCW when p0, p1, p2 turn
	/// counter-clockwise.
	Orientation2 getOrientation2(const Point2& p0, const Point2& p1, const Point2& p2) const;
	/// Orientation of (corner (i+1)%3, corner (i+2)%3, p): the side of the
	/// edge opposite corner i (0, 1 or 2) on which p lies (CCW: the side of
	/// corner i). pT and p must not be NULL.
	Orientation2 getOrientation2(Triangle2* pT, int i, Point2* p) const;
	/// The interval and exact stages, without the static filter.
	Orientation2 getOrientation2_robust(const Point2& p0, const Point2& p1, const Point2& p2) const;
	/// The exact stage alone.
	Orientation2 getOrientation2_exact(const Point2& p0, const Point2& p1, const Point2& p2) const;

	/// Position of p against the circumcircle of the counter-clockwise
	/// triangle: 1 inside, 2 outside, 0 on it. A point completing an
	/// axis-parallel rectangle counts as on the circle.
	int inCircle(Triangle2* pT, Point2* p) const;
	int inCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const;
	/// True iff p is strictly inside; a point completing an axis-parallel
	/// rectangle counts as inside (so the Delaunay flip is taken).
	bool isInCircle(Triangle2* pT, Point2* p) const;
	bool isInCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const;
	/// The exact three-valued stage alone, without the filter.
	int inCircle_exact(Triangle2* pT, Point2* p) const;
	int inCircle_exact(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const;

	/// 0: segments p1p2 and p3p4 do not meet; 1: all four points collinear
	/// and the segments overlap or touch; 2: they cross or touch otherwise.
	int segmentsIntersect(const Point2* p1, const Point2* p2, const Point2* p3, const Point2* p4) const;

private:
	GeomTest(const GeomTest&) = delete;
	GeomTest& operator=(const GeomTest&) = delete;

	int inCircleExactStage(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p, bool bRectangleInside) const;

	/// Created at the first exact decision that overflows fixed-size words:
	/// most objects never need one, and building it dominated small inputs.
	mutable GeomTestScratch* pScratch;
	GeomTestScratch* scratch() const;
	double upperBound;
	double lowerBound;
	double maxAbsCoord;
};

/// Spacing of doubles at the magnitude of x, rounded up to a power of two.
CLASS_DECLSPEC double ulpScale(double x);
/// (a - b) * (c - d) with its magnitude rounded away from zero.
CLASS_DECLSPEC double roundedProductDiff(double a, double b, double c, double d);
/// Upper and lower bound of the orientation determinant of (p0, p1, p2).
CLASS_DECLSPEC double getOrientationUpperBound(const Point2& p0, const Point2& p1, const Point2& p2);
CLASS_DECLSPEC double getOrientationLowerBound(const Point2& p0, const Point2& p1, const Point2& p2);

} // namespace ORVEL_TRIVANE2D
