#include "HC2.h"

#include "Point2.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ORVEL_TRIVANE2D {

HC2::HC2():
	bitLength(0), startShift(28),
	minX(0), minY(0), maxX(0), maxY(0),
	rangeX(0), rangeY(0), preX(1), preY(1), minXPre(0), minYPre(0), scaleX(0), scaleY(0), gridSize(0)
{
}

HC2::HC2(double minX_, double minY_, double maxX_, double maxY_)
{
	init(minX_, minY_, maxX_, maxY_);
}

double HC2::prescale(double lo, double hi)
{
	// Halved twice, neither a coordinate of the box nor a difference of two
	// overflows; 2^1000 lifts the smallest nonzero width, 2^-1074, to 2^-74
	// (a box narrower than 2^-1000 lies within 2^-947 of the origin, one
	// unit in the last place of its coordinates being no wider than it).
	const double width(hi - lo);
	if(!(width <= std::numeric_limits<double>::max())) return 0.25;
	if(width > 0 && width < std::ldexp(1.0, -1000)) return std::ldexp(1.0, 1000);
	return 1.0;
}

void HC2::init(double minX_, double minY_, double maxX_, double maxY_)
{
	// A doubled box may reach beyond the largest double.
	const double big(std::numeric_limits<double>::max());
	minX = std::max(minX_, -big);
	minY = std::max(minY_, -big);
	maxX = std::min(maxX_, big);
	maxY = std::min(maxY_, big);
	preX = prescale(minX, maxX);
	preY = prescale(minY, maxY);
	minXPre = minX * preX;
	minYPre = minY * preY;
	rangeX = maxX * preX - minXPre;
	rangeY = maxY * preY - minYPre;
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
