// Delaunay refinement of one zone: Steiner points at circumcentres, splits
// of constraint segments and hull edges where a circumcentre lies beyond
// them, and removal of earlier Steiner points near such splits.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomFilters.h"
#include "GeomUtils.h"
#include "MeshGenParams.h"
#include "PointerSet.h"
#include "VertexOrder.h"
#include "RefineCandidate.h"
#include "RefineSplitPoint.h"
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

bool keyedPrecedes(const std::pair<double, RefineCandidate*>& a, const std::pair<double, RefineCandidate*>& b)
{
	if(a.first != b.first) return a.first > b.first;
	return a.second->precedes(*b.second);
}

std::string valueText(double value)
{
	std::ostringstream oss;
	oss.precision(17);
	oss << value;
	return oss.str();
}

// Limits that would never let refinement end (a size limit of zero, below
// zero or NaN asks for ever smaller triangles) or that mean nothing (a NaN
// or negative angle) are refused before anything changes. An infinite size
// limit means no limit, like DBL_MAX.
bool acceptableLimits(const MeshGenParams* pParams)
{
	struct Limit { const char* name; double value; bool bZeroAllowed; };
	const Limit limits[] = {
		{"minAngleDegree", pParams->minAngleDegree, true},
		{"minEdgeLength", pParams->minEdgeLength, false},
		{"maxEdgeLength", pParams->maxEdgeLength, false},
		{"maxTriangleArea", pParams->maxTriangleArea, false},
	};
	for(const Limit& lim: limits)
	{
		const bool bOk(lim.bZeroAllowed ? lim.value >= 0.0 : lim.value > 0.0);
		if(bOk) continue;
		printError("Dt2::refine(..)", std::string(lim.name) + (lim.bZeroAllowed ? " must be >=0, " : " must be >0, ") +
			"value=" + valueText(lim.value) + ", return");
		return false;
	}
	return true;
}

// Passes of one sweep (each inserts at least one vertex). A refinement that
// keeps inserting and removing the same points would otherwise never end.
// Fixed on purpose, not scaled: the meshes made depend on it, and callers
// and stored meshes rely on them staying the same.
const unsigned MAX_PASSES_PER_SWEEP(1000);

double sqDistanceToSegment(const Point2& p, const Point2& a, const Point2& b)
{
	const double ux(b.x() - a.x()), uy(b.y() - a.y());
	const double wx(p.x() - a.x()), wy(p.y() - a.y());
	const double len2(ux * ux + uy * uy);
	double t(len2 > 0.0 ? (wx * ux + wy * uy) / len2 : 0.0);
	if(t < 0.0) t = 0.0;
	else if(t > 1.0) t = 1.0;
	const double dx(wx - t * ux), dy(wy - t * uy);
	return dx * dx + dy * dy;
}

} // namespace

// The triangles a refinement pass examines, and the zone's triangles, which
// carry the state flag. Every change of a triangle clears its flag (the
// mesh code does so for each record it rebuilds, and released records are
// cleared here), so a flagged triangle is an unchanged zone triangle: the
// zone is flooded in full once a sweep and otherwise only where the mesh
// changed.
class RefineWork
{
public:
	explicit RefineWork(Zone2* pZone_, double minEdgeLength_):
		numInserted(0), minEdgeLength(minEdgeLength_), sizeLimit(HUGE_VAL), sizeScale(minEdgeLength_), zoneArea(0.0), zoneEdgeLength(0.0), bMeasured(false), bWholeZone(false),
		bFullMark(true), pZone(pZone_), bOffMeshKnown(false), bApplyNeeded(true), bAppliedSinceMark(true), smallestInputAngle(HUGE_VAL) {}
	~RefineWork() { unmarkZone(); }
	// A new sweep: every triangle of the zone, taken when the next pass
	// marks the zone (the mesh does not change in between but for pieces of
	// split constraints that become edges).
	void startSweep()
	{
		clear();
		bWholeZone = true;
		bFullMark = true;
		bApplyNeeded = true;
	}
	// After markZone: the work of a new sweep, measured once.
	void takeWholeZone()
	{
		if(!bWholeZone) return;
		bWholeZone = false;
		measureZone();
		vWork = vZone;
		for(Triangle2* pT: vWork) sWork.insert(pT);
	}
	// The zone of the current mesh, marked. vFree: the released records.
	void markZone(Dt2& dt, const std::vector<Triangle2*>& vFree)
	{
		for(Triangle2* pT: vFree) pT->setState(false);
		if(!bFullMark)
		{
			// The triangles around vertices placed strictly inside the zone
			// lie in it: they seed the parts that changed as a whole.
			vSeeds.clear();
			for(Point2* pV: vInteriorVertices)
			{
				// A vertex removed since has no triangle; records of vertices
				// are not reused.
				if(pV->getIncidentTriangle() != NULL) dt.getIncidentTriangles(pV, vSeeds);
			}
			vInteriorVertices.clear();
			vChanged.clear();
			// Nothing unchanged and no seed: mark the zone anew. Without a
			// constraint insertion since the last marking every changed
			// triangle has a touched vertex: the flood starts there.
			const bool bUpdated(bAppliedSinceMark ? pZone->updateMarkedTriangles(vZone, vSeeds, vChanged) : updateMarksAroundTouched(dt));
			vTouched.clear();
			bAppliedSinceMark = false;
			if(bUpdated && !vZone.empty())
			{
				// Besides the triangles around the new vertices, removals and
				// constraint insertions changed some: they are examined too.
				for(Triangle2* pT: vChanged) add(pT);
				return;
			}
		}
		vInteriorVertices.clear();
		vTouched.clear();
		bAppliedSinceMark = false;
		bFullMark = false;
		unmarkZone();
		pZone->markTriangles(vZone);
	}
	// pV was inserted, or is a corner of the hole that a removal filled:
	// the triangles that changed since the last marking all have such a
	// corner.
	void noteTouched(Point2* pV) { vTouched.push_back(pV); }
	// The marking of Zone2::updateMarkedTriangles, started from the
	// changed triangles at the touched vertices instead of from every
	// unchanged one of the zone: a changed triangle next to a marked one
	// across an edge that is no border of the zone lies in the zone, and
	// so does every one reached from it.
	bool updateMarksAroundTouched(Dt2& dt)
	{
		if(pZone->getZoneLocation() != ZL_INSIDE && pZone->getZoneLocation() != ZL_BOUNDED) return false;
		size_t numKept(0);
		for(Triangle2* pT: vZone)
		{
			if(pT->getState()) vZone[numKept++] = pT;
		}
		vZone.resize(numKept);
		vStack.clear();
		for(Triangle2* pT: vSeeds) markChanged(pT);
		for(Point2* pV: vTouched)
		{
			if(pV->getIncidentTriangle() == NULL) continue;
			vTouchedFan.clear();
			dt.getIncidentTriangles(pV, vTouchedFan);
			for(Triangle2* pT: vTouchedFan)
			{
				if(pT->getState()) continue;
				for(int a = 0; a < 3; ++a)
				{
					Triangle2* pN(pT->getOppositeTriangle(a));
					if(pN == NULL || !pN->getState() || pZone->isBorderEdge(pT->getCorner((a + 1) % 3), pT->getCorner((a + 2) % 3))) continue;
					markChanged(pT);
					break;
				}
			}
		}
		while(!vStack.empty())
		{
			Triangle2* pT(vStack.back());
			vStack.pop_back();
			for(int a = 0; a < 3; ++a)
			{
				Triangle2* pN(pT->getOppositeTriangle(a));
				if(pN == NULL || pN->getState() || pZone->isBorderEdge(pT->getCorner((a + 1) % 3), pT->getCorner((a + 2) % 3))) continue;
				markChanged(pN);
			}
		}
		return true;
	}
	void markChanged(Triangle2* pT)
	{
		if(pT->getState()) return;
		pT->setState(true);
		vStack.push_back(pT);
		vZone.push_back(pT);
		vChanged.push_back(pT);
	}
	// pV was inserted into the zone and lies on none of the edges of the
	// triangle it was inserted into.
	void noteInteriorVertex(Point2* pV) { vInteriorVertices.push_back(pV); }
	// No triangle of the zone marked last has changed since.
	bool isZoneUnchanged(const std::vector<Triangle2*>& vFree) const
	{
		for(Triangle2* pT: vFree) pT->setState(false);
		for(Triangle2* pT: vZone)
		{
			if(!pT->getState()) return false;
		}
		return true;
	}
	bool isInZone(Triangle2* pT) const { return pT->getState(); }
	bool isZoneEmpty() const { return vZone.empty(); }
	void add(Triangle2* pT)
	{
		if(sWork.insert(pT)) vWork.push_back(pT);
	}
	bool contains(Triangle2* pT) const { return sWork.contains(pT); }
	bool empty() const { return vWork.empty(); }
	void clear()
	{
		vWork.clear();
		sWork.clear();
	}

	// The work bound: refinement places its vertices no closer than about
	// the smallest length it is asked for (the length floor, the smallest
	// size limit read), so the zone's area and edges at the start bound
	// their number. Inputs too flat or too small for doubles can otherwise
	// make splits beget splits without end.
	void measureZone()
	{
		if(bMeasured) return;
		bMeasured = true;
		for(Triangle2* pT: vZone)
		{
			// Not Triangle2::getArea, which warns about flat triangles.
			const Point2& a(*pT->getCorner(0));
			const Point2& b(*pT->getCorner(1));
			const Point2& c(*pT->getCorner(2));
			const double twice(std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())));
			if(std::isfinite(twice)) zoneArea += twice / 2.0;
			for(int i = 0; i < 3; ++i)
			{
				const double l(std::sqrt(pT->getSquaredEdgeLength(i)));
				if(std::isfinite(l)) zoneEdgeLength += l;
			}
		}
	}
	void noteLimits(const RefineCandidate& c)
	{
		const double edge(c.getMaxEdgeLengthRead()), area(c.getMaxTriangleAreaRead());
		if(edge < DBL_MAX) sizeLimit = std::min(sizeLimit, edge);
		if(area < DBL_MAX) sizeLimit = std::min(sizeLimit, std::sqrt(area));
		sizeScale = std::min(sizeScale, std::min(edge, std::sqrt(area)));
	}
	// The length of the shortest pieces that splits of hull edges are
	// expected to make: half the smallest size limit read, not below the
	// length floor of splits (twice minEdgeLength).
	double getSplitFloor() const
	{
		const double floorLength(2.0 * minEdgeLength);
		return sizeLimit < HUGE_VAL ? std::max(floorLength, sizeLimit / 2.0) : floorLength;
	}
	bool isWorkBoundReached() const
	{
		const double l(sizeScale);
		if(!(l > 0.0)) return false;
		// Factor and margin are fixed on purpose: where the bound stops a
		// refinement, the mesh made depends on them.
		const double bound(16.0 * (zoneArea / (l * l) + zoneEdgeLength / l) + 10000.0);
		return double(numInserted) > bound;
	}
	// The input segment that the alive segment pSeg is a piece of: its
	// split points are rounded from that segment's line, so that pieces of
	// pieces do not drift from it. Segments split before this refinement
	// are found in their graphs' split trees once; a piece made since by
	// constraint insertion stands for itself.
	// A piece of overlapping input segments lies on all of their lines; the
	// longest one (then the one with the smaller ends) stands for them, so
	// that the choice does not follow the order in which they were found.
	void offerRoot(ConstraintSegment2* pPiece, const std::pair<Point2*, Point2*>& ends)
	{
		std::pair<std::unordered_map<const ConstraintSegment2*, std::pair<Point2*, Point2*> >::iterator, bool> at(mRoots.insert(std::make_pair(pPiece, ends)));
		if(!at.second && isPreferredRoot(ends, at.first->second)) at.first->second = ends;
	}
	static bool isPreferredRoot(const std::pair<Point2*, Point2*>& a, const std::pair<Point2*, Point2*>& b)
	{
		const double la(sqDistance25D(*a.first, *a.second)), lb(sqDistance25D(*b.first, *b.second));
		if(la != lb) return la > lb;
		const Point2* a0(vertexLess(a.first, a.second) ? a.first : a.second);
		const Point2* b0(vertexLess(b.first, b.second) ? b.first : b.second);
		if(!(*a0 == *b0)) return vertexLess(a0, b0);
		return vertexLess(a.first == a0 ? a.second : a.first, b.first == b0 ? b.second : b.first);
	}
	void getInputSegment(ConstraintSegment2* pSeg, Point2*& pR0, Point2*& pR1)
	{
		std::unordered_map<const ConstraintSegment2*, std::pair<Point2*, Point2*> >::const_iterator it(mRoots.find(pSeg));
		if(it == mRoots.end())
		{
			std::vector<ConstraintGraph2*> vOwners;
			pSeg->getOwners(vOwners);
			for(ConstraintGraph2* pG: vOwners)
			{
				if(!sGraphsSeen.insert(pG).second) continue;
				std::vector<ConstraintSegment2*> vOriginal, vPieces;
				pG->getOriginalConstraintSegments(vOriginal);
				for(ConstraintSegment2* pO: vOriginal)
				{
					const std::pair<Point2*, Point2*> ends(pO->getSrc(), pO->getTrg());
					if(pO->isAlive())
					{
						offerRoot(pO, ends);
						continue;
					}
					vPieces.clear();
					pO->getChildrenRec(vPieces);
					for(ConstraintSegment2* pPiece: vPieces) offerRoot(pPiece, ends);
				}
			}
			it = mRoots.find(pSeg);
			if(it == mRoots.end()) it = mRoots.insert(std::make_pair(pSeg, std::make_pair(pSeg->getSrc(), pSeg->getTrg()))).first;
		}
		pR0 = it->second.first;
		pR1 = it->second.second;
	}
	// pSeg, a piece of r0-r1, was split: so are its children.
	void noteSplit(ConstraintSegment2* pSeg, Point2* pR0, Point2* pR1)
	{
		ConstraintSegment2* aChild[2] = {NULL, NULL};
		Point2* pSplit(NULL);
		pSeg->getChildrenAndSplitPoint(aChild[0], aChild[1], pSplit);
		for(ConstraintSegment2* pC: aChild)
		{
			if(pC != NULL) mRoots[pC] = std::make_pair(pR0, pR1);
		}
	}
	// An edge that doubles cannot split: refinement leaves it alone from now
	// on. True the first time.
	bool retire(Point2* pA, Point2* pB)
	{
		return sRetired.insert(orderedPair(pA, pB)).second;
	}
	bool isRetired(Point2* pA, Point2* pB) const
	{
		return !sRetired.empty() && sRetired.count(orderedPair(pA, pB)) != 0;
	}
	// An input segment as its two ends, and the input segments at a vertex.
	typedef std::pair<Point2*, Point2*> Side;
	typedef std::vector<Side> Arms;
	// The input segments whose pieces are constraint edges at pV, each as
	// its two ends. Found once per vertex: refinement splits pieces into
	// pieces of the same input segments and never puts a vertex it made at
	// a circumcentre onto a segment, and records of vertices are not
	// reused.
	const Arms& getArmsAt(Dt2& dt, Point2* pV)
	{
		std::pair<std::unordered_map<const Point2*, Arms>::iterator, bool> at(mArms.insert(std::make_pair(pV, Arms())));
		if(at.second) findArmsAt(dt, pV, at.first->second);
		return at.first->second;
	}
	void findArmsAt(Dt2& dt, Point2* pV, Arms& vOut)
	{
		vOut.clear();
		vArmFan.clear();
		dt.getIncidentTriangles(pV, vArmFan);
		for(Triangle2* pT: vArmFan)
		{
			const int k(pT->getIntraTriangleIndex(pV));
			for(int j = 1; j < 3; ++j)
			{
				ConstraintSegment2* pSeg(dt.getConstraintSegment(pV, pT->getCorner((k + j) % 3)));
				if(pSeg == NULL) continue;
				std::pair<Point2*, Point2*> root;
				getInputSegment(pSeg, root.first, root.second);
				if(std::find(vOut.begin(), vOut.end(), root) == vOut.end()) vOut.push_back(root);
			}
		}
	}
	// c is bad by its angle alone and lies in the corner between two input
	// segments that meet at an angle below minAngleDegree: its shortest
	// edge, no constraint, runs from one of them to the other. No vertex
	// can mend such a triangle; splitting it would only make thinner ones
	// toward the corner, down to the length floor. The smallest such angle
	// is kept for the warning.
	bool isInSmallInputAngle(Dt2& dt, const RefineCandidate& c, double minAngleDegree)
	{
		Triangle2* pT(c.getBadTriangle());
		const int shortest(c.getShortestEdgeIndex());
		const Arms& armsA(getArmsAt(dt, pT->getCorner((shortest + 1) % 3)));
		if(armsA.empty()) return false;
		const Arms& armsB(getArmsAt(dt, pT->getCorner((shortest + 2) % 3)));
		if(armsB.empty() || dt.isConstraint(pT, shortest)) return false;
		for(const Side& s: armsA)
		{
			for(const Side& u: armsB)
			{
				if(s == u) continue;
				Point2* pApex(NULL);
				const double angle(angleBetweenArms(s, u, pApex));
				if(!(angle < minAngleDegree)) continue;
				noteSmallInputAngle(angle, pApex);
				return true;
			}
		}
		return false;
	}
	void warnSmallInputAngles(double minAngleDegree) const
	{
		if(sSmallAngleApexes.empty()) return;
		std::ostringstream oss;
		oss << "The input angle of " << smallestInputAngle << " degrees between two constraint segments at (" << valueText(smallestAngleApex.first)
			<< ", " << valueText(smallestAngleApex.second) << ") is below minAngleDegree=" << minAngleDegree
			<< ": the triangles in that corner keep smaller angles";
		const size_t numMore(sSmallAngleApexes.size() - 1);
		if(numMore > 0) oss << " (and so do those at " << numMore << (numMore == 1 ? " more such angle)" : " more such angles)");
		printWarning("Dt2::refineMain()", oss.str());
	}
	// Constraint insertion (apply) runs only when a segment may have left
	// the mesh: split points enter keeping the constraint edges and the
	// pieces of a split are mostly edges at once, so most passes have
	// nothing to insert and need not look at every segment for it.
	bool isApplyNeeded() const { return bApplyNeeded; }
	void noteApplied()
	{
		bApplyNeeded = false;
		bOffMeshKnown = false;
		bAppliedSinceMark = true;
	}
	// A vertex was inserted onto an edge, which may be a constraint's.
	void noteVertexOnEdge()
	{
		bApplyNeeded = true;
		bOffMeshKnown = false;
	}
	// The alive segments that are no mesh edges: found when first asked
	// after an apply (there are few then), then kept up to date with the
	// pieces of splits.
	const std::vector<ConstraintSegment2*>& getSegmentsOffMesh(ConstraintMgr& mgr)
	{
		if(!bOffMeshKnown)
		{
			mgr.getSegmentsOffMesh(vOffMesh);
			bOffMeshKnown = true;
		}
		return vOffMesh;
	}
	void notePiecesOfSplit(ConstraintSegment2* pSeg)
	{
		ConstraintSegment2* aChild[2] = {NULL, NULL};
		Point2* pSplit(NULL);
		pSeg->getChildrenAndSplitPoint(aChild[0], aChild[1], pSplit);
		for(ConstraintSegment2* pC: aChild)
		{
			if(pC == NULL || !pC->isAlive() || ConstraintMgr::isMeshEdge(pC)) continue;
			bApplyNeeded = true;
			if(bOffMeshKnown) vOffMesh.push_back(pC);
		}
	}
	// In the order added: the order of the zone's flood, then of the
	// insertions, which follow the mesh and never the records' addresses.
	std::vector<Triangle2*> vWork;
	PointerSet<Triangle2> sWork;
	// The candidates of the running pass.
	std::vector<RefineCandidate> vCandidates;
	std::vector<std::pair<double, RefineCandidate*> > vKeyed;
	std::vector<Triangle2*> vFan;
	size_t numInserted;

private:
	double minEdgeLength;
	double sizeLimit;
	double sizeScale;
	double zoneArea;
	double zoneEdgeLength;
	bool bMeasured;
	bool bWholeZone;
	bool bFullMark;
	// Records of the last zone may since have been released or rebuilt:
	// clearing their flag is harmless either way.
	void unmarkZone()
	{
		for(Triangle2* pT: vZone) pT->setState(false);
		vZone.clear();
	}

	// The angle in degrees at the end that arms s and u share (pApex), or
	// +infinity when they share none.
	static double angleBetweenArms(const std::pair<Point2*, Point2*>& s, const std::pair<Point2*, Point2*>& u, Point2*& pApex)
	{
		Point2* pS(NULL);
		Point2* pU(NULL);
		if(*s.first == *u.first) { pApex = s.first; pS = s.second; pU = u.second; }
		else if(*s.first == *u.second) { pApex = s.first; pS = s.second; pU = u.first; }
		else if(*s.second == *u.first) { pApex = s.second; pS = s.first; pU = u.second; }
		else if(*s.second == *u.second) { pApex = s.second; pS = s.first; pU = u.first; }
		else return HUGE_VAL;
		const double sx(pS->x() - pApex->x()), sy(pS->y() - pApex->y());
		const double ux(pU->x() - pApex->x()), uy(pU->y() - pApex->y());
		return std::atan2(std::fabs(sx * uy - sy * ux), sx * ux + sy * uy) * 180.0 / 3.141592653589793;
	}
	void noteSmallInputAngle(double angle, const Point2* pApex)
	{
		const std::pair<double, double> apex(pApex->x(), pApex->y());
		sSmallAngleApexes.insert(apex);
		if(angle < smallestInputAngle)
		{
			smallestInputAngle = angle;
			smallestAngleApex = apex;
		}
	}

	static std::pair<Point2*, Point2*> orderedPair(Point2* pA, Point2* pB)
	{
		return std::less<Point2*>()(pA, pB) ? std::make_pair(pA, pB) : std::make_pair(pB, pA);
	}

	std::unordered_map<const ConstraintSegment2*, std::pair<Point2*, Point2*> > mRoots;
	std::set<const ConstraintGraph2*> sGraphsSeen;
	std::set<std::pair<Point2*, Point2*> > sRetired;
	Zone2* pZone;
	std::vector<Triangle2*> vZone;
	std::vector<Triangle2*> vChanged;
	std::vector<Triangle2*> vSeeds;
	std::vector<Point2*> vInteriorVertices;
	std::vector<Triangle2*> vArmFan;
	std::unordered_map<const Point2*, Arms> mArms;
	std::vector<ConstraintSegment2*> vOffMesh;
	bool bOffMeshKnown;
	bool bApplyNeeded;
	bool bAppliedSinceMark;
	std::vector<Point2*> vTouched;
	std::vector<Triangle2*> vTouchedFan;
	std::vector<Triangle2*> vStack;
	std::set<std::pair<double, double> > sSmallAngleApexes;
	double smallestInputAngle;
	std::pair<double, double> smallestAngleApex;
};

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
	if(!acceptableLimits(pParams)) return;
	sBeyondRangeTriangles.clear();
	if(!is2D()) return;
	RefineWork work(pZone, pParams->minEdgeLength);
	bool bWorkBound(false);
	int quiet(0);
	// At most 100 sweeps, fixed on purpose like the passes per sweep: the
	// meshes made depend on it.
	for(int sweep = 0;; ++sweep)
	{
		if(sweep == 100)
		{
			printWarning("Dt2::refineMain()", "The limit of 100 refinement sweeps is reached, refinement stops");
			break;
		}
		bool bChanged(false);
		for(unsigned pass = 0;; ++pass)
		{
			if(pass == MAX_PASSES_PER_SWEEP)
			{
				printWarning("Dt2::refineMain()", "The limit of refinement passes is reached, continuing with the next sweep");
				break;
			}
			// The first pass of a sweep examines the whole zone.
			if(pass == 0) work.startSweep();
			std::vector<RefineCandidate*> vCandidates;
			collectRefineCandidates(work, vCandidates, pParams);
			work.clear();
			refineTriangles(work, vCandidates);
			if(work.empty()) break;
			bChanged = true;
			vertexVault.compact(false);
			if(work.isWorkBoundReached())
			{
				printWarning("Dt2::refineMain()", "The limit of inserted vertices (" + std::to_string(work.numInserted) +
					") for this zone and these limits is reached, refinement stops");
				applyConstraintsAndZones();
				bWorkBound = true;
				break;
			}
		}
		if(bWorkBound) break;
		applyConstraintsAndZones();
		if(bChanged)
		{
			quiet = 0;
		}
		else
		{
			++quiet;
			if(quiet > 1) break;
			// A quiet sweep over a zone that nothing changed since would
			// only be repeated by the next one.
			if(work.isZoneUnchanged(vFreeTriangles)) break;
		}
	}
	work.warnSmallInputAngles(pParams->minAngleDegree);
	if(!sBeyondRangeTriangles.empty())
	{
		printWarning("Dt2::refineMain()", std::to_string(sBeyondRangeTriangles.size()) +
			" triangle(s) can not be measured in double precision (coordinates too large or too small, or triangle too flat), left unrefined");
		sBeyondRangeTriangles.clear();
	}
}

void Dt2::collectRefineCandidates(RefineWork& work, std::vector<RefineCandidate*>& vOut, MeshGenParams* pParams)
{
	if(work.isApplyNeeded())
	{
		applyConstraintsAndZones();
		work.noteApplied();
	}
	work.markZone(*this, vFreeTriangles);
	work.takeWholeZone();
	if(work.isZoneEmpty())
	{
		printWarning("uniformRefinement(..)", "pZone is empty, invalid operation, return");
		return;
	}
	std::vector<RefineCandidate>& vStore(work.vCandidates);
	vStore.clear();
	for(Triangle2* pT: work.vWork)
	{
		// Released records are in no zone: their flag was cleared above and
		// no flood reaches them.
		if(!work.isInZone(pT)) continue;
		// Most triangles need nothing: judged in place, by their shape
		// before any walk, and kept only when refined.
		RefineCandidate c(this, pT, false);
		const bool bNeed(c.needRefinement(pParams) && !(c.isBadByAngleOnly() && work.isInSmallInputAngle(*this, c, pParams->minAngleDegree)));
		work.noteLimits(c);
		if(bNeed)
		{
			vStore.push_back(c);
			continue;
		}
		if(c.isBeyondDoubleRange()) sBeyondRangeTriangles.insert(pT);
	}
	// Sorted by radius held next to each candidate's address: nearly all
	// comparisons end there, without a visit to the candidate.
	std::vector<std::pair<double, RefineCandidate*> >& vKeyed(work.vKeyed);
	vKeyed.clear();
	vKeyed.reserve(vStore.size());
	for(RefineCandidate& c: vStore) vKeyed.push_back(std::make_pair(c.getCircumradius(), &c));
	std::sort(vKeyed.begin(), vKeyed.end(), keyedPrecedes);
	vOut.clear();
	vOut.reserve(vKeyed.size());
	for(const std::pair<double, RefineCandidate*>& k: vKeyed) vOut.push_back(k.second);
}

void Dt2::refineTriangles(RefineWork& work, std::vector<RefineCandidate*>& vCandidates)
{
	std::vector<Triangle2*>& vFan(work.vFan);
	for(RefineCandidate* pC: vCandidates)
	{
		if(!pC->isUnchanged())
		{
			// Its own triangle may still be there and bad: examined again
			// in the next pass, not only in the next sweep.
			work.add(pC->getBadTriangle());
			continue;
		}
		Triangle2* pReached(pC->getReachedTriangle());
		if(work.contains(pReached) || isReleased(pReached))
		{
			work.add(pC->getBadTriangle());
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
			++work.numInserted;
			bool bOnEdge(false);
			for(int e = 0; e < 3 && !bOnEdge; ++e)
			{
				bOnEdge = geomPredicates.getOrientation2(*pReached->getCorner((e + 1) % 3), *pReached->getCorner((e + 2) % 3), s) ==
					ORIENTATION2_COLLINEAR;
			}
			insertIntoTriangle(pV, pReached);
			work.noteTouched(pV);
			sSteinerVertices.insert(pV);
			if(!bOnEdge) work.noteInteriorVertex(pV);
			else work.noteVertexOnEdge();
		}
		else
		{
			const int e(location);
			Point2* pA(pReached->getCorner((e + 1) % 3));
			Point2* pB(pReached->getCorner((e + 2) % 3));
			if(work.isRetired(pA, pB)) continue;
			ConstraintSegment2* pSeg(pConstraintMgr->getConstraintSegment(pA, pB));
			Point2* p0(pA);
			Point2* p1(pB);
			Point2* pR0(pA);
			Point2* pR1(pB);
			if(pSeg != NULL)
			{
				p0 = pSeg->getSrc();
				p1 = pSeg->getTrg();
				work.getInputSegment(pSeg, pR0, pR1);
			}
			Point2 m;
			const bool bSplit(pReached->getOppositeTriangle(e) != NULL ?
				getSegmentSplitPoint(*pR0, *pR1, *p0, *p1, m) :
				getHullSplitPoint(*pR0, *pR1, pReached, e, work.getSplitFloor(), m));
			if(!bSplit || m == *p0 || m == *p1)
			{
				// Retired: it would come back every pass.
				if(work.retire(pA, pB))
				{
					printWarning("Dt2::refineTriangles()", "Double precision arithmetic does not allow to split a segment further, giving up");
					for(int j = 0; j < 3; ++j)
					{
						std::cout << "EdgeLen2D(" << j << "): " << std::sqrt(pReached->getSquaredEdgeLength(j)) << std::endl;
					}
				}
				continue;
			}
			// Other constraint edges stay; the segment's own edge is split
			// by the insertion when the point lies on it.
			pV = insertKeepingConstraints(m);
			work.noteTouched(pV);
			++work.numInserted;
			const bool bSplitHere(pSeg != NULL && pSeg->isAlive() && pSeg->split(pV));
			if(bSplitHere || (pSeg != NULL && wasSplitAt(pSeg, pV)))
			{
				work.noteSplit(pSeg, pR0, pR1);
				work.notePiecesOfSplit(pSeg);
			}
			if(bSplitHere && pV->getIncidentTriangle() != NULL)
			{
				// pV lies beside the segment's edge (rounded off its line):
				// that edge, no constraint any more, is flipped now if it
				// is not Delaunay, as the insertion flips the edges
				// opposite pV.
				legalizeAround(pV);
			}
			removeSteinerPointsNear(work, pV, sqDistance25D(*pV, *p0));
		}
		// A removal above may have taken pV's neighbourhood apart but never
		// pV itself (it is no Steiner point or it was just made).
		if(pV->getIncidentTriangle() == NULL) continue;
		vFan.clear();
		getIncidentTriangles(pV, vFan);
		for(Triangle2* pT: vFan) work.add(pT);
	}
}

// pT was released by a removal (its record waits in vFreeTriangles). A
// released record has no neighbours, which a triangle of a mesh of more
// than one triangle always has; only then is the list searched.
bool Dt2::isReleased(Triangle2* pT) const
{
	for(int i = 0; i < 3; ++i)
	{
		if(pT->getOppositeTriangle(i) != NULL) return false;
	}
	return std::find(vFreeTriangles.begin(), vFreeTriangles.end(), pT) != vFreeTriangles.end();
}

void Dt2::removeSteinerPointsNear(RefineWork& work, Point2* pV, double sqRadius)
{
	if(sSteinerVertices.empty()) return;
	std::vector<Point2*> vRemove;
	collectSteinerPointsNear(pV, sqRadius, vRemove);
	if(vRemove.empty()) return;
	const std::vector<ConstraintSegment2*>& vOffMesh(work.getSegmentsOffMesh(*pConstraintMgr));
	std::vector<Triangle2*>& vFan(work.vFan);
	for(Point2* pW: vRemove)
	{
		sSteinerVertices.erase(pW);
		if(pW->getIncidentTriangle() == NULL) continue;
		// A vertex that ends a constraint edge, or ends or lies inside a
		// segment off the mesh, stays: its removal would take a constraint's
		// end away or cut it. No vertex lies inside a mesh edge.
		bool bKeep(false);
		vFan.clear();
		getIncidentTriangles(pW, vFan);
		for(size_t k = 0; k < vFan.size() && !bKeep; ++k)
		{
			const int i(vFan[k]->getIntraTriangleIndex(pW));
			bKeep = isConstraint(vFan[k], (i + 1) % 3) || isConstraint(vFan[k], (i + 2) % 3);
		}
		for(size_t k = 0; k < vOffMesh.size() && !bKeep; ++k)
		{
			ConstraintSegment2* pSeg(vOffMesh[k]);
			if(!pSeg->isAlive()) continue;
			bKeep = pW == pSeg->getSrc() || pW == pSeg->getTrg() || isStrictlyInsideSegment(geomPredicates, *pW, *pSeg->getSrc(), *pSeg->getTrg());
		}
		if(bKeep) continue;
		// The hole's triangles have their corners around pW.
		for(Triangle2* pT: vFan)
		{
			const int i(pT->getIntraTriangleIndex(pW));
			work.noteTouched(pT->getCorner((i + 1) % 3));
		}
		remove(pW);
	}
}

// Lawson flips of the edges opposite pV that are no constraints: every
// triangle made has pV as a corner.
void Dt2::legalizeAround(Point2* pV)
{
	std::vector<Triangle2*> vStack;
	getIncidentTriangles(pV, vStack);
	while(!vStack.empty())
	{
		Triangle2* pT(vStack.back());
		vStack.pop_back();
		const int k(pT->getIntraTriangleIndex(pV));
		if(k < 0) continue;
		Triangle2* pN(pT->getOppositeTriangle(k));
		if(pN == NULL) continue;
		const int j(pN->getIntraTriangleIndex(pT));
		if(geomfilter::inCircleSign(geomPredicates, pT, pN->getCorner(j)) != 1) continue;
		if(isConstraint(pT, k)) continue;
		flipEdge(pT, k);
		vStack.push_back(pT);
		vStack.push_back(pN);
	}
}

// pSeg was split at pV (by the insertion of pV onto its edge).
bool Dt2::wasSplitAt(ConstraintSegment2* pSeg, Point2* pV) const
{
	ConstraintSegment2* pC0(NULL);
	ConstraintSegment2* pC1(NULL);
	Point2* pSplit(NULL);
	pSeg->getChildrenAndSplitPoint(pC0, pC1, pSplit);
	return pSplit == pV;
}

void Dt2::removeNearbySteinerPoints(Point2* pV, double sqRadius)
{
	if(sSteinerVertices.empty()) return;
	std::vector<Point2*> vRemove;
	collectSteinerPointsNear(pV, sqRadius, vRemove);
	if(vRemove.empty()) return;
	std::vector<bool> vKeep;
	markConstraintVertices(vRemove, vKeep);
	for(size_t i = 0; i < vRemove.size(); ++i)
	{
		Point2* pW(vRemove[i]);
		sSteinerVertices.erase(pW);
		if(!vKeep[i] && pW->getIncidentTriangle() != NULL) remove(pW);
	}
}

// The Steiner points at a squared distance below sqRadius from pV, sorted by
// coordinates: the order of removals shapes the mesh where points are
// cocircular. A vertex off the mesh is compared with every Steiner point.
void Dt2::collectSteinerPointsNear(Point2* pV, double sqRadius, std::vector<Point2*>& vOut)
{
	if(pV->getIncidentTriangle() != NULL) floodSteinerPointsNear(pV, sqRadius, vOut);
	else
	{
		for(Point2* pW: sSteinerVertices)
		{
			if(pW != pV && sqDistance25D(*pV, *pW) < sqRadius) vOut.push_back(pW);
		}
	}
	std::sort(vOut.begin(), vOut.end(), vertexLess);
}

// The Steiner points near pV (a vertex of the mesh), found by a flood over
// the triangles that meet the disk: the part of the disk inside the hull is
// convex, so those triangles are connected across edges that meet it too.
// Appended in no particular order.
void Dt2::floodSteinerPointsNear(Point2* pV, double sqRadius, std::vector<Point2*>& vOut)
{
	// The flood may enter a few triangles too many, never too few: its edge
	// test has a margin; the distance test on the vertices has none.
	const double sqReach(sqRadius * (1.0 + 1e-6));
	std::vector<Triangle2*> vStack;
	getIncidentTriangles(pV, vStack);
	PointerSet<Triangle2> sVisited;
	for(Triangle2* pT: vStack) sVisited.insert(pT);
	PointerSet<Point2> sFound;
	while(!vStack.empty())
	{
		Triangle2* pT(vStack.back());
		vStack.pop_back();
		for(int i = 0; i < 3; ++i)
		{
			Point2* pW(pT->getCorner(i));
			if(pW != pV && sqDistance25D(*pV, *pW) < sqRadius && sSteinerVertices.count(pW) != 0 && sFound.insert(pW))
			{
				vOut.push_back(pW);
			}
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || sVisited.contains(pN)) continue;
			if(sqDistanceToSegment(*pV, *pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3)) < sqReach)
			{
				sVisited.insert(pN);
				vStack.push_back(pN);
			}
		}
	}
}

// vKeep[i]: vCandidates[i] ends a live constraint
// segment or lies inside one, whether that segment is a mesh edge yet or
// still waits for its insertion. Removing such a vertex would take a
// constraint's end point away or cut the constraint.
void Dt2::markConstraintVertices(const std::vector<Point2*>& vCandidates, std::vector<bool>& vKeep)
{
	vKeep.assign(vCandidates.size(), false);
	// Whether any segment keeps a vertex does not depend on their order.
	std::vector<ConstraintSegment2*> vAlive;
	pConstraintMgr->getAliveSegmentsUnordered(vAlive);
	for(ConstraintSegment2* pSeg: vAlive)
	{
		Point2* p0(pSeg->getSrc());
		Point2* p1(pSeg->getTrg());
		for(size_t i = 0; i < vCandidates.size(); ++i)
		{
			if(vKeep[i]) continue;
			Point2* pW(vCandidates[i]);
			if(pW == p0 || pW == p1)
			{
				vKeep[i] = true;
				continue;
			}
			if(isStrictlyInsideSegment(geomPredicates, *pW, *p0, *p1)) vKeep[i] = true;
		}
	}
}

} // namespace ORVEL_TRIVANE2D
