#include "ConstraintMgr.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <new>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "ApplyProgress.h"
#include "ConstraintGraph2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "FileUtils.h"
#include "GeomFilters.h"
#include "GeomTest.h"
#include "GeomUtils.h"
#include "ScratchArray.h"
#include "Segment2.h"
#include "TriangleNav.h"
#include "VertexOrder.h"

namespace ORVEL_TRIVANE2D {

namespace {

inline std::pair<Point2*, Point2*> ordered(Point2* a, Point2* b)
{
	return vertexLess(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// The two children of a dead segment and the vertex it was split at (NULL
// when the children share no end).
struct SplitOf
{
	explicit SplitOf(const ConstraintSegment2* pSeg): pC0(NULL), pC1(NULL), pVertex(NULL) { pSeg->getChildrenAndSplitPoint(pC0, pC1, pVertex); }
	ConstraintSegment2 *pC0, *pC1;
	Point2* pVertex;
};

// The segment itself when alive, else its alive leaves in tree order.
inline void appendPieces(ConstraintSegment2* pSeg, std::vector<ConstraintSegment2*>& vOut)
{
	if(pSeg->isAlive()) vOut.push_back(pSeg);
	else pSeg->getChildrenRec(vOut);
}

// Puts the two children of a dead segment on the stack, the first on top:
// a dead child is opened when it is popped, so the leaves come in tree
// order, and a tree that is popped again (overlapping constraints share
// pieces) costs no walk over all its leaves.
inline void pushChildren(const ConstraintSegment2* pSeg, std::vector<ConstraintSegment2*>& vStack)
{
	const SplitOf split(pSeg);
	vStack.push_back(split.pC1);
	vStack.push_back(split.pC0);
}

// A triangle of the edge p-q, the one where it runs p->q when there is one;
// NULL when p-q is no edge. One walk around p.
Triangle2* edgeTriangle(Point2* p, Point2* q)
{
	if(q->getIncidentTriangle() == NULL) return NULL;
	Triangle2* pFound(NULL);
	visitFan(p, [q, &pFound](Triangle2* pT, int i) {
		if(pT->getCorner(next3(i)) == q) pFound = pT;
		else if(pT->getCorner(prev3(i)) == q)
		{
			// The edge runs q->p here; p->q in the triangle across it.
			Triangle2* pOther(pT->getOppositeTriangle(next3(i)));
			pFound = pOther != NULL ? pOther : pT;
		}
		return pFound != NULL;
	});
	return pFound;
}

// An edge at pVtx crosses the segment p-q at a point inside both: then
// p-q is no mesh edge, since mesh edges do not cross. False when no edge
// proves it. The fan of a vertex just inserted is in cache, where the walk
// around p to look for the edge would miss on every triangle.
bool crossedAtVertex(const GeomTest& geomTest, Point2* pVtx, const Point2& p, const Point2& q)
{
	const Orientation2 vtxSide(geomfilter::orientation(geomTest, p, q, *pVtx));
	if(vtxSide == ORIENTATION2_COLLINEAR) return false;
	bool bCrossed(false);
	visitFan(pVtx, [&](Triangle2* pT, int i) {
		const Point2& w(*pT->getCorner(next3(i)));
		const Orientation2 wSide(geomfilter::orientation(geomTest, p, q, w));
		if(wSide == ORIENTATION2_COLLINEAR || wSide == vtxSide) return false;
		const Orientation2 pSide(geomfilter::orientation(geomTest, *pVtx, w, p));
		const Orientation2 qSide(geomfilter::orientation(geomTest, *pVtx, w, q));
		bCrossed = pSide != ORIENTATION2_COLLINEAR && qSide != ORIENTATION2_COLLINEAR && pSide != qSide;
		return bCrossed;
	});
	return bCrossed;
}

// The neighbour of pVtx at p's coordinates among the first few of its
// fan; NULL when there is none. A guess that must stay cheaper than the
// search by key: a vertex with many neighbours is not walked around.
Point2* neighbourAt(Point2* pVtx, const Point2& p)
{
	const int MAX_TRIANGLES(16);
	int numLeft(MAX_TRIANGLES);
	Point2* pFound(NULL);
	visitFan(pVtx, [&p, &pFound, &numLeft](Triangle2* pT, int i) {
		// Both corners are compared at once: where the match lies is no
		// pattern a branch predictor could learn.
		Point2* pR(pT->getCorner(next3(i)));
		Point2* pL(pT->getCorner(prev3(i)));
		const bool bR((pR->x() == p.x()) & (pR->y() == p.y()));
		const bool bL((pL->x() == p.x()) & (pL->y() == p.y()));
		if(bR | bL) pFound = bR ? pR : pL;
		return pFound != NULL || --numLeft == 0;
	});
	return pFound;
}

// Half the vector from p to q and its length: halves, so that nothing
// overflows at any magnitude.
struct HalfVector
{
	HalfVector(const Point2& p, const Point2& q): x(q.x() * 0.5 - p.x() * 0.5), y(q.y() * 0.5 - p.y() * 0.5), len(length(x, y)) {}
	// The square root of the sum of squares where neither underflows nor
	// overflows (the same value, scaled, at every power-of-two scale).
	static double length(double x, double y)
	{
		const double m(std::max(std::fabs(x), std::fabs(y)));
		if(m > 0x1p-450 && m < 0x1p450) return std::sqrt(x * x + y * y);
		return std::hypot(x, y);
	}
	double x, y, len;
};

// The spacing of doubles at the larger coordinate of p and q, rounded up to
// a power of two.
double pieceResolution(const Point2& p, const Point2& q)
{
	return ulpScale(std::max(std::max(std::fabs(p.x()), std::fabs(p.y())), std::max(std::fabs(q.x()), std::fabs(q.y()))));
}

// More than ten halvings of a piece take a vertex out of its circle: t and
// relDist, the vertex's foot from the nearer end and its distance as shares
// of the piece's length.
bool takesManyHalvings(double t, double relDist)
{
	return t > 1024.0 * relDist * relDist;
}

// A vertex inside the circle of a piece only by its offset along the piece
// from an end, of at most one unit in the last place there: no double lies
// between that end and its foot. Halving takes it out of the circle once the
// piece is shorter than distance^2 / offset; where that needs more than
// four halvings, each new vertex meets the vertices of the constraints
// beside it the same way (constraints nearly along each other a few hundred
// units apart; a tiny-angle fan whose pieces a forced segment cuts off its
// apex, where every piece beside a new vertex takes its foot), and the
// halvings would go on along their whole length. t and relDist: the offset
// from that end and the distance as shares of the piece's length, and
// halfLen its half length.
bool isBesideEnd(double t, double relDist, double halfLen, const Point2& end)
{
	return t * (2.0 * halfLen) <= roundingTolerance(end) && t > 16.0 * relDist * relDist;
}

// Where a piece is split to take a vertex on no constraint out of its
// circle, as a share of its length from the end nearer the vertex's foot:
// t and relDist are that foot and the vertex's distance as shares of the
// length. Any point between
// t - relDist^2 / (1 - t) and t + relDist^2 / t leaves the vertex outside
// the circles of both new pieces. A foot nearer to an end than the vertex
// is to the piece would leave a piece shorter than that distance beside an
// end, and the other vertices around the piece to more splits; the point
// nearest the middle in the inner half of that range serves them as well.
double splitNearFreeVertex(double t, double relDist)
{
	if(t >= relDist && 1.0 - t >= relDist) return t;
	const double r2(relDist * relDist);
	return std::min(std::max(0.5, t - 0.5 * r2 / (1.0 - t)), t + 0.5 * r2 / t);
}

// The k for which base * 2^k is nearest to len by ratio, from the two
// numbers' exponents and mantissas apart: no ratio of the ends of the range
// overflows, and the same k comes at every power-of-two scale.
int nearestShell(double len, double base)
{
	int eLen(0), eBase(0);
	const double mLen(std::frexp(len, &eLen));
	const double mBase(std::frexp(base, &eBase));
	return int(std::lround(std::log2(mLen / mBase))) + (eLen - eBase);
}

// The index of the edge p->q in pT, -1 when pT has none.
int edgeIndex(const Triangle2* pT, const Point2* p, const Point2* q)
{
	for(int i = 0; i < 3; ++i)
	{
		if(pT->getCorner(next3(i)) == p && pT->getCorner(prev3(i)) == q) return i;
	}
	return -1;
}

} // namespace

ConstraintMgr::ConstraintMgr(Dt2* pDt2_):
	sAlive(store), pDt2(pDt2_), numSplits(0), bLogSplits(false), numCreatedIndexed(0), firstRunToIndex(0)
{
}

ConstraintMgr::~ConstraintMgr()
{
	for(ConstraintGraph2* pGraph: vGraphs) delete pGraph;
	vGraphs.clear();
}

ConstraintSegment2* ConstraintMgr::getConstraintSegment(Point2* p0, Point2* p1) const
{
	const std::pair<Point2*, Point2*> pr(ordered(p0, p1));
	return sAlive.find(pr.first, pr.second);
}

bool ConstraintMgr::hasSegmentThrough(const Point2& v, const GeomTest& geomTest) const
{
	bool bFound(false);
	sAlive.forEach([&v, &geomTest, &bFound](ConstraintSegment2* pSeg) {
		bFound = bFound || isStrictlyInsideSegment(geomTest, v, *pSeg->getSrc(), *pSeg->getTrg());
	});
	return bFound;
}

ConstraintSegment2* ConstraintMgr::makeSegment(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	return store.make(pLow, pHigh, cis);
}

ConstraintSegment2* ConstraintMgr::getOrCreateConstraintSegment(Point2* a, Point2* b, ConstraintInsertionStrategy cis)
{
	const std::pair<Point2*, Point2*> pr(ordered(a, b));
	return getOrCreateOrdered(pr.first, pr.second, cis);
}

ConstraintSegment2* ConstraintMgr::getOrCreateOrdered(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	if(numSplits != 0 && sAlive.find(pLow, pHigh) == NULL)
	{
		ConstraintSegment2* pSplit(findSplitCreated(pLow, pHigh));
		if(pSplit != NULL) return pSplit;
	}
	return getOrCreateAlive(pLow, pHigh, cis);
}

ConstraintSegment2* ConstraintMgr::getOrCreateAlive(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	return sAlive.findOrInsert(pLow, pHigh, [&]() {
		ConstraintSegment2* pSeg(makeSegment(pLow, pHigh, cis));
		noteCreated(store.numMade() - 1);
		return pSeg;
	});
}

void ConstraintMgr::noteCreated(size_t serial)
{
	if(!vCreatedRuns.empty() && vCreatedRuns.back().second == serial) ++vCreatedRuns.back().second;
	else vCreatedRuns.push_back(std::make_pair(serial, serial + 1));
}

ConstraintSegment2* ConstraintMgr::findSplitCreated(Point2* pLow, Point2* pHigh)
{
	// Indexed only once a pair is asked for again after splits: most
	// triangulations never need it.
	for(size_t r = firstRunToIndex; r < vCreatedRuns.size(); ++r)
	{
		for(size_t serial = std::max(vCreatedRuns[r].first, numCreatedIndexed); serial < vCreatedRuns[r].second; ++serial)
		{
			ConstraintSegment2* pSeg(store.atSerial(serial));
			mCreatedByPair.insert(std::make_pair(std::make_pair(pSeg->getSrc(), pSeg->getTrg()), pSeg));
		}
	}
	if(!vCreatedRuns.empty())
	{
		numCreatedIndexed = vCreatedRuns.back().second;
		firstRunToIndex = vCreatedRuns.size() - 1;
	}
	const std::unordered_map<std::pair<Point2*, Point2*>, ConstraintSegment2*, PairHash>::const_iterator it(mCreatedByPair.find(std::make_pair(pLow, pHigh)));
	if(it == mCreatedByPair.end() || it->second->isAlive()) return NULL;
	return it->second;
}

ConstraintSegment2* ConstraintMgr::getOrMakeChild(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	ConstraintSegment2* pSeg(getConstraintSegment(pLow, pHigh));
	if(pSeg != NULL) return pSeg;
	return makeSegment(pLow, pHigh, cis);
}

ConstraintGraph2* ConstraintMgr::createConstraintGraph(const std::pair<Point2*, Point2*>* pPairs, size_t numPairs, ConstraintInsertionStrategy cis)
{
	std::vector<ConstraintSegment2*> vSegs;
	makeSegments(pPairs, numPairs, cis, vSegs);
	return addGraph(vSegs, cis);
}

void ConstraintMgr::makeSegments(const std::pair<Point2*, Point2*>* pPairs, size_t numPairs, ConstraintInsertionStrategy cis, std::vector<ConstraintSegment2*>& vSegs, bool bLowFirst)
{
	vSegs.reserve(numPairs);
	// Room for all: from here on the table has slots to prefetch.
	sAlive.reserve(sAlive.size() + numPairs);
	// The table's lines of a pair a little ahead are asked for early, and
	// halfway there the segment in its first slot, which the probe reads
	// next. Pairs not in order are asked for both ways.
	const size_t AHEAD(8);
	const bool bPrefetch(sAlive.exceedsCache());
	for(size_t i = 0; i < numPairs; ++i)
	{
		if(bPrefetch && i + AHEAD < numPairs)
		{
			Point2* a(pPairs[i + AHEAD].first);
			Point2* b(pPairs[i + AHEAD].second);
			__builtin_prefetch(sAlive.slotAddress(a, b));
			if(!bLowFirst) __builtin_prefetch(sAlive.slotAddress(b, a));
			__builtin_prefetch(sAlive.vertexBitAddress(a));
			__builtin_prefetch(sAlive.vertexBitAddress(b));
		}
		if(bPrefetch && bLowFirst && i + AHEAD / 2 < numPairs)
		{
			const void* pSeg(sAlive.firstProbedSegment(pPairs[i + AHEAD / 2].first, pPairs[i + AHEAD / 2].second));
			if(pSeg != NULL) __builtin_prefetch(pSeg);
		}
		const std::pair<Point2*, Point2*>& pr(pPairs[i]);
		// A NULL vertex comes from an input point that could not be stored.
		if(pr.first == pr.second || pr.first == NULL || pr.second == NULL) continue;
		vSegs.push_back(bLowFirst ? getOrCreateOrdered(pr.first, pr.second, cis) : getOrCreateConstraintSegment(pr.first, pr.second, cis));
	}
}

ConstraintGraph2* ConstraintMgr::addGraph(std::vector<ConstraintSegment2*>& vSegs, ConstraintInsertionStrategy cis)
{
	ConstraintGraph2* pGraph(new ConstraintGraph2(pDt2, vSegs, cis));
	vGraphs.push_back(pGraph);
	return pGraph;
}

ConstraintGraph2* ConstraintMgr::createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis)
{
	// The vertex pairs go before the graph is built: on a large input they
	// would add to the peak of the graph's own tables.
	std::vector<ConstraintSegment2*> vSegs;
	{
		ScratchArray<std::pair<Point2*, Point2*>, 16> pairs(vSegments.size());
		findEndVertices(vSegments, pairs.data());
		makeSegments(pairs.data(), vSegments.size(), cis, vSegs, true);
	}
	return addGraph(vSegs, cis);
}

void ConstraintMgr::findEndVertices(const std::vector<Segment2>& vSegments, std::pair<Point2*, Point2*>* pairs)
{
	// End points are mostly vertices already: then no batch is needed. A
	// chain repeats each end point in the next segment, and the next end
	// point lies mostly near the last: the search by key starts where the
	// last one ended.
	size_t numPairs(0);
	Point2* pLast(NULL);
	size_t finger(0);
	// On a mesh that stays in cache, the target of a segment along a mesh
	// edge, the common case, is found among its source's neighbours for less
	// than the key search costs. On a large mesh the walk misses the cache
	// at every triangle.
	const bool bGuess(pDt2->numberOfVertexRecords() <= 4096);
	auto vertexAt = [this, &pLast, &finger, bGuess](const Point2& p, Point2* pNear) -> Point2* {
		if(pLast != NULL && ((pLast->x() == p.x()) & (pLast->y() == p.y()))) return pLast;
		if(bGuess && pNear != NULL)
		{
			Point2* pNeighbour(neighbourAt(pNear, p));
			if(pNeighbour != NULL) return pLast = pNeighbour;
		}
		return pLast = pDt2->getVertexNear(p, finger);
	};
	for(const Segment2& seg: vSegments)
	{
		Point2* a(vertexAt(seg.getSrc(), NULL));
		Point2* b(a != NULL ? vertexAt(seg.getTrg(), a) : NULL);
		if(b == NULL) break;
		// The input's coordinates are in cache, the vertices' may not be.
		pairs[numPairs++] = seg.getTrg() < seg.getSrc() ? std::make_pair(b, a) : std::make_pair(a, b);
	}
	if(numPairs == vSegments.size()) return;

	std::vector<Point2> vPoints;
	vPoints.reserve(2 * vSegments.size());
	for(const Segment2& seg: vSegments)
	{
		vPoints.push_back(seg.getSrc());
		vPoints.push_back(seg.getTrg());
	}
	// Stable: of points with equal coordinates the first given keeps its
	// custom index.
	std::stable_sort(vPoints.begin(), vPoints.end());
	vPoints.erase(std::unique(vPoints.begin(), vPoints.end()), vPoints.end());
	// Only the points that are no vertex yet go to the bulk insertion: end
	// points are mostly vertices already, and an insertion of a point that
	// is one gives that vertex back anyway.
	std::vector<Point2*> vHandles(vPoints.size(), NULL);
	std::vector<Point2> vMissing;
	for(size_t i = 0; i < vPoints.size(); ++i)
	{
		vHandles[i] = pDt2->getVertexAt(vPoints[i]);
		if(vHandles[i] == NULL) vMissing.push_back(vPoints[i]);
	}
	if(!vMissing.empty())
	{
		// The insertion hands out the new vertices (NULL for a point it
		// refused), in the order of vMissing. It flips no constraint edge
		// that is in the mesh already: the mesh stays constrained Delaunay
		// until the new segments are applied.
		std::vector<Point2*> vNew;
		pDt2->insertKeepingConstraints(vMissing, &vNew);
		size_t k(0);
		for(size_t i = 0; i < vPoints.size(); ++i)
		{
			if(vHandles[i] == NULL) vHandles[i] = vNew[k++];
		}
	}

	auto handleOf = [&](const Point2& p) -> Point2* {
		std::vector<Point2>::const_iterator it(std::lower_bound(vPoints.begin(), vPoints.end(), p));
		return (it != vPoints.end() && *it == p) ? vHandles[size_t(it - vPoints.begin())] : NULL;
	};
	for(size_t i = 0; i < vSegments.size(); ++i)
	{
		const Point2& p(vSegments[i].getSrc());
		const Point2& q(vSegments[i].getTrg());
		pairs[i] = q < p ? std::make_pair(handleOf(q), handleOf(p)) : std::make_pair(handleOf(p), handleOf(q));
	}
}

ConstraintGraph2* ConstraintMgr::createDirected(std::vector<std::pair<Point2*, Point2*> >& vPairs, ConstraintInsertionStrategy cis, const char* where, bool bMeshEdges)
{
	std::map<std::pair<Point2*, Point2*>, bool> mDirection;
	std::vector<ConstraintSegment2*> vSegs;
	vSegs.reserve(vPairs.size());
	std::vector<bool> vReversed;
	vReversed.reserve(vPairs.size());
	for(const std::pair<Point2*, Point2*>& pr: vPairs)
	{
		Point2* a(pr.first);
		Point2* b(pr.second);
		if(a == NULL || b == NULL) continue;
		if(a == b)
		{
			printWarning(where, "Identical source and endpoint, a constraint segment has been skipped.");
			continue;
		}
		std::pair<Point2*, Point2*> key(ordered(a, b));
		// The first occurrence of a vertex pair gives the direction.
		mDirection.insert(std::make_pair(key, key.first == b));
		vSegs.push_back(bMeshEdges ? getOrCreateAlive(key.first, key.second, cis) : getOrCreateOrdered(key.first, key.second, cis));
		vReversed.push_back(key.first == b);
	}
	ConstraintGraph2* pGraph(new ConstraintGraph2(pDt2, vSegs, mDirection, cis));
	// A pair given twice keeps the first direction; the later passes too.
	pGraph->setPassDirections(vReversed);
	vGraphs.push_back(pGraph);
	return pGraph;
}

ConstraintGraph2* ConstraintMgr::createConstraint_oriented(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis)
{
	if(vSegments.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vSegments.size());
	for(const Segment2& seg: vSegments)
	{
		Point2* a(pDt2->insertKeepingConstraints(seg.getSrc()));
		Point2* b(pDt2->insertKeepingConstraints(seg.getTrg()));
		vPairs.push_back(std::make_pair(a, b));
	}
	// "ConstraingMgr" is spelled so on purpose: callers and stored logs match
	// these message texts as they stand.
	return createDirected(vPairs, cis, "ConstraingMgr::createConstraint_oriented(vSegments,...)", false);
}

ConstraintGraph2* ConstraintMgr::createConstraint(std::vector<TriangleEdge>& vEdges, ConstraintInsertionStrategy /*cis*/)
{
	if(vEdges.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vEdges.size());
	for(const TriangleEdge& e: vEdges) vPairs.push_back(std::make_pair(e.getSrc(), e.getTrg()));
	// Mesh edges are edges already: forcing them never changes the mesh.
	// Each pair is the edge itself: a segment once given on it and split
	// since through a vertex beside it would run around the sliver between.
	// (The message keeps its "ConstraingMgr" spelling, as above.)
	return createDirected(vPairs, CIS_IGNORE_DELAUNAY, "ConstraingMgr::createConstraint()", true);
}

ConstraintGraph2* ConstraintMgr::createBorderConstraint(std::vector<TriangleEdge*>& vEdges)
{
	if(vEdges.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vEdges.size());
	for(const TriangleEdge* pE: vEdges) vPairs.push_back(std::make_pair(pE->getSrc(), pE->getTrg()));
	return createConstraintGraph(vPairs.data(), vPairs.size(), CIS_IGNORE_DELAUNAY);
}

void ConstraintMgr::getAliveSegments(std::vector<ConstraintSegment2*>& vOut) const
{
	getAliveSegmentsUnordered(vOut);
	sortSegments(vOut);
}

void ConstraintMgr::sortSegments(std::vector<ConstraintSegment2*>& vSegs)
{
	// By source, then target coordinates, compared on copies: the sort then
	// reads one array instead of following two pointers per comparison.
	// Few segments are sorted on the stack: a short list is the common case
	// of a small edit, where an allocation would cost more than the sort.
	struct Keyed
	{
		double x0, y0, x1, y1;
		ConstraintSegment2* pSeg;
	};
	const size_t n(vSegs.size());
	if(n < 2) return;
	ScratchArray<Keyed, 32> keyed(n);
	Keyed* pKeyed(keyed.data());
	for(size_t i = 0; i < n; ++i)
	{
		const Point2& a(*vSegs[i]->getSrc());
		const Point2& b(*vSegs[i]->getTrg());
		pKeyed[i] = Keyed{a.x(), a.y(), b.x(), b.y(), vSegs[i]};
	}
	// Alive segments join distinct vertex pairs, and distinct vertices have
	// distinct coordinates: no two keys are equal, the order is unique.
	std::sort(pKeyed, pKeyed + n, [](const Keyed& a, const Keyed& b) {
		if(a.x0 != b.x0) return a.x0 < b.x0;
		if(a.y0 != b.y0) return a.y0 < b.y0;
		if(a.x1 != b.x1) return a.x1 < b.x1;
		return a.y1 < b.y1;
	});
	for(size_t i = 0; i < n; ++i) vSegs[i] = pKeyed[i].pSeg;
}

void ConstraintMgr::reserveSplitScratch()
{
	const size_t n(16);
	vRecentlySplit.reserve(n);
	vSplitLog.reserve(n);
	vSplitVertexScratch.reserve(n);
	vTriangleScratch.reserve(2 * n);
	vSplitScratch.reserve(n);
	vTreeScratch.reserve(n);
}

void ConstraintMgr::registerSplit(ConstraintSegment2* pParent, ConstraintSegment2* pC0, ConstraintSegment2* pC1)
{
	if(vRecentlySplit.capacity() == 0) reserveSplitScratch();
	// Erase by identity: the set finds the parent by its vertex pair, which
	// an unrelated segment could carry. A dead segment stays reachable
	// through its graphs and its split tree.
	sAlive.erase(pParent);
	sAlive.insert(pC0);
	sAlive.insert(pC1);
	// Reported once per owner graph: recorded once.
	if(vRecentlySplit.empty() || vRecentlySplit.back() != pParent)
	{
		vRecentlySplit.push_back(pParent);
		if(bLogSplits) vSplitLog.push_back(pParent);
	}
	++numSplits;
}

void ConstraintMgr::legalizeFormerConstraintEdges(const std::vector<const ConstraintSegment2*>& vNoEdgeWhenSplit)
{
	// A split can leave the parent's edge in the mesh (a crossing that
	// rounds onto a vertex off the segment, a vertex met beside it): no
	// constraint any more, it must be as Delaunay as the constraints allow.
	std::vector<ConstraintSegment2*>& vSplit(vSplitScratch);
	vSplit.clear();
	vSplit.swap(vRecentlySplit);
	std::vector<Triangle2*>& vT(vTriangleScratch);
	vT.clear();
	std::vector<Point2*>& vSplitVertices(vSplitVertexScratch);
	vSplitVertices.clear();
	for(ConstraintSegment2* pSeg: vSplit)
	{
		Point2* p(pSeg->getSrc());
		Point2* q(pSeg->getTrg());
		Point2* pSplit(SplitOf(pSeg).pVertex);
		if(pSplit != NULL) vSplitVertices.push_back(pSplit);
		if(std::binary_search(vNoEdgeWhenSplit.begin(), vNoEdgeWhenSplit.end(), pSeg, std::less<const ConstraintSegment2*>())) continue;
		// A vertex strictly inside p-q leaves no room for that edge.
		if(pSplit != NULL && isStrictlyInsideSegment(*pDt2->getGeomTest(), *pSplit, *p, *q)) continue;
		if(getConstraintSegment(p, q) != NULL) continue;
		// Mostly a piece through the split vertex took the edge away.
		if(pSplit != NULL && crossedAtVertex(*pDt2->getGeomTest(), pSplit, *p, *q)) continue;
		Triangle2* pT(edgeTriangle(p, q));
		if(pT == NULL) continue;
		vT.push_back(pT);
	}
	// The fan of each split vertex: its edges changed their constraint
	// status (a crossing splits two segments at one vertex). Once per
	// vertex and apply: later splits there only make edges at it
	// constraints, which no flip needs, and overlapping constraints split
	// at one vertex of many edges again and again.
	std::sort(vSplitVertices.begin(), vSplitVertices.end(), vertexLess);
	vSplitVertices.erase(std::unique(vSplitVertices.begin(), vSplitVertices.end()), vSplitVertices.end());
	for(Point2* pSplit: vSplitVertices)
	{
		if(bLogSplits && !sFanLegalized.insert(pSplit)) continue;
		pDt2->getIncidentTriangles(pSplit, vT);
	}
	if(!vT.empty()) pDt2->legalizeConstraintEdges(vT);
}

bool ConstraintMgr::isMeshEdge(const ConstraintSegment2* pSeg)
{
	return edgeTriangle(pSeg->getSrc(), pSeg->getTrg()) != NULL;
}

void ConstraintMgr::getSplitTree(const ConstraintSegment2* pSeg, std::vector<const ConstraintSegment2*>& vOut)
{
	vOut.clear();
	if(pSeg->isAlive()) return;
	std::vector<const ConstraintSegment2*>& vTodo(vTreeScratch);
	vTodo.assign(1, pSeg);
	while(!vTodo.empty())
	{
		const ConstraintSegment2* pNode(vTodo.back());
		vTodo.pop_back();
		if(pNode->isAlive()) continue;
		vOut.push_back(pNode);
		const SplitOf split(pNode);
		vTodo.push_back(split.pC0);
		vTodo.push_back(split.pC1);
	}
	std::sort(vOut.begin(), vOut.end(), std::less<const ConstraintSegment2*>());
}

void ConstraintMgr::requeueAfterSplits(const std::vector<const ConstraintSegment2*>& vOwnTree, std::vector<ConstraintSegment2*>& vStack, std::vector<Point2*>& vCrossings)
{
	std::vector<ConstraintSegment2*> vSplit;
	vSplit.swap(vSplitLog);
	// Another segment split on the way (a crossing): its pieces may be no
	// edges (a crossing that rounds out of the crossed edge's triangles
	// splits that segment at a vertex beside its edge). The pieces of the
	// caller's own segment are its next ones. A split vertex flips no
	// constraint edge away (flips keep them), so nothing else needs
	// looking for.
	for(ConstraintSegment2* pParent: vSplit)
	{
		if(std::binary_search(vOwnTree.begin(), vOwnTree.end(), pParent, std::less<const ConstraintSegment2*>())) continue;
		const SplitOf split(pParent);
		if(split.pC1->isAlive()) vStack.push_back(split.pC1);
		if(split.pC0->isAlive()) vStack.push_back(split.pC0);
		if(split.pVertex != NULL) vCrossings.push_back(split.pVertex);
	}
	vSplit.clear();
	if(vSplitLog.empty()) vSplitLog.swap(vSplit);
}

uint64_t ConstraintMgr::collectPiecesOffMesh(std::vector<ConstraintSegment2*>& vOut, bool bWithUnknownStrategy) const
{
	// The pieces in the order made keep the fan walks in cache; the source
	// vertex of a piece a little ahead, and then its first triangle, are
	// asked for early, since each walk starts with those two reads.
	getAliveSegmentsUnordered(vOut);
	uint64_t numForcedEdges(0);
	size_t numKept(0);
	const size_t n(vOut.size()), AHEAD(8);
	for(size_t k = 0; k < n; ++k)
	{
		if(k + 2 * AHEAD < n) __builtin_prefetch(vOut[k + 2 * AHEAD]->getSrc());
		if(k + AHEAD < n) __builtin_prefetch(vOut[k + AHEAD]->getSrc()->getIncidentTriangle());
		ConstraintSegment2* pSeg(vOut[k]);
		const ConstraintInsertionStrategy cis(pSeg->getInsertionStrategy());
		if(cis != CIS_KEEP_DELAUNAY && cis != CIS_IGNORE_DELAUNAY)
		{
			if(bWithUnknownStrategy) vOut[numKept++] = pSeg;
			continue;
		}
		if(isMeshEdge(pSeg))
		{
			if(cis == CIS_IGNORE_DELAUNAY) ++numForcedEdges;
			continue;
		}
		vOut[numKept++] = pSeg;
	}
	vOut.resize(numKept);
	sortSegments(vOut);
	return numForcedEdges;
}

// The state of one apply: its work, the pieces it took, and its progress.
struct ConstraintMgr::ApplyRun
{
	ApplyRun(Publisher* pPublisher_, const ApplyProgress& progress_, bool bMeshAsCollected_): pPublisher(pPublisher_), progress(progress_), bMeshAsCollected(bMeshAsCollected_) {}
	Publisher* pPublisher;
	ApplyProgress progress;
	// The pieces of the next pass; the stack of the current one; the pieces
	// it left, which stayed no edge.
	std::vector<ConstraintSegment2*> vWork, vStack, vLeft;
	// The keep-Delaunay pieces taken, which may be no Delaunay edges.
	std::vector<ConstraintSegment2*> vConform;
	// The vertices at which insertions split other segments: a new one
	// lies inside a constraint edge, where no flip moved the constraint
	// edges around it that it may have made no Delaunay edges.
	std::vector<Point2*> vCrossings;
	// The dead segments of the split tree of the piece just inserted.
	std::vector<const ConstraintSegment2*> vOwnTree;
	// The dead segments whose children this pass put on the stack.
	PointerSet<const ConstraintSegment2> sOpened;
	// Until the first insertion the mesh is the one in which the work list
	// was found to be no edges, unless the legalisation before the passes
	// flips something.
	bool bMeshAsCollected;
};

void ConstraintMgr::startSplitLog()
{
	vSplitLog.clear();
	sFanLegalized.clear();
	bLogSplits = true;
}

void ConstraintMgr::endSplitLog()
{
	bLogSplits = false;
	vSplitLog.clear();
	sFanLegalized = PointerSet<const Point2>();
}

void ConstraintMgr::apply()
{
	// The first work list: the pieces that are no mesh edges, in segment
	// order. Taking a piece that is an edge changes nothing (forcing it
	// counts as a change, below), and an edge that a later insertion breaks
	// comes back through the split log, so leaving the edges out of the
	// list changes nothing but the cost of sorting them.
	std::vector<ConstraintSegment2*> vWork;
	const size_t numAlive(sAlive.size());
	const uint64_t numForcedEdges(collectPiecesOffMesh(vWork, true));
	Publisher* pPublisher(pDt2->getPublisher());
	pPublisher->start("apply", numAlive);
	pPublisher->step(numAlive - vWork.size());
	const bool bMeshAsCollected(!hasUnlegalizedSplits());
	// Splits made since the last apply (by refinement or by the caller).
	legalizeFormerConstraintEdges(std::vector<const ConstraintSegment2*>());
	startSplitLog();

	// Insertion attempts are bounded by a budget far above what any input
	// needs. Conforming insertion of constraints that meet at tiny angles or
	// cross splits without end in exact terms, and at the resolution of
	// doubles (subnormal coordinates, say) two forced pieces can flip each
	// other out of the mesh in turn. The fixed part stays small: near a tiny
	// angle every new vertex costs a walk through the slivers of the wedge,
	// so the work grows with the square of the splits.
	const uint64_t maxAttempts(64 * (uint64_t(pDt2->numberOfPoints()) + numAlive) + 4096);
	ApplyRun run(pPublisher, ApplyProgress(maxAttempts, numForcedEdges, numSplits), bMeshAsCollected);
	run.vWork.swap(vWork);
	do
	{
		run.progress.startPass(numSplits);
		insertionPass(run);
		run.vWork.swap(run.vLeft);
	} while(run.progress.anotherPass(run.vWork, numSplits, [this](std::vector<ConstraintSegment2*>& vOut) { collectPiecesOffMesh(vOut, false); }));
	endSplitLog();
	if(run.progress.isOverBudget() || !conformKeepDelaunayPieces(run.vConform, run.vCrossings)) printWarning("ConstraintMgr::apply()", "insufficient numeric accuracy, need to skip last insertions");
	pPublisher->finish();
}

void ConstraintMgr::insertionPass(ApplyRun& run)
{
	// A pass takes every piece of its work list and, when a piece is split,
	// its children at once (depth first, explicit stack), so that a long run
	// of collinear vertices costs one pass. The children of other segments
	// it split (a crossing) go on the stack as well. A piece that stays no
	// edge is tried again in the next pass when anything changed meanwhile
	// (a split or a new edge; every new vertex comes with a split). Once
	// nothing is left, every alive piece is checked once more as a
	// safeguard.
	// The work list becomes the stack, its first piece on top.
	std::reverse(run.vWork.begin(), run.vWork.end());
	run.vStack.swap(run.vWork);
	run.vWork.clear();
	run.vLeft.clear();
	run.sOpened.clear();
	while(!run.vStack.empty())
	{
		ConstraintSegment2* pSeg(run.vStack.back());
		run.vStack.pop_back();
		run.pPublisher->step(1);
		if(!pSeg->isAlive())
		{
			// Split meanwhile by the insertion of another piece. A tree
			// reached again in this pass (overlapping constraints share
			// pieces) was opened already: its pieces are on the stack or
			// taken, and later splits of them come back through the split
			// log. Opening it again would cost a walk per constraint
			// sharing it.
			if(run.sOpened.insert(pSeg)) pushChildren(pSeg, run.vStack);
			continue;
		}
		switch(pSeg->getInsertionStrategy())
		{
			case CIS_KEEP_DELAUNAY:
				// A keep-Delaunay piece enters like a forced one; its splits
				// into Delaunay edges follow once every piece is an edge.
				run.vConform.push_back(pSeg);
				insertPiece(pSeg, &Dt2::insertConstraintSegmentKeepDelaunay, run);
				break;
			case CIS_IGNORE_DELAUNAY:
				insertPiece(pSeg, &Dt2::insertConstraintSegmentIgnoreDelaunay, run);
				break;
			default:
				printError("ConstraintMgr::apply()", "Unknown CIS");
				break;
		}
	}
}

void ConstraintMgr::insertPiece(ConstraintSegment2* pSeg, void (Dt2::*insert)(ConstraintSegment2*), ApplyRun& run)
{
	if(!run.bMeshAsCollected && isMeshEdge(pSeg))
	{
		// Forcing an edge changes nothing; it counts as a forced
		// piece that ended as an edge.
		run.progress.countEdge();
		return;
	}
	if(!run.progress.takeAttempt())
	{
		run.vLeft.push_back(pSeg);
		return;
	}
	run.bMeshAsCollected = false;
	(pDt2->*insert)(pSeg);
	// The forced insertion splits its own pieces only where they
	// are no mesh edges.
	getSplitTree(pSeg, run.vOwnTree);
	requeueAfterSplits(run.vOwnTree, run.vStack, run.vCrossings);
	if(!vRecentlySplit.empty()) legalizeFormerConstraintEdges(run.vOwnTree);
	if(pSeg->isAlive())
	{
		// An alive piece went in by one forced insertion, which
		// tells whether it made the edge; nothing since flips it.
		if(pDt2->madeForcedEdge() || isMeshEdge(pSeg)) run.progress.countEdge();
		else run.vLeft.push_back(pSeg);
		return;
	}
	if(run.pPublisher->hasSubscribers()) run.pPublisher->addToTotal(2);
	pushChildren(pSeg, run.vStack);
}

bool ConstraintMgr::ConformRun::isSteiner(const Point2* pVtx) const
{
	return sSteiner.find(pVtx) != sSteiner.end();
}

double ConstraintMgr::shellBase(ConformRun& run, Point2* pApex, Point2* pOther) const
{
	// Pieces at pApex within 60 degrees of the one to pOther form its
	// cluster; the shortest of them sets the radii of the shells about
	// pApex (half lengths here), once for all of its pieces. NaN: no
	// cluster, the piece can be halved.
	if(run.sNoCluster.count(pApex) != 0) return std::numeric_limits<double>::quiet_NaN();
	std::unordered_map<const Point2*, double>::const_iterator it(run.mBase.find(pApex));
	const HalfVector d(*pApex, *pOther);
	// Whether any two pieces at pApex lie within 60 degrees, once for each
	// apex: most have no cluster at all.
	if(it == run.mBase.end())
	{
		std::vector<Point2*>& vEnds(run.vEnds);
		vEnds.clear();
		visitFan(pApex, [&](Triangle2* pT, int i) {
			for(Point2* pW: {pT->getCorner(next3(i)), pT->getCorner(prev3(i))})
			{
				if(hasConstraintSegment(pApex, pW)) vEnds.push_back(pW);
			}
			return false;
		});
		std::sort(vEnds.begin(), vEnds.end());
		vEnds.erase(std::unique(vEnds.begin(), vEnds.end()), vEnds.end());
		bool bAnyPair(false);
		for(size_t a = 0; a < vEnds.size() && !bAnyPair; ++a)
		{
			const HalfVector u(*pApex, *vEnds[a]);
			for(size_t b = a + 1; b < vEnds.size() && !bAnyPair; ++b)
			{
				const HalfVector w(*pApex, *vEnds[b]);
				bAnyPair = (u.x / u.len) * (w.x / w.len) + (u.y / u.len) * (w.y / w.len) > 0.5;
			}
		}
		if(!bAnyPair)
		{
			run.sNoCluster.insert(pApex);
			return std::numeric_limits<double>::quiet_NaN();
		}
	}
	bool bCluster(false);
	double shortest(d.len);
	visitFan(pApex, [&](Triangle2* pT, int i) {
		// Both other corners: a hull vertex's last neighbour is no first
		// corner of any triangle.
		for(Point2* pW: {pT->getCorner(next3(i)), pT->getCorner(prev3(i))})
		{
			if(pW == pOther || !hasConstraintSegment(pApex, pW)) continue;
			const HalfVector w(*pApex, *pW);
			// cos > 1/2, of the unit vectors.
			if((d.x / d.len) * (w.x / w.len) + (d.y / d.len) * (w.y / w.len) > 0.5)
			{
				bCluster = true;
				shortest = std::min(shortest, w.len);
			}
		}
		return false;
	});
	if(!bCluster) return std::numeric_limits<double>::quiet_NaN();
	if(it != run.mBase.end()) return it->second;
	run.mBase.insert(std::make_pair(pApex, shortest));
	return shortest;
}

bool ConstraintMgr::hasConstraintEdgeAt(Point2* pVtx) const
{
	if(!sAlive.mayHaveVertex(pVtx)) return false;
	bool bFound(false);
	visitFan(pVtx, [this, pVtx, &bFound](Triangle2* pT, int i) {
		// Both other corners: a hull vertex's last neighbour is no first
		// corner of any triangle.
		bFound = hasConstraintSegment(pVtx, pT->getCorner(next3(i))) || hasConstraintSegment(pVtx, pT->getCorner(prev3(i)));
		return bFound;
	});
	return bFound;
}

bool ConstraintMgr::inCluster(ConformRun& run, Point2* p, Point2* q) const
{
	return (!run.isSteiner(p) && !std::isnan(shellBase(run, p, q))) || (!run.isSteiner(q) && !std::isnan(shellBase(run, q, p)));
}

Point2 ConstraintMgr::conformSplitPoint(ConformRun& run, Point2* p, Point2* q, Point2* pV0, Point2* pV1, bool& bBesideEnd) const
{
	// A vertex of the two triangles close to the piece and inside its
	// diametral circle (mostly the end or a piece vertex of a constraint at
	// a small angle): the piece is split at its foot, or for a vertex on no
	// constraint near it (splitNearFreeVertex). Neither new piece has it
	// inside its circle then; and the foot of a vertex of a constraint at
	// a small angle lies on the circle of that constraint's piece, which the
	// margin below leaves out, so that the two do not shrink each other's
	// pieces in turn. A piece of a small-angle cluster takes only the feet
	// of vertices where an input constraint ends or bends: the vertices this
	// run made lie on shells already, and a vertex on no constraint is
	// passed by the shells as well; the feet of either would start a new
	// set of radii beside every shell of the cluster.
	const HalfVector d(*p, *q);
	const double ux(d.x / d.len), uy(d.y / d.len);
	Point2* pFootOf(NULL);
	// The deepest one's foot as a share of the length from the nearer end.
	double bestDepth(0.0), bestT(0.0), bestRelDist(0.0);
	bool bBestNearP(true);
	// The vertices inside the circle.
	const Point2* aInside[2] = {NULL, NULL};
	bBesideEnd = false;
	for(Point2* pV: {pV0, pV1})
	{
		const HalfVector w(*p, *pV);
		const HalfVector wq(*q, *pV);
		// Along the unit direction: products of two coordinates near the
		// top of the range would overflow. The shares from both ends: near
		// one end, one less the other would round to 0 or 1.
		const double tp((w.x * ux + w.y * uy) / d.len);
		const double tq(-(wq.x * ux + wq.y * uy) / d.len);
		const double dist(std::fabs(w.x * uy - w.y * ux));
		const double relDist(dist / d.len);
		// How deep inside the circle, as a share of its radius squared.
		const double depth(tp * tq - relDist * relDist);
		if(!(tp > 0.0 && tq > 0.0) || !(depth > 0.0)) continue;
		aInside[pV == pV0 ? 0 : 1] = pV;
		const bool bNearP(tp <= tq);
		const double t(bNearP ? tp : tq);
		if(isBesideEnd(t, relDist, d.len, bNearP ? *p : *q)) bBesideEnd = true;
		// Inside by a share of the circle's height at the foot: near an end
		// that height is small, and a vertex there may still lie deep in;
		// but not where the foot lies within a million units of rounding of
		// that end, where rounding decides on which side vertices lie.
		const bool bDeep(depth > 0x1p-20 || (depth > 0x1p-20 * tp * tq && t * (2.0 * d.len) > 0x1p20 * roundingTolerance(bNearP ? *p : *q)));
		// A vertex this run made (a foot or a split point on a constraint
		// beside this one) inside only near an end, as rounding left it
		// there: the halvings make vertices deep in the circles of those
		// constraints' pieces, whose feet lie beside them by rounding in
		// turn, and so on along all of them.
		if(!bDeep && run.isSteiner(pV) && takesManyHalvings(t, relDist)) bBesideEnd = true;
		if(!(dist < 0.125 * d.len) || !bDeep) continue;
		if((run.isSteiner(pV) || !hasConstraintEdgeAt(pV)) && inCluster(run, p, q)) continue;
		if(pFootOf == NULL || depth > bestDepth)
		{
			pFootOf = pV;
			bestDepth = depth;
			bestT = t;
			bestRelDist = relDist;
			bBestNearP = bNearP;
		}
	}
	if(pFootOf != NULL)
	{
		// The foot of a vertex on a constraint stays: beside it, the new
		// vertex could lie in the circle of that constraint's piece.
		const double at(hasConstraintEdgeAt(pFootOf) ? bestT : splitNearFreeVertex(bestT, bestRelDist));
		const Point2& end(bBestNearP ? *p : *q);
		const double sign(bBestNearP ? 2.0 : -2.0);
		const Point2 foot(end.x() + d.x * (sign * at), end.y() + d.y * (sign * at));
		if(!(foot == *p) && !(foot == *q))
		{
			bBesideEnd = false;
			return foot;
		}
	}

	// A piece at an input vertex where constraints meet at a small angle is
	// split on a shell about that vertex: the pieces of the cluster then
	// end at equal distances from it and stop encroaching on each other.
	// Other pieces are halved.
	const double baseP(run.isSteiner(p) ? std::numeric_limits<double>::quiet_NaN() : shellBase(run, p, q));
	const double baseQ(run.isSteiner(q) ? std::numeric_limits<double>::quiet_NaN() : shellBase(run, q, p));
	const Point2 mid(p->x() * 0.5 + q->x() * 0.5, p->y() * 0.5 + q->y() * 0.5);
	if(std::isnan(baseP) == std::isnan(baseQ)) return mid;
	const Point2& a(std::isnan(baseQ) ? *p : *q);
	const Point2& f(std::isnan(baseQ) ? *q : *p);
	const double base(std::isnan(baseQ) ? baseP : baseQ);
	const HalfVector af(a, f);
	// A shell split brings the pieces of the cluster in line. The radius
	// base * 2^k nearest to the vertex in the piece's circle that is nearest
	// to the apex (by ratio): there the piece stops holding it, however many
	// shells lie between it and the piece's middle (between a tiny piece and
	// a huge one, hundreds of decades of them). Where it would leave a piece
	// beyond three quarters of this one, or one too short to split again,
	// the radius nearest to half the piece.
	double nearest(std::numeric_limits<double>::infinity());
	for(const Point2* pV: aInside)
	{
		if(pV != NULL) nearest = std::min(nearest, HalfVector(a, *pV).len);
	}
	if(nearest < af.len)
	{
		const double t(std::ldexp(base, nearestShell(nearest, base)) / af.len);
		const Point2 at(a.x() + af.x * (2.0 * t), a.y() + af.y * (2.0 * t));
		const double u(pieceResolution(a, at));
		if(t < 0.75 && (10.0 * u <= std::fabs(at.x() - a.x()) || 10.0 * u <= std::fabs(at.y() - a.y())))
		{
			bBesideEnd = false;
			return at;
		}
	}
	const double t(std::ldexp(base, nearestShell(af.len, 2.0 * base)) / af.len);
	if(!(t > 0.25 && t < 0.75)) return mid;
	bBesideEnd = false;
	return Point2(a.x() + af.x * (2.0 * t), a.y() + af.y * (2.0 * t));
}

void ConstraintMgr::requeueAround(Point2* pVtx, bool bWithSpokes, std::vector<ConstraintSegment2*>& vQueue) const
{
	auto push = [this, &vQueue](Point2* pA, Point2* pB) {
		ConstraintSegment2* pSeg(getConstraintSegment(pA, pB));
		if(pSeg != NULL && pSeg->getInsertionStrategy() == CIS_KEEP_DELAUNAY) vQueue.push_back(pSeg);
	};
	visitFan(pVtx, [&](Triangle2* pT, int i) {
		Point2* pR(pT->getCorner(next3(i)));
		Point2* pL(pT->getCorner(prev3(i)));
		push(pR, pL);
		if(bWithSpokes)
		{
			push(pVtx, pR);
			// The spoke to the last corner of a hull vertex's fan.
			if(pT->getOppositeTriangle(next3(i)) == NULL) push(pVtx, pL);
		}
		return false;
	});
}

bool ConstraintMgr::conformKeepDelaunayPieces(std::vector<ConstraintSegment2*>& vTaken, const std::vector<Point2*>& vCrossings)
{
	// Every keep-Delaunay piece is a mesh edge here, entered like a forced
	// one. A piece that is not locally Delaunay is split inside its two
	// triangles, and the pieces around the new vertex are looked at again;
	// once none is left the mesh is Delaunay. The splits end by
	// construction (shells about small angles); a split that doubles cannot
	// place gives that piece up, and the bound below is a last guard.
	// The pieces taken by this apply, in the order taken, or their alive
	// leaves: pieces that were edges before are left as they are
	// (refinement keeps its own vertices on them). A piece listed twice is
	// found Delaunay the second time.
	if(vTaken.empty() && vCrossings.empty()) return true;
	std::vector<ConstraintSegment2*> vQueue;
	vQueue.reserve(vTaken.size());
	for(ConstraintSegment2* pSeg: vTaken) appendPieces(pSeg, vQueue);
	for(Point2* pCrossing: vCrossings) requeueAround(pCrossing, true, vQueue);
	const GeomTest& geomTest(*pDt2->getGeomTest());
	const uint64_t maxSplits(4096 * (uint64_t(pDt2->numberOfPoints()) + vQueue.size()) + 65536);
	uint64_t numConformSplits(0), numGivenUp(0), numThroughNear(0);
	ConformRun run;
	std::vector<Triangle2*> vPair;
	const bool bLogSplitsBefore(bLogSplits);
	bLogSplits = false;
	bool bWithinBound(true);
	for(size_t head = 0; head < vQueue.size(); ++head)
	{
		ConstraintSegment2* pSeg(vQueue[head]);
		if(!pSeg->isAlive() || pSeg->getInsertionStrategy() != CIS_KEEP_DELAUNAY) continue;
		Point2* p(pSeg->getSrc());
		Point2* q(pSeg->getTrg());
		Triangle2* pT(edgeTriangle(p, q));
		if(pT == NULL) continue;
		int i(edgeIndex(pT, p, q));
		if(i < 0)
		{
			// The edge runs q->p in the only triangle: a hull edge.
			continue;
		}
		Triangle2* pN(pT->getOppositeTriangle(i));
		if(pN == NULL) continue; // a hull edge is Delaunay
		Point2* pB(pN->getCorner(pN->getIntraTriangleIndex(pT)));
		if(!geomfilter::isInCircle(geomTest, pT, pB)) continue;
		if(++numConformSplits > maxSplits)
		{
			bWithinBound = false;
			break;
		}
		// The resolution of the piece: the spacing of doubles at its own
		// coordinates, whatever else the mesh holds (a far vertex must not
		// coarsen it, a scaled input scales it). Doubles leave no room for
		// a vertex between p and q below ten of it.
		const double u(pieceResolution(*p, *q));
		const bool bSplittable(10.0 * u <= std::fabs(p->x() - q->x()) || 10.0 * u <= std::fabs(p->y() - q->y()));
		// A vertex of the two triangles within the resolution of the
		// piece: a new vertex could land no nearer to it, and the two would
		// shrink each other's pieces down to the resolution. The piece is
		// split at that vertex; its former edge is then no constraint. A
		// piece too short for a new vertex has one such vertex inside its
		// circle whenever it is no Delaunay edge; running through it, said
		// once for the whole run, is all doubles allow. A vertex closer to an
		// end than the resolution, on both axes, is no vertex between the
		// ends: it may be one the segment runs through already (two
		// segments each passing within rounding of an end of the other),
		// and a split there would take the segment back through its pieces.
		Point2* pNear(NULL);
		for(Point2* pV: {pT->getCorner(i), pB})
		{
			if(pNear == NULL && isNearlyOnSegment(*pV, *p, *q, 10.0 * u) && !isWithinOnBothAxes(*pV, *p, u) && !isWithinOnBothAxes(*pV, *q, u)) pNear = pV;
		}
		if(pNear != NULL)
		{
			if(!bSplittable) ++numThroughNear;
			pSeg->split(pNear);
			vRecentlySplit.clear();
			vPair.assign(1, pT);
			vPair.push_back(pN);
			pDt2->legalizeConstraintEdges(vPair);
			requeueAround(pNear, true, vQueue);
			continue;
		}
		bool bBesideEnd(false);
		const Point2 at(bSplittable ? conformSplitPoint(run, p, q, pT->getCorner(i), pB, bBesideEnd) : Point2());
		Point2* pS(bSplittable && !bBesideEnd ? pDt2->splitConstraintEdge(pT, i, at, pSeg) : NULL);
		if(pS == NULL)
		{
			// Given up: the piece stays a constraint edge of the mesh,
			// said once for the whole run.
			++numGivenUp;
			continue;
		}
		vRecentlySplit.clear();
		run.sSteiner.insert(pS);
		// A new vertex's only constraint edges are the two pieces.
		const SplitOf split(pSeg);
		vQueue.push_back(split.pC0);
		vQueue.push_back(split.pC1);
		requeueAround(pS, false, vQueue);
		// A long queue sheds its done part now and then.
		if(head > 4096 && 2 * head > vQueue.size())
		{
			vQueue.erase(vQueue.begin(), vQueue.begin() + std::ptrdiff_t(head + 1));
			head = size_t(-1);
		}
	}
	bLogSplits = bLogSplitsBefore;
	if(numThroughNear != 0) printWarning("Dt2::insertConstraintSegmentKeepDelaunay()", "Double precision arithmetic does not allow to split a segment further, it runs through a vertex within rounding of it");
	if(numGivenUp != 0) printWarning("Dt2::insertConstraintSegmentKeepDelaunay()", "Double precision arithmetic does not allow to split a segment further, giving up. Incorrect result!");
	return bWithinBound;
}

bool ConstraintMgr::writeConstraints(const std::string& prefix)
{
	bool bAllWritten(true);
	for(size_t i = 0; i < vGraphs.size(); ++i)
	{
		std::vector<ConstraintSegment2*> vOriginal, vPieces;
		vGraphs[i]->getOriginalConstraintSegments(vOriginal);
		for(ConstraintSegment2* pSeg: vOriginal) appendPieces(pSeg, vPieces);
		// Names and numbers in the classic format, whatever the locale.
		std::ostringstream name;
		name.imbue(std::locale::classic());
		name << prefix << "_c" << i << ".con";
		std::ostringstream out;
		out.imbue(std::locale::classic());
		out.precision(70);
		for(ConstraintSegment2* pSeg: vPieces)
		{
			out << pSeg->getSrc()->x() << "\t" << pSeg->getSrc()->y() << "\t" << pSeg->getTrg()->x() << "\t" << pSeg->getTrg()->y() << "\n";
		}
		// Like every file of the library: a complete file or the old one,
		// announced only once it is on disk.
		if(!writeFileAtomically(name.str(), out.str()))
		{
			printWarning("ConstraintMgr::writeConstraints()", "Can't write " + name.str());
			bAllWritten = false;
			continue;
		}
		std::ostringstream what;
		what << "writes " << vPieces.size() << " child segments to " << name.str();
		printInfo("ConstraintMgr::writeConstraints()", what.str());
	}
	return bAllWritten;
}

} // namespace ORVEL_TRIVANE2D
