// Split points for a segment on the convex hull that keep the segment's
// line and the hull at once.
//
// A double exactly on a segment of general slope rarely exists. The point
// of the segment rounded to the nearest double lies just inside or just
// outside it; inside, it leaves a sliver between the hull and the segment's
// pieces, and points outside may break the hull's convexity at later splits.
// The chain here holds rounded points of the segment that lie on it or
// outside, all on one straight run from one end towards the other: its
// steps are the best rational approximation of the segment's slope (in
// units of the spacing of the doubles) from the side that makes the run
// move away from the line, the first that keeps the whole run within half
// a spacing of it (a convergent of the slope's continued fraction). The
// other end lies on the line, so any choice of chain points, in any order,
// keeps the hull convex and every piece within rounding of the segment.
// Where such rounded points are too few (a slope within a few units of a
// simple fraction over the segment's length), the run may move up to a few
// spacings away from the line instead.
//
// The grid is that of the ends' finer spacing. The run starts at an end
// whose coordinates are the larger ones on both axes: where the doubles are
// coarser than the grid, they are then every 2^k-th point of the run (a run
// that is not rounded may climb past a power of two beyond both ends; its
// doubles there can lie at other steps). Where
// no end qualifies, or the runs are coarse, the run lies on the grid of the
// coarsest doubles the segment meets instead, outside the line within two
// of their spacings. A segment too short for a run of some length has no
// chain.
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
	// Every chain point is the nearest double to the segment's point at its
	// main coordinate; else the chain's points lie outside the line within
	// FEW_SPACINGS spacings of the ends' doubles or two spacings of the
	// coarsest doubles the segment meets.
	bool isRounded() const { return bRounded; }
	static const int FEW_SPACINGS = 8;
	// A chain point near the middle of p and q (points of the chain or its
	// ends) along the segment's main axis, within the middle half between
	// them: of the run's every 2^k-th step, 2^k the period of the doubles
	// at the middle, the one nearest the middle that is a double (where the
	// doubles are as fine as the grid, the chain point nearest the middle);
	// where none is, the same on the period of the coarser doubles that one
	// of those steps falls among. Doubles off that period (a run climbing
	// past a power of two beyond its ends) are not looked at, so a chain
	// point nearer the middle may exist. False when none is found.
	bool getPointBetween(const Point2& p, const Point2& q, Point2& out) const;

private:
	// a before b in the order of coordinates.
	OutwardChain(const Point2& a, const Point2& b, bool bOutwardLeft, int ordered);
	// The run's point j steps from its start when it is a double.
	bool getRunPoint(int64_t j, Point2& out) const;
	// Where the run's point j lies, every period-th step gives a double.
	int64_t getDoublePeriod(long double j) const;
	// Steps from the run's start to x's position along the main axis.
	long double stepsTo(const Point2& x) const;

	bool bValid;
	bool bAlongX;
	bool bRounded;
	double U, V;             // the grid's spacing along and across
	int64_t startU, startV;  // the run's start in spacings
	int64_t stepU, stepV;    // one step of the run in spacings
	int64_t numSteps;
	// Below this many steps a run is too coarse to split what refinement
	// asks for; its segment keeps to the caller's own points.
	static const int64_t MIN_STEPS = int64_t(1) << 12;
};

} // namespace ORVEL_TRIVANE2D
