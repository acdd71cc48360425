/*
 * Classifies how pairs of segments meet and finds the segments that meet others, for checking
 * constraint input. SegmentChecker keeps its state in a SegmentCheckerData: the segments in the
 * given order, an index map, an R-tree of their bounding boxes and the predicate object whose
 * bound is raised before orientations are taken. Searches ask the R-tree for box candidates, then
 * classify each pair: getIntersectionType_degeneratePart settles zero-length, identical and
 * shared-end cases and orders the points, and getIntersectionType does the orientation tests. The
 * publisher exists only after a first subscribe; copies share the segment pointers but start with
 * no subscribers.
 */
#include "SegmentChecker.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "Color.h"
#include "Diagnostics.h"
#include "GeomUtils.h"
#include "Label.h"
#include "Visualizer2.h"


namespace ORVEL_TRIVANE2D {

namespace {

// The largest absolute coordinate of a and b, the magnitude the predicates' bound must cover.
double maxAbs4(const Point2& a, const Point2& b)
{
	return std::max(std::max(std::fabs(a.x()), std::fabs(a.y())), std::max(std::fabs(b.x()), std::fabs(b.y())));
}

// The kinds of meeting that make two segments intersectors.
inline bool isReported(SegmentIntersectionType sit, bool bWithEndpoints)
{
	return sit == SIT_SEGMENT || sit == SIT_POINT || (sit == SIT_ENDPOINT && bWithEndpoints);
}

} // namespace

void SegmentCheckerData::addSegments(const std::vector<Segment2*>& vSegs)
{
	for(size_t i = 0; i < vSegs.size(); ++i)
	{
		Segment2* pSeg(vSegs[i]);
		TRIVANE_ASSERT(pSeg!=NULL);
		// The index is the position in vSegs; callers here pass whole lists to fresh data, so it
		// equals the position in vSegments. A pointer given twice keeps its later position.
		mSegmentToIndex[pSeg] = int(i);
		const Point2 a(pSeg->getSrc()), b(pSeg->getTrg());
		// A zero-length segment gets a box of zero area, which the query still finds.
		pRTree->insert(pSeg, std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
		coverCoordinates(a, b, a, b);
	}
	// Appended only after every box was inserted: on a throw the caller discards this data anyway.
	vSegments.insert(vSegments.end(), vSegs.begin(), vSegs.end());
}

void SegmentCheckerData::coverCoordinates(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
	// A predicate object whose bound is below the coordinates (or never set)
	// trusts the rounded determinant's sign, which is wrong for nearly
	// collinear points.
	const double M(std::max(maxAbs4(a, b), maxAbs4(c, d)));
	// The bound only grows: a bound of 100 stays for coordinates of 50, while coordinates of 200
	// raise it to 200.
	if(M > pGeomTest->getMaxAbsCoordinate() || pGeomTest->getUpperBound() == 0.0) pGeomTest->setMaxAbsCoordinate(M);
}

void SegmentCheckerData::queryCandidates(const Segment2& seg, std::vector<void*>& vOut) const
{
	const Point2 a(seg.getSrc()), b(seg.getTrg());
	// seg itself is among the results when it is stored here; every caller skips it.
	pRTree->query(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()), vOut);
}

SegmentChecker::SegmentChecker(const std::vector<Segment2*>& vSegments): pSCD(new SegmentCheckerData())
{
	try
	{
		pSCD->addSegments(vSegments);
	}
	catch(...)
	{
		// A segment with a NaN end has no box: the checker is refused whole.
		delete pSCD;
		pSCD = NULL;
		throw;
	}
}

SegmentChecker::SegmentChecker(const SegmentChecker& other): pSCD(new SegmentCheckerData())
{
	// Only the segment list is rebuilt: subscribers of other are not copied.
	pSCD->addSegments(other.pSCD->vSegments);
}

SegmentChecker& SegmentChecker::operator=(const SegmentChecker& other)
{
	if(this == &other) return *this;
	// Built aside first: if addSegments throws, this checker keeps its old data.
	SegmentCheckerData* pNew(new SegmentCheckerData());
	try
	{
		pNew->addSegments(other.pSCD->vSegments);
	}
	catch(...)
	{
		delete pNew;
		throw;
	}
	delete pSCD;
	pSCD = pNew;
	return *this;
}

SegmentChecker::~SegmentChecker()
{
	delete pSCD;
}

size_t SegmentChecker::getNumberOfSegments() const
{
	return pSCD->vSegments.size();
}

Segment2* SegmentChecker::getSegment(size_t i) const
{
	TRIVANE_ASSERT(i<pSCD->vSegments.size());
	return pSCD->vSegments[i];
}

int SegmentChecker::getIndex(Segment2* pSegment) const
{
	std::map<Segment2*, int>::const_iterator it(pSCD->mSegmentToIndex.find(pSegment));
	if(it == pSCD->mSegmentToIndex.end())
	{
		printWarning("SegmentChecker::getIndex()", "No such segment");
		// -1 for a segment that was not given to this checker.
		return -1;
	}
	return it->second;
}

void SegmentChecker::subscribe(MsgType msgType, MsgBase* pSubscriber)
{
	// Made on first use: a checker nobody subscribes to has no publisher.
	if(pSCD->pPublisher == NULL) pSCD->pPublisher = new Publisher();
	pSCD->pPublisher->subscribe(msgType, pSubscriber);
}

void SegmentChecker::unsubscribe(MsgType msgType, MsgBase* pSubscriber)
{
	if(pSCD->pPublisher == NULL)
	{
		printWarning("SegmentChecker::unsubscribe()", "No publisher present");
		return;
	}
	pSCD->pPublisher->unsubscribe(msgType, pSubscriber);
}

SegmentIntersectionType SegmentChecker::getIntersectionType_degeneratePart(Segment2*& pSeg1, Segment2*& pSeg2, Point2& p1,
	Point2& p2, Point2& p3, Point2& p4) const
{
	// The same pointer is a full overlap, decided before any point is read.
	if(pSeg1 == pSeg2) return SIT_SEGMENT;
	p1 = pSeg1->getSrc();
	p2 = pSeg1->getTrg();
	p3 = pSeg2->getSrc();
	p4 = pSeg2->getTrg();
	// Checked segments need not be stored here, so the bound is raised for each pair before a
	// predicate runs.
	pSCD->coverCoordinates(p1, p2, p3, p4);

	// A zero-length segment goes second.
	if(p1 == p2)
	{
		std::swap(p1, p3);
		std::swap(p2, p4);
		std::swap(pSeg1, pSeg2);
		// Both zero-length: (1,1) and (1,1) meet as SIT_ENDPOINT, (1,1) and (2,2) not at all.
		if(p1 == p2) return p1 == p3 ? SIT_ENDPOINT : SIT_NONE;
	}
	if(p3 == p4)
	{
		// A point segment on an end counts as an endpoint meeting, on the interior as SIT_POINT.
		if(p3 == p1 || p3 == p2) return SIT_ENDPOINT;
		if(isStrictlyInsideSegment(*pSCD->pGeomTest, p3, p1, p2))
		{
			return SIT_POINT;
		}
		return SIT_NONE;
	}

	// A shared endpoint goes to p1 = p3.
	if(p1 == p4) std::swap(p3, p4);
	else if(p2 == p3) std::swap(p1, p2);
	else if(p2 == p4)
	{
		std::swap(p1, p2);
		std::swap(p3, p4);
	}
	// The same endpoints in either direction mean the same segment; both are printed.
	if(p1 == p3 && p2 == p4)
	{
		std::cout << *pSeg1 << std::endl;
		std::cout << *pSeg2 << std::endl;
		return SIT_SEGMENT;
	}
	// Neither segment degenerate and not identical: the caller decides, with any shared end now at
	// p1 = p3.
	return SIT_UNINITIALIZED;
}

SegmentIntersectionType SegmentChecker::getIntersectionType(Segment2* pSeg1, Segment2* pSeg2) const
{
	if(pSeg1 == NULL || pSeg2 == NULL)
	{
		printError("SegmentChecker::getIntersectionType()", "NULL segment");
		return SIT_UNINITIALIZED;
	}
	Point2 p1, p2, p3, p4;
	const SegmentIntersectionType sit(getIntersectionType_degeneratePart(pSeg1, pSeg2, p1, p2, p3, p4));
	if(sit != SIT_UNINITIALIZED) return sit;
	const GeomTest& test(*pSCD->pGeomTest);

	if(p1 == p3)
	{
		// Not collinear, a shared end is their only common point.
		if(test.getOrientation2(p1, p2, p4) != ORIENTATION2_COLLINEAR) return SIT_ENDPOINT;
		// Collinear from a shared point: overlap iff both leave it the same way.
		if(isStrictlyInsideCollinear(p1, p2, p4) || isStrictlyInsideCollinear(p3, p4, p2)) return SIT_SEGMENT;
		return SIT_ENDPOINT;
	}

	const Orientation2 o3(test.getOrientation2(p1, p2, p3));
	const Orientation2 o4(test.getOrientation2(p1, p2, p4));
	const bool c3(o3 == ORIENTATION2_COLLINEAR), c4(o4 == ORIENTATION2_COLLINEAR);
	if(!c3 && !c4)
	{
		// Both ends of the second segment strictly on one side: no meeting.
		if(o3 == o4) return SIT_NONE;
		const Orientation2 o1(test.getOrientation2(p3, p4, p1));
		const Orientation2 o2(test.getOrientation2(p3, p4, p2));
		// o1 and o2 cannot both be collinear here; an end of the first segment on the second's
		// interior gives one collinear and one not, so a T-junction counts as SIT_POINT.
		return o1 != o2 ? SIT_POINT : SIT_NONE;
	}
	// Ends are not shared here, so p4 on the line but outside p1-p2 means no meeting.
	if(!c3 && c4) return isStrictlyInsideCollinear(p1, p2, p4) ? SIT_POINT : SIT_NONE;
	if(c3 && !c4) return isStrictlyInsideCollinear(p1, p2, p3) ? SIT_POINT : SIT_NONE;
	// All four collinear with no shared end: they overlap exactly when some end lies strictly
	// inside the other segment.
	if(isStrictlyInsideCollinear(p1, p2, p3) || isStrictlyInsideCollinear(p1, p2, p4) ||
		isStrictlyInsideCollinear(p3, p4, p1) || isStrictlyInsideCollinear(p3, p4, p2))
	{
		return SIT_SEGMENT;
	}
	return SIT_NONE;
}

void SegmentChecker::getIntersectionSegment(const Segment2& s1, const Segment2& s2, Segment2& out) const
{
	const Point2 a(s1.getSrc()), b(s1.getTrg()), c(s2.getSrc()), d(s2.getTrg());
	double lo, hi, ly, hy;
	commonRange(a.x(), b.x(), c.x(), d.x(), lo, hi);
	commonRange(a.y(), b.y(), c.y(), d.y(), ly, hy);
	if(lo <= hi && ly <= hy)
	{
		// The result runs the same way as s1 along each axis.
		const bool bRevX(a.x() > b.x()), bRevY(a.y() > b.y());
		out = Segment2(Point2(bRevX ? hi : lo, bRevY ? hy : ly), Point2(bRevX ? lo : hi, bRevY ? ly : hy));
		return;
	}
	// out is left unchanged in this case.
	printWarning("SegmentChecker::getIntersectionPoint()", "segments seem to be non-collinear");
}

void SegmentChecker::getIntersectionPoint(SegmentIntersectionType sit, const Segment2& s1, const Segment2& s2, Point2& out) const
{
	const Point2 a(s1.getSrc()), b(s1.getTrg()), c(s2.getSrc()), d(s2.getTrg());
	if(sit == SIT_ENDPOINT)
	{
		// With both ends shared, a is chosen.
		if(a == c || a == d) out = a;
		else if(b == c || b == d) out = b;
		else
		{
			printError("SegmentChecker::getIntersectionPoint()",
				"SIT_ENDPOINT is a wrong SegmentIntersectionType for the preset segments");
		}
		return;
	}
	if(sit == SIT_POINT)
	{
		double x, y;
		getClampedLineIntersection(a, b, c, d, x, y);
		out = Point2(x, y);
		return;
	}
	printWarning("SegmentChecker::getIntersectionPoint()", "wrong SegmentIntersectionType provided");
}

void SegmentChecker::getIntersectors(Segment2* pSeg, bool bWithEndpoints,
	std::vector<std::pair<Segment2*, SegmentIntersectionType> >& vIntersectors) const
{
	if(pSeg == NULL)
	{
		printError("SegmentChecker::getIntersectors()", "NULL segment");
		return;
	}
	std::vector<void*> vCand;
	vCand.reserve(1000);
	pSCD->queryCandidates(*pSeg, vCand);
	for(size_t i = 0; i < vCand.size(); ++i)
	{
		Segment2* pOther(static_cast<Segment2*>(vCand[i]));
		// pSeg need not be stored here; it is checked against the stored segments only.
		if(pOther == pSeg) continue;
		const SegmentIntersectionType sit(getIntersectionType(pSeg, pOther));
		if(isReported(sit, bWithEndpoints)) vIntersectors.push_back(std::make_pair(pOther, sit));
	}
}

void SegmentChecker::getIllegalSegments(bool bWithEndpoints, std::vector<Segment2*>& vIllegal) const
{
	Publisher* pPub(pSCD->pPublisher);
	const bool bProgress(pPub != NULL && pPub->hasSubscribers());
	if(bProgress) pPub->start("getIllegalSegments", pSCD->vSegments.size());

	std::set<Segment2*> sIllegal;
	std::vector<void*> vCand;
	vCand.reserve(1000);
	for(size_t i = 0; i < pSCD->vSegments.size(); ++i)
	{
		if(bProgress) pPub->step(1);
		Segment2* pSeg(pSCD->vSegments[i]);
		// A marked segment is not queried again: each of its other partners marks itself through
		// its own query.
		if(sIllegal.find(pSeg) != sIllegal.end()) continue;
		vCand.clear();
		pSCD->queryCandidates(*pSeg, vCand);
		bool bMeets(false);
		for(size_t k = 0; k < vCand.size(); ++k)
		{
			Segment2* pOther(static_cast<Segment2*>(vCand[k]));
			if(pOther == pSeg) continue;
			if(isReported(getIntersectionType(pSeg, pOther), bWithEndpoints))
			{
				// Both partners are marked now, so the later one is skipped in its own turn.
				sIllegal.insert(pOther);
				bMeets = true;
			}
		}
		if(bMeets) sIllegal.insert(pSeg);
	}
	// Taken from the set: each segment once, in address order.
	vIllegal.assign(sIllegal.begin(), sIllegal.end());
	if(bProgress) pPub->finish();
}

std::string SegmentChecker::getIntersectionTypeString(SegmentIntersectionType sit)
{
	switch(sit)
	{
	case SIT_UNINITIALIZED: return "SIT_UNINITIALIZED";
	case SIT_NONE: return "SIT_NONE";
	case SIT_SEGMENT: return "SIT_SEGMENT";
	case SIT_POINT: return "SIT_POINT";
	case SIT_ENDPOINT: return "SIT_ENDPOINT";
	}
	return "UNKNOWN SIT";
}

bool SegmentChecker::showIllegalSegments(bool bWithEndpoints, const std::string& filename) const
{
	std::vector<Segment2*> vIllegal;
	getIllegalSegments(bWithEndpoints, vIllegal);
	// set_difference needs both lists sorted.
	std::sort(vIllegal.begin(), vIllegal.end());
	std::vector<Segment2*> vAll(pSCD->vSegments);
	std::sort(vAll.begin(), vAll.end());
	std::vector<Segment2*> vLegal;
	std::set_difference(vAll.begin(), vAll.end(), vIllegal.begin(), vIllegal.end(), std::back_inserter(vLegal));

	Visualizer2 vis(filename);
	vis.addHeaderLine("SegmentChecker::showIllegalSegments()");
	vis.addHeaderLine("Number of segments: " + std::to_string(pSCD->vSegments.size()));
	vis.addHeaderLine("Legal segments: " + std::to_string(vLegal.size()));
	vis.addHeaderLine("Illegal segments: " + std::to_string(vIllegal.size()));
	for(size_t i = 0; i < vLegal.size(); ++i) vis.addObject(*vLegal[i], Color(0.3, 0.3, 0.3, 0.1, false));
	for(size_t i = 0; i < vIllegal.size(); ++i) vis.addObject(*vIllegal[i], Color(1.0, 0.0, 0.0, 0.1, false));
	for(size_t i = 0; i < vIllegal.size(); ++i)
	{
		Segment2* pSeg(vIllegal[i]);
		std::vector<std::pair<Segment2*, SegmentIntersectionType> > vIntersectors;
		// Endpoint meetings are left out here, so a segment illegal only through shared ends gets
		// no marker.
		getIntersectors(pSeg, false, vIntersectors);
		for(size_t k = 0; k < vIntersectors.size(); ++k)
		{
			Segment2* pOther(vIntersectors[k].first);
			if(pOther < pSeg) continue; // each pair once
			if(vIntersectors[k].second == SIT_SEGMENT)
			{
				Segment2 overlap;
				getIntersectionSegment(*pSeg, *pOther, overlap);
				vis.addObject(overlap, Color(CN_BLUE));
				vis.addObject(Label(overlap.getSrc(), "", true, 8), Color(CN_BLUE));
				vis.addObject(Label(overlap.getTrg(), "", true, 8), Color(CN_BLUE));
			}
			else if(vIntersectors[k].second == SIT_POINT)
			{
				Point2 ip;
				getIntersectionPoint(SIT_POINT, *pSeg, *pOther, ip);
				vis.addObject(Label(ip, "", true, 8), Color(0.0, 0.0, 1.0, 0.1, false));
			}
		}
	}
	return vis.writeFile();
}

bool SegmentChecker::showSegments(const std::string& filename) const
{
	// Prints the count to stdout before writing the file.
	std::cout << "SegmentChecker::showSegments(), numSegments=" << pSCD->vSegments.size() << std::endl;
	Visualizer2 vis(filename);
	for(size_t i = 0; i < pSCD->vSegments.size(); ++i) vis.addObject(*pSCD->vSegments[i], Color(0.0, 0.0, 0.0, 0.1, false));
	return vis.writeFile();
}

} // namespace ORVEL_TRIVANE2D
