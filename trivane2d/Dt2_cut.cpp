// Cutting user segments into an existing triangulation: each segment
// becomes a chain of constraint edges through the points where it crosses
// the mesh. In cut mode the edges around the cut are frozen first, so that
// only the crossed triangles change.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomUtils.h"
#include "Segment2.h"

namespace ORVEL_TRIVANE2D {

typedef std::pair<Point2*, Point2*> CutEdgeKey;

struct CutSegmentRecord
{
	Point2 source;
	Point2 target;
	// Where it crosses mesh edges and, in cut mode, other cut segments
	// beyond the hull.
	std::vector<Point2> crossingPoints;
	std::vector<Point2*> verticesOnSegment;
	// Mesh edges the segment runs along: points that other segments put on
	// them split this segment too.
	std::vector<std::pair<Point2*, Point2*> > collinearEdges;
};

struct CutEdgeRecord
{
	CutEdgeRecord(): a(NULL), b(NULL) {}
	Point2* a;
	Point2* b;
	std::vector<Point2> points;
	// The cut segment that put each point there.
	std::vector<const CutSegmentRecord*> vFrom;
	// The edge was a constraint before the cut: a vertex for its points
	// splits it.
	bool bConstraint = false;
};

// What a point's vertex will be put on: the cut segments that cross there,
// and the constraint edges that it splits.
struct CutPointUse
{
	std::vector<const CutSegmentRecord*> vSegments;
	std::vector<std::pair<Point2*, Point2*> > vConstraintEdges;
};

struct CutEdgeMap
{
	std::map<CutEdgeKey, CutEdgeRecord> m;
};

struct CutPointUseMap
{
	std::map<Point2, CutPointUse> m;
};

struct CutVertexMap
{
	std::map<Point2, Point2*> m;
};

namespace {

// The pair ordered by address.
inline CutEdgeKey makeKey(Point2* a, Point2* b)
{
	if(std::less<Point2*>()(b, a)) std::swap(a, b);
	return CutEdgeKey(a, b);
}

inline Segment2 segmentOf(const Point2* a, const Point2* b)
{
	return Segment2(Point2(*a), Point2(*b));
}

// Order along the segment s->t by the coordinate that changes most, then by
// the other one: comparisons only, so no square overflows or underflows and
// a scaled input orders alike. Points off the segment by rounding (crossings)
// keep their place.
class AlongSegment
{
public:
	AlongSegment(const Point2& s, const Point2& t):
		bByX(std::fabs((long double)t.x() - s.x()) >= std::fabs((long double)t.y() - s.y())),
		signMain(mainOf(t) < mainOf(s) ? -1.0 : 1.0),
		signOther(otherOf(t) < otherOf(s) ? -1.0 : 1.0),
		src(s),
		trg(t)
	{
	}
	// u comes before v on the way from s to t.
	bool before(const Point2& u, const Point2& v) const
	{
		const double mu(signMain * mainOf(u)), mv(signMain * mainOf(v));
		if(mu != mv) return mu < mv;
		return signOther * otherOf(u) < signOther * otherOf(v);
	}
	// w lies strictly between s and t.
	bool strictlyInside(const Point2& w) const { return before(src, w) && before(w, trg); }

private:
	double mainOf(const Point2& p) const { return bByX ? p.x() : p.y(); }
	double otherOf(const Point2& p) const { return bByX ? p.y() : p.x(); }
	const bool bByX;
	const double signMain, signOther;
	const Point2 src, trg;
};

CutEdgeRecord& entryOf(CutEdgeMap& mEdges, Point2* a, Point2* b)
{
	CutEdgeRecord& rec(mEdges.m[CutEdgeKey(a, b)]);
	if(rec.a == NULL)
	{
		rec.a = a;
		rec.b = b;
	}
	return rec;
}

} // namespace

void Dt2::CUTT_cutTriangles(std::vector<Segment2>& vSegments, bool bCutMode_)
{
	if(vSegments.empty()) return;
	if(!is2D())
	{
		printWarning("Dt2::CUTT_cutTriangles(..)", "The triangulation is not 2D yet, nothing to do");
		return;
	}
	applyConstraintsAndZones();

	std::vector<CutSegmentRecord> vRecords;
	vRecords.reserve(vSegments.size());
	for(size_t i = 0; i < vSegments.size(); ++i)
	{
		const Point2 src(vSegments[i].getSrc()), trg(vSegments[i].getTrg());
		// A non-finite end lies nowhere: no walk, no vertex, no chain.
		if(!hasFiniteEnds(vSegments[i]))
		{
			printWarning("Dt2::CUTT_cutTriangles(..)", "segment " + std::to_string(i) + " has a non-finite end point, skipped");
			continue;
		}
		if(src == trg) continue;
		CutSegmentRecord rec;
		rec.source = src;
		rec.target = trg;
		vRecords.push_back(rec);
	}
	if(vRecords.empty()) return;

	CutEdgeMap mEdges;
	for(CutSegmentRecord& rec: vRecords) CUTT_intersectSegment(rec, mEdges);
	for(auto& entry: mEdges.m) entry.second.bConstraint = pConstraintMgr->hasConstraintSegment(entry.second.a, entry.second.b);

	// What each crossing point's vertex will be put on.
	CutPointUseMap mUse;
	if(bCutMode_)
	{
		bCutMode = true;
		bNonDelaunayEdgesPossible = true;
		CUTT_crossEachOtherBeyondHull(vRecords, mUse);
		std::vector<Point2> vPoints;
		for(const CutSegmentRecord& rec: vRecords)
		{
			vPoints.push_back(rec.source);
			vPoints.push_back(rec.target);
			vPoints.insert(vPoints.end(), rec.crossingPoints.begin(), rec.crossingPoints.end());
		}
		std::sort(vPoints.begin(), vPoints.end());
		vPoints.erase(std::unique(vPoints.begin(), vPoints.end()), vPoints.end());
		CUTT_constrainEdgesAround(vPoints);

		// Freeze every edge of the triangles around the crossed edges.
		std::vector<Point2*> vVtx;
		for(const auto& entry: mEdges.m)
		{
			vVtx.push_back(entry.second.a);
			vVtx.push_back(entry.second.b);
		}
		std::sort(vVtx.begin(), vVtx.end(), std::less<Point2*>());
		vVtx.erase(std::unique(vVtx.begin(), vVtx.end()), vVtx.end());
		std::vector<Triangle2*> vT;
		for(Point2* pV: vVtx) getIncidentTriangles(pV, vT);
		std::sort(vT.begin(), vT.end(), std::less<Triangle2*>());
		vT.erase(std::unique(vT.begin(), vT.end()), vT.end());
		std::set<CutEdgeKey> sEdges;
		for(Triangle2* pT: vT)
		{
			for(int i = 0; i < 3; ++i) sEdges.insert(makeKey(pT->getCorner((i + 1) % 3), pT->getCorner((i + 2) % 3)));
		}
		std::vector<Segment2> vFreeze;
		for(const CutEdgeKey& e: sEdges)
		{
			if(!pConstraintMgr->hasConstraintSegment(e.first, e.second)) vFreeze.push_back(segmentOf(e.first, e.second));
		}
		if(!vFreeze.empty()) pConstraintMgr->createConstraint(vFreeze, CIS_IGNORE_DELAUNAY);
	}

	// The crossing points become vertices. A point that several segments
	// put on the mesh's edges is one vertex, decided for all of them.
	for(const auto& entry: mEdges.m)
	{
		const CutEdgeRecord& rec(entry.second);
		for(size_t i = 0; i < rec.points.size(); ++i)
		{
			CutPointUse& use(mUse.m[rec.points[i]]);
			use.vSegments.push_back(rec.vFrom[i]);
			if(rec.bConstraint) use.vConstraintEdges.push_back(std::make_pair(rec.a, rec.b));
		}
	}
	CutVertexMap mVertexOf;
	for(const auto& entry: mEdges.m)
	{
		for(const Point2& p: entry.second.points)
		{
			if(mVertexOf.m.find(p) == mVertexOf.m.end()) CUTT_getOrInsertVertex(p, mUse.m[p], mVertexOf);
		}
	}
	// Then the cut segments' crossings beyond the hull.
	for(const auto& entry: mUse.m)
	{
		if(mVertexOf.m.find(entry.first) == mVertexOf.m.end()) CUTT_getOrInsertVertex(entry.first, entry.second, mVertexOf);
	}

	// Each crossed edge is split at its crossing points: in cut mode every
	// one (frozen above), otherwise those that are constraints. A rounded
	// crossing lies beside its edge, so the insertion could not split it;
	// left whole, the constraint would cross the cut's chain again.
	for(const auto& entry: mEdges.m)
	{
		if(!bCutMode_ && !pConstraintMgr->hasConstraintSegment(entry.second.a, entry.second.b)) continue;
		std::vector<Point2*> vInner;
		for(const Point2& p: entry.second.points) vInner.push_back(mVertexOf.m[p]);
		CUTT_insertConstraintSegments(entry.second.a, entry.second.b, vInner);
	}

	for(const CutSegmentRecord& rec: vRecords)
	{
		Point2* vStart(insertForCut(rec.source));
		Point2* vEnd(insertForCut(rec.target));
		if(vStart == NULL || vEnd == NULL) continue;
		std::vector<Point2*> vInner(rec.verticesOnSegment);
		for(const Point2& p: rec.crossingPoints)
		{
			std::map<Point2, Point2*>::const_iterator it(mVertexOf.m.find(p));
			if(it != mVertexOf.m.end() && it->second != NULL) vInner.push_back(it->second);
		}
		// A segment along a mesh edge that another segment crosses is split
		// at that crossing as well; otherwise it would be registered whole
		// over the pieces of the split edge.
		const AlongSegment along(rec.source, rec.target);
		for(const CutEdgeKey& key: rec.collinearEdges)
		{
			const std::map<CutEdgeKey, CutEdgeRecord>::const_iterator itE(mEdges.m.find(key));
			if(itE == mEdges.m.end()) continue;
			for(const Point2& p: itE->second.points)
			{
				std::map<Point2, Point2*>::const_iterator it(mVertexOf.m.find(p));
				if(it == mVertexOf.m.end() || it->second == NULL) continue;
				Point2* pW(it->second);
				if(along.strictlyInside(*pW)) vInner.push_back(pW);
			}
		}
		CUTT_insertConstraintSegments(vStart, vEnd, vInner);
	}

	applyConstraintsAndZones();
	bCutMode = false;
}

Point2* Dt2::insertForCut(const Point2& p)
{
	// Outside cut mode the flips must keep the constraint edges: a flipped
	// one comes back by forced insertion, which expects every other edge to
	// be Delaunay already. In cut mode the frozen edges are flipped only
	// where the new vertex lies on them, and split after.
	return bCutMode ? insert(p) : insertKeepingConstraints(p);
}

void Dt2::CUTT_intersectSegment(CutSegmentRecord& rec, CutEdgeMap& mEdges)
{
	Point2 p(rec.source), q(rec.target);
	if(p > q) std::swap(p, q);

	std::set<Triangle2*, std::less<Triangle2*> > sVisited;
	std::vector<Triangle2*> vStack;
	Triangle2* pStart(locate(p));
	if(pStart != NULL)
	{
		sVisited.insert(pStart);
		vStack.push_back(pStart);
	}
	else
	{
		std::vector<TriangleEdge> vHull;
		getHullEdges(vHull);
		for(const TriangleEdge& e: vHull)
		{
			if(sVisited.insert(e.getTriangle()).second) vStack.push_back(e.getTriangle());
		}
	}

	while(!vStack.empty())
	{
		Triangle2* pT(vStack.back());
		vStack.pop_back();
		for(int i = 0; i < 3; ++i)
		{
			Point2* a(pT->getCorner((i + 1) % 3));
			Point2* b(pT->getCorner((i + 2) % 3));
			if(std::less<Point2*>()(b, a)) std::swap(a, b);
			const int k(geomPredicates.segmentsIntersect(a, b, &p, &q));
			bool bCross(false);
			if(k == 1)
			{
				// Collinear overlap: the segment's ends inside the edge
				// split it, the edge's ends inside the segment join the
				// chain.
				CutEdgeRecord& entry(entryOf(mEdges, a, b));
				// Exact: all four points lie on one line.
				for(const Point2* pEnd: {&p, &q})
				{
					if(!isStrictlyInsideCollinear(*a, *b, *pEnd)) continue;
					entry.points.push_back(*pEnd);
					entry.vFrom.push_back(&rec);
				}
				rec.collinearEdges.push_back(CutEdgeKey(a, b));
				if(isStrictlyInsideCollinear(p, q, *a)) rec.verticesOnSegment.push_back(a);
				if(isStrictlyInsideCollinear(p, q, *b)) rec.verticesOnSegment.push_back(b);
				bCross = true;
			}
			else if(k == 2)
			{
				Point2 x;
				if(getIntersectionPoint(*a, *b, p, q, x))
				{
					CutEdgeRecord& entry(entryOf(mEdges, a, b));
					entry.points.push_back(x);
					entry.vFrom.push_back(&rec);
					rec.crossingPoints.push_back(x);
					bCross = true;
				}
				else
				{
					printWarning("cutTriangles()", "numerical issue, no intersection point");
					std::cout << *a << " <-> " << *b << std::endl;
					std::cout << p << " <-> " << q << std::endl;
				}
			}
			if(bCross)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				if(pN != NULL && sVisited.insert(pN).second) vStack.push_back(pN);
			}
		}
	}
}

void Dt2::CUTT_crossEachOtherBeyondHull(std::vector<CutSegmentRecord>& vRecords, CutPointUseMap& mUse)
{
	// Beyond the hull no frozen edge stops the flips of the constraint
	// insertion, so every new vertex there must be known to the freeze:
	// the crossing of two cut segments becomes a cut point of both, like
	// their crossings with mesh edges, instead of being made later from
	// their pieces. Only a segment with an end outside the (convex) hull
	// reaches beyond it.
	std::vector<CutSegmentRecord*> vOuter;
	for(CutSegmentRecord& rec: vRecords)
	{
		if(locate(rec.source) == NULL || locate(rec.target) == NULL) vOuter.push_back(&rec);
	}
	// Sweep over the x-ranges: only segments whose boxes overlap are tested.
	auto minX = [](const CutSegmentRecord* r) { return std::min(r->source.x(), r->target.x()); };
	auto maxX = [](const CutSegmentRecord* r) { return std::max(r->source.x(), r->target.x()); };
	std::stable_sort(vOuter.begin(), vOuter.end(), [&minX](const CutSegmentRecord* a, const CutSegmentRecord* b) { return minX(a) < minX(b); });
	for(size_t i = 0; i < vOuter.size(); ++i)
	{
		for(size_t j = i + 1; j < vOuter.size() && minX(vOuter[j]) <= maxX(vOuter[i]); ++j)
		{
			if(std::max(vOuter[i]->source.y(), vOuter[i]->target.y()) < std::min(vOuter[j]->source.y(), vOuter[j]->target.y())) continue;
			if(std::max(vOuter[j]->source.y(), vOuter[j]->target.y()) < std::min(vOuter[i]->source.y(), vOuter[i]->target.y())) continue;
			// In input order, so the point does not depend on the sweep's.
			CutSegmentRecord* pA(std::min(vOuter[i], vOuter[j], std::less<CutSegmentRecord*>()));
			CutSegmentRecord* pB(std::max(vOuter[i], vOuter[j], std::less<CutSegmentRecord*>()));
			// 2: a crossing or a touch; a collinear overlap meets vertices
			// on the way instead.
			if(geomPredicates.segmentsIntersect(&pA->source, &pA->target, &pB->source, &pB->target) != 2) continue;
			Point2 x;
			if(!getIntersectionPoint(pA->source, pA->target, pB->source, pB->target, x)) continue;
			// Inside the hull the crossing lies in a triangle that both
			// cross, whose edges are frozen.
			if(locate(x) != NULL) continue;
			pA->crossingPoints.push_back(x);
			pB->crossingPoints.push_back(x);
			CutPointUse& use(mUse.m[x]);
			use.vSegments.push_back(pA);
			use.vSegments.push_back(pB);
		}
	}
}

void Dt2::CUTT_constrainEdgesAround(std::vector<Point2>& vPoints)
{
	std::vector<Triangle2*> vCollected;
	// The hull, for points beyond it: the mesh does not change here.
	std::vector<TriangleEdge> vHull;
	for(Point2& p: vPoints)
	{
		std::set<Triangle2*, std::less<Triangle2*> > sVisited;
		std::vector<Triangle2*> vStack;
		Triangle2* pStart(locate(p));
		if(pStart != NULL)
		{
			vStack.push_back(pStart);
			sVisited.insert(pStart);
		}
		else
		{
			// Beyond the hull the point changes the hull triangles whose
			// circle holds it: the flips of the new edges there must not
			// reach into the mesh.
			if(vHull.empty()) getHullEdges(vHull);
			for(const TriangleEdge& e: vHull)
			{
				Triangle2* pT(e.getTriangle());
				if(geomPredicates.inCircle(pT, &p) != 2 && sVisited.insert(pT).second) vStack.push_back(pT);
			}
		}
		while(!vStack.empty())
		{
			Triangle2* pT(vStack.back());
			vStack.pop_back();
			vCollected.push_back(pT);
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				if(pN == NULL || !sVisited.insert(pN).second) continue;
				// 2: strictly outside the circumcircle.
				if(geomPredicates.inCircle(pN, &p) != 2) vStack.push_back(pN);
			}
		}
	}
	std::sort(vCollected.begin(), vCollected.end(), std::less<Triangle2*>());
	vCollected.erase(std::unique(vCollected.begin(), vCollected.end()), vCollected.end());
	std::vector<Segment2> vFreeze;
	for(Triangle2* pT: vCollected)
	{
		for(int i = 0; i < 3; ++i)
		{
			Point2* a(pT->getCorner((i + 1) % 3));
			Point2* b(pT->getCorner((i + 2) % 3));
			if(!pConstraintMgr->hasConstraintSegment(a, b)) vFreeze.push_back(segmentOf(a, b));
		}
	}
	if(!vFreeze.empty()) pConstraintMgr->createConstraint(vFreeze, CIS_IGNORE_DELAUNAY);
}

void Dt2::CUTT_getOrInsertVertex(const Point2& p, const CutPointUse& use, CutVertexMap& mVertexOf)
{
	// Candidates with the squared length of the mesh edges at them (the
	// longest edge of the triangle holding p, or the shortest hull edge at a
	// hull vertex): a corner is reused only where it lies within a small
	// fraction of that length and of the cut segments' own lengths, so the
	// answer does not depend on the units,
	// projecting strictly between the ends of every cut segment that put p
	// there (a corner behind an end would make that segment's chain run
	// back), and
	// within rounding of every constraint edge that p splits (or at an end
	// of it): the constraint keeps its line.
	// Squares in long double: they overflow no double coordinates.
	auto sq = [](const Point2& u, const Point2& v) {
		const long double dx((long double)u.x() - v.x()), dy((long double)u.y() - v.y());
		return dx * dx + dy * dy;
	};
	std::vector<std::pair<Point2*, long double> > vCand;
	Triangle2* pT(locate(p));
	if(pT != NULL)
	{
		long double longest(0.0L);
		for(int i = 0; i < 3; ++i) longest = std::max(longest, sq(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3)));
		for(int i = 0; i < 3; ++i) vCand.push_back(std::make_pair(pT->getCorner(i), longest));
	}
	else
	{
		std::vector<TriangleEdge> vHull;
		getHullEdges(vHull);
		std::map<Point2*, long double, std::less<Point2*> > mShortest;
		for(const TriangleEdge& e: vHull)
		{
			const long double len(sq(*e.getSrc(), *e.getTrg()));
			for(Point2* pV: {e.getSrc(), e.getTrg()})
			{
				std::map<Point2*, long double, std::less<Point2*> >::iterator it(mShortest.find(pV));
				if(it == mShortest.end()) mShortest[pV] = len;
				else it->second = std::min(it->second, len);
			}
		}
		for(const TriangleEdge& e: vHull) vCand.push_back(std::make_pair(e.getSrc(), mShortest[e.getSrc()]));
	}
	auto mayTake = [&use](Point2* pC) {
		for(const CutSegmentRecord* pRec: use.vSegments)
		{
			if(!projectsStrictlyInside(*pC, pRec->source, pRec->target)) return false;
		}
		for(const std::pair<Point2*, Point2*>& e: use.vConstraintEdges)
		{
			if(pC != e.first && pC != e.second && !isNearlyOnSegment(*pC, *e.first, *e.second, roundingTolerance(*pC))) return false;
		}
		return true;
	};
	Point2* pTaken(NULL);
	Point2* pNearest(NULL);
	long double nearest(HUGE_VALL), nearestScale(0.0L);
	for(const std::pair<Point2*, long double>& c: vCand)
	{
		Point2* pC(c.first);
		if(*pC == p)
		{
			pTaken = pC;
			break;
		}
		const long double d(sq(*pC, p));
		if(!mayTake(pC)) continue;
		if(pNearest == NULL || d < nearest)
		{
			pNearest = pC;
			nearest = d;
			nearestScale = c.second;
		}
	}
	if(pTaken == NULL)
	{
		// Within 2^-16 (about 1.5e-5) of that length and of every cut
		// segment through p, so that a reused corner bends no segment by
		// more than that fraction of its own length: a power of two, so
		// scaled input compares exactly alike.
		for(const CutSegmentRecord* pRec: use.vSegments) nearestScale = std::min(nearestScale, sq(pRec->source, pRec->target));
		if(pNearest != NULL && nearest < std::ldexp(nearestScale, -32)) pTaken = pNearest;
		else pTaken = insertForCut(p);
	}
	mVertexOf.m[p] = pTaken;
}

void Dt2::CUTT_insertConstraintSegments(Point2* vStart, Point2* vEnd, std::vector<Point2*>& vInner)
{
	if(vStart == NULL || vEnd == NULL) return;
	if(std::less<Point2*>()(vEnd, vStart)) std::swap(vStart, vEnd);
	std::vector<Point2*> vIn(vInner);
	std::sort(vIn.begin(), vIn.end(), std::less<Point2*>());
	vIn.erase(std::unique(vIn.begin(), vIn.end()), vIn.end());

	std::vector<Point2*> vList;
	for(Point2* pW: vIn)
	{
		if(pW == NULL || pW == vStart || pW == vEnd) continue;
		vList.push_back(pW);
	}
	// From vStart on; equal places keep the address order.
	const AlongSegment along(*vStart, *vEnd);
	std::stable_sort(vList.begin(), vList.end(), [&along](const Point2* x, const Point2* y) { return along.before(*x, *y); });

	ConstraintSegment2* pCurrent(pConstraintMgr->getConstraintSegment(vStart, vEnd));
	if(pCurrent != NULL)
	{
		for(Point2* pW: vList)
		{
			if(pCurrent == NULL || !pCurrent->split(pW)) break;
			std::vector<ConstraintSegment2*> vChildren;
			pCurrent->getChildrenRec(vChildren);
			ConstraintSegment2* pNext(NULL);
			for(ConstraintSegment2* pC: vChildren)
			{
				if((pC->getSrc() == pW && pC->getTrg() == vEnd) || (pC->getSrc() == vEnd && pC->getTrg() == pW))
				{
					pNext = pC;
					break;
				}
			}
			pCurrent = pNext;
		}
		return;
	}

	vList.push_back(vEnd);
	std::vector<Segment2> vChain;
	Point2* pLast(vStart);
	for(Point2* pW: vList)
	{
		if(pW == pLast)
		{
			printWarning("Dt2::CUTT_insertConstraintSegments()", "pTarget==pLastPoint, ignored");
			continue;
		}
		vChain.push_back(segmentOf(pLast, pW));
		pLast = pW;
	}
	if(vChain.empty())
	{
		printWarning("Dt2::createConstraint(..)", "vSegments is empty, returning NULL");
		return;
	}
	pConstraintMgr->createConstraint(vChain, CIS_IGNORE_DELAUNAY);
}

} // namespace ORVEL_TRIVANE2D
