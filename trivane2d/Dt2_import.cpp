// Importing arbitrary triangles into an empty triangulation: the triangles
// are kept as given, the rest out to the convex hull is filled from a
// temporary constrained triangulation of their border rings, and the caller
// receives the zone of exactly the imported triangles. What is made here
// was checked and planned first (Dt2_importPlan.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "ImportPlan.h"
#include "PatchSplitter.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

typedef std::pair<Point2*, Point2*> DirectedEdge;

struct OpenEdgeRecord
{
	Triangle2* pT;
	int index;
	Point2* pSrc;
	Point2* pTrg;
};

struct ImportVertexMap
{
	std::map<Point2, Point2*> m;
};

struct OpenEdgeMap
{
	std::map<DirectedEdge, OpenEdgeRecord> m;
};

namespace {

// Links t's three edges with the open edges of earlier triangles, or
// leaves them open. False when an open edge of the same direction is there
// already: two triangles on one side of an edge overlap.
bool linkOrOpen(Triangle2* pT, OpenEdgeMap& mOpenEdges)
{
	bool bOk(true);
	for(int i = 0; i < 3; ++i)
	{
		Point2* s(pT->getCorner((i + 1) % 3));
		Point2* e(pT->getCorner((i + 2) % 3));
		std::map<DirectedEdge, OpenEdgeRecord>::iterator it(mOpenEdges.m.find(DirectedEdge(e, s)));
		if(it != mOpenEdges.m.end())
		{
			pT->setOppTriangle(i, it->second.pT);
			it->second.pT->setOppTriangle(it->second.index, pT);
			mOpenEdges.m.erase(it);
		}
		else
		{
			OpenEdgeRecord rec = {pT, i, s, e};
			if(!mOpenEdges.m.insert(std::make_pair(DirectedEdge(s, e), rec)).second) bOk = false;
		}
	}
	return bOk;
}

} // namespace

bool Dt2::createArbitraryTriangles(std::vector<Point2>& vPoints)
{
	if(!vertexVault.empty())
	{
		printError("Dt2::createArbitraryTriangles(..)", "This method requires an empty triangulation");
		return false;
	}
	if(vPoints.empty() || vPoints.size() % 3 != 0)
	{
		printError("Dt2::createArbitraryTriangles(..)", "3 points per triangle please!");
		return false;
	}
	// A non-finite coordinate is refused before anything is made; the
	// import checks the triples themselves.
	for(const Point2& p: vPoints)
	{
		if(!std::isfinite(p.x()) || !std::isfinite(p.y()))
		{
			printError("Dt2::createArbitraryTriangles(..)", "non-finite coordinates, returning NULL");
			return false;
		}
	}
	return true;
}

Zone2* Dt2::CAT_importTriangles(std::vector<Point2>& vPoints, bool bReorient, bool bKeepFrame)
{
	// Every reason to refuse is found before anything is made, the filling
	// included, so that a refused import leaves the triangulation as it was.
	ImportPlan plan;
	if(!createArbitraryTriangles(vPoints) || !CAT_checkTriangles(vPoints, bReorient, bKeepFrame, plan)) return NULL;
	if(!CAT_planFilling(plan)) return NULL;
	bNonDelaunayEdgesPossible = true;

	ImportVertexMap mVertexOf;
	CAT_insertVertices(vPoints, mVertexOf);
	// The caller's triples turned as checked, not oriented a second time.
	if(bReorient) vPoints = plan.vCcw;

	OpenEdgeMap mOpenEdges;
	std::vector<Triangle2*> vCreated;
	CAT_createTriangles(vPoints, mVertexOf, mOpenEdges, vCreated);

	std::vector<ConstraintGraph2*> vGraphs;
	{
		PatchSplitter splitter(vCreated);
		for(size_t i = 0; i < splitter.getNumPatches(); ++i)
		{
			TrianglePatch* pPatch(splitter.getPatch(i));
			std::vector<TriangleEdge*> vRing(pPatch->getRing());
			ConstraintGraph2* pGraph(pConstraintMgr->createBorderConstraint(vRing));
			if(pGraph == NULL)
			{
				printError("CAT_importTriangles()", "BUG: Not a simple polygon! Returning NULL");
				return NULL;
			}
			vGraphs.push_back(pGraph);
			if(!pGraph->isPolygon())
			{
				printError("CAT_importTriangles()", "BUG: Not a simple polygon! Returning NULL");
				return NULL;
			}
		}
	}
	Zone2* pZone(createInsideZone(vGraphs));
	CAT_addFrameVertices(plan.vFrame, mVertexOf);
	CAT_createOuterTriangles(plan.vFill, mOpenEdges, mVertexOf);
	vertexVault.compact(false);
	applyConstraintsAndZones();
	return pZone;
}

void Dt2::CAT_insertVertices(std::vector<Point2>& vPoints, ImportVertexMap& mVertexOf)
{
	std::vector<Point2> vUnique(vPoints);
	// Stable: of equal points the first one given remains.
	std::stable_sort(vUnique.begin(), vUnique.end());
	vUnique.erase(std::unique(vUnique.begin(), vUnique.end()), vUnique.end());
	if(bbox.add(vUnique.begin(), vUnique.end())) growBbox();
	std::vector<Point2*> vHandles;
	size_t firstNewIdx(0);
	vertexVault.addVertices(vUnique, &vHandles, firstNewIdx);
	for(Point2* pV: vHandles)
	{
		if(pV != NULL) mVertexOf.m[Point2(pV->x(), pV->y())] = pV;
	}
}

void Dt2::CAT_createTriangles(std::vector<Point2>& vPoints, ImportVertexMap& mVertexOf, OpenEdgeMap& mOpenEdges, std::vector<Triangle2*>& vCreated)
{
	for(size_t k = 0; 3 * k < vPoints.size(); ++k)
	{
		Point2* a(mVertexOf.m[Point2(vPoints[3 * k].x(), vPoints[3 * k].y())]);
		Point2* b(mVertexOf.m[Point2(vPoints[3 * k + 1].x(), vPoints[3 * k + 1].y())]);
		Point2* c(mVertexOf.m[Point2(vPoints[3 * k + 2].x(), vPoints[3 * k + 2].y())]);
		Triangle2* pT(createTriangle(a, b, c));
		vCreated.push_back(pT);
		linkOrOpen(pT, mOpenEdges);
	}
	vertexVault.bFullDimensional = true;
}

void Dt2::CAT_addFrameVertices(const std::vector<Point2>& vFrame, ImportVertexMap& mVertexOf)
{
	for(const Point2& c: vFrame)
	{
		if(bbox.add(c)) growBbox();
		mVertexOf.m[c] = createPoint(c.x(), c.y());
	}
}

void Dt2::CAT_createOuterTriangles(const std::vector<Point2>& vFill, OpenEdgeMap& mOpenEdges, ImportVertexMap& mVertexOf)
{
	// The plan made the same links on coordinates: nothing can fail here.
	for(size_t k = 0; 3 * k < vFill.size(); ++k)
	{
		Triangle2* pNew(createTriangle(mVertexOf.m[vFill[3 * k]], mVertexOf.m[vFill[3 * k + 1]], mVertexOf.m[vFill[3 * k + 2]]));
		linkOrOpen(pNew, mOpenEdges);
	}
}

} // namespace ORVEL_TRIVANE2D
