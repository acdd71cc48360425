/// \file
/// The library's 2D point, at the same time the vertex record of a
/// triangulation.
#pragma once

#include <cfloat>
#include <cstddef>
#include <iosfwd>

#include "TrivaneTypes.h"
#include "Vector2.h"

namespace ORVEL_TRIVANE2D {

/// A 2D point of doubles with a custom index (the caller's number for it,
/// -1 by default). The vertices of a triangulation are Point2 records owned
/// by it: they also know one incident triangle. The field order (x, y,
/// incident triangle, custom index) is part of the binary interface: callers
/// read vertices in place.
class CLASS_DECLSPEC Point2
{
public:
	/// A point with custom index -1 and no incident triangle. Coordinates
	/// must be finite to be inserted (non-finite points are skipped).
	Point2(double x_, double y_): coordX(x_), coordY(y_), pIncidentT(NULL), customIndex(-1) {}
	/// (-DBL_MAX, -DBL_MAX), custom index -1.
	Point2(): coordX(-DBL_MAX), coordY(-DBL_MAX), pIncidentT(NULL), customIndex(-1) {}
	/// A copy is a plain value: it never carries the incident triangle.
	Point2(const Point2& other):
		coordX(other.coordX), coordY(other.coordY), pIncidentT(NULL), customIndex(other.customIndex) {}
	/// Same rule as the copy: coordinates and custom index, no triangle.
	Point2& operator=(const Point2& other)
	{
		coordX = other.coordX;
		coordY = other.coordY;
		pIncidentT = NULL;
		customIndex = other.customIndex;
		return *this;
	}
	~Point2() {}

	/// \name Coordinates
	/// \{
	double x() const { return coordX; }
	double y() const { return coordY; }
	void xy(double& x_, double& y_) const { x_ = coordX; y_ = coordY; }
	/// \}

	/// x smaller, or x equal and y smaller (exact comparisons).
	bool operator<(const Point2& p) const { return coordX < p.coordX || (coordX == p.coordX && coordY < p.coordY); }
	/// x larger, or x equal and y larger.
	bool operator>(const Point2& p) const { return coordX > p.coordX || (coordX == p.coordX && coordY > p.coordY); }
	/// Coordinates only (exact); NaN compares unequal.
	bool operator==(const Point2& p) const { return coordX == p.coordX && coordY == p.coordY; }
	bool operator!=(const Point2& p) const { return !(*this == p); }

	/// A triangle of the mesh with this vertex as a corner; NULL for a plain
	/// point, a vertex not (or no longer) in the mesh or a duplicate. Valid
	/// until the mesh changes.
	Triangle2* getIncidentTriangle() const { return pIncidentT; }
	/// The caller's number for the point; any value.
	void setCustomIndex(int idx) { customIndex = idx; }
	int getCustomIndex() const { return customIndex; }

	/// For the triangulation's own records: never change a vertex of a
	/// triangulation.
	void setIncidentTriangle(Triangle2* pT) { pIncidentT = pT; }
	void set(double x_, double y_) { coordX = x_; coordY = y_; }
	/// Coordinates and custom index of p; the incident triangle is untouched.
	void set(const Point2& p) { coordX = p.coordX; coordY = p.coordY; customIndex = p.customIndex; }

	/// For b on the line through this point and a: b lies on the closed
	/// segment from this point to a (squared-distance comparisons; b off
	/// the line gives no meaningful answer).
	bool isBetween(const Point2& a, const Point2& b) const;
	/// As isBetween, but b must differ from both ends (no equality shortcut).
	bool isStrictlyBetween(const Point2& a, const Point2& b) const;

private:
	double coordX;
	double coordY;
	Triangle2* pIncidentT;
	int customIndex;
};

/// p - q as a vector.
inline Vector2 operator-(const Point2& p, const Point2& q) { return Vector2(p.x() - q.x(), p.y() - q.y()); }
/// Translated point; custom index -1.
inline Point2 operator+(const Point2& p, const Vector2& v) { return Point2(p.x() + v.x(), p.y() + v.y()); }

/// Squared distance (y term first). A NaN result is reported on std::cerr.
CLASS_DECLSPEC double sqDistance25D(const Point2& p0, const Point2& p1);

/// Writes "Point2 (address,customIndex): x, y".
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const Point2& p);

} // namespace ORVEL_TRIVANE2D
