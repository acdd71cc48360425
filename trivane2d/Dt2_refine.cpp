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
#include "RefineQueue.h"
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

// A record in the mesh has a neighbour; a released one keeps its corners
// but has none.
bool isInMesh(const Triangle2* pT)
{
	return pT->getOppositeTriangle(0) != NULL || pT->getOppositeTriangle(1) != NULL || pT->getOppositeTriangle(2) != NULL;
}

} // namespace

// The zone's triangles, which carry the state flag, and the queue of its
// bad triangles. Every change of a triangle clears its flag (the mesh code
// does so for each record it rebuilds, and released records are cleared
// here), so a flagged triangle is an unchanged zone triangle: the zone is
// flooded in full once at the start and afterwards marked only where the
// mesh changed, from the vertices each step touched.
class RefineWork
{
public:
	explicit RefineWork(Zone2* pZone_, double minEdgeLength_):
		numInserted(0), minEdgeLength(minEdgeLength_), sizeLimit(HUGE_VAL), sizeScale(minEdgeLength_), zoneArea(0.0), zoneEdgeLength(0.0),
		pZone(pZone_), bOffMeshKnown(false), bApplyNeeded(false), smallestInputAngle(HUGE_VAL) {}
	~RefineWork() { unmarkZone(); }
	// The whole zone, marked: the triangles to examine first.
	const std::vector<Triangle2*>& markWholeZone()
	{
		pZone->markTriangles(vZone);
		return vZone;
	}
	// After a constraint insertion, which may change triangles far from any
	// vertex refinement touched: the changed triangles of the zone, found
	// from the unchanged ones, marked and returned.
	// Apply follows a vertex on a constraint edge or a split whose pieces
	// are not all edges, never a vertex placed inside the zone.
	const std::vector<Triangle2*>& markAfterApply(const std::vector<Triangle2*>& vFree)
	{
		// Constraint insertion releases records too.
		unmarkReleased(vFree, 0);
		vChanged.clear();
		vSeeds.clear();
		for(const SideSeed& seed: vSideSeeds)
		{
			if(seed.isCurrent()) vSeeds.push_back(seed.pT);
		}
		vSideSeeds.clear();
		// The log of marks holds some records more than once and some no
		// longer flagged; this drops the latter.
		pZone->updateMarkedTriangles(vZone, vSeeds, vChanged);
		return vChanged;
	}
	// The triangles of the zone that changed since the last marking, marked
	// and returned. The triangles a step made inherit the zone from what
	// they replace (no step changes triangles across a constraint edge):
	// those around a vertex placed inside the zone, on the zone's side of a
	// split, in the hole of a removed vertex of the zone. They seed a flood
	// over the changed triangles, which stops at the zone's border and at
	// the marked ones.
	const std::vector<Triangle2*>& markChangedTriangles(Dt2& dt)
	{
		vChanged.clear();
		vStack.clear();
		for(const SideSeed& seed: vSideSeeds)
		{
			// Seeds that a removal changed since are found by the flood.
			if(seed.isCurrent()) markChanged(seed.pT);
		}
		vSideSeeds.clear();
		for(Point2* pV: vInteriorVertices)
		{
			// A vertex removed since has no triangle; records of vertices
			// are not reused.
			if(pV->getIncidentTriangle() == NULL) continue;
			vSeedFan.clear();
			dt.getIncidentTriangles(pV, vSeedFan);
			for(Triangle2* pT: vSeedFan) markChanged(pT);
		}
		vInteriorVertices.clear();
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
		return vChanged;
	}
	// pV was inserted into the zone and lies on no border edge of it.
	void noteInteriorVertex(Point2* pV) { vInteriorVertices.push_back(pV); }
	// pV split the edge pA-pB of a zone triangle that lay to the left of
	// pA->pB: the triangle left of the edge pV->pB lies in the zone. Taken
	// now: a removal that follows may change it, and then the removal's
	// seeds stand for it. Without that edge the piece is off the mesh and
	// constraint insertion follows, which marks from the unchanged zone.
	void noteSplitSide(Dt2& dt, Point2* pV, Point2* pB)
	{
		if(pV->getIncidentTriangle() == NULL) return;
		vSeedFan.clear();
		dt.getIncidentTriangles(pV, vSeedFan);
		for(Triangle2* pT: vSeedFan)
		{
			const int k(pT->getIntraTriangleIndex(pV));
			// The flood reaches the triangle on pA->pV from here.
			if(pT->getCorner((k + 1) % 3) == pB) noteSeed(pT);
		}
	}
	// pT lies in the zone; it may change before the next marking.
	void noteSeed(Triangle2* pT)
	{
		const SideSeed seed = {pT, {pT->getCorner(0), pT->getCorner(1), pT->getCorner(2)}};
		vSideSeeds.push_back(seed);
	}
	// pW, about to be removed, lies in the zone: a triangle of its fan is
	// marked or a seed.
	bool isVertexInZone(const std::vector<Triangle2*>& vFanOfW) const
	{
		for(Triangle2* pT: vFanOfW)
		{
			if(pT->getState()) return true;
			for(const SideSeed& seed: vSideSeeds)
			{
				if(seed.pT == pT && seed.isCurrent()) return true;
			}
		}
		return false;
	}
	// Records released by a removal are in no zone.
	static void unmarkReleased(const std::vector<Triangle2*>& vFree, size_t from)
	{
		for(size_t i = from; i < vFree.size(); ++i) vFree[i]->setState(false);
	}
	bool isInZone(Triangle2* pT) const { return pT->getState(); }
	bool isZoneEmpty() const { return vZone.empty(); }
	// The work bound: refinement places its vertices no closer than about
	// the smallest length it is asked for (the length floor, the smallest
	// size limit read), so the zone's area and edges at the start bound
	// their number. Inputs too flat or too small for doubles can otherwise
	// make splits beget splits without end.
	void measureZone()
	{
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
		Point2* pA(pT->getCorner((shortest + 1) % 3));
		Point2* pB(pT->getCorner((shortest + 2) % 3));
		// Most bad triangles have an end of their shortest edge on no
		// segment: one bit each tells.
		const ConstraintMgr& mgr(*dt.getConstraintMgr());
		if(!mgr.mayHaveSegmentAt(pA) || !mgr.mayHaveSegmentAt(pB) || dt.isConstraint(pT, shortest)) return false;
		const Arms& armsA(getArmsAt(dt, pA));
		if(armsA.empty()) return false;
		const Arms& armsB(getArmsAt(dt, pB));
		if(armsB.empty()) return false;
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
	// pieces of a split are mostly edges at once, so most steps have
	// nothing to insert and need not look at every segment for it.
	bool isApplyNeeded() const { return bApplyNeeded; }
	void noteApplied()
	{
		bApplyNeeded = false;
		bOffMeshKnown = false;
	}
	// A vertex was inserted onto a constraint edge.
	void noteVertexOnConstraintEdge()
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
	// The bad triangles in the order of refinement.
	RefineQueue queue;
	// Triangles left alone for where the walk toward their Steiner point
	// ended (on a vertex, at an edge too short or not to be split, at an
	// edge doubles cannot split): examined again when the queue is empty,
	// as the mesh along that walk may have changed since.
	std::vector<Triangle2*> vWalkDependent;
	std::vector<Triangle2*> vFan;
	size_t numInserted;

private:
	double minEdgeLength;
	double sizeLimit;
	double sizeScale;
	double zoneArea;
	double zoneEdgeLength;
	// Records marked since may have been released or rebuilt: clearing
	// their flag is harmless either way.
	void unmarkZone()
	{
		for(Triangle2* pT: vZone) pT->setState(false);
		vZone.clear();
	}
	void markChanged(Triangle2* pT)
	{
		if(pT->getState()) return;
		pT->setState(true);
		vStack.push_back(pT);
		vZone.push_back(pT);
		vChanged.push_back(pT);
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
	// A triangle and its corners when it was taken: a record changed
	// since may lie anywhere.
	struct SideSeed
	{
		Triangle2* pT;
		Point2* aCorner[3];
		bool isCurrent() const
		{
			if(pT->getCorner(0) != aCorner[0] || pT->getCorner(1) != aCorner[1] || pT->getCorner(2) != aCorner[2]) return false;
			return isInMesh(pT);
		}
	};
	std::vector<SideSeed> vSideSeeds;
	std::vector<Point2*> vInteriorVertices;
	std::vector<Triangle2*> vArmFan;
	std::unordered_map<const Point2*, Arms> mArms;
	std::vector<ConstraintSegment2*> vOffMesh;
	bool bOffMeshKnown;
	bool bApplyNeeded;
	std::vector<Triangle2*> vSeedFan;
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
	applyConstraintsAndZones();
	// The one flood and examination of the whole zone; afterwards only the
	// triangles each step changed are examined.
	const std::vector<Triangle2*>& vZone(work.markWholeZone());
	if(work.isZoneEmpty())
	{
		printWarning("uniformRefinement(..)", "pZone is empty, invalid operation, return");
	}
	else
	{
		work.measureZone();
		collectRefineCandidates(work, vZone, pParams);
		refineTriangles(work, pParams);
	}
	if(work.isApplyNeeded()) applyConstraintsAndZones();
	work.warnSmallInputAngles(pParams->minAngleDegree);
	if(!sBeyondRangeTriangles.empty())
	{
		printWarning("Dt2::refineMain()", std::to_string(sBeyondRangeTriangles.size()) +
			" triangle(s) can not be measured in double precision (coordinates too large or too small, or triangle too flat), left unrefined");
		sBeyondRangeTriangles.clear();
	}
}

void Dt2::collectRefineCandidates(RefineWork& work, const std::vector<Triangle2*>& vTriangles, MeshGenParams* pParams)
{
	for(Triangle2* pT: vTriangles)
	{
		// Released records are in no zone, nor are records rebuilt since
		// they were listed.
		if(!work.isInZone(pT)) continue;
		// Most triangles need nothing: judged in place, by their shape
		// before any walk, and queued only when refined.
		RefineCandidate c(this, pT, false);
		if(needsRefinement(work, c, pParams)) work.queue.push(c);
	}
}

bool Dt2::needsRefinement(RefineWork& work, RefineCandidate& c, MeshGenParams* pParams)
{
	const bool bBad(c.needRefinement(pParams));
	work.noteLimits(c);
	if(bBad && !(c.isBadByAngleOnly() && work.isInSmallInputAngle(*this, c, pParams->minAngleDegree))) return true;
	if(c.isBeyondDoubleRange()) sBeyondRangeTriangles.insert(c.getBadTriangle());
	else if(!bBad && c.isJudgedByWalk()) work.vWalkDependent.push_back(c.getBadTriangle());
	return false;
}

void Dt2::refineTriangles(RefineWork& work, MeshGenParams* pParams)
{
	std::vector<RefineCandidate> vQueued;
	std::vector<Triangle2*> vAgainOne;
	bool bRound(false);
	size_t numAtRound(0);
	for(;;)
	{
		while(!work.queue.empty())
		{
			RefineCandidate c(work.queue.pop());
			Triangle2* pBad(c.getBadTriangle());
			// A changed triangle was examined anew when it changed.
			if(!work.isInZone(pBad) || !c.isBadUnchanged()) continue;
			if(!work.isInZone(c.getReachedTriangle()) || !c.isUnchanged())
			{
				// The triangle is the same, so is its place in the queue; the
				// way to its Steiner point changed.
				c = RefineCandidate(this, pBad, false);
				if(!needsRefinement(work, c, pParams)) continue;
			}
			if(!refineCandidate(work, c))
			{
				work.vWalkDependent.push_back(pBad);
				continue;
			}
			if(work.isApplyNeeded())
			{
				applyConstraintsAndZones();
				work.noteApplied();
				// New constraint edges may block the walks of the queued
				// candidates: each is walked again (taken out before the
				// changed triangles are queued, which are walked already).
				work.queue.takeAll(vQueued);
				collectRefineCandidates(work, work.markAfterApply(vFreeTriangles), pParams);
				for(RefineCandidate& q: vQueued)
				{
					if(!work.isInZone(q.getBadTriangle()) || !q.isBadUnchanged()) continue;
					RefineCandidate fresh(this, q.getBadTriangle(), false);
					if(needsRefinement(work, fresh, pParams)) work.queue.push(fresh);
				}
			}
			else
			{
				collectRefineCandidates(work, work.markChangedTriangles(*this), pParams);
			}
			// A split elsewhere leaves the bad triangle as it was: examined
			// again, as its Steiner point may now lie elsewhere.
			if(work.isInZone(pBad) && c.isBadUnchanged())
			{
				vAgainOne.assign(1, pBad);
				collectRefineCandidates(work, vAgainOne, pParams);
			}
			if(work.isWorkBoundReached())
			{
				printWarning("Dt2::refineMain()", "The limit of inserted vertices (" + std::to_string(work.numInserted) +
					") for this zone and these limits is reached, refinement stops");
				return;
			}
		}
		// The triangles judged by where their walk ended, once more: the
		// mesh along the walk may have changed since. A round that inserts
		// nothing ends refinement.
		if(bRound && work.numInserted == numAtRound) return;
		if(work.vWalkDependent.empty()) return;
		bRound = true;
		numAtRound = work.numInserted;
		std::vector<Triangle2*> vAgain;
		vAgain.swap(work.vWalkDependent);
		collectRefineCandidates(work, vAgain, pParams);
	}
}

// Inserts the Steiner point or the split point of c. False when nothing
// changed.
bool Dt2::refineCandidate(RefineWork& work, const RefineCandidate& c)
{
	Triangle2* pReached(c.getReachedTriangle());
	const Point2 s(c.getSteinerPoint());
	const int location(c.getLocationCode());
	Point2* pV(NULL);
	if(location == 4)
	{
		return false;
	}
	else if(location == -1)
	{
		int onEdge(-1);
		for(int e = 0; e < 3 && onEdge < 0; ++e)
		{
			if(geomPredicates.getOrientation2(*pReached->getCorner((e + 1) % 3), *pReached->getCorner((e + 2) % 3), s) == ORIENTATION2_COLLINEAR) onEdge = e;
		}
		const bool bOnConstraint(onEdge >= 0 && isConstraint(pReached, onEdge));
		// The edge's second corner, before the insertion rebuilds pReached.
		Point2* pB(onEdge >= 0 ? pReached->getCorner((onEdge + 2) % 3) : NULL);
		pV = createPoint(s.x(), s.y());
		++work.numInserted;
		insertIntoTriangle(pV, pReached);
		vertexVault.compact(true);
		sSteinerVertices.insert(pV);
		// On a constraint edge the segment is no mesh edge any more: the
		// next constraint insertion splits it there. Elsewhere every
		// triangle around the new vertex lies in the zone.
		if(bOnConstraint)
		{
			work.noteVertexOnConstraintEdge();
			work.noteSplitSide(*this, pV, pB);
		}
		else
		{
			work.noteInteriorVertex(pV);
		}
	}
	else
	{
		const int e(location);
		Point2* pA(pReached->getCorner((e + 1) % 3));
		Point2* pB(pReached->getCorner((e + 2) % 3));
		if(work.isRetired(pA, pB)) return false;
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
			// Retired: it would come back with every change nearby.
			if(work.retire(pA, pB))
			{
				printWarning("Dt2::refineTriangles()", "Double precision arithmetic does not allow to split a segment further, giving up");
				for(int j = 0; j < 3; ++j)
				{
					std::cout << "EdgeLen2D(" << j << "): " << std::sqrt(pReached->getSquaredEdgeLength(j)) << std::endl;
				}
			}
			return false;
		}
		// Other constraint edges stay; the segment's own edge is split
		// by the insertion when the point lies on it.
		pV = insertKeepingConstraintsNear(m, pReached);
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
		// The triangles on the reached triangle's side of the two pieces
		// lie in the zone: they seed the flood.
		work.noteSplitSide(*this, pV, pB);
		removeSteinerPointsNear(work, pV, sqDistance25D(*pV, *p0));
	}
	return true;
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
		const bool bInZone(work.isVertexInZone(vFan));
		const size_t numFree(vFreeTriangles.size());
		// Known to end and to lie on no constraint segment.
		removeUnconstrained(pW);
		RefineWork::unmarkReleased(vFreeTriangles, numFree);
		if(!bInZone) continue;
		// The records of the fan that were not released hold the hole's
		// triangles now: they lie in the zone.
		for(Triangle2* pT: vFan)
		{
			if(isInMesh(pT)) work.noteSeed(pT);
		}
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
