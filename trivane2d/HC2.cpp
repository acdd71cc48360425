#include "HC2.h"

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

HC2::HC2():
	bitLength(0), startShift(28),
	minX(0), minY(0), maxX(0), maxY(0),
	rangeX(0), rangeY(0), scaleX(0), scaleY(0), gridSize(0)
{
}

HC2::HC2(double minX_, double minY_, double maxX_, double maxY_)
{
	init(minX_, minY_, maxX_, maxY_);
}

void HC2::init(double minX_, double minY_, double maxX_, double maxY_)
{
	minX = minX_;
	minY = minY_;
	maxX = maxX_;
	maxY = maxY_;
	rangeX = maxX - minX;
	rangeY = maxY - minY;
	bitLength = 30;
	gridSize = 32768u;
	startShift = 28;
	// A zero range (all points on one vertical or horizontal line) puts
	// every point into cell 0 along that axis instead of dividing by zero.
	scaleX = (rangeX > 0) ? double(gridSize) / rangeX : 0.0;
	scaleY = (rangeY > 0) ? double(gridSize) / rangeY : 0.0;
}

uint32_t HC2::hilbertIndex(const Point2& p) const
{
	return key(p.x(), p.y());
}

uint32_t HC2::hilbertIndex(double x, double y) const
{
	return key(x, y);
}

} // namespace ORVEL_TRIVANE2D
