// Test-data generators: reproducibility, ranges, refusals, and polygons
// checked for simplicity and orientation with exact predicates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TrivaneException.h"
#include "seg_oracle.h"
#include "testDataGenerators.h"

using namespace ORVEL_TRIVANE2D;

namespace {

segoracle::P toP(const Point2& p) { return segoracle::P{p.x(), p.y()}; }

// A closed ring whose non-adjacent edges never meet and whose adjacent
// edges meet only in their shared corner: a simple polygon; counter-
// clockwise by the exact sign of the shoelace sum of orientations.
void expectSimpleCcwRing(const std::vector<Segment2>& ring, size_t first = 0)
{
	const size_t n(ring.size() - first);
	ASSERT_GE(n, 3u);
	for(size_t i = 0; i < n; ++i)
	{
		const Segment2& s(ring[first + i]);
		EXPECT_EQ(s.getTrg(), ring[first + (i + 1) % n].getSrc()) << "ring open at " << i;
	}
	for(size_t i = 0; i < n; ++i)
	{
		for(size_t j = i + 1; j < n; ++j)
		{
			const Segment2& a(ring[first + i]);
			const Segment2& b(ring[first + j]);
			const int k(segoracle::classify(toP(a.getSrc()), toP(a.getTrg()), toP(b.getSrc()), toP(b.getTrg())));
			const bool adjacent(j == i + 1 || (i == 0 && j == n - 1));
			if(adjacent) EXPECT_EQ(segoracle::K_ENDPOINT, k) << i << " " << j;
			else EXPECT_EQ(segoracle::K_NONE, k) << i << " " << j;
		}
	}
	// Twice the area, summed over triangles from the first corner.
	double area2(0);
	const Point2 o(ring[first].getSrc());
	for(size_t i = 0; i < n; ++i)
	{
		const Point2 a(ring[first + i].getSrc()), b(ring[first + i].getTrg());
		area2 += (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
	}
	EXPECT_GT(area2, 0.0);
}

} // namespace

TEST(TestData, NumbersReproducibleAndInRange)
{
	std::vector<double> a, b, c;
	generateRandomNumbers(500, -3.0, 5.0, a, 77);
	generateRandomNumbers(500, -3.0, 5.0, b, 77);
	EXPECT_EQ(a, b);
	generateRandomNumbers(500, -3.0, 5.0, c, 78);
	EXPECT_NE(a, c);
	for(double v : a)
	{
		EXPECT_GE(v, -3.0);
		EXPECT_LT(v, 5.0);
		// On the 1/32768 grid of the range.
		const double k((v + 3.0) * 32768 / 8.0);
		EXPECT_EQ(std::floor(k), k);
	}
	// Appended, not replaced.
	generateRandomNumbers(10, 0.0, 1.0, a, 1);
	EXPECT_EQ(510u, a.size());

	// Two unseeded calls within one second differ.
	std::vector<double> u1, u2;
	generateRandomNumbers(50, 0.0, 1.0, u1, 0);
	generateRandomNumbers(50, 0.0, 1.0, u2, 0);
	EXPECT_NE(u1, u2);

	// A range beyond the double range stays finite and inside it.
	std::vector<double> wide;
	generateRandomNumbers(100, -DBL_MAX, DBL_MAX, wide, 5);
	for(double v : wide) EXPECT_TRUE(std::isfinite(v));
}

TEST(TestData, NarrowRangesNeverReachMax)
{
	// Ranges a few doubles wide, where r * (max - min) / 32768 + min rounds
	// up to max for the larger draws.
	const double mins[] = {1.0, -1.0, 1e10, 0.1, -7.5e-300};
	for(double lo : mins)
	{
		for(int width = 1; width <= 3; ++width)
		{
			double hi(lo);
			for(int k = 0; k < width; ++k) hi = std::nextafter(hi, DBL_MAX);
			std::vector<double> v;
			generateRandomNumbers(4000, lo, hi, v, 3);
			for(double x : v)
			{
				ASSERT_GE(x, lo) << lo << " width " << width;
				ASSERT_LT(x, hi) << lo << " width " << width;
			}
		}
	}
}

TEST(TestData, RefusedArguments)
{
	struct Case
	{
		const char* condition;
		std::function<void()> call;
	};
	std::vector<double> vNum(3, 1.0);
	std::vector<Point2> vPts(2);
	std::vector<Segment2> vSeg(1);
	const Case cases[] = {
		{"min<max", [&]() { generateRandomNumbers(5, 2.0, 2.0, vNum, 1); }},
		{"min<max", [&]() { generateRandomPoints(5, 3.0, 2.0, vPts, 1); }},
		{"min<max", [&]() { generateRandomSegments(5, 1.0, 0.0, 1.0, vSeg, 1); }},
		{"maxLength>0", [&]() { generateRandomSegments(5, 0.0, 1.0, 0.0, vSeg, 1); }},
		{"siz>2", [&]() { generateRandomSegments(1, 0.0, 1.0, 0.5, vSeg, 1); }},
		{"numSegments>2", [&]() { generateRandomPolygon(2, 0.0, 1.0, vSeg, 1); }},
		{"min<max", [&]() { generateRandomPolygon(5, 1.0, 1.0, vSeg, 1); }},
		{"numSegments>0", [&]() { generateSineSegments(0, 1, 0, 0, 1, 1, false, vSeg); }},
	};
	for(const Case& c : cases)
	{
		testing::internal::CaptureStdout();
		EXPECT_THROW(c.call(), TrivaneException) << c.condition;
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_NE(std::string::npos, out.find(std::string("Condition [ ") + c.condition + " failed ]")) << out;
		EXPECT_NE(std::string::npos, out.find("testDataGenerators")) << out;
	}
	EXPECT_EQ(3u, vNum.size());
	EXPECT_EQ(2u, vPts.size());
	EXPECT_EQ(1u, vSeg.size());
}

TEST(TestData, Points)
{
	std::vector<Point2> v(1, Point2(9, 9));
	generateRandomPoints(0, 0.0, 1.0, v, 3);
	EXPECT_EQ(1u, v.size());
	std::vector<double> nums;
	generateRandomNumbers(200, -1.0, 1.0, nums, 3);
	generateRandomPoints(100, -1.0, 1.0, v, 3);
	ASSERT_EQ(101u, v.size());
	for(size_t i = 0; i < 100; ++i)
	{
		EXPECT_EQ(nums[2 * i], v[i + 1].x());
		EXPECT_EQ(nums[2 * i + 1], v[i + 1].y());
		EXPECT_EQ(-1, v[i + 1].getCustomIndex());
	}
}

TEST(TestData, Segments)
{
	std::vector<Segment2> v;
	generateRandomSegments(300, 0.0, 100.0, 4.0, v, 11);
	ASSERT_EQ(300u, v.size());
	for(const Segment2& s : v)
	{
		const double len(std::sqrt(s.getSqLen2D()));
		const bool known(std::fabs(len - 4.0) < 1e-9 || std::fabs(len - 3.2) < 1e-9 || std::fabs(len - 2.0) < 1e-9);
		EXPECT_TRUE(known) << len;
		EXPECT_NE(s.getSrc(), s.getTrg());
	}
	// Until the vector holds num: a fuller vector gets no more.
	generateRandomSegments(200, 0.0, 100.0, 4.0, v, 11);
	EXPECT_EQ(300u, v.size());
	std::vector<Segment2> w;
	generateRandomSegments(300, 0.0, 100.0, 4.0, w, 11);
	for(size_t i = 0; i < w.size(); ++i) EXPECT_EQ(v[i].getSrc(), w[i].getSrc());
}

// Steps too short to move any point: the generator must stop with a
// warning instead of looping for ever.
TEST(TestData, SegmentsFromStepsTooShortTerminate)
{
	std::vector<Segment2> v;
	testing::internal::CaptureStdout();
	generateRandomSegments(10, 1e10, 2e10, 1e-30, v, 4);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_TRUE(v.empty());
	EXPECT_NE(std::string::npos, out.find("generateRandomSegments()"));
}

TEST(TestData, PolygonOfThree)
{
	std::vector<Segment2> v;
	generateRandomPolygon(3, 0.0, 10.0, v, 5);
	ASSERT_EQ(3u, v.size());
	expectSimpleCcwRing(v);
}

TEST(TestData, LargerPolygonSimpleAndCounterClockwise)
{
	std::vector<Segment2> v;
	generateRandomPolygon(150, -20.0, 20.0, v, 9);
	EXPECT_EQ(150u, v.size());
	expectSimpleCcwRing(v);
	std::set<Point2> corners;
	for(const Segment2& s : v) corners.insert(s.getSrc());
	EXPECT_EQ(150u, corners.size());
	// The same seed gives the same polygon.
	std::vector<Segment2> w;
	generateRandomPolygon(150, -20.0, 20.0, w, 9);
	ASSERT_EQ(v.size(), w.size());
	for(size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].getSrc(), w[i].getSrc());
}

// Segments already in the vector stay as they were; the new ring follows.
TEST(TestData, PolygonAppendedAfterExistingSegments)
{
	std::vector<Segment2> v;
	v.push_back(Segment2(Point2(100, 100), Point2(101, 100)));
	generateRandomPolygon(120, 0.0, 10.0, v, 2);
	ASSERT_EQ(121u, v.size());
	EXPECT_EQ(Point2(100, 100), v[0].getSrc());
	expectSimpleCcwRing(v, 1);
}

// A range one unit in the last place wide holds four distinct points, whose
// two triangles both touch the hull: the polygon stays one triangle.
TEST(TestData, PolygonInCrampedCloud)
{
	std::vector<Segment2> v;
	testing::internal::CaptureStdout();
	// Two doubles per coordinate: four points, two triangles, both on the
	// hull.
	const double hi(std::nextafter(std::nextafter(1e10, 2e10), 2e10));
	generateRandomPolygon(100, 1e10, hi, v, 6);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find("empty workspace, smaller polygon returned"));
	ASSERT_EQ(3u, v.size());
	expectSimpleCcwRing(v);
}

TEST(TestData, SineSegments)
{
	const double pi(3.141592653589793);
	std::vector<Segment2> v;
	generateSineSegments(4, 1, 0, 0, 1, 1, false, v);
	ASSERT_EQ(4u, v.size());
	const Point2 expected[5] = {Point2(0, 0), Point2(pi / 2, 1), Point2(pi, 0), Point2(3 * pi / 2, -1), Point2(2 * pi, 0)};
	for(int i = 0; i < 4; ++i)
	{
		EXPECT_EQ(expected[i], v[size_t(i)].getSrc()) << i;
		EXPECT_EQ(expected[i + 1], v[size_t(i)].getTrg()) << i;
	}
	// Rectified with offset, swapped.
	std::vector<Segment2> r;
	generateSineSegments(8, 2, 10, 3, 2, 0, true, r);
	ASSERT_EQ(8u, r.size());
	const double f(2.0 * 2 * pi / 8);
	for(int i = 0; i < 8; ++i)
	{
		const double a(i * f);
		EXPECT_DOUBLE_EQ(std::fabs(std::sin(a)) + 3, r[size_t(i)].getSrc().x());
		EXPECT_DOUBLE_EQ(a * 2 + 10, r[size_t(i)].getSrc().y());
		EXPECT_GE(r[size_t(i)].getSrc().x(), 3.0);
	}
}
