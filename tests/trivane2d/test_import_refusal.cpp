// Importing triangles that do not form one mesh (they overlap, or one's
// corner lies inside another's edge): refused, quickly, with the object
// left exactly as it was, so that a clean import into it still works. An
// exact brute-force oracle over all pairs of triangles decides which inputs
// must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Dt2.h"
#include "ImportFrame.h"
#include "ImportOverlapSweep.h"
#include "Zone2.h"
#include "exp_oracle.h"
#include "../../tools/overlapping_fan.h"

using namespace ORVEL_TRIVANE2D;
using namespace exporacle;

namespace {

// What a refused call must leave as it was.
struct ObjectState
{
	size_t numVertexRecords, numStoreEntries, numVertices, numTriangles, numGraphs, numAlive, numZones;
	bool b2D;
	std::string text() const
	{
		std::ostringstream s;
		s << "records " << numVertexRecords << ", store " << numStoreEntries << ", vertices " << numVertices << ", triangles "
		  << numTriangles << ", graphs " << numGraphs << ", alive " << numAlive << ", zones " << numZones << ", 2D " << b2D;
		return s.str();
	}
};

ObjectState stateOf(Dt2& dt)
{
	return ObjectState{dt.numberOfVertexRecords(), dt.getVertexVault().size(), dt.numberOfPoints(), dt.numberOfTriangles(),
					   dt.getConstraintMgr()->numberOfGraphs(), dt.getConstraintMgr()->numberOfAliveSegments(), dt.numberOfZones(),
					   dt.is2D()};
}

std::vector<Point2> flatten(const std::vector<Tri3>& v)
{
	std::vector<Point2> out;
	for(const Tri3& t: v) for(const XY& c: t) out.push_back(Point2(c.x, c.y));
	return out;
}

std::vector<Point2> fromPairs(const std::vector<std::pair<double, double> >& v)
{
	std::vector<Point2> out;
	for(const std::pair<double, double>& p: v) out.push_back(Point2(p.first, p.second));
	return out;
}

std::vector<Point2> readCornerFile(const std::string& path)
{
	std::ifstream f(path.c_str());
	std::vector<Point2> out;
	std::string line;
	while(std::getline(f, line))
	{
		if(line.empty() || line[0] == '#') continue;
		std::istringstream s(line);
		double x, y;
		if(s >> x >> y) out.push_back(Point2(x, y));
	}
	return out;
}

// A clean import into dt gives the mesh that it gives in a new object.
void expectCleanImportWorks(Dt2& dt, const std::string& what)
{
	const std::vector<Point2> vClean{Point2(0, 0), Point2(2, 0), Point2(2, 1), Point2(0, 0), Point2(2, 1), Point2(0, 1)};
	Dt2 fresh(20);
	std::vector<Point2> v1(vClean), v2(vClean);
	Zone2* pFresh(fresh.CAT_importTriangles(v1, false, false));
	Zone2* pAfter(dt.CAT_importTriangles(v2, false, false));
	ASSERT_NE(pFresh, (Zone2*)NULL) << what;
	ASSERT_NE(pAfter, (Zone2*)NULL) << what;
	std::vector<Triangle2*> vA, vB;
	fresh.getTrianglePointers(vA);
	dt.getTrianglePointers(vB);
	EXPECT_EQ(keySet(cornersOf(vB)), keySet(cornersOf(vA))) << what;
	EXPECT_EQ(dt.numberOfPoints(), 4u) << what;
	EXPECT_EQ(checkStructure(dt), "") << what;
}

// Exact oracle: two counter-clockwise triangles belong to one mesh when a
// line through an edge of one has the other on its closed outer side and
// no corner of either lies strictly inside an edge of the other.
bool strictlyInside(const XY& p, const XY& a, const XY& b)
{
	if(dtoracle::orient(a, b, p) != 0) return false;
	const XY& lo(std::min(a, b));
	const XY& hi(std::max(a, b));
	return lo < p && p < hi;
}

bool meetProperly(const Tri3& a, const Tri3& b)
{
	bool bSeparated(false);
	for(const Tri3* pT: {&a, &b})
	{
		const Tri3& o(pT == &a ? b : a);
		for(int i = 0; i < 3; ++i)
		{
			const XY& p((*pT)[(i + 1) % 3]);
			const XY& q((*pT)[(i + 2) % 3]);
			if(dtoracle::orient(p, q, o[0]) <= 0 && dtoracle::orient(p, q, o[1]) <= 0 && dtoracle::orient(p, q, o[2]) <= 0) bSeparated = true;
		}
	}
	if(!bSeparated) return false;
	for(const Tri3* pT: {&a, &b})
	{
		const Tri3& o(pT == &a ? b : a);
		for(const XY& c: *pT)
		{
			for(int i = 0; i < 3; ++i)
			{
				if(strictlyInside(c, o[i], o[(i + 1) % 3])) return false;
			}
		}
	}
	return true;
}

bool formOneMesh(const std::vector<Tri3>& v)
{
	for(size_t i = 0; i < v.size(); ++i)
	{
		for(size_t j = i + 1; j < v.size(); ++j)
		{
			if(!meetProperly(v[i], v[j])) return false;
		}
	}
	return true;
}

// The triples of an import's point list, each turned counter-clockwise.
std::vector<Tri3> counterClockwiseTriples(const std::vector<Point2>& pts)
{
	std::vector<Tri3> vCcw;
	for(size_t k = 0; k + 2 < pts.size(); k += 3)
	{
		Tri3 t(3);
		for(int i = 0; i < 3; ++i) t[i] = XY{pts[k + i].x(), pts[k + i].y()};
		if(dtoracle::orient(t[0], t[1], t[2]) < 0) std::swap(t[1], t[2]);
		vCcw.push_back(t);
	}
	return vCcw;
}

} // namespace

TEST(ImportTriangles, RefusedImportLeavesTheObjectAsItWas)
{
	WorkDir wd("imp_refused");
	struct Case
	{
		std::string name;
		std::vector<Point2> pts;
		bool bReorient;
	};
	std::vector<Case> cases = {
		{"overlapping pair", flatten({{{0, 0}, {2, 0}, {0, 2}}, {{1, 0}, {3, 0}, {1, 2}}}), false},
		{"crossing borders", flatten({{{0, 0}, {4, 0}, {2, 3}}, {{0, 2}, {2, -1}, {4, 2}}}), true},
		{"nested", flatten({{{0, 0}, {10, 0}, {0, 10}}, {{1, 1}, {2, 1}, {1, 2}}}), false},
		{"nested in a pair", flatten({{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}, {{4, 5}, {6, 5}, {6, 6}}}), false},
		{"corner inside an edge", flatten({{{0, 0}, {2, 0}, {1, 1}}, {{0, -1}, {2, -1}, {1, 0}}}), false},
		{"edges overlapping in part", flatten({{{0, 0}, {2, 0}, {1, 1}}, {{1, 0}, {2, -1}, {3, 0}}}), false},
		{"same triangle twice", flatten({{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {0, 1}, {0, 0}}}), false},
		// Two layers of one square, split along different diagonals: every
		// border edge is shared, nothing crosses on the border.
		{"two layers", flatten({{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}}), false},
		{"fan of 250 (file)", readCornerFile(std::string(TESTDATA_DIR) + "/import/import_fan250_overlapping.txt"), false},
		{"fan of 2000", fromPairs(overlapping_fan::make(2000)), false},
		// The triangle-import fuzz input whose two triangles overlap by a
		// sliver about 1e-307 wide (given clockwise in part).
		{"sliver near 1e-307",
		 {Point2(0x1.00024d116902bp-671, 0x1.000093445b873p-671), Point2(0x1.000000009b873p-1022, 2.0), Point2(0.5, 0x1.9000000000059p-703),
		  Point2(-0.96875, 0x0.0ff83ffffffffp-1022), Point2(0.0, 0x0.03b00000000fcp-1022), Point2(0x1.4633574530000p+920, 0x0.0004563496570p-1022),
		  Point2(0.0, 2.0), Point2(0.5, 0.5), Point2(3.0, 0x0.0007c00000000p-1022)},
		 true},
	};
	// A fan wound past a full turn, corners at distinct radii.
	{
		std::vector<Tri3> vFan;
		for(int k = 0; k < 5; ++k)
		{
			const double a0(k * 100.0 * M_PI / 180.0), a1((k + 1) * 100.0 * M_PI / 180.0);
			vFan.push_back(Tri3{{0, 0}, {(1 + 0.1 * k) * std::cos(a0), (1 + 0.1 * k) * std::sin(a0)},
								{(1.1 + 0.1 * k) * std::cos(a1), (1.1 + 0.1 * k) * std::sin(a1)}});
		}
		cases.push_back(Case{"fan past a full turn", flatten(vFan), true});
	}
	ASSERT_EQ(cases[8].pts.size(), 750u);
	for(const Case& c: cases)
	{
		// The oracle agrees (the large fan would take it too long).
		if(c.pts.size() <= 750)
		{
			EXPECT_FALSE(formOneMesh(counterClockwiseTriples(c.pts))) << c.name;
		}
		for(bool bKeepFrame: {false, true})
		{
			const std::string name(c.name + (bKeepFrame ? ", frame" : ""));
			Dt2 dt(20);
			const ObjectState before(stateOf(dt));
			std::vector<Point2> v(c.pts);
			testing::internal::CaptureStdout();
			Zone2* pZone(dt.CAT_importTriangles(v, c.bReorient, bKeepFrame));
			const std::string out(testing::internal::GetCapturedStdout());
			EXPECT_EQ(pZone, (Zone2*)NULL) << name;
			EXPECT_NE(out.find("overlap"), std::string::npos) << name << "\n" << out.substr(0, 2000);
			EXPECT_EQ(stateOf(dt).text(), before.text()) << name;
			expectCleanImportWorks(dt, name);
		}
	}
}

// Random subsets of a triangulated grid, to which a random triangle on the
// grid is sometimes added: an import is refused exactly when the exact
// oracle finds two triangles that do not meet at a common corner or edge,
// and then leaves the object as it was.
TEST(ImportTriangles, RefusedExactlyWhenTrianglesDoNotFormOneMesh)
{
	WorkDir wd("imp_oracle");
	std::mt19937 rng(40);
	size_t numRefused(0), numTaken(0);
	for(int round = 0; round < 250; ++round)
	{
		std::vector<Tri3> vGrid;
		for(int i = 0; i < 3; ++i)
		{
			for(int j = 0; j < 3; ++j)
			{
				const XY a{double(i), double(j)}, b{i + 1.0, double(j)}, c{i + 1.0, j + 1.0}, d{double(i), j + 1.0};
				if(rng() % 2)
				{
					vGrid.push_back(Tri3{a, b, c});
					vGrid.push_back(Tri3{a, c, d});
				}
				else
				{
					vGrid.push_back(Tri3{a, b, d});
					vGrid.push_back(Tri3{b, c, d});
				}
			}
		}
		std::vector<Tri3> vIn;
		for(const Tri3& t: vGrid) if(rng() % 3 != 0) vIn.push_back(t);
		const int numExtra(int(rng() % 3));
		for(int k = 0; k < numExtra; ++k)
		{
			// Corners on the grid and at its half steps.
			Tri3 t(3);
			for(XY& c: t) c = XY{(rng() % 7) * 0.5, (rng() % 7) * 0.5};
			const int o(dtoracle::orient(t[0], t[1], t[2]));
			if(o == 0) continue;
			if(o < 0) std::swap(t[1], t[2]);
			vIn.insert(vIn.begin() + (rng() % (vIn.size() + 1)), t);
		}
		if(vIn.empty()) continue;
		const bool bOneMesh(formOneMesh(vIn));
		const bool bKeepFrame(round % 2 == 1);
		const std::string name("round " + std::to_string(round));
		Dt2 dt(40);
		const ObjectState before(stateOf(dt));
		std::vector<Point2> v(flatten(vIn));
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, false, bKeepFrame));
		const std::string out(testing::internal::GetCapturedStdout());
		if(bOneMesh)
		{
			++numTaken;
			ASSERT_NE(pZone, (Zone2*)NULL) << name << "\n" << out;
			std::vector<Triangle2*> vZ;
			pZone->getTriangles(vZ);
			EXPECT_EQ(keySet(cornersOf(vZ)), keySet(vIn)) << name;
			EXPECT_EQ(checkStructure(dt), "") << name;
		}
		else
		{
			++numRefused;
			EXPECT_EQ(pZone, (Zone2*)NULL) << name;
			EXPECT_EQ(stateOf(dt).text(), before.text()) << name;
		}
	}
	// Both answers are well represented.
	EXPECT_GT(numRefused, 50u);
	EXPECT_GT(numTaken, 50u);
}

// A triangle one double wide: its frame still lies strictly beyond every
// point (half the width is lost in rounding next to the coordinates), at
// every scale. Where no double lies beyond the points, a frame is refused
// before anything is made.
TEST(ImportTriangles, FrameLiesBeyondThePointsAtEveryScale)
{
	WorkDir wd("imp_frame");
	for(int e: {0, -1000, 1000})
	{
		const double s(std::ldexp(1.0, e));
		const std::vector<Tri3> vIn{{{std::nextafter(2.5, 0.0) * s, 3 * s}, {2.5 * s, 3 * s}, {2.5 * s, 5 * s}}};
		Dt2 dt(20);
		std::vector<Point2> v(flatten(vIn));
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, false, true));
		const bool bValid(dt.checkValidity(false, "frame"));
		const std::string out(testing::internal::GetCapturedStdout());
		ASSERT_NE(pZone, (Zone2*)NULL) << e << "\n" << out;
		EXPECT_TRUE(bValid) << e << "\n" << out;
		EXPECT_EQ(checkStructure(dt), "") << e;
		EXPECT_EQ(dt.numberOfPoints(), 7u) << e;
		std::vector<Triangle2*> vZ;
		pZone->getTriangles(vZ);
		EXPECT_EQ(keySet(cornersOf(vZ)), keySet(vIn)) << e;
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		size_t numBeyond(0);
		for(Point2* p: vV)
		{
			if(p->x() < vIn[0][0].x && p->y() < 3 * s) ++numBeyond;
			if(p->x() > 2.5 * s && p->y() > 5 * s) ++numBeyond;
		}
		EXPECT_EQ(numBeyond, 2u) << e;
	}
	// Corners at the largest doubles leave no room for a frame.
	const double big(std::numeric_limits<double>::max());
	for(bool bKeepFrame: {true, false})
	{
		Dt2 dt(20);
		std::vector<Point2> v{Point2(-big, 0.0), Point2(big, 0.0), Point2(0.0, 1.0)};
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, false, bKeepFrame));
		const std::string out(testing::internal::GetCapturedStdout());
		if(bKeepFrame)
		{
			EXPECT_EQ(pZone, (Zone2*)NULL);
			EXPECT_NE(out.find("no room for the frame"), std::string::npos) << out;
			EXPECT_EQ(dt.getVertexVault().size(), 0u);
			EXPECT_EQ(dt.numberOfVertexRecords(), 0u);
		}
		else
		{
			ASSERT_NE(pZone, (Zone2*)NULL) << out;
			EXPECT_EQ(dt.numberOfTriangles(), 1u);
		}
	}
}

// The frame's corners: half the box further out on every side, the largest
// double where that would overflow, at least the next double where half
// the box is lost in rounding; none where no double lies beyond.
TEST(ImportTriangles, FrameCornersAreHalfTheBoxOut)
{
	const double big(std::numeric_limits<double>::max());
	struct Case
	{
		std::string name;
		std::vector<Point2> points;
		bool bRoom;
		double minX, maxX, minY, maxY;
	};
	const std::vector<Case> cases = {
		{"box", {Point2(1, 0), Point2(5, 2), Point2(2, 1)}, true, -1, 7, -1, 3},
		{"box, y the wider", {Point2(0, -4), Point2(2, 4)}, true, -1, 3, -8, 8},
		{"beyond the largest double", {Point2(0, 0), Point2(1.5e308, 1)}, true, -0.75e308, big, -0.5, 1.5},
		// The width overflows: its half from the halves, 8.5 * 2^1020.
		{"width beyond the largest double", {Point2(std::ldexp(-3.0, 1020), 0), Point2(std::ldexp(14.0, 1020), 1)}, true, std::ldexp(-11.5, 1020), big, -0.5, 1.5},
		{"height beyond the largest double", {Point2(0, std::ldexp(-3.0, 1020)), Point2(1, std::ldexp(14.0, 1020))}, true, -0.5, 1.5, std::ldexp(-11.5, 1020), big},
		// 1e16 - 1 rounds to 1e16 (ulp 2): the next double below instead.
		{"half the width lost", {Point2(1e16, 0), Point2(1e16 + 2, 2)}, true, 1e16 - 2, 1e16 + 4, -1, 3},
		{"no room on the left", {Point2(-big, 0), Point2(1, 1)}, false, 0, 0, 0, 0},
		{"no room at the top", {Point2(0, 0), Point2(1, big)}, false, 0, 0, 0, 0},
	};
	for(const Case& c: cases)
	{
		std::vector<Point2> vFrame(1, Point2(7, 7));
		EXPECT_EQ(getImportFrame(c.points, vFrame), c.bRoom) << c.name;
		if(!c.bRoom)
		{
			EXPECT_EQ(vFrame.size(), 1u) << c.name;
			continue;
		}
		ASSERT_EQ(vFrame.size(), 4u) << c.name;
		const Point2 expected[4] = {Point2(c.minX, c.minY), Point2(c.minX, c.maxY), Point2(c.maxX, c.minY), Point2(c.maxX, c.maxY)};
		for(int i = 0; i < 4; ++i) EXPECT_TRUE(vFrame[i] == expected[i]) << c.name << ", corner " << i << ": " << vFrame[i];
	}
}

// The sweep names the fault and the triangles at fault where it first
// meets them; without a fault it hands out the border edges in input order.
TEST(ImportTriangles, OverlapSweepNamesTheFault)
{
	struct Case
	{
		std::string name;
		std::vector<Tri3> tris; // counter-clockwise
		ImportOverlap::Kind kind;
		size_t triA, triB;
		std::vector<size_t> border; // source corners of the border edges
	};
	const std::vector<Case> cases = {
		{"apart", {{{0, 0}, {1, 0}, {0, 1}}, {{3, 3}, {4, 3}, {3, 4}}}, ImportOverlap::NONE, 0, 0, {0, 1, 2, 3, 4, 5}},
		// (1,1)-(0,0) and (0,0)-(1,1) pair up.
		{"shared edge and corner", {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}, {{1, 1}, {2, 1}, {2, 2}}}, ImportOverlap::NONE, 0, 0, {0, 1, 4, 5, 6, 7, 8}},
		{"same side", {{{0, 0}, {1, 0}, {0, 1}}, {{5, 5}, {6, 5}, {5, 6}}, {{1, 0}, {0, 1}, {0.2, 0.2}}}, ImportOverlap::SAME_SIDE, 0, 2, {}},
		// Two repeats, of the smallest edge (by triangle 5) and of a later
		// one (by triangle 6): the earlier triangle is named.
		{"same side twice", {{{0, 0}, {1, 0}, {0, 1}}, {{10, 10}, {11, 10}, {10, 11}}, {{20, 20}, {21, 20}, {20, 21}}, {{30, 30}, {31, 30}, {30, 31}}, {{40, 40}, {41, 40}, {40, 41}}, {{0, 0}, {1, 0}, {0.5, 0.2}}, {{10, 10}, {11, 10}, {10.5, 10.2}}}, ImportOverlap::SAME_SIDE, 0, 5, {}},
		{"crossing", {{{0, 0}, {4, 0}, {2, 3}}, {{0, 2}, {2, -1}, {4, 2}}}, ImportOverlap::BORDERS_MEET, 0, 1, {}},
		// The lower triangle's far edge crosses the upper one's bottom; they
		// become neighbours where the lower one starts, above its own edges.
		{"crossing above a new corner", {{{0, 0}, {10, 0}, {0, 10}}, {{1, -1.5}, {3, -1}, {5, 1}}}, ImportOverlap::BORDERS_MEET, 0, 1, {}},
		{"corner inside an edge", {{{0, 0}, {2, 0}, {1, 1}}, {{0, -1}, {2, -1}, {1, 0}}}, ImportOverlap::BORDERS_MEET, 0, 1, {}},
		{"collinear in part", {{{0, 0}, {2, 0}, {1, 1}}, {{1, 0}, {2, -1}, {3, 0}}}, ImportOverlap::BORDERS_MEET, 0, 1, {}},
		{"nested", {{{0, 0}, {10, 0}, {0, 10}}, {{1, 1}, {2, 1}, {1, 2}}}, ImportOverlap::COVERED_TWICE, 1, 1, {}},
		// Inside the wedge of another triangle at a common corner.
		{"nested at a corner", {{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {2, 1}, {1, 2}}}, ImportOverlap::COVERED_TWICE, 1, 1, {}},
	};
	for(const Case& c: cases)
	{
		std::vector<size_t> vBorder(1, 99);
		const ImportOverlap found(findImportOverlap(flatten(c.tris), vBorder));
		EXPECT_EQ(found.kind, c.kind) << c.name;
		EXPECT_EQ(vBorder, c.border) << c.name;
		if(c.kind == ImportOverlap::NONE) continue;
		EXPECT_EQ(found.triA, c.triA) << c.name;
		EXPECT_EQ(found.triB, c.triB) << c.name;
	}
}

// Two triangles apart, but closer than the filling's constrained
// triangulation resolves among coordinates of very different magnitudes
// (the triangle-import fuzz inputs): the filling loses a border edge. The
// import then either keeps exactly the given triangles and tiles the
// convex hull (exact areas), or it is refused and leaves the object
// exactly as it was.
TEST(ImportTriangles, FillingThatLosesABorderEdgeIsRefusedUnchanged)
{
	WorkDir wd("imp_lost_border");
	struct Case
	{
		std::string name;
		std::vector<Point2> pts;
	};
	const std::vector<Case> cases = {
		{"1e-309 beside 131102",
		 {Point2(0.0, 0.0), Point2(-0x1.0909p-758, 0x0.141p-1022), Point2(0.0, 0x1.82ap+1), Point2(0x1.82ap+1, 0.0),
		  Point2(0x1.ffp-1020, 0x1.000000000a9p+0), Point2(0x0.04dp-1022, 0x1.000f4p+17)}},
		{"2e-323 beside 1e214",
		 {Point2(0.0, 0x0.0000000000004p-1022), Point2(0x0.0000000000056p-1022, 0x1.f5f30314ep+566),
		  Point2(0x1.1766962617878p-220, 0x1.35f69735f5f3p+711), Point2(0x1.079745f737361p+600, 0x1.00000006e695fp+0),
		  Point2(0x1p-287, 0.0), Point2(0.0, 0.0)}},
	};
	for(const Case& c: cases)
	{
		const std::vector<Tri3> vCcw(counterClockwiseTriples(c.pts));
		ASSERT_TRUE(formOneMesh(vCcw)) << c.name;
		for(bool bKeepFrame: {false, true})
		{
			const std::string name(c.name + (bKeepFrame ? ", frame" : ""));
			Dt2 dt(20);
			const ObjectState before(stateOf(dt));
			std::vector<Point2> v(c.pts);
			testing::internal::CaptureStdout();
			Zone2* pZone(dt.CAT_importTriangles(v, true, bKeepFrame));
			const bool bValid(dt.checkValidity(false, "import"));
			const std::string out(testing::internal::GetCapturedStdout());
			if(pZone == NULL)
			{
				EXPECT_NE(out.find("is lost by the filling"), std::string::npos) << name << "\n" << out;
				EXPECT_EQ(stateOf(dt).text(), before.text()) << name << "\n" << out;
				expectCleanImportWorks(dt, name);
				continue;
			}
			EXPECT_TRUE(bValid) << name << "\n" << out;
			EXPECT_EQ(checkStructure(dt), "") << name;
			std::vector<Triangle2*> vT, vZ;
			dt.getTrianglePointers(vT);
			pZone->getTriangles(vZ);
			EXPECT_EQ(keySet(cornersOf(vZ)), keySet(vCcw)) << name;
			std::vector<Point2*> vV;
			dt.getVertexPointers(vV);
			std::vector<XY> vXY;
			for(Point2* p: vV)
			{
				vXY.push_back(XY{p->x(), p->y()});
				EXPECT_NE(p->getIncidentTriangle(), (Triangle2*)NULL) << name;
			}
			EXPECT_TRUE(areaEqualsHull(cornersOf(vT), vXY)) << name;
		}
	}
}
