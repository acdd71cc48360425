/// \file
/// Drawing attributes of the PostScript writer (Visualizer2).
#pragma once

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

/// Named colours for Color(Colorname).
enum Colorname : int
{
	CN_RED = 0,
	CN_GREEN = 1,
	CN_BLUE = 2,
	CN_BLACK = 3,
	CN_YELLOW = 4,
	CN_PINK = 5,
	CN_GRAY = 6
};

/// A colour with line width and fill flag (a plain value).
class CLASS_DECLSPEC Color
{
public:
	/// \param r_ red in [0, 1].
	/// \param g_ green in [0, 1].
	/// \param b_ blue in [0, 1].
	/// \param width_ line width in page units (0 or more).
	/// \param bFill_ fill triangles drawn in this colour.
	Color(double r_, double g_, double b_, double width_, bool bFill_);
	/// A named colour, width 0.1, no fill; an unknown value warns and gives
	/// black.
	Color(Colorname c);
	/// Black, width 0.1, no fill.
	Color();
	Color(const Color& other) = default;
	Color& operator=(const Color& other) = default;
	Color& operator=(Color&& other) = default;

	/// All five attributes equal.
	bool operator==(Color& other) const;
	bool operator!=(Color& other) const;

	float r;
	float g;
	float b;
	float width;
	bool bFill;
};

} // namespace ORVEL_TRIVANE2D
