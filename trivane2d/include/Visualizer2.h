/// \file
/// PostScript writer.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Bbox2.h"
#include "Circle2.h"
#include "Color.h"
#include "Label.h"
#include "Point2.h"
#include "Segment2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

/// PostScript writer: collects segments, circles, points, triangles and text
/// labels, each with a colour, and writes them as one A4 page scaled into a
/// fixed square, under a title (the file name), the x and y ranges and up
/// to ten header lines. Every drawing of the library is made with it; users
/// may draw with it too. One object is used by one thread at a time.
class CLASS_DECLSPEC Visualizer2
{
public:
	/// Nothing is written before writeFile: an existing file of that name
	/// stays as it is until a complete page replaces it.
	explicit Visualizer2(std::string filename_);
	/// Completes the page (with a notice) when writeFile was never called;
	/// the caller then cannot learn whether it was written: call writeFile.
	~Visualizer2();

	/// \name Drawing
	/// Objects are kept until writeFile and drawn in the order segments,
	/// circles, points, triangles, labels.
	/// \{
	void addObject(const Segment2& seg, const Color& c);
	void addObject(const std::vector<Segment2>& vSegments, const Color& c);
	void addObject(const Circle2& circ, const Color& c);
	void addObject(const Point2& p, const Color& c);
	void addObject(const Label& label, const Color& c);
	/// Triangles are copied, but their corners stay the caller's vertices,
	/// which must live until writeFile.
	void addObject(const Triangle2& t, const Color& c);
	void addObject(const std::vector<Triangle2>& vT, const Color& c);
	/// Copies of the triangles pointed to (no pointer may be NULL).
	void addObject(std::vector<Triangle2*> vT, const Color& c);
	/// \}
	/// A line of the header block; at most ten lines are kept, further ones
	/// are refused with a warning. Lines are cut to 120 characters.
	void addHeaderLine(const std::string& line);
	/// Writes the page (numbers in the classic "C" format, whatever the
	/// locale) to a temporary file and renames it over the file name once
	/// complete. False, with a warning, when the page could not be written
	/// (the old file, if any, is kept); a second call writes nothing and
	/// gives false. The lists are kept. "Visualizer2:: Writing <file>" is
	/// printed only once the page is on disk.
	bool writeFile();

	Visualizer2(const Visualizer2&) = delete;
	Visualizer2& operator=(const Visualizer2&) = delete;

protected:
	void computeBoundingBox();
	double mapX(double x) const;
	double mapY(double y) const;
	double mapLength(double d) const;
	void setColor(const Color& c);
	void afterObject();
	void writePreamble();
	void writeHeaderBlock();
	void writeSegment(const Segment2& seg);
	void writeCircle(const Circle2& circ);
	void writeCross(double px, double py);
	void writeTriangle(const Triangle2& t);
	void writeLabel(const Label& label);
	void lineTo(double x, double y, const char* op);

	std::ostringstream outFile; ///< the page until writeFile puts it on disk
	std::vector<std::pair<Segment2, Color>> vSegments;
	std::vector<std::pair<Circle2, Color>> vCircles;
	std::vector<std::pair<Point2, Color>> vPoints;
	std::vector<std::pair<Triangle2, Color>> vTriangles;
	std::vector<std::pair<Label, Color>> vLabels;
	int strokeCounter;
	Bbox2 bbox;
	Color currentColor;
	std::string filename;
	std::vector<std::string> vHeaderLines;
	/// Page map, set by writeFile.
	double minX, minY, scale;
	bool bWritten;
};

} // namespace ORVEL_TRIVANE2D
