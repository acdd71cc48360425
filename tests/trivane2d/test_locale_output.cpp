// Every file the library writes holds numbers in the classic format, '.'
// as the decimal point and no digit grouping, whatever locale the calling
// program has set: the PostScript writer and the drawings made with it, the
// OBJ file, the web scene and the constraint files. Each output is written
// under a locale with a decimal comma and grouped thousands and read back
// under the classic one.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FileUtils.h"
#include "Trivane_2D.h"
#include "Visualizer2.h"
#include "ps_reader.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using testenv::WorkDir;

namespace {

// Decimal comma, '.' between groups of three digits.
class CommaPunct: public std::numpunct<char>
{
protected:
	char do_decimal_point() const override { return ','; }
	char do_thousands_sep() const override { return '.'; }
	std::string do_grouping() const override { return "\3"; }
};

struct TempLocaleDir
{
	TempLocaleDir()
	{
		std::string tmpl(testing::TempDir() + "trivane_locale_XXXXXX");
		std::vector<char> buf(tmpl.begin(), tmpl.end());
		buf.push_back('\0');
		if(mkdtemp(buf.data()) != NULL) path = buf.data();
	}
	~TempLocaleDir()
	{
		if(!path.empty() && std::system(("rm -rf '" + path + "'").c_str()) != 0) path.clear();
	}
	std::string path;
};

// A system locale with a decimal comma, for the C locale as well: one that
// is installed, or one compiled here from the system's locale sources.
// Empty when neither is possible.
std::string commaLocaleName()
{
	static const std::string name([]() -> std::string {
		auto usable = [](const char* n) {
			locale_t loc(newlocale(LC_ALL_MASK, n, (locale_t)0));
			if(loc == (locale_t)0) return false;
			const bool bComma(std::string(nl_langinfo_l(RADIXCHAR, loc)) == ",");
			freelocale(loc);
			return bComma;
		};
		for(const char* n: {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
		{
			if(usable(n)) return n;
		}
		// A folder of this process, removed at exit (the locale stays mapped).
		static TempLocaleDir dir;
		if(dir.path.empty()) return std::string();
		const std::string cmd("localedef -i de_DE -f UTF-8 '" + dir.path + "/de_DE.UTF-8' >/dev/null 2>&1");
		if(std::system(cmd.c_str()) > 1) return std::string(); // 1: warnings only
		setenv("LOCPATH", dir.path.c_str(), 1);
		return usable("de_DE.UTF-8") ? std::string("de_DE.UTF-8") : std::string();
	}());
	return name;
}

// Sets a comma locale for the lifetime of the object: the C++ global locale
// (a custom facet, or a named system locale that also sets the C locale
// through setlocale), and restores the classic ones afterwards.
class CommaLocale
{
public:
	explicit CommaLocale(bool bSystem): old(std::locale::global(std::locale()))
	{
		if(bSystem) std::locale::global(std::locale(commaLocaleName().c_str()));
		else std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
		// The condition the writers must survive really holds.
		std::ostringstream probe;
		probe << 1234.5;
		EXPECT_EQ(probe.str(), "1.234,5");
		if(bSystem)
		{
			EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
		}
	}
	~CommaLocale()
	{
		std::locale::global(old);
		std::setlocale(LC_ALL, "C");
	}
	CommaLocale(const CommaLocale&) = delete;
	CommaLocale& operator=(const CommaLocale&) = delete;

private:
	std::locale old;
};

// Lines of a PostScript page outside its strings hold no comma.
void expectNoCommaInOperators(const std::string& page, const std::string& what)
{
	std::istringstream in(page);
	std::string line;
	while(std::getline(in, line))
	{
		if(line.find('(') != std::string::npos) continue;
		EXPECT_EQ(line.find(','), std::string::npos) << what << ": " << line;
	}
}

psreader::Page readPage(const std::string& path)
{
	const psreader::Page page(psreader::read(path));
	std::string all;
	for(const std::string& e: page.errors) all += e + "; ";
	EXPECT_TRUE(page.errors.empty()) << path << ": " << all;
	EXPECT_TRUE(page.endsWithTrailer) << path;
	expectNoCommaInOperators(page.text, path);
	return page;
}

struct Obj
{
	std::vector<std::pair<double, double>> v;
	size_t numFaces = 0;
	bool bClean = true; // every line parsed whole
};

Obj readObjClassic(const std::string& path)
{
	Obj obj;
	std::istringstream in(psreader::readFile(path));
	in.imbue(std::locale::classic());
	std::string line;
	while(std::getline(in, line))
	{
		std::istringstream ls(line);
		ls.imbue(std::locale::classic());
		std::string tag;
		ls >> tag;
		if(tag == "v")
		{
			double x(0), y(0), z(1);
			ls >> x >> y >> z;
			std::string rest;
			obj.bClean = obj.bClean && !ls.fail() && z == 0.0 && !(ls >> rest);
			obj.v.push_back(std::make_pair(x, y));
		}
		else if(tag == "f")
		{
			unsigned a(0), b(0), c(0);
			ls >> a >> b >> c;
			std::string rest;
			obj.bClean = obj.bClean && !ls.fail() && !(ls >> rest);
			++obj.numFaces;
		}
		else obj.bClean = false;
	}
	return obj;
}

// Points with fractions and thousands: a comma or a group separator would
// show in every one of them.
std::vector<Point2> inputPoints()
{
	std::vector<Point2> v;
	for(int i = 0; i < 6; ++i)
	{
		for(int j = 0; j < 5; ++j) v.push_back(Point2(1234.5 + 1000.25 * i + 0.1 * j, 0.05 + 2500.125 * j + 0.01 * i));
	}
	return v;
}

std::set<std::pair<double, double>> coordinateSet(const std::vector<Point2>& v)
{
	std::set<std::pair<double, double>> s;
	for(const Point2& p: v) s.insert(std::make_pair(p.x(), p.y()));
	return s;
}

class LocaleOutput: public testing::TestWithParam<bool>
{
protected:
	void SetUp() override
	{
		if(GetParam() && commaLocaleName().empty())
		{
			GTEST_SKIP() << "no system locale with a decimal comma can be made here";
		}
	}
};

} // namespace

TEST_P(LocaleOutput, PostScriptPageRunsAndKeepsItsRanges)
{
	WorkDir wd("locps");
	const std::string path(wd.path("all.ps"));
	std::vector<Point2> corners = {Point2(1.5, 1.25), Point2(4000.5, 1.25), Point2(2.5, 3000.75)};
	testing::internal::CaptureStdout();
	{
		CommaLocale comma(GetParam());
		Visualizer2 vis(path);
		vis.addObject(Segment2(Point2(0.125, 0.5), Point2(5000.75, 4000.25)), Color(0.25, 0.5, 0.75, 0.05, false));
		vis.addObject(Circle2(2500.5, 2000.5, 1000.25), Color(0, 1, 0, 0.1, false));
		vis.addObject(Point2(3000.5, 2000.5), Color(CN_RED));
		Triangle2 t;
		t.setProperties(&corners[0], &corners[1], &corners[2]);
		vis.addObject(t, Color(0.3, 0.1, 0.2, 0.5, true));
		vis.addObject(Label(Point2(1000.5, 100.5), "1,5 stays as written", true, 12), Color(CN_BLUE));
		vis.addHeaderLine("header");
		EXPECT_TRUE(vis.writeFile());
	}
	testing::internal::GetCapturedStdout();
	const psreader::Page page(readPage(path));
	EXPECT_NE(page.text.find("0.05\tsetlinewidth"), std::string::npos);
	EXPECT_NE(page.text.find("(x-Range: [0.125 - 5000.75] =5000.62)"), std::string::npos);
	EXPECT_NE(page.text.find("(y-Range: [0.5 - 4000.25] =3999.75)"), std::string::npos);
	EXPECT_NE(page.text.find("(1,5 stays as written)"), std::string::npos);
	for(const std::pair<double, double>& q: page.pathPoints)
	{
		EXPECT_TRUE(q.first >= 0 && q.first <= 595 && q.second >= 0 && q.second <= 842) << q.first << " " << q.second;
	}
}

TEST_P(LocaleOutput, PointFilesAreReadWithADecimalPoint)
{
	WorkDir wd("locxy");
	const std::string path(wd.path("points.xy"));
	{
		std::ofstream out(path.c_str());
		out << "0.5 0.25\n1 2\n-3.75 1e-3\n";
	}
	std::vector<Point2> v;
	{
		CommaLocale comma(GetParam());
		ASSERT_TRUE(readXY(path.c_str(), v));
	}
	const std::vector<Point2> expected = {Point2(0.5, 0.25), Point2(1, 2), Point2(-3.75, 1e-3)};
	EXPECT_EQ(coordinateSet(expected), coordinateSet(v));
	EXPECT_EQ(3u, v.size());
}

TEST_P(LocaleOutput, MeshDrawingObjAndWebSceneReadBackExactly)
{
	WorkDir wd("locmesh");
	const std::vector<Point2> input(inputPoints());
	Trivane_2D dt(100);
	dt.insert(input);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::set<std::pair<Point2*, Point2*>> edges;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Point2* a(pT->getCorner(i));
			Point2* b(pT->getCorner((i + 1) % 3));
			edges.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
		}
	}
	testing::internal::CaptureStdout();
	{
		CommaLocale comma(GetParam());
		dt.show(wd.path("mesh.ps"), true);
		dt.writeObj(wd.path("mesh.obj"));
		dt.writeWebScene(wd.path("scene").c_str());
	}
	testing::internal::GetCapturedStdout();

	const psreader::Page page(readPage(wd.path("mesh.ps")));
	// One moveto and one lineto per edge.
	EXPECT_EQ(page.pathPoints.size(), 3 + 2 * edges.size()); // the title and range lines, then the edges

	for(const std::string& objPath: {wd.path("mesh.obj"), wd.path("scene/3d.obj")})
	{
		const Obj obj(readObjClassic(objPath));
		EXPECT_TRUE(obj.bClean) << objPath;
		EXPECT_EQ(obj.numFaces, dt.numberOfTriangles()) << objPath;
		std::set<std::pair<double, double>> readBack(obj.v.begin(), obj.v.end());
		EXPECT_EQ(readBack, coordinateSet(input)) << objPath;
	}
	for(const char* name: {"index.html", "meshview.js", "meshview.touch.js"})
	{
		EXPECT_EQ(psreader::readFile(wd.path(std::string("scene/") + name)), std::string(getReplicatedText(name))) << name;
	}
}

TEST_P(LocaleOutput, ConstraintFilesReadBackExactly)
{
	WorkDir wd("loccon");
	const std::vector<Point2> input(inputPoints());
	Trivane_2D dt(100);
	dt.insert(input);
	// A constraint between two input points that crosses others: its pieces
	// end at input points or at points made on it.
	std::vector<Segment2> vSeg{Segment2(input[0], input[input.size() - 1]), Segment2(input[4], input[25])};
	ConstraintGraph2* pGraph(dt.createConstraint(vSeg, CIS_KEEP_DELAUNAY, false));
	ASSERT_TRUE(pGraph != NULL);
	testing::internal::CaptureStdout();
	dt.applyConstraintsAndZones();
	{
		CommaLocale comma(GetParam());
		EXPECT_TRUE(dt.checkZoneQuality(NULL, -1000, "cons", AcceptExperimentalFeature()));
	}
	testing::internal::GetCapturedStdout();
	std::istringstream in(psreader::readFile(wd.path("cons_c0.con")));
	in.imbue(std::locale::classic());
	std::set<std::pair<double, double>> ends;
	std::string line;
	size_t numLines(0);
	while(std::getline(in, line))
	{
		std::istringstream ls(line);
		ls.imbue(std::locale::classic());
		double x0(0), y0(0), x1(0), y1(0);
		ls >> x0 >> y0 >> x1 >> y1;
		std::string rest;
		EXPECT_TRUE(!ls.fail() && !(ls >> rest)) << line;
		ends.insert(std::make_pair(x0, y0));
		ends.insert(std::make_pair(x1, y1));
		++numLines;
	}
	EXPECT_GE(numLines, 2u);
	for(const Segment2& s: vSeg)
	{
		EXPECT_EQ(ends.count(std::make_pair(s.getSrc().x(), s.getSrc().y())), 1u);
		EXPECT_EQ(ends.count(std::make_pair(s.getTrg().x(), s.getTrg().y())), 1u);
	}
	// Every piece end is a vertex of the mesh, written exactly.
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	std::set<std::pair<double, double>> vertices;
	for(Point2* p: vV) vertices.insert(std::make_pair(p->x(), p->y()));
	for(const std::pair<double, double>& e: ends) EXPECT_EQ(vertices.count(e), 1u) << e.first << " " << e.second;
}

INSTANTIATE_TEST_SUITE_P(CommaLocales, LocaleOutput, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
	                         return std::string(info.param ? "SystemLocaleAlsoForC" : "CppFacet");
                         });
