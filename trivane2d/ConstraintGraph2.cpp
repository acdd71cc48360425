#include "ConstraintGraph2.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>

#include "Color.h"
#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GentleGrowth.h"
#include "GeomTest.h"
#include "PointerSet.h"
#include "ScratchArray.h"
#include "Segment2.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

namespace {

typedef std::multimap<Point2*, ConstraintSegment2*> VtxSegMap;

// Each vertex's first two segments (input order, as positions in the
// input) for the ring check: open addressing on the vertex address. A ring
// has as many vertices as segments, so the table takes at most that many
// and stays at most half full; the one past it rejects the input.
class VertexSegments
{
public:
	static const uint32_t NONE = UINT32_MAX;
	struct Entry
	{
		Point2* pVtx;
		uint32_t aSegs[2];
	};
	// The table of a ring of up to 64 segments lives on the stack.
	explicit VertexSegments(size_t maxVertices_): slots(capacityFor(maxVertices_)), mask(capacityFor(maxVertices_) - 1), numVertices(0), maxVertices(maxVertices_)
	{
		const Entry empty = {NULL, {NONE, NONE}};
		std::fill(slots.data(), slots.data() + mask + 1, empty);
	}
	// False when pVtx has a third end or is one vertex too many: no ring.
	// bNew tells whether pVtx was met for the first time.
	bool add(Point2* pVtx, uint32_t seg, bool& bNew)
	{
		Entry& e(slot(pVtx));
		bNew = e.pVtx == NULL;
		if(bNew)
		{
			if(++numVertices > maxVertices) return false;
			e.pVtx = pVtx;
			e.aSegs[0] = seg;
			return true;
		}
		if(e.aSegs[1] != NONE) return false;
		e.aSegs[1] = seg;
		return true;
	}
	// With no vertex of more than two ends (add), as many vertices as
	// segments means two ends at every vertex.
	bool allTwo() const { return numVertices == maxVertices; }
	const Entry* find(const Point2* pVtx) { return &slot(pVtx); }

private:
	// At most half full.
	static size_t capacityFor(size_t maxVertices)
	{
		size_t cap(16);
		while(cap < 2 * maxVertices) cap *= 2;
		return cap;
	}
	Entry& slot(const Point2* pVtx)
	{
		for(size_t i = pointerHash(pVtx);; ++i)
		{
			Entry& e(slots[i & mask]);
			if(e.pVtx == pVtx || e.pVtx == NULL) return e;
		}
	}
	ScratchArray<Entry, 128> slots;
	size_t mask;
	size_t numVertices;
	size_t maxVertices;
};

// Whether every end point of the segments has exactly two segments and
// there are no more end points than segments: what a ring needs, checked
// before the ring's table is built. Open addressing on the vertex address
// with the count in the address's low bits (vertices hold doubles, so the
// bits are free): a quarter of the ring table's size, as most graphs are
// no rings.
bool hasTwoEndsEverywhere(const std::vector<ConstraintSegment2*>& vSegs)
{
	static_assert(alignof(Point2) >= 4, "the count needs two free bits");
	size_t cap(16);
	while(3 * cap < 4 * vSegs.size()) cap *= 2;
	const size_t mask(cap - 1);
	ScratchArray<uintptr_t, 128> slots(cap);
	std::fill(slots.data(), slots.data() + cap, uintptr_t(0));
	size_t numVertices(0);
	for(ConstraintSegment2* pSeg: vSegs)
	{
		for(Point2* pV: {pSeg->getSrc(), pSeg->getTrg()})
		{
			const uintptr_t key(reinterpret_cast<uintptr_t>(pV));
			for(size_t i = pointerHash(pV);; ++i)
			{
				uintptr_t& e(slots[i & mask]);
				if(e == 0)
				{
					// More vertices than segments: no ring (and the table
					// stays at most three quarters full).
					if(++numVertices > vSegs.size()) return false;
					e = key | 1;
					break;
				}
				if((e & ~uintptr_t(3)) != key) continue;
				if((e & 3) == 2) return false;
				++e;
				break;
			}
		}
	}
	return numVertices == vSegs.size();
}

// The endpoint of pSeg that is not pVtx.
inline Point2* otherEnd(ConstraintSegment2* pSeg, Point2* pVtx)
{
	return pSeg->getSrc() == pVtx ? pSeg->getTrg() : pSeg->getSrc();
}

inline bool hasEnd(ConstraintSegment2* pSeg, Point2* pVtx)
{
	return pSeg->getSrc() == pVtx || pSeg->getTrg() == pVtx;
}

// What the segments' input order tells of a ring. A ring given as a chain,
// the common way, has each segment meet the next and the last one close
// it with no vertex twice: then aWalk[i] is the end that segment i shares
// with the one before it (the last one for segment 0). Chains that close
// early, or run through all segments without closing, are no ring: a ring
// holds no shorter closed trail, and a trail over all its segments closes.
// A chain that breaks off says nothing: a ring's segments may come in any
// order. One pass and one small table, where any order costs two tables
// and a walk.
enum ChainRing { CHAIN_RING, CHAIN_NO_RING, CHAIN_UNKNOWN };
ChainRing checkChainRing(const std::vector<ConstraintSegment2*>& vSegs, Point2** aWalk)
{
	const size_t n(vSegs.size());
	Point2* pA(vSegs[0]->getSrc());
	Point2* pB(vSegs[0]->getTrg());
	if(hasEnd(vSegs[1], pB))
	{
		aWalk[0] = pA;
		aWalk[1] = pB;
	}
	else if(hasEnd(vSegs[1], pA))
	{
		aWalk[0] = pB;
		aWalk[1] = pA;
	}
	else return CHAIN_UNKNOWN;
	Point2* pV(aWalk[1]);
	for(size_t i = 1; i < n; ++i)
	{
		if(!hasEnd(vSegs[i], pV)) return CHAIN_UNKNOWN;
		pV = otherEnd(vSegs[i], pV);
		if(i + 1 == n) break;
		if(pV == aWalk[0]) return CHAIN_NO_RING;
		aWalk[i + 1] = pV;
	}
	if(pV != aWalk[0]) return CHAIN_NO_RING;
	// Distinct vertices: each then ends exactly its two chain segments. A
	// closed trail through a vertex twice gives it four ends.
	size_t cap(16);
	while(cap < 2 * n) cap *= 2;
	ScratchArray<Point2*, 256> slots(cap);
	std::fill(slots.data(), slots.data() + cap, static_cast<Point2*>(NULL));
	for(size_t i = 0; i < n; ++i)
	{
		for(size_t k = pointerHash(aWalk[i]);; ++k)
		{
			Point2*& e(slots[k & (cap - 1)]);
			if(e == NULL)
			{
				e = aWalk[i];
				break;
			}
			if(e == aWalk[i]) return CHAIN_NO_RING;
		}
	}
	return CHAIN_RING;
}

inline bool leftOf(const Point2* pA, const Point2* pB)
{
	return pA->x() < pB->x() || (pA->x() == pB->x() && pA->y() < pB->y());
}

} // namespace

ConstraintGraph2::ConstraintGraph2(Dt2* pDt2_, std::vector<ConstraintSegment2*>& vSegs, std::map<std::pair<Point2*, Point2*>, bool> mDirection, ConstraintInsertionStrategy cis_):
	pDt2(pDt2_),
	pGeomTest(pDt2_ != NULL ? pDt2_->getGeomTest() : NULL),
	cis(cis_),
	bPolygon(false),
	bSplitVerticesSorted(true),
	bOriented(true)
{
	init(vSegs);
	vSegments.clear();
	for(ConstraintSegment2* pSeg: vSegs)
	{
		std::map<std::pair<Point2*, Point2*>, bool>::const_iterator it(mDirection.find(std::make_pair(pSeg->getSrc(), pSeg->getTrg())));
		const bool bRev(it != mDirection.end() ? it->second : false);
		vSegments.push_back(pSeg);
		own(pSeg, bRev);
	}
}

ConstraintGraph2::ConstraintGraph2(Dt2* pDt2_, std::vector<ConstraintSegment2*>& vSegs, ConstraintInsertionStrategy cis_):
	pDt2(pDt2_),
	pGeomTest(pDt2_ != NULL ? pDt2_->getGeomTest() : NULL),
	cis(cis_),
	bPolygon(false),
	bSplitVerticesSorted(true),
	bOriented(false)
{
	init(vSegs);
	if(bPolygon)
	{
		// The ring runs in vSegments' order from where its last segment
		// meets its first; a segment runs against it when its source is not
		// the vertex the ring comes from.
		bOriented = true;
		Point2* pFrom(hasEnd(vSegments.back(), vSegments.front()->getSrc()) ? vSegments.front()->getSrc() : vSegments.front()->getTrg());
		for(ConstraintSegment2* pSeg: vSegments)
		{
			const bool bReversed(pSeg->getSrc() != pFrom);
			own(pSeg, bReversed);
			pFrom = bReversed ? pSeg->getSrc() : pSeg->getTrg();
		}
		return;
	}
	vSegments.reserve(vSegs.size());
	for(ConstraintSegment2* pSeg: vSegs)
	{
		vSegments.push_back(pSeg);
		own(pSeg, false);
	}
}

void ConstraintGraph2::own(ConstraintSegment2* pSeg, bool bReversed)
{
	pSeg->addOwner(this, bReversed);
	if(pSeg->isAlive()) return;
	// A segment split before this graph took it: the graph owns its pieces
	// and knows its splits as if it had owned it then.
	std::vector<std::pair<ConstraintSegment2*, bool> > vStack(1, std::make_pair(pSeg, bReversed));
	while(!vStack.empty())
	{
		ConstraintSegment2* pParent(vStack.back().first);
		const bool bRev(vStack.back().second);
		vStack.pop_back();
		if(pParent->isAlive()) continue;
		ConstraintSegment2* pC0(NULL);
		ConstraintSegment2* pC1(NULL);
		Point2* pSplit(NULL);
		pParent->getChildrenAndSplitPoint(pC0, pC1, pSplit);
		vSplitVertices.push_back(pSplit);
		bSplitVerticesSorted = false;
		// A child runs against its parent where its vertex order is.
		const bool bRev0(pC0->getSrc() != pParent->getSrc() ? !bRev : bRev);
		const bool bRev1(pC1->getTrg() != pParent->getTrg() ? !bRev : bRev);
		pC0->addOwner(this, bRev0);
		pC1->addOwner(this, bRev1);
		vStack.push_back(std::make_pair(pC1, bRev1));
		vStack.push_back(std::make_pair(pC0, bRev0));
	}
}

ConstraintGraph2::~ConstraintGraph2()
{
}

void ConstraintGraph2::init(std::vector<ConstraintSegment2*>& vSegs)
{
	bool bDegenerate(false);
	for(ConstraintSegment2* pSeg: vSegs) bDegenerate = bDegenerate || pSeg->getSrc() == pSeg->getTrg();
	if(bDegenerate)
	{
		std::vector<ConstraintSegment2*> vKeep;
		vKeep.reserve(vSegs.size());
		for(ConstraintSegment2* pSeg: vSegs)
		{
			if(pSeg->getSrc() == pSeg->getTrg())
			{
				printWarning("ConstraintGraph2::ConstraintGraph2()", "Ignoring a degenerate constraint segment");
				continue;
			}
			vKeep.push_back(pSeg);
		}
		vSegs.swap(vKeep);
	}
	bPolygon = checkAndSortPolygon(vSegs);
	if(!bPolygon) vSegments.clear();
}

bool ConstraintGraph2::checkAndSortPolygon(std::vector<ConstraintSegment2*>& vSegs)
{
	vSegments.clear();
	if(vSegs.size() < 3 || vSegs.size() >= size_t(VertexSegments::NONE)) return false;
	{
		ScratchArray<Point2*, 128> walk(vSegs.size());
		const ChainRing chain(checkChainRing(vSegs, walk.data()));
		if(chain == CHAIN_RING) return sortChainRing(vSegs, walk.data());
		if(chain == CHAIN_NO_RING) return false;
	}
	if(!hasTwoEndsEverywhere(vSegs)) return false;

	// Vertex -> its first two segments in input order, in an open-addressing
	// table: a ring has exactly two at every vertex, so any other count
	// rejects the input at once.
	VertexSegments mVtxSeg(vSegs.size());
	Point2* pP(NULL);
	for(size_t s = 0; s < vSegs.size(); ++s)
	{
		Point2* aEnds[2] = {vSegs[s]->getSrc(), vSegs[s]->getTrg()};
		for(Point2* pV: aEnds)
		{
			bool bNew(false);
			if(!mVtxSeg.add(pV, uint32_t(s), bNew)) return false;
			if(bNew && (pP == NULL || leftOf(pV, pP))) pP = pV;
		}
	}
	if(!mVtxSeg.allTwo()) return false;
	vSegments.reserve(vSegs.size());
	const VertexSegments::Entry* pAtP(mVtxSeg.find(pP));
	ConstraintSegment2* pS0(vSegs[pAtP->aSegs[0]]);
	ConstraintSegment2* pS1(vSegs[pAtP->aSegs[1]]);
	Point2* pF(otherEnd(pS0, pP));
	Point2* pQ(otherEnd(pS1, pP));

	// The turn Q -> P -> F at the leftmost vertex gives the ring's sense.
	// The walk goes from pP to pT along the segment last added.
	const Orientation2 ori(pGeomTest->getOrientation2(*pP, *pF, *pQ));
	Point2* pT(NULL);
	if(ori == ORIENTATION2_CCW)
	{
		vSegments.push_back(pS0);
		pT = pF;
	}
	else if(ori == ORIENTATION2_CW)
	{
		vSegments.push_back(pS1);
		pT = pQ;
	}
	else return false;
	Point2* pA(pP);

	for(;;)
	{
		if(pT == pP) return vSegments.size() == vSegs.size();
		const VertexSegments::Entry* pAtT(mVtxSeg.find(pT));
		ConstraintSegment2* pH(vSegs[pAtT->aSegs[0]]);
		ConstraintSegment2* pG(vSegs[pAtT->aSegs[1]]);
		ConstraintSegment2* pNext(NULL);
		const char* impossible(NULL);
		if(!hasEnd(pH, pA))
		{
			pNext = pH;
			impossible = "Impossible case1!";
		}
		else
		{
			if(hasEnd(pG, pA))
			{
				printWarning("ConstraintGraph2::checkAndSortPolygon()", "Impossible case3!");
				return false;
			}
			pNext = pG;
			impossible = "Impossible case2!";
		}
		if(pNext->getSrc() == pT && pNext->getTrg() == pT)
		{
			printWarning("ConstraintGraph2::checkAndSortPolygon()", impossible);
			return false;
		}
		// Every vertex passed has two segments, so the walk can only come
		// back to a segment through pP; the bound ends it all the same.
		if(vSegments.size() >= vSegs.size()) return false;
		vSegments.push_back(pNext);
		pA = pT;
		pT = otherEnd(pNext, pT);
	}
}

bool ConstraintGraph2::sortChainRing(const std::vector<ConstraintSegment2*>& vSegs, Point2* const* aWalk)
{
	// The same ring as the walk over any order gives: from the leftmost
	// vertex (one only: a mesh's vertices differ in their coordinates)
	// counter-clockwise, its two segments taken in input order.
	const size_t n(vSegs.size());
	size_t iP(0);
	for(size_t i = 1; i < n; ++i)
	{
		if(leftOf(aWalk[i], aWalk[iP])) iP = i;
	}
	Point2* pP(aWalk[iP]);
	ConstraintSegment2* pS0(vSegs[iP == 0 ? 0 : iP - 1]);
	ConstraintSegment2* pS1(vSegs[iP == 0 ? n - 1 : iP]);
	const Orientation2 ori(pGeomTest->getOrientation2(*pP, *otherEnd(pS0, pP), *otherEnd(pS1, pP)));
	if(ori != ORIENTATION2_CCW && ori != ORIENTATION2_CW) return false;
	// Along pS0 first when counter-clockwise; pS0 runs against the input's
	// order except at vertex 0.
	const bool bBackward((ori == ORIENTATION2_CCW) == (iP != 0));
	vSegments.reserve(n);
	for(size_t k = 0; k < n; ++k) vSegments.push_back(vSegs[bBackward ? (iP + n - 1 - k) % n : (iP + k) % n]);
	return true;
}

void ConstraintGraph2::getDirected(ConstraintSegment2* pSeg, Point2*& pStart, Point2*& pEnd) const
{
	if(isReversed(pSeg))
	{
		pStart = pSeg->getTrg();
		pEnd = pSeg->getSrc();
	}
	else
	{
		pStart = pSeg->getSrc();
		pEnd = pSeg->getTrg();
	}
}

void ConstraintGraph2::addSplitChildren(ConstraintSegment2* pParent, ConstraintSegment2* pC0, ConstraintSegment2* pC1)
{
	reserveOneMore(vSplitVertices);
	vSplitVertices.push_back(hasEnd(pC1, pC0->getSrc()) ? pC0->getSrc() : pC0->getTrg());
	bSplitVerticesSorted = false;
	if(pDt2 != NULL) pDt2->getConstraintMgr()->registerSplit(pParent, pC0, pC1);
}

size_t ConstraintGraph2::splitCount(Point2* pVtx)
{
	if(!bSplitVerticesSorted)
	{
		std::sort(vSplitVertices.begin(), vSplitVertices.end(), std::less<Point2*>());
		bSplitVerticesSorted = true;
	}
	std::pair<std::vector<Point2*>::const_iterator, std::vector<Point2*>::const_iterator> range(std::equal_range(vSplitVertices.begin(), vSplitVertices.end(), pVtx, std::less<Point2*>()));
	return size_t(range.second - range.first);
}

void ConstraintGraph2::setPassDirections(const std::vector<bool>& vReversed)
{
	vAgainstFlag.clear();
	if(vReversed.size() != vSegments.size()) return;
	bool bAny(false);
	std::vector<bool> vAgainst(vSegments.size(), false);
	for(size_t i = 0; i < vSegments.size(); ++i)
	{
		vAgainst[i] = vReversed[i] != isReversed(vSegments[i]);
		bAny = bAny || vAgainst[i];
	}
	if(bAny) vAgainstFlag.swap(vAgainst);
}

void ConstraintGraph2::getAliveConstraintChain(std::vector<ConstraintSegment2*>& vOut)
{
	std::vector<std::pair<ConstraintSegment2*, Point2*> > vWalk;
	if(!walkAliveChain(vWalk))
	{
		vOut.clear();
		return;
	}
	for(const std::pair<ConstraintSegment2*, Point2*>& piece: vWalk) vOut.push_back(piece.first);
}

bool ConstraintGraph2::walkAliveChain(std::vector<std::pair<ConstraintSegment2*, Point2*> >& vOut)
{
	std::vector<ConstraintSegment2*> vLeaves;
	VtxSegMap mVtxLeaf;
	std::set<ConstraintSegment2*> sUsed;
	for(size_t i = 0; i < vSegments.size(); ++i)
	{
		ConstraintSegment2* pSeg(vSegments[i]);
		Point2 *pA, *pB;
		getDirected(pSeg, pA, pB);
		if(!vAgainstFlag.empty() && vAgainstFlag[i]) std::swap(pA, pB);
		if(pSeg->isAlive())
		{
			vOut.push_back(std::make_pair(pSeg, pA));
			continue;
		}
		vLeaves.clear();
		pSeg->getChildrenRec(vLeaves);
		mVtxLeaf.clear();
		for(ConstraintSegment2* pLeaf: vLeaves)
		{
			mVtxLeaf.insert(std::make_pair(pLeaf->getSrc(), pLeaf));
			mVtxLeaf.insert(std::make_pair(pLeaf->getTrg(), pLeaf));
		}
		sUsed.clear();
		Point2* pCur(pA);
		while(pCur != pB)
		{
			// A leaf that leaves pCur in graph direction; else one met against
			// its flag where a vertex split this graph twice; else any unused
			// leaf at pCur: the leaves of one segment tile it, and a leaf shared
			// with a part of the graph that runs the other way (a ring that
			// comes back over its own edge) carries that part's flag.
			ConstraintSegment2* pNext(NULL);
			ConstraintSegment2* pAny(NULL);
			std::pair<VtxSegMap::iterator, VtxSegMap::iterator> range(mVtxLeaf.equal_range(pCur));
			for(VtxSegMap::iterator it = range.first; it != range.second; ++it)
			{
				ConstraintSegment2* pLeaf(it->second);
				if(sUsed.count(pLeaf)) continue;
				if(pAny == NULL) pAny = pLeaf;
				Point2 *pX, *pY;
				getDirected(pLeaf, pX, pY);
				if(pX == pCur || (pY == pCur && (splitCount(pX) >= 2 || splitCount(pY) >= 2)))
				{
					pNext = pLeaf;
					break;
				}
			}
			if(pNext == NULL) pNext = pAny;
			if(pNext == NULL)
			{
				printWarning("ConstraintGraph2::getAliveConstraintChain()", "numerical issue, bFound=false, returning an empty chain");
				vOut.clear();
				return false;
			}
			sUsed.insert(pNext);
			vOut.push_back(std::make_pair(pNext, pCur));
			pCur = (pNext->getSrc() == pCur ? pNext->getTrg() : pNext->getSrc());
		}
	}
	return true;
}

void ConstraintGraph2::getPolygonVertices(std::vector<Point2*>& vOut)
{
	// Each piece from the vertex where the walk enters it: a piece that the
	// graph passes twice, once each way, is listed once each way.
	std::vector<std::pair<ConstraintSegment2*, Point2*> > vWalk;
	walkAliveChain(vWalk);
	for(const std::pair<ConstraintSegment2*, Point2*>& piece: vWalk)
	{
		Point2* pStart(piece.second);
		vOut.push_back(pStart);
		vOut.push_back(piece.first->getSrc() == pStart ? piece.first->getTrg() : piece.first->getSrc());
	}
}

bool ConstraintGraph2::isConstraint(Point2* p0, Point2* p1) const
{
	// At most one alive segment joins two vertices.
	if(pDt2 == NULL) return false;
	const ConstraintSegment2* pSeg(pDt2->getConstraintMgr()->getConstraintSegment(p0, p1));
	return pSeg != NULL && pSeg->isOwnedBy(this);
}

bool ConstraintGraph2::show(const std::string& filename)
{
	Visualizer2 vis(filename);
	std::vector<Point2*> vVtx;
	getPolygonVertices(vVtx);
	const Color color(1.0, 0.0, 0.0, 0.5, false);
	for(size_t i = 0; i + 1 < vVtx.size(); i += 2)
	{
		vis.addObject(Segment2(*vVtx[i], *vVtx[i + 1]), color);
	}
	return vis.writeFile();
}

} // namespace ORVEL_TRIVANE2D
