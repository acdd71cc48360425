// OBJ export read back and checked exactly (counts, counter-clockwise
// faces, areas adding up to the hull), the web scene folder, the recursive
// directory creator and the drawing of every edge once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Dt2.h"
#include "FileUtils.h"
#include "Trivane_2D.h"
#include "Visualizer2.h"
#include "Zone2.h"
#include "dt_testutil.h"
#include "exp_oracle.h"

using namespace ORVEL_TRIVANE2D;
using namespace exporacle;

namespace {

// True only for an existing directory; a missing path and a plain file both give false, which the
// refusal checks below need to tell apart.
bool isDir(const std::string& p)
{
	struct stat st;
	return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True for anything stat can reach, file or directory, so a stray folder left by a failed write is
// caught as well as a stray file.
bool exists(const std::string& p)
{
	struct stat st;
	return ::stat(p.c_str(), &st) == 0;
}

// Binary mode writes the bytes exactly as given, so later readBytes comparisons can show that a
// file was left untouched.
void writeText(const std::string& p, const std::string& text)
{
	std::ofstream(p, std::ios::binary) << text;
}

// Counts which of the four files a web scene folder should hold are present; a complete export
// gives 4, so one number checks the whole folder.
size_t countEntries(const std::string& dir)
{
	size_t n(0);
	for(const char* name: {"index.html", "meshview.js", "meshview.touch.js", "3d.obj"})
	{
		if(exists(dir + "/" + name)) ++n;
	}
	return n;
}

// Reads the segments a drawing collected.
class SpyVisualizer: public Visualizer2
{
public:
	explicit SpyVisualizer(const std::string& f): Visualizer2(f) {}
	// Exposes the segments the base drawing collected, each with its colour, so show() can be
	// checked before writeFile is called.
	const std::vector<std::pair<Segment2, Color> >& segments() const { return vSegments; }
};

// A line shorter than the prefix compares unequal, so "v " and "f " count vertex and face lines
// separately.
size_t countLinesStarting(const std::string& text, const std::string& prefix)
{
	size_t n(0);
	std::istringstream in(text);
	std::string line;
	while(std::getline(in, line))
	{
		if(line.compare(0, prefix.size(), prefix) == 0) ++n;
	}
	return n;
}

// The four unit-square corners are appended after the random points, so n points give n + 4
// inputs; for example, 300 gives 304.
std::vector<Point2> pointsWithSquare(size_t n, unsigned seed)
{
	std::vector<Point2> v(dttest::uniformPoints(n, seed));
	v.push_back(Point2(0, 0));
	v.push_back(Point2(1, 0));
	v.push_back(Point2(1, 1));
	v.push_back(Point2(0, 1));
	return v;
}

} // namespace

// Each of the two seeds builds its own mesh and writes it to a file named after the seed, for
// example mesh7.obj.
TEST(ObjExport, ReadBackMatchesMeshExactly)
{
	WorkDir wd("obj");
	for(unsigned seed: {1u, 7u})
	{
		const std::vector<Point2> pts(pointsWithSquare(300, seed));
		Dt2 dt(100);
		dt.insert(pts, NULL);
		const std::string file(wd.path("mesh" + std::to_string(seed) + ".obj"));
		ASSERT_TRUE(dt.writeObj(file, NULL));
		const ObjFile obj(readObj(file));
		ASSERT_TRUE(obj.ok) << obj.problem;
		EXPECT_EQ(obj.v.size(), dt.numberOfPoints());
		EXPECT_EQ(obj.f.size(), dt.numberOfTriangles());

		// Coordinates survive exactly, each vertex once.
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		// Sets ignore the order of vertices in the file; the size check on sFile then shows that
		// no coordinate pair was written twice.
		std::set<XY> sMesh, sFile(obj.v.begin(), obj.v.end());
		for(Point2* p: vV) sMesh.insert(XY{p->x(), p->y()});
		EXPECT_EQ(sFile.size(), obj.v.size());
		EXPECT_EQ(sFile, sMesh);

		// Faces: valid numbers given by first appearance, counter-clockwise,
		// covering exactly the hull (the unit square).
		long next(1);
		std::vector<Tri3> vTris;
		for(const std::vector<long>& f: obj.f)
		{
			Tri3 t;
			for(long k: f)
			{
				// OBJ indices are 1-based, so the valid range is 1 to the vertex count.
				ASSERT_GE(k, 1);
				ASSERT_LE(k, long(obj.v.size()));
				if(k == next) ++next;
				else EXPECT_LT(k, next) << "vertex numbered out of first-appearance order";
				t.push_back(obj.v[size_t(k - 1)]);
			}
			// The exact predicate gives a positive value only for a counter-clockwise face, so
			// rounding cannot hide a flipped triangle.
			EXPECT_GT(dtoracle::orient(t[0], t[1], t[2]), 0);
			vTris.push_back(t);
		}
		EXPECT_TRUE(areaEqualsHull(vTris, dttest::toXY(pts)));
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		// Both sides go through the same key function, so every face read back must be one of the
		// mesh's own triangles and none may be missing.
		EXPECT_EQ(keySet(vTris), keySet(cornersOf(vT)));
	}
}

// Four points forming exactly two triangles keep the file small enough to check line by line.
TEST(ObjExport, TwoTrianglesTextFormat)
{
	WorkDir wd("obj2");
	Trivane_2D dt(10);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(2.5, 1), Point2(0.1, 1)});
	ASSERT_EQ(dt.numberOfTriangles(), 2u);
	dt.writeObj(wd.path("two.obj"));
	const std::string text(readBytes(wd.path("two.obj")));
	EXPECT_EQ(countLinesStarting(text, "v "), 4u);
	EXPECT_EQ(countLinesStarting(text, "f "), 2u);
	// 0.1 has no exact double, so the expected text spells out the stored value to twenty digits;
	// a shorter print would fail this match.
	EXPECT_NE(text.find("v 0.10000000000000000555 1 0 \n"), std::string::npos) << text;
	EXPECT_NE(text.find("v 2.5 1 0 \n"), std::string::npos) << text;
	EXPECT_NE(text.find("v 0 0 0 \n"), std::string::npos) << text;
	// Vertices are numbered by first appearance, so the first face written is always 1 2 3.
	EXPECT_NE(text.find("f 1 2 3\n"), std::string::npos) << text;
}

TEST(ObjExport, ZoneWritesOnlyItsTriangles)
{
	WorkDir wd("objzone");
	Dt2 dt(100);
	dt.insert(pointsWithSquare(100, 3), NULL);
	std::vector<Triangle2*> vAll, vSome;
	dt.getTrianglePointers(vAll);
	// Taking every third triangle (indices 0, 3, 6, …) gives a zone that is neither empty nor the
	// whole mesh.
	for(size_t i = 0; i < vAll.size(); i += 3) vSome.push_back(vAll[i]);
	Zone2* pZone(dt.createZone(vSome));
	ASSERT_NE(pZone, (Zone2*)NULL);
	std::vector<Triangle2*> vZone;
	// The zone's own triangle list, not vSome, serves as the reference for what the file must
	// hold.
	pZone->getTriangles(vZone);
	ASSERT_TRUE(dt.writeObj(wd.path("zone.obj"), pZone));
	const ObjFile obj(readObj(wd.path("zone.obj")));
	ASSERT_TRUE(obj.ok) << obj.problem;
	EXPECT_EQ(obj.f.size(), vZone.size());
	// A set of corner pointers counts shared corners once, so the vertex count shows that vertices
	// outside the zone are left out of the file.
	std::set<Point2*> sUsed;
	for(Triangle2* pT: vZone) for(int k = 0; k < 3; ++k) sUsed.insert(pT->getCorner(k));
	EXPECT_EQ(obj.v.size(), sUsed.size());
	std::vector<Tri3> vTris;
	// Face indices are 1-based, hence the subtraction before reading obj.v.
	for(const std::vector<long>& f: obj.f) vTris.push_back(Tri3{obj.v[f[0] - 1], obj.v[f[1] - 1], obj.v[f[2] - 1]});
	EXPECT_EQ(keySet(vTris), keySet(cornersOf(vZone)));
}

TEST(ObjExport, RefusalsKeepExistingFiles)
{
	WorkDir wd("objfail");
	// Not 2D: reported, no file.
	{
		Dt2 dt(10);
		// Two points cannot form a triangle, so this triangulation is not 2D.
		dt.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 1)}, NULL);
		testing::internal::CaptureStdout();
		EXPECT_FALSE(dt.writeObj(wd.path("flat.obj"), NULL));
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_NE(out.find("The triangulation is not full dimensional yet, no visualization"), std::string::npos);
		EXPECT_FALSE(exists(wd.path("flat.obj")));
	}
	Dt2 dt(10);
	dt.insert(pointsWithSquare(20, 2), NULL);
	// The target is a directory: the write fails, nothing is left behind
	// and the directory stays.
	ASSERT_TRUE(createDirectory(wd.path("isadir").c_str()));
	// Both refused writes may print messages; the capture keeps them out of the log and the text
	// is dropped afterwards.
	testing::internal::CaptureStdout();
	EXPECT_FALSE(dt.writeObj(wd.path("isadir"), NULL));
	// The folder does not exist: fails the same way.
	EXPECT_FALSE(dt.writeObj(wd.path("missing/x.obj"), NULL));
	testing::internal::GetCapturedStdout();
	EXPECT_TRUE(isDir(wd.path("isadir")));
	EXPECT_FALSE(exists(wd.path("missing")));
	// A good file is replaced only by a complete one: the old one is still
	// there after a refused write, and a new write replaces it whole.
	writeText(wd.path("keep.obj"), "old content\n");
	// A triangulation with no points also refuses, and here the target already holds a good file.
	Dt2 flat(10);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(flat.writeObj(wd.path("keep.obj"), NULL));
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(readBytes(wd.path("keep.obj")), "old content\n");
	// A successful write must replace the old text completely, so it reads back as a full OBJ with
	// every triangle.
	ASSERT_TRUE(dt.writeObj(wd.path("keep.obj"), NULL));
	EXPECT_EQ(readObj(wd.path("keep.obj")).f.size(), dt.numberOfTriangles());
	// No temporary files remain in the folder.
	FILE* pipe(popen(("ls -a '" + wd.dir + "' | grep -c tmp").c_str(), "r"));
	ASSERT_NE(pipe, (FILE*)NULL);
	// The buffer is zeroed, so a failed fgets leaves an empty string that cannot equal "0\n".
	char buf[32] = {0};
	EXPECT_NE(fgets(buf, sizeof(buf), pipe), (char*)NULL);
	pclose(pipe);
	// grep -c prints the number of matching names; "0" means no name containing tmp is left in the
	// folder.
	EXPECT_EQ(std::string(buf), "0\n");
}

TEST(WebScene, NestedFolderHoldsPageScriptsAndMesh)
{
	WorkDir wd("web");
	Trivane_2D dt(100);
	dt.insert(pointsWithSquare(50, 4));
	// None of the three levels exists yet, so every one must be created.
	const std::string dir(wd.path("a/b/c"));
	testing::internal::CaptureStdout();
	dt.writeWebScene(dir.c_str());
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("writeWebScene: Creating " + dir), std::string::npos);
	EXPECT_TRUE(isDir(wd.path("a")) && isDir(wd.path("a/b")) && isDir(dir));
	EXPECT_EQ(countEntries(dir), 4u);
	EXPECT_EQ(readObj(dir + "/3d.obj").f.size(), dt.numberOfTriangles());

	const std::string page(readBytes(dir + "/index.html"));
	// The page loads the scripts that lie beside it and the mesh, and
	// nothing from elsewhere.
	for(const char* s: {"<script src=\"meshview.js\">", "<script src=\"meshview.touch.js\">", "'3d.obj'", "id=\"cv\"",
	                    "width=\"1000\" height=\"680\"", "render_mode_list", "Drag mouse to rotate, use SHIFT to <br> zoom and CTRL to translate",
	                    "lang=\"en-US\"", "charset=\"UTF-8\"", "'#CAA618'", "InitRotationX', -70"})
	{
		EXPECT_NE(page.find(s), std::string::npos) << s;
	}
	for(const char* name: {"index.html", "meshview.js", "meshview.touch.js"})
	{
		const std::string text(readBytes(dir + "/" + name));
		EXPECT_EQ(text, std::string(getReplicatedText(name))) << name;
		EXPECT_EQ(text.find("http"), std::string::npos) << name;
		EXPECT_EQ(text.find("//cdn"), std::string::npos) << name;
		// ASSERT stops at the first byte outside ASCII, so one bad file gives one message rather
		// than one per byte.
		for(unsigned char c: text) ASSERT_LT(c, 128u) << name;
		ASSERT_FALSE(text.empty());
		EXPECT_EQ(text.back(), '\n');
	}

	// A second export into the existing folder gives the same bytes.
	const std::string obj1(readBytes(dir + "/3d.obj"));
	testing::internal::CaptureStdout();
	// A trailing separator must lead to the same folder, and writing again must reproduce the
	// first export byte for byte.
	dt.writeWebScene((dir + "/").c_str());
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(readBytes(dir + "/3d.obj"), obj1);
	EXPECT_EQ(readBytes(dir + "/index.html"), page);
}

TEST(WebScene, BlockedFolderWritesNothing)
{
	WorkDir wd("webfail");
	// A plain file named "file" blocks both a folder beneath it and a folder with its own name.
	writeText(wd.path("file"), "x");
	Trivane_2D dt(10);
	dt.insert(pointsWithSquare(5, 1));
	testing::internal::CaptureStdout();
	dt.writeWebScene(wd.path("file/scene").c_str());
	dt.writeWebScene(wd.path("file").c_str());
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("Can't create directory " + wd.path("file/scene")), std::string::npos) << out;
	EXPECT_NE(out.find("Can't create directory " + wd.path("file")), std::string::npos) << out;
	// No creation message may appear for either blocked path.
	EXPECT_EQ(out.find("writeWebScene: Creating"), std::string::npos);
	EXPECT_EQ(readBytes(wd.path("file")), "x");
}

TEST(FileReplicate, UnknownNameIsReportedAndWritesNothing)
{
	WorkDir wd("repl");
	testing::internal::CaptureStdout();
	EXPECT_FALSE(fileReplicate("nosuch.js", wd.dir.c_str()));
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("fileReplicate, ERROR: unknown filenosuch.js"), std::string::npos) << out;
	EXPECT_FALSE(exists(wd.path("nosuch.js")));
	// A missing folder: reported, nothing made.
	testing::internal::CaptureStdout();
	// Unlike writeWebScene, fileReplicate does not create a missing folder.
	EXPECT_FALSE(fileReplicate("index.html", wd.path("none").c_str()));
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(exists(wd.path("none")));
	EXPECT_TRUE(fileReplicate("meshview.js", wd.dir.c_str()));
	EXPECT_EQ(readBytes(wd.path("meshview.js")), std::string(getReplicatedText("meshview.js")));
}

TEST(CreateDirectory, NestedExistingAndRefusedPaths)
{
	WorkDir wd("mkdir");
	writeText(wd.path("plain"), "x");
	// The fields are the path, the expected result, the expected error code or -1 to skip that
	// check, and a directory that must exist afterwards (empty for none).
	struct Case
	{
		std::string path;
		bool result;
		int error;
		std::string mustBeDir;
	};
	// Order matters: the second case repeats the first path, so it must report
	// DIRERR_ALREADY_EXISTS while still returning true.
	const std::vector<Case> cases = {
		{wd.path("n1/n2/n3"), true, DIRERR_SUCCESS, wd.path("n1/n2/n3")},
		{wd.path("n1/n2/n3"), true, DIRERR_ALREADY_EXISTS, wd.path("n1/n2/n3")},
		{wd.path("t1/t2/"), true, DIRERR_SUCCESS, wd.path("t1/t2")},
		{wd.path("plain"), false, DIRERR_FILE_EXISTS, ""},
		{wd.path("plain/below"), false, -1, ""},
		{"", false, DIRERR_DIRECTORY, ""},
		{wd.dir + "/" + std::string(300, 'x'), false, DIRERR_FILENAME_TOO_LONG, ""},
	};
	for(const Case& c: cases)
	{
		EXPECT_EQ(createDirectory(c.path.c_str()), c.result) << c.path;
		if(c.error >= 0)
		{
			EXPECT_EQ(lastDirectoryError(), c.error) << c.path;
		}
		if(!c.mustBeDir.empty())
		{
			EXPECT_TRUE(isDir(c.mustBeDir)) << c.path;
		}
	}
	// A NULL path is refused with the same code as an empty string.
	EXPECT_FALSE(createDirectory(NULL));
	EXPECT_EQ(lastDirectoryError(), DIRERR_DIRECTORY);
	EXPECT_EQ(readBytes(wd.path("plain")), "x");
	EXPECT_FALSE(exists(wd.dir + "/" + std::string(300, 'x')));
	// A path of exactly the limit is taken.
	const std::string base(wd.path("L"));
	// The padding is chosen so the length equals the limit: with a base of b characters, b + 1 +
	// (DIR_MAX_PATH − b − 1) = DIR_MAX_PATH.
	const std::string atLimit(base + "/" + std::string(DIR_MAX_PATH - base.size() - 1, 'y'));
	ASSERT_EQ(atLimit.size(), DIR_MAX_PATH);
	EXPECT_TRUE(createDirectory(atLimit.c_str()));
	EXPECT_TRUE(isDir(atLimit));
}

TEST(CreateDirectory, StripTrailingSeparator)
{
	// At most one trailing separator goes: "a/b//" keeps one, the drive roots "C:\\" and "C:/"
	// stay, and "/" becomes empty.
	const std::vector<std::pair<std::string, std::string> > cases = {
		{"C:\\", "C:\\"}, {"C:/", "C:/"}, {"", ""}, {"\\\\a", "\\\\a"}, {"a/b/", "a/b"},
		{"a/b//", "a/b/"}, {"a\\", "a"}, {"a", "a"}, {"/", ""}, {"C:\\x\\", "C:\\x"}};
	for(const auto& c: cases)
	{
		std::string s(c.first);
		stripTrailingSeparator(s);
		EXPECT_EQ(s, c.second) << c.first;
	}
}

TEST(ShowMesh, EveryEdgeOnceConstraintsMarked)
{
	WorkDir wd("show");
	Dt2 dt(100);
	dt.insert(pointsWithSquare(60, 5), NULL);
	std::vector<Segment2> vSeg{Segment2(Point2(0, 0), Point2(1, 1))};
	// The diagonal joins two square corners that are input vertices, so the constraint crosses the
	// interior between existing points.
	dt.createConstraint(vSeg, CIS_KEEP_DELAUNAY, false);
	dt.applyConstraintsAndZones();

	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::set<std::pair<XY, XY> > sMeshEdges;
	size_t numConstraint(0);
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			XY a{pT->getCorner((i + 1) % 3)->x(), pT->getCorner((i + 1) % 3)->y()};
			XY b{pT->getCorner((i + 2) % 3)->x(), pT->getCorner((i + 2) % 3)->y()};
			// Ordering the endpoints gives a shared edge one key, whichever of its two triangles
			// visits it.
			if(b < a) std::swap(a, b);
			// Only the first visit of an edge counts, so a constrained edge shared by two
			// triangles adds one.
			if(sMeshEdges.insert(std::make_pair(a, b)).second && dt.isConstraint(pT, i)) ++numConstraint;
		}
	}
	ASSERT_GE(numConstraint, 1u);
	for(bool bMark: {true, false})
	{
		SpyVisualizer vis(wd.path("edges.ps"));
		dt.show(&vis, bMark);
		std::set<std::pair<XY, XY> > sDrawn;
		size_t numRed(0);
		for(const auto& sc: vis.segments())
		{
			XY a{sc.first.getSrc().x(), sc.first.getSrc().y()};
			XY b{sc.first.getTrg().x(), sc.first.getTrg().y()};
			if(b < a) std::swap(a, b);
			EXPECT_TRUE(sDrawn.insert(std::make_pair(a, b)).second) << "edge drawn twice";
			// A red channel of 1.0 counts as a constraint mark; with marking off, no segment may
			// be red.
			if(sc.second.r == 1.0f) ++numRed;
		}
		EXPECT_EQ(sDrawn, sMeshEdges);
		EXPECT_EQ(numRed, bMark ? numConstraint : 0u);
		vis.writeFile();
	}
	// The file overload writes a drawing; not 2D gives an empty one and the
	// error.
	dt.show(wd.path("mesh.ps"), true);
	EXPECT_TRUE(exists(wd.path("mesh.ps")));
	Dt2 flat(10);
	testing::internal::CaptureStdout();
	// Even a triangulation with no points still produces the file, alongside the error message.
	flat.show(wd.path("flat.ps"), true);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("The triangulation is not 2D, no visualization"), std::string::npos);
	EXPECT_TRUE(exists(wd.path("flat.ps")));
}
