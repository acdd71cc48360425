// An import's checks and its filling, worked out on coordinates alone
// before anything is made: a refused import leaves the triangulation as it
// was.
#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Circle2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "ImportFrame.h"
#include "ImportOverlapSweep.h"
#include "ImportPlan.h"
#include "Segment2.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// An edge by the coordinates of its source and target: the import's links
// planned before its vertices exist. Distinct corners have distinct
// coordinates, so these links are those of the vertices.
typedef std::pair<Point2, Point2> PlacedEdge;
typedef std::set<PlacedEdge> OpenPlacedEdges;

// Links a planned counter-clockwise triangle's edges with the open edges,
// or leaves them open, as the import will link its triangles. False when an
// open edge of the same direction is there already: two triangles on one
// side of an edge overlap.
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
	if(bKeepFrame && !getImportFrame(vCcw, plan.vFrame))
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

} // namespace ORVEL_TRIVANE2D
