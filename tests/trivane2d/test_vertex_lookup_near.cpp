// The lookup of a vertex by coordinates that starts where the last one
// ended (Dt2::getVertexNear) finds what a search of all finds, in any
// order of queries and from any start: its answers are checked against a
// table of every vertex's coordinates, over points that share curve keys,
// a tail of single insertions not yet sorted, removed vertices and points
// that are no vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Dt2.h"
#include "VertexVault.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;

namespace {

typedef std::map<std::pair<double, double>, Point2*> VertexTable;

VertexTable tableOf(const Dt2& dt)
{
	std::vector<Point2*> vAll;
	dt.getVertexPointers(vAll);
	VertexTable table;
	for(Point2* p: vAll) table[std::make_pair(p->x(), p->y())] = p;
	return table;
}

// A mesh with runs of points one unit in the last place apart (one curve
// key), single insertions after the batch, and some vertices removed.
struct LookupMesh
{
	LookupMesh(): dt(4000)
	{
		std::mt19937_64 rng(7);
		std::uniform_real_distribution<double> u(0.0, 1.0);
		std::vector<Point2> vBatch;
		for(int i = 0; i < 3000; ++i)
		{
			const Point2 p(u(rng), u(rng));
			vBatch.push_back(p);
			if(i % 50 == 0) vBatch.push_back(Point2(std::nextafter(p.x(), 2.0), p.y()));
			if(i % 70 == 0) vBatch.push_back(Point2(p.x(), std::nextafter(p.y(), -1.0)));
		}
		dt.insert(vBatch, NULL);
		for(int i = 0; i < 200; ++i) dt.insert(Point2(u(rng), u(rng)));
		std::vector<Point2*> vAll;
		dt.getVertexPointers(vAll);
		std::sort(vAll.begin(), vAll.end(), [](const Point2* a, const Point2* b) { return *a < *b; });
		for(size_t i = 0; i < vAll.size(); i += 37)
		{
			removed.push_back(Point2(vAll[i]->x(), vAll[i]->y()));
			dt.remove(vAll[i]);
		}
		table = tableOf(dt);
	}
	Dt2 dt;
	VertexTable table;
	std::vector<Point2> removed;
};

TEST(VertexLookupNear, FindsWhatTheTableHoldsInEveryOrder)
{
	LookupMesh mesh;
	ASSERT_GT(mesh.table.size(), 3000u);
	// Most entries sorted, a tail not yet.
	const VertexVault& vault(mesh.dt.getVertexVault());
	ASSERT_GT(vault.getNumSorted(), 2000u);
	ASSERT_LT(vault.getNumSorted(), vault.size());
	std::vector<Point2> vQueries;
	for(const VertexTable::value_type& e: mesh.table) vQueries.push_back(Point2(e.first.first, e.first.second));
	const size_t numVertices(vQueries.size());
	// Points that are no vertex: removed ones, and neighbours in the last
	// place of vertices.
	vQueries.insert(vQueries.end(), mesh.removed.begin(), mesh.removed.end());
	for(size_t i = 0; i < numVertices; i += 13) vQueries.push_back(Point2(vQueries[i].x(), std::nextafter(vQueries[i].y(), 2.0)));

	std::vector<Point2> vShuffled(vQueries);
	std::shuffle(vShuffled.begin(), vShuffled.end(), std::mt19937_64(3));
	std::vector<Point2> vReversed(vQueries.rbegin(), vQueries.rend());
	size_t numFound(0);
	for(const std::vector<Point2>* pOrder: {&vQueries, &vShuffled, &vReversed})
	{
		for(size_t start: {size_t(0), size_t(1) << 40})
		{
			size_t finger(start);
			for(const Point2& q: *pOrder)
			{
				const VertexTable::const_iterator it(mesh.table.find(std::make_pair(q.x(), q.y())));
				Point2* pExpected(it == mesh.table.end() ? NULL : it->second);
				ASSERT_EQ(mesh.dt.getVertexNear(q, finger), pExpected) << q.x() << " " << q.y();
				if(pExpected != NULL) ++numFound;
			}
		}
	}
	// Every vertex was found in each of the six runs (a neighbour in the
	// last place may be a vertex as well).
	EXPECT_GE(numFound, 6 * numVertices);
}

TEST(VertexLookupNear, EmptyAndSingleVertexMeshes)
{
	Dt2 empty(1);
	size_t finger(5);
	EXPECT_EQ(empty.getVertexNear(Point2(0.0, 0.0), finger), (Point2*)NULL);
	Dt2 one(1);
	Point2* pV(one.insert(Point2(0.25, 0.5)));
	ASSERT_NE(pV, (Point2*)NULL);
	for(size_t start: {size_t(0), size_t(1), size_t(99)})
	{
		finger = start;
		EXPECT_EQ(one.getVertexNear(Point2(0.25, 0.5), finger), pV);
		EXPECT_EQ(one.getVertexNear(Point2(0.5, 0.25), finger), (Point2*)NULL);
	}
}

} // namespace

// The vertices a conforming insertion splits in go into the store's sorted
// prefix as a single insertion's do, at any scale: left in the unsorted
// tail, every later lookup by coordinates (a cut's search of its end
// vertices) scanned all of them.
TEST(VertexLookupNear, ConformingSplitsAreSortedIntoTheStore)
{
	for(const int exponent: {0, -1074})
	{
		SCOPED_TRACE(exponent);
		// A constraint along y = 0 between two rows of points close to it:
		// keeping it Delaunay splits it into many pieces.
		const auto at = [exponent](double x, double y) { return Point2(std::ldexp(x, exponent), std::ldexp(y, exponent)); };
		contest::Tri2 tri;
		std::vector<Point2> vIn = {at(0, 0), at(4096, 0)};
		for(int k = 1; k < 64; ++k)
		{
			vIn.push_back(at(64 * k, 8));
			vIn.push_back(at(64 * k + 32, -8));
		}
		std::vector<Point2*> h;
		tri.insert(vIn, h);
		std::vector<Segment2> vSegs = {Segment2(vIn[0], vIn[1])};
		tri.createConstraint(vSegs, CIS_KEEP_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		const VertexVault& vault(tri.dt()->getVertexVault());
		const VertexTable table(tableOf(*tri.dt()));
		ASSERT_GT(table.size(), 3 * vIn.size() / 2);
		// The store sorts lazily: the tail stays within the share that
		// makes a single insertion sort it.
		EXPECT_LE(double(vault.size()), 1.35 * double(vault.getNumSorted()));
		for(const VertexTable::value_type& e: table)
		{
			EXPECT_EQ(e.second, tri.dt()->getVertexAt(Point2(e.first.first, e.first.second)));
		}
	}
}
