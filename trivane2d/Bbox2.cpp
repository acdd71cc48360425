#include "Bbox2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "GeomTest.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Widens [lo, hi] to v (hi only when lo did not move); true if it
// changed. Inline and without branches: the exported member would be
// called through the symbol table for every point, and its branches are
// mispredicted on unordered input.
inline bool widen(double v, double& lo, double& hi)
{
	const bool bLo(v < lo);
	const bool bHi(!bLo && v > hi);
	lo = bLo ? v : lo;
	hi = bHi ? v : hi;
	return bLo || bHi;
}

} // namespace

Bbox2::Bbox2(GeomTest* pGeomTest_):
	minX(DBL_MAX), minY(DBL_MAX), maxX(DBL_MIN), maxY(DBL_MIN), bValid(false), pGeomTest(pGeomTest_)
{
}

Bbox2::Bbox2(std::vector<Point2>::const_iterator first, std::vector<Point2>::const_iterator last, GeomTest* pGeomTest_):
	minX(DBL_MAX), minY(DBL_MAX), maxX(DBL_MIN), maxY(DBL_MIN), bValid(false), pGeomTest(pGeomTest_)
{
	add(first, last);
}

bool Bbox2::isValid() const
{
	return minX < DBL_MAX;
}

bool Bbox2::add(std::vector<Point2>::const_iterator first, std::vector<Point2>::const_iterator last)
{
	if(first == last) return false;
	bool bChanged(false);
	if(!bValid)
	{
		treatPointForInvalidBox(*first);
		++first;
		bChanged = true;
	}
	for(; first != last; ++first)
	{
		// Both axes always (no short cut), as in treatPointForValidBox.
		const bool bX(widen(first->x(), minX, maxX));
		const bool bY(widen(first->y(), minY, maxY));
		if(bX || bY) bChanged = true;
	}
	return bChanged;
}

bool Bbox2::add(size_t numPoints, double* xy)
{
	if(numPoints == 0) return false;
	bool bChanged(false);
	size_t i(0);
	if(!bValid)
	{
		treatPointForInvalidBox(Point2(xy[0], xy[1]));
		i = 1;
		bChanged = true;
	}
	for(; i < numPoints; ++i)
	{
		if(treatPointForValidBox(Point2(xy[2 * i], xy[2 * i + 1]))) bChanged = true;
	}
	return bChanged;
}

bool Bbox2::add(const Point2& p)
{
	if(!bValid)
	{
		treatPointForInvalidBox(p);
		return true;
	}
	return treatPointForValidBox(p);
}

bool Bbox2::treatPointForValidBox(const Point2& p)
{
	// Both axes always (no short cut).
	const bool bChangedX(widen(p.x(), minX, maxX));
	const bool bChangedY(widen(p.y(), minY, maxY));
	return bChangedX || bChangedY;
}

void Bbox2::treatPointForInvalidBox(const Point2& p)
{
	minX = maxX = p.x();
	minY = maxY = p.y();
	bValid = true;
}

Bbox2 Bbox2::operator+(const Bbox2& o)
{
	// An empty box holds max = DBL_MIN, not -DBL_MAX: widening an empty box
	// by a negative one, or any box by an empty one, must not pick that up.
	if(!o.isValid()) return *this;
	if(!isValid())
	{
		minX = o.minX;
		minY = o.minY;
		maxX = o.maxX;
		maxY = o.maxY;
		bValid = bValid || o.bValid;
		return *this;
	}
	if(o.minX < minX) minX = o.minX;
	if(o.maxX > maxX) maxX = o.maxX;
	if(o.minY < minY) minY = o.minY;
	if(o.maxY > maxY) maxY = o.maxY;
	return *this;
}

Point2 Bbox2::getMinPoint() const
{
	return Point2(minX, minY);
}

Point2 Bbox2::getMaxPoint() const
{
	return Point2(maxX, maxY);
}

double Bbox2::getMinCoord() const
{
	return std::min(minX, minY);
}

double Bbox2::getMaxCoord() const
{
	return std::max(maxX, maxY);
}

double Bbox2::getRangeX() const
{
	return maxX - minX;
}

double Bbox2::getRangeY() const
{
	return maxY - minY;
}

double Bbox2::getMaxRange() const
{
	return std::max(getRangeX(), getRangeY());
}

void Bbox2::doubleTheBox()
{
	const double hx((maxX - minX) * 0.5);
	const double hy((maxY - minY) * 0.5);
	minX -= hx;
	maxX += hx;
	minY -= hy;
	maxY += hy;
	if(pGeomTest != NULL)
	{
		const double M(std::max(std::max(std::fabs(minX), maxX), std::max(std::fabs(minY), maxY)));
		pGeomTest->setMaxAbsCoordinate(M);
	}
}

} // namespace ORVEL_TRIVANE2D
