// The triangulation object's parts: Hilbert keys, the vertex store, the
// structural queries, point location and the insertion cases, each against
// hand-checked values or an independent computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Dt2.h"
#include "HC2.h"
#include "MsgBase.h"
#include "VertexVault.h"
#include "dt_oracle.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;
using dttest::uniformPoints;

namespace {

// The curve as the tables define it, one level at a time.
uint32_t referenceKey(double x, double y, double minX, double minY, double maxX, double maxY)
{
	static const int V[4][4] = {{0, 1, 3, 2}, {0, 3, 1, 2}, {2, 1, 3, 0}, {2, 3, 1, 0}};
	static const int N[4][4] = {{1, 0, 2, 0}, {0, 3, 1, 1}, {2, 2, 0, 3}, {3, 1, 3, 2}};
	const int64_t ix(int64_t((x - minX) * (32768.0 / (maxX - minX))));
	const int64_t iy(int64_t((y - minY) * (32768.0 / (maxY - minY))));
	uint32_t key(0);
	int s(0), shift(28);
	for(int64_t mask = 1 << 14; mask != 0; mask >>= 1, shift -= 2)
	{
		const int q(2 * ((ix & mask) != 0) + ((iy & mask) != 0));
		key += uint32_t(V[s][q]) << shift;
		s = N[s][q];
	}
	return key;
}

std::vector<Triangle2*> triangles(const Dt2& dt)
{
	std::vector<Triangle2*> v;
	dt.getTrianglePointers(v);
	return v;
}

bool hasEdge(const Dt2& dt, double ax, double ay, double bx, double by)
{
	for(Triangle2* t: triangles(dt))
	{
		for(int i = 0; i < 3; ++i)
		{
			const Point2* p(t->getCorner((i + 1) % 3));
			const Point2* q(t->getCorner((i + 2) % 3));
			if((p->x() == ax && p->y() == ay && q->x() == bx && q->y() == by) ||
			   (p->x() == bx && p->y() == by && q->x() == ax && q->y() == ay))
			{
				return true;
			}
		}
	}
	return false;
}

size_t degree(const Dt2& dt, const Point2* v)
{
	size_t num(0);
	for(Triangle2* t: triangles(dt)) num += t->hasVertex(const_cast<Point2*>(v)) ? 1 : 0;
	return num;
}

struct Recorder: public MsgBase
{
	std::vector<std::pair<std::string, double>> msgs;
	void update(MsgType, const std::string& name, double f) override { msgs.push_back(std::make_pair(name, f)); }
};

} // namespace

// ------------------------------------------------------------------ HC2

TEST(HilbertCurve, KeysOfTheUnitBoxAndReference)
{
	HC2 hc(0, 0, 1, 1);
	const struct { double x, y; uint32_t key; } table[] = {
		{0, 0, 0u},           {0.25, 0.25, 134217728u}, {0.25, 0.75, 402653184u}, {0.75, 0.75, 671088640u},
		{0.75, 0.25, 850045610u}, {0.5, 0.5, 536870912u}, {1, 1, 0u}};
	for(const auto& r: table) EXPECT_EQ(hc.hilbertIndex(Point2(r.x, r.y)), r.key) << r.x << "," << r.y;

	std::mt19937_64 rng(1);
	std::uniform_real_distribution<double> u(-3, 7);
	HC2 other(-3, -2, 7, 9);
	for(int i = 0; i < 20000; ++i)
	{
		const double x(u(rng)), y(u(rng) + 1.0);
		ASSERT_EQ(other.hilbertIndex(Point2(x, y)), referenceKey(x, y, -3, -2, 7, 9));
	}
	// init gives the keys of a freshly built curve.
	hc.init(-3, -2, 7, 9);
	EXPECT_EQ(hc.hilbertIndex(Point2(1.5, 2.5)), other.hilbertIndex(Point2(1.5, 2.5)));
}

TEST(HilbertCurve, CoordinateOverloadIsSilentAndZeroRangeAndOutsideAreDefined)
{
	HC2 hc(0, 0, 1, 1);
	testing::internal::CaptureStdout();
	const uint32_t k(hc.hilbertIndex(0.25, 0.75));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(k, 402653184u);
	EXPECT_EQ(k, hc.hilbertIndex(Point2(0.25, 0.75)));

	// All points on one vertical line: the x cell is 0 for every point.
	HC2 flat(2, 0, 2, 1);
	EXPECT_EQ(flat.hilbertIndex(Point2(2, 0.25)), hc.hilbertIndex(Point2(0, 0.25)));
	// Far outside and NaN: clamped cells, no undefined conversion.
	EXPECT_EQ(hc.hilbertIndex(Point2(-1e300, -1e300)), 0u);
	EXPECT_EQ(hc.hilbertIndex(Point2(1e300, 1e300)), hc.hilbertIndex(Point2(0.99999, 0.99999)));
	EXPECT_EQ(hc.hilbertIndex(Point2(std::nan(""), std::nan(""))), 0u);
}

// Keys do not depend on the units: points and box scaled by 2^k keep their
// cells, down to a box of subnormal width (where 32768 / width overflows)
// and up to one wider than the largest double (where the width does).
// Collapsed keys turn every vertex search into a scan of the whole store.
TEST(HilbertCurve, KeysOfABoxScaledByPowersOfTwo)
{
	const HC2 unit(-8, -8, 8, 8);
	std::vector<std::pair<double, double>> points;
	for(int i = -512; i <= 512; i += 7)
	{
		for(int j = -512; j <= 512; j += 11) points.push_back(std::make_pair(i / 64.0, j / 64.0));
	}
	// Last: a box half a unit wide around 2^36, moved exactly.
	const struct { int k; double offset; } boxes[] = {{-1064, 0}, {-1050, 0}, {-1000, 0}, {900, 0}, {1000, 0}, {1020, 0}, {-5, 0x1p36}};
	for(const auto& b: boxes)
	{
		const int k(b.k);
		const double s(std::ldexp(1.0, k)), o(b.offset);
		const HC2 scaled(o - 8 * s, o - 8 * s, o + 8 * s, o + 8 * s);
		std::set<uint32_t> keys;
		for(const auto& p: points)
		{
			const uint32_t key(scaled.hilbertIndex(Point2(o + p.first * s, o + p.second * s)));
			ASSERT_EQ(key, unit.hilbertIndex(Point2(p.first, p.second))) << "2^" << k << " at " << p.first << "," << p.second;
			keys.insert(key);
		}
		EXPECT_EQ(keys.size(), points.size()) << "2^" << k;
	}
	// Bounds beyond the largest double (a doubled box can get there) are
	// taken as the largest double.
	const double big(std::numeric_limits<double>::max());
	const HC2 infinite(-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL), widest(-big, -big, big, big);
	for(const auto& p: points)
	{
		const Point2 q(std::ldexp(p.first, 1019), std::ldexp(p.second, 1019));
		ASSERT_EQ(infinite.hilbertIndex(q), widest.hilbertIndex(q));
	}
	EXPECT_NE(widest.hilbertIndex(Point2(-big / 2, -big / 2)), widest.hilbertIndex(Point2(big / 2, big / 2)));
}

// --------------------------------------------------------- VertexVault

TEST(VertexVault, FirstTriangleVerticesAndCollinear)
{
	Dt2 dt(10);
	const double pts[5][2] = {{0, 0}, {0, 0}, {1, 1}, {2, 2}, {0, 1}};
	for(const auto& p: pts) dt.createPoint(p[0], p[1]);
	Point2 *p0(NULL), *p1(NULL), *p2(NULL);
	ASSERT_TRUE(dt.getVertexVault().getFirstTriangleVertices(p0, p1, p2));
	EXPECT_EQ(*p0, Point2(0, 0));
	EXPECT_EQ(*p1, Point2(1, 1));
	EXPECT_EQ(*p2, Point2(0, 1));

	Dt2 line(10);
	for(int i = 0; i < 6; ++i) line.createPoint(i, 2 * i);
	EXPECT_FALSE(line.getVertexVault().getFirstTriangleVertices(p0, p1, p2));
}

TEST(VertexVault, LazyCompactionThresholds)
{
	Dt2 dt(4000);
	VertexVault& vv(dt.getVertexVault());
	for(int i = 0; i < 100; ++i) dt.createPoint(i, 0);
	vv.compact(false);
	ASSERT_EQ(vv.getNumSorted(), 100u);
	for(int i = 0; i < 35; ++i) dt.createPoint(i, 1);
	vv.compact(true);
	EXPECT_EQ(vv.getNumSorted(), 100u); // 135 entries: not yet
	dt.createPoint(0, 2);
	vv.compact(true);
	EXPECT_EQ(vv.getNumSorted(), 136u);

	Dt2 big(4000);
	VertexVault& bv(big.getVertexVault());
	std::vector<Point2*> v;
	for(int i = 0; i < 3000; ++i) v.push_back(big.createPoint(i, 0));
	bv.compact(false);
	bv.bFullDimensional = true; // deletions compact lazily only in 2D
	for(int i = 0; i < 1001; ++i) bv.removeVertex(v[size_t(i)]);
	bv.compact(true);
	EXPECT_EQ(bv.getNumSorted(), 3000u);
	for(int i = 1001; i < 1501; ++i) bv.removeVertex(v[size_t(i)]);
	bv.compact(true);
	EXPECT_EQ(bv.getNumSorted(), 1499u);
	EXPECT_EQ(bv.getNumDeleted(), 0);
	bv.bFullDimensional = false;
}

// Compaction drops removed entries and orders the rest by key, equal keys
// in the order they came: the sorted prefix first, then the tail as added.
TEST(VertexVault, CompactionIsAStableSortByKey)
{
	// The corners fix the curve; the points added later only enter the store.
	Dt2 dt(4000);
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(16, 0), Point2(0, 16), Point2(16, 16)}, NULL);
	ASSERT_TRUE(dt.is2D());
	VertexVault& vv(dt.getVertexVault());
	vv.compact(false);
	std::vector<Point2*> vAdded;
	for(size_t i = 0; i < vv.size(); ++i) vAdded.push_back(vv.vertexAt(i));
	std::mt19937 rng(7);
	std::uniform_int_distribution<int> cell(1, 14);
	// Few distinct positions, each taken by several points a hair apart:
	// many equal keys, in the prefix and in the tail alike.
	auto add = [&](int n) {
		for(int i = 0; i < n; ++i)
		{
			const double jitter(1e-12 * double(vAdded.size()));
			vAdded.push_back(dt.createPoint(cell(rng) + jitter, cell(rng) - jitter));
		}
	};
	add(300);
	vv.compact(false);
	add(400);
	for(size_t i = 5; i < vAdded.size(); i += 7) vv.removeVertex(vAdded[i]);
	vv.compact(false);

	std::vector<std::pair<uint32_t, size_t> > expected;
	std::set<uint32_t> sKeys;
	for(size_t i = 0; i < vAdded.size(); ++i)
	{
		sKeys.insert(dt.keyOf(*vAdded[i]));
		if(i < 5 || (i - 5) % 7 != 0) expected.emplace_back(dt.keyOf(*vAdded[i]), i);
	}
	ASSERT_GT(sKeys.size(), 100u);
	std::stable_sort(expected.begin(), expected.end(),
					 [](const std::pair<uint32_t, size_t>& a, const std::pair<uint32_t, size_t>& b) { return a.first < b.first; });
	ASSERT_EQ(vv.size(), expected.size());
	EXPECT_EQ(vv.getNumSorted(), expected.size());
	size_t numWrong(0);
	for(size_t i = 0; i < expected.size(); ++i)
	{
		numWrong += vv.vertexAt(i) != vAdded[expected[i].second] ? 1 : 0;
	}
	EXPECT_EQ(numWrong, 0u);
}

TEST(VertexVault, CloTBeyondLargestKeyAndForeignVertex)
{
	Dt2 dt(100);
	dt.insert(uniformPoints(100, 3), NULL);
	VertexVault& vv(dt.getVertexVault());
	vv.compact(false);
	const IdxVtxAct* last(vv.getEntry(vv.getNumSorted() - 1));
	EXPECT_EQ(vv.getCloT(0xffffffffu), vv.vertexOf(*last)->getIncidentTriangle());

	Point2 foreign(0.5, 0.5);
	testing::internal::CaptureStdout();
	EXPECT_EQ(vv.getIdxOfActiveVtx(&foreign), size_t(INT_MAX));
	EXPECT_NE(testing::internal::GetCapturedStdout().find("pQuery not found"), std::string::npos);
	// Removing a vertex the store does not hold writes nothing out of range.
	const size_t numActive(vv.numberOfActive());
	testing::internal::CaptureStdout();
	vv.removeVertex(&foreign);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(vv.numberOfActive(), numActive);
}

// ------------------------------------------------------- Dt2 queries

TEST(Dt2Queries, NewObjectAndFirstTriangle)
{
	Dt2 dt(0);
	EXPECT_FALSE(dt.is2D());
	std::vector<Triangle2*> keep(1, reinterpret_cast<Triangle2*>(0x10));
	dt.getTrianglePointers(keep);
	EXPECT_EQ(keep.size(), 1u); // untouched
	std::vector<TriangleEdge> hull(2);
	dt.getHullEdges(hull);
	EXPECT_EQ(hull.size(), 2u);
	EXPECT_EQ(dt.numberOfTriangles(), 0u);
	EXPECT_EQ(dt.numberOfPoints(), 0u);
	EXPECT_EQ(dt.locate(Point2(0, 0)), (Triangle2*)NULL);

	dt.insert(Point2(0, 0));
	dt.insert(Point2(1, 0));
	EXPECT_FALSE(dt.is2D());
	dt.insert(Point2(0, 1));
	ASSERT_TRUE(dt.is2D());
	EXPECT_EQ(dt.numberOfTriangles(), 1u);
	dt.getTrianglePointers(keep); // replaced, not appended
	EXPECT_EQ(keep.size(), 1u);
	EXPECT_NE(keep[0], reinterpret_cast<Triangle2*>(0x10));
	dt.getHullEdges(hull);
	ASSERT_EQ(hull.size(), 3u);
	for(size_t i = 0; i < 3; ++i)
	{
		EXPECT_EQ(hull[i].getTrg(), hull[(i + 1) % 3].getSrc());
		const XY a{hull[i].getSrc()->x(), hull[i].getSrc()->y()};
		const XY b{hull[i].getTrg()->x(), hull[i].getTrg()->y()};
		const XY c{hull[(i + 1) % 3].getTrg()->x(), hull[(i + 1) % 3].getTrg()->y()};
		EXPECT_EQ(dtoracle::orient(a, b, c), 1);
	}
}

TEST(Dt2Queries, HullEdgesMatchMonotoneChain)
{
	for(unsigned seed = 1; seed <= 5; ++seed)
	{
		Dt2 dt(500);
		const std::vector<Point2> pts(uniformPoints(500, seed));
		dt.insert(pts, NULL);
		std::vector<TriangleEdge> hull;
		dt.getHullEdges(hull);
		std::vector<XY> xy;
		for(const Point2& p: pts) xy.push_back(XY{p.x(), p.y()});
		ASSERT_EQ(hull.size(), dtoracle::hullSize(xy));
		std::set<std::pair<double, double>> hullSet;
		for(size_t i = 0; i < hull.size(); ++i)
		{
			EXPECT_EQ(hull[i].getTrg(), hull[(i + 1) % hull.size()].getSrc());
			EXPECT_EQ(hull[i].getTriangle()->getOppositeTriangle(hull[i].getIndex()), (Triangle2*)NULL);
			hullSet.insert(std::make_pair(hull[i].getSrc()->x(), hull[i].getSrc()->y()));
		}
		// Every point lies left of or on every hull edge.
		for(const TriangleEdge& e: hull)
		{
			const XY a{e.getSrc()->x(), e.getSrc()->y()}, b{e.getTrg()->x(), e.getTrg()->y()};
			for(const XY& p: xy) ASSERT_GE(dtoracle::orient(a, b, p), 0);
		}
		EXPECT_EQ(hullSet.size(), hull.size());
	}
}

TEST(Dt2Queries, HullEdgesFoundWhenTheFirstStoredVertexIsFarInside)
{
	// Four far points around a disk of points: the vertex the store lists
	// first (the lowest curve key) lies in the disk, several triangles away
	// from the hull.
	for(unsigned seed: {5u, 9u, 10u, 14u})
	{
		std::vector<Point2> pts{Point2(0, -10), Point2(10, 0), Point2(0, 10), Point2(-10, 0)};
		std::mt19937 rng(seed);
		std::uniform_real_distribution<double> u(-3.0, 3.0);
		for(unsigned i = 0; i < 20 + 5 * seed; ++i)
		{
			const double x(u(rng));
			pts.push_back(Point2(x, u(rng)));
		}
		Dt2 dt(unsigned(pts.size()));
		dt.insert(pts, NULL);
		std::vector<TriangleEdge> hull;
		dt.getHullEdges(hull);
		ASSERT_EQ(hull.size(), 4u) << "seed " << seed;
		for(size_t i = 0; i < hull.size(); ++i)
		{
			EXPECT_EQ(hull[i].getTrg(), hull[(i + 1) % hull.size()].getSrc());
			EXPECT_EQ(std::fabs(hull[i].getSrc()->x()) + std::fabs(hull[i].getSrc()->y()), 10.0);
		}
	}
}

TEST(Dt2Queries, HullEdgesFoundWhenTheFirstStoredVertexIsNotInTheMesh)
{
	// Vertices made but not inserted yet (as the import makes its frame)
	// sort first once the store compacts, which a removal does.
	Dt2 dt(8);
	std::vector<Point2*> vH;
	dt.insert(std::vector<Point2>{Point2(0, 0), Point2(4, 0), Point2(0, 4), Point2(1, 1)}, &vH);
	dt.createPoint(-100, -100);
	dt.createPoint(-90, -100);
	dt.remove(vH[3]);
	std::vector<TriangleEdge> hull;
	dt.getHullEdges(hull);
	ASSERT_EQ(hull.size(), 3u);
	for(size_t i = 0; i < 3; ++i) EXPECT_EQ(hull[i].getTrg(), hull[(i + 1) % 3].getSrc());
}

TEST(Dt2Queries, IncidentAndAdjacentTriangles)
{
	Dt2 dt(200);
	std::vector<Point2*> handles;
	const std::vector<Point2> pts(uniformPoints(200, 9));
	dt.insert(pts, &handles);
	std::vector<TriangleEdge> hull;
	dt.getHullEdges(hull);
	// A hull vertex and an interior one.
	Point2* vHull(hull[0].getSrc());
	Point2* vIn(NULL);
	for(Point2* v: handles)
	{
		bool bOnHull(false);
		for(const TriangleEdge& e: hull) bOnHull = bOnHull || e.getSrc() == v;
		if(!bOnHull)
		{
			vIn = v;
			break;
		}
	}
	for(Point2* v: {vHull, vIn})
	{
		std::vector<Triangle2*> inc;
		dt.getIncidentTriangles(v, inc);
		ASSERT_FALSE(inc.empty());
		EXPECT_EQ(inc[0], v->getIncidentTriangle());
		EXPECT_EQ(std::set<Triangle2*>(inc.begin(), inc.end()).size(), inc.size());
		EXPECT_EQ(inc.size(), degree(dt, v));
		for(size_t k = 0; k + 1 < inc.size(); ++k)
		{
			// Counter-clockwise steps, except the one wrap at the hull.
			const int i(inc[k]->getIntraTriangleIndex(v));
			if(inc[k]->getOppositeTriangle((i + 1) % 3) != NULL)
			{
				EXPECT_EQ(inc[k]->getOppositeTriangle((i + 1) % 3), inc[k + 1]);
			}
		}
	}
	// Adjacency on both sides of an interior edge and of a hull edge.
	Triangle2* t(vIn->getIncidentTriangle());
	const int i(t->getIntraTriangleIndex(vIn));
	Point2* w(t->getCorner((i + 1) % 3));
	EXPECT_EQ(dt.getAdjacentTriangle(vIn, w), t);
	Triangle2* other(dt.getAdjacentTriangle(w, vIn));
	ASSERT_NE(other, (Triangle2*)NULL);
	EXPECT_TRUE(other->hasVertex(vIn) && other->hasVertex(w) && other != t);
	EXPECT_EQ(dt.getAdjacentTriangle(hull[0].getSrc(), hull[0].getTrg()), hull[0].getTriangle());
	EXPECT_EQ(dt.getAdjacentTriangle(hull[0].getTrg(), hull[0].getSrc()), (Triangle2*)NULL);
	Point2 loose(5, 5);
	std::vector<Triangle2*> none;
	dt.getIncidentTriangles(&loose, none);
	EXPECT_TRUE(none.empty());
	EXPECT_EQ(dt.getAdjacentTriangle(&loose, w), (Triangle2*)NULL);
}

// ----------------------------------------------------------- location

TEST(Location, Codes)
{
	// Codes on a
	// single triangle. Expected -2: strictly beyond the hull edge returned;
	// -3: on the hull edge returned.
	Dt2 dt(8);
	std::vector<Point2> pts = {Point2(0, 0), Point2(4, 0), Point2(2, 3)};
	dt.insert(pts, NULL);
	ASSERT_EQ(dt.numberOfTriangles(), 1u);
	Triangle2* t(triangles(dt)[0]);

	struct { Point2 p; int code; } table[] = {
		{Point2(4, 0), 4},   {Point2(2, 1), -1},  {Point2(2, 0), -3 /* on a hull edge */}, {Point2(6, 0), -2 /* on the hull line, beyond the end */},
		{Point2(2, -5), -2}, {Point2(0, 0), 4},
	};
	for(auto& r: table)
	{
		Triangle2* pT(t);
		const int code(dt.locateWalk(&r.p, pT));
		if(r.code == 4 || r.code == -1)
		{
			EXPECT_EQ(code, r.code);
			EXPECT_EQ(dt.locate(r.p), pT);
			if(r.code == 4)
			{
				EXPECT_TRUE(pT->hasVertex(dt.getVertexAt(r.p)));
			}
			continue;
		}
		ASSERT_GE(code, 0);
		ASSERT_LE(code, 2);
		// The edge returned is a hull edge that p lies beyond or on.
		EXPECT_EQ(pT->getOppositeTriangle(code), (Triangle2*)NULL);
		const Point2* a(pT->getCorner((code + 1) % 3));
		const Point2* b(pT->getCorner((code + 2) % 3));
		const int o(dtoracle::orient(XY{a->x(), a->y()}, XY{b->x(), b->y()}, XY{r.p.x(), r.p.y()}));
		if(r.code == -2)
		{
			EXPECT_LT(o, 0);
		}
		else
		{
			EXPECT_EQ(o, 0);
		}
		EXPECT_EQ(dt.locate(r.p), (Triangle2*)NULL);
	}
	// On the bottom hull edge between its ends: that edge's index.
	Triangle2* pT(t);
	Point2 onEdge(1, 0);
	const int code(dt.locateWalk(&onEdge, pT));
	ASSERT_GE(code, 0);
	EXPECT_EQ(pT->getCorner((code + 1) % 3)->y(), 0.0);
	EXPECT_EQ(pT->getCorner((code + 2) % 3)->y(), 0.0);
	EXPECT_EQ(dt.locate(Point2(std::nan(""), 1)), (Triangle2*)NULL);
}

TEST(Location, RandomRestartWalkStillFindsTheTriangle)
{
	Dt2 dt(2000);
	dt.insert(uniformPoints(2000, 17), NULL);
	std::mt19937_64 rng(2);
	std::uniform_real_distribution<double> u(0.05, 0.95);
	for(unsigned limit: {2000u, 0u})
	{
		dt.setWalkRandomLimit(limit);
		for(int i = 0; i < 300; ++i)
		{
			const double x(u(rng));
			const Point2 q(x, u(rng));
			Triangle2* pT(dt.getOneValidTriangle());
			const int code(dt.locateWalk(&q, pT));
			ASSERT_EQ(code, -1);
			for(int e = 0; e < 3; ++e)
			{
				const Point2* a(pT->getCorner((e + 1) % 3));
				const Point2* b(pT->getCorner((e + 2) % 3));
				ASSERT_GE(dtoracle::orient(XY{a->x(), a->y()}, XY{b->x(), b->y()}, XY{q.x(), q.y()}), 0);
			}
		}
	}
}

// ----------------------------------------------------------- insertion

TEST(Insertion, CollinearStoredThenOneApexTriangulatesAll)
{
	Dt2 dt(10);
	std::vector<Point2> line;
	for(int i = 0; i < 7; ++i) line.push_back(Point2(i, 2 * i));
	dt.insert(line, NULL);
	EXPECT_FALSE(dt.is2D());
	EXPECT_EQ(dt.numberOfPoints(), 7u);
	EXPECT_EQ(dt.numberOfTriangles(), 0u);
	dt.insert(Point2(3, 0));
	ASSERT_TRUE(dt.is2D());
	EXPECT_EQ(dt.numberOfTriangles(), 6u); // 2n-2-h with n=8, h=8
	EXPECT_EQ(dt.numberOfPoints(), 8u);
}

TEST(Insertion, DuplicatesWithinAndAcrossBatches)
{
	Dt2 dt(10);
	std::vector<Point2> a = {Point2(0, 0), Point2(1, 0), Point2(0, 1), Point2(1, 0)};
	for(size_t i = 0; i < a.size(); ++i) a[i].setCustomIndex(int(i));
	std::vector<Point2*> h;
	dt.insert(a, &h);
	EXPECT_EQ(h[1], h[3]);
	EXPECT_EQ(dt.numberOfPoints(), 3u);
	std::vector<Point2> b = {Point2(0, 1), Point2(2, 2), Point2(-0.0, 0.0)};
	b[0].setCustomIndex(10);
	std::vector<Point2*> h2;
	dt.insert(b, &h2);
	EXPECT_EQ(h2[0], h[2]);
	EXPECT_EQ(h2[0]->getCustomIndex(), 2);
	EXPECT_EQ(h2[2], h[0]); // -0.0 equals 0.0
	EXPECT_EQ(dt.numberOfPoints(), 4u);
	Point2 again(2, 2);
	again.setCustomIndex(99);
	Point2* v(dt.insert(again));
	EXPECT_EQ(v, h2[1]);
	EXPECT_EQ(v->getCustomIndex(), -1);
	EXPECT_EQ(dt.numberOfPoints(), 4u);
	EXPECT_TRUE(dt.getVertexVault().dupIsClean());
}

// Points repeated within one batch make no records of their own: 500
// distinct points given three times each fill exactly the first vertex block
// of a triangulation built for 500, and every copy's handle names the vertex.
TEST(Insertion, RepeatedPointsOfABatchShareOneRecord)
{
	const std::vector<Point2> distinct(uniformPoints(500, 41));
	std::vector<Point2> pts;
	for(int r = 0; r < 3; ++r) pts.insert(pts.end(), distinct.begin(), distinct.end());
	std::mt19937 rng(42);
	std::shuffle(pts.begin(), pts.end(), rng);
	for(size_t i = 0; i < pts.size(); ++i) pts[i].setCustomIndex(int(i));
	Dt2 dt(500);
	std::vector<Point2*> h;
	dt.insert(pts, &h);
	EXPECT_EQ(dt.numberOfPoints(), 500u);
	const Point2* pLow(*std::min_element(h.begin(), h.end()));
	const Point2* pHigh(*std::max_element(h.begin(), h.end()));
	EXPECT_EQ(pHigh - pLow, 499) << "one record per distinct point, all in the first block";
	for(size_t i = 0; i < pts.size(); ++i)
	{
		ASSERT_TRUE(*h[i] == pts[i]) << i;
		EXPECT_TRUE(h[i]->getIncidentTriangle() != NULL) << i;
		// The vertex carries the index of one of its copies.
		EXPECT_TRUE(pts[size_t(h[i]->getCustomIndex())] == pts[i]) << i;
	}
	EXPECT_TRUE(dt.getVertexVault().dupIsClean());
	EXPECT_TRUE(dt.checkValidity(true, "repeated"));
}

// Of equal points, the vertex carries the custom index of the copy that
// the insertion order reaches first: entries by key, then input position,
// inserted middle first with runs of at most 15 (a reference written from
// that rule).
TEST(Insertion, RepeatedPointTakesTheIndexOfTheCopyInsertedFirst)
{
	Dt2 dt(10);
	dt.insert({Point2(-10, -10), Point2(10, -10), Point2(0, 10)}, NULL);
	std::vector<Point2> pts(uniformPoints(300, 43));
	std::mt19937 rng(44);
	for(int k = 0; k < 120; ++k) pts.push_back(pts[rng() % 300]);
	std::shuffle(pts.begin(), pts.end(), rng);
	pts = dttest::indexed(pts);
	std::vector<Point2*> h;
	dt.insert(pts, &h);

	std::vector<std::pair<uint32_t, int>> entries;
	for(size_t i = 0; i < pts.size(); ++i) entries.emplace_back(dt.keyOf(pts[i]), int(i));
	std::sort(entries.begin(), entries.end());
	std::vector<size_t> rankOfPosition(pts.size());
	size_t next(0);
	std::function<void(size_t, size_t)> visit = [&](size_t first, size_t last) {
		if(last - first <= 15)
		{
			for(size_t e = first; e < last; ++e) rankOfPosition[size_t(entries[e].second)] = next++;
			return;
		}
		const size_t mid(first + (last - first) / 2);
		rankOfPosition[size_t(entries[mid].second)] = next++;
		visit(first, mid);
		visit(mid + 1, last);
	};
	visit(0, entries.size());
	size_t numRepeated(0);
	for(size_t i = 0; i < pts.size(); ++i)
	{
		size_t expected(i);
		for(size_t j = 0; j < pts.size(); ++j)
		{
			if(pts[j] == pts[i] && rankOfPosition[j] < rankOfPosition[expected]) expected = j;
		}
		numRepeated += expected != i ? 1 : 0;
		EXPECT_EQ(h[i]->getCustomIndex(), int(expected)) << i;
	}
	EXPECT_GT(numRepeated, 60u);
}

TEST(Insertion, PointOnInteriorEdgeAndOnHullEdge)
{
	Dt2 dt(10);
	std::vector<Point2> sq = {Point2(0, 0), Point2(4, 0), Point2(4, 3), Point2(0, 3.5)};
	dt.insert(sq, NULL);
	ASSERT_EQ(dt.numberOfTriangles(), 2u);
	// A point on the interior diagonal ends with four triangles around it.
	Point2* diagEnd0(NULL);
	Point2* diagEnd1(NULL);
	for(Triangle2* t: triangles(dt))
	{
		for(int i = 0; i < 3; ++i)
		{
			if(t->getOppositeTriangle(i) != NULL)
			{
				diagEnd0 = t->getCorner((i + 1) % 3);
				diagEnd1 = t->getCorner((i + 2) % 3);
			}
		}
	}
	ASSERT_NE(diagEnd0, (Point2*)NULL);
	const Point2 mid((diagEnd0->x() + diagEnd1->x()) / 2, (diagEnd0->y() + diagEnd1->y()) / 2);
	Point2* v(dt.insert(mid));
	EXPECT_EQ(degree(dt, v), 4u);
	EXPECT_EQ(dt.numberOfTriangles(), 4u);

	Dt2 one(10);
	std::vector<Point2> tri = {Point2(0, 0), Point2(4, 0), Point2(2, 3)};
	one.insert(tri, NULL);
	Point2* w(one.insert(Point2(1, 0)));
	EXPECT_EQ(one.numberOfTriangles(), 2u);
	EXPECT_EQ(degree(one, w), 2u);
}

TEST(Insertion, OutsideJoinsOnlyStrictlyVisibleEdges)
{
	Dt2 dt(10);
	std::vector<Point2> tri = {Point2(0, 0), Point2(4, 0), Point2(0, 4)};
	dt.insert(tri, NULL);
	// (8,0) sees the hypotenuse strictly and the bottom edge edge-on.
	dt.insert(Point2(8, 0));
	EXPECT_EQ(dt.numberOfTriangles(), 2u);
	EXPECT_TRUE(hasEdge(dt, 8, 0, 4, 0));
	EXPECT_TRUE(hasEdge(dt, 8, 0, 0, 4));
	EXPECT_FALSE(hasEdge(dt, 8, 0, 0, 0));
}

TEST(Insertion, CocircularRectangleFlipsOtherCocircularDoesNot)
{
	// Axis-parallel rectangle: the fourth corner counts as inside.
	Dt2 rect(4);
	rect.insert(std::vector<Point2>{Point2(0, 0), Point2(2, 0), Point2(2, 1)}, NULL);
	rect.insert(Point2(0, 1));
	EXPECT_TRUE(hasEdge(rect, 2, 0, 0, 1));
	EXPECT_FALSE(hasEdge(rect, 0, 0, 2, 1));
	// Cocircular, not a rectangle: no flip.
	Dt2 kite(4);
	kite.insert(std::vector<Point2>{Point2(5, 0), Point2(0, 5), Point2(-5, 0)}, NULL);
	kite.insert(Point2(3, -4));
	EXPECT_TRUE(hasEdge(kite, 5, 0, -5, 0));
	EXPECT_FALSE(hasEdge(kite, 0, 5, 3, -4));
}

TEST(Insertion, FarPointGrowsTheBoxAndMeshStaysValid)
{
	Dt2 dt(100);
	dt.insert(uniformPoints(100, 4), NULL);
	dt.insert(Point2(1e9, -3e9));
	std::vector<Triangle2*> vT(triangles(dt));
	for(Triangle2* t: vT)
	{
		const XY a{t->getCorner(0)->x(), t->getCorner(0)->y()}, b{t->getCorner(1)->x(), t->getCorner(1)->y()},
			c{t->getCorner(2)->x(), t->getCorner(2)->y()};
		EXPECT_EQ(dtoracle::orient(a, b, c), 1);
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* n(t->getOppositeTriangle(i));
			if(n == NULL) continue;
			const int j(n->getIntraTriangleIndex(t));
			const Point2* f(n->getCorner(j));
			EXPECT_LE(dtoracle::incircle(a, b, c, XY{f->x(), f->y()}), 0);
		}
	}
	EXPECT_EQ(dt.numberOfPoints(), 101u);
	// Every vertex is found again under the re-keyed curve.
	std::vector<Point2*> verts;
	dt.getVertexPointers(verts);
	for(Point2* v: verts) EXPECT_EQ(dt.getVertexAt(*v), v);
}

TEST(Insertion, CustomIndexFromVectorAndMinusOneFromArray)
{
	Dt2 dt(10);
	std::vector<Point2> v = {Point2(0, 0), Point2(1, 0), Point2(0, 1)};
	for(size_t i = 0; i < v.size(); ++i) v[i].setCustomIndex(int(10 + i));
	std::vector<Point2*> h;
	dt.insert(v, &h);
	for(size_t i = 0; i < v.size(); ++i) EXPECT_EQ(h[i]->getCustomIndex(), int(10 + i));
	double xy[4] = {2, 2, 3, 0};
	Point2* ha[2] = {NULL, NULL};
	testing::internal::CaptureStdout();
	dt.insert(2, xy, ha);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(ha[0]->getCustomIndex(), -1);
	EXPECT_EQ(ha[1]->getCustomIndex(), -1);
	EXPECT_EQ(*ha[1], Point2(3, 0));
	// No handle array: accepted.
	double xy2[4] = {5, 5, 2, 2};
	testing::internal::CaptureStdout();
	dt.insert(2, xy2, NULL);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(dt.numberOfPoints(), 6u);
}

TEST(Insertion, ProgressMessages)
{
	Recorder rec;
	Dt2 empty(10);
	empty.subscribe(MSG_PROGRESS, &rec);
	empty.insert(std::vector<Point2>(), NULL);
	ASSERT_EQ(rec.msgs.size(), 1u);
	EXPECT_EQ(rec.msgs[0].first, "insertVector");
	EXPECT_EQ(rec.msgs[0].second, 1.0);
	empty.insert(0, NULL, NULL);
	EXPECT_EQ(rec.msgs.size(), 1u);

	Recorder r2;
	Dt2 dt(1000);
	dt.subscribe(MSG_PROGRESS, &r2);
	dt.insert(uniformPoints(1000, 5), NULL);
	ASSERT_EQ(r2.msgs.size(), 91u);
	EXPECT_EQ(r2.msgs.front().first, "insert");
	EXPECT_DOUBLE_EQ(r2.msgs.front().second, 0.1);
	EXPECT_EQ(r2.msgs.back().second, 1.0);
	dt.unsubscribe(MSG_PROGRESS, &r2);
	empty.unsubscribe(MSG_PROGRESS, &rec);
}

TEST(Insertion, NonFinitePointsAreSkipped)
{
	const double inf(std::numeric_limits<double>::infinity());
	std::vector<Point2> v = {Point2(0, 0), Point2(std::nan(""), 1), Point2(1, 0), Point2(inf, 0), Point2(0, 1)};
	Dt2 dt(10);
	std::vector<Point2*> h;
	testing::internal::CaptureStdout();
	dt.insert(v, &h);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(out.find("WARNING"), std::string::npos);
	ASSERT_EQ(h.size(), 5u);
	EXPECT_EQ(h[1], (Point2*)NULL);
	EXPECT_EQ(h[3], (Point2*)NULL);
	EXPECT_EQ(*h[4], Point2(0, 1));
	EXPECT_EQ(dt.numberOfTriangles(), 1u);
	testing::internal::CaptureStdout();
	EXPECT_EQ(dt.insert(Point2(-inf, 2)), (Point2*)NULL);
	double xy[4] = {std::nan(""), 0, 7, 7};
	Point2* ha[2];
	dt.insert(2, xy, ha);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(ha[0], (Point2*)NULL);
	EXPECT_EQ(*ha[1], Point2(7, 7));
	EXPECT_EQ(dt.numberOfPoints(), 4u);
}

TEST(Insertion, TriangleRecordsComeInTheOrderTaken)
{
	Dt2 dt(10);
	dt.insert(uniformPoints(50, 6), NULL);
	std::vector<Triangle2*> before(triangles(dt));
	// A fresh insert appends new records behind the existing ones.
	dt.insert(Point2(0.5, 0.5));
	std::vector<Triangle2*> after(triangles(dt));
	ASSERT_EQ(after.size(), before.size() + 2);
	EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

TEST(Insertion, DuplicatesWhileStillCollinearThenFirstTriangle)
{
	Dt2 dt(10);
	std::vector<Point2> a = {Point2(0, 0), Point2(1, 1), Point2(0, 0), Point2(2, 2), Point2(1, 1)};
	for(size_t i = 0; i < a.size(); ++i) a[i].setCustomIndex(int(i));
	std::vector<Point2*> h;
	dt.insert(a, &h);
	EXPECT_FALSE(dt.is2D());
	EXPECT_EQ(dt.numberOfPoints(), 3u);
	// While collinear the first entry in store order wins.
	EXPECT_EQ(h[2], h[0]);
	EXPECT_EQ(h[4], h[1]);
	EXPECT_EQ(dt.insert(Point2(2, 2)), h[3]);
	std::vector<Point2> b = {Point2(1, 1), Point2(0, 3), Point2(0, 3), Point2(3, 0)};
	std::vector<Point2*> h2;
	dt.insert(b, &h2);
	ASSERT_TRUE(dt.is2D());
	EXPECT_EQ(h2[0], h[1]);
	EXPECT_EQ(h2[1], h2[2]);
	EXPECT_EQ(dt.numberOfPoints(), 5u);
	EXPECT_EQ(dt.numberOfTriangles(), 4u); // 2*5-2-4
	EXPECT_TRUE(dt.getVertexVault().dupIsClean());
	std::vector<Point2*> verts;
	dt.getVertexPointers(verts);
	for(Point2* v: verts) EXPECT_NE(v->getIncidentTriangle(), (Triangle2*)NULL);
}
