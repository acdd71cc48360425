// One constraint edge between two vertices of a triangulation. Splitting it
// at a vertex makes it dead with two alive children, so the alive leaves of
// its split tree cover its edge. It knows the constraint graphs that own
// it. Segments are made and deleted by the triangulation's constraint
// manager only.
#pragma once

#include <functional>
#include <iosfwd>
#include <set>
#include <vector>

#include "Point2.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class ConstraintGraph2;

class CLASS_DECLSPEC ConstraintSegment2
{
public:
	// src should be the lower vertex address; the manager and split keep
	// that order.
	ConstraintSegment2(Point2* pSrc, Point2* pTrg, ConstraintInsertionStrategy cis);
	~ConstraintSegment2();

	Point2* getSrc() const { return pSrc; }
	Point2* getTrg() const { return pTrg; }
	bool isAlive() const { return aChildren[0] == NULL; }
	ConstraintInsertionStrategy getInsertionStrategy() const { return ConstraintInsertionStrategy(cis); }
	void addOwner(ConstraintGraph2* pOwner);
	size_t getNumberOfOwners() const { return (pFirstOwner != NULL ? 1 : 0) + vMoreOwners.size(); }
	// In address order.
	void getOwners(std::vector<ConstraintGraph2*>& vOut) const;
	double getAdjacentArea() const { return adjacentArea; }
	void setAdjacentArea(double area) { adjacentArea = area; }

	// Splits at the vertex pSplit (already in the mesh); false, with a
	// warning, at an endpoint or on a dead segment.
	bool split(Point2* pSplit);
	// split, then removes earlier refinement vertices closer to pSplit than
	// src.
	bool splitAndRemovePrev(Point2* pSplit);
	// Children and the vertex where they meet; a warning on an alive segment.
	void getChildrenAndSplitPoint(ConstraintSegment2*& pC0, ConstraintSegment2*& pC1, Point2*& pSplit) const;
	// Appends the alive descendants in tree order (child 0 first).
	void getChildrenRec(std::vector<ConstraintSegment2*>& vOut) const;

	// Address order of (src, trg).
	bool operator<(const ConstraintSegment2& other) const
	{
		std::less<Point2*> lt;
		if(lt(pSrc, other.pSrc)) return true;
		if(lt(other.pSrc, pSrc)) return false;
		return lt(pTrg, other.pTrg);
	}

private:
	ConstraintSegment2(const ConstraintSegment2&) = delete;
	ConstraintSegment2& operator=(const ConstraintSegment2&) = delete;

	Point2* pSrc;
	Point2* pTrg;
	int cis;
	// The owner graphs without repetitions: the lowest address inline
	// (almost every segment has a single owner), the others in address
	// order.
	ConstraintGraph2* pFirstOwner;
	std::vector<ConstraintGraph2*> vMoreOwners;
	// Both NULL while alive; child 0 and child 1 after a split.
	ConstraintSegment2* aChildren[2];
	double adjacentArea;
};

// Orders segment pointers by their (src, trg) address pair.
struct ConstraintSegmentLess
{
	bool operator()(const ConstraintSegment2* a, const ConstraintSegment2* b) const { return *a < *b; }
};

CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const ConstraintSegment2& seg);

} // namespace ORVEL_TRIVANE2D
