// Index arithmetic and fan steps shared by the triangulation's insertion,
// location, removal and queries.
#pragma once

#include "Point2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

// (e + 1) % 3 and (e + 2) % 3 for e in 0..2, without the division: the
// corner loads of every walk step wait for these indices.
inline int next3(int e)
{
	return e == 2 ? 0 : e + 1;
}

inline int prev3(int e)
{
	return e == 0 ? 2 : e - 1;
}

// Next triangle counter-clockwise around pVtx (NULL past the hull).
inline Triangle2* ccwNext(Point2* pVtx, Triangle2* pT)
{
	return pT->getOppositeTriangle(next3(pT->getIntraTriangleIndex(pVtx)));
}

// The triangle at the clockwise end of pVtx's fan, starting from pStartT
// (pStartT itself around an interior vertex that has no end).
inline Triangle2* clockwiseEnd(Point2* pVtx, Triangle2* pStartT)
{
	Triangle2* pT(pStartT);
	for(;;)
	{
		Triangle2* pPrev(pT->getOppositeTriangle(prev3(pT->getIntraTriangleIndex(pVtx))));
		if(pPrev == NULL || pPrev == pStartT) return pT;
		pT = pPrev;
	}
}

// Calls f(pT, i), pVtx being corner i of pT, on the triangles around pVtx
// in the order of Dt2::getIncidentTriangles until f returns true; without
// a list. The index serves the step to the next triangle too.
template<class F>
inline void visitFan(Point2* pVtx, F f)
{
	Triangle2* pStartT(pVtx->getIncidentTriangle());
	if(pStartT == NULL) return;
	Triangle2* pT(pStartT);
	do
	{
		const int i(pT->getIntraTriangleIndex(pVtx));
		if(f(pT, i)) return;
		Triangle2* pNext(pT->getOppositeTriangle(next3(i)));
		pT = pNext != NULL ? pNext : clockwiseEnd(pVtx, pStartT);
	} while(pT != pStartT);
}

} // namespace ORVEL_TRIVANE2D
