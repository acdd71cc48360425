/*
 * Builds random test data (numbers, points, segments and a polygon ring) and a sampled sine curve,
 * each appending to the caller's vector. Every random generator draws from testDataRand, a
 * per-thread 15-bit linear congruential source, and seeds it once through seedGenerator. Points
 * and segments pass their seed down the chain of generators, so each top-level call seeds exactly
 * once. Segments grow from a pool of points, and the polygon is the border of triangles flooded in
 * a triangulation of random points.
 */
#include "testDataGenerators.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <set>

#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomUtils.h"

namespace ORVEL_TRIVANE2D {

namespace {

thread_local unsigned long randState(1);
// Counts seed-0 calls across all threads. Each such call reseeds once more for every earlier one,
// so two unseeded calls in the same second still start from different states.
std::atomic<int> numUnseededCalls(0);

void seedGenerator(unsigned seed)
{
	if(seed != 0)
	{
		testDataSrand(seed);
		return;
	}
	testDataSrand(unsigned(time(NULL)));
	const int n(numUnseededCalls.fetch_add(1));
	for(int i = 0; i < n; ++i) testDataSrand(unsigned(testDataRand()));
}

// Consecutive steps without a new segment after which the segment
// generator gives up (all pool points equal, or steps too short to move).
const int MAX_IDLE_STEPS(100000);

} // namespace

void testDataSrand(unsigned seed)
{
	randState = seed;
}

int testDataRand()
{
	// Wraps modulo the width of unsigned long. The low 31 bits of the state depend only on
	// themselves, so bits 16 to 30, the result, are the same for 32- or 64-bit unsigned long.
	randState = randState * 1103515245ul + 12345ul;
	return int((randState / 65536ul) % 32768ul);
}

void generateRandomNumbers(size_t num, double min, double max, std::vector<double>& vOut, unsigned seed)
{
	seedGenerator(seed);
	TRIVANE_ASSERT(min<max);
	const double range(max - min);
	const bool bFiniteRange(std::isfinite(range));
	vOut.reserve(vOut.size() + num);
	for(size_t i = 0; i < num; ++i)
	{
		const int r(testDataRand());
		double value;
		// r is 0..32767, so value lies in [min, min + range*32767/32768]; for example, min 0, max
		// 10 and r 16384 give 5.
		if(bFiniteRange) value = r * range / 32768 + min;
		else
		{
			// max - min overflows: interpolate instead of producing inf/NaN.
			const double t(r / 32768.0);
			value = min * (1.0 - t) + max * t;
		}
		// In a range only a few doubles wide the formula can round up to
		// max; the largest double below max keeps the promise [min, max).
		if(!(value < max)) value = std::nextafter(max, min);
		if(value < min) value = min;
		vOut.push_back(value);
	}
}

void generateRandomPoints(size_t num, double min, double max, std::vector<Point2>& vOut, unsigned seed)
{
	TRIVANE_ASSERT(min<max);
	std::vector<double> vNum;
	generateRandomNumbers(2 * num, min, max, vNum, seed);
	vOut.reserve(vOut.size() + num);
	// Consecutive numbers form one point: x from index 2i and y from 2i+1.
	for(size_t i = 0; i < num; ++i) vOut.push_back(Point2(vNum[2 * i], vNum[2 * i + 1]));
}

void generateRandomSegments(size_t num, double min, double max, double maxLength, std::vector<Segment2>& vOut, unsigned seed)
{
	TRIVANE_ASSERT(min<max);
	TRIVANE_ASSERT(maxLength>0);
	std::vector<Point2> vPool;
	generateRandomPoints(2 * num, min, max, vPool, seed);
	const size_t siz(vPool.size());
	TRIVANE_ASSERT(siz>2);

	int idleSteps(0);
	while(vOut.size() < num)
	{
		if(idleSteps >= MAX_IDLE_STEPS)
		{
			printWarning("generateRandomSegments()", "no segment can be made from the points, fewer segments returned");
			return;
		}
		++idleSteps;
		// Both ends are drawn from the growing pool, so far ends of earlier segments can start
		// later ones.
		const Point2 p(vPool[size_t(testDataRand()) % vPool.size()]);
		const Point2 q(vPool[size_t(testDataRand()) % vPool.size()]);
		const double d(std::sqrt(sqDistance25D(p, q)));
		if(d == 0.0) continue;
		const Vector2 u((q - p) / d);
		// The segment runs from p towards q with length maxLength, 0.8 or 0.5 times it, whatever
		// the distance from p to q; its far end joins the pool.
		const int k(testDataRand() % 3);
		Vector2 s;
		if(k == 0) s = u * maxLength;
		else if(k == 1) s = (u * 0.8) * maxLength;
		else s = (u * 0.5) * maxLength;
		const Point2 q2(p + s);
		vPool.push_back(q2);
		// When maxLength is tiny against p, rounding can make p + s equal p, and the step stays
		// idle.
		if(q2 != p)
		{
			vOut.push_back(Segment2(p, q2));
			idleSteps = 0;
		}
	}
}

void generateRandomPolygon(size_t numSegments, double min, double max, std::vector<Segment2>& vOut, unsigned seed)
{
	TRIVANE_ASSERT(numSegments>2);
	TRIVANE_ASSERT(min<max);
	size_t m(3 * numSegments);
	// Below 100 segments, a million more points make the cloud dense.
	if(numSegments < 100) m += 1000000;
	std::vector<Point2> vPoints;
	generateRandomPoints(m, min, max, vPoints, seed);

	Dt2 dt(1000);
	dt.insert(vPoints, NULL);
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	if(vT.empty())
	{
		// All points on one line (a range too narrow for distinct values).
		printWarning("generateRandomPolygon()", "no triangles in the point cloud, no polygon returned");
		return;
	}

	std::set<Triangle2*> sForbidden;
	for(size_t i = 0; i < vT.size(); ++i)
	{
		Triangle2* pT(vT[i]);
		// Triangles with an edge lacking a neighbour are never added.
		if(pT->getOppositeTriangle(0) == NULL || pT->getOppositeTriangle(1) == NULL || pT->getOppositeTriangle(2) == NULL)
		{
			sForbidden.insert(pT);
		}
	}

	Triangle2* pStart(vT[size_t(testDataRand()) % vT.size()]);
	std::vector<Triangle2*> vChosen(1, pStart);
	std::vector<Triangle2*> vStack(1, pStart);
	std::set<Point2*> sVertices;
	for(int i = 0; i < 3; ++i) sVertices.insert(pStart->getCorner(i));
	size_t numVertices(3);
	if(numSegments > 3)
	{
		while(!vStack.empty() && numVertices < numSegments)
		{
			Triangle2* pT(vStack.back());
			vStack.pop_back();
			for(int i = 0; i < 3 && numVertices < numSegments; ++i)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				if(pN == NULL || sForbidden.find(pN) != sForbidden.end()) continue;
				// pN shares an edge with pT, so at least two of its corners are known. A known
				// third corner means pN is chosen already or would join the region to itself.
				// Taking only one-new-vertex triangles keeps the border one ring of numVertices
				// segments: 3 for the start triangle, 4 after one more.
				int numKnown(0);
				for(int c = 0; c < 3; ++c) numKnown += int(sVertices.count(pN->getCorner(c)));
				if(numKnown >= 3) continue;
				vChosen.push_back(pN);
				vStack.push_back(pN);
				for(int c = 0; c < 3; ++c) sVertices.insert(pN->getCorner(c));
				++numVertices;
			}
		}
		// The stack runs dry when no allowed neighbour brings a new vertex.
		if(numVertices < numSegments)
		{
			printWarning("generateRandomPolygon()", "empty workspace, smaller polygon returned");
		}
	}

	// The ring is ordered on its own: segments already in vOut must not be
	// mixed into it.
	std::vector<Segment2> vRing;
	getBorders(vChosen, vRing);
	sortRing(vRing);
	vOut.insert(vOut.end(), vRing.begin(), vRing.end());
}

void generateSineSegments(int numSegments, int numPeriods, double xOffset, double yOffset, double xFactor, double yFactor,
	bool bSwapXY, std::vector<Segment2>& vOut)
{
	TRIVANE_ASSERT(numSegments>0);
	const double PI(3.141592653589793);
	// numSegments 4 and numPeriods 1 give a step of pi/2, with points at 0, pi/2, pi, 3pi/2 and
	// 2pi.
	const double f(2.0 * numPeriods * PI / numSegments);
	std::vector<Point2> vPoints;
	vPoints.reserve(size_t(numSegments) + 1);
	// The sine's residue at multiples of pi becomes 0: below 1e-13 of the
	// curve's own size (amplitude or offset), not of the unit.
	const double size(std::max(yFactor != 0.0 ? std::fabs(yFactor) : 1.0, std::fabs(yOffset)));
	for(int i = 0; i <= numSegments; ++i)
	{
		const double a(i * f);
		double y(yFactor != 0.0 ? std::sin(a) * yFactor : std::fabs(std::sin(a)));
		y = y + yOffset;
		if(std::fabs(y) < 1e-13 * size) y = 0.0;
		const double x(a * xFactor + xOffset);
		vPoints.push_back(bSwapXY ? Point2(y, x) : Point2(x, y));
	}
	vOut.reserve(vOut.size() + size_t(numSegments));
	for(int j = 1; j <= numSegments; ++j) vOut.push_back(Segment2(vPoints[size_t(j - 1)], vPoints[size_t(j)]));
}

} // namespace ORVEL_TRIVANE2D
