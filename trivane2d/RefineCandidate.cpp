#include "RefineCandidate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Diagnostics.h"
#include "MeshGenParams.h"
#include "GeomTest.h"
#include "VertexOrder.h"

namespace ORVEL_TRIVANE2D {

RefineCandidate::RefineCandidate(Dt2* pDt2_, Triangle2* pT):
	RefineCandidate(pDt2_, pT, true)
{
}

RefineCandidate::RefineCandidate(Dt2* pDt2_, Triangle2* pT, bool bWalkNow):
	pDt2(pDt2_),
	pBadTriangle(pT),
	pReachedTriangle(pT),
	steinerPoint(),
	circumradius(0.0),
	location(-1),
	bValidDual(false),
	vSqEdgeLengths{0.0, 0.0, 0.0},
	bLengths(false),
	bLocated(false),
	bArea(false),
	area(0.0),
	maxEdgeLengthRead(HUGE_VAL),
	maxTriangleAreaRead(HUGE_VAL),
	bAngleOnly(false),
	bJudgedByWalk(false)
{
	std::pair<Point2, bool> dual(pBadTriangle->getDual());
	steinerPoint = dual.first;
	bValidDual = dual.second;
	const bool bFinite(std::isfinite(steinerPoint.x()) && std::isfinite(steinerPoint.y()));
	circumradius = bFinite ? std::sqrt(sqDistance25D(*pBadTriangle->getCorner(0), steinerPoint)) : HUGE_VAL;
	for(int i = 0; i < 3; ++i)
	{
		badCorners[i] = pBadTriangle->getCorner(i);
		reachedCorners[i] = badCorners[i];
	}
	if(bWalkNow) locate();
}

void RefineCandidate::locate()
{
	if(bLocated) return;
	bLocated = true;
	// A walk toward a point that is not finite would never end (no
	// orientation test can place it), and a degenerate triangle's far point
	// is never used (needRefinement rejects it first): neither is walked.
	const bool bFinite(std::isfinite(steinerPoint.x()) && std::isfinite(steinerPoint.y()));
	if(!bValidDual || !bFinite) return;
	location = locateSteinerPoint(&steinerPoint, pReachedTriangle);
	for(int i = 0; i < 3; ++i) reachedCorners[i] = pReachedTriangle->getCorner(i);
}

int RefineCandidate::locateSteinerPoint(Point2* p, Triangle2*& pT)
{
	const GeomTest& gt(*pDt2->getGeomTest());
	int e(0);
	int tries(3);
	unsigned steps(0);
	for(;;)
	{
		const Orientation2 o(gt.getOrientation2(pT, e, p));
		if(o == ORIENTATION2_CW)
		{
			Triangle2* pN(pT->getOppositeTriangle(e));
			if(pN == NULL || pDt2->isConstraint(pT, e))
			{
				return e;
			}
			const int k(pN->getIntraTriangleIndex(pT));
			pT = pN;
			e = (k + 1) % 3;
			tries = 2;
			++steps;
			if(steps > 2000)
			{
				e = pDt2->drawWalkRandom() % 3;
				tries = 3;
				// The random walk ends with probability one; this bound makes
				// sure it ends. The candidate is then left alone (code 4).
				if(steps > 2000000) return 4;
			}
			continue;
		}
		if(o == ORIENTATION2_COLLINEAR)
		{
			for(int i = 0; i < 3; ++i)
			{
				if(*pT->getCorner(i) == *p) return 4;
			}
			if(pT->getOppositeTriangle(e) == NULL) return pDt2->locateAtHullEdge(p, pT, e);
		}
		e = (e + 1) % 3;
		if(--tries == 0) return -1;
	}
}

bool RefineCandidate::needRefinement(MeshGenParams* pParams)
{
	if(!bValidDual) return false;
	// Overflowed lengths or area would exceed every size limit for ever.
	if(isBeyondDoubleRange()) return false;
	// Where the Steiner point lies matters here only when constraints must
	// not be split; otherwise not before the last test.
	if(!pParams->bConstraintSplitting)
	{
		locate();
		bJudgedByWalk = location >= 0;
		if(bJudgedByWalk) return false;
	}
	maxEdgeLengthRead = pParams->getMaxEdgeLength(pBadTriangle);
	bool bTooLarge(maxEdgeLengthRead < std::sqrt(vSqEdgeLengths[2]));
	if(!bTooLarge)
	{
		maxTriangleAreaRead = pParams->getMaxTriangleArea(pBadTriangle);
		// A measurable triangle's area is finite, so no area exceeds the
		// largest double: only a smaller limit needs the area.
		bTooLarge = maxTriangleAreaRead < DBL_MAX && maxTriangleAreaRead < getAreaOnce();
	}
	if(bTooLarge)
	{
		// A triangle to refine knows where its Steiner point lies.
		locate();
		return true;
	}
	const double shortest(std::sqrt(vSqEdgeLengths[0]));
	// No angle can be below a limit of zero or less; a negative sine would
	// otherwise call every triangle bad.
	if(!(pParams->minAngleDegree > 0.0)) return false;
	if(!(circumradius / shortest > 0.5 / std::sin(pParams->minAngleDegree / 180.0 * 3.141592653589793))) return false;
	if(isConstraintAngle(pParams->minAngleDegree)) return false;
	if(shortest < pParams->minEdgeLength / 10.0) return false;
	locate();
	// Below, where the walk ended decides.
	bJudgedByWalk = true;
	switch(location)
	{
		case -1:
			bAngleOnly = circumradius >= pParams->minEdgeLength;
			return bAngleOnly;
		case 0:
		case 1:
		case 2:
			bAngleOnly = std::sqrt(pReachedTriangle->getSquaredEdgeLength(location)) >= 2.0 * pParams->minEdgeLength;
			return bAngleOnly;
		case 4:
			return false;
		default:
			printError("RefineCandidate::needRefinement", "bug, unexpected case");
			return false;
	}
}

int RefineCandidate::getShortestEdgeIndex() const
{
	int best(0);
	double bestSq(pBadTriangle->getSquaredEdgeLength(0));
	for(int i = 1; i < 3; ++i)
	{
		const double sq(pBadTriangle->getSquaredEdgeLength(i));
		if(sq < bestSq)
		{
			best = i;
			bestSq = sq;
		}
	}
	return best;
}

bool RefineCandidate::isConstraintAngle(double minAngleDegree)
{
	// Each edge looked up once.
	bool aConstraint[3];
	for(int i = 0; i < 3; ++i) aConstraint[i] = pDt2->isConstraint(pBadTriangle, i);
	for(int i = 0; i < 3; ++i)
	{
		if(!aConstraint[(i + 1) % 3] || !aConstraint[(i + 2) % 3]) continue;
		const Point2& c(*pBadTriangle->getCorner(i));
		Vector2 u(*pBadTriangle->getCorner((i + 1) % 3) - c);
		Vector2 v(*pBadTriangle->getCorner((i + 2) % 3) - c);
		u = normalize(u);
		v = normalize(v);
		double cosine(u.x() * v.x() + u.y() * v.y());
		cosine = std::max(-1.0, std::min(1.0, cosine));
		if(minAngleDegree > std::acos(cosine) / 3.14159 * 180.0) return true;
	}
	return false;
}

bool RefineCandidate::isBeyondDoubleRange()
{
	// A triangle of the mesh is never flat: a centre that is no regular one
	// (products that vanish or cancel beyond what doubles resolve) belongs
	// to a triangle too flat for doubles.
	if(!bValidDual) return true;
	computeSqEdgeLengths();
	// A circumradius whose square overflows belongs to a triangle too flat
	// for doubles: its circumcentre lies beyond every edge that a split could
	// shorten, so splits would go on without end.
	if(!std::isfinite(steinerPoint.x()) || !std::isfinite(steinerPoint.y()) || !std::isfinite(vSqEdgeLengths[2]) ||
	   !std::isfinite(circumradius))
	{
		return true;
	}
	// A squared edge length that underflows to zero belongs to a triangle
	// too small for doubles (the corners of a mesh triangle differ): every
	// length test would read zero and pass it unrefined without a word.
	if(vSqEdgeLengths[0] == 0.0 || circumradius == 0.0) return true;
	// Edges below 1e75 keep every factor of Heron's product below 1.5e75,
	// the product below 1e301: the area is finite without computing it.
	if(vSqEdgeLengths[2] < 1e150) return false;
	return !std::isfinite(getAreaOnce());
}

double RefineCandidate::getAreaOnce()
{
	if(bArea) return area;
	bArea = true;
	computeSqEdgeLengths();
	// Heron's formula would turn overflowed lengths into a NaN and warn.
	area = std::isfinite(vSqEdgeLengths[2]) ? pBadTriangle->getArea() : HUGE_VAL;
	return area;
}

void RefineCandidate::computeSqEdgeLengths()
{
	if(bLengths) return;
	bLengths = true;
	const Point2& c0(*pBadTriangle->getCorner(0));
	const Point2& c1(*pBadTriangle->getCorner(1));
	const Point2& c2(*pBadTriangle->getCorner(2));
	vSqEdgeLengths[0] = sqDistance25D(c1, c2);
	vSqEdgeLengths[1] = sqDistance25D(c2, c0);
	vSqEdgeLengths[2] = sqDistance25D(c0, c1);
	std::sort(vSqEdgeLengths, vSqEdgeLengths + 3);
}

void RefineCandidate::sortedCorners(const Point2* aOut[3]) const
{
	for(int i = 0; i < 3; ++i) aOut[i] = badCorners[i];
	if(vertexLess(aOut[1], aOut[0])) std::swap(aOut[0], aOut[1]);
	if(vertexLess(aOut[2], aOut[1])) std::swap(aOut[1], aOut[2]);
	if(vertexLess(aOut[1], aOut[0])) std::swap(aOut[0], aOut[1]);
}

bool RefineCandidate::precedes(const RefineCandidate& other) const
{
	if(circumradius != other.circumradius) return circumradius > other.circumradius;
	if(steinerPoint.x() != other.steinerPoint.x()) return steinerPoint.x() < other.steinerPoint.x();
	if(steinerPoint.y() != other.steinerPoint.y()) return steinerPoint.y() < other.steinerPoint.y();
	const Point2* aMine[3];
	const Point2* aOther[3];
	sortedCorners(aMine);
	other.sortedCorners(aOther);
	for(int i = 0; i < 3; ++i)
	{
		if(vertexLess(aMine[i], aOther[i])) return true;
		if(vertexLess(aOther[i], aMine[i])) return false;
	}
	return false;
}

bool RefineCandidate::isBadUnchanged() const
{
	for(int i = 0; i < 3; ++i)
	{
		if(pBadTriangle->getCorner(i) != badCorners[i]) return false;
	}
	return true;
}

bool RefineCandidate::isUnchanged() const
{
	if(!isBadUnchanged()) return false;
	for(int i = 0; i < 3; ++i)
	{
		if(pReachedTriangle->getCorner(i) != reachedCorners[i]) return false;
	}
	return true;
}

ConstraintSegment2* RefineCandidate::getConstraintSegment(int i) const
{
	if(location < 0) return NULL;
	return pDt2->getConstraintSegment(pReachedTriangle->getCorner((i + 1) % 3), pReachedTriangle->getCorner((i + 2) % 3));
}

double RefineCandidate::getRadiusEdgeRatio() const
{
	return circumradius / std::sqrt(vSqEdgeLengths[0]);
}

} // namespace ORVEL_TRIVANE2D
