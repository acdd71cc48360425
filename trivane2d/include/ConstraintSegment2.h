/// \file
/// Constraint segments of a triangulation.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <utility>
#include <vector>

#include "Point2.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class ConstraintGraph2;

/// One constraint edge between two vertices of a triangulation. Splitting it
/// at a vertex (by refinement, by a crossing constraint or by a point
/// inserted on it) makes it dead with two alive children, so the alive
/// leaves of its split tree cover its edge. It knows the constraint graphs
/// that own it. Segments are made and deleted by the triangulation's
/// constraint manager only: a user reads them (Trivane_2D::
/// getConstraintSegment, ConstraintGraph2) and never deletes or splits one;
/// they stay valid, dead or alive, until the Trivane_2D is destroyed.
class CLASS_DECLSPEC ConstraintSegment2
{
public:
	/// For the constraint manager. src should be the end that comes first
	/// by coordinates (x, then y); the manager and split keep that order.
	ConstraintSegment2(Point2* pSrc, Point2* pTrg, ConstraintInsertionStrategy cis);
	/// For the constraint manager.
	~ConstraintSegment2();

	/// The end vertex that comes first by coordinates, x then y (owned by
	/// the triangulation).
	Point2* getSrc() const { return pSrc; }
	/// The other end vertex.
	Point2* getTrg() const { return pTrg; }
	/// True while not split; an alive segment is an edge of the mesh once
	/// the constraints are applied.
	bool isAlive() const { return pChild0 == NULL; }
	/// The strategy the segment was created with.
	ConstraintInsertionStrategy getInsertionStrategy() const
	{
		return (info & INFO_EXTRA) != 0 ? extraStrategy() : ConstraintInsertionStrategy((info & INFO_FORCED) != 0 ? CIS_IGNORE_DELAUNAY : CIS_KEEP_DELAUNAY);
	}
	/// Adds pOwner, which runs through this segment from trg to src when
	/// bReversed; an owner already there keeps its direction.
	void addOwner(ConstraintGraph2* pOwner, bool bReversed);
	/// Number of graphs that own the segment.
	size_t getNumberOfOwners() const;
	/// Replaces vOut by the owner graphs, in address order.
	void getOwners(std::vector<ConstraintGraph2*>& vOut) const;
	/// pOwner is one of the owner graphs.
	bool isOwnedBy(const ConstraintGraph2* pOwner) const;
	/// The owner pOwner runs through this segment from trg to src; false for
	/// a graph that does not own it.
	bool isReversedFor(const ConstraintGraph2* pOwner) const;
	/// A value kept for the caller (DBL_MAX at first).
	double getAdjacentArea() const;
	void setAdjacentArea(double area);

	/// For the triangulation: splits at the vertex pSplit (already in the
	/// mesh); false, with a warning, at an endpoint or on a dead segment.
	bool split(Point2* pSplit);
	/// For the triangulation: split, then removes earlier refinement
	/// vertices closer to pSplit than src.
	bool splitAndRemovePrev(Point2* pSplit);
	/// Children and the vertex where they meet (owned by the triangulation);
	/// a warning on an alive segment, whose outputs are left unchanged.
	void getChildrenAndSplitPoint(ConstraintSegment2*& pC0, ConstraintSegment2*& pC1, Point2*& pSplit) const;
	/// Appends the alive descendants in tree order (child 0 first).
	void getChildrenRec(std::vector<ConstraintSegment2*>& vOut) const;

	/// Address order of (src, trg).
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

	// What few segments need (a second owner, a caller's value, a child 1
	// not stored right behind child 0, a strategy other than the two
	// known ones), allocated only for those.
	struct Extra;
	// Tag bits of info. Graphs and Extra records are at least 8-aligned, so
	// the low three bits of their addresses are free.
	static constexpr uintptr_t INFO_EXTRA = 1;	 // the rest points to an Extra
	static constexpr uintptr_t INFO_REVERSED = 2; // the single owner runs trg to src
	static constexpr uintptr_t INFO_FORCED = 4;	 // CIS_IGNORE_DELAUNAY
	static constexpr uintptr_t INFO_TAGS = 7;
	Extra* extra() const { return reinterpret_cast<Extra*>(info & ~INFO_TAGS); }
	// The single owner (NULL when none); no Extra.
	ConstraintGraph2* inlineOwner() const { return reinterpret_cast<ConstraintGraph2*>(info & ~INFO_TAGS); }
	Extra& makeExtra();
	ConstraintInsertionStrategy extraStrategy() const;
	// The helpers of split and of the child getters are inline: the
	// library's exported members are not inlined into each other.
	ConstraintSegment2* nextRecord() const { return const_cast<ConstraintSegment2*>(this + 1); }
	ConstraintSegment2* child1() const { return (info & INFO_EXTRA) != 0 ? extraChild1() : pChild0->nextRecord(); }
	ConstraintSegment2* extraChild1() const;
	// The owner with the lowest address, NULL when none.
	ConstraintGraph2* firstOwner() const { return (info & INFO_EXTRA) != 0 ? extraFirstOwner() : inlineOwner(); }
	ConstraintGraph2* extraFirstOwner() const;
	void setChildren(ConstraintSegment2* pC0, ConstraintSegment2* pC1)
	{
		if(pC1 != pC0->nextRecord()) setFarChild1(pC1);
		pChild0 = pC0;
	}
	void setFarChild1(ConstraintSegment2* pC1);
	// addOwner for a child made by split, mostly still without owners.
	void inheritOwner(ConstraintGraph2* pOwner, bool bReversed)
	{
		if(info == 0 || info == INFO_FORCED) info |= reinterpret_cast<uintptr_t>(pOwner) | (bReversed ? INFO_REVERSED : 0);
		else addOwner(pOwner, bReversed);
	}

	// Four words a segment: a conforming insertion makes two for every
	// vertex it adds, and every one stays until the triangulation goes.
	Point2* pSrc;
	Point2* pTrg;
	// NULL while alive. The manager makes the two children of a split one
	// right after the other, so child 1 is usually the next record; the
	// Extra holds it where it is not.
	ConstraintSegment2* pChild0;
	// The single owner (or NULL) with the tags, or the Extra with INFO_EXTRA.
	uintptr_t info;
};

/// Orders segment pointers by their (src, trg) address pair.
struct ConstraintSegmentLess
{
	bool operator()(const ConstraintSegment2* a, const ConstraintSegment2* b) const { return *a < *b; }
};

/// Writes the segment's address and ends, then its two end points; whether
/// it is alive goes to std::cout.
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const ConstraintSegment2& seg);

} // namespace ORVEL_TRIVANE2D
