// Drawing attributes of the PostScript writer.
#pragma once

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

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

class CLASS_DECLSPEC Color
{
public:
	Color(double r_, double g_, double b_, double width_, bool bFill_);
	// An unknown value warns and gives black.
	Color(Colorname c);
	Color(); // black, width 0.1, no fill
	Color(const Color& other) = default;
	Color& operator=(const Color& other) = default;
	Color& operator=(Color&& other) = default;

	bool operator==(Color& other) const;
	bool operator!=(Color& other) const;

	float r;
	float g;
	float b;
	float width;
	bool bFill;
};

} // namespace ORVEL_TRIVANE2D
