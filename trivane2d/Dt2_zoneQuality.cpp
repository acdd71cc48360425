// Diagnostic of a refined zone: small angles and large aspect ratios, or
// abrupt growth of triangle area between neighbours, reported on standard
// output and marked in PostScript drawings.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "Visualizer2.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Formats with the stream's default settings, so values print with six significant digits, as in
// "0.333333".
std::string numberText(double d)
{
	std::ostringstream oss;
	oss << d;
	return oss.str();
}

} // namespace

// DBL_MAX as minAngleDegree selects the area-growth check; any other value selects the angle
// check. -999 also draws the zone to name.ps and then runs the angle check, where in practice only
// aspect ratios can fail. Returns true when nothing was flagged.
bool Dt2::checkZoneQuality(Zone2* pZone, double minAngleDegree, const std::string& name, const AcceptExperimentalFeature&)
{
	// Only the constraint files: true when every one is on disk.
	if(minAngleDegree == -1000) return pConstraintMgr->writeConstraints(name);
	// Only zones created by this triangulation are checked; the -1000 shortcut above needs no
	// zone.
	if(pZone == NULL || sZones.find(pZone) == sZones.end())
	{
		printError("Dt2::checkZoneQuality()", "The zone is NULL or does not belong to this triangulation, nothing to check");
		return false;
	}
	if(minAngleDegree == -999) pZone->debug(name + ".ps");
	// Constraints are applied first, so the triangles read below match the current constraint
	// segments.
	applyConstraintsAndZones();
	std::vector<Triangle2*> vZoneT;
	// Without triangles vZoneT stays empty, and either check then returns true.
	if(is2D()) pZone->getTriangles(vZoneT);

	if(minAngleDegree == DBL_MAX)
	{
		// Growth check
		std::set<Triangle2*> sZoneT(vZoneT.begin(), vZoneT.end());
		std::vector<Triangle2*> vBad;
		for(Triangle2* pT: vZoneT)
		{
			const double A(pT->getArea());
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				// Only neighbours inside the same zone are compared; border and outside triangles
				// are skipped.
				if(pN == NULL || sZoneT.find(pN) == sZoneT.end()) continue;
				const double B(pN->getArea());
				// Flags growth only against neighbours of area at least 0.25: A=1, B=0.25 gives 4
				// > 3 and is flagged; A=10, B=0.2 is never flagged.
				if(!(B >= 0.25 && A / B > 3.0)) continue;
				printWarning("Dt2::checkZoneQuality()", "Bad grow factor, area=" + numberText(A) + ", neigArea=" + numberText(B) + ", grow=" + numberText(A / B));
				std::cout << *pT << std::endl;
				std::cout << *pN << std::endl;
				vBad.push_back(pT);
				// Corners i+1 and i+2 span the edge shared with the neighbour opposite corner i.
				ConstraintSegment2* pSeg(pConstraintMgr->getConstraintSegment(pT->getCorner((i + 1) % 3), pT->getCorner((i + 2) % 3)));
				if(pSeg != NULL) std::cout << "Area in associated pCSeg is: " << pSeg->getAdjacentArea();
				else std::cout << "Have not pCSeg there";
				std::cout << std::endl;
			}
		}
		if(!vBad.empty())
		{
			Visualizer2 vis("badZone" + name + ".ps");
			show(&vis, true);
			const Color col(1, 0, 0, 0.5, true);
			for(Triangle2* pT: vBad) vis.addObject(pT->getBarycenter(), col);
			vis.writeFile();
		}
		return vBad.empty();
	}

	// Angle check
	bool bOk(true);
	// Smallest angle seen over the whole zone, printed in the summary.
	double worst(DBL_MAX);
	std::vector<Point2*> vBadCorners;
	// The limits (aspect 10, pi as 3.14159), the "HHH" console lines and the
	// special angles -999 and -1000 are the check's fixed behaviour,
	// which callers and their logs read: keep them as they stand.
	for(Triangle2* pT: vZoneT)
	{
		double len[3];
		for(int i = 0; i < 3; ++i) len[i] = std::sqrt(pT->getSquaredEdgeLength(i));
		double sorted[3] = {len[0], len[1], len[2]};
		std::sort(sorted, sorted + 3);
		// Longest over shortest edge: lengths 1, 5 and 12 give 12, which exceeds 10.
		const double aspect(sorted[2] / sorted[0]);
		if(aspect > 10.0)
		{
			std::cout << "HHH: Bad Aspect " << aspect << " for triangle " << *pT << std::endl;
			bOk = false;
		}
		for(int i = 0; i < 3; ++i)
		{
			const Point2& c(*pT->getCorner(i));
			const Vector2 u(normalize(*pT->getCorner((i + 1) % 3) - c));
			const Vector2 v(normalize(*pT->getCorner((i + 2) % 3) - c));
			double cosine(u.x() * v.x() + u.y() * v.y());
			// Rounding can push the dot product of unit vectors slightly past ±1, where acos would
			// return NaN.
			cosine = std::max(-1.0, std::min(1.0, cosine));
			const double angle(std::acos(cosine) * 180.0 / 3.14159);
			worst = std::min(worst, angle);
			// A triangle that fails on aspect marks all three of its corners, whatever their
			// angles.
			if(minAngleDegree > angle || aspect > 10.0)
			{
				bOk = false;
				vBadCorners.push_back(pT->getCorner(i));
				std::cout << "HHH, Trivane2D::checkZoneQuality(" << name << "): angle(" << i << ")=" << angle
						  << ", oppLen=" << len[i] << " (aspect=" << aspect << ")" << std::endl;
			}
		}
	}
	if(bOk) return true;

	if(pConstraintMgr->writeConstraints(name))
	{
		std::cout << "Trivane2D writes constraints to " << name << "[constraintnumber].con" << std::endl;
	}
	Visualizer2 vis("Dt2_checkZoneQuality_" + name + ".ps");
	show(&vis, true);
	const Color col(0, 0, 1, 0.1, false);
	std::vector<Triangle2*> vFan;
	for(Point2* pV: vBadCorners)
	{
		double r(DBL_MAX);
		vFan.clear();
		if(pV->getIncidentTriangle() != NULL) getIncidentTriangles(pV, vFan);
		for(Triangle2* pT: vFan)
		{
			const int k(pT->getIntraTriangleIndex(pV));
			// r becomes the shortest distance from the corner to a neighbouring vertex across its
			// incident triangles.
			r = std::min(r, std::sqrt(sqDistance25D(*pV, *pT->getCorner((k + 1) % 3))));
		}
		// A corner with no incident triangles gets no circle.
		if(r == DBL_MAX) continue;
		// The circle gets (r/3) squared: r = 3 gives 1.
		vis.addObject(Circle2(Point2(*pV), (r / 3.0) * (r / 3.0)), col);
	}
	vis.writeFile();
	std::cout << "Trivane2D::checkZoneQuality() message: numTriangles: " << vZoneT.size() << ", worst degree=" << worst << std::endl;
	std::cout << "---------------------------------------" << std::endl;
	return false;
}

} // namespace ORVEL_TRIVANE2D
