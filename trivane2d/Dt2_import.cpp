// Importing arbitrary triangles into an empty triangulation: the triangles
// are kept as given, the rest out to the convex hull is filled from a
// temporary constrained triangulation of their border rings, and the caller
// receives the zone of exactly the imported triangles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Circle2.h"
#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "ImportOverlapSweep.h"
#include "ImportPlan.h"
#include "PatchSplitter.h"
#include "Segment2.h"
#include "Visualizer2.h"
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

// An edge by the coordinates of its source and target: the import's links
// planned before its vertices exist. Distinct corners have distinct
// coordinates, so these links are those of the vertices.
typedef std::pair<Point2, Point2> PlacedEdge;
typedef std::set<PlacedEdge> OpenPlacedEdges;

// linkOrOpen on the corners of a counter-clockwise triangle.
bool linkOrOpen(const Point2* aCorners, OpenPlacedEdges& sOpen)
{
	bool bOk(true);
	for(int i = 0; i < 3; ++i)
	{
		const Point2& s(aCorners[(i + 1) % 3]);
		const Point2& e(aCorners[(i + 2) % 3]);
		if(sOpen.erase(PlacedEdge(e, s)) == 0 && !sOpen.insert(PlacedEdge(s, e)).second) bOk = false;
	}
	return bOk;
}

// v moved by d away from the box (dir -1: down, +1: up), at least to the
// next double: a frame side on a point would split the side there. Not
// finite when no double lies beyond v.
double beyond(double v, double d, double dir)
{
	double r(v + dir * d);
	if(std::isinf(r)) r = dir * std::numeric_limits<double>::max();
	if(dir < 0 ? !(r < v) : !(r > v)) r = std::nextafter(v, dir * std::numeric_limits<double>::infinity());
	return r;
}

// The frame of the points' box: half its width further out on the left and
// on the right, half its height at the bottom and at the top (minX, maxX,
// minY, maxY). False when doubles leave no room beyond the box.
bool frameAround(const Bbox2& box, double aFrame[4])
{
	const double minX(box.get_minX()), maxX(box.get_maxX()), minY(box.get_minY()), maxY(box.get_maxY());
	// Halves of differences that would overflow are taken first.
	const double halfW(std::isfinite(maxX - minX) ? (maxX - minX) / 2.0 : maxX / 2.0 - minX / 2.0);
	const double halfH(std::isfinite(maxY - minY) ? (maxY - minY) / 2.0 : maxY / 2.0 - minY / 2.0);
	aFrame[0] = beyond(minX, halfW, -1.0);
	aFrame[1] = beyond(maxX, halfW, 1.0);
	aFrame[2] = beyond(minY, halfH, -1.0);
	aFrame[3] = beyond(maxY, halfH, 1.0);
	for(int i = 0; i < 4; ++i) if(!std::isfinite(aFrame[i])) return false;
	return true;
}

// The frame's corners around the points, in the order the import makes
// them: (minX, minY), (minX, maxY), (maxX, minY), (maxX, maxY).
bool frameCorners(const std::vector<Point2>& vPoints, std::vector<Point2>& vFrame)
{
	Bbox2 box;
	box.add(vPoints.begin(), vPoints.end());
	double aFrame[4];
	if(!frameAround(box, aFrame)) return false;
	vFrame = {Point2(aFrame[0], aFrame[2]), Point2(aFrame[0], aFrame[3]), Point2(aFrame[1], aFrame[2]), Point2(aFrame[1], aFrame[3])};
	return true;
}

// The filling planned on coordinates, before anything is made: the
// temporary triangles outside the imported area, flooded outwards from the
// open edges (sOpen, updated) as the import will link them. False, with
// the report, where the temporary triangulation has a point that is no
// corner (sKnown), a copied triangle would overlap an imported one, or the
// flood does not end.
bool planOuterTriangles(Dt2& tmp, const std::set<Point2>& sKnown, OpenPlacedEdges& sOpen, std::vector<Point2>& vFill)
{
	std::vector<Triangle2*> vTmpT;
	tmp.getTrianglePointers(vTmpT);
	std::ostringstream report;
	std::vector<Segment2> vKept;
	for(int pass = 1; ; ++pass)
	{
		if(pass == 3 && sOpen.size() > 4)
		{
			report << "\nOpen edges (_possibly_ causing the problem) are\n";
			for(const PlacedEdge& e: sOpen)
			{
				report << "Edge(" << e.first << "," << e.second << "\n";
				vKept.push_back(Segment2(e.first, e.second));
			}
		}
		if(pass == 31)
		{
			printError("CAT_createOuterTrianglesAndConnect()", "Invalid input data detected");
			std::cout << report.str() << std::endl;
			std::cout << "\nYou may want to use the postscript visualization file to debug the data" << std::endl;
			Visualizer2 vis("openEdges.ps");
			vis.addObject(vTmpT, Color(0.7, 0.7, 0.7, 0.0001, false));
			for(const Segment2& s: vKept)
			{
				vis.addObject(s, Color(1.0, 0.0, 0.0, 0.8, false));
				vis.addObject(s.getSrc(), Color(0.0, 1.0, 0.0, 0.1, false));
				vis.addObject(s.getTrg(), Color(0.0, 1.0, 0.0, 0.1, false));
			}
			vis.writeFile();
			return false;
		}
		bool bProgress(false);
		for(Triangle2* pT: vTmpT)
		{
			Point2 aC[3];
			for(int i = 0; i < 3; ++i)
			{
				Point2* pC(pT->getCorner(i));
				aC[i] = Point2(pC->x(), pC->y());
				if(sKnown.count(aC[i]) != 0) continue;
				printError("CAT_createOuterTrianglesAndConnect()", "Additional vertex (possibly due to a selfintersection)");
				std::cout << "      " << *pC << std::endl << std::endl;
				double minX(pC->x()), maxX(pC->x());
				for(Triangle2* pU: vTmpT)
				{
					for(int j = 0; j < 3; ++j)
					{
						minX = std::min(minX, pU->getCorner(j)->x());
						maxX = std::max(maxX, pU->getCorner(j)->x());
					}
				}
				std::cout << "\nYou may want to use the postscript visualization file to debug the data" << std::endl;
				Visualizer2 vis("invalidInput.ps");
				vis.addObject(vTmpT, Color(0.9, 0.9, 0.9, 0.001, false));
				const double r((maxX - minX) / 70.0);
				vis.addObject(Circle2(Point2(*pC), r * r), Color(0.0, 0.0, 1.0, 2.0, false));
				vis.addObject(Point2(*pC), Color(1.0, 0.0, 0.0, 0.1, false));
				vis.writeFile();
				return false;
			}
			for(int i = 0; i < 3; ++i)
			{
				if(sOpen.count(PlacedEdge(aC[(i + 2) % 3], aC[(i + 1) % 3])) == 0) continue;
				if(!linkOrOpen(aC, sOpen))
				{
					// The filling would overlap an imported triangle: one
					// imported area lies inside another.
					printError("CAT_createOuterTrianglesAndConnect()", "Invalid input data detected (overlapping triangles)");
					return false;
				}
				vFill.insert(vFill.end(), aC, aC + 3);
				bProgress = true;
				break;
			}
		}
		if(!bProgress) return true;
	}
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

bool Dt2::CAT_checkTriangles(const std::vector<Point2>& vPoints, bool bReorient, bool bKeepFrame, ImportPlan& plan)
{
	// The triples counter-clockwise: a degenerate one is refused, and so is
	// a clockwise one while they are to be taken as given.
	std::vector<Point2>& vCcw(plan.vCcw);
	vCcw = vPoints;
	if(bReorient)
	{
		if(!CAT_reorient(vCcw)) return false;
	}
	else
	{
		for(size_t k = 0; 3 * k < vCcw.size(); ++k)
		{
			const Orientation2 o(geomPredicates.getOrientation2_robust(vCcw[3 * k], vCcw[3 * k + 1], vCcw[3 * k + 2]));
			if(o == ORIENTATION2_COLLINEAR)
			{
				printWarning("Dt2::CAT_reorient()", "collinear triangle no. " + std::to_string(k));
				return false;
			}
			if(o == ORIENTATION2_CW)
			{
				printError("Dt2::CAT_importTriangles()", "triangle no. " + std::to_string(k) + " is clockwise, use bReorient. Returning NULL");
				return false;
			}
		}
	}
	if(bKeepFrame && !frameCorners(vCcw, plan.vFrame))
	{
		printError("Dt2::CAT_importTriangles()", "no room for the frame beyond the points in doubles. Returning NULL");
		return false;
	}
	const ImportOverlap overlap(findImportOverlap(vCcw, plan.vBorder));
	if(overlap.kind == ImportOverlap::NONE) return true;
	const std::string a(std::to_string(overlap.triA)), b(std::to_string(overlap.triB));
	std::string what;
	if(overlap.kind == ImportOverlap::SAME_SIDE) what = "triangle no. " + b + " overlaps an earlier one";
	else if(overlap.kind == ImportOverlap::BORDERS_MEET && overlap.triA != overlap.triB) what = "triangles no. " + a + " and " + b + " overlap or meet inside an edge";
	else what = "triangle no. " + a + " overlaps another one";
	std::ostringstream where;
	where.precision(17);
	where << "(" << overlap.where.x() << ", " << overlap.where.y() << ")";
	printError("Dt2::CAT_importTriangles()", what + ", found at " + where.str() + ". Returning NULL");
	CAT_drawOverlap(vCcw, overlap);
	return false;
}

void Dt2::CAT_drawOverlap(const std::vector<Point2>& vCcw, const ImportOverlap& overlap)
{
	// The triangles at fault in red, a circle around the place.
	Visualizer2 vis("invalidInput.ps");
	double minX(overlap.where.x()), maxX(overlap.where.x());
	for(size_t k: {overlap.triA, overlap.triB})
	{
		for(int i = 0; i < 3; ++i)
		{
			const Point2& p(vCcw[3 * k + i]);
			vis.addObject(Segment2(p, vCcw[3 * k + (i + 1) % 3]), Color(1.0, 0.0, 0.0, 0.1, false));
			minX = std::min(minX, p.x());
			maxX = std::max(maxX, p.x());
		}
	}
	const double r((maxX - minX) / 70.0);
	vis.addObject(Circle2(overlap.where, r * r), Color(0.0, 0.0, 1.0, 2.0, false));
	vis.addObject(overlap.where, Color(1.0, 0.0, 0.0, 0.1, false));
	vis.writeFile();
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

bool Dt2::CAT_planFilling(ImportPlan& plan)
{
	// The border edges as ring segments and as the edges the import leaves
	// open after linking its own triangles.
	const std::vector<Point2>& vCcw(plan.vCcw);
	std::vector<Segment2> vRing;
	vRing.reserve(plan.vBorder.size());
	OpenPlacedEdges sOpen;
	for(size_t pos: plan.vBorder)
	{
		const Point2& a(vCcw[pos]);
		const Point2& b(vCcw[pos - pos % 3 + (pos + 1) % 3]);
		vRing.push_back(Segment2(a, b));
		sOpen.insert(PlacedEdge(a, b));
	}

	Dt2 tmp(1000);
	// Without the frame the filling ends at the convex hull of the points
	// themselves. Making the frame and removing it again would not do:
	// removal legalises freely and would flip imported edges.
	for(const Point2& c: plan.vFrame) tmp.insert(c);
	tmp.createConstraint(vRing, CIS_IGNORE_DELAUNAY, false);
	if(tmp.is2D()) tmp.applyConstraintsAndZones();

	// The filling's constrained triangulation resolves points relative to
	// its largest coordinate: among very different magnitudes it can lose
	// a border edge, and the filling would then overlap the triangles.
	for(const Segment2& s: vRing)
	{
		Point2* pA(tmp.getVertexAt(s.getSrc()));
		Point2* pB(tmp.getVertexAt(s.getTrg()));
		if(pA != NULL && pB != NULL && (tmp.getAdjacentTriangle(pA, pB) != NULL || tmp.getAdjacentTriangle(pB, pA) != NULL)) continue;
		std::ostringstream what;
		what.precision(17);
		what << "the border edge (" << s.getSrc().x() << ", " << s.getSrc().y() << ")-(" << s.getTrg().x() << ", " << s.getTrg().y()
			 << ") is lost by the filling: its points lie closer to others than the triangulation resolves among these magnitudes. Returning NULL";
		printError("Dt2::CAT_importTriangles()", what.str());
		return false;
	}

	std::set<Point2> sKnown(vCcw.begin(), vCcw.end());
	sKnown.insert(plan.vFrame.begin(), plan.vFrame.end());
	if(!planOuterTriangles(tmp, sKnown, sOpen, plan.vFill)) return false;

	// The sides of the frame, or the hull edges, stay open: exactly the
	// hull of the temporary triangulation, whose edges are distinct.
	std::vector<TriangleEdge> vHull;
	tmp.getHullEdges(vHull);
	bool bHullOpen(sOpen.size() == vHull.size());
	for(size_t i = 0; bHullOpen && i < vHull.size(); ++i) bHullOpen = sOpen.count(PlacedEdge(*vHull[i].getSrc(), *vHull[i].getTrg())) != 0;
	if(bHullOpen) return true;
	printError("Dt2::CAT_importTriangles()", "size!=4, sorry, invalid input data or bug. If your data is clean, please report this incident");
	Visualizer2 vis("bug.ps");
	tmp.show(&vis, true);
	for(const PlacedEdge& e: sOpen) vis.addObject(Segment2(e.first, e.second), Color(1.0, 0.0, 0.0, 0.5, false));
	vis.writeFile();
	return false;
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

bool Dt2::CAT_reorient(std::vector<Point2>& vPoints)
{
	for(size_t k = 0; 3 * k < vPoints.size(); ++k)
	{
		const Orientation2 o(geomPredicates.getOrientation2_robust(vPoints[3 * k], vPoints[3 * k + 1], vPoints[3 * k + 2]));
		if(o == ORIENTATION2_CW)
		{
			std::swap(vPoints[3 * k + 1], vPoints[3 * k + 2]);
		}
		else if(o == ORIENTATION2_COLLINEAR)
		{
			printWarning("Dt2::CAT_reorient()", "collinear triangle no. " + std::to_string(k));
			return false;
		}
	}
	return true;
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
