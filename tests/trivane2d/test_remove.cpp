// Vertex removal: after every removal the mesh must be the Delaunay
// triangulation of the remaining points, judged by the exact oracles
// (orientation, neighbour symmetry, local and brute-force empty circles,
// 2n - 2 - h triangles, vertex set), for interior and hull vertices,
// cocircular, collinear and duplicate input, down to the empty mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Dt2.h"
#include "Trivane_2D.h"
#include "dt_testutil.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using testenv::captureStdout;
using dtoracle::XY;

namespace {

class OpenTrivane: public Trivane_2D
{
public:
	explicit OpenTrivane(unsigned n = 10): Trivane_2D(n) {}
	Dt2* impl() { return pImpl; }
};

bool allCollinear(const std::vector<XY>& pts)
{
	std::vector<XY> v(pts);
	std::sort(v.begin(), v.end());
	v.erase(std::unique(v.begin(), v.end()), v.end());
	for(size_t i = 2; i < v.size(); ++i)
	{
		if(dtoracle::orient(v[0], v[1], v[i]) != 0) return false;
	}
	return true;
}

// The mesh is the Delaunay triangulation of 'remaining' (which may hold
// duplicates), or with bDelaunay false any triangulation of it: checked
// against the oracles only.
void expectDelaunayOf(Trivane_2D& dt, const std::vector<XY>& remaining, const std::string& ctx, bool bDelaunay = true)
{
	SCOPED_TRACE(ctx);
	const size_t n(dtoracle::numDistinct(remaining));
	EXPECT_EQ(dt.numberOfPoints(), n);
	std::vector<Point2*> vVtx;
	dt.getVertexPointers(vVtx);
	std::set<XY> sVtx, sExpected(remaining.begin(), remaining.end());
	for(Point2* p: vVtx) sVtx.insert(XY{p->x(), p->y()});
	EXPECT_EQ(sVtx, sExpected);

	const std::vector<dtoracle::Tri> tris(dttest::readMesh(dt));
	if(n < 3 || allCollinear(remaining))
	{
		EXPECT_FALSE(dt.is2D());
		EXPECT_TRUE(tris.empty());
		EXPECT_EQ(dt.numberOfTriangles(), 0u);
		return;
	}
	ASSERT_TRUE(dt.is2D());
	const dtoracle::Report r(dtoracle::checkMesh(tris));
	EXPECT_TRUE(r.ok || (!bDelaunay && r.what == "edge not locally Delaunay")) << r.what;
	if(!bDelaunay)
	{
		for(const dtoracle::Tri& t: tris) EXPECT_GT(dtoracle::orient(t.c[0], t.c[1], t.c[2]), 0);
	}
	std::set<XY> sCorners;
	for(const dtoracle::Tri& t: tris)
	{
		for(int k = 0; k < 3; ++k)
		{
			sCorners.insert(t.c[k]);
			EXPECT_NE(t.nb[k], -2) << "neighbour outside the mesh";
		}
	}
	EXPECT_EQ(sCorners, sExpected);
	EXPECT_EQ(tris.size(), 2 * n - 2 - dtoracle::boundarySize(remaining));
	EXPECT_TRUE(!bDelaunay || dtoracle::emptyCircles(tris, remaining));
	// Every vertex names one of its own mesh triangles.
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	const std::set<Triangle2*> sT(vT.begin(), vT.end());
	for(Point2* p: vVtx)
	{
		Triangle2* pInc(p->getIncidentTriangle());
		ASSERT_TRUE(pInc != NULL);
		EXPECT_TRUE(sT.count(pInc) == 1 && pInc->hasVertex(p));
	}
}

// Random flips of strictly convex quadrilaterals (only those keep a
// triangulation), as forced constraints would leave the mesh: at most
// maxFlips of maxRounds tries. Returns the number of flips.
size_t scrambleByFlips(OpenTrivane& dt, unsigned seed, int maxRounds, size_t maxFlips)
{
	std::mt19937 rng(seed);
	size_t numFlips(0);
	for(int round = 0; round < maxRounds && numFlips < maxFlips; ++round)
	{
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		Triangle2* pT(vT[rng() % vT.size()]);
		const int i(int(rng() % 3));
		Triangle2* pN(pT->getOppositeTriangle(i));
		if(pN == NULL) continue;
		const Point2* a(pT->getCorner(i));
		const Point2* b(pT->getCorner((i + 1) % 3));
		const Point2* c(pT->getCorner((i + 2) % 3));
		const Point2* f(pN->getCorner(pN->getIntraTriangleIndex(pT)));
		const XY A{a->x(), a->y()}, B{b->x(), b->y()}, C{c->x(), c->y()}, F{f->x(), f->y()};
		if(dtoracle::orient(A, B, F) <= 0 || dtoracle::orient(A, F, C) <= 0) continue;
		dt.impl()->flipEdge(pT, i);
		++numFlips;
	}
	return numFlips;
}

std::vector<XY> xyOf(const std::vector<Point2>& v)
{
	return dttest::toXY(v);
}

// Inserts the points, then removes the distinct vertices in a shuffled
// order, checking the mesh after each removal, down to nothing.
void removeAllChecked(const std::vector<Point2>& points, unsigned seed, const std::string& name)
{
	OpenTrivane dt(unsigned(points.size()));
	std::vector<Point2*> vHandles;
	dt.insert(points, vHandles);
	std::vector<XY> remaining(xyOf(points));
	expectDelaunayOf(dt, remaining, name + " built");

	std::vector<Point2*> vOrder(vHandles);
	std::sort(vOrder.begin(), vOrder.end());
	vOrder.erase(std::unique(vOrder.begin(), vOrder.end()), vOrder.end());
	std::mt19937 rng(seed);
	std::shuffle(vOrder.begin(), vOrder.end(), rng);
	for(size_t k = 0; k < vOrder.size(); ++k)
	{
		const XY gone{vOrder[k]->x(), vOrder[k]->y()};
		const std::string out(captureStdout([&]() { dt.remove(vOrder[k]); }));
		EXPECT_EQ(out, "") << name << " removal " << k;
		remaining.erase(std::remove(remaining.begin(), remaining.end(), gone), remaining.end());
		expectDelaunayOf(dt, remaining, name + " after removal " + std::to_string(k));
		if(testing::Test::HasFailure()) return;
	}
	EXPECT_EQ(dt.numberOfPoints(), 0u);
	EXPECT_FALSE(dt.is2D());
	// The emptied triangulation builds again from scratch.
	dt.insert(points);
	expectDelaunayOf(dt, xyOf(points), name + " rebuilt");
}

std::vector<Point2> gridPoints(int n)
{
	std::vector<Point2> v;
	for(int i = 0; i < n; ++i)
	{
		for(int j = 0; j < n; ++j) v.push_back(Point2(i, j));
	}
	return dttest::indexed(v);
}

// Integer points on the circle of radius 65 (all exactly cocircular) and
// its centre.
std::vector<Point2> cocircularPoints()
{
	const int a[][2] = {{16, 63}, {25, 60}, {33, 56}, {39, 52}, {0, 65}};
	std::vector<Point2> v;
	for(const auto& p: a)
	{
		for(int sx = -1; sx <= 1; sx += 2)
		{
			for(int sy = -1; sy <= 1; sy += 2)
			{
				v.push_back(Point2(sx * p[0], sy * p[1]));
				v.push_back(Point2(sy * p[1], sx * p[0]));
			}
		}
	}
	v.push_back(Point2(0, 0));
	// The +-0 variants of (0, 65) and (65, 0) coincide: duplicates too.
	return dttest::indexed(v);
}

// A square outline with many points on its edges, a few inside.
std::vector<Point2> squareOutlinePoints()
{
	std::vector<Point2> v;
	for(int i = 0; i <= 8; ++i)
	{
		v.push_back(Point2(i, 0));
		v.push_back(Point2(8, i));
		v.push_back(Point2(8 - i, 8));
		v.push_back(Point2(0, 8 - i));
	}
	v.push_back(Point2(3, 3));
	v.push_back(Point2(5, 2));
	v.push_back(Point2(4, 6));
	return dttest::indexed(v);
}

std::vector<Point2> fileOrEmpty(const std::string& name)
{
	std::vector<Point2> v;
	readXY((std::string(TESTDATA_DIR) + "/points/" + name).c_str(), v);
	return dttest::indexed(v);
}

} // namespace

TEST(Removal, EveryVertexRemovedInTurnLeavesTheDelaunayTriangulationOfTheRest)
{
	struct Case
	{
		std::string name;
		std::vector<Point2> points;
	};
	std::vector<Point2> withDup(dttest::uniformPoints(30, 7));
	for(int i = 0; i < 6; ++i) withDup.push_back(withDup[size_t(i) * 4]);
	const std::vector<Case> cases = {
		{"random", dttest::uniformPoints(45, 3)},
		{"grid", gridPoints(7)},
		{"cocircular", cocircularPoints()},
		{"square outline", squareOutlinePoints()},
		{"duplicates", withDup},
		{"issue13", fileOrEmpty("issue13.xy")},
		{"robustness3", fileOrEmpty("robustness3.xy")},
	};
	for(const Case& c: cases)
	{
		ASSERT_GE(c.points.size(), 5u) << c.name;
		for(unsigned seed = 1; seed <= 2; ++seed)
		{
			removeAllChecked(c.points, seed, c.name + " seed " + std::to_string(seed));
			if(HasFailure()) return;
		}
	}
}

TEST(Removal, InteriorVertexOfDegreeThreeMergesItsTriangles)
{
	OpenTrivane dt;
	std::vector<Point2*> vH;
	dt.insert({Point2(0, 0), Point2(10, 0), Point2(0, 10), Point2(2, 3)}, vH);
	ASSERT_EQ(dt.numberOfTriangles(), 3u);
	std::vector<Triangle2*> vBefore;
	dt.getTrianglePointers(vBefore);
	dt.remove(vH[3]);
	ASSERT_EQ(dt.numberOfTriangles(), 1u);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	EXPECT_EQ(dttest::readMesh(dt)[0].nb[0], -1);
	EXPECT_TRUE(vT[0]->hasVertex(vH[0]) && vT[0]->hasVertex(vH[1]) && vT[0]->hasVertex(vH[2]));
	EXPECT_TRUE(vH[3]->getIncidentTriangle() == NULL);
	// The released records come back for the next triangles.
	dt.insert(Point2(2, 3));
	std::vector<Triangle2*> vAfter;
	dt.getTrianglePointers(vAfter);
	std::sort(vBefore.begin(), vBefore.end());
	std::sort(vAfter.begin(), vAfter.end());
	EXPECT_EQ(vBefore, vAfter);
}

TEST(Removal, HigherDegreeInteriorVertexLosesTwoTrianglesAndPassesTheSelfTest)
{
	// The centre of an elliptic ring: of moderate degree, and of a degree
	// above what the removal handles as a small region.
	for(int numRing: {9, 40})
	{
		SCOPED_TRACE(numRing);
		OpenTrivane dt;
		std::vector<Point2> pts;
		for(int k = 0; k < numRing; ++k)
		{
			const double a(2.0 * 3.14159 * k / numRing);
			pts.push_back(Point2(std::cos(a), std::sin(a) * 0.8));
		}
		pts.push_back(Point2(0.05, -0.02));
		std::vector<Point2*> vH;
		dt.insert(pts, vH);
		const size_t before(dt.numberOfTriangles());
		std::vector<Triangle2*> vInc;
		dt.getIncidentTriangles(vH.back(), vInc);
		if(numRing == 9) ASSERT_EQ(vInc.size(), 9u);
		else ASSERT_GT(vInc.size(), 16u);
		dt.remove(vH.back());
		EXPECT_EQ(dt.numberOfTriangles(), before - 2);
		EXPECT_EQ(captureStdout([&]() { EXPECT_TRUE(dt.checkValidity(true, "after removal")); }),
				  "CheckValidity has been started, name=after removal\n");
		pts.pop_back();
		expectDelaunayOf(dt, xyOf(pts), "ring");
	}
}

TEST(Removal, LastTriangleGoesAndComesBack)
{
	OpenTrivane dt;
	std::vector<Point2*> vH;
	dt.insert({Point2(0, 0), Point2(4, 0), Point2(0, 4)}, vH);
	ASSERT_TRUE(dt.is2D());
	dt.remove(vH[2]);
	EXPECT_FALSE(dt.is2D());
	EXPECT_EQ(dt.numberOfTriangles(), 0u);
	EXPECT_EQ(dt.numberOfPoints(), 2u);
	EXPECT_TRUE(vH[0]->getIncidentTriangle() == NULL && vH[1]->getIncidentTriangle() == NULL);
	dt.insert(Point2(1, 3));
	expectDelaunayOf(dt, {XY{0, 0}, XY{4, 0}, XY{1, 3}}, "again");
}

TEST(Removal, HullVertexWhoseRemovalLeavesCollinearPoints)
{
	OpenTrivane dt;
	std::vector<Point2*> vH;
	dt.insert({Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), Point2(1.5, 1)}, vH);
	ASSERT_EQ(dt.numberOfTriangles(), 3u);
	dt.remove(vH[4]);
	std::vector<XY> rest = {XY{0, 0}, XY{1, 0}, XY{2, 0}, XY{3, 0}};
	expectDelaunayOf(dt, rest, "collinear rest");
	// Stored vertices can be removed while the triangulation is not 2D.
	dt.remove(vH[1]);
	rest.erase(rest.begin() + 1);
	expectDelaunayOf(dt, rest, "stored removed");
	dt.insert(Point2(1, -1));
	rest.push_back(XY{1, -1});
	expectDelaunayOf(dt, rest, "2D again");
}

TEST(Removal, HullVertexInTheMiddleOfAHullEdge)
{
	OpenTrivane dt;
	std::vector<Point2*> vH;
	const std::vector<Point2> pts = {Point2(0, 0), Point2(2, 0), Point2(4, 0), Point2(1, 3), Point2(3, 2)};
	dt.insert(pts, vH);
	dt.remove(vH[1]);
	std::vector<XY> rest(xyOf(pts));
	rest.erase(rest.begin() + 1);
	expectDelaunayOf(dt, rest, "middle of hull edge");
}

TEST(Removal, WarningsForNullRemovedAndDuplicateHandles)
{
	OpenTrivane dt;
	std::vector<Point2*> vH;
	const std::vector<Point2> pts = {Point2(0, 0), Point2(5, 0), Point2(0, 5), Point2(5, 5), Point2(2, 2), Point2(2, 2)};
	dt.insert(pts, vH);
	ASSERT_EQ(vH[4], vH[5]);

	std::string out(captureStdout([&]() { dt.remove(NULL); }));
	EXPECT_NE(out.find("Dt2::remove(..), WARNING: pVtx==NULL, nothing to do"), std::string::npos) << out;

	dt.remove(vH[4]);
	const std::vector<XY> rest = {XY{0, 0}, XY{5, 0}, XY{0, 5}, XY{5, 5}};
	expectDelaunayOf(dt, rest, "duplicate removed");
	std::vector<Point2*> vVtx;
	dt.getVertexPointers(vVtx);
	EXPECT_EQ(std::count(vVtx.begin(), vVtx.end(), vH[4]), 0);

	// The second handle names the same, already removed vertex.
	out = captureStdout([&]() { dt.remove(vH[5]); });
	EXPECT_NE(out.find("Point2 ("), std::string::npos) << out;
	EXPECT_NE(out.find("Dt2::remove(), WARNING: vertex does not belong to the triangulation, return"), std::string::npos)
		<< out;
	expectDelaunayOf(dt, rest, "unchanged");

	// Stored only (not 2D): removed once, then the same warning.
	OpenTrivane line;
	std::vector<Point2*> vL;
	line.insert({Point2(0, 0), Point2(1, 1), Point2(2, 2)}, vL);
	line.remove(vL[1]);
	EXPECT_EQ(line.numberOfPoints(), 2u);
	out = captureStdout([&]() { line.remove(vL[1]); });
	EXPECT_NE(out.find("vertex does not belong to the triangulation"), std::string::npos) << out;
	EXPECT_EQ(line.numberOfPoints(), 2u);
}

// A live vertex of another triangulation, interior or on its hull, is
// refused before anything changes; both objects stay whole, also through
// later insertions that would reuse wrongly freed records.
TEST(Removal, VertexOfAnotherTriangulationIsRefusedAndNothingChanges)
{
	const std::vector<Point2> ptsA(dttest::uniformPoints(60, 21));
	const std::vector<Point2> ptsB(dttest::uniformPoints(60, 22));
	OpenTrivane a(60), b(60);
	std::vector<Point2*> vA, vB;
	a.insert(ptsA, vA);
	b.insert(ptsB, vB);
	// Corners, their indices and the neighbour links, in the mesh's order.
	auto flat = [](const Trivane_2D& dt) {
		std::vector<double> v;
		for(const dtoracle::Tri& t: dttest::readMesh(dt))
		{
			for(int k = 0; k < 3; ++k) v.insert(v.end(), {t.c[k].x, t.c[k].y, double(t.idx[k]), double(t.nb[k])});
		}
		return v;
	};
	const std::vector<double> meshA(flat(a)), meshB(flat(b));

	std::vector<Point2*> vForeign;
	for(Point2* p: vB)
	{
		std::vector<Triangle2*> vFan;
		b.getIncidentTriangles(p, vFan);
		bool bHull(false);
		for(Triangle2* t: vFan) bHull = bHull || t->getOppositeTriangle(0) == NULL || t->getOppositeTriangle(1) == NULL || t->getOppositeTriangle(2) == NULL;
		if(vForeign.size() == size_t(bHull ? 1 : 0)) vForeign.push_back(p);
	}
	ASSERT_EQ(vForeign.size(), 2u) << "an interior and a hull vertex of B";
	for(Point2* p: vForeign)
	{
		const std::string out(captureStdout([&]() { a.remove(p); }));
		EXPECT_NE(out.find("Dt2::remove(), WARNING: vertex does not belong to the triangulation, return"), std::string::npos)
			<< out;
		EXPECT_EQ(out.find("pQuery not found"), std::string::npos) << out;
	}
	EXPECT_EQ(flat(a), meshA);
	EXPECT_EQ(flat(b), meshB);
	EXPECT_EQ(a.numberOfPoints(), 60u);
	EXPECT_EQ(b.numberOfPoints(), 60u);

	const std::vector<Point2> more(dttest::uniformPoints(40, 23));
	a.insert(more);
	b.insert(more);
	std::vector<XY> restA(xyOf(ptsA)), restB(xyOf(ptsB)), extra(xyOf(more));
	restA.insert(restA.end(), extra.begin(), extra.end());
	restB.insert(restB.end(), extra.begin(), extra.end());
	expectDelaunayOf(a, restA, "A after the refusal");
	expectDelaunayOf(b, restB, "B after the refusal");
}

TEST(Removal, InterleavedWithInsertionOnALargerSet)
{
	// Removal and insertion mixed: the vertex store's lazy compaction and
	// the released records must keep up.
	OpenTrivane dt;
	std::vector<Point2> pts(dttest::uniformPoints(400, 11));
	std::vector<Point2*> vH;
	dt.insert(pts, vH);
	std::mt19937 rng(5);
	std::vector<size_t> alive(pts.size());
	for(size_t i = 0; i < alive.size(); ++i) alive[i] = i;
	std::vector<Point2> extra(dttest::uniformPoints(200, 12));
	for(size_t round = 0; round < 200; ++round)
	{
		std::uniform_int_distribution<size_t> pick(0, alive.size() - 1);
		const size_t k(pick(rng));
		dt.remove(vH[alive[k]]);
		alive.erase(alive.begin() + long(k));
		Point2* pNew(dt.insert(extra[round]));
		pts.push_back(extra[round]);
		vH.push_back(pNew);
		alive.push_back(pts.size() - 1);
	}
	std::vector<XY> rest;
	for(size_t i: alive) rest.push_back(XY{pts[i].x(), pts[i].y()});
	const std::vector<dtoracle::Tri> tris(dttest::readMesh(dt));
	const dtoracle::Report r(dtoracle::checkMesh(tris));
	EXPECT_TRUE(r.ok) << r.what;
	EXPECT_EQ(dt.numberOfPoints(), rest.size());
	EXPECT_EQ(tris.size(), 2 * rest.size() - 2 - dtoracle::boundarySize(rest));
	captureStdout([&]() { EXPECT_TRUE(dt.checkValidity(true, "mixed")); });
}

TEST(Removal, VerticesOfANonDelaunayTriangulationLeaveAValidTriangulation)
{
	// After constraint insertion or cutting the mesh is no longer Delaunay;
	// the degree reduction must still find its flips there.
	OpenTrivane dt;
	std::vector<Point2> pts(dttest::uniformPoints(60, 17));
	std::vector<Point2*> vH;
	dt.insert(pts, vH);
	ASSERT_GT(scrambleByFlips(dt, 9, 400, 60), 30u);
	ASSERT_FALSE(dtoracle::checkMesh(dttest::readMesh(dt)).ok);
	std::vector<XY> remaining(xyOf(pts));
	for(size_t k = 0; k < 40; ++k)
	{
		const XY gone{vH[k]->x(), vH[k]->y()};
		dt.remove(vH[k]);
		remaining.erase(std::remove(remaining.begin(), remaining.end(), gone), remaining.end());
		expectDelaunayOf(dt, remaining, "non-Delaunay, removal " + std::to_string(k), false);
		if(HasFailure()) return;
	}
}

TEST(Removal, OnlyTheRemovedVertexsTrianglesChangeInANonDelaunayMesh)
{
	// Forced constraints leave edges that are not locally Delaunay; removing
	// an interior vertex elsewhere must not flip them. Every triangle that
	// did not have the vertex as a corner is still there afterwards.
	OpenTrivane dt;
	std::vector<Point2> pts(dttest::uniformPoints(80, 23));
	std::vector<Point2*> vH;
	dt.insert(pts, vH);
	scrambleByFlips(dt, 4, 600, 80);
	ASSERT_FALSE(dtoracle::checkMesh(dttest::readMesh(dt)).ok);
	typedef std::vector<Point2*> Corners; // rotated to start at the lowest address
	auto cornersOf = [](Triangle2* pT) {
		Corners c{pT->getCorner(0), pT->getCorner(1), pT->getCorner(2)};
		std::rotate(c.begin(), std::min_element(c.begin(), c.end(), std::less<Point2*>()), c.end());
		return c;
	};
	size_t numRemoved(0);
	for(size_t k = 0; k < 50; ++k)
	{
		std::set<Corners> sKept;
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		bool bOnHull(false);
		for(Triangle2* pT: vT)
		{
			if(!pT->hasVertex(vH[k])) sKept.insert(cornersOf(pT));
			else bOnHull = bOnHull || pT->getOppositeTriangle(0) == NULL || pT->getOppositeTriangle(1) == NULL || pT->getOppositeTriangle(2) == NULL;
		}
		if(bOnHull) continue;
		++numRemoved;
		dt.remove(vH[k]);
		std::set<Corners> sAfter;
		vT.clear();
		dt.getTrianglePointers(vT);
		for(Triangle2* pT: vT) sAfter.insert(cornersOf(pT));
		for(const Corners& c: sKept) ASSERT_EQ(sAfter.count(c), 1u) << "removal " << k << " changed another triangle";
	}
	EXPECT_GT(numRemoved, 30u);
}

TEST(Removal, HalfOfTheExternalPointSetsRemoved)
{
	for(const char* name: {"ukraine.xy", "robustness1.xy", "issue43.xy"})
	{
		const std::vector<Point2> pts(fileOrEmpty(name));
		ASSERT_GE(pts.size(), 5u) << name;
		OpenTrivane dt(unsigned(pts.size()));
		std::vector<Point2*> vH;
		dt.insert(pts, vH);
		std::set<Point2*> sGone;
		std::vector<XY> rest;
		for(size_t i = 0; i < pts.size(); ++i)
		{
			if(i % 2 == 0 && sGone.insert(vH[i]).second) dt.remove(vH[i]);
		}
		for(size_t i = 0; i < pts.size(); ++i)
		{
			if(sGone.count(vH[i]) == 0) rest.push_back(XY{pts[i].x(), pts[i].y()});
		}
		const std::vector<dtoracle::Tri> tris(dttest::readMesh(dt));
		const dtoracle::Report r(dtoracle::checkMesh(tris));
		EXPECT_TRUE(r.ok) << name << ": " << r.what;
		EXPECT_EQ(dt.numberOfPoints(), dtoracle::numDistinct(rest)) << name;
		if(dtoracle::numDistinct(rest) >= 3 && !allCollinear(rest))
		{
			EXPECT_EQ(tris.size(), 2 * dtoracle::numDistinct(rest) - 2 - dtoracle::boundarySize(rest)) << name;
		}
	}
}
