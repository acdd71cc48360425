// Vertex removal. An interior vertex is reduced to degree three by flips
// that move its edges away, its three triangles are merged into one and the
// touched triangles are made Delaunay again. A hull vertex first loses the
// edges whose flip keeps the rest of the mesh convex, then its whole fan is
// dropped. Removing the last triangles makes the triangulation not 2D again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomFilters.h"
#include "TriangleNav.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Always inlined: GCC takes a called function that only prefetches for one
// without effect and drops the call.
#if defined(__GNUC__)
#define REMOVAL_PREFETCH_INLINE __attribute__((always_inline)) inline
#else
#define REMOVAL_PREFETCH_INLINE inline
#endif

// The walk around the vertex waits for each triangle in turn; meanwhile the
// records the removal reads and writes next (the corner that follows the
// vertex and the triangle beyond the far edge) are fetched.
REMOVAL_PREFETCH_INLINE void prefetchForRemoval(const Point2* pVtx, const Triangle2* pT)
{
#if defined(__GNUC__)
	const int iv(pT->getIntraTriangleIndex(pVtx));
	__builtin_prefetch(pT->getCorner(next3(iv)));
	__builtin_prefetch(pT->getOppositeTriangle(iv), 1);
#else
	(void)pVtx;
	(void)pT;
#endif
}

// Next triangle clockwise around pVtx (NULL past the hull).
inline Triangle2* cwNext(Point2* pVtx, Triangle2* pT)
{
	return pT->getOppositeTriangle(prev3(pT->getIntraTriangleIndex(pVtx)));
}

} // namespace

void Dt2::remove(Point2* pVtx)
{
	if(pVtx == NULL)
	{
		printWarning("Dt2::remove(..)", "pVtx==NULL, nothing to do");
		return;
	}
	// A vertex of another triangulation would have this one flip and free
	// the other's triangles: refused before anything changes, and without
	// reading the record, which may belong to an object already gone.
	if(!ownsVertex(pVtx))
	{
		printWarning("Dt2::remove()", "vertex does not belong to the triangulation, return");
		return;
	}
	// Its segments would keep a vertex that is gone: zones would leak
	// through the gap and apply would walk from a vertex outside the mesh.
	if(pConstraintMgr->hasSegmentEndingAt(pVtx))
	{
		printWarning("Dt2::remove()", "the vertex ends a constraint segment (or lies on one), not removed");
		return;
	}
	removeUnconstrained(pVtx);
}

void Dt2::removeUnconstrained(Point2* pVtx)
{
	vertexVault.compact(true);
	if(pVtx->getIncidentTriangle() == NULL)
	{
		if(!is2D())
		{
			// A stored vertex; one removed before has no active entry any
			// more and gets the warning below.
			for(size_t i = 0; i < vertexVault.size(); ++i)
			{
				const IdxVtxAct* pEntry(vertexVault.getEntry(i));
				if(pEntry->bActive && vertexVault.vertexOf(*pEntry) == pVtx)
				{
					vertexVault.removeVertex(pVtx);
					return;
				}
			}
		}
		std::cout << *pVtx << std::endl;
		printWarning("Dt2::remove()", "vertex does not belong to the triangulation, return");
		return;
	}

	vertexVault.prefetchEntryOf(pVtx, 0);

	// Umbrella, counter-clockwise from the incident triangle. Each step of
	// the walk waits for a triangle record, so the walk goes both ways at
	// once, the counter-clockwise half into the umbrella, the clockwise half
	// into a second list appended in reverse when the two ends meet. The
	// walk is bounded by the number of triangles so that a broken fan
	// cannot hang.
	std::vector<Triangle2*>& vUmbrellaT(vRemovalUmbrella);
	std::vector<Triangle2*>& vClockwiseT(vRemovalNext);
	vUmbrellaT.clear();
	vClockwiseT.clear();
	Triangle2* pStartT(pVtx->getIncidentTriangle());
	vUmbrellaT.push_back(pStartT);
	prefetchForRemoval(pVtx, pStartT);
	const size_t maxFan(numberOfTriangles());
	Triangle2* pCcwEnd(pStartT);
	Triangle2* pCwEnd(pStartT);
	for(;;)
	{
		Triangle2* pCcw(ccwNext(pVtx, pCcwEnd));
		Triangle2* pCw(cwNext(pVtx, pCwEnd));
		if(pCcw == NULL || pCw == NULL)
		{
			removeHullVertex(pVtx);
			return;
		}
		if(pCcw == pCwEnd) break;
		vUmbrellaT.push_back(pCcw);
		prefetchForRemoval(pVtx, pCcw);
		pCcwEnd = pCcw;
		if(pCw == pCcw) break;
		vClockwiseT.push_back(pCw);
		prefetchForRemoval(pVtx, pCw);
		pCwEnd = pCw;
		if(vUmbrellaT.size() + vClockwiseT.size() > maxFan)
		{
			reportFailedCondition("vUmbrellaT.size()<=numberOfTriangles()", __FILE__, __LINE__);
		}
	}
	vUmbrellaT.insert(vUmbrellaT.end(), vClockwiseT.rbegin(), vClockwiseT.rend());

	vertexVault.prefetchEntryOf(pVtx, 1);

	// Degree reduction. Each failed attempt moves on counter-clockwise; a
	// full round without a possible flip cannot happen around a vertex of a
	// valid triangulation.
	size_t degree(vUmbrellaT.size());
	size_t budget(degree);
	Triangle2* pT(vUmbrellaT[0]);
	while(degree > 3)
	{
		if(budget == 0)
		{
			Visualizer2 vis("nix.ps");
			show(&vis, false);
			vis.addObject(*pVtx, Color(1.0, 0.0, 0.0, 0.1, false));
			vis.writeFile();
			std::cout << "vUmbrellaT.size()=" << vUmbrellaT.size() << std::endl;
			reportFailedCondition("false", __FILE__, __LINE__);
		}
		--budget;
		Triangle2* pKeep(flipToReduceDegree(pVtx, pT));
		if(pKeep != NULL)
		{
			pT = pKeep;
			--degree;
			budget = degree + 1;
		}
		else
		{
			pT = ccwNext(pVtx, pT);
		}
	}

	// Merge the three remaining triangles into the first one.
	Triangle2* aT[3];
	Point2* aW[3];
	Triangle2* aOuter[3];
	int aOuterIdx[3];
	pT = pVtx->getIncidentTriangle();
	for(int k = 0; k < 3; ++k)
	{
		const int iv(pT->getIntraTriangleIndex(pVtx));
		aT[k] = pT;
		aW[k] = pT->getCorner((iv + 1) % 3);
		aOuter[k] = pT->getOppositeTriangle(iv);
		aOuterIdx[k] = aOuter[k] != NULL ? aOuter[k]->getIntraTriangleIndex(pT) : -1;
		pT = pT->getOppositeTriangle((iv + 1) % 3);
	}
	if(pT != aT[0]) reportFailedCondition("degree==3", __FILE__, __LINE__);
	Triangle2* pMerged(aT[0]);
	pMerged->setVertexPointer(0, aW[0]);
	pMerged->setVertexPointer(1, aW[1]);
	pMerged->setVertexPointer(2, aW[2]);
	pMerged->setState(false);
	for(int k = 0; k < 3; ++k) aW[k]->setIncidentTriangle(pMerged);
	// Edge 0 (w1-w2) was triangle 1's outer edge, edge 1 triangle 2's,
	// edge 2 triangle 0's.
	for(int e = 0; e < 3; ++e)
	{
		const int k((e + 1) % 3);
		pMerged->setOppTriangle(e, aOuter[k]);
		if(aOuter[k] != NULL) aOuter[k]->setOppTriangle(aOuterIdx[k], pMerged);
	}
	for(int k = 1; k < 3; ++k)
	{
		for(int i = 0; i < 3; ++i) aT[k]->setOppTriangle(i, NULL);
		vFreeTriangles.push_back(aT[k]);
	}

	// Only triangles of the former umbrella can have lost the Delaunay
	// property; the two released records have no neighbours and are skipped.
	legalizeTriangles(vUmbrellaT);
	vertexVault.removeVertex(pVtx);
}

Triangle2* Dt2::flipToReduceDegree(Point2* pVtx, Triangle2* pT)
{
	const int iv(pT->getIntraTriangleIndex(pVtx));
	const int ia((iv + 1) % 3);
	Point2* pA(pT->getCorner(ia));
	Point2* pB(pT->getCorner((iv + 2) % 3));
	Triangle2* pN(pT->getOppositeTriangle(ia));
	if(pN == NULL) return NULL;
	Point2* pF(pN->getCorner(pN->getIntraTriangleIndex(pT)));
	// The quadrilateral (v, a, b, f) must be convex at b and must not be
	// reflex at v; a straight angle at v gives a zero-area triangle (a, f,
	// v), which leaves together with v.
	if(geomfilter::orientation(geomPredicates, *pVtx, *pA, *pF) == ORIENTATION2_CW) return NULL;
	if(geomfilter::orientation(geomPredicates, *pA, *pB, *pF) != ORIENTATION2_CCW) return NULL;
	// flipEdge makes pT (a, b, f) and pN (a, f, v).
	flipEdge(pT, ia);
	return pN;
}

void Dt2::removeHullVertex(Point2* pVtx)
{
	// 1. Flip away every edge at v whose far end is a reflex corner of the
	//    chain of v's neighbours, so that the chain becomes the new hull.
	std::vector<Triangle2*> vChangedT;
	for(;;)
	{
		bool bFlipped(false);
		int numGaps(0);
		Triangle2* pS(pVtx->getIncidentTriangle());
		while(numGaps < 2)
		{
			const int a(pS->getIntraTriangleIndex(pVtx));
			Triangle2* pG(pS->getOppositeTriangle((a + 1) % 3));
			if(pG == NULL)
			{
				++numGaps;
				pS = clockwiseEnd(pVtx, pS);
				continue;
			}
			Point2* pFar(pG->getCorner(pG->getIntraTriangleIndex(pS)));
			if(geomPredicates.getOrientation2(*pS->getCorner((a + 1) % 3), *pS->getCorner((a + 2) % 3), *pFar) ==
			   ORIENTATION2_CCW)
			{
				flipEdge(pS, (a + 1) % 3);
				vChangedT.push_back(pS);
				bFlipped = true;
				break;
			}
			pS = pG;
		}
		if(!bFlipped) break;
	}

	// 2. and 3. Drop the fan. A corner keeps a remaining neighbour as its
	//    incident triangle; the fan's triangles are exactly those with v.
	std::vector<Triangle2*> vFanT;
	getIncidentTriangles(pVtx, vFanT);
	bool bTrianglesRemain(false);
	for(Triangle2* pF: vFanT)
	{
		vFreeTriangles.push_back(pF);
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pF->getOppositeTriangle(i));
			if(pN == NULL) continue;
			pN->setOppTriangle(pN->getIntraTriangleIndex(pF), NULL);
			pF->setOppTriangle(i, NULL);
			if(pN->hasVertex(pVtx)) continue;
			pF->getCorner((i + 1) % 3)->setIncidentTriangle(pN);
			pF->getCorner((i + 2) % 3)->setIncidentTriangle(pN);
			bTrianglesRemain = true;
		}
	}
	if(bTrianglesRemain)
	{
		// After the flips every neighbour of v lies on the new hull and
		// keeps a triangle.
		for(Triangle2* pF: vFanT)
		{
			for(int i = 0; i < 3; ++i)
			{
				Point2* pC(pF->getCorner(i));
				if(pC != pVtx && pC->getIncidentTriangle()->hasVertex(pVtx))
				{
					reportFailedCondition("pC->getIncidentTriangle()!=dropped", __FILE__, __LINE__);
				}
			}
		}
	}
	else
	{
		// The mesh is empty: the remaining vertices are stored only, as
		// before the first triangle.
		for(Triangle2* pF: vFanT)
		{
			for(int i = 0; i < 3; ++i) pF->getCorner(i)->setIncidentTriangle(NULL);
		}
		vertexVault.bFullDimensional = false;
	}

	// 4. Legalise what the flips of step 1 made.
	legalizeTriangles(vChangedT);
	vertexVault.removeVertex(pVtx);
}

namespace {

// The triangles of a small region, each with the neighbours across which
// its edge was answered "not inside" since either last changed (a bit per
// slot). A table by address hash names each triangle's slot, so that a
// look-up costs a load and a compare; triangles of equal hash (rare:
// records lie 56 bytes apart) are scanned for.
class SmallRegion
{
public:
	static const int CAPACITY = 16;
	// The distinct non-NULL entries of [begin, end), at most CAPACITY.
	SmallRegion(Triangle2* const* begin, Triangle2* const* end): num(0)
	{
		std::memset(aSlotByHash, 0, sizeof(aSlotByHash));
		for(Triangle2* const* it = begin; it != end; ++it)
		{
			Triangle2* pT(*it);
			if(pT == NULL || slotOf(pT) >= 0) continue;
			uint8_t& entry(aSlotByHash[hashOf(pT)]);
			entry = entry == 0 ? uint8_t(num + 1) : SHARED;
			aLegal[num] = 0;
			aT[num++] = pT;
		}
	}
	// Slot of pT, -1 when pT is not in the region (NULL never is).
	int slotOf(const Triangle2* pT) const
	{
		const uint8_t entry(aSlotByHash[hashOf(pT)]);
		if(entry == 0) return -1;
		if(entry != SHARED) return aT[entry - 1] == pT ? entry - 1 : -1;
		for(int k = 0; k < num; ++k)
		{
			if(aT[k] == pT) return k;
		}
		return -1;
	}
	bool isLegal(int a, int b) const { return (aLegal[a] >> b) & 1u; }
	void setLegal(int a, int b)
	{
		aLegal[a] |= uint16_t(1u << b);
		aLegal[b] |= uint16_t(1u << a);
	}
	void changed(int a, int b)
	{
		const uint16_t keep(uint16_t(~((1u << a) | (1u << b))));
		for(int k = 0; k < num; ++k) aLegal[k] &= keep;
		aLegal[a] = aLegal[b] = 0;
	}

private:
	static const uint8_t SHARED = 0xff;
	static size_t hashOf(const Triangle2* pT) { return (reinterpret_cast<uintptr_t>(pT) >> 3) & 63; }

	uint8_t aSlotByHash[64];
	Triangle2* aT[CAPACITY];
	uint16_t aLegal[CAPACITY];
	int num;
};

} // namespace

void Dt2::legalizeTriangles(std::vector<Triangle2*>& vWork)
{
	// Lawson passes over the triangles that replaced the removed vertex's
	// (the live ones among vWork: released records have no neighbours).
	// Flips happen on strictly inside answers only (cocircular rectangles
	// stay), so the passes end.
	//
	// Only edges between two of these triangles are tested: a removal
	// changes the vertex's own region and nothing else. In a mesh that is
	// not Delaunay (forced constraints) an edge outside may be one that
	// must stay. In a Delaunay mesh this changes nothing: the in-circle
	// answer of the far corner of an untouched triangle o against a
	// triangle t on this side is that of t's far corner against o (the
	// determinant is alternating), and o's circle holds no vertex, so such
	// an edge would never flip. Likewise an edge whose two triangles have
	// not changed since it was answered "not inside" would be answered
	// alike again and is skipped; neither changes which flips happen, nor
	// their order.
	std::vector<Triangle2*>& vNext(vRemovalNext);
	vNext.clear();
	std::vector<Triangle2*> vSorted;
	const bool bSmall(vWork.size() <= size_t(SmallRegion::CAPACITY));
	SmallRegion small(vWork.data(), vWork.data() + (bSmall ? vWork.size() : 0));
	if(!bSmall)
	{
		vSorted = vWork;
		std::sort(vSorted.begin(), vSorted.end(), std::less<Triangle2*>());
	}
	while(!vWork.empty())
	{
		for(Triangle2* pR: vWork)
		{
			const int r(bSmall ? small.slotOf(pR) : 0);
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pN(pR->getOppositeTriangle(i));
				int n(0);
				if(bSmall)
				{
					n = small.slotOf(pN);
					if(n < 0 || small.isLegal(r, n)) continue;
				}
				else if(pN == NULL || !std::binary_search(vSorted.begin(), vSorted.end(), pN, std::less<Triangle2*>()))
				{
					continue;
				}
				const Point2& opposite(*pN->getCorner(pN->getIntraTriangleIndex(pR)));
				const Point2& c0(*pR->getCorner(0));
				const Point2& c1(*pR->getCorner(1));
				const Point2& c2(*pR->getCorner(2));
				// The filter inline, the exact stages only when it cannot
				// decide (the same answers as geomPredicates.inCircle).
				int inside(geomfilter::inCircle(c0, c1, c2, opposite));
				if(inside == 0) inside = geomPredicates.inCircle(c0, c1, c2, opposite);
				if(inside == 1)
				{
					flipEdge(pR, i);
					vNext.push_back(pR);
					vNext.push_back(pN);
					if(bSmall) small.changed(r, n);
				}
				else if(bSmall)
				{
					small.setLegal(r, n);
				}
			}
		}
		vWork.swap(vNext);
		vNext.clear();
	}
}

} // namespace ORVEL_TRIVANE2D
