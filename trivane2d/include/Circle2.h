/// \file
/// Circle given by its centre and squared radius.
#pragma once

#include <iosfwd>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

/// A circle (a plain value), drawn by Visualizer2.
class CLASS_DECLSPEC Circle2
{
public:
	/// \param sqRadius_ the squared radius, 0 or more.
	Circle2(double x, double y, double sqRadius_): center(x, y), sqRadius(sqRadius_) {}
	Circle2(const Point2& center_, double sqRadius_): center(center_), sqRadius(sqRadius_) {}
	~Circle2() {}

	/// A copy of the centre.
	Point2 getCenter() const { return center; }
	/// The squared radius as given.
	double getSqRadius() const { return sqRadius; }
	/// Square root of the squared radius.
	double getRadius() const;

private:
	Point2 center;
	double sqRadius;
};

/// Writes "Circle2: ", the centre and ", r=" with the radius.
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, Circle2 c);

} // namespace ORVEL_TRIVANE2D
