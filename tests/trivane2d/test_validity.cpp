// The triangulation's self-test: passes on Delaunay meshes (also cocircular
// ones), detects hand-broken structure (wrong or one-sided neighbour links,
// rotated corners, repeated corners, clockwise triangles) and non-Delaunay
// edges, which it draws and reports with an exception. Constraint edges are
// exempt from the empty-circle test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Dt2.h"
#include "Trivane_2D.h"
#include "TrivaneException.h"
#include "dt_testutil.h"
#include "test_env.h"
#include "ps_reader.h"

using namespace ORVEL_TRIVANE2D;
using testenv::captureStdout;

namespace {

class OpenTrivane: public Trivane_2D
{
public:
	OpenTrivane(): Trivane_2D(10) {}
	Dt2* impl() { return pImpl; }
};

// Runs the body with the working directory in a fresh temporary folder, so
// that the debug drawings land there; returns the folder.
std::string inTempDir(const std::function<void()>& body)
{
	testenv::WorkDir wd("validity");
	body();
	return wd.dir;
}

// Edge i of t that has a neighbour.
int innerEdge(Triangle2* pT)
{
	for(int i = 0; i < 3; ++i)
	{
		if(pT->getOppositeTriangle(i) != NULL) return i;
	}
	return -1;
}

} // namespace

TEST(Validity, NotTwoDimensionalIsValid)
{
	for(const std::vector<Point2>& pts: {std::vector<Point2>{}, {Point2(0, 0), Point2(1, 1), Point2(3, 3)}})
	{
		Trivane_2D dt;
		dt.insert(pts);
		const std::string out(captureStdout([&]() { EXPECT_TRUE(dt.checkValidity(true, "flat")); }));
		EXPECT_EQ(out.find("CheckValidity has been started, name=flat\n"), 0u) << out;
		EXPECT_NE(out.find("checkValidity(flat), WARNING: not fulldimensional yet (empty or all points collinear), "
						   "Returning true"),
				  std::string::npos)
			<< out;
	}
}

TEST(Validity, DelaunayMeshesPassWithOnlyTheStartLine)
{
	std::vector<Point2> grid;
	for(int i = 0; i < 6; ++i)
	{
		for(int j = 0; j < 5; ++j) grid.push_back(Point2(i, j));
	}
	const std::vector<std::vector<Point2>> inputs = {
		dttest::uniformPoints(300, 21),
		grid,
		{Point2(0, 0), Point2(2, 0), Point2(2, 1), Point2(0, 1)},           // axis-parallel rectangle
		{Point2(5, 0), Point2(0, 5), Point2(-5, 0), Point2(0, -5)},         // cocircular diamond
		{Point2(3, 4), Point2(-4, 3), Point2(-3, -4), Point2(4, -3), Point2(5, 0)}, // cocircular, radius 5
	};
	for(size_t k = 0; k < inputs.size(); ++k)
	{
		Trivane_2D dt;
		dt.insert(inputs[k]);
		const std::vector<dtoracle::Tri> before(dttest::readMesh(dt));
		ASSERT_TRUE(dtoracle::checkMesh(before).ok) << k;
		EXPECT_EQ(captureStdout([&]() { EXPECT_TRUE(dt.checkValidity(true, "good")) << k; }),
				  "CheckValidity has been started, name=good\n")
			<< k;
		// The check changes nothing.
		EXPECT_EQ(dtoracle::triangleSet(dttest::readMesh(dt)), dtoracle::triangleSet(before)) << k;
	}
}

TEST(Validity, HandBrokenStructureIsReported)
{
	struct Case
	{
		std::string name;
		std::function<void(Dt2&, std::vector<Triangle2*>&)> breakIt;
		std::string message;
	};
	const std::vector<Case> cases = {
		{"wrong neighbour",
		 [](Dt2&, std::vector<Triangle2*>& vT) {
			 // A link to a triangle that is not across that edge.
			 Triangle2* pT(vT[0]);
			 const int i(innerEdge(pT));
			 for(Triangle2* pOther: vT)
			 {
				 if(pOther != pT && pOther != pT->getOppositeTriangle(i) && !pOther->hasVertex(pT->getCorner(i)))
				 {
					 pT->setOppTriangle(i, pOther);
					 return;
				 }
			 }
		 },
		 "Inconsistent neighborships:"},
		{"one-sided link",
		 [](Dt2&, std::vector<Triangle2*>& vT) {
			 Triangle2* pT(vT[0]);
			 Triangle2* pN(pT->getOppositeTriangle(innerEdge(pT)));
			 pN->setOppTriangle(pN->getIntraTriangleIndex(pT), NULL);
		 },
		 "Inconsistent neighborships:"},
		{"rotated corners",
		 [](Dt2&, std::vector<Triangle2*>& vT) {
			 Triangle2* pT(vT[0]);
			 Point2* c0(pT->getCorner(0));
			 pT->setVertexPointer(0, pT->getCorner(1));
			 pT->setVertexPointer(1, pT->getCorner(2));
			 pT->setVertexPointer(2, c0);
		 },
		 "Neighbor found but inconsistent intra triangle indices:"},
		{"repeated corner",
		 [](Dt2&, std::vector<Triangle2*>& vT) { vT[0]->setVertexPointer(2, vT[0]->getCorner(0)); },
		 "Less than three different neighbors"},
		{"mirrored mesh",
		 [](Dt2&, std::vector<Triangle2*>& vT) {
			 // Every triangle clockwise, links still symmetric and matching.
			 for(Triangle2* pT: vT)
			 {
				 Point2* c1(pT->getCorner(1));
				 pT->setVertexPointer(1, pT->getCorner(2));
				 pT->setVertexPointer(2, c1);
				 Triangle2* n1(pT->getOppositeTriangle(1));
				 pT->setOppTriangle(1, pT->getOppositeTriangle(2));
				 pT->setOppTriangle(2, n1);
			 }
		 },
		 "Triangle is not counter-clockwise"},
	};
	for(const Case& c: cases)
	{
		OpenTrivane dt;
		dt.insert(dttest::uniformPoints(40, 4));
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		c.breakIt(*dt.impl(), vT);
		// The oracle agrees that the mesh is broken.
		EXPECT_FALSE(dtoracle::checkMesh(dttest::readMesh(dt)).ok) << c.name;
		const std::string out(captureStdout([&]() { EXPECT_FALSE(dt.checkValidity(true, c.name)) << c.name; }));
		EXPECT_NE(out.find("Trivane_2D::CheckValidity(" + c.name + "), ERROR: " + c.message), std::string::npos)
			<< c.name << "\n" << out;
		EXPECT_EQ(out.find("Sphere inclusion"), std::string::npos) << c.name;
	}
	// A single triangle given clockwise.
	OpenTrivane one;
	one.insert({Point2(0, 0), Point2(1, 0), Point2(0, 1)});
	std::vector<Triangle2*> vT;
	one.getTrianglePointers(vT);
	Point2* c1(vT[0]->getCorner(1));
	vT[0]->setVertexPointer(1, vT[0]->getCorner(2));
	vT[0]->setVertexPointer(2, c1);
	EXPECT_NE(captureStdout([&]() { EXPECT_FALSE(one.checkValidity(false, "cw")); }).find("Triangle is not counter-clockwise"),
			  std::string::npos);
}

TEST(Validity, NonDelaunayEdgeIsDrawnAndReportedUnlessItIsAConstraint)
{
	for(bool bConstraint: {false, true})
	{
		const std::string dir(inTempDir([&]() {
			OpenTrivane dt;
			std::vector<Point2*> vH;
			dt.insert({Point2(0, 0), Point2(4, 0), Point2(5, 3), Point2(0, 2)}, vH);
			std::vector<Triangle2*> vT;
			dt.getTrianglePointers(vT);
			ASSERT_EQ(vT.size(), 2u);
			// Turn the Delaunay diagonal into the other one.
			const int i(innerEdge(vT[0]));
			dt.impl()->flipEdge(vT[0], i);
			ASSERT_FALSE(dtoracle::checkMesh(dttest::readMesh(dt)).ok);
			vT.clear();
			dt.getTrianglePointers(vT);
			const int e(innerEdge(vT[0]));
			Point2* pA(vT[0]->getCorner((e + 1) % 3));
			Point2* pB(vT[0]->getCorner((e + 2) % 3));
			if(bConstraint) dt.impl()->getConstraintMgr()->getOrCreateConstraintSegment(pA, pB, CIS_IGNORE_DELAUNAY);

			captureStdout([&]() { EXPECT_TRUE(dt.checkValidity(false, "structure only")); });
			// Reported and answered false, never thrown: the caller asked for
			// a bool.
			bool bThrown(false), bValid(false);
			const std::string out(captureStdout([&]() {
				try
				{
					bValid = dt.checkValidity(true, "flipped");
				}
				catch(...)
				{
					bThrown = true;
				}
			}));
			EXPECT_FALSE(bThrown) << out;
			EXPECT_EQ(bValid, bConstraint) << out;
			const bool bReported(out.find("Trivane_2D::CheckValidity(flipped), ERROR: Sphere inclusion test failed") !=
								 std::string::npos);
			EXPECT_EQ(bReported, !bConstraint) << out;
		}));
		const std::string current(dir + "/currentState.ps"), bad(dir + "/badEmptyCircle.ps");
		if(bConstraint)
		{
			EXPECT_EQ(access(current.c_str(), F_OK), -1);
			EXPECT_EQ(access(bad.c_str(), F_OK), -1);
			continue;
		}
		const psreader::Page pageCurrent(psreader::read(current));
		const psreader::Page pageBad(psreader::read(bad));
		for(const psreader::Page* p: {&pageCurrent, &pageBad})
		{
			EXPECT_TRUE(p->errors.empty());
			EXPECT_TRUE(p->endsWithTrailer);
		}
		// Five edges; the bad picture adds both triangles of the violating
		// edge, filled, and their circumcircles.
		EXPECT_EQ(std::count(pageCurrent.ops.begin(), pageCurrent.ops.end(), "lineto"), 5);
		EXPECT_EQ(std::count(pageBad.ops.begin(), pageBad.ops.end(), "fill"), 2);
		EXPECT_EQ(std::count(pageBad.ops.begin(), pageBad.ops.end(), "arc"), 2);
		EXPECT_NE(pageBad.text.find("0.3\t0\t0\tsetrgbcolor\n0.5\tsetlinewidth\n"), std::string::npos);
		EXPECT_NE(pageBad.text.find("0\t1\t0\tsetrgbcolor\n0.1\tsetlinewidth\n"), std::string::npos);
		std::remove(current.c_str());
		std::remove(bad.c_str());
		rmdir(dir.c_str());
	}
}

// Meshes assembled by hand: a hull that is not one closed cycle and a
// vertex in no triangle are faults; one lone triangle is valid.
TEST(Validity, HullNotOneCycleAndLooseVertexAreReported)
{
	typedef std::vector<std::array<double, 2>> Corners;
	struct Case
	{
		std::string name;
		Corners vertices;
		std::vector<std::array<int, 3>> triangles; // counter-clockwise, unlinked
		std::string message;                        // empty: valid
	};
	const std::vector<Case> cases = {
		{"one triangle", {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}, ""},
		{"two apart", {{0, 0}, {1, 0}, {0, 1}, {3, 3}, {4, 3}, {3, 4}}, {{0, 1, 2}, {3, 4, 5}}, "Hull is not one closed cycle"},
		{"touching at a corner", {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}, {{0, 1, 2}, {2, 3, 4}}, "Hull is not one closed cycle"},
		{"loose vertex", {{0, 0}, {1, 0}, {0, 1}, {5, 5}}, {{0, 1, 2}}, "Vertex in no triangle:"},
	};
	for(const Case& c: cases)
	{
		Dt2 dt(10);
		std::vector<Point2*> vV;
		for(const std::array<double, 2>& p: c.vertices) vV.push_back(dt.createPoint(p[0], p[1]));
		for(const std::array<int, 3>& t: c.triangles)
		{
			Triangle2* pT(dt.createTriangle(vV[t[0]], vV[t[1]], vV[t[2]]));
			for(int k = 0; k < 3; ++k) vV[t[k]]->setIncidentTriangle(pT);
		}
		dt.getVertexVault().bFullDimensional = true;
		bool bValid(false);
		const std::string out(captureStdout([&]() { bValid = dt.checkValidity(false, c.name); }));
		EXPECT_EQ(bValid, c.message.empty()) << c.name << "\n" << out;
		if(!c.message.empty())
		{
			EXPECT_NE(out.find("Trivane_2D::CheckValidity(" + c.name + "), ERROR: " + c.message), std::string::npos) << c.name << "\n" << out;
		}
	}
}
