/// \file
/// Segment between two point values.
#pragma once

#include <iosfwd>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

/// A segment from a source to a target point (copies of the points: x, y
/// and custom index). Used as input of constraints and cuts and as output
/// of border and test-data functions.
class CLASS_DECLSPEC Segment2
{
public:
	Segment2(Point2 src_, Point2 trg_): src(src_), trg(trg_) {}
	/// Both ends at (-DBL_MAX, -DBL_MAX).
	Segment2() {}

	/// A copy of the source point.
	Point2 getSrc() const { return src; }
	/// A copy of the target point.
	Point2 getTrg() const { return trg; }
	/// Squared length.
	double getSqLen2D() const;
	/// Exchanges source and target.
	void swapSrcTrg();
	/// Same end coordinates in the same or in swapped order.
	bool operator==(const Segment2& other) const;

private:
	Point2 src;
	Point2 trg;
};

/// Writes "Segment2 (address): " and both end points.
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, Segment2 seg);

} // namespace ORVEL_TRIVANE2D
