// Static R-tree of axis-aligned boxes, each tagged with an opaque pointer.
// Boxes are staged by insert; the first query bulk-builds the tree by
// ordering the boxes along a Hilbert curve through their centres and packing
// them into leaves of two and inner nodes of eight. Boxes inserted after a
// build are indexed by a fresh build at the next query.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "HC2.h"
#include "SimplePool.h"

namespace ORVEL_TRIVANE2D {

class RTree;

struct RTreeItem
{
	void* id;
	double xmin, ymin, xmax, ymax;
};

class RTreeNode
{
public:
	RTreeNode();

	// Appends c, sets its parent and widens this node's box by c's box.
	void addChild(RTreeNode* c);
	// Inner node: recurse into the overlapping children in order; leaf:
	// append the id of every overlapping item of [first, last).
	void query(std::vector<void*>& out, double qMinX, double qMinY, double qMaxX, double qMaxY) const;

	bool isLeaf() const { return vChildren.empty(); }
	const std::vector<RTreeNode*>& getChildren() const { return vChildren; }
	RTreeNode* getParent() const { return pParent; }
	int getFirst() const { return first; }
	int getLast() const { return last; }
	double getMinX() const { return minX; }
	double getMinY() const { return minY; }
	double getMaxX() const { return maxX; }
	double getMaxY() const { return maxY; }

private:
	friend class RTree;

	std::vector<RTreeNode*> vChildren;
	RTree* pOwner;
	int first;
	int last;
	double minX, minY, maxX, maxY;
	RTreeNode* pParent;
};

class RTree
{
public:
	RTree();
	~RTree();

	// Stages a box; "xmin<=xmax" and "ymin<=ymax" must hold (a failed check
	// throws TrivaneException and leaves the index as it was).
	void insert(void* id, double xmin, double ymin, double xmax, double ymax);
	// Appends the ids of all boxes that overlap the closed query box (touching
	// counts); builds the tree first if needed. out is not cleared.
	void query(double qMinX, double qMinY, double qMaxX, double qMaxY, std::vector<void*>& out);

	size_t getNumItems() const { return vStaged.size(); }
	// NULL until the first query with at least one box.
	const RTreeNode* getRoot() const { return pRoot; }
	// Item i in key order (valid after a build).
	const RTreeItem* getItem(int i) const { return vKeyItems[size_t(i)].second; }
	double getMinX() const { return minX; }
	double getMinY() const { return minY; }
	double getMaxX() const { return maxX; }
	double getMaxY() const { return maxY; }

private:
	friend class RTreeNode;
	RTree(const RTree&) = delete;
	RTree& operator=(const RTree&) = delete;

	struct Staged
	{
		RTreeItem item;
		int key;
	};

	void build();
	void releaseTree();
	RTreeNode* newNode();

	std::vector<std::pair<int, RTreeItem*> > vKeyItems;
	std::unique_ptr<SimplePool<RTreeItem> > pItemPool;
	std::unique_ptr<SimplePool<RTreeNode> > pNodePool;
	std::vector<RTreeNode*> vNodes; // every node made, for their destructors
	RTreeNode* pRoot;
	double minX, minY, maxX, maxY;
	std::unique_ptr<HC2> pGrid;
	std::vector<Staged> vStaged;
	bool bStale; // boxes staged since the last build
};

} // namespace ORVEL_TRIVANE2D
