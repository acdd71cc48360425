/// \file
/// A text placed at a point of a drawing.
#pragma once

#include <string>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

/// A text at a point of a Visualizer2 drawing (a plain value).
class CLASS_DECLSPEC Label
{
public:
	/// \param p_ position of the text's start.
	/// \param text_ any text; parentheses and backslashes are escaped.
	/// \param bMark_ also draw a point cross at p_.
	/// \param fontSize_ font size in page units.
	Label(Point2 p_, std::string text_, bool bMark_, int fontSize_):
		p(p_), text(text_), bMark(bMark_), fontSize(fontSize_) {}
	~Label() {}

	Point2 p;
	std::string text;
	bool bMark; ///< also draw a point cross at p
	int fontSize;
};

} // namespace ORVEL_TRIVANE2D
