// Delaunay refinement of one zone: Steiner points at circumcentres, splits
// of constraint segments and hull edges where a circumcentre lies beyond
// them, and removal of earlier Steiner points near such splits.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <set>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomUtils.h"
#include "MeshGenParams.h"
#include "RefineCandidate.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// MeshGenParams as built by the simple refinement call.
class MyLocalParams: public MeshGenParams
{
public:
	explicit MyLocalParams(Zone2* pZone_): MeshGenParams(pZone_) {}
	~MyLocalParams() override {}
};

bool candidateLess(const RefineCandidate* pA, const RefineCandidate* pB)
{
	if(*pA < *pB) return true;
	if(*pB < *pA) return false;
	return pA->getBadTriangle() < pB->getBadTriangle();
}

// Passes of one sweep (each inserts at least one vertex). A refinement that
// keeps inserting and removing the same points would otherwise never end.
const unsigned MAX_PASSES_PER_SWEEP(1000);

} // namespace

void Dt2::refine(Zone2* pZone, double minAngleDegree, double minEdgeLength, double maxEdgeLength, bool bConstraintSplitting)
{
	// The parameter object reads the zone: refuse a deleted or foreign one
	// before that.
	if(pZone != NULL && sZones.find(pZone) == sZones.end())
	{
		printError("Dt2::refineMain()", "The zone does not belong to this triangulation (deleted or foreign), return");
		return;
	}
	MyLocalParams params(pZone);
	params.minAngleDegree = minAngleDegree;
	params.minEdgeLength = minEdgeLength;
	params.maxEdgeLength = maxEdgeLength;
	params.bConstraintSplitting = bConstraintSplitting;
	refineMain(&params);
}

void Dt2::refineAdvanced(MeshGenParams* pParams)
{
	refineMain(pParams);
}

void Dt2::refineMain(MeshGenParams* pParams)
{
	if(pParams == NULL || pParams->pZone == NULL)
	{
		printError("Dt2::refine(..)", "Zone==NULL");
		return;
	}
	Zone2* pZone(pParams->pZone);
	// A deleted zone or one of another triangulation would have this mesh's
	// operations run on triangles it does not own.
	if(sZones.find(pZone) == sZones.end())
	{
		printError("Dt2::refineMain()", "The zone does not belong to this triangulation (deleted or foreign), return");
		return;
	}
	if(pZone->getZoneLocation() != ZL_INSIDE && pZone->getZoneLocation() != ZL_BOUNDED)
	{
		printError("Dt2::refineMain()", "New behavior since Trivane 1.39: The zoneLocation must be ZL_INSIDE or ZL_BOUNDED. Please convert the zone using pZone->convertToBoundedZone(..)");
		return;
	}
	if(pParams->minAngleDegree > 30.0)
	{
		printError("Dt2::refine(..)", "minAngleDegree must be <=30.0, return");
		return;
	}
	int quiet(0);
	for(int sweep = 0; sweep < 100; ++sweep)
	{
		std::vector<Triangle2*> vZoneT;
		if(is2D()) pZone->getTriangles(vZoneT);
		std::set<Triangle2*> sWork(vZoneT.begin(), vZoneT.end());
		bool bChanged(false);
		for(unsigned pass = 0;; ++pass)
		{
			if(pass == MAX_PASSES_PER_SWEEP)
			{
				printWarning("Dt2::refineMain()", "The limit of refinement passes is reached, continuing with the next sweep");
				break;
			}
			std::vector<RefineCandidate*> vCandidates;
			collectRefineCandidates(sWork, vCandidates, pParams);
			sWork.clear();
			refineTriangles(sWork, vCandidates);
			for(RefineCandidate* pC: vCandidates) delete pC;
			if(sWork.empty()) break;
			bChanged = true;
			vertexVault.compact(false);
		}
		applyConstraintsAndZones();
		if(bChanged)
		{
			quiet = 0;
		}
		else
		{
			++quiet;
			if(quiet > 1) return;
		}
	}
}

void Dt2::collectRefineCandidates(std::set<Triangle2*>& sWork, std::vector<RefineCandidate*>& vOut, MeshGenParams* pParams)
{
	applyConstraintsAndZones();
	std::vector<Triangle2*> vZoneT;
	if(is2D()) pParams->pZone->getTriangles(vZoneT);
	if(vZoneT.empty())
	{
		printWarning("uniformRefinement(..)", "pZone is empty, invalid operation, return");
		return;
	}
	std::sort(vZoneT.begin(), vZoneT.end());
	for(Triangle2* pT: sWork)
	{
		if(!std::binary_search(vZoneT.begin(), vZoneT.end(), pT)) continue;
		RefineCandidate* pC(new RefineCandidate(this, pT));
		if(pC->needRefinement(pParams)) vOut.push_back(pC);
		else delete pC;
	}
	std::stable_sort(vOut.begin(), vOut.end(), candidateLess);
}

void Dt2::refineTriangles(std::set<Triangle2*>& sWork, std::vector<RefineCandidate*>& vCandidates)
{
	std::vector<Triangle2*> vFan;
	for(RefineCandidate* pC: vCandidates)
	{
		if(!pC->isUnchanged()) continue;
		Triangle2* pReached(pC->getReachedTriangle());
		if(sWork.find(pReached) != sWork.end() ||
		   std::find(vFreeTriangles.begin(), vFreeTriangles.end(), pReached) != vFreeTriangles.end())
		{
			sWork.insert(pC->getBadTriangle());
			continue;
		}
		const Point2 s(pC->getSteinerPoint());
		const int location(pC->getLocationCode());
		Point2* pV(NULL);
		if(location == 4)
		{
			continue;
		}
		else if(location == -1)
		{
			pV = createPoint(s.x(), s.y());
			insertIntoTriangle(pV, pReached);
			sSteinerVertices.insert(pV);
		}
		else
		{
			const int e(location);
			Point2* pA(pReached->getCorner((e + 1) % 3));
			Point2* pB(pReached->getCorner((e + 2) % 3));
			ConstraintSegment2* pSeg(pConstraintMgr->getConstraintSegment(pA, pB));
			Point2* p0(pA);
			Point2* p1(pB);
			if(pSeg != NULL)
			{
				p0 = pSeg->getSrc();
				p1 = pSeg->getTrg();
			}
			const Point2 m(pReached->getOppositeTriangle(e) != NULL ?
				centerWithShift(*p0, *p1) :
				getEdgeSplitPoint(pReached, e, geomPredicates));
			if(m == *p0 || m == *p1)
			{
				printWarning("Dt2::refineTriangles()", "Double precision arithmetic does not allow to split a segment further, giving up");
				for(int j = 0; j < 3; ++j)
				{
					std::cout << "EdgeLen2D(" << j << "): " << std::sqrt(pReached->getSquaredEdgeLength(j)) << std::endl;
				}
				continue;
			}
			pV = insert(m);
			if(pSeg != NULL) pSeg->split(pV);
			removeNearbySteinerPoints(pV, sqDistance25D(*pV, *p0));
		}
		// A removal above may have taken pV's neighbourhood apart but never
		// pV itself (it is no Steiner point or it was just made).
		if(pV->getIncidentTriangle() == NULL) continue;
		vFan.clear();
		getIncidentTriangles(pV, vFan);
		sWork.insert(vFan.begin(), vFan.end());
	}
}

void Dt2::removeNearbySteinerPoints(Point2* pV, double sqRadius)
{
	std::vector<Point2*> vRemove;
	std::vector<Triangle2*> vFan;
	for(Point2* pW: sSteinerVertices)
	{
		if(pW == pV || !(sqDistance25D(*pV, *pW) < sqRadius)) continue;
		vRemove.push_back(pW);
	}
	for(Point2* pW: vRemove)
	{
		sSteinerVertices.erase(pW);
		if(pW->getIncidentTriangle() == NULL) continue;
		// A Steiner point that a later constraint runs through is a
		// constraint vertex now; removing it would cut the constraint.
		vFan.clear();
		getIncidentTriangles(pW, vFan);
		bool bOnConstraint(false);
		for(Triangle2* pT: vFan)
		{
			const int k(pT->getIntraTriangleIndex(pW));
			if(pConstraintMgr->hasConstraintSegment(pW, pT->getCorner((k + 1) % 3)) ||
			   pConstraintMgr->hasConstraintSegment(pW, pT->getCorner((k + 2) % 3)))
			{
				bOnConstraint = true;
				break;
			}
		}
		if(!bOnConstraint) remove(pW);
	}
}

} // namespace ORVEL_TRIVANE2D
