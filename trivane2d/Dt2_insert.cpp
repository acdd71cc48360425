// Point insertion and Delaunay flips. Every triangle made for a new vertex
// has it at corner 0 and every flip keeps it there, so the work lists hold
// bare triangles and the edge to test is always edge 0.
#include <algorithm>
#include <cmath>
#include <string>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomFilters.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

namespace {

inline bool isFinitePoint(double x, double y)
{
	return std::isfinite(x) && std::isfinite(y);
}

void warnSkipped(size_t num)
{
	printWarning("Dt2::insert()", std::to_string(num) +
		" point(s) with non-finite coordinates skipped, their handles are NULL");
}

} // namespace

void Dt2::insert(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles)
{
	size_t numBad(0);
	for(const Point2& p: vPoints)
	{
		if(!isFinitePoint(p.x(), p.y())) ++numBad;
	}
	if(numBad == 0)
	{
		insertFinite(vPoints, pHandles);
		return;
	}
	// Non-finite points would poison the box, the keys and the predicates.
	warnSkipped(numBad);
	std::vector<Point2> vGood;
	std::vector<size_t> vPos;
	vGood.reserve(vPoints.size() - numBad);
	vPos.reserve(vPoints.size() - numBad);
	for(size_t i = 0; i < vPoints.size(); ++i)
	{
		if(!isFinitePoint(vPoints[i].x(), vPoints[i].y())) continue;
		vGood.push_back(vPoints[i]);
		vPos.push_back(i);
	}
	std::vector<Point2*> vGoodHandles;
	insertFinite(vGood, pHandles != NULL ? &vGoodHandles : NULL);
	if(pHandles != NULL)
	{
		pHandles->assign(vPoints.size(), NULL);
		for(size_t k = 0; k < vGoodHandles.size(); ++k) (*pHandles)[vPos[k]] = vGoodHandles[k];
	}
}

void Dt2::insertFinite(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles)
{
	// Pending duplicates here mean an earlier insertion ended with an
	// exception; the triangulation is inconsistent then and every further
	// insertion reports it.
	if(!vertexVault.dupIsClean()) reportFailedCondition("vertexVault.dupIsClean()", __FILE__, __LINE__);
	if(vPoints.empty())
	{
		if(pHandles != NULL) pHandles->clear();
		publisher.notify("insertVector", 1.0);
		return;
	}
	const size_t n(vPoints.size());
	if(bbox.add(vPoints.begin(), vPoints.end())) growBbox();
	publisher.start("insert", uint64_t(std::floor(1.1 * double(n))));
	size_t firstNewIdx(0);
	vertexVault.addVertices(vPoints, pHandles, firstNewIdx);
	publisher.step(uint64_t(std::floor(0.1 * double(n))));
	triangulateNewEntries(firstNewIdx);
	vertexVault.cleanDuplicates(pHandles);
	if(!vertexVault.dupIsClean()) reportFailedCondition("vertexVault.dupIsClean()", __FILE__, __LINE__);
	vertexVault.compact(true);
	publisher.finish();
}

void Dt2::triangulateNewEntries(size_t firstNewIdx)
{
	if(is2D())
	{
		Triangle2* pStartT(vertexVault.getCloT(vertexVault.getEntry(firstNewIdx)->key));
		if(pStartT == NULL) pStartT = getOneValidTriangle();
		insertRecursive(firstNewIdx, vertexVault.size(), pStartT);
	}
	else
	{
		createFirstTriangle(firstNewIdx);
	}
}

void Dt2::insert(int numPoints, double* xy, Point2** pHandles)
{
	if(!vertexVault.dupIsClean()) reportFailedCondition("vertexVault.dupIsClean()", __FILE__, __LINE__);
	if(numPoints <= 0 || xy == NULL) return;
	size_t numBad(0);
	for(int i = 0; i < numPoints; ++i)
	{
		if(!isFinitePoint(xy[2 * i], xy[2 * i + 1])) ++numBad;
	}
	if(numBad == 0)
	{
		insertFinite(numPoints, xy, pHandles);
		return;
	}
	warnSkipped(numBad);
	std::vector<double> vGood;
	std::vector<int> vPos;
	for(int i = 0; i < numPoints; ++i)
	{
		if(!isFinitePoint(xy[2 * i], xy[2 * i + 1])) continue;
		vGood.push_back(xy[2 * i]);
		vGood.push_back(xy[2 * i + 1]);
		vPos.push_back(i);
	}
	std::vector<Point2*> vGoodHandles(vPos.size(), NULL);
	if(!vPos.empty()) insertFinite(int(vPos.size()), vGood.data(), vGoodHandles.data());
	if(pHandles != NULL)
	{
		std::fill(pHandles, pHandles + numPoints, static_cast<Point2*>(NULL));
		for(size_t k = 0; k < vPos.size(); ++k) pHandles[vPos[k]] = vGoodHandles[k];
	}
}

void Dt2::insertFinite(int numPoints, double* xy, Point2** pHandles)
{
	const size_t n = static_cast<size_t>(numPoints);
	if(bbox.add(n, xy)) growBbox();
	publisher.start("insert", uint64_t(std::floor(1.1 * double(n))));
	size_t firstNewIdx(0);
	vertexVault.addVertices(numPoints, xy, pHandles, firstNewIdx);
	publisher.step(uint64_t(std::floor(0.1 * double(n))));
	triangulateNewEntries(firstNewIdx);
	// Without a handle array (accepted) the duplicates are still resolved.
	if(pHandles != NULL)
	{
		std::vector<Point2*> vTmp(pHandles, pHandles + n);
		vertexVault.cleanDuplicates(&vTmp);
		std::copy(vTmp.begin(), vTmp.end(), pHandles);
	}
	else
	{
		vertexVault.cleanDuplicates(NULL);
	}
	if(!vertexVault.dupIsClean()) reportFailedCondition("vertexVault.dupIsClean()", __FILE__, __LINE__);
	vertexVault.compact(true);
	publisher.finish();
}

Point2* Dt2::insert(const Point2& p)
{
	return insertNear(p, NULL);
}

namespace {

// Sets a flag for the length of one call, also when the call throws.
class FlagScope
{
public:
	FlagScope(bool& bFlag_, bool bValue): bFlag(bFlag_), bOld(bFlag_) { bFlag = bValue; }
	~FlagScope() { bFlag = bOld; }
	FlagScope(const FlagScope&) = delete;
	FlagScope& operator=(const FlagScope&) = delete;

private:
	bool& bFlag;
	const bool bOld;
};

} // namespace

// Without constraint segments the plain insertion runs unchanged.
void Dt2::insertKeepingConstraints(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles)
{
	FlagScope keep(bKeepConstraintEdges, pConstraintMgr->numberOfAliveSegments() != 0);
	insert(vPoints, pHandles);
}

void Dt2::insertKeepingConstraints(int numPoints, double* xy, Point2** pHandles)
{
	FlagScope keep(bKeepConstraintEdges, pConstraintMgr->numberOfAliveSegments() != 0);
	insert(numPoints, xy, pHandles);
}

Point2* Dt2::insertKeepingConstraints(const Point2& p)
{
	return insertKeepingConstraintsNear(p, NULL);
}

Point2* Dt2::insertKeepingConstraintsNear(const Point2& p, Triangle2* pNear)
{
	FlagScope keep(bKeepConstraintEdges, pConstraintMgr->numberOfAliveSegments() != 0);
	return insertNear(p, pNear);
}

Point2* Dt2::insertNear(const Point2& p, Triangle2* pNear)
{
	if(!isFinitePoint(p.x(), p.y()))
	{
		printWarning("Dt2::insert()", "point with non-finite coordinates skipped, returning NULL");
		return NULL;
	}
	if(bbox.add(p)) growBbox();
	if(is2D())
	{
		Point2* pVtx(vtxPool.newRecord());
		pVtx->set(p);
		pVtx->setIncidentTriangle(NULL);
		const uint32_t key(keyOf(p));
		vertexVault.addVertex(key, pVtx);
		// A triangle that holds the point strictly inside is found from any
		// start. On an edge or a vertex the walk starts at pNear as well:
		// the key's start can lie far away in a mesh whose coordinates span
		// many magnitudes (all keys near one corner), and a walk there
		// through slivers cost most of a constraint insertion.
		Triangle2* pStartT(pNear != NULL ? findStrictlyContaining(pVtx, pNear) : NULL);
		if(pStartT == NULL) pStartT = pNear;
		if(pStartT == NULL) pStartT = vertexVault.getCloT(key);
		if(pStartT == NULL) pStartT = getOneValidTriangle();
		insertPoint(pVtx, pStartT);
		if(!vertexVault.dupIsClean()) return vertexVault.resolveLastDuplicate(pVtx);
		vertexVault.compact(true);
		return pVtx;
	}
	for(size_t i = 0; i < vertexVault.size(); ++i)
	{
		Point2* pOther(vertexVault.vertexAt(i));
		if(*pOther == p) return pOther;
	}
	Point2* pVtx(vtxPool.newRecord());
	pVtx->set(p);
	pVtx->setIncidentTriangle(NULL);
	vertexVault.addVertex(keyOf(p), pVtx);
	createFirstTriangle(0);
	return pVtx;
}

Triangle2* Dt2::findStrictlyContaining(const Point2* pQuery, Triangle2* pT)
{
	if(locateWalk(pQuery, pT) != -1) return NULL;
	for(int i = 0; i < 3; ++i)
	{
		if(geomfilter::orientation(geomPredicates, *pT->getCorner(next3(i)), *pT->getCorner(prev3(i)), *pQuery) != ORIENTATION2_CCW) return NULL;
	}
	return pT;
}

void Dt2::growBbox()
{
	bbox.doubleTheBox();
	hilbertCurve.init(bbox.get_minX(), bbox.get_minY(), bbox.get_maxX(), bbox.get_maxY());
	vertexVault.rekeyAll();
}

// The order of this recursion (middle, lower half, upper half, short runs
// in order) is replayed by the vertex store's insertion rank, which picks
// the point of equal ones that gives their vertex: change one, change the
// other.
Triangle2* Dt2::insertRecursive(size_t first, size_t last, Triangle2* pStartT)
{
	const size_t count(last - first);
	if(count <= VertexVault::INSERTION_RUN)
	{
		Triangle2* pT(pStartT);
		for(size_t i = first; i < last; ++i) pT = insertEntry(vertexVault.vertexAt(i), pT);
		return pT;
	}
	const size_t mid(first + count / 2);
	IdxVtxAct* pMid(vertexVault.getEntry(mid));
	Triangle2* pR(insertEntry(vertexVault.vertexOf(*pMid), pStartT));
	insertRecursive(first, mid, pR);
	Triangle2* pIncT(vertexVault.vertexOf(*pMid)->getIncidentTriangle());
	if(pIncT == NULL)
	{
		// The middle vertex became a duplicate.
		pIncT = vertexVault.getCloT(pMid->key);
		if(pIncT == NULL) reportFailedCondition("pIncT!=0", __FILE__, __LINE__);
	}
	return insertRecursive(mid + 1, last, pIncT);
}

bool Dt2::createFirstTriangle(size_t numPreExistingVtx)
{
	if(vertexVault.bFullDimensional) reportFailedCondition("!vertexVault.bFullDimensional", __FILE__, __LINE__);
	Point2 *p0(NULL), *p1(NULL), *p2(NULL);
	if(!vertexVault.getFirstTriangleVertices(p0, p1, p2)) return false;
	if(geomPredicates.getOrientation2(*p0, *p1, *p2) != ORIENTATION2_CCW)
	{
		reportFailedCondition("geomPredicates.getOrientation2(p0,p1,p2)==ORIENTATION2_CCW", __FILE__, __LINE__);
	}
	vertexVault.bFullDimensional = true;
	Triangle2* pT(createTriangle(p0, p1, p2));
	const size_t numEntries(vertexVault.size());
	if(numPreExistingVtx > numEntries)
	{
		reportFailedCondition("numPreExistingVtx<=(size_t)distance(startIt,stopIt)", __FILE__, __LINE__);
	}
	if(numPreExistingVtx > 0) insertRecursive(0, numPreExistingVtx, pT);
	if(numEntries > numPreExistingVtx) insertRecursive(numPreExistingVtx, numEntries, pT);
	return true;
}

void Dt2::splitTriangle(Point2* pVtx, Triangle2* pT)
{
	Point2* c0(pT->getCorner(0));
	Point2* c1(pT->getCorner(1));
	Point2* c2(pT->getCorner(2));
	Triangle2* a0(pT->getOppositeTriangle(0));
	Triangle2* a1(pT->getOppositeTriangle(1));
	Triangle2* a2(pT->getOppositeTriangle(2));
	Triangle2* pT1(createTriangle(pVtx, c1, c2));
	Triangle2* pT2(createTriangle(pVtx, c2, c0));
	pT->setVertexPointer(0, pVtx);
	pT->setVertexPointer(1, c0);
	pT->setVertexPointer(2, c1);
	// Outer links (a2 already holds pT).
	pT->setOppTriangle(0, a2);
	pT1->setOppTriangle(0, a0);
	pT2->setOppTriangle(0, a1);
	if(a0 != NULL) a0->setOppTriangle(a0->getIntraTriangleIndex(pT), pT1);
	if(a1 != NULL) a1->setOppTriangle(a1->getIntraTriangleIndex(pT), pT2);
	// Inner links.
	pT->setOppTriangle(1, pT1);
	pT->setOppTriangle(2, pT2);
	pT1->setOppTriangle(1, pT2);
	pT1->setOppTriangle(2, pT);
	pT2->setOppTriangle(1, pT);
	pT2->setOppTriangle(2, pT1);
	pT->setState(false);
	// Edge 0 of pT, pT1 and pT2 is the old edge 2, 0 and 1.
	if(a2 != NULL) vFlipStack.push_back(pT);
	if(a0 != NULL) vFlipStack.push_back(pT1);
	if(a1 != NULL) vFlipStack.push_back(pT2);
}

template<class IsFixed, class OnFixedFlipped>
void Dt2::flipPassesIf(Point2* pVtx, bool bQueue, IsFixed isFixed, OnFixedFlipped onFixedFlipped)
{
	while(!vFlipStack.empty())
	{
		for(size_t k = 0; k < vFlipStack.size(); ++k)
		{
			Triangle2* pF(vFlipStack[k]);
			Triangle2* pG(pF->getOppositeTriangle(0));
			if(pG == NULL) continue;
			Point2* pA(pF->getCorner(1));
			Point2* pB(pF->getCorner(2));
			const bool bFixed(isFixed(pA, pB));
			if(bFixed && geomPredicates.getOrientation2(*pA, *pB, *pVtx) != ORIENTATION2_COLLINEAR) continue;
			if(geomfilter::isInCircle(geomPredicates, pG, pVtx))
			{
				flipEdge(pF, 0);
				if(bFixed) onFixedFlipped(pA, pB);
				if(bQueue)
				{
					vFlipStackNext.push_back(pF);
					vFlipStackNext.push_back(pG);
				}
			}
		}
		vFlipStack.clear();
		vFlipStack.swap(vFlipStackNext);
	}
}

void Dt2::flipPasses(Point2* pVtx, bool bQueueInCutMode)
{
	// In cut mode an edge is only flipped away when the new vertex lies on it.
	const bool bCut(bCutMode);
	const bool bQueue(!bCut || bQueueInCutMode);
	if(!bKeepConstraintEdges)
	{
		flipPassesIf(pVtx, bQueue, [bCut](Point2*, Point2*) { return bCut; }, [](Point2*, Point2*) {});
		return;
	}
	// So are constraint edges for the user's insertions. A vertex lies
	// strictly inside at most one edge, and the flip leaves it joined to
	// both ends, which the split makes the two pieces; later flips of this
	// insertion are of edges opposite the vertex only.
	Point2* pOnA(NULL);
	Point2* pOnB(NULL);
	ConstraintMgr* pMgr(pConstraintMgr);
	flipPassesIf(pVtx, bQueue,
		[bCut, pMgr](Point2* pA, Point2* pB) { return bCut || pMgr->hasConstraintSegment(pA, pB); },
		[&pOnA, &pOnB](Point2* pA, Point2* pB) {
			pOnA = pA;
			pOnB = pB;
		});
	if(pOnA == NULL) return;
	ConstraintSegment2* pSeg(pMgr->getConstraintSegment(pOnA, pOnB));
	if(pSeg != NULL) pSeg->split(pVtx);
}

Triangle2* Dt2::insertPoint(Point2* pVtx, Triangle2* pStartT)
{
	if(publisher.hasSubscribers()) publisher.step(1);
	Triangle2* pT(pStartT);
	const int code(locateWalk(pVtx, pT));
	if(code != -1) return triangulateCoplanarOrDuplicate(pVtx, pT, code);

	splitTriangle(pVtx, pT);
	flipPasses(pVtx, false);
	return pT;
}

Triangle2* Dt2::insertEntry(Point2* pVtx, Triangle2* pStartT)
{
	// A vertex already in the mesh (a first-triangle corner, or a record
	// shared with an entry inserted before), or one found to repeat an
	// older vertex, is not inserted again; it still counts as progress.
	Triangle2* pIncT(pVtx->getIncidentTriangle());
	if(pIncT == NULL && !vertexVault.isPendingDuplicate(pVtx)) return insertPoint(pVtx, pStartT);
	if(publisher.hasSubscribers()) publisher.step(1);
	return pIncT != NULL ? pIncT : pStartT;
}

void Dt2::flipEdge(Triangle2* pT, int ith)
{
	const int i1(next3(ith)), i2(prev3(ith));
	Point2* ci(pT->getCorner(ith));
	Point2* ci1(pT->getCorner(i1));
	Point2* ci2(pT->getCorner(i2));
	Triangle2* pN(pT->getOppositeTriangle(ith));
	const int j(pN->getIntraTriangleIndex(pT));
	const int j1(next3(j)), j2(prev3(j));
	Point2* pF(pN->getCorner(j));
	Triangle2* tOld1(pT->getOppositeTriangle(i1));
	Triangle2* tOld2(pT->getOppositeTriangle(i2));
	Triangle2* nOld1(pN->getOppositeTriangle(j1));
	Triangle2* nOld2(pN->getOppositeTriangle(j2));

	pT->setVertexPointer(0, ci);
	pT->setVertexPointer(1, ci1);
	pT->setVertexPointer(2, pF);
	pT->setOppTriangle(0, nOld1);
	pT->setOppTriangle(1, pN);
	pT->setOppTriangle(2, tOld2);
	pN->setVertexPointer(0, ci);
	pN->setVertexPointer(1, pF);
	pN->setVertexPointer(2, ci2);
	pN->setOppTriangle(0, nOld2);
	pN->setOppTriangle(1, tOld1);
	pN->setOppTriangle(2, pT);
	// nOld1 moved from n to t, tOld1 from t to n; the other two stay.
	if(nOld1 != NULL) nOld1->setOppTriangle(nOld1->getIntraTriangleIndex(pN), pT);
	if(tOld1 != NULL) tOld1->setOppTriangle(tOld1->getIntraTriangleIndex(pT), pN);
	ci1->setIncidentTriangle(pT);
	ci->setIncidentTriangle(pN);
	pF->setIncidentTriangle(pN);
	ci2->setIncidentTriangle(pN);
	pT->setState(false);
	pN->setState(false);
}

Triangle2* Dt2::triangulateCoplanarOrDuplicate(Point2* pVtx, Triangle2* pT, int code)
{
	if(code < 4) return insertOnHullOrEdge(pVtx, pT, code);
	for(int i = 0; i < 3; ++i)
	{
		Point2* pCorner(pT->getCorner(i));
		if(pCorner->x() == pVtx->x() && pCorner->y() == pVtx->y())
		{
			vertexVault.addDuplicate(pVtx, pCorner);
			return pT;
		}
	}
	printError("triangulateCoplanarOrDuplicate()", "Proxy not found");
	reportFailedCondition("false", __FILE__, __LINE__);
}

namespace {

// Appends the hull edges visible from pVtx next to hull edge 'edge' of pT:
// backward (towards its start vertex) or forward (towards its end vertex),
// nearest first.
template<bool bForward>
void getVisibleHullEdges(const GeomTest& gt, std::vector<TriangleEdge>& vEdges, Triangle2* pT, int edge, Point2* pVtx)
{
	Triangle2* pS(pT);
	int k(edge);
	for(;;)
	{
		// Turn around the shared vertex to the next hull edge.
		Point2* pShared(pS->getCorner(bForward ? prev3(k) : next3(k)));
		int ie(bForward ? next3(k) : prev3(k));
		Triangle2* pN;
		while((pN = pS->getOppositeTriangle(ie)) != NULL)
		{
			pS = pN;
			const int i(pS->getIntraTriangleIndex(pShared));
			ie = bForward ? prev3(i) : next3(i);
		}
		if(geomfilter::orientation(gt, *pS->getCorner(next3(ie)), *pS->getCorner(prev3(ie)), *pVtx) != ORIENTATION2_CW)
		{
			return;
		}
		vEdges.push_back(TriangleEdge(pS, ie));
		k = ie;
	}
}

} // namespace

void Dt2::getVisibleHullEdgesBackward(std::vector<TriangleEdge>& vEdges, Triangle2* pT, int edge, Point2* pVtx)
{
	getVisibleHullEdges<false>(geomPredicates, vEdges, pT, edge, pVtx);
}

void Dt2::getVisibleHullEdgesForward(std::vector<TriangleEdge>& vEdges, Triangle2* pT, int edge, Point2* pVtx)
{
	getVisibleHullEdges<true>(geomPredicates, vEdges, pT, edge, pVtx);
}

Triangle2* Dt2::insertOnHullOrEdge(Point2* pVtx, Triangle2* pT, int edge)
{
	std::vector<TriangleEdge>& vEdges(vVisibleEdges);
	vEdges.clear();
	getVisibleHullEdgesBackward(vEdges, pT, edge, pVtx);
	std::reverse(vEdges.begin(), vEdges.end());
	vEdges.push_back(TriangleEdge(pT, edge));
	getVisibleHullEdgesForward(vEdges, pT, edge, pVtx);

	Triangle2* pPrev(NULL);
	for(size_t k = 0; k < vEdges.size(); ++k)
	{
		Triangle2* pS(vEdges[k].pT);
		const int i(vEdges[k].index);
		Triangle2* pN(createTriangle(pVtx, pS->getCorner((i + 2) % 3), pS->getCorner((i + 1) % 3)));
		pS->setOppTriangle(i, pN);
		pN->setOppTriangle(0, pS);
		if(pPrev != NULL)
		{
			pPrev->setOppTriangle(2, pN);
			pN->setOppTriangle(1, pPrev);
		}
		pPrev = pN;
		vFlipStack.push_back(pN);
	}
	flipPasses(pVtx, true);
	return pPrev;
}

void Dt2::insertIntoTriangle(Point2* pVtx, Triangle2* pT)
{
	splitTriangle(pVtx, pT);
	// A constraint edge is only flipped away when the new vertex lies on it.
	flipPassesIf(pVtx, true, [this](Point2* pA, Point2* pB) { return pConstraintMgr->hasConstraintSegment(pA, pB); }, [](Point2*, Point2*) {});
}

} // namespace ORVEL_TRIVANE2D
