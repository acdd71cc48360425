// Constraint creation and the two ways a constraint segment enters the mesh:
// conforming (split until its pieces are Delaunay edges) and forced (the
// walk along the segment collects the crossed triangles, which
// Dt2_cavity.cpp replaces by the two filled sides of the new edge).
#include <algorithm>
#include <cmath>
#include <iostream>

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

// v lies in the closed axis-parallel box of p and q, and is neither.
inline bool isInClosedBox(const Point2& v, const Point2& p, const Point2& q)
{
	if(v == p || v == q) return false;
	return std::min(p.x(), q.x()) <= v.x() && v.x() <= std::max(p.x(), q.x()) && std::min(p.y(), q.y()) <= v.y() && v.y() <= std::max(p.y(), q.y());
}

// v is within tol of the segment p-q and projects strictly inside it. The
// coordinates are taken relative to p and scaled by a power of two first,
// so that nothing overflows at any magnitude.
inline bool isNearlyOnSegment(const Point2& v, const Point2& p, const Point2& q, double tol)
{
	if(v == p || v == q) return false;
	double dx(q.x() * 0.5 - p.x() * 0.5), dy(q.y() * 0.5 - p.y() * 0.5);
	double wx(v.x() * 0.5 - p.x() * 0.5), wy(v.y() * 0.5 - p.y() * 0.5);
	double t(tol * 0.5);
	const double big(std::max(std::max(std::fabs(dx), std::fabs(dy)), std::max(std::fabs(wx), std::fabs(wy))));
	if(!(big > 0.0) || !std::isfinite(big)) return false;
	const int e(std::ilogb(big));
	dx = std::scalbn(dx, -e);
	dy = std::scalbn(dy, -e);
	wx = std::scalbn(wx, -e);
	wy = std::scalbn(wy, -e);
	t = std::scalbn(t, -e);
	const double len2(dx * dx + dy * dy);
	const double dot(wx * dx + wy * dy);
	if(!(dot > 0.0) || !(dot < len2)) return false;
	const double cross(wx * dy - wy * dx);
	return cross * cross <= t * t * len2;
}

} // namespace

ConstraintGraph2* Dt2::createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments)
{
	if(vSegments.empty())
	{
		printWarning("Dt2::createConstraint(..)", "vSegments is empty, returning NULL");
		return NULL;
	}
	if(bOrientedSegments) return pConstraintMgr->createConstraint_oriented(vSegments, cis);
	return pConstraintMgr->createConstraint(vSegments, cis);
}

void Dt2::insertConstraintSegmentKeepDelaunay(ConstraintSegment2* pCSeg)
{
	Point2* p(pCSeg->getSrc());
	Point2* q(pCSeg->getTrg());
	if(p->getIncidentTriangle() == NULL || q->getIncidentTriangle() == NULL)
	{
		// A removed vertex (or one that never entered the mesh) has no fan
		// to walk.
		printWarning("Dt2::insertConstraintSegmentKeepDelaunay()", "constraint endpoint is not a vertex of the mesh, segment skipped");
		return;
	}

	std::vector<Point2*> vNeighbours;
	vNeighbours.reserve(32);
	visitFan(p, [&vNeighbours](Triangle2* pT, int a) {
		vNeighbours.push_back(pT->getCorner(next3(a)));
		vNeighbours.push_back(pT->getCorner(prev3(a)));
		return false;
	});
	std::sort(vNeighbours.begin(), vNeighbours.end(), std::less<Point2*>());
	vNeighbours.erase(std::unique(vNeighbours.begin(), vNeighbours.end()), vNeighbours.end());
	if(std::binary_search(vNeighbours.begin(), vNeighbours.end(), q, std::less<Point2*>())) return;

	// A neighbour exactly on the segment. Collinear, so it lies strictly
	// between p and q exactly when it lies in their box (no squared
	// distances: they overflow above about 1e154).
	for(Point2* pV: vNeighbours)
	{
		if(geomfilter::orientation(geomPredicates, *p, *q, *pV) != ORIENTATION2_COLLINEAR) continue;
		if(isInClosedBox(*pV, *p, *q))
		{
			pCSeg->split(pV);
			return;
		}
	}

	const double u(ulpScale(geomPredicates.getMaxAbsCoordinate()));
	if(10.0 * u > std::fabs(p->x() - q->x()) && 10.0 * u > std::fabs(p->y() - q->y()))
	{
		printWarning("Dt2::insertConstraintSegmentKeepDelaunay()", "Double precision arithmetic does not allow to split a segment further, giving up. Incorrect result!");
		return;
	}

	// A neighbour closer to the segment than the resolution above: a
	// midpoint could land no nearer to the segment than that vertex, and the
	// two would split each other's pieces without end (constraints that are
	// collinear on paper but not in doubles, or that cross). Split at it.
	for(Point2* pV: vNeighbours)
	{
		if(isNearlyOnSegment(*pV, *p, *q, 10.0 * u))
		{
			pCSeg->split(pV);
			return;
		}
	}
	Point2* pV(insert(centerWithShift(*p, *q)));
	if(pV != NULL) pCSeg->split(pV);
}

void Dt2::insertConstraintSegmentIgnoreDelaunay(ConstraintSegment2* pCSeg)
{
	// Mostly the segment goes in whole (or is an edge already).
	Point2* pFirstSplit(treatConstraintZone(pCSeg->getSrc(), pCSeg->getTrg()));
	if(pFirstSplit == NULL || !pCSeg->split(pFirstSplit)) return;

	// The pieces wait on an explicit stack, the last child first, as the
	// recursion over the children would take them: a segment through a long
	// run of collinear vertices splits once per vertex.
	std::vector<std::pair<ConstraintSegment2*, bool> >& vStack(cavity.vPieceStack);
	std::vector<ConstraintSegment2*>& vChildren(cavity.vChildren);
	vStack.clear();
	vChildren.clear();
	if(vStack.capacity() == 0)
	{
		vStack.reserve(CavityScratch::TYPICAL);
		vChildren.reserve(CavityScratch::TYPICAL);
	}
	pCSeg->getChildrenRec(vChildren);
	for(ConstraintSegment2* pChild: vChildren) vStack.push_back(std::make_pair(pChild, false));
	while(!vStack.empty())
	{
		ConstraintSegment2* pSeg(vStack.back().first);
		const bool bFirst(vStack.back().second);
		vStack.pop_back();
		if(!bFirst && !pSeg->isAlive())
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
		vChildren.clear();
		pSeg->getChildrenRec(vChildren);
		for(ConstraintSegment2* pChild: vChildren) vStack.push_back(std::make_pair(pChild, false));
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
			pStartT = pT;
			a = i;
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

		if(pConstraintMgr->hasConstraintSegment(pX, pY))
		{
			Point2 crossing;
			if(!getIntersectionPoint(*pX, *pY, *p, *q, crossing))
			{
				// No point of the mesh's region to split at: give this
				// segment up, the mesh stays as it is.
				printWarning("Dt2::treatConstraintZone()", "unrepresentable intersection point");
				return NULL;
			}
			// The crossing lies next to the crossed edge.
			Point2* pZ(insertNear(crossing, pN));
			if(pZ == NULL) return NULL; // not finite: refused by the insertion
			if(pZ != pX && pZ != pY)
			{
				ConstraintSegment2* pCrossed(pConstraintMgr->getConstraintSegment(pX, pY));
				if(pCrossed != NULL) pCrossed->split(pZ);
			}
			if(pZ == p || pZ == q) return NULL;
			return pZ;
		}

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

} // namespace ORVEL_TRIVANE2D
