// Constraint creation and the two ways a constraint segment enters the mesh:
// conforming (split until its pieces are Delaunay edges) and forced (the
// walk along the segment collects the crossed triangles, which
// Dt2_cavity.cpp replaces by the two filled sides of the new edge).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomFilters.h"
#include "GeomUtils.h"
#include "Segment2.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

namespace {

// The boundary record of the edge opposite corner i of a triangle about to
// be removed: its ends in the triangle's direction and the triangle outside.
inline CavityEdge cavityEdge(Triangle2* pT, int i)
{
	return CavityEdge(pT->getCorner((i + 1) % 3), pT->getCorner((i + 2) % 3), pT->getOppositeTriangle(i), -1, pT);
}

bool hasOnlyFiniteEnds(const std::vector<Segment2>& vSegments)
{
	for(const Segment2& seg: vSegments)
	{
		if(!hasFiniteEnds(seg)) return false;
	}
	return true;
}

// The segments with finite end points, in order; a warning names each
// other one by its index.
std::vector<Segment2> finiteSegments(const std::vector<Segment2>& vSegments)
{
	std::vector<Segment2> vFinite;
	vFinite.reserve(vSegments.size());
	for(size_t i = 0; i < vSegments.size(); ++i)
	{
		const Segment2& seg(vSegments[i]);
		if(hasFiniteEnds(seg)) vFinite.push_back(seg);
		else printWarning("Dt2::createConstraint(..)", "segment " + std::to_string(i) + " has a non-finite end point, skipped");
	}
	if(vFinite.empty()) printWarning("Dt2::createConstraint(..)", "no segment with finite end points, returning NULL");
	return vFinite;
}

} // namespace

ConstraintGraph2* Dt2::createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments)
{
	if(vSegments.empty())
	{
		printWarning("Dt2::createConstraint(..)", "vSegments is empty, returning NULL");
		return NULL;
	}
	// A non-finite end point has no place in the mesh, and its coordinates
	// would break every order the end points are sorted and searched by.
	if(!hasOnlyFiniteEnds(vSegments))
	{
		std::vector<Segment2> vFinite(finiteSegments(vSegments));
		if(vFinite.empty()) return NULL;
		return createConstraint(vFinite, cis, bOrientedSegments);
	}
	if(bOrientedSegments) return pConstraintMgr->createConstraint_oriented(vSegments, cis);
	return pConstraintMgr->createConstraint(vSegments, cis);
}

void Dt2::insertConstraintSegmentKeepDelaunay(ConstraintSegment2* pCSeg)
{
	// The piece enters as an edge the way a forced one does, split at the
	// vertices and crossings on its way. Splitting pieces that are no
	// Delaunay edges waits until every piece is an edge
	// (ConstraintMgr::conformKeepDelaunayPieces): a piece that is an edge
	// shows at once, in its two triangles, whether it needs a split and
	// where the new vertex goes in, and crossings are met as edges.
	insertConstraintSegmentIgnoreDelaunay(pCSeg);
}

void Dt2::insertConstraintSegmentIgnoreDelaunay(ConstraintSegment2* pCSeg)
{
	// Mostly the segment goes in whole (or is an edge already).
	Point2* pFirstSplit(treatConstraintZone(pCSeg->getSrc(), pCSeg->getTrg()));
	if(pFirstSplit == NULL || !pCSeg->split(pFirstSplit)) return;

	// The pieces wait on an explicit stack, the last child first, as the
	// recursion over the children would take them: a segment through a long
	// run of collinear vertices splits once per vertex.
	std::vector<ConstraintSegment2*>& vStack(cavity.vPieceStack);
	vStack.clear();
	if(vStack.capacity() == 0) vStack.reserve(CavityScratch::TYPICAL);
	pCSeg->getChildrenRec(vStack);
	while(!vStack.empty())
	{
		ConstraintSegment2* pSeg(vStack.back());
		vStack.pop_back();
		if(!pSeg->isAlive())
		{
			printWarning("insertConstraintSegmentIgnoreDelaunay()", "insufficient accuracy of the double number type");
			std::cout << "Constraint child-segment is dead: " << std::endl;
			std::cout << *pSeg << std::endl;
			std::cout << "length was: " << std::sqrt(sqDistance25D(*pSeg->getSrc(), *pSeg->getTrg())) << std::endl;
			continue;
		}
		Point2* pV(treatConstraintZone(pSeg->getSrc(), pSeg->getTrg()));
		if(pV == NULL) continue;
		if(!pSeg->split(pV)) continue;
		pSeg->getChildrenRec(vStack);
	}
}

Point2* Dt2::treatConstraintZone(Point2* p, Point2* q)
{
	cavity.bEdgeMade = false;
	if(p == q) return NULL;
	if(p->getIncidentTriangle() == NULL || q->getIncidentTriangle() == NULL)
	{
		printWarning("Dt2::treatConstraintZone()", "constraint endpoint is not a vertex of the mesh, segment skipped");
		return NULL;
	}

	// 1. The triangle around p through which the segment leaves p: none
	// when q is a neighbour already, or a neighbour lies on the segment.
	Triangle2* pStartT(NULL);
	int a(-1);
	bool bEdge(false);
	Point2* pOnSegment(NULL);
	// The fan goes counter-clockwise: a triangle's left corner is the next
	// one's right corner, whose side is then known already.
	Point2* pPrevL(NULL);
	Orientation2 prevF(ORIENTATION2_COLLINEAR);
	visitFan(p, [&](Triangle2* pT, int i) {
		Point2* pR(pT->getCorner(next3(i)));
		Point2* pL(pT->getCorner(prev3(i)));
		if(q == pR || q == pL)
		{
			bEdge = true;
			return true;
		}
		const Orientation2 d(pR == pPrevL ? prevF : geomfilter::orientation(geomPredicates, *p, *q, *pR));
		const Orientation2 f(geomfilter::orientation(geomPredicates, *p, *q, *pL));
		pPrevL = pL;
		prevF = f;
		if(d == ORIENTATION2_COLLINEAR && f == ORIENTATION2_CCW) pOnSegment = pR;
		else if(f == ORIENTATION2_COLLINEAR && d == ORIENTATION2_CW) pOnSegment = pL;
		else if(d == ORIENTATION2_CW && f == ORIENTATION2_CCW)
		{
			// A corner within rounding of the segment (a crossing vertex
			// of a nearly collinear constraint) is taken as on it: the
			// segment would cross its edges at fresh rounded points.
			if(isNearlyOnSegment(*pR, *p, *q, roundingTolerance(*pR))) pOnSegment = pR;
			else if(isNearlyOnSegment(*pL, *p, *q, roundingTolerance(*pL))) pOnSegment = pL;
			else
			{
				pStartT = pT;
				a = i;
			}
		}
		return pOnSegment != NULL || pStartT != NULL;
	});
	if(bEdge)
	{
		cavity.bEdgeMade = true;
		return NULL;
	}
	if(pOnSegment != NULL)
	{
		sSteinerVertices.erase(pOnSegment);
		return pOnSegment;
	}
	if(pStartT == NULL)
	{
		printWarning("Dt2::treatConstraintZone()", "no triangle around the source vertex leads to the target, segment skipped");
		return NULL;
	}

	// 2./3. Walk along p->q collecting the two sides of the cavity.
	cavity.reserveOnce();
	CavityEdgeList& vLeft(cavity.vLeft);
	CavityEdgeList& vRight(cavity.vRight);
	CavityTriangleList& vRemoved(cavity.vRemoved);
	vLeft.clear();
	vRight.clear();
	vRemoved.clear();
	vLeft.push_back(cavityEdge(pStartT, (a + 1) % 3));
	vRight.push_back(cavityEdge(pStartT, (a + 2) % 3));
	vRemoved.push_back(pStartT);
	Triangle2* pCur(pStartT);
	int e(a);
	const size_t maxSteps(numberOfTriangles() + 1);
	for(size_t step = 0; step < maxSteps; ++step)
	{
		Triangle2* pN(pCur->getOppositeTriangle(e));
		if(pN == NULL)
		{
			printWarning("Dt2::treatConstraintZone()", "the segment leaves the convex hull, segment skipped");
			return NULL;
		}
		vRemoved.push_back(pN);
		const int u(pN->getIntraTriangleIndex(pCur));
		Point2* pX(pN->getCorner((u + 1) % 3));
		Point2* pY(pN->getCorner((u + 2) % 3));
		Point2* pW(pN->getCorner(u));

		ConstraintSegment2* pCrossed(pConstraintMgr->getConstraintSegment(pX, pY));
		if(pCrossed != NULL) return splitCrossedConstraint(pCur, e, pCrossed, p, q);

		const Orientation2 o(geomfilter::orientation(geomPredicates, *p, *q, *pW));
		if(o == ORIENTATION2_COLLINEAR)
		{
			if(pW != q) return pW;
			vLeft.push_back(cavityEdge(pN, (u + 2) % 3));
			vRight.push_back(cavityEdge(pN, (u + 1) % 3));
			replaceCavity();
			cavity.bEdgeMade = true;
			return NULL;
		}
		if(isNearlyOnSegment(*pW, *p, *q, roundingTolerance(*pW))) return pW;
		if(o == ORIENTATION2_CCW)
		{
			vLeft.push_back(cavityEdge(pN, (u + 2) % 3));
			e = (u + 1) % 3;
		}
		else
		{
			vRight.push_back(cavityEdge(pN, (u + 1) % 3));
			e = (u + 2) % 3;
		}
		pCur = pN;
	}
	printWarning("Dt2::treatConstraintZone()", "walk did not reach the target, segment skipped");
	return NULL;
}

Point2* Dt2::splitCrossedConstraint(Triangle2* pT, int i, ConstraintSegment2* pCrossed, Point2* p, Point2* q)
{
	Point2* pX(pT->getCorner(next3(i)));
	Point2* pY(pT->getCorner(prev3(i)));
	Point2 crossing;
	if(!getIntersectionPoint(*pX, *pY, *p, *q, crossing))
	{
		// No point of the mesh's region to split at: give this segment
		// up, the mesh stays as it is.
		printWarning("Dt2::treatConstraintZone()", "unrepresentable intersection point");
		return NULL;
	}
	if(crossing == *pX) return pX;
	if(crossing == *pY) return pY;
	// The crossing vertex goes into the crossed edge, whose halves stay
	// constraint edges: no flip can take them away, and neither
	// constraint needs to be forced again.
	Point2* pZ(splitConstraintEdge(pT, i, crossing, pCrossed));
	if(pZ != NULL) return pZ;
	return splitBesideEdge(pT, i, crossing, pCrossed, p, q);
}

Point2* Dt2::splitBesideEdge(Triangle2* pT, int i, const Point2& crossing, ConstraintSegment2* pCrossed, Point2* p, Point2* q)
{
	// The rounded crossing lies outside the two triangles at the crossed
	// edge x-y (nearly parallel lines, or a sliver there). A vertex within
	// rounding of the other segment, between its ends, takes its place,
	// the one nearest that segment's line: an end of x-y splits p-q, an end
	// of p-q splits x-y (p-q, crossed there no more, goes in again later),
	// an apex of the two triangles within rounding of both splits both.
	// Any other vertex would bend a segment beyond rounding or make its
	// chain run back. Without one the crossing becomes a vertex of its own
	// beside the edge, and both segments are split there.
	Point2* pX(pT->getCorner(next3(i)));
	Point2* pY(pT->getCorner(prev3(i)));
	Triangle2* pN(pT->getOppositeTriangle(i));
	struct Candidate
	{
		Point2* pV;
		bool bOnCrossed;  // splits x-y
		bool bOnOwn;      // splits p-q
	};
	const Candidate aCandidates[6] = {{pX, false, true}, {pY, false, true}, {p, true, false}, {q, true, false},
		{pT->getCorner(i), true, true}, {pN->getCorner(pN->getIntraTriangleIndex(pT)), true, true}};
	const Candidate* pBest(NULL);
	for(const Candidate& c: aCandidates)
	{
		const double tol(roundingTolerance(*c.pV));
		if(c.bOnOwn && !isNearlyOnSegment(*c.pV, *p, *q, tol)) continue;
		if(c.bOnCrossed && !isNearlyOnSegment(*c.pV, *pX, *pY, tol)) continue;
		// Nearest the line it is put on (p-q where it is on both).
		const Point2* pA(c.bOnOwn ? p : pX);
		const Point2* pB(c.bOnOwn ? q : pY);
		if(pBest != NULL && !nearerToLine(*c.pV, *pA, *pB, *pBest->pV, *(pBest->bOnOwn ? p : pX), *(pBest->bOnOwn ? q : pY))) continue;
		pBest = &c;
	}
	Point2* pV(NULL);
	if(pBest != NULL) pV = pBest->pV;
	else pV = insertKeepingConstraints(crossing);
	if(pV == NULL) return NULL;
	if(pV != pX && pV != pY && pCrossed->isAlive()) pCrossed->split(pV);
	return (pV == p || pV == q) ? NULL : pV;
}

} // namespace ORVEL_TRIVANE2D
