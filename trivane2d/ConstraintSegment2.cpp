#include "ConstraintSegment2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "ConstraintGraph2.h"
#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "VertexOrder.h"

namespace ORVEL_TRIVANE2D {

namespace {

typedef std::vector<std::pair<ConstraintGraph2*, bool> > OwnerList;

// Owner-list entries ordered by the graph's address.
struct OwnerLess
{
	bool operator()(const std::pair<ConstraintGraph2*, bool>& e, const ConstraintGraph2* p) const { return std::less<const ConstraintGraph2*>()(e.first, p); }
};

} // namespace

struct ConstraintSegment2::Extra
{
	// Every owner with its direction, in address order.
	OwnerList vOwners;
	double adjacentArea = DBL_MAX;
	int cis = CIS_KEEP_DELAUNAY;
	// NULL when child 1 is the record right behind child 0.
	ConstraintSegment2* pChild1 = NULL;
};

ConstraintSegment2::ConstraintSegment2(Point2* pSrc_, Point2* pTrg_, ConstraintInsertionStrategy cis_):
	pSrc(pSrc_), pTrg(pTrg_), pChild0(NULL), info(0)
{
	static_assert(alignof(ConstraintGraph2) > INFO_TAGS && alignof(Extra) > INFO_TAGS, "owner and Extra addresses leave the tag bits free");
	if(cis_ == CIS_IGNORE_DELAUNAY) info = INFO_FORCED;
	else if(cis_ != CIS_KEEP_DELAUNAY) makeExtra().cis = int(cis_);
}

ConstraintSegment2::~ConstraintSegment2()
{
	if((info & INFO_EXTRA) != 0) delete extra();
}

ConstraintSegment2::Extra& ConstraintSegment2::makeExtra()
{
	if((info & INFO_EXTRA) != 0) return *extra();
	Extra* pExtra(new Extra);
	pExtra->cis = (info & INFO_FORCED) != 0 ? CIS_IGNORE_DELAUNAY : CIS_KEEP_DELAUNAY;
	if(inlineOwner() != NULL) pExtra->vOwners.push_back(std::make_pair(inlineOwner(), (info & INFO_REVERSED) != 0));
	info = reinterpret_cast<uintptr_t>(pExtra) | INFO_EXTRA;
	return *pExtra;
}

ConstraintInsertionStrategy ConstraintSegment2::extraStrategy() const
{
	return ConstraintInsertionStrategy(extra()->cis);
}

ConstraintGraph2* ConstraintSegment2::extraFirstOwner() const
{
	return extra()->vOwners.empty() ? NULL : extra()->vOwners.front().first;
}

void ConstraintSegment2::setFarChild1(ConstraintSegment2* pC1)
{
	makeExtra().pChild1 = pC1;
}

ConstraintSegment2* ConstraintSegment2::extraChild1() const
{
	return extra()->pChild1 != NULL ? extra()->pChild1 : pChild0->nextRecord();
}

void ConstraintSegment2::addOwner(ConstraintGraph2* pOwner, bool bReversed)
{
	if((info & INFO_EXTRA) == 0)
	{
		if(inlineOwner() == pOwner) return;
		if(inlineOwner() == NULL)
		{
			info = reinterpret_cast<uintptr_t>(pOwner) | (info & INFO_FORCED) | (bReversed ? INFO_REVERSED : 0);
			return;
		}
	}
	OwnerList& vOwners(makeExtra().vOwners);
	OwnerList::iterator it(std::lower_bound(vOwners.begin(), vOwners.end(), pOwner, OwnerLess()));
	if(it == vOwners.end() || it->first != pOwner) vOwners.insert(it, std::make_pair(pOwner, bReversed));
}

size_t ConstraintSegment2::getNumberOfOwners() const
{
	if((info & INFO_EXTRA) != 0) return extra()->vOwners.size();
	return inlineOwner() != NULL ? 1 : 0;
}

void ConstraintSegment2::getOwners(std::vector<ConstraintGraph2*>& vOut) const
{
	vOut.clear();
	if((info & INFO_EXTRA) == 0)
	{
		if(inlineOwner() != NULL) vOut.push_back(inlineOwner());
		return;
	}
	for(const std::pair<ConstraintGraph2*, bool>& e: extra()->vOwners) vOut.push_back(e.first);
}

bool ConstraintSegment2::isOwnedBy(const ConstraintGraph2* pOwner) const
{
	if(pOwner == NULL) return false;
	if((info & INFO_EXTRA) == 0) return pOwner == inlineOwner();
	const OwnerList& vOwners(extra()->vOwners);
	OwnerList::const_iterator it(std::lower_bound(vOwners.begin(), vOwners.end(), pOwner, OwnerLess()));
	return it != vOwners.end() && it->first == pOwner;
}

bool ConstraintSegment2::isReversedFor(const ConstraintGraph2* pOwner) const
{
	if(pOwner == NULL) return false;
	if((info & INFO_EXTRA) == 0) return pOwner == inlineOwner() && (info & INFO_REVERSED) != 0;
	const OwnerList& vOwners(extra()->vOwners);
	OwnerList::const_iterator it(std::lower_bound(vOwners.begin(), vOwners.end(), pOwner, OwnerLess()));
	return it != vOwners.end() && it->first == pOwner && it->second;
}

double ConstraintSegment2::getAdjacentArea() const
{
	return (info & INFO_EXTRA) != 0 ? extra()->adjacentArea : DBL_MAX;
}

void ConstraintSegment2::setAdjacentArea(double area)
{
	// The value every segment starts with needs no record.
	if((info & INFO_EXTRA) == 0 && area == DBL_MAX) return;
	makeExtra().adjacentArea = area;
}

bool ConstraintSegment2::split(Point2* pSplit)
{
	if(pSplit == pSrc || pSplit == pTrg)
	{
		printWarning("ConstraintSegment2::split", "Trying to split a Constraint segment at one of its endpoints");
		std::cout << "p0=" << static_cast<const void*>(pSrc) << std::endl;
		std::cout << "p1=" << static_cast<const void*>(pTrg) << std::endl;
		std::cout << "pSplit=" << static_cast<const void*>(pSplit) << std::endl;
		return false;
	}
	if(!isAlive())
	{
		// A dead segment is covered by its children already; a second pair
		// would overlap the first.
		printWarning("ConstraintSegment2::split", "Trying to split a dead Constraint segment, ignored");
		return false;
	}

	// Each child's vertices in the manager's order.
	const bool bReversed0(!vertexLess(pSrc, pSplit));
	const bool bReversed1(vertexLess(pTrg, pSplit));
	Point2* a0(bReversed0 ? pSplit : pSrc);
	Point2* b0(bReversed0 ? pSrc : pSplit);
	Point2* a1(bReversed1 ? pTrg : pSplit);
	Point2* b1(bReversed1 ? pSplit : pTrg);

	// A child on a vertex pair that already carries an alive segment (two
	// overlapping constraints split at the same vertex) shares that
	// segment: at most one alive segment per vertex pair, and every segment
	// stays known to the manager.
	ConstraintMgr* pMgr(NULL);
	ConstraintGraph2* pFirstOwner(firstOwner());
	if(pFirstOwner != NULL && pFirstOwner->getDt2() != NULL)
	{
		pMgr = pFirstOwner->getDt2()->getConstraintMgr();
	}
	ConstraintSegment2* pC0(pMgr != NULL ? pMgr->getOrMakeChild(a0, b0, getInsertionStrategy()) : new ConstraintSegment2(a0, b0, getInsertionStrategy()));
	ConstraintSegment2* pC1(pMgr != NULL ? pMgr->getOrMakeChild(a1, b1, getInsertionStrategy()) : new ConstraintSegment2(a1, b1, getInsertionStrategy()));
	// Each owner runs through a child as through this segment, reversed
	// where the child's vertex order is.
	if((info & INFO_EXTRA) == 0)
	{
		// One owner or none, the common case: no copy of the owner set.
		ConstraintGraph2* pOwner(inlineOwner());
		const bool f((info & INFO_REVERSED) != 0);
		if(pOwner != NULL)
		{
			pC0->inheritOwner(pOwner, bReversed0 ? !f : f);
			pC1->inheritOwner(pOwner, bReversed1 ? !f : f);
		}
		setChildren(pC0, pC1);
		if(pOwner != NULL) pOwner->addSplitChildren(this, pC0, pC1);
		return true;
	}
	// A copy: the graphs' bookkeeping must not see a changing owner set.
	const OwnerList vOwnersNow(extra()->vOwners);
	for(const std::pair<ConstraintGraph2*, bool>& e: vOwnersNow)
	{
		pC0->addOwner(e.first, bReversed0 ? !e.second : e.second);
		pC1->addOwner(e.first, bReversed1 ? !e.second : e.second);
	}
	setChildren(pC0, pC1);

	for(const std::pair<ConstraintGraph2*, bool>& e: vOwnersNow) e.first->addSplitChildren(this, pC0, pC1);
	return true;
}

bool ConstraintSegment2::splitAndRemovePrev(Point2* pSplit)
{
	if(!split(pSplit)) return false;
	if(firstOwner() == NULL) return true;
	Dt2* pDt2(firstOwner()->getDt2());
	if(pDt2 != NULL) pDt2->removeNearbySteinerPoints(pSplit, sqDistance25D(*pSrc, *pSplit));
	return true;
}

void ConstraintSegment2::getChildrenAndSplitPoint(ConstraintSegment2*& pC0, ConstraintSegment2*& pC1, Point2*& pSplit) const
{
	if(isAlive())
	{
		printWarning("ConstraintSegment2::getChildrenAndSplitPoint()", "*this is still alive!");
		return;
	}
	pC0 = pChild0;
	pC1 = child1();
	pSplit = NULL;
	if(pC0->pSrc == pC1->pSrc || pC0->pSrc == pC1->pTrg) pSplit = pC0->pSrc;
	if(pC0->pTrg == pC1->pSrc || pC0->pTrg == pC1->pTrg) pSplit = pC0->pTrg;
}

void ConstraintSegment2::getChildrenRec(std::vector<ConstraintSegment2*>& vOut) const
{
	// Depth-first with an explicit stack: a segment split at many collinear
	// vertices one after the other has a tree as deep as its piece count.
	if(isAlive()) return;
	ConstraintSegment2* pC1(child1());
	if(pChild0->isAlive() && pC1->isAlive())
	{
		// Split once: no stack needed.
		vOut.push_back(pChild0);
		vOut.push_back(pC1);
		return;
	}
	std::vector<ConstraintSegment2*> vStack;
	vStack.push_back(pC1);
	vStack.push_back(pChild0);
	while(!vStack.empty())
	{
		ConstraintSegment2* pSeg(vStack.back());
		vStack.pop_back();
		if(pSeg->isAlive())
		{
			vOut.push_back(pSeg);
			continue;
		}
		vStack.push_back(pSeg->child1());
		vStack.push_back(pSeg->pChild0);
	}
}

std::ostream& operator<<(std::ostream& stream, const ConstraintSegment2& seg)
{
	stream << "ConstraintSegment2 " << static_cast<const void*>(&seg) << ": (" << static_cast<const void*>(seg.getSrc()) << ","
		   << static_cast<const void*>(seg.getTrg()) << ")";
	std::cout << (seg.isAlive() ? " [alive]" : " [DEAD]") << std::endl;
	stream << *seg.getSrc() << std::endl;
	stream << *seg.getTrg() << std::endl;
	std::cout << "length=" << std::sqrt(sqDistance25D(*seg.getSrc(), *seg.getTrg()));
	return stream;
}

} // namespace ORVEL_TRIVANE2D
