// Cost of one orientation and one in-circle test: random input (decided by
// the floating-point filter), near-degenerate input (decided by the
// interval stage) and degenerate input (exact rational stage).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "GeomTest.h"
#include "Point2.h"

using namespace ORVEL_TRIVANE2D;

namespace {

const size_t NUM_CASES(4096); // a power of two: the case index wraps with a mask

struct Triple
{
	Point2 p0, p1, p2;
};

struct Quad
{
	Point2 c0, c1, c2, p;
};

double det(const Point2& a, const Point2& b, const Point2& c)
{
	return (b.y() - c.y()) * (a.x() - c.x()) - (a.y() - c.y()) * (b.x() - c.x());
}

std::vector<Triple> randomTriples()
{
	std::mt19937_64 rng(1);
	std::uniform_real_distribution<double> u(0.0, 1000.0);
	std::vector<Triple> v;
	while(v.size() < NUM_CASES) v.push_back(Triple{Point2(u(rng), u(rng)), Point2(u(rng), u(rng)), Point2(u(rng), u(rng))});
	return v;
}

// The third point on the rounded line through the first two, within the
// static bound but not exactly collinear: the interval stage decides.
std::vector<Triple> nearDegenerateTriples(const GeomTest& g)
{
	std::mt19937_64 rng(2);
	std::uniform_real_distribution<double> u(0.0, 1000.0), t(-1.0, 2.0);
	std::vector<Triple> v;
	while(v.size() < NUM_CASES)
	{
		const Point2 a(u(rng), u(rng)), b(u(rng), u(rng));
		const double s(t(rng));
		const Point2 c(a.x() + s * (b.x() - a.x()), a.y() + s * (b.y() - a.y()));
		const double d(det(a, b, c));
		if(d != 0.0 && std::fabs(d) <= g.getUpperBound() && g.getOrientation2_exact(a, b, c) != ORIENTATION2_COLLINEAR)
		{
			v.push_back(Triple{a, b, c});
		}
	}
	return v;
}

// Exactly collinear on sloped lines (no shared x or y): only the exact
// stage can answer.
std::vector<Triple> collinearTriples()
{
	std::mt19937_64 rng(3);
	std::uniform_int_distribution<int> o(0, 1000000), d(1, 999), k(1, 50);
	std::vector<Triple> v;
	const double h(1.0 / 1024.0);
	while(v.size() < NUM_CASES)
	{
		const double x(o(rng) * h), y(o(rng) * h), dx(d(rng) * h), dy(-d(rng) * h);
		const int k1(k(rng)), k2(-k(rng));
		v.push_back(Triple{Point2(x, y), Point2(x + k1 * dx, y + k1 * dy), Point2(x + k2 * dx, y + k2 * dy)});
	}
	return v;
}

std::vector<Quad> randomQuads()
{
	std::mt19937_64 rng(4);
	std::uniform_real_distribution<double> u(0.0, 1000.0);
	std::vector<Quad> v;
	while(v.size() < NUM_CASES)
	{
		Point2 a(u(rng), u(rng)), b(u(rng), u(rng)), c(u(rng), u(rng));
		const double d(det(a, b, c));
		if(d == 0.0) continue;
		if(d < 0.0) std::swap(b, c);
		v.push_back(Quad{a, b, c, Point2(u(rng), u(rng))});
	}
	return v;
}

// Exactly cocircular lattice points of x^2 + y^2 = 65^2 at offsets, never
// an axis-parallel rectangle: only the exact stage can answer.
std::vector<Quad> cocircularQuads()
{
	static const int lattice[][2] = {{65, 0}, {63, 16}, {60, 25}, {56, 33}, {52, 39}, {39, 52}, {33, 56}, {25, 60},
		{16, 63}, {0, 65}, {-16, 63}, {-33, 56}, {-52, 39}, {-63, 16}, {-65, 0}, {-60, -25}, {-39, -52}, {0, -65},
		{25, -60}, {56, -33}};
	const int n(int(sizeof(lattice) / sizeof(lattice[0])));
	std::mt19937_64 rng(5);
	std::uniform_int_distribution<int> pick(0, n - 1), off(-500, 500);
	std::vector<Quad> v;
	while(v.size() < NUM_CASES)
	{
		int i[4] = {pick(rng), pick(rng), pick(rng), pick(rng)};
		if(i[0] == i[1] || i[0] == i[2] || i[1] == i[2] || i[3] == i[0] || i[3] == i[1] || i[3] == i[2]) continue;
		const double ox(off(rng)), oy(off(rng));
		Point2 p[4];
		for(int k = 0; k < 4; ++k) p[k] = Point2(ox + lattice[i[k]][0], oy + lattice[i[k]][1]);
		const double d(det(p[0], p[1], p[2]));
		if(d == 0.0) continue;
		if(d < 0.0) std::swap(p[1], p[2]);
		// Skip axis-parallel rectangles (answered by the shortcut).
		if((p[3].x() == p[0].x() || p[3].x() == p[1].x() || p[3].x() == p[2].x()) &&
			(p[3].y() == p[0].y() || p[3].y() == p[1].y() || p[3].y() == p[2].y()))
		{
			continue;
		}
		v.push_back(Quad{p[0], p[1], p[2], p[3]});
	}
	return v;
}

// One predicate call per iteration, cycling through the cases.
template<class Case, class Call>
void runCases(benchmark::State& state, const std::vector<Case>& cases, Call call)
{
	size_t i(0);
	for(auto _: state)
	{
		benchmark::DoNotOptimize(call(cases[i]));
		i = (i + 1) & (NUM_CASES - 1);
	}
	state.SetItemsProcessed(state.iterations());
}

void runOrientation(benchmark::State& state, const GeomTest& g, const std::vector<Triple>& cases)
{
	runCases(state, cases, [&g](const Triple& t) { return g.getOrientation2(t.p0, t.p1, t.p2); });
}

void runInCircle(benchmark::State& state, const GeomTest& g, const std::vector<Quad>& cases)
{
	runCases(state, cases, [&g](const Quad& q) { return g.inCircle(q.c0, q.c1, q.c2, q.p); });
}

} // namespace

static void BM_Orientation_Random_Filter(benchmark::State& state)
{
	GeomTest g;
	g.setMaxAbsCoordinate(2000.0);
	const std::vector<Triple> cases(randomTriples());
	runOrientation(state, g, cases);
}
BENCHMARK(BM_Orientation_Random_Filter);

static void BM_Orientation_NearDegenerate_Interval(benchmark::State& state)
{
	GeomTest g;
	g.setMaxAbsCoordinate(2000.0);
	const std::vector<Triple> cases(nearDegenerateTriples(g));
	runOrientation(state, g, cases);
}
BENCHMARK(BM_Orientation_NearDegenerate_Interval);

static void BM_Orientation_Collinear_Exact(benchmark::State& state)
{
	GeomTest g;
	g.setMaxAbsCoordinate(4.0e6);
	const std::vector<Triple> cases(collinearTriples());
	runOrientation(state, g, cases);
}
BENCHMARK(BM_Orientation_Collinear_Exact);

static void BM_InCircle_Random_Filter(benchmark::State& state)
{
	GeomTest g;
	const std::vector<Quad> cases(randomQuads());
	runInCircle(state, g, cases);
}
BENCHMARK(BM_InCircle_Random_Filter);

static void BM_InCircle_Cocircular_Exact(benchmark::State& state)
{
	GeomTest g;
	const std::vector<Quad> cases(cocircularQuads());
	runInCircle(state, g, cases);
}
BENCHMARK(BM_InCircle_Cocircular_Exact);

static void BM_IsInCircle_Random_Filter(benchmark::State& state)
{
	GeomTest g;
	const std::vector<Quad> cases(randomQuads());
	runCases(state, cases, [&g](const Quad& q) { return g.isInCircle(q.c0, q.c1, q.c2, q.p); });
}
BENCHMARK(BM_IsInCircle_Random_Filter);

BENCHMARK_MAIN();
