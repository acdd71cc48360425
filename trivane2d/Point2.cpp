// Point2, Vector2, Segment2, Circle2, Color, Label: the plain value types.
#include "Point2.h"

#include <cmath>
#include <iostream>

#include "Circle2.h"
#include "Color.h"
#include "Diagnostics.h"
#include "Segment2.h"

namespace ORVEL_TRIVANE2D {

// The squared distance in x and y only. A NaN coordinate yields NaN, which is reported on cerr but
// still returned.
double sqDistance25D(const Point2& p0, const Point2& p1)
{
	const double dy(p1.y() - p0.y());
	const double dx(p1.x() - p0.x());
	const double sqDist(dy * dy + dx * dx);
	if(std::isnan(sqDist))
	{
		std::cerr << "warning, sqDistance25D, nan value, no distance" << std::endl;
		std::cerr << "p0=" << p0 << std::endl;
		std::cerr << "p1=" << p1 << std::endl;
	}
	return sqDist;
}

std::ostream& operator<<(std::ostream& stream, const Point2& p)
{
	// Prints the point's address and custom index with the coordinates, so distinct points with
	// equal coordinates can be told apart.
	stream << "Point2 (" << static_cast<const void*>(&p) << "," << p.getCustomIndex() << "): " << p.x() << ", " << p.y();
	return stream;
}

double Vector2::length() const
{
	return std::sqrt(valX * valX + valY * valY);
}

Vector2 normalize(const Vector2& v)
{
	const double len(std::sqrt(v.x() * v.x() + v.y() * v.y()));
	// Divides only by a positive length. A zero vector, or one whose length is NaN, is reported
	// and comes back as the zero vector.
	if(len > 0.0) return Vector2(v.x() / len, v.y() / len);
	std::cout << "warning: normalize(const Vector2& other), Null length vector!" << std::endl;
	return Vector2(0.0, 0.0);
}

std::ostream& operator<<(std::ostream& stream, const Vector2& v)
{
	stream << "Vector2: " << v.x() << ", " << v.y();
	return stream;
}

double Segment2::getSqLen2D() const
{
	return sqDistance25D(src, trg);
}

void Segment2::swapSrcTrg()
{
	const Point2 tmp(src);
	src = trg;
	trg = tmp;
}

bool Segment2::operator==(const Segment2& other) const
{
	// Ignores direction: a->b equals b->a, with the ends compared by Point2's own operator==.
	return (src == other.src && trg == other.trg) || (src == other.trg && trg == other.src);
}

std::ostream& operator<<(std::ostream& stream, Segment2 seg)
{
	const Point2 src(seg.getSrc());
	const Point2 trg(seg.getTrg());
	// seg is taken by value, so the printed address is that of the local copy, not the caller's
	// segment.
	stream << "Segment2 (" << static_cast<const void*>(&seg) << "): " << src << "," << trg;
	return stream;
}

double Circle2::getRadius() const
{
	return std::sqrt(sqRadius);
}

std::ostream& operator<<(std::ostream& stream, Circle2 c)
{
	const Point2 center(c.getCenter());
	stream << "Circle2: " << center << ", r=" << c.getRadius();
	return stream;
}

Color::Color(double r_, double g_, double b_, double width_, bool bFill_):
	r(float(r_)), g(float(g_)), b(float(b_)), width(float(width_)), bFill(bFill_)
{
}

// Starts from black with width 0.1 and no fill, then sets only the channels each name needs. An
// unknown name warns and stays black.
Color::Color(Colorname c): r(0.0f), g(0.0f), b(0.0f), width(0.1f), bFill(false)
{
	switch(c)
	{
		case CN_RED: r = 1.0f; break;
		case CN_GREEN: g = 1.0f; break;
		case CN_BLUE: b = 1.0f; break;
		case CN_BLACK: break;
		case CN_YELLOW: r = 1.0f; g = 1.0f; break;
		case CN_PINK: r = 1.0f; g = 0.4f; b = 0.7f; break;
		case CN_GRAY: r = 0.3f; g = 0.3f; b = 0.3f; break;
		default:
			printWarning("Color::Color", "Colorname unknown, returning black");
			break;
	}
}

Color::Color(): r(0.0f), g(0.0f), b(0.0f), width(0.1f), bFill(false)
{
}

// Compares all five members with exact float equality.
bool Color::operator==(Color& other) const
{
	return r == other.r && g == other.g && b == other.b && width == other.width && bFill == other.bFill;
}

bool Color::operator!=(Color& other) const
{
	return !(*this == other);
}

} // namespace ORVEL_TRIVANE2D
