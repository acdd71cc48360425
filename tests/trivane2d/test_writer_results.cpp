// Every writer of the library tells its caller whether the file is on disk,
// and no message claims a file that was not written: on a path that cannot
// be written (a folder that is a plain file), on /dev/full and on a full
// disk (a file-size limit), each returns false, reports the failure and
// says nothing of writing; on a good path each returns true and the file is
// there.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "TrivaneSegmentChecker.h"
#include "Trivane_2D.h"
#include "Visualizer2.h"
#include "Zone2.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using testenv::WorkDir;

namespace {

// A box 0..10 with a constrained square 2..8 and its inside zone.
struct Scene
{
	Scene()
	{
		std::vector<Point2> vBox = {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10), Point2(5, 1)};
		dt.insert(vBox);
		std::vector<Segment2> vSquare = {Segment2(Point2(2, 2), Point2(8, 2)), Segment2(Point2(8, 2), Point2(8, 8)),
			Segment2(Point2(8, 8), Point2(2, 8)), Segment2(Point2(2, 8), Point2(2, 2))};
		pGraph = dt.createConstraint(vSquare, CIS_IGNORE_DELAUNAY, false);
		dt.applyConstraintsAndZones();
		pZone = dt.createZone(pGraph, ZL_INSIDE);
		vSegments = {Segment2(Point2(0, 0), Point2(1, 1)), Segment2(Point2(0, 1), Point2(1, 0))};
		for(Segment2& s: vSegments) vSegmentPointers.push_back(&s);
	}
	Trivane_2D dt;
	ConstraintGraph2* pGraph;
	Zone2* pZone;
	std::vector<Segment2> vSegments;
	std::vector<Segment2*> vSegmentPointers;
};

struct Writer
{
	const char* name;
	// Writes to path (a file, a folder or a name prefix); the file that
	// appears there on success is path + suffix.
	std::function<bool(Scene&, const std::string&)> write;
	const char* suffix;
};

const Writer aWriters[] = {
	{"Trivane_2D::show", [](Scene& s, const std::string& p) { return s.dt.show(p, true); }, ""},
	{"Trivane_2D::writeObj", [](Scene& s, const std::string& p) { return s.dt.writeObj(p); }, ""},
	{"Trivane_2D::writeObj(zone)", [](Scene& s, const std::string& p) { return s.dt.writeObj(p, s.pZone); }, ""},
	{"Trivane_2D::writeWebScene", [](Scene& s, const std::string& p) { return s.dt.writeWebScene(p.c_str()); }, "/3d.obj"},
	{"Trivane_2D::writeWebScene(zone)",
		[](Scene& s, const std::string& p) { return s.dt.writeWebScene(p.c_str(), s.pZone); }, "/index.html"},
	{"Trivane_2D::checkZoneQuality(-1000)",
		[](Scene& s, const std::string& p) { return s.dt.checkZoneQuality(s.pZone, -1000, p, AcceptExperimentalFeature()); },
		"_c0.con"},
	{"Zone2::show", [](Scene& s, const std::string& p) { return s.pZone->show(p, true, true); }, ""},
	{"Zone2::debug", [](Scene& s, const std::string& p) { return s.pZone->debug(p); }, ""},
	{"ConstraintGraph2::show", [](Scene& s, const std::string& p) { return s.pGraph->show(p); }, ""},
	{"SegmentChecker::showSegments",
		[](Scene& s, const std::string& p) { return SegmentChecker(s.vSegmentPointers).showSegments(p); }, ""},
	{"SegmentChecker::showIllegalSegments",
		[](Scene& s, const std::string& p) { return SegmentChecker(s.vSegmentPointers).showIllegalSegments(true, p); }, ""},
	{"Visualizer2::writeFile", [](Scene&, const std::string& p) {
		 Visualizer2 vis(p);
		 vis.addObject(Point2(1, 2), Color());
		 return vis.writeFile();
	 }, ""},
};

// Words by which the library announces a file it wrote.
bool claimsAWrite(const std::string& out)
{
	return out.find("Writing") != std::string::npos || out.find("writes") != std::string::npos ||
		   out.find("Creating") != std::string::npos;
}

} // namespace

TEST(WriterResults, UnwritablePathsGiveFalseAndNoClaimOfWriting)
{
	WorkDir wd("writer_results");
	std::ofstream(wd.path("plain")) << "a file, not a folder";
	Scene scene;
	for(const Writer& w: aWriters)
	{
		// /dev/full only for writers of exactly the file named: a name
		// prefix or folder there would be a new file in /dev.
		std::vector<std::string> vPaths(1, wd.path("plain/out"));
		if(std::string(w.suffix).empty()) vPaths.push_back("/dev/full");
		for(const std::string& path: vPaths)
		{
			bool bResult(true);
			const std::string out(testenv::captureStdout([&] { bResult = w.write(scene, path); }));
			EXPECT_FALSE(bResult) << w.name << " on " << path;
			EXPECT_FALSE(claimsAWrite(out)) << w.name << " on " << path << ":\n" << out;
			// ... and says that it failed.
			EXPECT_TRUE(out.find("WARNING") != std::string::npos || out.find("ERROR") != std::string::npos)
				<< w.name << " on " << path << ":\n" << out;
		}
		// A good path: true and the file is there.
		const std::string good(wd.path(std::string("good_") + std::to_string(&w - aWriters)));
		bool bResult(false);
		testenv::captureStdout([&] { bResult = w.write(scene, good); });
		EXPECT_TRUE(bResult) << w.name;
		EXPECT_TRUE(std::ifstream(good + w.suffix).good()) << w.name;
	}
}

TEST(WriterResults, AFullDiskGivesFalseAndNoClaimOfWriting)
{
	WorkDir wd("writer_full_disk");
	Scene scene;
	for(const Writer& w: aWriters)
	{
		const std::string path(wd.path(std::string("full_") + std::to_string(&w - aWriters)));
		// On a full disk (16 bytes may be written) 0: false and silent about
		// writing; 1: claimed true; 2: claimed a write.
		const int result(testenv::inChildWithFileLimit(16, [&] {
			bool bResult(true);
			const std::string out(testenv::captureStdout([&] { bResult = w.write(scene, path); }));
			return bResult ? 1 : (claimsAWrite(out) ? 2 : 0);
		}));
		EXPECT_EQ(result, 0) << w.name;
		EXPECT_FALSE(std::ifstream(path + w.suffix).good()) << w.name;
	}
}

TEST(WriterResults, ZoneQualityDrawingsAndConstraintFilesOnAnUnwritablePath)
{
	// A failing angle check writes its drawing and the constraint files:
	// neither is announced when the prefix cannot be written.
	WorkDir wd("zone_quality_unwritable");
	std::ofstream(wd.path("plain")) << "a file, not a folder";
	Scene scene;
	bool bResult(true);
	const std::string prefix(wd.path("plain/q"));
	const std::string out(testenv::captureStdout(
		[&] { bResult = scene.dt.checkZoneQuality(scene.pZone, 61, prefix, AcceptExperimentalFeature()); }));
	EXPECT_FALSE(bResult);
	EXPECT_NE(out.find("HHH"), std::string::npos) << out;
	EXPECT_FALSE(claimsAWrite(out)) << out;
}
