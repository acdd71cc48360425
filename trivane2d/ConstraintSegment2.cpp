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

// Owner-list entries ordered by the graph's address.
struct OwnerLess
{
	bool operator()(const std::pair<ConstraintGraph2*, bool>& e, const ConstraintGraph2* p) const { return std::less<const ConstraintGraph2*>()(e.first, p); }
};

} // namespace

ConstraintSegment2::ConstraintSegment2(Point2* pSrc_, Point2* pTrg_, ConstraintInsertionStrategy cis_):
	pSrc(pSrc_), pTrg(pTrg_), pFirstOwner(NULL), pMoreOwners(NULL), adjacentArea(DBL_MAX), cis((unsigned char)(cis_)), bFirstReversed(false)
{
	aChildren[0] = aChildren[1] = NULL;
}

void ConstraintSegment2::addOwner(ConstraintGraph2* pOwner, bool bReversed)
{
	if(pFirstOwner == NULL)
	{
		pFirstOwner = pOwner;
		bFirstReversed = bReversed;
		return;
	}
	if(pOwner == pFirstOwner) return;
	std::pair<ConstraintGraph2*, bool> entry(pOwner, bReversed);
	if(std::less<ConstraintGraph2*>()(pOwner, pFirstOwner))
	{
		entry = std::make_pair(pFirstOwner, bFirstReversed);
		pFirstOwner = pOwner;
		bFirstReversed = bReversed;
	}
	if(pMoreOwners == NULL) pMoreOwners = new OwnerList;
	OwnerList::iterator it(std::lower_bound(pMoreOwners->begin(), pMoreOwners->end(), entry.first, OwnerLess()));
	if(it == pMoreOwners->end() || it->first != entry.first) pMoreOwners->insert(it, entry);
}

void ConstraintSegment2::getOwners(std::vector<ConstraintGraph2*>& vOut) const
{
	vOut.clear();
	if(pFirstOwner != NULL) vOut.push_back(pFirstOwner);
	if(pMoreOwners == NULL) return;
	for(const std::pair<ConstraintGraph2*, bool>& e: *pMoreOwners) vOut.push_back(e.first);
}

bool ConstraintSegment2::isOwnedBy(const ConstraintGraph2* pOwner) const
{
	if(pOwner == NULL) return false;
	if(pOwner == pFirstOwner) return true;
	if(pMoreOwners == NULL) return false;
	OwnerList::const_iterator it(std::lower_bound(pMoreOwners->begin(), pMoreOwners->end(), pOwner, OwnerLess()));
	return it != pMoreOwners->end() && it->first == pOwner;
}

bool ConstraintSegment2::isReversedFor(const ConstraintGraph2* pOwner) const
{
	if(pOwner == NULL) return false;
	if(pOwner == pFirstOwner) return bFirstReversed;
	if(pMoreOwners == NULL) return false;
	OwnerList::const_iterator it(std::lower_bound(pMoreOwners->begin(), pMoreOwners->end(), pOwner, OwnerLess()));
	return it != pMoreOwners->end() && it->first == pOwner && it->second;
}

ConstraintSegment2::~ConstraintSegment2()
{
	delete pMoreOwners;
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
	if(pFirstOwner != NULL && pFirstOwner->getDt2() != NULL)
	{
		pMgr = pFirstOwner->getDt2()->getConstraintMgr();
	}
	ConstraintSegment2* pC0(pMgr != NULL ? pMgr->getOrMakeChild(a0, b0, getInsertionStrategy()) : new ConstraintSegment2(a0, b0, getInsertionStrategy()));
	ConstraintSegment2* pC1(pMgr != NULL ? pMgr->getOrMakeChild(a1, b1, getInsertionStrategy()) : new ConstraintSegment2(a1, b1, getInsertionStrategy()));
	// Each owner runs through a child as through this segment, reversed
	// where the child's vertex order is.
	if(pMoreOwners == NULL)
	{
		// One owner or none, the common case: no copy of the owner set.
		ConstraintGraph2* pOwner(pFirstOwner);
		if(pOwner != NULL)
		{
			pC0->addOwner(pOwner, bReversed0 ? !bFirstReversed : bFirstReversed);
			pC1->addOwner(pOwner, bReversed1 ? !bFirstReversed : bFirstReversed);
		}
		aChildren[0] = pC0;
		aChildren[1] = pC1;
		if(pOwner != NULL) pOwner->addSplitChildren(this, pC0, pC1);
		return true;
	}
	// A copy: the graphs' bookkeeping must not see a changing owner set.
	std::vector<ConstraintGraph2*> vOwnersNow;
	getOwners(vOwnersNow);
	for(ConstraintGraph2* pOwner: vOwnersNow)
	{
		const bool f(isReversedFor(pOwner));
		pC0->addOwner(pOwner, bReversed0 ? !f : f);
		pC1->addOwner(pOwner, bReversed1 ? !f : f);
	}
	aChildren[0] = pC0;
	aChildren[1] = pC1;

	for(ConstraintGraph2* pOwner: vOwnersNow) pOwner->addSplitChildren(this, pC0, pC1);
	return true;
}

bool ConstraintSegment2::splitAndRemovePrev(Point2* pSplit)
{
	if(!split(pSplit)) return false;
	if(pFirstOwner == NULL) return true;
	Dt2* pDt2(pFirstOwner->getDt2());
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
	pC0 = aChildren[0];
	pC1 = aChildren[1];
	pSplit = NULL;
	if(pC0->pSrc == pC1->pSrc || pC0->pSrc == pC1->pTrg) pSplit = pC0->pSrc;
	if(pC0->pTrg == pC1->pSrc || pC0->pTrg == pC1->pTrg) pSplit = pC0->pTrg;
}

void ConstraintSegment2::getChildrenRec(std::vector<ConstraintSegment2*>& vOut) const
{
	// Depth-first with an explicit stack: a segment split at many collinear
	// vertices one after the other has a tree as deep as its piece count.
	if(isAlive()) return;
	if(aChildren[0]->isAlive() && aChildren[1]->isAlive())
	{
		// Split once: no stack needed.
		vOut.push_back(aChildren[0]);
		vOut.push_back(aChildren[1]);
		return;
	}
	std::vector<ConstraintSegment2*> vStack;
	vStack.push_back(aChildren[1]);
	vStack.push_back(aChildren[0]);
	while(!vStack.empty())
	{
		ConstraintSegment2* pSeg(vStack.back());
		vStack.pop_back();
		if(pSeg->isAlive())
		{
			vOut.push_back(pSeg);
			continue;
		}
		vStack.push_back(pSeg->aChildren[1]);
		vStack.push_back(pSeg->aChildren[0]);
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
