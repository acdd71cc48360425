// Segment between two point values (source and target).
#pragma once

#include <iosfwd>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC Segment2
{
public:
	Segment2(Point2 src_, Point2 trg_): src(src_), trg(trg_) {}
	Segment2() {}

	Point2 getSrc() const { return src; }
	Point2 getTrg() const { return trg; }
	double getSqLen2D() const;
	void swapSrcTrg();
	// Same end coordinates in the same or in swapped order.
	bool operator==(const Segment2& other) const;

private:
	Point2 src;
	Point2 trg;
};

CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, Segment2 seg);

} // namespace ORVEL_TRIVANE2D
