// Circle given by its centre and squared radius.
#pragma once

#include <iosfwd>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC Circle2
{
public:
	Circle2(double x, double y, double sqRadius_): center(x, y), sqRadius(sqRadius_) {}
	Circle2(const Point2& center_, double sqRadius_): center(center_), sqRadius(sqRadius_) {}
	~Circle2() {}

	Point2 getCenter() const { return center; }
	double getSqRadius() const { return sqRadius; }
	double getRadius() const;

private:
	Point2 center;
	double sqRadius;
};

CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, Circle2 c);

} // namespace ORVEL_TRIVANE2D
