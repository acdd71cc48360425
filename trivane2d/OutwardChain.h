// Split points for a segment on the convex hull that keep the segment's
// line and the hull at once.
//
// A double exactly on a segment of general slope rarely exists. The point
// of the segment rounded to the nearest double lies just inside or just
// outside it; inside, it leaves a sliver between the hull and the segment's
// pieces, and points outside may break the hull's convexity at later splits.
// The chain here holds the rounded points of the segment that lie on it or
// outside by less than half a unit in the last place, and that are in
// convex position with both ends: two straight runs of doubles, one from
// each end, along the two best rational approximations of the segment's
// slope in units of the doubles' spacing that stay within that half unit
// (consecutive convergents of its continued fraction). Any choice of chain
// points, in any order, keeps the hull convex and every piece within
// rounding of the segment.
//
// Built where the spacing of the doubles is the same along the whole
// segment for both ends (each coordinate of each end a multiple of the
// largest spacing the segment meets), which holds unless the segment
// crosses a power of two between ends of finer spacing.
#pragma once

#include <cstdint>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

class OutwardChain
{
public:
	// The chain of segment a-b bulging to the left of a->b when
	// bOutwardLeft, else to the right.
	OutwardChain(const Point2& a, const Point2& b, bool bOutwardLeft);
	bool isValid() const { return bValid; }
	// The chain point nearest to the middle of p and q (points of the
	// chain or its ends) along the segment's main axis, within the middle
	// half between them. False when there is none.
	bool getPointBetween(const Point2& p, const Point2& q, Point2& out) const;

private:
	// a before b in the order of coordinates.
	OutwardChain(const Point2& a, const Point2& b, bool bOutwardLeft, int ordered);
	// Lattice coordinates: n along the main axis from a to b (0..N), m
	// across, growing outwards.
	Point2 pointAt(int64_t n, int64_t m) const;
	long double positionOf(const Point2& p) const;

	bool bValid;
	bool bAlongX;
	double au;          // a's coordinate along the main axis
	double U, V;        // the spacing along and across
	int64_t aU, aV;     // a's coordinates in spacings
	int su, sv;         // the signs of n and m in coordinates
	int64_t N, M;       // b in lattice coordinates
	// The run from a: steps (qFromA, pFromA), numFromA of them; the run
	// from b: steps -(qFromB, pFromB), numFromB of them. They meet.
	int64_t qFromA, pFromA, numFromA;
	int64_t qFromB, pFromB, numFromB;
};

} // namespace ORVEL_TRIVANE2D
