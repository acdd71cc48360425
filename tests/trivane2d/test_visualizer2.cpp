// The PostScript writer: pages must run as plain PostScript (checked by a
// small operand-stack reader), carry the page map, colour changes, strokes
// and header block at the places the drawing needs, and be complete in
// every case (empty drawing, single point, forgotten writeFile).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Visualizer2.h"
#include "ps_reader.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// A folder of this process, so that parallel runs do not share files.
const std::string& tempDir()
{
	static const std::string dir([]() {
		std::string tmpl(testing::TempDir() + "vis2_XXXXXX");
		std::vector<char> buf(tmpl.begin(), tmpl.end());
		buf.push_back('\0');
		const char* made(mkdtemp(buf.data()));
		return made != NULL ? std::string(made) + "/" : testing::TempDir();
	}());
	return dir;
}

std::string tempPath(const std::string& name)
{
	return tempDir() + name;
}

psreader::Page readChecked(const std::string& path)
{
	const psreader::Page page(psreader::read(path));
	std::string all;
	for(const std::string& e: page.errors) all += e + "; ";
	EXPECT_TRUE(page.errors.empty()) << path << ": " << all;
	EXPECT_TRUE(page.endsWithTrailer) << path;
	EXPECT_EQ(page.numShowpage, 1) << path;
	return page;
}

// Lines after the y-range line: what the objects (and header) produced.
std::string body(const std::string& text)
{
	const size_t pos(text.find("(y-Range"));
	const size_t eol(text.find('\n', pos));
	return text.substr(eol + 1);
}

} // namespace

TEST(Visualizer2, PageOfEveryObjectKindRunsAndFillsTheSquare)
{
	const std::string path(tempPath("all.ps"));
	std::vector<Point2> corners = {Point2(1, 1), Point2(4, 1), Point2(2, 3)};
	{
		Visualizer2 vis(path);
		vis.addObject(Segment2(Point2(0, 0), Point2(10, 5)), Color(CN_BLACK));
		vis.addObject(Circle2(5, 2.5, 1.0), Color(0, 1, 0, 0.1, false));
		vis.addObject(Point2(3, 2), Color(CN_RED));
		std::vector<Triangle2> vT(1);
		vT[0].setProperties(&corners[0], &corners[1], &corners[2]);
		vis.addObject(vT, Color(0.3, 0, 0, 0.5, true));
		vis.addObject(Label(Point2(6, 1), "f(x) = \\ max(", true, 12), Color(CN_BLUE));
		vis.addHeaderLine("first (header) line");
		vis.writeFile();
	}
	const psreader::Page page(readChecked(path));
	for(const char* op: {"moveto", "lineto", "arc", "closepath", "fill", "gsave", "grestore", "show", "setrgbcolor",
						 "setlinewidth", "stroke", "showpage"})
	{
		EXPECT_NE(std::find(page.ops.begin(), page.ops.end(), op), page.ops.end()) << op;
	}
	EXPECT_NE(page.text.find("%%Title: " + path + "\n"), std::string::npos);
	EXPECT_NE(page.text.find("(x-Range: [0 - 10] =10)\tshow\n"), std::string::npos);
	EXPECT_NE(page.text.find("(y-Range: [0 - 5] =5)\tshow\n"), std::string::npos);
	// Texts survive with their parentheses and backslash.
	EXPECT_NE(std::find(page.shownTexts.begin(), page.shownTexts.end(), "f(x) = \\ max("), page.shownTexts.end());
	EXPECT_NE(std::find(page.shownTexts.begin(), page.shownTexts.end(), "first (header) line"), page.shownTexts.end());
	// Drawn coordinates fill the 490-unit square at (50, 200): x over
	// [0, 10] -> [50, 540], y over [0, 5] -> [200, 445].
	double minX(1e9), maxX(-1e9), minY(1e9), maxY(-1e9);
	for(const std::pair<double, double>& p: page.pathPoints)
	{
		if(p.first == 40.0 || p.first == 237.0 || p.first == 240.0 || p.first == 570.0) continue; // page text
		minX = std::min(minX, p.first);
		maxX = std::max(maxX, p.first);
		minY = std::min(minY, p.second);
		maxY = std::max(maxY, p.second);
	}
	EXPECT_EQ(minX, 50.0);
	EXPECT_EQ(maxX, 540.0);
	EXPECT_EQ(minY, 200.0);
	EXPECT_EQ(maxY, 445.0);
	// The point (3, 2) -> (197, 298), crossed.
	EXPECT_NE(page.text.find("195.5\t296.5\tmoveto\n198.5\t299.5\tlineto\n195.5\t299.5\tmoveto\n198.5\t296.5\tlineto\n"),
			  std::string::npos);
	// The circle: centre (5, 2.5) -> (295, 322.5), radius 49.
	EXPECT_NE(page.text.find("344\t322.5\tmoveto\n295\t322.5\t49\t0\t360\tarc\n"), std::string::npos);
	// The filled triangle, then its own colour again.
	EXPECT_NE(page.text.find("closepath\ngsave\n  fill\ngrestore\n  0.3 0.3 .3 setrgbcolor\n.01\tsetlinewidth\nstroke\n"
							 "stroke\n0.3\t0\t0\tsetrgbcolor\n0.5\tsetlinewidth\n"),
			  std::string::npos);
	// Each object is drawn in its own colour, set before it: segment,
	// circle, point, triangle (again after its grey outline), label.
	std::vector<std::string> colours;
	std::istringstream lines(page.text);
	for(std::string line; std::getline(lines, line);)
	{
		const size_t end(line.find("\tsetrgbcolor"));
		if(end != std::string::npos && line[0] != '\t' && line.compare(0, 4, "0.0\t") != 0) colours.push_back(line.substr(0, end));
	}
	EXPECT_EQ(colours, (std::vector<std::string>{"0\t0\t0", "0\t1\t0", "1\t0\t0", "0.3\t0\t0", "0.3\t0\t0", "0\t0\t1"}));
	std::remove(path.c_str());
}

TEST(Visualizer2, ColourChangesAndCounterStrokes)
{
	struct Case
	{
		int numSegments;
		int expectedStrokes; // colour change + counter strokes + trailer
	};
	for(const Case& c: {Case{1, 2}, Case{30, 2}, Case{31, 3}, Case{62, 4}})
	{
		const std::string path(tempPath("strokes.ps"));
		{
			Visualizer2 vis(path);
			for(int i = 0; i < c.numSegments; ++i) vis.addObject(Segment2(Point2(i, 0), Point2(i, 1)), Color());
			vis.writeFile();
		}
		const psreader::Page page(readChecked(path));
		EXPECT_EQ(psreader::countLines(page.text, "stroke"), c.expectedStrokes) << c.numSegments;
		// The first object sets its colour, black as it is.
		EXPECT_EQ(body(page.text).find("stroke\n0\t0\t0\tsetrgbcolor\n0.1\tsetlinewidth\n"), 0u) << c.numSegments;
		std::remove(path.c_str());
	}
	// Fifty circles: one extra stroke from the circle count, whatever was
	// written before.
	const std::string path(tempPath("circles.ps"));
	{
		Visualizer2 vis(path);
		for(int i = 0; i < 50; ++i) vis.addObject(Circle2(i, 0, 1), Color());
		vis.writeFile();
	}
	const psreader::Page page(readChecked(path));
	EXPECT_EQ(psreader::countLines(page.text, "stroke"), 4);
	std::remove(path.c_str());
	// Points and triangles count too: 31 of them give the counter stroke
	// (besides the colour change, the trailer and each open triangle's own).
	const std::string mixed(tempPath("mixed.ps"));
	std::vector<Point2> corners = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	Triangle2 t;
	t.setProperties(&corners[0], &corners[1], &corners[2]);
	for(const int numTriangles: {0, 31})
	{
		{
			Visualizer2 vis(mixed);
			for(int i = 0; i < 31 - numTriangles; ++i) vis.addObject(Point2(i, i), Color());
			for(int i = 0; i < numTriangles; ++i) vis.addObject(t, Color());
			vis.writeFile();
		}
		EXPECT_EQ(psreader::countLines(readChecked(mixed).text, "stroke"), 3 + numTriangles) << numTriangles;
	}
	std::remove(mixed.c_str());
}

TEST(Visualizer2, HeaderBlockLayout)
{
	struct Case
	{
		std::vector<std::string> lines;
		int fontSize;
		std::vector<std::string> expected;
	};
	const std::string ten5("abcde");
	const std::vector<Case> cases = {
		{std::vector<std::string>(10, ten5), 8,
		 {"240\t785\tmoveto\n(abcde)\tshow\n", "240\t695\tmoveto\n(abcde)\tshow\n", "237\t795\tlineto\n",
		  "237\t692\tmoveto\n570\t692\tlineto\n570\t692\tlineto\n"}},
		{{std::string(60, 'x')}, 8, {"240\t695\tmoveto\n"}},
		{{std::string(200, 'y')}, 6, {"(" + std::string(120, 'y') + ")\tshow\n"}},
	};
	for(const Case& c: cases)
	{
		const std::string path(tempPath("header.ps"));
		{
			Visualizer2 vis(path);
			for(const std::string& l: c.lines) vis.addHeaderLine(l);
			vis.addObject(Point2(0, 0), Color());
			vis.addObject(Point2(1, 1), Color());
			vis.writeFile();
		}
		const psreader::Page page(readChecked(path));
		EXPECT_NE(page.text.find("/Times-Roman findfont " + std::to_string(c.fontSize) + " scalefont\n"), std::string::npos)
			<< c.lines[0].size();
		for(const std::string& e: c.expected) EXPECT_NE(page.text.find(e), std::string::npos) << e;
		EXPECT_EQ(page.text.find(std::string(121, 'y')), std::string::npos);
		std::remove(path.c_str());
	}
	// An eleventh line is refused.
	Visualizer2 vis(tempPath("eleven.ps"));
	for(int i = 0; i < 10; ++i) vis.addHeaderLine("line");
	testing::internal::CaptureStdout();
	vis.addHeaderLine("too many");
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Visualizer2::addHeaderLine(), WARNING: skipping text [\"too many\"], maximum number of header "
					   "lines reached"),
			  std::string::npos)
		<< out;
	vis.writeFile();
	EXPECT_EQ(psreader::countLines(psreader::readFile(tempPath("eleven.ps")), "(line)\tshow"), 10);
	std::remove(tempPath("eleven.ps").c_str());
}

TEST(Visualizer2, PointCrossMarkedLabelAndPageMap)
{
	const std::string path(tempPath("map.ps"));
	{
		Visualizer2 vis(path);
		vis.addObject(Point2(0, 0), Color());
		vis.addObject(Point2(10, 5), Color());
		vis.addObject(Label(Point2(10, 5), "", true, 9), Color());
		vis.writeFile();
	}
	const psreader::Page page(readChecked(path));
	// (10, 5) -> (540, 445), crossed with half-size 1.5.
	EXPECT_NE(page.text.find("538.5\t443.5\tmoveto\n541.5\t446.5\tlineto\n538.5\t446.5\tmoveto\n541.5\t443.5\tlineto\n"),
			  std::string::npos);
	EXPECT_NE(page.text.find("/Arial findfont 9 scalefont\n setfont\n540\t445\tmoveto\n()\tshow\n538.5\t443.5\tmoveto\n"),
			  std::string::npos);
	std::remove(path.c_str());
}

TEST(Visualizer2, CompletePagesInDegenerateCases)
{
	// No objects, all objects on one point, and a writer destroyed without
	// writeFile: each gives a complete page that runs.
	const std::string empty(tempPath("empty.ps")), single(tempPath("single.ps")), forgotten(tempPath("forgotten.ps"));
	{
		Visualizer2 vis(empty);
		vis.writeFile();
	}
	{
		Visualizer2 vis(single);
		vis.addObject(Point2(3, 3), Color());
		vis.addObject(Segment2(Point2(3, 3), Point2(3, 3)), Color());
		vis.writeFile();
	}
	testing::internal::CaptureStdout();
	{
		Visualizer2 vis(forgotten);
		vis.addObject(Segment2(Point2(0, 0), Point2(1, 1)), Color());
	}
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_EQ(out, "Calling Visualizer2::writeFile() to complete an unfinished visualization [" + forgotten +
					   "]\nVisualizer2:: Writing " + forgotten + "\n");
	for(const std::string& p: {empty, single, forgotten})
	{
		const psreader::Page page(readChecked(p));
		for(const std::pair<double, double>& q: page.pathPoints)
		{
			EXPECT_TRUE(q.first >= 0 && q.first <= 595 && q.second >= 0 && q.second <= 842) << p;
		}
		std::remove(p.c_str());
	}
	// A file that cannot be written: a warning and no notice of writing, no
	// exception, and false from writeFile.
	testing::internal::CaptureStdout();
	{
		Visualizer2 vis(tempDir() + "no_such_dir/x.ps");
		vis.addObject(Point2(1, 1), Color());
		EXPECT_FALSE(vis.writeFile());
	}
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
			  "\n      [Trivane2D-Message] Visualizer2::writeFile(), WARNING: Can't write " + tempDir() + "no_such_dir/x.ps\n\n");
	rmdir(tempDir().c_str());
}
