/// \file
/// Axis-aligned bounding box.
#pragma once

#include <cstddef>
#include <vector>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

/// An axis-aligned box of points (a plain value). A box bound to a GeomTest
/// keeps that object's filter bound in step with its extent (doubleTheBox).
class CLASS_DECLSPEC Bbox2
{
public:
	/// Empty box: min DBL_MAX, max DBL_MIN (the smallest positive double).
	/// \param pGeomTest_ NULL, or a predicate object (not owned) that must
	///        outlive the box.
	explicit Bbox2(GeomTest* pGeomTest_ = NULL);
	/// The box of the points in [first, last).
	Bbox2(std::vector<Point2>::const_iterator first, std::vector<Point2>::const_iterator last, GeomTest* pGeomTest_ = NULL);
	Bbox2(const Bbox2& other) = default;
	Bbox2& operator=(const Bbox2& other) = default;
	Bbox2& operator=(Bbox2&& other) = default;

	/// True once a point was added (minX < DBL_MAX).
	bool isValid() const;
	/// \name Growing
	/// Each returns true iff the box was empty or a bound changed.
	/// \{
	bool add(std::vector<Point2>::const_iterator first, std::vector<Point2>::const_iterator last);
	/// \param xy numPoints pairs x0, y0, x1, y1, ...
	bool add(size_t numPoints, double* xy);
	bool add(const Point2& p);
	/// \}
	/// Widens this box in place by o and returns a copy of it.
	Bbox2 operator+(const Bbox2& o);

	/// \name Bounds and ranges (meaningless for an empty box)
	/// \{
	Point2 getMinPoint() const;
	Point2 getMaxPoint() const;
	double getMinCoord() const;
	double getMaxCoord() const;
	double getRangeX() const;
	double getRangeY() const;
	double getMaxRange() const;
	double get_minX() const { return minX; }
	double get_minY() const { return minY; }
	double get_maxX() const { return maxX; }
	double get_maxY() const { return maxY; }
	/// \}

	/// Doubles the extent around the centre and passes the new largest
	/// absolute coordinate to the bound GeomTest.
	void doubleTheBox();

protected:
	// Returns true iff a bound changed.
	bool treatPointForValidBox(const Point2& p);
	void treatPointForInvalidBox(const Point2& p);

	double minX;
	double minY;
	double maxX;
	double maxY;
	bool bValid;
	GeomTest* pGeomTest;
};

} // namespace ORVEL_TRIVANE2D
