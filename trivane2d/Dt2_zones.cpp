// Zones of the triangulation: creation, deletion, growth from seed points,
// and the application of pending constraints.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomUtils.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// A zone keeps its graphs by pointer and reads them on every query: a graph
// of another triangulation dies with that one.
bool ownsGraphOf(const Dt2* pDt, const ConstraintGraph2* pGraph, const char* where)
{
	if(pGraph->getDt2() == pDt) return true;
	printError(where, "The constraint graph belongs to another triangulation, returning NULL");
	return false;
}

// The edges of the component with no neighbour in it, the component on the
// left of each.
void appendBorderEdges(const std::vector<Triangle2*>& vComp, std::vector<TriangleEdge>& vBorder)
{
	const std::set<Triangle2*> sComp(vComp.begin(), vComp.end());
	for(Triangle2* pT: vComp)
	{
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || sComp.find(pN) == sComp.end()) vBorder.push_back(TriangleEdge(pT, i));
		}
	}
}

} // namespace

Zone2* Dt2::createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc)
{
	if(!is2D())
	{
		printWarning("Dt2::createZone", "called on a triangulation which has no triangles yet. Returning NULL");
		return NULL;
	}
	Zone2* pZone(NULL);
	if(zoneLoc == ZL_GLOBAL ||
	   zoneLoc == ZL_RESULT_UNION || zoneLoc == ZL_RESULT_INTERSECTION ||
	   zoneLoc == ZL_RESULT_DIFFERENCE || zoneLoc == ZL_RESULT_SYMMETRIC_DIFFERENCE)
	{
		pZone = new Zone2(this, zoneLoc);
	}
	else
	{
		if(pConstraintGraph == NULL)
		{
			printError("Dt::createZone()", "pConstraintGraph==NULL, but zoneLoc!=ZL_GLOBAL or ZL_RESULT. Returning NULL");
			return NULL;
		}
		if(!ownsGraphOf(this, pConstraintGraph, "Dt2::createZone()")) return NULL;
		if(!pConstraintGraph->isOriented())
		{
			printWarning("Dt2::createZone()", "The constraint graph is not oriented, returning NULL");
			return NULL;
		}
		pZone = new Zone2(this, zoneLoc, pConstraintGraph);
	}
	sZones.insert(pZone);
	return pZone;
}

Zone2* Dt2::createZone(std::vector<ConstraintGraph2*> vGraphs, ZoneLocation zoneLoc, const Point2& seed)
{
	if(zoneLoc != ZL_GROW)
	{
		printError("Dt2::createZone()", "This overloaded version of createZone accepts only ZL_GROW as zoneLocation. Returning NULL");
		return NULL;
	}
	for(ConstraintGraph2* pGraph: vGraphs)
	{
		if(pGraph != NULL && !ownsGraphOf(this, pGraph, "Dt2::createZone()")) return NULL;
	}
	std::vector<Point2> vSeeds(1, seed); // x, y and custom index; no triangle
	Zone2* pZone(new Zone2(this, vGraphs, ZL_GROW, vSeeds));
	sZones.insert(pZone);
	return pZone;
}

Zone2* Dt2::createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, const Point2& seed)
{
	std::vector<ConstraintGraph2*> vGraphs(1, pConstraintGraph);
	return createZone(vGraphs, zoneLoc, seed);
}

Zone2* Dt2::createZone(std::vector<Triangle2*>& vTriangles)
{
	std::vector<std::vector<Triangle2*> > vComponents;
	getConnectedComponents(vTriangles, vComponents);
	std::vector<TriangleEdge> vBorder;
	std::vector<Point2> vSeeds;
	for(std::vector<Triangle2*>& vComp: vComponents)
	{
		std::sort(vComp.begin(), vComp.end());
		bool bSeed(false);
		for(size_t k = 0; k < vComp.size() && !bSeed; ++k)
		{
			Triangle2* pT(vComp[k]);
			Point2 bary(pT->getBarycenter());
			bool bInside(true);
			for(int i = 0; i < 3 && bInside; ++i)
			{
				if(geomPredicates.getOrientation2(pT, i, &bary) != ORIENTATION2_CCW) bInside = false;
			}
			if(bInside)
			{
				vSeeds.push_back(Point2(bary.x(), bary.y()));
				bSeed = true;
			}
		}
		// A component of slivers may hold no seed point; the zone grows
		// from its border (below), so it needs none.
		appendBorderEdges(vComp, vBorder);
	}
	// No triangles give no border and no graph; a zone over a NULL graph
	// could only fail later. The message is the one of an empty constraint.
	if(vBorder.empty())
	{
		printWarning("Dt2::createConstraint(..)", "vSegments is empty, returning NULL");
		return NULL;
	}
	// The border pieces are the mesh edges themselves, taken by their
	// vertices: a segment once given on such an edge and split since
	// through a vertex beside it is no border of these triangles.
	ConstraintGraph2* pGraph(pConstraintMgr->createConstraint(vBorder, CIS_IGNORE_DELAUNAY));
	std::vector<ConstraintGraph2*> vGraphs(1, pGraph);
	Zone2* pZone(new Zone2(this, vGraphs, ZL_GROW, vSeeds));
	pZone->growFromBorder();
	sZones.insert(pZone);
	return pZone;
}

Zone2* Dt2::createBoundedZone(std::vector<TriangleEdge>& vEdges, ConstraintInsertionStrategy cis)
{
	ConstraintGraph2* pGraph(pConstraintMgr->createConstraint(vEdges, cis));
	if(pGraph == NULL) return NULL;
	Zone2* pZone(new Zone2(this, ZL_BOUNDED, pGraph));
	sZones.insert(pZone);
	return pZone;
}

Zone2* Dt2::createInsideZone(std::vector<ConstraintGraph2*>& vGraphs)
{
	Zone2* pZone(new Zone2(this, vGraphs));
	sZones.insert(pZone);
	return pZone;
}

void Dt2::deleteZone(Zone2* pZone)
{
	std::set<Zone2*>::iterator it(sZones.find(pZone));
	if(it == sZones.end())
	{
		printWarning("Dt2::deleteZone(..)", "trying to delete a non-existing zone");
		return;
	}
	sZones.erase(it);
	for(Zone2* pOther: sZones) pOther->forgetInputZone(pZone);
	delete pZone;
}

void Dt2::destroyZones()
{
	for(Zone2* pZone: sZones) delete pZone;
	sZones.clear();
}

void Dt2::growZoneArea(std::vector<ConstraintGraph2*>& vGraphs, Point2* pSeed, std::vector<Triangle2*>& vOut)
{
	if(!is2D()) return;
	// A non-finite seed lies nowhere; the walk must not chase it.
	if(!std::isfinite(pSeed->x()) || !std::isfinite(pSeed->y())) return;
	Triangle2* pT(vertexVault.getCloT(keyOf(*pSeed)));
	if(pT == NULL)
	{
		printWarning("Dt2::growZoneArea()", "pStartT==NULL, no triangles");
		return;
	}
	const int code(locateWalk(pSeed, pT));
	if(code != -1 && code != 4) return;

	std::set<Triangle2*> sVisited;
	sVisited.insert(pT);
	std::vector<Triangle2*> vStack(1, pT);
	while(!vStack.empty())
	{
		Triangle2* pU(vStack.back());
		vStack.pop_back();
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pU->getOppositeTriangle(i));
			if(pN == NULL) continue;
			Point2* p0(pU->getCorner((i + 1) % 3));
			Point2* p1(pU->getCorner((i + 2) % 3));
			bool bBlocked(false);
			for(ConstraintGraph2* pGraph: vGraphs)
			{
				if(pGraph != NULL && pGraph->isConstraint(p0, p1))
				{
					bBlocked = true;
					break;
				}
			}
			if(bBlocked) continue;
			if(sVisited.insert(pN).second) vStack.push_back(pN);
		}
	}
	vOut.insert(vOut.end(), sVisited.begin(), sVisited.end());
}

void Dt2::applyConstraintsAndZones()
{
	if(!is2D())
	{
		printWarning("Dt2::applyConstraintsAndZones()", "The triangulation is not full dimensional yet. Nothing to do");
		return;
	}
	pConstraintMgr->apply();
	numGraphsApplied = pConstraintMgr->numberOfGraphs();
}

void Dt2::applyPendingConstraints()
{
	// Graphs are never deleted before the triangulation: a count that moved
	// means new segments. Cheap, so that every zone query can ask.
	if(is2D() && pConstraintMgr->numberOfGraphs() != numGraphsApplied) applyConstraintsAndZones();
}

} // namespace ORVEL_TRIVANE2D
