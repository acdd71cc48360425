// Value types: points, vectors, boxes, segments, circles, colours, labels.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "GeomTest.h"
#include "trivane2d.h"

using namespace ORVEL_TRIVANE2D;

// Checks three things about points. A default point sits at -DBL_MAX in both coordinates, with
// custom index -1 and no incident triangle. Copying or assigning a point keeps its coordinates and
// custom index but not its incident triangle pointer.
TEST(Point2, ConstructionCopyAndComparison)
{
	const Point2 d;
	EXPECT_EQ(-DBL_MAX, d.x());
	EXPECT_EQ(-DBL_MAX, d.y());
	EXPECT_EQ(-1, d.getCustomIndex());
	EXPECT_EQ(nullptr, d.getIncidentTriangle());

	Point2 v(1, 2);
	EXPECT_EQ(-1, v.getCustomIndex());
	EXPECT_EQ(nullptr, v.getIncidentTriangle());
	Triangle2 t;
	v.setIncidentTriangle(&t);
	v.setCustomIndex(7);
	const Point2 copy(v);
	EXPECT_EQ(1, copy.x());
	EXPECT_EQ(2, copy.y());
	EXPECT_EQ(7, copy.getCustomIndex());
	EXPECT_EQ(nullptr, copy.getIncidentTriangle()) << "a copy of a vertex is a plain value";
	Point2 assigned(5, 5);
	assigned = v;
	EXPECT_EQ(nullptr, assigned.getIncidentTriangle());
	EXPECT_EQ(7, assigned.getCustomIndex());

	struct Row
	{
		Point2 a, b;
		bool less, greater, equal;
	};
	const double nan(std::numeric_limits<double>::quiet_NaN());
	// Ordering compares x first, then y, so (1, 5) is less than (2, 0) although 5 > 0. Any NaN
	// coordinate makes <, > and == all false.
	const Row rows[] = {
		{Point2(1, 5), Point2(2, 0), true, false, false},
		{Point2(1, 1), Point2(1, 2), true, false, false},
		{Point2(1, 2), Point2(1, 1), false, true, false},
		{Point2(3, 3), Point2(3, 3), false, false, true},
		{Point2(nan, 0), Point2(nan, 0), false, false, false},
	};
	for(const Row& r: rows)
	{
		EXPECT_EQ(r.less, r.a < r.b) << r.a << " " << r.b;
		EXPECT_EQ(r.greater, r.a > r.b) << r.a << " " << r.b;
		EXPECT_EQ(r.equal, r.a == r.b) << r.a << " " << r.b;
		// != is expected to be the negation of ==, so the NaN row expects true here even though
		// ==, < and > are all false for it.
		EXPECT_EQ(!r.equal, r.a != r.b) << r.a << " " << r.b;
	}
	Point2 tagged(3, 3);
	tagged.setCustomIndex(9);
	// Equality looks only at the coordinates, so index 9 against the default -1 still compares
	// equal.
	EXPECT_TRUE(tagged == Point2(3, 3)) << "custom index is ignored";

	double x(0), y(0);
	v.xy(x, y);
	EXPECT_EQ(1, x);
	EXPECT_EQ(2, y);

	const Vector2 diff(Point2(5, 7) - Point2(1, 2));
	EXPECT_EQ(4, diff.x());
	EXPECT_EQ(5, diff.y());
	// Adding a vector gives a new point whose custom index is back at -1, not the 9 set on tagged.
	const Point2 moved(tagged + Vector2(1, -1));
	EXPECT_EQ(4, moved.x());
	EXPECT_EQ(2, moved.y());
	EXPECT_EQ(-1, moved.getCustomIndex());
}

TEST(Point2, LayoutIsFixed)
{
	// Callers read vertices in place: x, y, incident triangle, custom index.
	EXPECT_EQ(32u, sizeof(Point2));
	Point2 p(1.5, 2.5);
	p.setCustomIndex(42);
	// The point is read as raw bytes: x at offset 0, y at offset 8 and the custom index at offset
	// 24, which leaves bytes 16 to 23 for the incident triangle field.
	const unsigned char* base(reinterpret_cast<const unsigned char*>(&p));
	double x, y;
	int idx;
	std::memcpy(&x, base, sizeof(double));
	std::memcpy(&y, base + 8, sizeof(double));
	std::memcpy(&idx, base + 24, sizeof(int));
	EXPECT_EQ(1.5, x);
	EXPECT_EQ(2.5, y);
	EXPECT_EQ(42, idx);
	EXPECT_EQ(56u, sizeof(Triangle2));
}

TEST(Point2, SquaredDistanceAndOutput)
{
	// The squared distance from (0, 0) to (3, 4) is 3*3 + 4*4 = 25.
	EXPECT_EQ(25.0, sqDistance25D(Point2(0, 0), Point2(3, 4)));
	Point2 p(1.5, -2);
	p.setCustomIndex(3);
	std::ostringstream oss;
	oss << p;
	std::ostringstream expected;
	// The expected text is built with the same stream formatting of &p, so the pointer's printed
	// form matches whatever the platform uses.
	expected << "Point2 (" << static_cast<const void*>(&p) << ",3): 1.5, -2";
	EXPECT_EQ(expected.str(), oss.str());

	// A NaN coordinate gives a NaN result and a warning on stderr. The warning starts at position
	// 0 and names p0 and p1 on separate lines.
	testing::internal::CaptureStderr();
	const double d(sqDistance25D(Point2(std::nan(""), 0), Point2(1, 1)));
	const std::string err(testing::internal::GetCapturedStderr());
	EXPECT_TRUE(std::isnan(d));
	EXPECT_EQ(0u, err.find("warning, sqDistance25D, nan value, no distance\np0=Point2 ("));
	EXPECT_NE(std::string::npos, err.find("\np1=Point2 ("));
}

TEST(Vector2, Operations)
{
	const Vector2 v(3, 4);
	EXPECT_EQ(5.0, v.length());
	// * between two vectors is the dot product: 3*1 + 4*2 = 11.
	EXPECT_EQ(11.0, v * Vector2(1, 2));
	EXPECT_EQ(6.0, (v * 2.0).x());
	EXPECT_EQ(2.0, (v / 2.0).y());
	// Dividing by 0.0 is not guarded, so 3 / 0.0 gives infinity.
	EXPECT_TRUE(std::isinf((v / 0.0).x()));
	// Dividing (3, 4) by its length 5 gives (0.6, 0.8). The DOUBLE_EQ checks allow rounding, since
	// 0.6 has no exact binary form.
	const Vector2 n(normalize(v));
	EXPECT_DOUBLE_EQ(0.6, n.x());
	EXPECT_DOUBLE_EQ(0.8, n.y());

	testing::internal::CaptureStdout();
	// A zero vector prints a warning on stdout and comes back as (0, 0).
	const Vector2 z(normalize(Vector2(0, 0)));
	EXPECT_EQ("warning: normalize(const Vector2& other), Null length vector!\n", testing::internal::GetCapturedStdout());
	EXPECT_EQ(0.0, z.x());
	EXPECT_EQ(0.0, z.y());
	testing::internal::CaptureStdout();
	// A NaN component also takes the null-length warning path.
	normalize(Vector2(std::nan(""), 1));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Null length vector!"));

	std::ostringstream oss;
	oss << Vector2(1, -2);
	EXPECT_EQ("Vector2: 1, -2", oss.str());
}

TEST(Bbox2, EmptyBoxAndAdding)
{
	// An empty box has its max at DBL_MIN, the smallest positive double, and its min at DBL_MAX,
	// so it reports itself invalid.
	Bbox2 box;
	EXPECT_FALSE(box.isValid());
	EXPECT_EQ(DBL_MIN, box.get_maxX());
	EXPECT_EQ(DBL_MAX, box.get_minX());

	std::vector<Point2> none;
	// add returns whether any bound moved; an empty range and a count of zero move none.
	EXPECT_FALSE(box.add(none.begin(), none.end()));
	EXPECT_FALSE(box.add(0, nullptr));
	EXPECT_FALSE(box.isValid());

	// A single negative point: all four bounds from it, not DBL_MIN.
	EXPECT_TRUE(box.add(Point2(-5, -6)));
	EXPECT_EQ(-5, box.get_maxX());
	EXPECT_EQ(-6, box.get_maxY());

	std::vector<Point2> pts = {Point2(1, 1), Point2(-2, 3)};
	EXPECT_TRUE(box.add(pts.begin(), pts.end()));
	EXPECT_EQ(-5, box.get_minX());
	EXPECT_EQ(1, box.get_maxX());
	EXPECT_EQ(3, box.get_maxY());
	EXPECT_FALSE(box.add(Point2(0, 0))) << "a point inside changes nothing";
	// The flat array holds x,y pairs, so a count of 2 means (0, 0) and (2, -10). Only the second
	// point widens the box.
	double xy[] = {0, 0, 2, -10};
	EXPECT_TRUE(box.add(2, xy));
	EXPECT_EQ(2, box.get_maxX());
	EXPECT_EQ(-10, box.get_minY());

	double xy2[] = {7, 8, 1, 2};
	Bbox2 fresh;
	// A fresh box fed (7, 8) and (1, 2) takes bounds from both points: minX 1 from the second,
	// maxY 8 from the first.
	EXPECT_TRUE(fresh.add(2, xy2));
	EXPECT_EQ(1, fresh.get_minX());
	EXPECT_EQ(8, fresh.get_maxY());

	// Min and max coordinates run over both axes. The ranges are 2 - (-5) = 7 and 3 - (-10) = 13.
	EXPECT_EQ(-10, box.getMinCoord());
	EXPECT_EQ(3, box.getMaxCoord());
	EXPECT_EQ(7, box.getRangeX());
	EXPECT_EQ(13, box.getRangeY());
	EXPECT_EQ(13, box.getMaxRange());
	EXPECT_EQ(Point2(-5, -10), box.getMinPoint());
	EXPECT_EQ(Point2(2, 3), box.getMaxPoint());
}

TEST(Bbox2, DoubleTheBoxSetsTheFilterBound)
{
	GeomTest g;
	std::vector<Point2> pts = {Point2(0, 0), Point2(2, 4)};
	Bbox2 box(pts.begin(), pts.end(), &g);
	// The box [0,2] x [0,4] grows by half its range on each side, giving [-1,3] x [-2,6]. The
	// largest absolute coordinate, 6, goes to the GeomTest, whose upper bound becomes 3 * 2^-50 *
	// 6^2.
	box.doubleTheBox();
	EXPECT_EQ(-1, box.get_minX());
	EXPECT_EQ(3, box.get_maxX());
	EXPECT_EQ(-2, box.get_minY());
	EXPECT_EQ(6, box.get_maxY());
	EXPECT_EQ(6, g.getMaxAbsCoordinate());
	EXPECT_EQ(3.0 * std::ldexp(1.0, -50) * 36.0, g.getUpperBound());
}

TEST(Bbox2, WideningOperator)
{
	Bbox2 a, b;
	a.add(Point2(0, 0));
	a.add(Point2(1, 1));
	b.add(Point2(-1, 0.5));
	b.add(Point2(0.5, 4));
	// + widens the left box in place and also returns the union, so a becomes [-1,1] x [0,4].
	const Bbox2 c(a + b);
	EXPECT_EQ(-1, a.get_minX()) << "widens the left box in place";
	EXPECT_EQ(4, a.get_maxY());
	EXPECT_EQ(-1, c.get_minX());
	EXPECT_EQ(1, c.get_maxX());

	// Empty left box and an entirely negative right box: the result is the
	// right box, not one reaching up to DBL_MIN.
	Bbox2 empty, neg;
	neg.add(Point2(-5, -5));
	neg.add(Point2(-3, -4));
	const Bbox2 r(empty + neg);
	EXPECT_EQ(-3, empty.get_maxX());
	EXPECT_EQ(-4, r.get_maxY());
	EXPECT_TRUE(r.isValid());
	// And an empty right box changes nothing.
	Bbox2 emptyRight;
	// The result is dropped; only the in-place effect on neg is checked.
	neg + emptyRight;
	EXPECT_EQ(-3, neg.get_maxX());
	EXPECT_EQ(-5, neg.get_minX());
}

TEST(Segment2Circle2Label, Basics)
{
	Point2 p(1, 2), q(4, 6);
	p.setCustomIndex(1);
	q.setCustomIndex(2);
	Segment2 s(p, q);
	// Segment equality ignores direction.
	EXPECT_TRUE(s == Segment2(q, p));
	EXPECT_FALSE(s == Segment2(p, Point2(4, 7)));
	// The squared 2D length of (4-1, 6-2) = (3, 4) is 25.
	EXPECT_EQ(25.0, s.getSqLen2D());
	// Swapping exchanges whole points, custom indices included.
	s.swapSrcTrg();
	EXPECT_EQ(2, s.getSrc().getCustomIndex());
	EXPECT_EQ(4, s.getSrc().x());
	EXPECT_EQ(1, s.getTrg().getCustomIndex());
	const Segment2 d;
	EXPECT_EQ(-DBL_MAX, d.getSrc().x());
	EXPECT_EQ(-1, d.getTrg().getCustomIndex());
	std::ostringstream oss;
	oss << s;
	EXPECT_EQ(0u, oss.str().find("Segment2 ("));
	EXPECT_NE(std::string::npos, oss.str().find("): Point2 ("));
	EXPECT_NE(std::string::npos, oss.str().find(",2): 4, 6,Point2 ("));

	Point2 centre(0, 0);
	centre.setCustomIndex(5);
	// The second argument is the squared radius: 4.0 gives radius 2.
	const Circle2 c(centre, 4.0);
	EXPECT_EQ(5, c.getCenter().getCustomIndex());
	EXPECT_EQ(2.0, c.getRadius());
	EXPECT_EQ(4.0, c.getSqRadius());
	// The (x, y, squared radius) constructor gives a centre with index -1.
	EXPECT_EQ(-1, Circle2(1, 2, 9).getCenter().getCustomIndex());
	std::ostringstream co;
	co << c;
	EXPECT_EQ(0u, co.str().find("Circle2: Point2 ("));
	EXPECT_NE(std::string::npos, co.str().find(",5): 0, 0, r=2"));

	const Label l(p, "text", true, 12);
	EXPECT_EQ("text", l.text);
	EXPECT_EQ(1, l.p.getCustomIndex());
	EXPECT_TRUE(l.bMark);
	EXPECT_EQ(12, l.fontSize);
}

TEST(Color, TableAndEquality)
{
	struct Row
	{
		Colorname name;
		float r, g, b;
	};
	const Row rows[] = {{CN_RED, 1, 0, 0}, {CN_GREEN, 0, 1, 0}, {CN_BLUE, 0, 0, 1}, {CN_BLACK, 0, 0, 0},
		{CN_YELLOW, 1, 1, 0}, {CN_PINK, 1, 0.4f, 0.7f}, {CN_GRAY, 0.3f, 0.3f, 0.3f}};
	for(const Row& row: rows)
	{
		const Color c(row.name);
		EXPECT_EQ(row.r, c.r);
		EXPECT_EQ(row.g, c.g);
		EXPECT_EQ(row.b, c.b);
		// Every named colour has line width 0.1f and no fill.
		EXPECT_EQ(0.1f, c.width);
		EXPECT_FALSE(c.bFill);
	}
	testing::internal::CaptureStdout();
	// A Colorname value outside the named ones prints a warning and yields black, equal to a
	// default Color.
	Color unknown(static_cast<Colorname>(7));
	EXPECT_EQ("\n      [Trivane2D-Message] Color::Color, WARNING: Colorname unknown, returning black\n\n",
		testing::internal::GetCapturedStdout());
	Color black;
	EXPECT_TRUE(unknown == black);
	Color filled(0, 0, 0, 0.1, true);
	// Equality looks at more than the rgb values: filled black differs from default black.
	EXPECT_TRUE(black != filled);
	Color copy;
	copy = filled;
	EXPECT_TRUE(copy == filled);
}
