// Point location: a visibility walk with exact orientation tests.
#include <cmath>
#include <cstdlib>

#include "Dt2.h"
#include "GeomFilters.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

int Dt2::locateWalk(const Point2* pQuery, Triangle2*& pT)
{
	const GeomTest& gt(geomPredicates);
	int e(0);
	int tries(3);
	unsigned numMoves(0);
	// The walk ends with code 4 at the first test in any triangle that has
	// the query as a corner; answering that up front spares the exact stage
	// that the zero determinant would need.
	bool bEntered(true);
	for(;;)
	{
		if(bEntered)
		{
			bEntered = false;
			for(int i = 0; i < 3; ++i)
			{
				const Point2* pC(pT->getCorner(i));
				if(pC->x() == pQuery->x() && pC->y() == pQuery->y()) return 4;
			}
		}
		const Orientation2 o(geomfilter::orientation(gt, *pT->getCorner(next3(e)), *pT->getCorner(prev3(e)), *pQuery));
		if(o == ORIENTATION2_CW)
		{
			Triangle2* pN(pT->getOppositeTriangle(e));
			if(pN == NULL) return e;
			const int k(pN->getIntraTriangleIndex(pT));
			pT = pN;
			if(++numMoves > walkRandomLimit)
			{
				// Cycles are possible only on meshes that are not Delaunay; a
				// random start edge breaks them.
				e = walkRandom.next() % 3;
				tries = 3;
			}
			else
			{
				e = next3(k);
				tries = 2;
			}
			bEntered = true;
			continue;
		}
		// The query is no corner of pT here (tested on entering it).
		if(o == ORIENTATION2_COLLINEAR)
		{
			if(pT->getOppositeTriangle(e) == NULL)
			{
				const int code(hullEdgeStep(pQuery, pT, e));
				if(code != -2) return code;
				// A new walk from the triangle reached.
				e = 0;
				tries = 3;
				numMoves = 0;
				bEntered = true;
				continue;
			}
		}
		e = next3(e);
		if(--tries == 0) return -1;
	}
}

int Dt2::hullEdgeStep(const Point2* pQuery, Triangle2*& pT, int e)
{
	const GeomTest& gt(geomPredicates);
	const int e1((e + 1) % 3), e2((e + 2) % 3);
	const Orientation2 a(geomfilter::orientation(gt, *pT->getCorner(e2), *pT->getCorner(e), *pQuery));
	const Orientation2 b(geomfilter::orientation(gt, *pT->getCorner(e), *pT->getCorner(e1), *pQuery));
	// p lies on the line of edge e, so at most one of a and b is CW.
	if(a == ORIENTATION2_CW)
	{
		Triangle2* pN(pT->getOppositeTriangle(e1));
		if(pN == NULL) return e1;
		pT = pN;
	}
	else if(b == ORIENTATION2_CW)
	{
		Triangle2* pN(pT->getOppositeTriangle(e2));
		if(pN == NULL) return e2;
		pT = pN;
	}
	if(a == ORIENTATION2_CCW && b == ORIENTATION2_CCW) return e;
	return -2;
}

int Dt2::locateAtHullEdge(const Point2* pQuery, Triangle2*& pT, int edge)
{
	const int code(hullEdgeStep(pQuery, pT, edge));
	if(code != -2) return code;
	return locateWalk(pQuery, pT);
}

Triangle2* Dt2::locate(const Point2& p)
{
	if(!is2D()) return NULL;
	if(!std::isfinite(p.x()) || !std::isfinite(p.y())) return NULL;
	Triangle2* pT(vertexVault.getCloT(keyOf(p)));
	if(pT == NULL) pT = getOneValidTriangle();
	if(pT == NULL) return NULL;
	const int code(locateWalk(&p, pT));
	return (code == -1 || code == 4) ? pT : NULL;
}

} // namespace ORVEL_TRIVANE2D
