/*
 * Collects drawable objects, each with a colour, in one list per kind, and writes them as one
 * PostScript page. addObject and addHeaderLine only store. writeFile runs at most once; the
 * destructor also calls it when nothing was written. It computes the bounding box of everything
 * and derives a scale that maps the box's larger side onto 490 points. It then emits the preamble,
 * the header block and the objects, kind by kind, into the in-memory stream outFile. setColor and
 * afterObject share currentColor and strokeCounter to flush the open path on colour changes and
 * every few objects, and the finished page goes to filename in one write.
 */
#include "Visualizer2.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <locale>

#include "Diagnostics.h"
#include "FileUtils.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Written circles of all writers together; every 50th one closes the path
// so that long runs of arcs stay small for the printer.
std::atomic<unsigned long> numCirclesWritten(0);

// Drawing area: a 490-point square from (50, 200), so x maps into [50, 540] and y into [200, 690].
// This keeps drawings below the title at 740, the range lines at 705 and 695, and the header
// block, which starts at 695.
const double PAGE_SIZE(490.0);
const double PAGE_LEFT(50.0);
const double PAGE_BOTTOM(200.0);
// Half the arm of a point's cross in page units, so a cross is 3 points wide whatever the scale.
const double CROSS_HALF_SIZE(1.5);
// addHeaderLine keeps at most 10 lines, and writeHeaderBlock cuts each written line to 120
// characters.
const size_t MAX_HEADER_LINES(10);
const size_t MAX_HEADER_LENGTH(120);

// Text inside a PostScript string: unbalanced parentheses and backslashes
// would end the string early and spoil the rest of the page.
std::string psText(const std::string& s)
{
	std::string out;
	out.reserve(s.size());
	for(char ch: s)
	{
		// For example a(b becomes a\(b; every other character passes through unchanged.
		if(ch == '(' || ch == ')' || ch == '\\') out += '\\';
		out += ch;
	}
	return out;
}

} // namespace

// currentColor starts at a value set here, and setColor compares the first object's colour against
// it. bWritten starts false, so the destructor writes the page if no one else did.
Visualizer2::Visualizer2(std::string filename_):
	strokeCounter(0),
	bbox(),
	currentColor(-1.0, -1.0, 1.0, -1.0, false),
	filename(filename_),
	minX(0.0),
	minY(0.0),
	scale(1.0),
	bWritten(false)
{
	// PostScript wants '.' decimal points and no digit grouping.
	outFile.imbue(std::locale::classic());
}

Visualizer2::~Visualizer2()
{
	// A visualization that was never written is written here so its objects are not lost. Once
	// writeFile has run, successful or not, nothing more happens.
	if(!bWritten)
	{
		std::cout << "Calling Visualizer2::writeFile() to complete an unfinished visualization [" << filename << "]"
				  << std::endl;
		writeFile();
	}
}

void Visualizer2::addObject(const Segment2& seg, const Color& c)
{
	vSegments.push_back(std::make_pair(seg, c));
}

void Visualizer2::addObject(const std::vector<Segment2>& vSeg, const Color& c)
{
	for(const Segment2& seg: vSeg) vSegments.push_back(std::make_pair(seg, c));
}

void Visualizer2::addObject(const Circle2& circ, const Color& c)
{
	vCircles.push_back(std::make_pair(circ, c));
}

void Visualizer2::addObject(const Point2& p, const Color& c)
{
	vPoints.push_back(std::make_pair(p, c));
}

void Visualizer2::addObject(const Label& label, const Color& c)
{
	vLabels.push_back(std::make_pair(label, c));
}

void Visualizer2::addObject(const Triangle2& t, const Color& c)
{
	vTriangles.push_back(std::make_pair(t, c));
}

void Visualizer2::addObject(const std::vector<Triangle2>& vT, const Color& c)
{
	for(const Triangle2& t: vT) vTriangles.push_back(std::make_pair(t, c));
}

void Visualizer2::addObject(std::vector<Triangle2*> vT, const Color& c)
{
	// Each pointer is dereferenced, so none may be null; a copy of the triangle is stored and
	// drawn later in writeFile.
	for(Triangle2* pT: vT) vTriangles.push_back(std::make_pair(*pT, c));
}

void Visualizer2::addHeaderLine(const std::string& line)
{
	if(vHeaderLines.size() < MAX_HEADER_LINES)
	{
		vHeaderLines.push_back(line);
		return;
	}
	printWarning("Visualizer2::addHeaderLine()",
				 "skipping text [\"" + line + "\"], maximum number of header lines reached");
}

void Visualizer2::computeBoundingBox()
{
	// Rebuilt from scratch on each call so that it covers exactly the stored objects.
	bbox = Bbox2();
	for(const std::pair<Segment2, Color>& sc: vSegments)
	{
		bbox.add(sc.first.getSrc());
		bbox.add(sc.first.getTrg());
	}
	for(const std::pair<Circle2, Color>& cc: vCircles)
	{
		// A circle adds the square around it: centre (2, 3) with squared radius 4 adds (0, 1) and
		// (4, 5).
		const Point2 c(cc.first.getCenter());
		const double r(std::sqrt(cc.first.getSqRadius()));
		bbox.add(Point2(c.x() - r, c.y() - r));
		bbox.add(Point2(c.x() + r, c.y() + r));
	}
	for(const std::pair<Point2, Color>& pc: vPoints) bbox.add(pc.first);
	for(const std::pair<Triangle2, Color>& tc: vTriangles)
	{
		for(int i = 0; i < 3; ++i) bbox.add(*tc.first.getCorner(i));
	}
	for(const std::pair<Label, Color>& lc: vLabels) bbox.add(lc.first.p);
}

double Visualizer2::mapX(double x) const
{
	// Shifts by the box's lower left corner, scales, then moves onto the drawing area. With x in
	// [10, 20] and y in [0, 5], R = 10 and scale = 49, so x = 15 maps to 5 * 49 + 50 = 295.
	return (x - minX) * scale + PAGE_LEFT;
}

double Visualizer2::mapY(double y) const
{
	return (y - minY) * scale + PAGE_BOTTOM;
}

double Visualizer2::mapLength(double d) const
{
	return d * scale;
}

void Visualizer2::lineTo(double x, double y, const char* op)
{
	// Writes one page coordinate pair followed by the operator, moveto or lineto; callers pass
	// values already mapped.
	outFile << x << "\t" << y << "\t" << op << std::endl;
}

void Visualizer2::setColor(const Color& c)
{
	// With colour, width and fill flag unchanged nothing is written, so runs of same-coloured
	// objects share one path. Otherwise the pending path is stroked first so that it keeps the old
	// colour.
	if(c.r == currentColor.r && c.g == currentColor.g && c.b == currentColor.b && c.width == currentColor.width &&
	   c.bFill == currentColor.bFill)
	{
		return;
	}
	outFile << "stroke" << std::endl;
	outFile << c.r << "\t" << c.g << "\t" << c.b << "\tsetrgbcolor" << std::endl;
	outFile << c.width << "\tsetlinewidth" << std::endl;
	currentColor = c;
}

void Visualizer2::afterObject()
{
	// The 31st object since the last reset strokes the open path and restarts the count, so paths
	// stay short.
	++strokeCounter;
	if(strokeCounter > 30)
	{
		strokeCounter = 0;
		outFile << "stroke" << std::endl;
	}
}

void Visualizer2::writePreamble()
{
	const double maxX(bbox.get_maxX()), maxY(bbox.get_maxY());
	outFile << "%!PS-Adobe-1.0\n\t%%Creator: ORVEL PostscriptWriter\n\t%%Title: " << filename << "\n"
			<< "\t%%CreationDate: " << "none" << std::endl;
	outFile << "\t%%DocumentMedia: A4 595 842 0 () ()\n\t%%Orientation: Portrait\n\t%%Pages: 1\t%%DocumentFonts: "
			   "Times-Roman Helvetica\n\t%%EndComments\n\t%%BeginProlog\n\t%%EndProlog\n\t%%Page: Orvel "
			   "PostscriptWriter 1\n";
	outFile << 0.05 << "\tsetlinewidth\n\t0\t0\t0\tsetrgbcolor\n\t/Times-Roman findfont 17 scalefont\n\tsetfont\n";
	outFile << "40\t740\tmoveto\n\t(" << psText(filename) << ")\tshow\n";
	outFile << "0.0\t0.0\t0.0\tsetrgbcolor\n\t/Times-Roman findfont 10 scalefont\n\tsetfont\n";
	outFile << "40\t705\tmoveto\n";
	outFile << "(x-Range: [" << minX << " - " << maxX << "] =" << (maxX - minX) << ")\tshow" << std::endl;
	outFile << "40\t695\tmoveto\n";
	outFile << "(y-Range: [" << minY << " - " << maxY << "] =" << (maxY - minY) << ")\tshow" << std::endl;
}

void Visualizer2::writeHeaderBlock()
{
	if(vHeaderLines.empty()) return;
	const int a(int(vHeaderLines.size()));
	size_t longest(0);
	for(const std::string& line: vHeaderLines) longest = std::max(longest, line.size());
	const int L(int(std::min(longest, MAX_HEADER_LENGTH)));
	// The font size depends on the longest line (capped at 120) and on the line count. Three lines
	// of at most 40 characters give c = 500 / 40 = 12, d = min(100 / 3 - 2, 12) = 12 and size 12.
	// Ten lines of 120 characters give c = 4 and d = 8, so the floor of 6 applies.
	const int c(L > 0 ? 500 / L : 12);
	const int d(std::min(100 / a - 2, 12));
	const int fs(std::max(std::min(c, d), 6));
	outFile << "0.0\t0.0\t0.0\tsetrgbcolor\n\t/Times-Roman findfont " << fs << " scalefont\n\tsetfont\n";
	for(int i = 0; i < a; ++i)
	{
		std::string& line(vHeaderLines[size_t(i)]);
		// The stored line itself is shortened, so the list keeps the cut text.
		if(line.size() > MAX_HEADER_LENGTH) line.resize(MAX_HEADER_LENGTH);
		outFile << "240\t" << (695 + (fs + 2) * (a - 1 - i)) << "\tmoveto\n(" << psText(line) << ")\tshow\n";
	}
	outFile << "237\t692\tmoveto" << std::endl;
	// A rule left of the text runs from 692 up to the top of the block, then one runs beneath it
	// out to x = 570.
	outFile << "237\t" << (695 + a * (fs + 2)) << "\tlineto" << std::endl;
	outFile << "237\t692\tmoveto" << std::endl;
	outFile << "570\t692\tlineto" << std::endl;
	outFile << "570\t692\tlineto" << std::endl;
}

void Visualizer2::writeSegment(const Segment2& seg)
{
	const Point2 s(seg.getSrc()), t(seg.getTrg());
	lineTo(mapX(s.x()), mapY(s.y()), "moveto");
	lineTo(mapX(t.x()), mapY(t.y()), "lineto");
}

void Visualizer2::writeCircle(const Circle2& circ)
{
	const Point2 c(circ.getCenter());
	const double cx(mapX(c.x())), cy(mapY(c.y()));
	const double r(mapLength(std::sqrt(circ.getSqRadius())));
	lineTo(cx + r, cy, "moveto");
	outFile << cx << "\t" << cy << "\t" << r << "\t" << 0 << "\t" << 360 << "\t" << "arc" << std::endl;
	// The counter is shared by all writers and never reset, so the extra stroke falls on every
	// 50th circle of the process, not of this page.
	if(++numCirclesWritten % 50 == 0) outFile << "stroke" << std::endl;
}

void Visualizer2::writeCross(double px, double py)
{
	const double s(CROSS_HALF_SIZE);
	lineTo(px - s, py - s, "moveto");
	lineTo(px + s, py + s, "lineto");
	lineTo(px - s, py + s, "moveto");
	lineTo(px + s, py - s, "lineto");
}

void Visualizer2::writeTriangle(const Triangle2& t)
{
	const Point2* p0(t.getCorner(0));
	const Point2* p1(t.getCorner(1));
	const Point2* p2(t.getCorner(2));
	lineTo(mapX(p0->x()), mapY(p0->y()), "moveto");
	lineTo(mapX(p1->x()), mapY(p1->y()), "lineto");
	lineTo(mapX(p2->x()), mapY(p2->y()), "lineto");
	outFile << "closepath" << std::endl;
	// Without fill the outline is stroked at once in the current colour, and no colour change
	// follows.
	if(!currentColor.bFill)
	{
		outFile << "stroke" << std::endl;
		return;
	}
	// gsave and grestore keep the path after fill, so it can still be stroked as a thin grey
	// outline.
	outFile << "gsave" << std::endl;
	outFile << "  fill" << std::endl;
	outFile << "grestore" << std::endl;
	outFile << "  0.3 0.3 .3 setrgbcolor" << std::endl;
	outFile << ".01\tsetlinewidth" << std::endl;
	outFile << "stroke" << std::endl;
	// The outline changed colour and width: restore the current ones.
	outFile << "stroke" << std::endl;
	outFile << currentColor.r << "\t" << currentColor.g << "\t" << currentColor.b << "\tsetrgbcolor" << std::endl;
	outFile << currentColor.width << "\tsetlinewidth" << std::endl;
}

void Visualizer2::writeLabel(const Label& label)
{
	const double px(mapX(label.p.x())), py(mapY(label.p.y()));
	outFile << "/Arial findfont " << label.fontSize << " scalefont\n setfont\n";
	lineTo(px, py, "moveto");
	outFile << "(" << psText(label.text) << ")\tshow\n";
	if(label.bMark) writeCross(px, py);
	outFile << "stroke" << std::endl;
}

bool Visualizer2::writeFile()
{
	if(bWritten) return false;
	// Set before anything can fail, so neither a second call nor the destructor writes again, even
	// after a failed write.
	bWritten = true;
	computeBoundingBox();
	if(bbox.isValid())
	{
		minX = bbox.get_minX();
		minY = bbox.get_minY();
	}
	else
	{
		// Nothing to draw: an empty page with the ranges [0 - 0].
		bbox.add(Point2(0.0, 0.0));
		minX = minY = 0.0;
	}
	// The larger side sets the scale, which keeps the aspect ratio inside the 490-point square: a
	// box 10 wide and 4 high gives scale 49 and fills 490 by 196.
	const double R(std::max(bbox.get_maxX() - minX, bbox.get_maxY() - minY));
	// All objects on one point: any scale maps it to the lower left corner.
	scale = (R > 0.0 && std::isfinite(R)) ? PAGE_SIZE / R : 1.0;

	writePreamble();
	writeHeaderBlock();
	for(const std::pair<Segment2, Color>& sc: vSegments)
	{
		setColor(sc.second);
		writeSegment(sc.first);
		afterObject();
	}
	for(const std::pair<Circle2, Color>& cc: vCircles)
	{
		setColor(cc.second);
		writeCircle(cc.first);
		afterObject();
	}
	for(const std::pair<Point2, Color>& pc: vPoints)
	{
		setColor(pc.second);
		writeCross(mapX(pc.first.x()), mapY(pc.first.y()));
		afterObject();
	}
	for(const std::pair<Triangle2, Color>& tc: vTriangles)
	{
		setColor(tc.second);
		writeTriangle(tc.first);
		afterObject();
	}
	for(const std::pair<Label, Color>& lc: vLabels)
	{
		setColor(lc.second);
		writeLabel(lc.first);
		afterObject();
	}
	outFile << "stroke\nshowpage\n%%Trailer\n";
	// The page is taken out and the stream emptied, then written to filename in one call. If that
	// fails, a warning is printed and false is returned.
	const std::string page(outFile.str());
	outFile.str(std::string());
	if(!writeFileAtomically(filename, page))
	{
		printWarning("Visualizer2::writeFile()", "Can't write " + filename);
		return false;
	}
	// Only a page that is on disk is announced.
	std::cout << "Visualizer2:: Writing " << filename << std::endl;
	return true;
}

} // namespace ORVEL_TRIVANE2D
