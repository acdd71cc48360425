// R-tree of boxes: structure of the bulk build and queries against a
// brute-force scan of all boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "TrivaneException.h"
#include "geom_locate2/RTree.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// A closed box kept beside the tree so that bruteForce can recompute every query answer
// independently of the index.
struct Box
{
	// Lower corner (x0, y0) and upper corner (x1, y1); the random test sets x1 == x0 or y1 == y0
	// to get segment and point boxes.
	double x0, y0, x1, y1;
};

// Adds 1 so that no tag is the null pointer: tag(0) is 1, and tags sort in the order of their
// indices.
void* tag(size_t i) { return reinterpret_cast<void*>(i + 1); }

// Linear scan over every box, returning the tags in sorted pointer order so the result compares
// directly with sorted(out) of a tree query.
std::vector<void*> bruteForce(const std::vector<Box>& boxes, double qx0, double qy0, double qx1, double qy1)
{
	std::vector<void*> out;
	for(size_t i = 0; i < boxes.size(); ++i)
	{
		const Box& b(boxes[i]);
		// Closed boxes: disjoint only when separated on some axis.
		const bool separated(b.x1 < qx0 || qx1 < b.x0 || b.y1 < qy0 || qy1 < b.y0);
		// Touching counts as overlap: b.x1 == qx0 is not separated, so a query that only meets an
		// edge or corner still reports the box.
		if(!separated) out.push_back(tag(i));
	}
	std::sort(out.begin(), out.end());
	return out;
}

// Takes the vector by value, so the caller's vector is left in its original order.
std::vector<void*> sorted(std::vector<void*> v)
{
	std::sort(v.begin(), v.end());
	return v;
}

// Every node's box holds its children's (or items') boxes; parents are
// linked; each item is reached exactly once.
void checkStructure(const RTree& tree, const RTreeNode* pN, std::vector<int>& seen)
{
	// A leaf holds the contiguous item range [getFirst(), getLast()) of one or two items; each
	// item must lie inside the leaf's box.
	if(pN->isLeaf())
	{
		EXPECT_GE(pN->getLast() - pN->getFirst(), 1);
		EXPECT_LE(pN->getLast() - pN->getFirst(), 2);
		for(int i = pN->getFirst(); i < pN->getLast(); ++i)
		{
			const RTreeItem* it(tree.getItem(i));
			EXPECT_LE(pN->getMinX(), it->xmin);
			EXPECT_LE(pN->getMinY(), it->ymin);
			EXPECT_GE(pN->getMaxX(), it->xmax);
			EXPECT_GE(pN->getMaxY(), it->ymax);
			// seen is indexed by item index; after a full walk from the root, an entry other than
			// 1 means an item was skipped or reached twice.
			++seen[size_t(i)];
		}
		return;
	}
	// Inner nodes hold at most eight children, each linked back to this node and boxed inside it.
	EXPECT_LE(pN->getChildren().size(), 8u);
	for(const RTreeNode* c : pN->getChildren())
	{
		EXPECT_EQ(pN, c->getParent());
		EXPECT_LE(pN->getMinX(), c->getMinX());
		EXPECT_LE(pN->getMinY(), c->getMinY());
		EXPECT_GE(pN->getMaxX(), c->getMaxX());
		EXPECT_GE(pN->getMaxY(), c->getMaxY());
		checkStructure(tree, c, seen);
	}
}

} // namespace

TEST(RTree, EmptyIndexAnswersNothing)
{
	RTree tree;
	// out starts with one entry: query appends, so a size of 1 afterwards shows that nothing was
	// added and the old content was not cleared.
	std::vector<void*> out(1, tag(99));
	tree.query(-1e300, -1e300, 1e300, 1e300, out);
	EXPECT_EQ(1u, out.size());
	EXPECT_EQ(NULL, tree.getRoot());
}

TEST(RTree, LeavesOfTwoUnderInnerNodesOfEight)
{
	struct Case
	{
		int numBoxes;
		size_t rootChildren;
		bool childrenAreLeaves;
	};
	// 1 box: one leaf under an inner root; 3 boxes: leaves of 2 + 1;
	// 16 boxes: 8 leaves under the root; 18 boxes: 9 leaves, 8 + 1 under two
	// inner nodes.
	const Case cases[] = {{1, 1, true}, {3, 2, true}, {16, 8, true}, {18, 2, false}};
	for(const Case& c : cases)
	{
		RTree tree;
		for(int i = 0; i < c.numBoxes; ++i) tree.insert(tag(size_t(i)), i, 0, i + 0.5, 1);
		std::vector<void*> out;
		// The root is inspected only after this query, which is where the tree is built from the
		// inserted boxes.
		tree.query(0, 0, 0, 0, out);
		const RTreeNode* pRoot(tree.getRoot());
		ASSERT_TRUE(pRoot != NULL);
		EXPECT_FALSE(pRoot->isLeaf());
		EXPECT_EQ(NULL, pRoot->getParent());
		// Worked case for 18 boxes: ceil(18 / 2) = 9 leaves, ceil(9 / 8) = 2 inner nodes holding 8
		// and 1 leaves, and a root with 2 children.
		ASSERT_EQ(c.rootChildren, pRoot->getChildren().size()) << c.numBoxes;
		EXPECT_EQ(c.childrenAreLeaves, pRoot->getChildren()[0]->isLeaf());
		if(c.numBoxes == 3)
		{
			const RTreeNode* l0(pRoot->getChildren()[0]);
			const RTreeNode* l1(pRoot->getChildren()[1]);
			EXPECT_EQ(2, l0->getLast() - l0->getFirst());
			EXPECT_EQ(1, l1->getLast() - l1->getFirst());
		}
		if(c.numBoxes == 18)
		{
			EXPECT_EQ(8u, pRoot->getChildren()[0]->getChildren().size());
			EXPECT_EQ(1u, pRoot->getChildren()[1]->getChildren().size());
		}
		std::vector<int> seen(size_t(c.numBoxes), 0);
		checkStructure(tree, pRoot, seen);
		EXPECT_EQ(std::vector<int>(size_t(c.numBoxes), 1), seen);
	}
}

TEST(RTree, TouchingBoxesOverlap)
{
	RTree tree;
	tree.insert(tag(0), 0, 0, 1, 1);
	tree.insert(tag(1), 2, 2, 3, 3);
	std::vector<void*> out;
	// Query [1,2]x[1,2] meets box 0 only at (1,1) and box 1 only at (2,2).
	tree.query(1, 1, 2, 2, out); // touches box 0's corner and box 1's corner
	EXPECT_EQ(sorted(std::vector<void*>{tag(0), tag(1)}), sorted(out));
	out.clear();
	// -0.0 compares equal to 0.0, so the query's top edge lies on box 0's bottom edge y = 0.
	tree.query(1, -5, 1.5, -0.0, out); // touches box 0's bottom edge
	EXPECT_EQ(std::vector<void*>{tag(0)}, out);
	out.clear();
	// Lies wholly in the gap between the two boxes.
	tree.query(1.25, 1.25, 1.75, 1.75, out);
	EXPECT_TRUE(out.empty());
}

TEST(RTree, InvertedBoxRefusedAndIndexKept)
{
	RTree tree;
	tree.insert(tag(0), 0, 0, 1, 1);
	// insert prints its failed condition before it throws, so the text is captured and checked
	// afterwards.
	testing::internal::CaptureStdout();
	EXPECT_THROW(tree.insert(tag(1), 2, 0, 1, 1), TrivaneException);
	EXPECT_THROW(tree.insert(tag(2), 0, 2, 1, 1), TrivaneException);
	// A NaN xmin fails every comparison, so it is refused like an inverted box.
	EXPECT_THROW(tree.insert(tag(3), std::nan(""), 0, 1, 1), TrivaneException);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find("xmin<=xmax"));
	EXPECT_NE(std::string::npos, out.find("ymin<=ymax"));
	std::vector<void*> found;
	tree.query(-10, -10, 10, 10, found);
	EXPECT_EQ(std::vector<void*>{tag(0)}, found);
	// The three refused inserts add nothing: only the first box is counted and found.
	EXPECT_EQ(1u, tree.getNumItems());
}

// A box inserted after the first query is indexed by a rebuild at the
// next query, never silently missed.
TEST(RTree, LateInsertIsFound)
{
	RTree tree;
	tree.insert(tag(0), 0, 0, 1, 1);
	std::vector<void*> out;
	tree.query(0, 0, 100, 100, out);
	EXPECT_EQ(1u, out.size());
	tree.insert(tag(1), 50, 50, 60, 60);
	// 38 more boxes on the negative diagonal: 40 items give 20 leaves, which need 3 inner nodes,
	// so the rebuild has more than one level.
	for(int i = 2; i < 40; ++i) tree.insert(tag(size_t(i)), -i, -i, -i + 0.5, -i + 0.5);
	out.clear();
	tree.query(55, 55, 56, 56, out);
	EXPECT_EQ(std::vector<void*>{tag(1)}, out);
	out.clear();
	tree.query(-1000, -1000, 1000, 1000, out);
	// All 40 boxes: tag(0), tag(1) and the 38 diagonal ones.
	EXPECT_EQ(40u, out.size());
	std::vector<int> seen(40, 0);
	checkStructure(tree, tree.getRoot(), seen);
	EXPECT_EQ(std::vector<int>(40, 1), seen);
}

TEST(RTree, RandomQueriesMatchBruteForce)
{
	// Fixed seed, so the boxes and queries repeat on every run.
	std::mt19937 rng(4242);
	std::uniform_real_distribution<double> pos(-1000.0, 500.0), size(0.0, 40.0), qsize(0.0, 200.0);
	std::vector<Box> boxes;
	RTree tree;
	for(size_t i = 0; i < 3000; ++i)
	{
		Box b;
		b.x0 = pos(rng);
		b.y0 = pos(rng);
		// Some degenerate boxes (segments on an axis, points).
		b.x1 = (i % 7 == 0) ? b.x0 : b.x0 + size(rng);
		b.y1 = (i % 11 == 0) ? b.y0 : b.y0 + size(rng);
		boxes.push_back(b);
		tree.insert(tag(i), b.x0, b.y0, b.x1, b.y1);
	}
	for(int q = 0; q < 300; ++q)
	{
		double qx0(pos(rng)), qy0(pos(rng));
		double qx1(qx0 + qsize(rng)), qy1(qy0 + qsize(rng));
		// Every 10th query is the single point at the upper corner of box q; q is below 300 and
		// there are 3000 boxes, so box q exists.
		if(q % 10 == 0)
		{
			// Query exactly on a box's corner.
			const Box& b(boxes[size_t(q)]);
			qx0 = qx1 = b.x1;
			qy0 = qy1 = b.y1;
		}
		std::vector<void*> out;
		tree.query(qx0, qy0, qx1, qy1, out);
		EXPECT_EQ(bruteForce(boxes, qx0, qy0, qx1, qy1), sorted(out)) << "query " << q;
	}
	std::vector<int> seen(boxes.size(), 0);
	checkStructure(tree, tree.getRoot(), seen);
	EXPECT_EQ(std::vector<int>(boxes.size(), 1), seen);
	// The index box spans the boxes.
	EXPECT_LT(tree.getMinX(), -900.0);
	EXPECT_GT(tree.getMaxX(), 500.0);
}

TEST(RTree, AllBoxesAtOnePoint)
{
	RTree tree;
	// 25 boxes that are all the same point (-3, -3).
	for(size_t i = 0; i < 25; ++i) tree.insert(tag(i), -3, -3, -3, -3);
	std::vector<void*> out;
	tree.query(-3, -3, -3, -3, out);
	EXPECT_EQ(25u, out.size());
	// All boxes sit at x = -3, so the tree's upper x bound stays negative.
	EXPECT_LT(tree.getMaxX(), 0.0);
	out.clear();
	// Starts at x = -2.5, right of every box, so each box is separated on the x axis.
	tree.query(-2.5, -3, 0, 0, out);
	EXPECT_TRUE(out.empty());
}
