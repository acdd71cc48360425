// Delaunay triangulations built through the facade, checked against
// independent exact oracles: orientation, neighbour symmetry, local and
// brute-force empty circles, the Euler count 2n - 2 - h, custom indices,
// duplicates, order independence and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Trivane_2D.h"
#include "dt_oracle.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;

namespace {

// A named input; the name goes into SCOPED_TRACE so a failure shows which point set broke.
struct Case
{
	std::string name;
	std::vector<Point2> points;
};

// Spreads n points round-robin over 8 random centres in the unit square, each offset by Gaussian
// noise with standard deviation 0.01; point 9, for example, lands near centre 1.
std::vector<Point2> clustered(size_t n, unsigned seed)
{
	std::mt19937_64 rng(seed);
	std::normal_distribution<double> g(0.0, 0.01);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	std::vector<Point2> v;
	std::vector<std::pair<double, double>> centres;
	for(int c = 0; c < 8; ++c)
	{
		// Drawn in its own statement because the evaluation order of make_pair's arguments is
		// unspecified; this keeps the x-then-y draw order, and so the points, the same on every
		// compiler.
		const double cx(u(rng));
		centres.push_back(std::make_pair(cx, u(rng)));
	}
	for(size_t i = 0; i < n; ++i)
	{
		const std::pair<double, double>& c(centres[i % centres.size()]);
		// Same reason as for the centres: x is drawn before y.
		const double x(c.first + g(rng));
		v.push_back(Point2(x, c.second + g(rng)));
	}
	return dttest::indexed(v);
}

// A shuffled integer lattice: each unit square has four cocircular corners, and the shuffle
// prevents row-by-row insertion.
std::vector<Point2> grid(int w, int h, unsigned seed)
{
	std::vector<Point2> v;
	for(int i = 0; i < w; ++i)
		for(int j = 0; j < h; ++j) v.push_back(Point2(i, j));
	std::mt19937 rng(seed);
	std::shuffle(v.begin(), v.end(), rng);
	return dttest::indexed(v);
}

// Exactly cocircular points (integer Pythagorean triples on radius 65).
std::vector<Point2> circle()
{
	std::vector<Point2> v;
	const int r(65);
	for(int x = -r; x <= r; ++x)
	{
		// Keeps x only when r*r - x*x is a perfect square; for example, x = 16 gives 3969 = 63 *
		// 63 and is kept, while x = 1 gives 4224 and is skipped.
		const int y2(r * r - x * x);
		const int y(int(std::lround(std::sqrt(double(y2)))));
		if(y * y != y2) continue;
		v.push_back(Point2(x, y));
		// At x = -65 and x = 65, y is 0, so only one point is pushed there instead of two equal
		// ones.
		if(y != 0) v.push_back(Point2(x, -y));
	}
	std::mt19937 rng(5);
	std::shuffle(v.begin(), v.end(), rng);
	return dttest::indexed(v);
}

std::vector<Point2> withDuplicates(size_t n, unsigned seed)
{
	std::vector<Point2> v(dttest::uniformPoints(n, seed));
	std::mt19937 rng(seed);
	// Adds n/10 points that pair one point's x with another's y, so they share coordinates with
	// existing points without copying them; picks come only from the first n original points.
	for(size_t i = 0; i < n / 10; ++i) v.push_back(Point2(v[rng() % n].x(), v[rng() % n].y()));
	// Also exact copies of existing points.
	for(size_t i = 0; i < n / 10; ++i) v.push_back(Point2(v[rng() % n]));
	std::shuffle(v.begin(), v.end(), rng);
	return dttest::indexed(v);
}

std::vector<Point2> readFile(const std::string& path)
{
	std::vector<Point2> v;
	// A missing or unreadable file fails the test, but the run continues with whatever was read.
	EXPECT_TRUE(readXY(path.c_str(), v)) << path;
	return dttest::indexed(v);
}

std::vector<Case> cases()
{
	std::vector<Case> c;
	c.push_back({"uniform5", dttest::uniformPoints(5, 1)});
	c.push_back({"uniform24", dttest::uniformPoints(24, 2)});
	c.push_back({"uniform300", dttest::uniformPoints(300, 3)});
	c.push_back({"uniform5000", dttest::uniformPoints(5000, 4)});
	c.push_back({"clustered3000", clustered(3000, 5)});
	c.push_back({"grid17x13", grid(17, 13, 6)});
	c.push_back({"grid60x60", grid(60, 60, 7)});
	c.push_back({"circle", circle()});
	c.push_back({"duplicates250", withDuplicates(250, 8)});
	c.push_back({"duplicates5000", withDuplicates(5000, 9)});
	// Collinear points plus one point off their line.
	std::vector<Point2> line;
	for(int i = 0; i < 50; ++i) line.push_back(Point2(0.1 * i, 0.1 * i));
	line.push_back(Point2(0.3, 2.0));
	c.push_back({"lineAndApex", dttest::indexed(line)});
	// Tiny and huge magnitudes.
	std::vector<Point2> tiny(dttest::uniformPoints(200, 10)), huge(tiny);
	for(Point2& p: tiny) p.set(p.x() * 1e-150, p.y() * 1e-150);
	// Shifts x by 1e151 so the huge set lies away from the origin and its coordinates differ by a
	// small fraction of their size.
	for(Point2& p: huge) p.set(p.x() * 1e150 + 1e151, p.y() * 1e150);
	c.push_back({"tiny", tiny});
	c.push_back({"huge", huge});
	const std::string dir(std::string(TESTDATA_DIR) + "/points");
	const char* files[] = {"issue13.xy", "issue43.xy", "robustness1.xy", "robustness3.xy", "ukraine.xy"};
	for(const char* f: files) c.push_back({f, readFile(dir + "/" + f)});
	return c;
}

} // namespace

TEST(Triangulation, DelaunayPropertiesAgainstExactOracle)
{
	for(const Case& c: cases())
	{
		SCOPED_TRACE(c.name);
		Trivane_2D dt(unsigned(c.points.size()));
		dt.insert(c.points);
		const std::vector<dtoracle::Tri> mesh(dttest::readMesh(dt));
		const std::vector<XY> xy(dttest::toXY(c.points));
		// Coincident inputs count once here, so duplicates cases are checked against the number of
		// distinct places.
		const size_t n(dtoracle::numDistinct(xy));
		const size_t h(dtoracle::boundarySize(xy));

		const dtoracle::Report r(dtoracle::checkMesh(mesh));
		EXPECT_TRUE(r.ok) << r.what;
		// Euler count for n distinct points with h on the boundary; a square with its centre (n =
		// 5, h = 4) gives 10 - 2 - 4 = 4 triangles.
		EXPECT_EQ(mesh.size(), 2 * n - 2 - h);
		EXPECT_EQ(dt.numberOfPoints(), n);
		EXPECT_EQ(dt.numberOfTriangles(), mesh.size());
		for(const dtoracle::Tri& t: mesh)
		{
			for(int k = 0; k < 3; ++k) EXPECT_NE(t.nb[k], -2) << "neighbour outside the mesh";
		}
		// The brute-force empty-circle check tests every triangle against every point, so it runs
		// only on the small sets.
		if(c.points.size() <= 300)
		{
			EXPECT_TRUE(dtoracle::emptyCircles(mesh, xy));
		}

		// Every distinct point is a vertex, carrying the index of one of the
		// input points at its coordinates.
		std::map<XY, std::set<int>> indicesAt;
		// A place hit by several coincident inputs collects all their custom indices; any one of
		// them is accepted on the vertex.
		for(const Point2& p: c.points) indicesAt[XY{p.x(), p.y()}].insert(p.getCustomIndex());
		std::map<XY, int> seen;
		for(const dtoracle::Tri& t: mesh)
		{
			for(int k = 0; k < 3; ++k)
			{
				ASSERT_TRUE(indicesAt[t.c[k]].count(t.idx[k])) << "corner carries a foreign custom index";
				if(seen.count(t.c[k]))
				{
					EXPECT_EQ(seen[t.c[k]], t.idx[k]) << "two vertices at one place";
				}
				seen[t.c[k]] = t.idx[k];
			}
		}
		// Together with the per-corner checks, this proves that each distinct place is exactly one
		// vertex.
		EXPECT_EQ(seen.size(), n);
	}
}

// Random points are taken to be in general position, where the Delaunay triangulation is unique,
// so insertion order must not change the triangle set.
TEST(Triangulation, SameTriangleSetAfterShufflingGeneralPosition)
{
	std::vector<Point2> pts(dttest::uniformPoints(3000, 21));
	Trivane_2D a(0);
	a.insert(pts);
	std::mt19937 rng(3);
	std::shuffle(pts.begin(), pts.end(), rng);
	Trivane_2D b(0);
	b.insert(pts);
	EXPECT_EQ(dtoracle::triangleSet(dttest::readMesh(a)), dtoracle::triangleSet(dttest::readMesh(b)));
	// Point by point gives the same set too.
	Trivane_2D c;
	for(const Point2& p: pts) c.insert(p);
	EXPECT_EQ(dtoracle::triangleSet(dttest::readMesh(a)), dtoracle::triangleSet(dttest::readMesh(c)));
}

TEST(Triangulation, IdenticalResultsOnRepeatAndForAnySizeHint)
{
	for(const Case& c: cases())
	{
		SCOPED_TRACE(c.name);
		std::vector<std::vector<int>> runs[3];
		const unsigned hints[3] = {0, 1000, unsigned(c.points.size())};
		for(int r = 0; r < 3; ++r)
		{
			Trivane_2D dt(hints[r]);
			dt.insert(c.points);
			for(const dtoracle::Tri& t: dttest::readMesh(dt))
			{
				// Records indices and neighbour slots in mesh order, so the runs must agree in
				// layout, not only as sets.
				runs[r].push_back({t.idx[0], t.idx[1], t.idx[2], t.nb[0], t.nb[1], t.nb[2]});
			}
		}
		EXPECT_EQ(runs[0], runs[1]);
		EXPECT_EQ(runs[0], runs[2]);
	}
}

TEST(Triangulation, CoincidentPointsKeepOneDeterministicIndex)
{
	// Three copies of (0,0) at different positions of the input: the one
	// reached first wins; re-running gives the same winner.
	std::vector<Point2> pts(dttest::uniformPoints(100, 31));
	pts[7] = Point2(0.5, 0.5);
	pts[40] = Point2(0.5, 0.5);
	pts[93] = Point2(0.5, 0.5);
	// Indexed after the overwrites, so the three copies carry different indices (7, 40 and 93 are
	// the accepted values).
	pts = dttest::indexed(pts);
	int winner(-1);
	for(int run = 0; run < 3; ++run)
	{
		Trivane_2D dt(100);
		std::vector<Point2*> handles;
		dt.insert(pts, handles);
		ASSERT_EQ(handles.size(), pts.size());
		EXPECT_EQ(handles[7], handles[40]);
		EXPECT_EQ(handles[7], handles[93]);
		// 100 inputs minus the two copies absorbed into the first one.
		EXPECT_EQ(dt.numberOfPoints(), 98u);
		const int idx(handles[7]->getCustomIndex());
		EXPECT_TRUE(idx == 7 || idx == 40 || idx == 93);
		if(run == 0) winner = idx;
		EXPECT_EQ(idx, winner);
		for(size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(*handles[i], pts[i]);
	}
}

// The program's pattern on 8 threads, each with its own objects, must give
// exactly the single-thread results.
TEST(Triangulation, SeparateObjectsOnEightThreadsMatchSingleThread)
{
	const size_t numSets(10000);
	std::vector<std::vector<Point2>> sets;
	std::mt19937 rng(77);
	std::uniform_real_distribution<double> u(-1, 1);
	for(size_t s = 0; s < numSets; ++s)
	{
		std::vector<Point2> v;
		for(int i = 0; i < 24; ++i)
		{
			const double x(u(rng));
			// Some sets on a coarse grid: coincident and cocircular points.
			v.push_back(s % 4 == 0 ? Point2(std::round(x * 3), std::round(u(rng) * 3)) : Point2(x, u(rng)));
		}
		sets.push_back(dttest::indexed(v));
	}
	// Collects corner indices in the order getTrianglePointers returns the triangles, so the
	// comparison also checks that order.
	auto run = [&sets](size_t s) {
		std::vector<int> out;
		Trivane_2D dt(24);
		dt.insert(sets[s]);
		std::vector<Triangle2*> vT;
		dt.getTrianglePointers(vT);
		for(Triangle2* t: vT)
			for(int k = 0; k < 3; ++k) out.push_back(t->getCorner(k)->getCustomIndex());
		return out;
	};
	std::vector<std::vector<int>> reference(numSets);
	// The reference is computed on this thread before any worker starts.
	for(size_t s = 0; s < numSets; ++s) reference[s] = run(s);

	const int numThreads(8);
	// One counter per thread, so no two threads write the same counter.
	std::vector<int> mismatches(numThreads, 0);
	std::vector<std::thread> threads;
	for(int t = 0; t < numThreads; ++t)
	{
		threads.emplace_back([&, t]() {
			for(size_t k = 0; k < numSets; ++k)
			{
				// Each thread starts at its own offset; thread 2, for example, begins with set
				// 2474. This way the threads triangulate different sets at the same moment.
				const size_t s((k + size_t(t) * 1237) % numSets);
				if(run(s) != reference[s]) ++mismatches[t];
			}
		});
	}
	for(std::thread& th: threads) th.join();
	for(int t = 0; t < numThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}
