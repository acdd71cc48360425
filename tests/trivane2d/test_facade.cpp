// The public facade: what callers (the program above all) rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Trivane_2D.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;

static_assert(!std::is_copy_constructible<Trivane_2D>::value, "a Trivane_2D owns its triangulation");
static_assert(!std::is_copy_assignable<Trivane_2D>::value, "a Trivane_2D owns its triangulation");
// Callers read Point2 in place, so any change to its size fails the build here.
static_assert(sizeof(Point2) == 32, "Point2 is read in place by callers");

namespace {

// Writes the text into the test's temporary folder and returns the full path; a second call with
// the same name overwrites the file.
std::string writeTemp(const std::string& name, const std::string& text)
{
	const std::string path(testing::TempDir() + name);
	std::ofstream(path) << text;
	return path;
}

// Subclasses Trivane_2D only to reach initTrivane on a triangulation that already holds points.
class Reinit: public Trivane_2D
{
public:
	Reinit(): Trivane_2D(5) {}
	void again(unsigned n) { initTrivane(n); }
};

} // namespace

TEST(Facade, FewOrCollinearPointsGiveNoTriangles)
{
	const std::vector<std::vector<Point2>> inputs = {
		{},
		{Point2(1, 1)},
		{Point2(1, 1), Point2(2, 3)},
		{Point2(0, 0), Point2(1, 1), Point2(2, 2), Point2(3, 3)},
		{Point2(5, 0), Point2(5, 1), Point2(5, -7)},
		{Point2(1, 1), Point2(1, 1), Point2(1, 1)},
	};
	// Equal points collapse to one while distinct collinear points are all kept: three copies of
	// (1,1) count 1, and four points on a diagonal count 4.
	const size_t numPoints[] = {0, 1, 2, 4, 3, 1};
	for(size_t i = 0; i < inputs.size(); ++i)
	{
		// Capture starts before construction, so any output from the constructor or destructor is
		// checked too.
		testing::internal::CaptureStdout();
		Trivane_2D dt(unsigned(inputs[i].size()));
		dt.insert(inputs[i]);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		EXPECT_TRUE(vT.empty()) << i;
		EXPECT_FALSE(dt.is2D());
		EXPECT_EQ(dt.numberOfTriangles(), 0u);
		EXPECT_EQ(dt.numberOfPoints(), numPoints[i]) << i;
		// Nothing printed on the normal path.
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << i;
	}
}

TEST(Facade, ProgramPatternCornersCarryIndicesSilently)
{
	const std::vector<Point2> pts(dttest::uniformPoints(24, 42));
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	std::vector<int> idx;
	{
		Trivane_2D dt(24);
		dt.insert(pts);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		for(Triangle2* t: vT)
		{
			for(int k = 0; k < 3; ++k) idx.push_back(t->getCorner(k)->getCustomIndex());
		}
	}
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	std::set<int> seen(idx.begin(), idx.end());
	// 24 distinct values with minimum 0 and maximum 23 means the corners carry exactly the indices
	// 0 to 23, one per input point.
	EXPECT_EQ(seen.size(), 24u);
	EXPECT_EQ(*seen.begin(), 0);
	EXPECT_EQ(*seen.rbegin(), 23);
}

TEST(Facade, OrientationIsExactEverywhere)
{
	struct Row { Point2 a, b, c; Orientation2 o; };
	const std::vector<Row> rows = {
		{Point2(0.1, 0.1), Point2(0.2, 0.2), Point2(0.3, 0.3), ORIENTATION2_COLLINEAR},
		{Point2(0, 0), Point2(1, 0), Point2(0, 1), ORIENTATION2_CCW},
		{Point2(0, 0), Point2(0, 1), Point2(1, 0), ORIENTATION2_CW},
		{Point2(1e30, 1e30), Point2(2e30, 2e30), Point2(3.0000000000000004e30, 3.0000000000000004e30), ORIENTATION2_COLLINEAR},
		{Point2(1e-200, 1e-200), Point2(2e-200, 2e-200), Point2(3e-200, 3.0000000000000001e-200), ORIENTATION2_COLLINEAR},
		{Point2(0.5, 0.5), Point2(12, 12), Point2(24, 24.000000000000004), ORIENTATION2_CCW},
	};
	// An empty and a filled triangulation must give the same answer, so the orientation test does
	// not depend on stored state.
	Trivane_2D fresh;
	Trivane_2D filled;
	filled.insert(dttest::uniformPoints(50, 3));
	for(size_t i = 0; i < rows.size(); ++i)
	{
		const Row& r(rows[i]);
		const int oracle(dtoracle::orient(dtoracle::XY{r.a.x(), r.a.y()}, dtoracle::XY{r.b.x(), r.b.y()},
										  dtoracle::XY{r.c.x(), r.c.y()}));
		const Orientation2 expect(oracle > 0 ? ORIENTATION2_CCW : (oracle < 0 ? ORIENTATION2_CW : ORIENTATION2_COLLINEAR));
		// The table's own expected values are checked against the exact oracle first, so a wrong
		// row fails here rather than blaming the library.
		EXPECT_EQ(expect, r.o) << "table row " << i;
		EXPECT_EQ(fresh.getOrientation(r.a, r.b, r.c), expect) << i;
		EXPECT_EQ(filled.getOrientation(r.a, r.b, r.c), expect) << i;
	}
}

TEST(Facade, ReadXY)
{
	std::vector<Point2> v;
	EXPECT_TRUE(readXY(writeTemp("lib2_a.xy", "1 2 3 4").c_str(), v));
	ASSERT_EQ(v.size(), 2u);
	EXPECT_EQ(v[0], Point2(1, 2));
	EXPECT_EQ(v[1], Point2(3, 4));
	// Points read from a file carry custom index -1.
	EXPECT_EQ(v[1].getCustomIndex(), -1);
	// A second read appends to v, going from 2 to 4 points; tabs and newlines also separate the
	// numbers.
	EXPECT_TRUE(readXY(writeTemp("lib2_b.xy", "5 6\n7\t8\n").c_str(), v));
	EXPECT_EQ(v.size(), 4u);
	EXPECT_EQ(v[3], Point2(7, 8));
	EXPECT_TRUE(readXY(writeTemp("lib2_c.xy", "1 1 2 2 9").c_str(), v));
	EXPECT_EQ(v.size(), 6u); // the odd number is dropped
	// Reading stops at the non-number, so only the pair (1, 1) is added: 6 becomes 7.
	EXPECT_TRUE(readXY(writeTemp("lib2_d.xy", "1 1 x 2 2").c_str(), v));
	EXPECT_EQ(v.size(), 7u);
	testing::internal::CaptureStdout();
	// A failed read reports the path and leaves v as it was.
	EXPECT_FALSE(readXY("/nonexistent/lib2.xy", v));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "/nonexistent/lib2.xy is unreadable\n");
	EXPECT_EQ(v.size(), 7u);
}

TEST(Facade, HandlesArraysAndSingleInsert)
{
	Trivane_2D dt;
	std::vector<Point2> pts = {Point2(0, 0), Point2(2, 0), Point2(1, 2), Point2(2, 0)};
	std::vector<Point2*> h;
	dt.insert(pts, h);
	ASSERT_EQ(h.size(), 4u);
	// A duplicate input point returns the handle of the first copy.
	EXPECT_EQ(h[1], h[3]);
	EXPECT_EQ(dt.insert(Point2(1, 2)), h[2]);
	// (1, 0.5) lies inside the one triangle, so inserting it splits that triangle into 3.
	Point2* v(dt.insert(Point2(1, 0.5)));
	EXPECT_EQ(dt.numberOfTriangles(), 3u);
	std::vector<Triangle2*> inc;
	dt.getIncidentTriangles(v, inc);
	EXPECT_EQ(inc.size(), 3u);
	EXPECT_NE(dt.locate(Point2(1, 0.4)), (Triangle2*)NULL);
	// A point outside the hull has no containing triangle.
	EXPECT_EQ(dt.locate(Point2(5, 5)), (Triangle2*)NULL);
	EXPECT_NE(dt.getAdjacentTriangle(h[0], h[1]), (Triangle2*)NULL);
	EXPECT_FALSE(dt.isConstraint(h[0], h[1]));
	EXPECT_EQ(dt.getConstraintSegment(h[0], h[1]), (ConstraintSegment2*)NULL);
	const Bbox2 box(dt.computeBoundingBox());
	EXPECT_EQ(box.get_minX(), 0.0);
	EXPECT_EQ(box.get_maxY(), 2.0);
	dt.setName("mesh");
	EXPECT_EQ(dt.getName(), "mesh");
	testing::internal::CaptureStdout();
	dt.internal(1, 2, "x");
	dt.internal(3141, 5926, "x");
	// Two calls with different arguments print exactly this one line between them.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "internal debug is disbled in your version\n");
}

TEST(Facade, ReinitialisationReplacesTheTriangulation)
{
	Reinit dt;
	dt.insert(dttest::uniformPoints(10, 1));
	EXPECT_TRUE(dt.is2D());
	// initTrivane discards the existing points, so the triangulation is empty and not 2D again.
	dt.again(3);
	EXPECT_FALSE(dt.is2D());
	EXPECT_EQ(dt.numberOfPoints(), 0u);
}

// Handles of another triangulation get a refusal, never that
// triangulation's triangles.
TEST(Facade, HandlesOfAnotherTriangulationAreRefused)
{
	Trivane_2D a(20), b(20);
	std::vector<Point2*> vA, vB;
	a.insert(dttest::uniformPoints(20, 5), vA);
	b.insert(dttest::uniformPoints(20, 6), vB);
	std::vector<Triangle2*> vTB;
	b.getTrianglePointers(vTB);
	const size_t numA(a.numberOfTriangles());

	std::vector<Triangle2*> vOut;
	testing::internal::CaptureStdout();
	// All four calls use handles from b inside one capture, so each must print its own warning.
	a.getIncidentTriangles(vB[0], vOut);
	Triangle2* pAdj(a.getAdjacentTriangle(vB[0], vB[1]));
	const bool bConstraint(a.isConstraint(vTB[0], 0));
	Zone2* pZone(a.createZone(vTB, false));
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_TRUE(vOut.empty());
	EXPECT_TRUE(pAdj == NULL);
	EXPECT_FALSE(bConstraint);
	EXPECT_TRUE(pZone == NULL);
	for(const char* where: {"Trivane_2D::getIncidentTriangles()", "Trivane_2D::getAdjacentTriangle()"})
	{
		EXPECT_NE(out.find(std::string(where) + ", WARNING: vertex does not belong to the triangulation"), std::string::npos)
			<< out;
	}
	for(const char* where: {"Trivane_2D::isConstraint()", "Trivane_2D::createZone()"})
	{
		EXPECT_NE(out.find(std::string(where) + ", WARNING: triangle does not belong to the triangulation"), std::string::npos)
			<< out;
	}
	// The refused calls leave a's triangle count unchanged.
	EXPECT_EQ(a.numberOfTriangles(), numA);

	// Own handles still answer, silently.
	testing::internal::CaptureStdout();
	// The same output vector is reused; a's own vertex must now fill it without any warning.
	a.getIncidentTriangles(vA[0], vOut);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_FALSE(vOut.empty());
}
