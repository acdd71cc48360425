// The mesh step of conforming constraint insertion: a keep-Delaunay piece
// that is a mesh edge but not locally Delaunay is split at a new vertex
// inside its two triangles (ConstraintMgr decides where, Dt2 splits).
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "GeomFilters.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

Point2* Dt2::splitConstraintEdge(Triangle2* pT, int i, const Point2& s, ConstraintSegment2* pSeg)
{
	Triangle2* pN(pT->getOppositeTriangle(i));
	if(pN == NULL) return NULL;
	const int j(pN->getIntraTriangleIndex(pT));
	Point2* pA(pT->getCorner(i));
	Point2* p(pT->getCorner(next3(i)));
	Point2* q(pT->getCorner(prev3(i)));
	Point2* pB(pN->getCorner(j));
	// The four triangles around s must turn counter-clockwise: a point
	// that rounds off the edge stays strictly inside the quadrilateral.
	const Point2* aCheck[4][2] = {{q, pA}, {pA, p}, {p, pB}, {pB, q}};
	for(const Point2* const* pair: aCheck)
	{
		if(geomfilter::orientation(geomPredicates, s, *pair[0], *pair[1]) != ORIENTATION2_CCW) return NULL;
	}
	Triangle2* pOutQA(pT->getOppositeTriangle(next3(i)));
	Triangle2* pOutAP(pT->getOppositeTriangle(prev3(i)));
	Triangle2* pOutPB(pN->getOppositeTriangle(next3(j)));
	Triangle2* pOutBQ(pN->getOppositeTriangle(prev3(j)));
	Point2* pS(createPoint(s.x(), s.y()));
	// Sorted into the store once its tail grows long: a fan of splits
	// would otherwise leave every later lookup by coordinates a scan of all
	// the new vertices.
	if(vertexVault.dupIsClean()) vertexVault.compact(true);
	// s at corner 0 of each, its outer edge opposite: the flips below take
	// edge 0.
	Triangle2* pSQA(pT);
	Triangle2* pSPB(pN);
	pSQA->setProperties(pS, q, pA);
	pSPB->setProperties(pS, p, pB);
	Triangle2* pSAP(createTriangle(pS, pA, p));
	Triangle2* pSBQ(createTriangle(pS, pB, q));
	pSQA->setOppTriangle(0, pOutQA);
	pSQA->setOppTriangle(1, pSAP);
	pSQA->setOppTriangle(2, pSBQ);
	pSAP->setOppTriangle(0, pOutAP);
	pSAP->setOppTriangle(1, pSPB);
	pSAP->setOppTriangle(2, pSQA);
	pSPB->setOppTriangle(0, pOutPB);
	pSPB->setOppTriangle(1, pSBQ);
	pSPB->setOppTriangle(2, pSAP);
	pSBQ->setOppTriangle(0, pOutBQ);
	pSBQ->setOppTriangle(1, pSQA);
	pSBQ->setOppTriangle(2, pSPB);
	// pT and pN stay linked from pOutQA and pOutPB.
	if(pOutAP != NULL) pOutAP->setOppTriangle(pOutAP->getIntraTriangleIndex(pT), pSAP);
	if(pOutBQ != NULL) pOutBQ->setOppTriangle(pOutBQ->getIntraTriangleIndex(pN), pSBQ);
	// The pieces are constraints before the flips, which keep them.
	pSeg->split(pS);
	// Lawson flips of the edges opposite s (edge 0; a flip keeps s at
	// corner 0 of both triangles) that are no constraints.
	std::vector<Triangle2*>& vStack(vFlipStack);
	vStack.clear();
	Triangle2* aNew[4] = {pSQA, pSAP, pSPB, pSBQ};
	for(Triangle2* pNew: aNew) vStack.push_back(pNew);
	while(!vStack.empty())
	{
		Triangle2* pF(vStack.back());
		vStack.pop_back();
		Triangle2* pG(pF->getOppositeTriangle(0));
		if(pG == NULL || pConstraintMgr->hasConstraintSegment(pF->getCorner(1), pF->getCorner(2))) continue;
		if(!geomfilter::isInCircle(geomPredicates, pG, pS)) continue;
		flipEdge(pF, 0);
		vStack.push_back(pF);
		vStack.push_back(pG);
	}
	return pS;
}

} // namespace ORVEL_TRIVANE2D
