// Exact predicates checked against an independent GMP oracle on degenerate
// and near-degenerate input at scales from 2^-1000 to 2^1000, plus the
// documented cases, rounding-mode discipline, refusal of non-finite input
// and concurrent use of separate objects.
#include <gtest/gtest.h>

#include <gmp.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "GeomTest.h"
#include "Point2.h"
#include "Triangle2.h"
#include "predicate_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// Case counts can be raised for a long soak run: TRIVANE_ORACLE_SCALE=10.
int caseScale()
{
	const char* s(std::getenv("TRIVANE_ORACLE_SCALE"));
	const int v(s != NULL ? std::atoi(s) : 1);
	return v > 0 ? v : 1;
}

int expectedOrientation(const Point2& p0, const Point2& p1, const Point2& p2)
{
	const int s(predoracle::orientation(p0.x(), p0.y(), p1.x(), p1.y(), p2.x(), p2.y()));
	return s > 0 ? ORIENTATION2_CCW : (s < 0 ? ORIENTATION2_CW : ORIENTATION2_COLLINEAR);
}

double maxAbs(std::initializer_list<const Point2*> pts)
{
	double m(0.0);
	for(const Point2* p: pts) m = std::max(m, std::max(std::fabs(p->x()), std::fabs(p->y())));
	return m;
}

// Shifts v by k units in the last place.
double ulpShift(double v, int k)
{
	for(; k > 0; --k) v = std::nextafter(v, INFINITY);
	for(; k < 0; ++k) v = std::nextafter(v, -INFINITY);
	return v;
}

struct Triple
{
	Point2 p0, p1, p2;
};

struct Quad
{
	Point2 c0, c1, c2, p; // c0, c1, c2 counter-clockwise
};

class CaseGenerator
{
public:
	explicit CaseGenerator(uint64_t seed): rng(seed) {}

	double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
	int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

	// Near-collinear and exactly collinear triples around scale 2^e.
	Triple triple(int e)
	{
		const double s(std::ldexp(1.0, e));
		const int kind(integer(0, 5));
		if(kind == 5)
		{
			// Off the line by 2^-20 to 2^-55 of the scale: the determinant
			// lands near the filters' error bounds at every scale (and
			// near the subnormal spacing at the smallest ones).
			const Point2 p0(uniform(-s, s), uniform(-s, s));
			const Point2 p1(uniform(-s, s), uniform(-s, s));
			const double t(uniform(-2.0, 3.0));
			const double d(std::ldexp(s, -integer(20, 55)));
			return Triple{p0, p1, Point2(p0.x() + t * (p1.x() - p0.x()) + uniform(-d, d), p0.y() + t * (p1.y() - p0.y()) + uniform(-d, d))};
		}
		if(kind == 0)
		{
			// Third point on the line through the first two, rounded, then
			// moved by a few ulps.
			const Point2 p0(uniform(-s, s), uniform(-s, s));
			const Point2 p1(uniform(-s, s), uniform(-s, s));
			const double t(uniform(-2.0, 3.0));
			const double x(p0.x() + t * (p1.x() - p0.x()));
			const double y(p0.y() + t * (p1.y() - p0.y()));
			return Triple{p0, p1, Point2(ulpShift(x, integer(-2, 2)), ulpShift(y, integer(-2, 2)))};
		}
		if(kind == 1)
		{
			// Exactly collinear dyadic points at a large offset.
			const double h(std::ldexp(1.0, e - 30));
			const double ox(std::ldexp(double(integer(-1000, 1000)), e));
			const double oy(std::ldexp(double(integer(-1000, 1000)), e));
			const int dx(integer(-50, 50)), dy(integer(-50, 50));
			const int k1(integer(-20, 20)), k2(integer(-20, 20));
			return Triple{Point2(ox, oy), Point2(ox + k1 * dx * h, oy + k1 * dy * h),
				Point2(ox + k2 * dx * h, oy + k2 * dy * h)};
		}
		if(kind == 2)
		{
			// Large offset plus a few ulps: (1e6 + tiny) at every scale.
			const double base(1e6 * s);
			const double u(std::ldexp(1.0, std::ilogb(base) - 52));
			Point2 pts[3];
			for(int i = 0; i < 3; ++i) pts[i] = Point2(base + integer(-8, 8) * u, base + integer(-8, 8) * u);
			return Triple{pts[0], pts[1], pts[2]};
		}
		if(kind == 3)
		{
			// Equally spaced points whose sums are rounded, like
			// (0.1, 0.1), (0.2, 0.2), (0.3, 0.3) but on sloped lines.
			const double x0(uniform(-s, s)), y0(uniform(-s, s)), dx(uniform(-s, s)), dy(uniform(-s, s));
			return Triple{Point2(x0, y0), Point2(x0 + dx, y0 + dy), Point2(x0 + 2.0 * dx, y0 + 2.0 * dy)};
		}
		return Triple{Point2(uniform(-s, s), uniform(-s, s)), Point2(uniform(-s, s), uniform(-s, s)),
			Point2(uniform(-s, s), uniform(-s, s))};
	}

	// Near-cocircular, exactly cocircular, rectangle and general quadruples.
	// Returns false when the triangle came out degenerate.
	bool quad(int e, Quad& q)
	{
		const double s(std::ldexp(1.0, e));
		const int kind(integer(0, 4));
		Point2 pts[4];
		if(kind == 0 || kind == 4)
		{
			// Rounded points of one circle; kind 4 far from the origin.
			const double off(kind == 4 ? 1e6 * s : 0.0);
			const double cx(off + uniform(-s, s)), cy(off + uniform(-s, s)), r(uniform(0.1, 1.0) * s);
			for(int i = 0; i < 4; ++i)
			{
				const double a(uniform(0.0, 6.283185307179586));
				pts[i] = Point2(cx + r * std::cos(a), cy + r * std::sin(a));
			}
			pts[3] = Point2(ulpShift(pts[3].x(), integer(-1, 1)), ulpShift(pts[3].y(), integer(-1, 1)));
		}
		else if(kind == 1)
		{
			// Exactly cocircular lattice points on x^2 + y^2 = 65^2.
			static const int lattice[][2] = {{65, 0}, {63, 16}, {60, 25}, {56, 33}, {52, 39}, {39, 52}, {33, 56},
				{25, 60}, {16, 63}, {0, 65}};
			const double h(std::ldexp(1.0, e - 7));
			const double ox(std::ldexp(double(integer(-64, 64)), e)), oy(std::ldexp(double(integer(-64, 64)), e));
			for(int i = 0; i < 4; ++i)
			{
				const int* l(lattice[integer(0, 9)]);
				const int sx(integer(0, 1) ? 1 : -1), sy(integer(0, 1) ? 1 : -1);
				pts[i] = Point2(ox + sx * l[0] * h, oy + sy * l[1] * h);
			}
		}
		else if(kind == 2)
		{
			// Axis-parallel rectangle, sometimes with the fourth corner moved.
			const double x1(uniform(-s, s)), x2(uniform(-s, s)), y1(uniform(-s, s)), y2(uniform(-s, s));
			const Point2 corners[4] = {Point2(x1, y1), Point2(x2, y1), Point2(x2, y2), Point2(x1, y2)};
			const int skip(integer(0, 3));
			int n(0);
			for(int i = 0; i < 4; ++i)
			{
				if(i != skip) pts[n++] = corners[i];
			}
			pts[3] = corners[skip];
			if(integer(0, 3) == 0) pts[3] = Point2(ulpShift(pts[3].x(), integer(-1, 1)), ulpShift(pts[3].y(), integer(-1, 1)));
		}
		else
		{
			for(int i = 0; i < 4; ++i) pts[i] = Point2(uniform(-s, s), uniform(-s, s));
		}
		const int o(predoracle::orientation(pts[0].x(), pts[0].y(), pts[1].x(), pts[1].y(), pts[2].x(), pts[2].y()));
		if(o == 0) return false;
		if(o < 0) std::swap(pts[1], pts[2]);
		q = Quad{pts[0], pts[1], pts[2], pts[3]};
		return true;
	}

private:
	std::mt19937_64 rng;
};

struct InCircleExpectation
{
	int threeValued;
	bool strictlyInside;
};

InCircleExpectation expectedInCircle(const Quad& q)
{
	const int s(predoracle::inCircle(q.c0.x(), q.c0.y(), q.c1.x(), q.c1.y(), q.c2.x(), q.c2.y(), q.p.x(), q.p.y()));
	const bool rect(predoracle::isAxisRectangle(q.c0.x(), q.c0.y(), q.c1.x(), q.c1.y(), q.c2.x(), q.c2.y(), q.p.x(), q.p.y()));
	InCircleExpectation ex;
	ex.threeValued = s > 0 ? 1 : (s < 0 ? 2 : 0);
	ex.strictlyInside = s > 0 || (s == 0 && rect);
	return ex;
}

// Sign of (value - exact orientation determinant of the triple).
int compareWithExactDet(double value, const Point2& p0, const Point2& p1, const Point2& p2)
{
	mpq_t v, x0, y0, x1, y1, x2, y2, a, b;
	mpq_inits(v, x0, y0, x1, y1, x2, y2, a, b, NULL);
	mpq_set_d(v, value);
	mpq_set_d(x0, p0.x()); mpq_set_d(y0, p0.y());
	mpq_set_d(x1, p1.x()); mpq_set_d(y1, p1.y());
	mpq_set_d(x2, p2.x()); mpq_set_d(y2, p2.y());
	// (y1 - y2)(x0 - x2) - (y0 - y2)(x1 - x2)
	mpq_sub(a, y1, y2); mpq_sub(b, x0, x2); mpq_mul(a, a, b);
	mpq_sub(b, y0, y2); mpq_sub(x1, x1, x2); mpq_mul(b, b, x1);
	mpq_sub(a, a, b);
	const int c(mpq_cmp(v, a));
	mpq_clears(v, x0, y0, x1, y1, x2, y2, a, b, NULL);
	return c;
}

const int SCALES[] = {-1000, -700, -540, -530, -515, -500, -400, -300, -270, -265, -260, -250, -200, -100, -60, -30, -1, 0, 1, 30, 60, 100, 200, 300, 400,
	500, 700, 1000};

} // namespace

TEST(GeomTestOracle, OrientationAgreesAtEveryScale)
{
	GeomTest boxed, outOfBox, helper;
	CaseGenerator gen(12345);
	const int perScale(4000 * caseScale());
	long mismatches(0), cases(0);
	for(int e: SCALES)
	{
		for(int i = 0; i < perScale; ++i)
		{
			Triple t(gen.triple(e));
			for(int perm = 0; perm < 3; ++perm)
			{
				// Rotations and a swap exercise every branch of the bounds.
				const Point2& a(perm == 0 ? t.p0 : (perm == 1 ? t.p1 : t.p2));
				const Point2& b(perm == 0 ? t.p1 : (perm == 1 ? t.p2 : t.p1));
				const Point2& c(perm == 0 ? t.p2 : (perm == 1 ? t.p0 : t.p0));
				const int expected(expectedOrientation(a, b, c));
				const double M(maxAbs({&a, &b, &c}));
				boxed.setMaxAbsCoordinate(2.0 * M); // the triangulation's doubled box
				outOfBox.setMaxAbsCoordinate(M * 1e-3); // queries far outside the box
				const int got[4] = {boxed.getOrientation2(a, b, c), outOfBox.getOrientation2(a, b, c),
					helper.getOrientation2_robust(a, b, c), helper.getOrientation2_exact(a, b, c)};
				++cases;
				for(int k = 0; k < 4; ++k)
				{
					if(got[k] != expected)
					{
						if(++mismatches < 10)
						{
							ADD_FAILURE() << "stage " << k << " scale 2^" << e << std::hexfloat << " (" << a.x() << "," << a.y() << ") ("
								<< b.x() << "," << b.y() << ") (" << c.x() << "," << c.y() << ") got " << got[k] << " expected " << expected;
						}
					}
				}
			}
		}
	}
	EXPECT_EQ(0, mismatches) << "of " << cases << " triples";
}

TEST(GeomTestOracle, IntervalBoundsEncloseTheDeterminant)
{
	CaseGenerator gen(777);
	int violations(0);
	for(int e: SCALES)
	{
		for(int i = 0; i < 500 * caseScale(); ++i)
		{
			const Triple t(gen.triple(e));
			const double upper(getOrientationUpperBound(t.p0, t.p1, t.p2));
			const double lower(getOrientationLowerBound(t.p0, t.p1, t.p2));
			// An overflowed bound is infinite: valid only on its own side.
			if(std::isinf(upper) ? upper < 0 : (!std::isnan(upper) && compareWithExactDet(upper, t.p0, t.p1, t.p2) < 0)) ++violations;
			if(std::isinf(lower) ? lower > 0 : (!std::isnan(lower) && compareWithExactDet(lower, t.p0, t.p1, t.p2) > 0)) ++violations;
		}
	}
	EXPECT_EQ(0, violations);
}

TEST(GeomTestOracle, InCircleAgreesAtEveryScale)
{
	GeomTest test;
	CaseGenerator gen(424242);
	const int perScale(3000 * caseScale());
	long mismatches(0), cases(0);
	for(int e: SCALES)
	{
		if(std::abs(e) > 500) continue; // squared lengths of 2^±1000 leave the double range on both sides
		for(int i = 0; i < perScale; ++i)
		{
			Quad q;
			if(!gen.quad(e, q)) continue;
			const InCircleExpectation ex(expectedInCircle(q));
			const int three(test.inCircle(q.c0, q.c1, q.c2, q.p));
			const bool inside(test.isInCircle(q.c0, q.c1, q.c2, q.p));
			const int exact(test.inCircle_exact(q.c0, q.c1, q.c2, q.p));
			++cases;
			if(three != ex.threeValued || inside != ex.strictlyInside || exact != ex.threeValued)
			{
				if(++mismatches < 10)
				{
					ADD_FAILURE() << "scale 2^" << e << std::hexfloat << " (" << q.c0.x() << "," << q.c0.y() << ") (" << q.c1.x() << ","
						<< q.c1.y() << ") (" << q.c2.x() << "," << q.c2.y() << ") p (" << q.p.x() << "," << q.p.y() << ") got " << three
						<< "/" << inside << "/" << exact << " expected " << ex.threeValued << "/" << ex.strictlyInside;
				}
			}
		}
	}
	EXPECT_EQ(0, mismatches) << "of " << cases << " quadruples";
}

TEST(GeomTestOracle, ExtremeScalesStayExact)
{
	// Sums of squares at 2^±1000 overflow or underflow; the in-circle test
	// must still not decide wrongly (undecidable cases reach the exact stage).
	GeomTest test;
	CaseGenerator gen(99);
	long mismatches(0);
	for(int e: {-1000, -700, 700, 1000})
	{
		for(int i = 0; i < 300; ++i)
		{
			Quad q;
			if(!gen.quad(e, q)) continue;
			const InCircleExpectation ex(expectedInCircle(q));
			if(test.inCircle(q.c0, q.c1, q.c2, q.p) != ex.threeValued) ++mismatches;
			if(test.isInCircle(q.c0, q.c1, q.c2, q.p) != ex.strictlyInside) ++mismatches;
		}
	}
	EXPECT_EQ(0, mismatches);
}

TEST(GeomTestOracle, LatticePointsAgree)
{
	// Integer and grid input: points on a lattice of spacing u = 2^e, many
	// of them cocircular so that the filter cannot decide. Windows around
	// 2^12 units, offsets that put coordinates beyond 2^52 units, spacings
	// near the ends of the exponent range, half-unit and tiny coordinates
	// off the lattice: every answer must be the exact one.
	GeomTest test;
	std::mt19937_64 rng(1313);
	long mismatches(0), cases(0);
	const int exponents[] = {-262, -251, -250, -240, -30, 0, 20, 229, 230, 231, 240};
	const double spans[] = {2, 3, 100, 4095, 4096, 4097, 70000};
	const double offsets[] = {0, 0x1p20, 0x1p51, 0x1p52, 0x1p53};
	auto check = [&](const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) {
		if(expectedOrientation(c0, c1, c2) != ORIENTATION2_CCW) return;
		++cases;
		const InCircleExpectation ex(expectedInCircle(Quad{c0, c1, c2, p}));
		if(test.inCircle(c0, c1, c2, p) != ex.threeValued && ++mismatches < 10)
		{
			ADD_FAILURE() << c0 << " " << c1 << " " << c2 << " " << p;
		}
		if(test.isInCircle(c0, c1, c2, p) != ex.strictlyInside) ++mismatches;
	};
	for(int e: exponents)
	{
		const double u(std::ldexp(1.0, e));
		for(double span: spans)
		{
			std::uniform_int_distribution<long> pick(0, long(span));
			for(double offset: offsets)
			{
				for(int i = 0; i < 100 * caseScale(); ++i)
				{
					Point2 q[4];
					for(Point2& r: q) r = Point2((offset + double(pick(rng))) * u, (double(pick(rng)) - offset) * u);
					// Now and then one coordinate half a unit or one unit
					// of the last place off the lattice.
					if(i % 7 == 3) q[i % 4] = Point2(q[i % 4].x() + 0.5 * u, q[i % 4].y());
					if(i % 11 == 5) q[i % 4] = Point2(std::nextafter(q[i % 4].x(), INFINITY), q[i % 4].y());
					check(q[0], q[1], q[2], q[3]);
					check(q[0], q[2], q[1], q[3]);
				}
			}
		}
		// Cocircular lattice points: radius 1105 has 32 of them, radius
		// 5525 (a diameter beyond 2^12 units) more.
		for(long r: {5L, 1105L, 5525L})
		{
			std::vector<Point2> circle;
			for(long x = -r; x <= r; ++x)
			{
				const long y2(r * r - x * x);
				const long y(std::lround(std::sqrt(double(y2))));
				if(y * y != y2) continue;
				circle.push_back(Point2(double(x) * u, double(y) * u));
				if(y != 0) circle.push_back(Point2(double(x) * u, double(-y) * u));
			}
			std::uniform_int_distribution<size_t> pickPoint(0, circle.size() - 1);
			for(int i = 0; i < 300; ++i)
			{
				Point2 q[4];
				for(Point2& c: q) c = circle[pickPoint(rng)];
				// Moved by one unit now and then: just inside or outside.
				if(i % 3 == 1) q[3] = Point2(q[3].x() + u, q[3].y());
				check(q[0], q[1], q[2], q[3]);
				check(q[0], q[2], q[1], q[3]);
			}
		}
	}
	// Nearly collinear lattice quadruples: huge circles, either sign.
	for(int e: {-40, 0, 60})
	{
		const double u(std::ldexp(1.0, e));
		std::uniform_int_distribution<long> step(-1300, 1300), bend(-1, 1);
		for(int i = 0; i < 5000; ++i)
		{
			const long dx(step(rng)), dy(step(rng));
			Point2 q[4];
			for(long j = 0; j < 4; ++j)
			{
				const long bx(j == 0 ? 0 : bend(rng)), by(j == 0 ? 0 : bend(rng));
				q[j] = Point2(double(j * dx + bx) * u, double(j * dy + by) * u);
			}
			check(q[0], q[1], q[2], q[3]);
			check(q[0], q[2], q[1], q[3]);
		}
	}
	// Three close points and one far across a wide circle (radius 32045,
	// 324 lattice points): the largest difference is the first one, and
	// the plain determinant of these integers is no longer exact.
	{
		const long r(32045);
		std::vector<Point2> upper;
		for(long x = -r; x <= r; ++x)
		{
			const long y2(r * r - x * x);
			const long y(std::lround(std::sqrt(double(y2))));
			if(y * y == y2 && y > 0) upper.push_back(Point2(double(x), double(y)));
		}
		ASSERT_GT(upper.size(), size_t(100));
		for(size_t i = 0; i + 2 < upper.size(); ++i)
		{
			const Point2& p(upper[i + 2]);
			const Point2 mirror(-p.x(), p.y());
			check(mirror, upper[i], upper[i + 1], p);
			check(mirror, upper[i + 1], upper[i], p);
			check(mirror, upper[i], upper[i + 1], Point2(p.x(), p.y() + 1));
		}
	}
	// A coordinate far below the lattice's unit rounds away in the
	// differences; a non-finite one is refused with the warning.
	const Point2 tiny(std::ldexp(1.0, -1074), 0);
	check(Point2(1024, -5), Point2(1029, 0), Point2(1024, 5), tiny);
	check(Point2(0, -5), Point2(5, 0), Point2(0, 5), Point2(-5, std::ldexp(1.0, -1074)));
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, test.inCircle(Point2(0, -5), Point2(5, 0), Point2(0, 5), Point2(INFINITY, 0)));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("WARNING: non-finite coordinate"));
	EXPECT_GT(cases, 30000);
	EXPECT_EQ(0, mismatches) << "of " << cases << " quadruples";
}

TEST(GeomTestOracle, TestDataPointFilesAgree)
{
	// Every triple and a sample of quadruples of the external point sets.
	const char* files[] = {"issue13.xy", "issue43.xy", "robustness1.xy", "robustness3.xy"};
	GeomTest test;
	long mismatches(0), cases(0);
	for(const char* name: files)
	{
		std::ifstream in(std::string(TESTDATA_DIR) + "/points/" + name);
		ASSERT_TRUE(in.good()) << name;
		std::vector<Point2> pts;
		double x, y;
		while(in >> x >> y) pts.push_back(Point2(x, y));
		double M(0.0);
		for(const Point2& p: pts) M = std::max(M, std::max(std::fabs(p.x()), std::fabs(p.y())));
		test.setMaxAbsCoordinate(2.0 * M);
		const size_t n(std::min<size_t>(pts.size(), 40));
		for(size_t i = 0; i < n; ++i)
			for(size_t j = i + 1; j < n; ++j)
				for(size_t k = j + 1; k < n; ++k)
				{
					++cases;
					if(test.getOrientation2(pts[i], pts[j], pts[k]) != expectedOrientation(pts[i], pts[j], pts[k])) ++mismatches;
					Point2 c0(pts[i]), c1(pts[j]), c2(pts[k]);
					const int o(expectedOrientation(c0, c1, c2));
					if(o == ORIENTATION2_COLLINEAR) continue;
					if(o == ORIENTATION2_CW) std::swap(c1, c2);
					const Point2& p(pts[(i + j + k) % pts.size()]);
					const InCircleExpectation ex(expectedInCircle(Quad{c0, c1, c2, p}));
					if(test.inCircle(c0, c1, c2, p) != ex.threeValued) ++mismatches;
					if(test.isInCircle(c0, c1, c2, p) != ex.strictlyInside) ++mismatches;
				}
	}
	EXPECT_GT(cases, 10000);
	EXPECT_EQ(0, mismatches);
}

TEST(GeomTest, DocumentedOrientationCases)
{
	GeomTest zeroBound;
	EXPECT_EQ(ORIENTATION2_CCW, zeroBound.getOrientation2(Point2(0, 0), Point2(1, 0), Point2(0, 1)));
	EXPECT_EQ(ORIENTATION2_CW, zeroBound.getOrientation2(Point2(0, 0), Point2(0, 1), Point2(1, 0)));
	EXPECT_EQ(ORIENTATION2_COLLINEAR, zeroBound.getOrientation2(Point2(0, 0), Point2(1, 1), Point2(2, 2)));
	EXPECT_EQ(ORIENTATION2_COLLINEAR, zeroBound.getOrientation2_robust(Point2(5, 1), Point2(5, -7), Point2(5, 1e300)));
	EXPECT_EQ(ORIENTATION2_COLLINEAR, zeroBound.getOrientation2_robust(Point2(-3, 2), Point2(1e-300, 2), Point2(7, 2)));
	// Two equal points, in each position, with a third off every axis line.
	const Point2 twice(0.1, 0.7), third(-1e-300, 3.3);
	const Point2 withTwice[3][3] = {{twice, twice, third}, {twice, third, twice}, {third, twice, twice}};
	for(const Point2* t: withTwice)
	{
		EXPECT_EQ(ORIENTATION2_COLLINEAR, zeroBound.getOrientation2_robust(t[0], t[1], t[2]));
		EXPECT_EQ(ORIENTATION2_COLLINEAR, zeroBound.getOrientation2_exact(t[0], t[1], t[2]));
	}

	// Exactly collinear, but the floating-point determinant is not zero.
	const Point2 a(0.1, 0.1), b(0.2, 0.2), c(0.3, 0.3);
	const double det((b.y() - c.y()) * (a.x() - c.x()) - (a.y() - c.y()) * (b.x() - c.x()));
	GeomTest boxed;
	boxed.setMaxAbsCoordinate(0.6);
	EXPECT_EQ(ORIENTATION2_COLLINEAR, boxed.getOrientation2(a, b, c));
	EXPECT_EQ(ORIENTATION2_COLLINEAR, boxed.getOrientation2_exact(a, b, c));
	EXPECT_EQ(expectedOrientation(a, b, c), ORIENTATION2_COLLINEAR);
	// A never-set bound decides by the floating-point sign, as documented.
	if(det != 0.0)
	{
		EXPECT_EQ(det > 0 ? ORIENTATION2_CCW : ORIENTATION2_CW, zeroBound.getOrientation2(a, b, c));
	}

	GeomTest g;
	g.setMaxAbsCoordinate(-4.0);
	EXPECT_EQ(4.0, g.getMaxAbsCoordinate());
	EXPECT_EQ(3.0 * std::ldexp(1.0, -50) * 16.0, g.getUpperBound());
	EXPECT_EQ(-3.0 * std::ldexp(1.0, -50) * 16.0, g.getLowerBound());

	EXPECT_EQ(std::ldexp(1.0, -52), ulpScale(1.0));
	EXPECT_EQ(std::ldexp(1.0, -50), ulpScale(3.0));
	EXPECT_EQ(std::ldexp(1.0, -49), ulpScale(8.0));
	EXPECT_EQ(-6.0, roundedProductDiff(1.0, 3.0, 4.0, 1.0));
	EXPECT_EQ(6.0, roundedProductDiff(3.0, 1.0, 4.0, 1.0));
}

TEST(GeomTest, TriangleEdgeOverload)
{
	Point2 v[3] = {Point2(0, 0), Point2(4, 0), Point2(0, 4)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	GeomTest g;
	g.setMaxAbsCoordinate(8.0);
	Point2 inside(1, 1), outside(-1, 1), onEdge1(0, 2);
	EXPECT_EQ(ORIENTATION2_CCW, g.getOrientation2(&t, 0, &inside));
	EXPECT_EQ(ORIENTATION2_CCW, g.getOrientation2(&t, 1, &inside));
	EXPECT_EQ(ORIENTATION2_CW, g.getOrientation2(&t, 1, &outside));
	EXPECT_EQ(ORIENTATION2_COLLINEAR, g.getOrientation2(&t, 1, &onEdge1));
}

TEST(GeomTest, DocumentedInCircleCases)
{
	Point2 v[3] = {Point2(0, 0), Point2(1, 0), Point2(1, 1)};
	Triangle2 t;
	t.setProperties(&v[0], &v[1], &v[2]);
	GeomTest g;
	struct Row
	{
		Point2 p;
		int three;
		bool inside;
		int exact;
	};
	const Row rows[] = {
		{Point2(0, 1), 0, true, 0},      // completes the axis-parallel square
		{Point2(0, 1.5), 2, false, 2},
		{Point2(0.5, 0.5), 1, true, 1},
		{Point2(1, 0), 0, false, 0},     // a corner itself
		{Point2(0.5, 0.5 + std::sqrt(0.5)), 1, true, 1}, // rounded point of the circle, just inside
	};
	for(const Row& r: rows)
	{
		Point2 p(r.p);
		EXPECT_EQ(r.three, g.inCircle(&t, &p)) << p;
		EXPECT_EQ(r.inside, g.isInCircle(&t, &p)) << p;
		EXPECT_EQ(r.exact, g.inCircle_exact(&t, &p)) << p;
		const Quad q{v[0], v[1], v[2], p};
		EXPECT_EQ(expectedInCircle(q).threeValued, r.three) << p;
	}
	// Cocircular but not an axis-parallel rectangle: on the circle for both.
	EXPECT_EQ(0, g.inCircle(Point2(1, 0), Point2(0, 1), Point2(-1, 0), Point2(0, -1)));
	EXPECT_FALSE(g.isInCircle(Point2(1, 0), Point2(0, 1), Point2(-1, 0), Point2(0, -1)));
	EXPECT_EQ(0, g.inCircle(Point2(5, 0), Point2(3, 4), Point2(-4, 3), Point2(0, -5)));
	EXPECT_FALSE(g.isInCircle(Point2(5, 0), Point2(3, 4), Point2(-4, 3), Point2(0, -5)));
}

TEST(GeomTest, SegmentsIntersect)
{
	GeomTest g;
	const Point2 a(0, 0), b(2, 0);
	struct Row
	{
		Point2 p, q;
		int expected;
	};
	const Row rows[] = {
		{Point2(1, 0), Point2(3, 0), 1},
		{Point2(3, 0), Point2(4, 0), 0},
		{Point2(1, -1), Point2(1, 1), 2},
		{Point2(2, 0), Point2(3, 5), 2},
		{Point2(2, 0), Point2(3, 0), 1}, // collinear, touching at an end
		{Point2(0, 1), Point2(2, 1), 0}, // parallel
		{Point2(3, -1), Point2(3, 1), 0},
	};
	for(const Row& r: rows) EXPECT_EQ(r.expected, g.segmentsIntersect(&a, &b, &r.p, &r.q)) << r.p << " " << r.q;
}

TEST(GeomTest, UnderflowDoesNotFoolTheFilters)
{
	// Near-degenerate input near 1e-160 (orientation) and 1e-79 (in-circle),
	// where a bound or products that underflow would let the filters decide
	// wrongly.
	CaseGenerator gen(2024);
	GeomTest g;
	long mismatches(0);
	for(int i = 0; i < 20000; ++i)
	{
		const Triple t(gen.triple(i % 2 == 0 ? -530 : -540));
		g.setMaxAbsCoordinate(2.0 * maxAbs({&t.p0, &t.p1, &t.p2}));
		if(g.getOrientation2(t.p0, t.p1, t.p2) != expectedOrientation(t.p0, t.p1, t.p2)) ++mismatches;
		Quad q;
		if(!gen.quad(-260 - i % 11, q)) continue;
		const InCircleExpectation ex(expectedInCircle(q));
		if(g.inCircle(q.c0, q.c1, q.c2, q.p) != ex.threeValued) ++mismatches;
		if(g.isInCircle(q.c0, q.c1, q.c2, q.p) != ex.strictlyInside) ++mismatches;
	}
	EXPECT_EQ(0, mismatches);
	// A bound that would underflow never decides.
	g.setMaxAbsCoordinate(1e-160);
	EXPECT_EQ(std::numeric_limits<double>::infinity(), g.getUpperBound());
	EXPECT_EQ(ORIENTATION2_COLLINEAR, g.getOrientation2(Point2(1e-160, 1e-160), Point2(2e-160, 2e-160), Point2(3e-160, 3e-160)));
}

TEST(GeomTest, RoundingModeIsRestoredOnEveryPath)
{
	// Cases decided by the upper bound, by the lower bound, by the exact
	// stage and by the equal-coordinate shortcut.
	const Triple cases[] = {
		{Point2(0, 0), Point2(0, 1), Point2(1, 0)},
		{Point2(0, 0), Point2(1, 0), Point2(0, 1)},
		{Point2(0.1, 0.1), Point2(0.2, 0.2), Point2(0.3, 0.3)},
		{Point2(1e6, 1e6), Point2(1e6 + std::ldexp(1.0, -33), 1e6), Point2(1e6 + std::ldexp(1.0, -32), 1e6 + std::ldexp(1.0, -33))},
		{Point2(2, 1), Point2(2, 5), Point2(2, -3)},
	};
	GeomTest g;
	for(int mode: {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO})
	{
		ASSERT_EQ(0, std::fesetround(mode));
		for(const Triple& t: cases)
		{
			const int expected(expectedOrientation(t.p0, t.p1, t.p2));
			EXPECT_EQ(expected, g.getOrientation2_robust(t.p0, t.p1, t.p2));
			EXPECT_EQ(mode, std::fegetround());
			EXPECT_EQ(expected, g.getOrientation2_exact(t.p0, t.p1, t.p2));
			EXPECT_EQ(mode, std::fegetround());
			getOrientationUpperBound(t.p0, t.p1, t.p2);
			getOrientationLowerBound(t.p0, t.p1, t.p2);
			roundedProductDiff(t.p0.x(), t.p1.x(), t.p2.y(), t.p0.y());
			EXPECT_EQ(mode, std::fegetround());
		}
		Point2 c[3] = {Point2(0, 0), Point2(1, 0), Point2(1, 1)};
		EXPECT_TRUE(g.isInCircle(c[0], c[1], c[2], Point2(0, 1)));
		EXPECT_EQ(mode, std::fegetround());
	}
	std::fesetround(FE_TONEAREST);
}

TEST(GeomTest, NonFiniteCoordinatesAreRefused)
{
	const double nan(std::numeric_limits<double>::quiet_NaN());
	const double inf(std::numeric_limits<double>::infinity());
	GeomTest boxed, helper;
	boxed.setMaxAbsCoordinate(10.0);
	const Point2 bad[] = {Point2(nan, 0), Point2(0, nan), Point2(inf, 1), Point2(1, -inf)};
	for(const Point2& p: bad)
	{
		testing::internal::CaptureStdout();
		EXPECT_EQ(ORIENTATION2_COLLINEAR, boxed.getOrientation2(Point2(0, 0), Point2(1, 1), p));
		EXPECT_EQ(ORIENTATION2_COLLINEAR, helper.getOrientation2(p, Point2(0, 0), Point2(1, 3)));
		EXPECT_EQ(ORIENTATION2_COLLINEAR, helper.getOrientation2_exact(Point2(0, 0), p, Point2(1, 3)));
		EXPECT_EQ(0, boxed.inCircle(Point2(0, 0), Point2(1, 0), Point2(0, 1), p));
		EXPECT_FALSE(boxed.isInCircle(Point2(0, 0), Point2(1, 0), p, Point2(0.2, 0.2)));
		EXPECT_EQ(0, boxed.inCircle_exact(p, Point2(1, 0), Point2(0, 1), Point2(0.2, 0.2)));
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_NE(std::string::npos, out.find("WARNING: non-finite coordinate"));

		// Two equal points do not hide the bad third.
		testing::internal::CaptureStdout();
		EXPECT_EQ(ORIENTATION2_COLLINEAR, helper.getOrientation2(Point2(3, 5), Point2(3, 5), p));
		EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("WARNING: non-finite coordinate"));
	}
}

TEST(GeomTest, SeparateObjectsOnEightThreads)
{
	CaseGenerator gen(8);
	std::vector<Triple> triples;
	std::vector<Quad> quads;
	for(int i = 0; i < 6000; ++i)
	{
		const int e(SCALES[i % (sizeof(SCALES) / sizeof(SCALES[0]))]);
		triples.push_back(gen.triple(e));
		Quad q;
		if(std::abs(e) <= 500 && gen.quad(e, q)) quads.push_back(q);
	}
	auto run = [&](std::vector<int>& out) {
		GeomTest g; // one object per thread
		for(const Triple& t: triples)
		{
			g.setMaxAbsCoordinate(2.0 * maxAbs({&t.p0, &t.p1, &t.p2}));
			out.push_back(g.getOrientation2(t.p0, t.p1, t.p2));
		}
		for(const Quad& q: quads)
		{
			out.push_back(g.inCircle(q.c0, q.c1, q.c2, q.p));
			out.push_back(g.isInCircle(q.c0, q.c1, q.c2, q.p));
		}
	};
	std::vector<int> reference;
	run(reference);
	std::vector<std::vector<int>> results(8);
	std::vector<std::thread> threads;
	for(int i = 0; i < 8; ++i) threads.emplace_back(run, std::ref(results[i]));
	for(std::thread& t: threads) t.join();
	for(int i = 0; i < 8; ++i) EXPECT_EQ(reference, results[i]) << "thread " << i;
	// The reference itself is exact.
	size_t k(0);
	long mismatches(0);
	for(const Triple& t: triples)
	{
		if(reference[k++] != expectedOrientation(t.p0, t.p1, t.p2)) ++mismatches;
	}
	EXPECT_EQ(0, mismatches);
}
