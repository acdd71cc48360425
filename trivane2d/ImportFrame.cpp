#include "ImportFrame.h"

#include <cmath>
#include <limits>

#include "Bbox2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// v moved by d away from the box (dir -1: down, +1: up), at least to the
// next double: a frame side on a point would split the side there. Not
// finite when no double lies beyond v.
double beyond(double v, double d, double dir)
{
	double r(v + dir * d);
	if(std::isinf(r)) r = dir * std::numeric_limits<double>::max();
	if(dir < 0 ? !(r < v) : !(r > v)) r = std::nextafter(v, dir * std::numeric_limits<double>::infinity());
	return r;
}

// The frame of the points' box: half its width further out on the left and
// on the right, half its height at the bottom and at the top (minX, maxX,
// minY, maxY). False when doubles leave no room beyond the box.
bool frameAround(const Bbox2& box, double aFrame[4])
{
	const double minX(box.get_minX()), maxX(box.get_maxX()), minY(box.get_minY()), maxY(box.get_maxY());
	// Halves of differences that would overflow are taken first.
	const double halfW(std::isfinite(maxX - minX) ? (maxX - minX) / 2.0 : maxX / 2.0 - minX / 2.0);
	const double halfH(std::isfinite(maxY - minY) ? (maxY - minY) / 2.0 : maxY / 2.0 - minY / 2.0);
	aFrame[0] = beyond(minX, halfW, -1.0);
	aFrame[1] = beyond(maxX, halfW, 1.0);
	aFrame[2] = beyond(minY, halfH, -1.0);
	aFrame[3] = beyond(maxY, halfH, 1.0);
	for(int i = 0; i < 4; ++i) if(!std::isfinite(aFrame[i])) return false;
	return true;
}

} // namespace

bool getImportFrame(const std::vector<Point2>& vPoints, std::vector<Point2>& vFrame)
{
	Bbox2 box;
	box.add(vPoints.begin(), vPoints.end());
	double aFrame[4];
	if(!frameAround(box, aFrame)) return false;
	vFrame = {Point2(aFrame[0], aFrame[2]), Point2(aFrame[0], aFrame[3]), Point2(aFrame[1], aFrame[2]), Point2(aFrame[1], aFrame[3])};
	return true;
}

} // namespace ORVEL_TRIVANE2D
