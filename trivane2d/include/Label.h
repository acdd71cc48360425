// A text placed at a point of a drawing.
#pragma once

#include <string>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC Label
{
public:
	Label(Point2 p_, std::string text_, bool bMark_, int fontSize_):
		p(p_), text(text_), bMark(bMark_), fontSize(fontSize_) {}
	~Label() {}

	Point2 p;
	std::string text;
	bool bMark; // also draw a point cross at p
	int fontSize;
};

} // namespace ORVEL_TRIVANE2D
