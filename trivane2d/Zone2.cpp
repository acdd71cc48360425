#include "Zone2.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "PointerSet.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

Zone2::Zone2(Dt2* pDt_, ZoneLocation zoneLoc_):
	pDt(pDt_),
	zoneLoc(zoneLoc_)
{
}

Zone2::Zone2(Dt2* pDt_, ZoneLocation zoneLoc_, ConstraintGraph2* pConstraintGraph):
	pDt(pDt_),
	zoneLoc(zoneLoc_)
{
	// A NULL graph is not kept: every use of the graphs would have to test
	// for it.
	if(pConstraintGraph == NULL)
	{
		printError("Zone2::Zone2(..)", "The ConstraintGraph is NULL");
	}
	else
	{
		vConstraintGraphs.push_back(pConstraintGraph);
		if(!pConstraintGraph->isOriented()) printError("Zone2::Zone2(..)", "The ConstraintGraph is not oriented");
	}
	if(zoneLoc != ZL_INSIDE && zoneLoc != ZL_OUTSIDE && zoneLoc != ZL_BOUNDED)
	{
		std::cout << "zoneLoc=" << int(zoneLoc) << std::endl;
		printError("Zone2::Zone2(..)", "The ZoneLocation for this constructor can only be one of ZL_INSIDE, ZL_OUTSIDE, ZL_BOUNDED");
	}
}

Zone2::Zone2(Dt2* pDt_, std::vector<ConstraintGraph2*> vConstraintGraphs_):
	pDt(pDt_),
	zoneLoc(ZL_INSIDE)
{
	if(vConstraintGraphs_.empty()) printError("Zone2::Zone2(..)", "vConstraintGraphs is empty");
	for(ConstraintGraph2* pGraph: vConstraintGraphs_)
	{
		if(pGraph == NULL) continue;
		vConstraintGraphs.push_back(pGraph);
		if(!pGraph->isOriented()) printError("Zone2::Zone2(..)", "One of the ConstraintGraphs is not oriented!");
	}
}

Zone2::Zone2(Dt2* pDt_, const std::vector<ConstraintGraph2*>& vConstraintGraphs_, ZoneLocation zoneLoc_, std::vector<Point2>& vStartPoints_):
	pDt(pDt_),
	zoneLoc(zoneLoc_),
	vStartPoints(vStartPoints_)
{
	for(ConstraintGraph2* pGraph: vConstraintGraphs_)
	{
		if(pGraph != NULL) vConstraintGraphs.push_back(pGraph);
	}
}

Zone2::~Zone2()
{
}

ConstraintGraph2* Zone2::getConstraintGraph() const
{
	if(vConstraintGraphs.size() == 1) return vConstraintGraphs[0];
	if(vConstraintGraphs.empty()) return NULL;
	printWarning("Zone2::getConstraintGraph()", "There is more than one constraint graph, use Zone2::getConstraintGraphs() instead. Returning NULL");
	return NULL;
}

void Zone2::forgetInputZone(Zone2* pZone)
{
	for(Zone2*& pIn: vInputZones)
	{
		if(pIn == pZone) pIn = NULL;
	}
}

void Zone2::getTriangles(std::vector<Triangle2*>& vTrianglesOut) const
{
	if(!pDt->is2D())
	{
		printWarning("Zone2::getTriangles()", "is2D() is false, nothing to return");
		return;
	}
	if(int(zoneLoc) < 0 || int(zoneLoc) > 8)
	{
		printError("Zone2::getTriangles()", "unknown zoneLoc value");
		return;
	}
	// Segments not yet in the mesh would let the flood run through them:
	// the zone is the one that refinement, which applies them, would see.
	pDt->applyPendingConstraints();
	switch(zoneLoc)
	{
		case ZL_GLOBAL:
		{
			std::vector<Triangle2*> vStart;
			Triangle2* pT(pDt->getOneValidTriangle());
			if(pT != NULL) vStart.push_back(pT);
			floodFill(vStart, vTrianglesOut);
			return;
		}
		case ZL_INSIDE:
		case ZL_BOUNDED:
		{
			std::vector<Triangle2*> vStart;
			initWorkspace(vStart);
			floodFill(vStart, vTrianglesOut);
			return;
		}
		case ZL_OUTSIDE:
		{
			// The triangles that are not inside: a ring that comes back over
			// its own edges can have a part of the mesh to the left of one
			// edge and to the right of another, and the two zones must
			// neither share it nor both miss it.
			std::vector<Triangle2*> vStart, vInside, vAll;
			initWorkspace(vStart);
			floodFill(vStart, vInside);
			pDt->getTrianglePointers(vAll);
			std::sort(vAll.begin(), vAll.end(), std::less<Triangle2*>());
			std::set_difference(vAll.begin(), vAll.end(), vInside.begin(), vInside.end(), std::back_inserter(vTrianglesOut), std::less<Triangle2*>());
			return;
		}
		case ZL_GROW:
		{
			if(bGrowFromBorder)
			{
				std::vector<Triangle2*> vStart;
				leftOfBorder(vStart);
				floodFill(vStart, vTrianglesOut);
				return;
			}
			std::vector<ConstraintGraph2*> vGraphs(vConstraintGraphs);
			for(const Point2& seed: vStartPoints)
			{
				Point2 seedCopy(seed);
				pDt->growZoneArea(vGraphs, &seedCopy, vTrianglesOut);
			}
			return;
		}
		default:
			getTriangles_RESULT(vTrianglesOut);
			return;
	}
}

void Zone2::initWorkspace(std::vector<Triangle2*>& vStartT) const
{
	if(zoneLoc != ZL_INSIDE && zoneLoc != ZL_OUTSIDE && zoneLoc != ZL_BOUNDED)
	{
		printError("Zone2::initWorkspace", "Wrong zoneLocation");
	}
	leftOfBorder(vStartT);
}

void Zone2::leftOfBorder(std::vector<Triangle2*>& vStartT) const
{
	std::vector<Triangle2*> vFan;
	// Per piece (lower address first) the passes that run from the lower to
	// the higher end minus those back: a piece run once each way is a slit
	// with the zone on both sides or on neither, one run twice the same way
	// is border as if run once. (A sorted list: refinement builds the zone
	// on every pass.)
	std::vector<std::pair<std::pair<Point2*, Point2*>, int> > vNet;
	for(ConstraintGraph2* pGraph: vConstraintGraphs)
	{
		std::vector<Point2*> vPolygon;
		pGraph->getPolygonVertices(vPolygon);
		vNet.clear();
		for(size_t i = 0; i + 1 < vPolygon.size(); i += 2)
		{
			Point2* pA(vPolygon[i]);
			Point2* pB(vPolygon[i + 1]);
			if(pA < pB) vNet.push_back(std::make_pair(std::make_pair(pA, pB), 1));
			else vNet.push_back(std::make_pair(std::make_pair(pB, pA), -1));
		}
		std::sort(vNet.begin(), vNet.end());
		size_t numKeys(0);
		for(size_t i = 0; i < vNet.size(); ++i)
		{
			if(numKeys > 0 && vNet[numKeys - 1].first == vNet[i].first) vNet[numKeys - 1].second += vNet[i].second;
			else vNet[numKeys++] = vNet[i];
		}
		vNet.resize(numKeys);
		for(size_t i = 0; i + 1 < vPolygon.size(); i += 2)
		{
			Point2* pA(vPolygon[i]);
			Point2* pB(vPolygon[i + 1]);
			// Only a pass in the piece's net direction starts the zone.
			const std::pair<Point2*, Point2*> key(pA < pB ? std::make_pair(pA, pB) : std::make_pair(pB, pA));
			const int net(std::lower_bound(vNet.begin(), vNet.end(), std::make_pair(key, INT_MIN))->second);
			if(net == 0 || (net > 0) != (pA < pB)) continue;
			// A vertex that is not (yet) part of the mesh has no fan.
			if(pA->getIncidentTriangle() == NULL) continue;
			vFan.clear();
			pDt->getIncidentTriangles(pA, vFan);
			for(Triangle2* pT: vFan)
			{
				const int k(pT->getIntraTriangleIndex(pA));
				if(pT->getCorner((k + 1) % 3) == pB)
				{
					vStartT.push_back(pT);
					break;
				}
			}
		}
	}
}

void Zone2::floodFill(std::vector<Triangle2*>& vStartT, std::vector<Triangle2*>& vOut) const
{
	const bool bBlocked(zoneLoc == ZL_INSIDE || zoneLoc == ZL_OUTSIDE || zoneLoc == ZL_BOUNDED || bGrowFromBorder);
	// Marked when pushed: each triangle is expanded once. A hash set without
	// a node per triangle, and one sort at the end.
	PointerSet<Triangle2> sVisited;
	sVisited.reserve(pDt->numberOfTriangles() + vStartT.size());
	const size_t numOut(vOut.size());
	for(Triangle2* pT: vStartT)
	{
		if(sVisited.insert(pT)) vOut.push_back(pT);
	}
	while(!vStartT.empty())
	{
		Triangle2* pT(vStartT.back());
		vStartT.pop_back();
		for(int a = 0; a < 3; ++a)
		{
			Triangle2* pN(pT->getOppositeTriangle(a));
			// Visited first: it is cheaper than the constraint lookups.
			if(pN == NULL || sVisited.contains(pN)) continue;
			if(bBlocked && isBorderEdge(pT->getCorner((a + 1) % 3), pT->getCorner((a + 2) % 3))) continue;
			sVisited.insert(pN);
			vStartT.push_back(pN);
			vOut.push_back(pN);
		}
	}
	std::sort(vOut.begin() + std::ptrdiff_t(numOut), vOut.end(), std::less<Triangle2*>());
}

void Zone2::markTriangles(std::vector<Triangle2*>& vOut) const
{
	vOut.clear();
	if(zoneLoc != ZL_INSIDE && zoneLoc != ZL_BOUNDED)
	{
		getTriangles(vOut);
		for(Triangle2* pT: vOut) pT->setState(true);
		return;
	}
	if(!pDt->is2D()) return;
	// The flood of floodFill with the state flag as its visited mark: no
	// set to fill and no sort, which refinement would pay on every pass.
	std::vector<Triangle2*> vStack;
	initWorkspace(vStack);
	for(Triangle2* pT: vStack)
	{
		if(pT->getState()) continue;
		pT->setState(true);
		vOut.push_back(pT);
	}
	floodMarked(vStack, vOut, NULL);
}

bool Zone2::updateMarkedTriangles(std::vector<Triangle2*>& vZone, const std::vector<Triangle2*>& vSeeds, std::vector<Triangle2*>& vNew) const
{
	if(zoneLoc != ZL_INSIDE && zoneLoc != ZL_BOUNDED) return false;
	if(!pDt->is2D()) return false;
	// A triangle that kept its flag is unchanged, so it still lies in the
	// zone. A changed one of the zone is joined to an unchanged one or to a
	// seed across edges that are no border, unless a whole part of the zone
	// between its borders changed and holds no seed: the next full marking
	// finds such a part.
	size_t numKept(0);
	for(Triangle2* pT: vZone)
	{
		if(pT->getState()) vZone[numKept++] = pT;
	}
	vZone.resize(numKept);
	std::vector<Triangle2*> vStack;
	for(Triangle2* pT: vSeeds)
	{
		if(pT->getState()) continue;
		pT->setState(true);
		vStack.push_back(pT);
		vZone.push_back(pT);
		vNew.push_back(pT);
	}
	for(size_t i = 0; i < numKept; ++i)
	{
		markNeighbours(vZone[i], vStack, vZone, &vNew);
	}
	floodMarked(vStack, vZone, &vNew);
	return true;
}

void Zone2::markNeighbours(Triangle2* pT, std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const
{
	for(int a = 0; a < 3; ++a)
	{
		Triangle2* pN(pT->getOppositeTriangle(a));
		if(pN == NULL || pN->getState()) continue;
		if(isBorderEdge(pT->getCorner((a + 1) % 3), pT->getCorner((a + 2) % 3))) continue;
		pN->setState(true);
		vStack.push_back(pN);
		vZone.push_back(pN);
		if(pNew != NULL) pNew->push_back(pN);
	}
}

void Zone2::floodMarked(std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const
{
	while(!vStack.empty())
	{
		Triangle2* pT(vStack.back());
		vStack.pop_back();
		markNeighbours(pT, vStack, vZone, pNew);
	}
}

bool Zone2::isBorderEdge(Point2* p0, Point2* p1) const
{
	if(zoneLoc != ZL_INSIDE && zoneLoc != ZL_OUTSIDE && zoneLoc != ZL_BOUNDED && !bGrowFromBorder) return false;
	// One lookup: at most one alive segment joins two vertices.
	const ConstraintSegment2* pSeg(pDt->getConstraintMgr()->getConstraintSegment(p0, p1));
	if(pSeg == NULL) return false;
	for(ConstraintGraph2* pGraph: vConstraintGraphs)
	{
		if(pSeg->isOwnedBy(pGraph)) return true;
	}
	return false;
}

void Zone2::getTriangles_RESULT(std::vector<Triangle2*>& vOut) const
{
	if(vInputZones.size() < 2 || vInputZones[0] == NULL || vInputZones[1] == NULL)
	{
		// Made without operands, or an operand zone has been deleted: the
		// result is not defined any more.
		printWarning("Zone2::getTriangles()", "The operand zones of this result zone are missing (deleted or never given), nothing to return");
		return;
	}
	std::vector<Triangle2*> vA, vB;
	vInputZones[0]->getTriangles(vA);
	vInputZones[1]->getTriangles(vB);
	std::sort(vA.begin(), vA.end());
	std::sort(vB.begin(), vB.end());
	std::back_insert_iterator<std::vector<Triangle2*> > out(vOut);
	switch(zoneLoc)
	{
		case ZL_RESULT_UNION: std::set_union(vA.begin(), vA.end(), vB.begin(), vB.end(), out); break;
		case ZL_RESULT_INTERSECTION: std::set_intersection(vA.begin(), vA.end(), vB.begin(), vB.end(), out); break;
		case ZL_RESULT_DIFFERENCE: std::set_difference(vA.begin(), vA.end(), vB.begin(), vB.end(), out); break;
		case ZL_RESULT_SYMMETRIC_DIFFERENCE: std::set_symmetric_difference(vA.begin(), vA.end(), vB.begin(), vB.end(), out); break;
		default: break;
	}
}

Zone2* Zone2::convertToBoundedZone()
{
	if(zoneLoc == ZL_INSIDE) return this;
	pDt->applyConstraintsAndZones();
	std::vector<Triangle2*> vT;
	getTriangles(vT);
	if(vT.empty())
	{
		printWarning("Zone2::convertToBoundedZone()", "No triangles available, returning NULL");
		return NULL;
	}
	std::set<Triangle2*> sT(vT.begin(), vT.end());
	std::vector<TriangleEdge> vBorder;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || sT.find(pN) == sT.end()) vBorder.push_back(TriangleEdge(pT, i));
		}
	}
	// The border runs along existing mesh edges: inserting it as forced
	// edges changes nothing in the mesh.
	return pDt->createBoundedZone(vBorder, CIS_IGNORE_DELAUNAY);
}

bool Zone2::show(const std::string& filename, bool bAll, bool bConstraints) const
{
	Visualizer2 vis(filename);
	show(&vis, bAll, bConstraints);
	return vis.writeFile();
}

void Zone2::show(Visualizer2* pVisualizer, bool bAll, bool bConstraints) const
{
	std::vector<Triangle2*> vT;
	getTriangles(vT);
	const Color col(1, 0, 0, 0.01, true);
	for(Triangle2* pT: vT) pVisualizer->addObject(*pT, col);
	if(bAll) pDt->show(pVisualizer, bConstraints);
}

bool Zone2::debug(std::string name)
{
	if(name.empty()) name = "debug.ps";
	std::cout << "This is Zone2::debug()" << std::endl;
	Visualizer2 vis(name);
	std::vector<Triangle2*> vT;
	getTriangles(vT);
	const Color colT(0.3, 0.3, 0.3, 0.05, false);
	for(Triangle2* pT: vT) vis.addObject(*pT, colT);
	const Color colC(1, 0, 0, 0.5, false);
	for(ConstraintGraph2* pGraph: vConstraintGraphs)
	{
		std::vector<ConstraintSegment2*> vChain;
		pGraph->getAliveConstraintChain(vChain);
		for(ConstraintSegment2* pSeg: vChain)
		{
			vis.addObject(Segment2(*pSeg->getSrc(), *pSeg->getTrg()), colC);
		}
	}
	return vis.writeFile();
}

namespace {

Zone2* combineZones(Zone2* pZone0, Zone2* pZone1, ZoneLocation loc, const char* where)
{
	if(pZone0 == NULL || pZone1 == NULL || pZone0->getDelaunayTriangulation() != pZone1->getDelaunayTriangulation())
	{
		printError(where, "The zones must belong to the same triangulation! Returning NULL");
		return NULL;
	}
	Zone2* pResult(pZone0->getDelaunayTriangulation()->createZone(NULL, loc));
	if(pResult == NULL) return NULL;
	pResult->addInputZone(pZone0);
	pResult->addInputZone(pZone1);
	return pResult;
}

} // namespace

Zone2* zoneUnion(Zone2* pZone0, Zone2* pZone1)
{
	return combineZones(pZone0, pZone1, ZL_RESULT_UNION, "Zone2::zoneUnion(...)");
}

// The other set operations report under "zoneUnion(...)" too: the where
// text of their error is kept as callers know it.
Zone2* zoneIntersection(Zone2* pZone0, Zone2* pZone1)
{
	return combineZones(pZone0, pZone1, ZL_RESULT_INTERSECTION, "zoneUnion(...)");
}

Zone2* zoneDifference(Zone2* pZone0, Zone2* pZone1)
{
	return combineZones(pZone0, pZone1, ZL_RESULT_DIFFERENCE, "zoneUnion(...)");
}

Zone2* zoneSymmetricDifference(Zone2* pZone0, Zone2* pZone1)
{
	return combineZones(pZone0, pZone1, ZL_RESULT_SYMMETRIC_DIFFERENCE, "zoneUnion(...)");
}

} // namespace ORVEL_TRIVANE2D
