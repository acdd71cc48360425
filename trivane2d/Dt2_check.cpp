// Self-test of a triangulation: structure (distinct corners, orientation,
// symmetric neighbour links, the hull one closed cycle, every vertex in a
// triangle) and, on request, the empty-circle property of every edge that
// is not a constraint. Every fault is reported and gives false; nothing is
// thrown.
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include "Dt2.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

bool Dt2::checkValidity(bool bCheckEmptyCircle, const std::string& name)
{
	// The console lines of the check, and its message texts (the trailing
	// space of "Sphere inclusion test failed ", "Returning true"), are read
	// by callers and by tests that match them: keep them as they stand.
	std::cout << "CheckValidity has been started, name=" << name << std::endl;
	if(!is2D())
	{
		printWarning("checkValidity(" + name + ")",
					 "not fulldimensional yet (empty or all points collinear), Returning true");
		return true;
	}
	const std::string where("Trivane_2D::CheckValidity(" + name + ")");
	std::vector<Triangle2*> vT;
	getTrianglePointers(vT);

	bool bValid(true);
	for(Triangle2* pT: vT)
	{
		Point2* c0(pT->getCorner(0));
		Point2* c1(pT->getCorner(1));
		Point2* c2(pT->getCorner(2));
		if(c0 == c1 || c0 == c2 || c1 == c2)
		{
			printError(where, "Less than three different neighbors");
			std::cout << *pT << std::endl;
			bValid = false;
		}
		// A clockwise or flat triangle breaks point location and every
		// geometric test that assumes counter-clockwise corners.
		else if(geomPredicates.getOrientation2_robust(*c0, *c1, *c2) != ORIENTATION2_CCW)
		{
			printError(where, "Triangle is not counter-clockwise");
			std::cout << *pT << std::endl;
			bValid = false;
		}
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL) continue;
			bool bConsistent(false);
			for(int k = 0; k < 3; ++k)
			{
				if(pN->getOppositeTriangle(k) != pT) continue;
				if(pN->getCorner((k + 1) % 3) == pT->getCorner((i + 2) % 3) &&
				   pN->getCorner((k + 2) % 3) == pT->getCorner((i + 1) % 3))
				{
					bConsistent = true;
				}
				else
				{
					printError(where, "Neighbor found but inconsistent intra triangle indices:");
				}
			}
			if(!bConsistent)
			{
				printError(where, "Inconsistent neighborships:");
				std::cout << *pT << std::endl;
				std::cout << *pN << std::endl;
				bValid = false;
			}
		}
	}
	if(!checkHullAndVertices(vT, where)) bValid = false;
	if(!bValid) return false;
	if(!bCheckEmptyCircle) return true;

	std::vector<Triangle2*> vBadT;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || isConstraint(pT, i)) continue;
			Point2* pFar(pN->getCorner(pN->getIntraTriangleIndex(pT)));
			if(geomPredicates.inCircle_exact(pT, pFar) == 1)
			{
				printError(where, "Sphere inclusion test failed ");
				std::cout << *pT << std::endl;
				std::cout << *pFar << std::endl;
				vBadT.push_back(pT);
			}
		}
	}
	if(vBadT.empty()) return true;

	show("currentState.ps", true);
	{
		Visualizer2 vis("badEmptyCircle.ps");
		show(&vis, true);
		for(Triangle2* pBad: vBadT)
		{
			vis.addObject(*pBad, Color(0.3, 0.0, 0.0, 0.5, true));
			const Point2 center(pBad->getDual().first);
			vis.addObject(Circle2(center, sqDistance25D(center, *pBad->getCorner(0))), Color(0.0, 1.0, 0.0, 0.1, false));
		}
		vis.writeFile();
	}
	// A check reports what it found; the caller decides what to do.
	return false;
}

bool Dt2::checkHullAndVertices(const std::vector<Triangle2*>& vT, const std::string& where)
{
	bool bValid(true);
	// The edges without a neighbour must form one closed cycle: one hull
	// edge leaves each hull vertex, and the walk along them meets all.
	std::unordered_map<Point2*, Point2*> mNext;
	std::unordered_set<Point2*> sCorners;
	bool bCycle(true);
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			sCorners.insert(pT->getCorner(i));
			if(pT->getOppositeTriangle(i) != NULL) continue;
			if(!mNext.insert(std::make_pair(pT->getCorner((i + 1) % 3), pT->getCorner((i + 2) % 3))).second) bCycle = false;
		}
	}
	if(bCycle && !mNext.empty())
	{
		Point2* pStart(mNext.begin()->first);
		Point2* pCur(pStart);
		size_t numSteps(0);
		do
		{
			std::unordered_map<Point2*, Point2*>::const_iterator it(mNext.find(pCur));
			if(it == mNext.end()) break;
			pCur = it->second;
			++numSteps;
		} while(pCur != pStart && numSteps <= mNext.size());
		bCycle = pCur == pStart && numSteps == mNext.size();
	}
	if(!bCycle || mNext.empty())
	{
		printError(where, "Hull is not one closed cycle");
		bValid = false;
	}
	// Every vertex belongs to a triangle.
	std::vector<Point2*> vV;
	getVertexPointers(vV);
	for(Point2* pV: vV)
	{
		if(sCorners.count(pV) != 0) continue;
		printError(where, "Vertex in no triangle:");
		std::cout << *pV << std::endl;
		bValid = false;
	}
	return bValid;
}

} // namespace ORVEL_TRIVANE2D
