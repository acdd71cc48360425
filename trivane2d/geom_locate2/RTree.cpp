/*
 * Builds a static R-tree of boxes only when needed: insert stages a box and widens the overall
 * bounds, and the first query, or the first after late inserts, calls build. build keys each box
 * by the Hilbert-grid index of its centre, sorts by key, and copies the items in that order into
 * pooled records listed in vKeyItems. It then packs them into leaves of two and inner levels of
 * eight until one root remains. Leaves hold only an index range into their owner's vKeyItems, so
 * they read their items through pOwner. A rebuild drops the whole tree and pools and reindexes
 * every staged box, old and new.
 */
#include "geom_locate2/RTree.h"

#include <algorithm>
#include <cfloat>
#include <climits>

#include "Diagnostics.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Called by the constructor and again by each rebuild; reset drops any earlier pools together with
// every record they handed out.
void makePools(std::unique_ptr<SimplePool<RTreeItem> >& pItems, std::unique_ptr<SimplePool<RTreeNode> >& pNodes)
{
	pItems.reset(new SimplePool<RTreeItem>());
	pItems->init(2500000, 2);
	pNodes.reset(new SimplePool<RTreeNode>());
	pNodes->init(735294, 2);
}

inline bool overlaps(double aMinX, double aMinY, double aMaxX, double aMaxY, double qMinX, double qMinY, double qMaxX,
	double qMaxY)
{
	// Closed intervals: on x, a box [0,1] and a query [1,2] overlap, because 1 >= 1 holds in both
	// tests.
	return qMaxX >= aMinX && qMaxY >= aMinY && aMaxX >= qMinX && aMaxY >= qMinY;
}

// Compares keys only; std::sort is not stable, so boxes with equal keys end up in no fixed order.
bool stagedLess(const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) { return a.first < b.first; }

} // namespace

// first == last keeps the item loop of an inner node empty, and the inverted box lets the first
// child or item set the bounds outright.
RTreeNode::RTreeNode():
	pOwner(NULL), first(INT_MAX), last(INT_MAX), minX(DBL_MAX), minY(DBL_MAX), maxX(-DBL_MAX), maxY(-DBL_MAX), pParent(NULL)
{
}

void RTreeNode::addChild(RTreeNode* c)
{
	vChildren.push_back(c);
	c->pParent = this;
	if(c->minX < minX) minX = c->minX;
	if(c->minY < minY) minY = c->minY;
	if(c->maxX > maxX) maxX = c->maxX;
	if(c->maxY > maxY) maxY = c->maxY;
}

void RTreeNode::query(std::vector<void*>& out, double qMinX, double qMinY, double qMaxX, double qMaxY) const
{
	if(!vChildren.empty())
	{
		for(size_t i = 0; i < vChildren.size(); ++i)
		{
			const RTreeNode* c(vChildren[i]);
			if(overlaps(c->minX, c->minY, c->maxX, c->maxY, qMinX, qMinY, qMaxX, qMaxY))
			{
				c->query(out, qMinX, qMinY, qMaxX, qMaxY);
			}
		}
		return;
	}
	// first and last index the owner's vKeyItems, so a leaf is valid only until the next
	// releaseTree.
	for(int i = first; i < last; ++i)
	{
		const RTreeItem* it(pOwner->vKeyItems[size_t(i)].second);
		if(overlaps(it->xmin, it->ymin, it->xmax, it->ymax, qMinX, qMinY, qMaxX, qMaxY)) out.push_back(it->id);
	}
}

// Empty boxes start at -DBL_MAX for their maxima: a start at the smallest
// positive double would stretch every box of negative coordinates to the
// origin and blunt both the pruning and the Hilbert grid.
RTree::RTree(): pRoot(NULL), minX(DBL_MAX), minY(DBL_MAX), maxX(-DBL_MAX), maxY(-DBL_MAX), bStale(false)
{
	makePools(pItemPool, pNodePool);
}

RTree::~RTree()
{
	releaseTree();
}

void RTree::releaseTree()
{
	// The pool only hands out storage: the nodes' child vectors need their
	// destructors before the blocks go.
	for(size_t i = 0; i < vNodes.size(); ++i) vNodes[i]->~RTreeNode();
	vNodes.clear();
	pRoot = NULL;
	vKeyItems.clear();
}

RTreeNode* RTree::newNode()
{
	RTreeNode* pN(pNodePool->newRecord());
	vNodes.push_back(pN);
	pN->pOwner = this;
	return pN;
}

void RTree::insert(void* id, double xmin, double ymin, double xmax, double ymax)
{
	TRIVANE_ASSERT(xmin<=xmax);
	TRIVANE_ASSERT(ymin<=ymax);
	Staged s;
	s.item.id = id;
	s.item.xmin = xmin;
	s.item.ymin = ymin;
	s.item.xmax = xmax;
	s.item.ymax = ymax;
	s.key = 0;
	vStaged.push_back(s);
	if(xmin < minX) minX = xmin;
	if(ymin < minY) minY = ymin;
	if(xmax > maxX) maxX = xmax;
	if(ymax > maxY) maxY = ymax;
	// Only a built tree goes stale; before the first build, the staged box is picked up anyway.
	if(pRoot != NULL) bStale = true;
}

void RTree::query(double qMinX, double qMinY, double qMaxX, double qMaxY, std::vector<void*>& out)
{
	if(pRoot == NULL || bStale) build();
	// build leaves pRoot NULL when nothing is staged, hence this second test.
	if(pRoot == NULL) return;
	pRoot->query(out, qMinX, qMinY, qMaxX, qMaxY);
}

void RTree::build()
{
	if(vStaged.empty()) return;
	if(pRoot != NULL)
	{
		// A rebuild after late inserts: fresh pools and a grid over the new box.
		releaseTree();
		makePools(pItemPool, pNodePool);
		pGrid.reset();
	}
	bStale = false;
	// The grid spans the bounds of all boxes at build time, so every centre maps inside it.
	if(!pGrid) pGrid.reset(new HC2(minX, minY, maxX, maxY));

	std::vector<std::pair<int, size_t> > vOrder(vStaged.size());
	for(size_t i = 0; i < vStaged.size(); ++i)
	{
		Staged& s(vStaged[i]);
		s.key = int(pGrid->key((s.item.xmax + s.item.xmin) * 0.5, (s.item.ymax + s.item.ymin) * 0.5));
		vOrder[i] = std::make_pair(s.key, i);
	}
	std::sort(vOrder.begin(), vOrder.end(), stagedLess);

	vKeyItems.reserve(vOrder.size());
	for(size_t i = 0; i < vOrder.size(); ++i)
	{
		RTreeItem* pItem(pItemPool->newRecord());
		*pItem = vStaged[vOrder[i].second].item;
		vKeyItems.push_back(std::make_pair(vOrder[i].first, pItem));
	}

	const int n(int(vKeyItems.size()));
	std::vector<RTreeNode*> vLevel;
	vLevel.reserve(size_t(n / 2 + 1));
	// Leaves take runs of two items; for example, n = 5 gives [0,2), [2,4) and [4,5).
	for(int l = 0; l < n; l += 2)
	{
		RTreeNode* pLeaf(newNode());
		pLeaf->first = l;
		pLeaf->last = std::min(l + 2, n);
		for(int i = pLeaf->first; i < pLeaf->last; ++i)
		{
			const RTreeItem* it(vKeyItems[size_t(i)].second);
			pLeaf->minX = std::min(pLeaf->minX, it->xmin);
			pLeaf->minY = std::min(pLeaf->minY, it->ymin);
			pLeaf->maxX = std::max(pLeaf->maxX, it->xmax);
			pLeaf->maxY = std::max(pLeaf->maxY, it->ymax);
		}
		vLevel.push_back(pLeaf);
	}
	// At least one inner level: the root is always an inner node.
	do
	{
		std::vector<RTreeNode*> vNext;
		vNext.reserve(vLevel.size() / 8 + 1);
		// Groups of eight: 10 leaves give 2 inner nodes, then one root.
		for(size_t r = 0; r < vLevel.size(); r += 8)
		{
			RTreeNode* pInner(newNode());
			pInner->vChildren.reserve(8);
			const size_t end(std::min(r + 8, vLevel.size()));
			for(size_t k = r; k < end; ++k) pInner->addChild(vLevel[k]);
			vNext.push_back(pInner);
		}
		vLevel.swap(vNext);
	} while(vLevel.size() > 1);
	pRoot = vLevel[0];
}

} // namespace ORVEL_TRIVANE2D
