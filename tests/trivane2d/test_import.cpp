// Importing triangles: the imported triangles are kept exactly and make up
// the returned zone, the mesh around them is valid and fills the convex
// hull (exact areas), damaged input is refused before anything changes.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "Zone2.h"
#include "dt_testutil.h"
#include "exp_oracle.h"

using namespace ORVEL_TRIVANE2D;
using namespace exporacle;

namespace {

std::vector<Point2> flatten(const std::vector<Tri3>& v)
{
	std::vector<Point2> out;
	for(const Tri3& t: v) for(const XY& c: t) out.push_back(Point2(c.x, c.y));
	return out;
}

std::vector<XY> allCorners(const std::vector<Tri3>& v)
{
	std::vector<XY> out;
	for(const Tri3& t: v) out.insert(out.end(), t.begin(), t.end());
	return out;
}

std::vector<Tri3> zoneTris(Zone2* pZone)
{
	std::vector<Triangle2*> vT;
	pZone->getTriangles(vT);
	return cornersOf(vT);
}

std::vector<Tri3> meshTris(Dt2& dt)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	return cornersOf(vT);
}

// The common checks of a successful import of counter-clockwise triangles.
void expectImported(Dt2& dt, Zone2* pZone, const std::vector<Tri3>& vIn, const std::string& what)
{
	ASSERT_NE(pZone, (Zone2*)NULL) << what;
	EXPECT_EQ(checkStructure(dt), "") << what;
	const std::vector<Tri3> vZone(zoneTris(pZone));
	EXPECT_EQ(vZone.size(), vIn.size()) << what;
	EXPECT_EQ(keySet(vZone), keySet(vIn)) << what;
	// Each imported triangle is in the mesh with its corners in the given
	// (rotated) order.
	std::set<Tri3> sMeshOrdered;
	for(const Tri3& t: meshTris(dt))
	{
		size_t m(0);
		for(size_t k = 1; k < 3; ++k) if(t[k] < t[m]) m = k;
		sMeshOrdered.insert(Tri3{t[m], t[(m + 1) % 3], t[(m + 2) % 3]});
	}
	for(const Tri3& t: vIn)
	{
		size_t m(0);
		for(size_t k = 1; k < 3; ++k) if(t[k] < t[m]) m = k;
		EXPECT_EQ(sMeshOrdered.count(Tri3{t[m], t[(m + 1) % 3], t[(m + 2) % 3]}), 1u) << what;
	}
	EXPECT_TRUE(areaEquals(vZone, vIn)) << what;
	EXPECT_TRUE(areaEqualsHull(meshTris(dt), allCorners(vIn))) << what;
}

XY xyOf(const Point2* p) { return XY{p->x(), p->y()}; }

// The triangles of a mesh of numPoints uniform points (seed) made
// non-Delaunay by 60 random flips of convex quadrilaterals.
std::vector<Tri3> flippedMesh(size_t numPoints, unsigned seed, std::mt19937& rng)
{
	Dt2 dt(100);
	dt.insert(dttest::uniformPoints(numPoints, seed), NULL);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::uniform_int_distribution<size_t> pickT(0, vT.size() - 1);
	std::uniform_int_distribution<int> pickE(0, 2);
	for(int k = 0; k < 60; ++k)
	{
		Triangle2* pT(vT[pickT(rng)]);
		const int i(pickE(rng));
		Triangle2* pN(pT->getOppositeTriangle(i));
		if(pN == NULL) continue;
		const XY a(xyOf(pT->getCorner(i))), b(xyOf(pT->getCorner((i + 1) % 3))), c(xyOf(pT->getCorner((i + 2) % 3)));
		const XY d(xyOf(pN->getCorner(pN->getIntraTriangleIndex(pT))));
		// The new diagonal a-d must cross b-c: a convex quadrilateral.
		if(dtoracle::orient(a, d, b) * dtoracle::orient(a, d, c) >= 0) continue;
		if(dtoracle::orient(b, c, a) * dtoracle::orient(b, c, d) >= 0) continue;
		dt.flipEdge(pT, i);
	}
	dt.getTrianglePointers(vT);
	return cornersOf(vT);
}

} // namespace

TEST(ImportTriangles, ClockwiseTriangleReoriented)
{
	WorkDir wd("imp1");
	Trivane_2D tri(10);
	std::vector<Point2> v{Point2(0, 0), Point2(0, 1), Point2(1, 0)};
	v[1].setCustomIndex(7);
	Zone2* pZone(tri.importTriangles(v, true, false));
	ASSERT_NE(pZone, (Zone2*)NULL);
	// The caller's triple is now counter-clockwise, each point with its own
	// custom index.
	EXPECT_EQ(v[1], Point2(1, 0));
	EXPECT_EQ(v[2], Point2(0, 1));
	EXPECT_EQ(v[2].getCustomIndex(), 7);
	std::vector<Triangle2*> vT;
	tri.getTrianglePointers(vT);
	ASSERT_EQ(vT.size(), 1u);
	EXPECT_GT(dtoracle::orient(cornersOf(vT[0])[0], cornersOf(vT[0])[1], cornersOf(vT[0])[2]), 0);
	EXPECT_EQ(tri.numberOfPoints(), 3u);
	std::vector<Triangle2*> vZ;
	pZone->getTriangles(vZ);
	EXPECT_EQ(vZ, vT);
}

TEST(ImportTriangles, SmallShapes)
{
	WorkDir wd("imp2");
	struct Case
	{
		const char* name;
		std::vector<Tri3> tris;
		size_t numGraphs;
	};
	// A square ring of eight triangles around a square hole.
	std::vector<Tri3> ring;
	const XY o[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
	const XY in[4] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
	for(int i = 0; i < 4; ++i)
	{
		ring.push_back(Tri3{o[i], o[(i + 1) % 4], in[(i + 1) % 4]});
		ring.push_back(Tri3{o[i], in[(i + 1) % 4], in[i]});
	}
	const std::vector<Case> cases = {
		{"shared edge", {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}}, 1},
		// The long diagonal of a thin quadrilateral: not Delaunay, kept.
		{"non-Delaunay pair", {{{0, 0}, {4, -0.2}, {8, 0}}, {{0, 0}, {8, 0}, {4, 0.2}}}, 1},
		{"touch at a vertex", {{{0, 0}, {1, 0}, {1, 1}}, {{1, 1}, {2, 1}, {2, 2}}}, 2},
		{"two apart", {{{0, 0}, {1, 0}, {0, 1}}, {{3, 3}, {4, 3}, {3, 4}}}, 2},
		{"ring around a hole", ring, 0},
	};
	for(const Case& c: cases)
	{
		Dt2 dt(20);
		std::vector<Point2> v(flatten(c.tris));
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, false, false));
		const std::string out(testing::internal::GetCapturedStdout());
		expectImported(dt, pZone, c.tris, c.name);
		// A ring around a hole is cut into at least two single-ring pieces.
		if(c.numGraphs > 0)
		{
			EXPECT_EQ(dt.getConstraintMgr()->numberOfGraphs(), c.numGraphs) << c.name;
		}
		else
		{
			EXPECT_GE(dt.getConstraintMgr()->numberOfGraphs(), 2u) << c.name;
		}
		EXPECT_EQ(out.find("ERROR"), std::string::npos) << c.name << out;
		// The import leaves no frame vertex: every vertex is an input point.
		const std::vector<XY> vCorners(allCorners(c.tris));
		EXPECT_EQ(dt.numberOfPoints(), std::set<XY>(vCorners.begin(), vCorners.end()).size()) << c.name;
	}
	// The hole is filled, outside the zone.
	Dt2 dt(20);
	std::vector<Point2> v(flatten(ring));
	Zone2* pZone(dt.CAT_importTriangles(v, false, false));
	ASSERT_NE(pZone, (Zone2*)NULL);
	EXPECT_EQ(dt.numberOfTriangles(), ring.size() + 2);
}

TEST(ImportTriangles, KeepFrame)
{
	WorkDir wd("imp3");
	Dt2 dt(20);
	const std::vector<Tri3> tris{{{0, 0}, {2, 0}, {2, 1}}, {{0, 0}, {2, 1}, {0, 1}}};
	std::vector<Point2> v(flatten(tris));
	Zone2* pZone(dt.CAT_importTriangles(v, false, true));
	ASSERT_NE(pZone, (Zone2*)NULL);
	EXPECT_EQ(checkStructure(dt), "");
	EXPECT_EQ(keySet(zoneTris(pZone)), keySet(tris));
	EXPECT_EQ(dt.numberOfPoints(), 8u);
	for(const XY& c: std::vector<XY>{{-1, -0.5}, {-1, 1.5}, {3, -0.5}, {3, 1.5}})
	{
		EXPECT_NE(dt.getVertexAt(Point2(c.x, c.y)), (Point2*)NULL) << c.x << " " << c.y;
	}
	EXPECT_TRUE(areaEqualsHull(meshTris(dt), {{-1, -0.5}, {3, 1.5}, {-1, 1.5}, {3, -0.5}}));
}

// Random subsets of Delaunay triangulations (holes, pinch vertices,
// several components), imported back.
TEST(ImportTriangles, RandomSubsetsOfMeshes)
{
	WorkDir wd("imp4");
	std::mt19937 rng(5);
	for(int round = 0; round < 12; ++round)
	{
		Trivane_2D src(200);
		src.insert(dttest::uniformPoints(60 + 20 * round, 300 + round));
		std::vector<Triangle2*> vT;
		src.getTrianglePointers(vT);
		std::vector<Tri3> vPick;
		std::bernoulli_distribution keep(round < 6 ? 0.8 : 0.5);
		for(Triangle2* pT: vT)
		{
			if(keep(rng)) vPick.push_back(cornersOf(pT));
		}
		ASSERT_FALSE(vPick.empty());
		// Every other round the triples come clockwise and are reoriented.
		const bool bReorient(round % 2 == 1);
		std::vector<Tri3> vGiven(vPick);
		if(bReorient)
		{
			for(Tri3& t: vGiven) std::swap(t[1], t[2]);
		}
		Dt2 dt(200);
		std::vector<Point2> v(flatten(vGiven));
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, bReorient, false));
		const std::string out(testing::internal::GetCapturedStdout());
		expectImported(dt, pZone, vPick, "round " + std::to_string(round));
		EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
		EXPECT_TRUE(dt.checkValidity(false, "import"));
	}
}

TEST(ImportTriangles, NonDelaunayTrianglesKeptWithoutFrame)
{
	// Removing a frame would legalise edges near the hull, imported ones
	// included.
	WorkDir wd("imp_nd");
	std::mt19937 rng(8);
	// Random meshes made non-Delaunay by flips of convex quadrilaterals,
	// random subsets of them.
	for(int round = 0; round < 400; ++round)
	{
		const std::vector<Tri3> vMesh(flippedMesh(12 + round % 30, 900 + round, rng));
		std::vector<Tri3> vPick;
		std::bernoulli_distribution keep(0.5 + 0.1 * (round % 5));
		for(const Tri3& t: vMesh) if(keep(rng)) vPick.push_back(t);
		if(vPick.empty()) continue;
		Dt2 dt(200);
		std::vector<Point2> v(flatten(vPick));
		testing::internal::CaptureStdout();
		Zone2* pZone(dt.CAT_importTriangles(v, false, false));
		expectImported(dt, pZone, vPick, "flipped " + std::to_string(round));
		EXPECT_TRUE(dt.checkValidity(false, "import"));
		testing::internal::GetCapturedStdout();
	}
}

TEST(ImportTriangles, ForcedConstraintsLegaliseAgainstImportedNeighbours)
{
	// Imported triangles need not be Delaunay. The triangles that a forced
	// constraint makes or changes must still be as Delaunay as the
	// constraints allow towards every neighbour, imported ones included:
	// the insertion cannot take the edges around its cavity for Delaunay.
	WorkDir wd("imp_fc");
	std::mt19937 rng(12);
	for(int round = 0; round < 150; ++round)
	{
		std::vector<Point2> v(flatten(flippedMesh(20 + round % 20, 1700 + round, rng)));
		Dt2 dt(200);
		testing::internal::CaptureStdout();
		ASSERT_NE(dt.CAT_importTriangles(v, false, false), (Zone2*)NULL);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		const std::set<Tri3> sBefore(keySet(cornersOf(vT)));
		std::vector<Point2*> vV;
		dt.getVertexPointers(vV);
		std::uniform_int_distribution<size_t> pickV(0, vV.size() - 1);
		std::vector<Segment2> vSegs;
		for(int k = 0; k < 2; ++k) vSegs.push_back(Segment2(*vV[pickV(rng)], *vV[pickV(rng)]));
		dt.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
		dt.applyConstraintsAndZones();
		EXPECT_TRUE(dt.checkValidity(false, "forced after import"));
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(checkChangedTrianglesLegal(dt, sBefore), "") << "round " << round;
	}
}

TEST(ImportTriangles, DamagedInputRefusedUnchanged)
{
	WorkDir wd("imp5");
	struct Case
	{
		const char* name;
		std::vector<Point2> pts;
		bool bReorient;
		const char* message;
	};
	const double inf(std::numeric_limits<double>::infinity());
	const std::vector<Case> cases = {
		{"empty", {}, false, "3 points per triangle please!"},
		{"four points", {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 1)}, false, "3 points per triangle please!"},
		{"collinear", {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(0, 0), Point2(1, 1), Point2(2, 2)}, true, "collinear triangle no. 1"},
		{"repeated corner", {Point2(0, 0), Point2(1, 0), Point2(1, 0)}, true, "collinear triangle no. 0"},
		{"clockwise as given", {Point2(0, 0), Point2(0, 1), Point2(1, 0)}, false, "triangle no. 0 is clockwise"},
		{"same triangle twice", {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 0), Point2(0, 1), Point2(0, 0)}, false, "triangle no. 1 overlaps"},
		{"non-finite", {Point2(0, 0), Point2(inf, 0), Point2(0, 1)}, false, "non-finite"},
	};
	for(const Case& c: cases)
	{
		Dt2 dt(10);
		std::vector<Point2> v(c.pts);
		testing::internal::CaptureStdout();
		EXPECT_EQ(dt.CAT_importTriangles(v, c.bReorient, false), (Zone2*)NULL) << c.name;
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
		EXPECT_EQ(dt.numberOfPoints(), 0u) << c.name;
		EXPECT_FALSE(dt.is2D()) << c.name;
		EXPECT_EQ(dt.getVertexVault().size(), 0u) << c.name;
	}

	// A triangulation that already has points.
	Trivane_2D tri(10);
	tri.insert(std::vector<Point2>{Point2(0, 0), Point2(1, 0), Point2(0, 1)});
	std::vector<Point2> v{Point2(5, 5), Point2(6, 5), Point2(5, 6)};
	testing::internal::CaptureStdout();
	EXPECT_EQ(tri.importTriangles(v, false, false), (Zone2*)NULL);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("This method requires an empty triangulation"), std::string::npos);
	EXPECT_EQ(tri.numberOfPoints(), 3u);
	EXPECT_EQ(tri.numberOfTriangles(), 1u);
}

TEST(ImportTriangles, CrossingRingsReported)
{
	WorkDir wd("imp6");
	// Two triangles that overlap with crossing borders.
	Dt2 dt(10);
	std::vector<Point2> v{Point2(0, 0), Point2(4, 0), Point2(2, 3), Point2(0, 2), Point2(2, -1), Point2(4, 2)};
	testing::internal::CaptureStdout();
	EXPECT_EQ(dt.CAT_importTriangles(v, true, false), (Zone2*)NULL);
	const std::string out(testing::internal::GetCapturedStdout());
	// Found before anything is made.
	EXPECT_NE(out.find("triangles no. 0 and 1 overlap or meet inside an edge"), std::string::npos) << out;
	EXPECT_TRUE(std::ifstream(wd.path("invalidInput.ps")).good());
	EXPECT_EQ(dt.getVertexVault().size(), 0u);
}

TEST(ImportTriangles, NestedTrianglesRefused)
{
	// One triangle inside another: no border crosses, but the inner one's
	// area is covered twice; refused before anything is made.
	WorkDir wd("imp7");
	Dt2 dt(10);
	std::vector<Point2> v{Point2(0, 0), Point2(10, 0), Point2(0, 10), Point2(1, 1), Point2(2, 1), Point2(1, 2)};
	testing::internal::CaptureStdout();
	EXPECT_EQ(dt.CAT_importTriangles(v, false, false), (Zone2*)NULL);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("triangle no. 1 overlaps another one"), std::string::npos) << out;
	EXPECT_EQ(dt.numberOfTriangles(), 0u);
	EXPECT_EQ(dt.getVertexVault().size(), 0u);
}
