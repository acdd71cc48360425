/// \file
/// 2D vector of doubles.
#pragma once

#include <iosfwd>

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

/// A 2D vector of doubles (a plain value).
class CLASS_DECLSPEC Vector2
{
public:
	Vector2(double x_, double y_): valX(x_), valY(y_) {}
	Vector2(): valX(0.0), valY(0.0) {}
	Vector2(const Vector2& other): valX(other.valX), valY(other.valY) {}
	Vector2& operator=(const Vector2& other) = default;
	~Vector2() {}

	double x() const { return valX; }
	double y() const { return valY; }
	/// Euclidean length.
	double length() const;
	/// Dot product.
	double operator*(const Vector2& other) const { return valX * other.valX + valY * other.valY; }
	/// Scaled vector.
	Vector2 operator*(double d) const { return Vector2(valX * d, valY * d); }
	/// No test for d == 0: IEEE arithmetic applies.
	Vector2 operator/(double d) const { return Vector2(valX / d, valY / d); }

private:
	double valX;
	double valY;
};

/// Unit vector in the direction of v; a zero (or NaN) vector gives a warning
/// on std::cout and (0, 0).
CLASS_DECLSPEC Vector2 normalize(const Vector2& v);
/// Writes "Vector2: x, y".
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const Vector2& v);

} // namespace ORVEL_TRIVANE2D
