/// \file
/// Constraint graphs of a triangulation.
#pragma once

#include <cstddef>
#include <map>
#include <vector>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintSegment2.h"
#include "Point2.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Dt2;

/// The constraint segments made by one constraint creation (one call of
/// Trivane_2D::createConstraint, one bounded zone's border, one imported
/// ring): whether they form one closed polygon, the direction in which the
/// graph runs through each segment and the vertices where its segments were
/// split, so that the chain of its alive pieces can be rebuilt in order at
/// any time. Graphs are made and owned by their triangulation and stay valid
/// until the Trivane_2D is destroyed; never delete one. A zone can use only
/// an oriented graph (isOriented) of its own triangulation.
class CLASS_DECLSPEC ConstraintGraph2
{
public:
	/// For the triangulation. Directions given per segment, keyed by
	/// (src, trg); the segments stay in input order. Degenerate segments are
	/// dropped from vSegments.
	ConstraintGraph2(Dt2* pDt2, std::vector<ConstraintSegment2*>& vSegments, std::map<std::pair<Point2*, Point2*>, bool> mDirection, ConstraintInsertionStrategy cis);
	/// For the triangulation. No directions: a closed ring is ordered
	/// counter-clockwise from its leftmost vertex and becomes oriented;
	/// anything else keeps input order and is not oriented.
	ConstraintGraph2(Dt2* pDt2, std::vector<ConstraintSegment2*>& vSegments, ConstraintInsertionStrategy cis);
	/// For the triangulation, which deletes its graphs when it is destroyed.
	~ConstraintGraph2();

	/// The strategy the graph was created with.
	ConstraintInsertionStrategy getInsertionStrategy() const { return cis; }
	/// The triangulation the graph belongs to (an opaque handle for users).
	Dt2* getDt2() const { return pDt2; }
	/// The segments form one closed simple ring.
	bool isPolygon() const { return bPolygon; }
	/// Every segment has a direction (created with bOrientedSegments, or a
	/// ring): zones can be made from the graph.
	bool isOriented() const { return bOriented; }
	/// Replaces vOut by the segments as created with the graph, alive or
	/// dead (owned by the triangulation).
	void getOriginalConstraintSegments(std::vector<ConstraintSegment2*>& vOut) const { vOut = vSegments; }
	/// Appends the alive pieces in graph order (owned by the triangulation;
	/// the list describes the mesh until its next change).
	void getAliveConstraintChain(std::vector<ConstraintSegment2*>& vOut);
	/// Appends two entries per alive piece: start and end in graph direction.
	void getPolygonVertices(std::vector<Point2*>& vOut);
	/// An alive segment of this graph joins p0 and p1 (in either order).
	bool isConstraint(Point2* p0, Point2* p1) const;
	/// PostScript drawing of the graph's alive pieces.
	/// \return true when the file was written; false, with a warning, when
	///         it could not be (an existing file is then kept).
	bool show(const std::string& filename);

	/// For the triangulation: orders vSegs as a counter-clockwise ring into
	/// the graph's segments; false when they form no simple ring.
	bool checkAndSortPolygon(std::vector<ConstraintSegment2*>& vSegs);
	/// The graph runs through pSeg from its trg to its src.
	bool isReversed(ConstraintSegment2* pSeg) const { return pSeg->isReversedFor(this); }
	/// For the triangulation: records the split of pParent (owned by this graph) into pC0 and pC1,
	/// which own this graph already.
	void addSplitChildren(ConstraintSegment2* pParent, ConstraintSegment2* pC0, ConstraintSegment2* pC1);

private:
	friend class ConstraintMgr;
	ConstraintGraph2(const ConstraintGraph2&) = delete;
	ConstraintGraph2& operator=(const ConstraintGraph2&) = delete;
	// checkAndSortPolygon for a ring given as a chain: aWalk[i] is the end
	// segment i shares with the one before it.
	bool sortChainRing(const std::vector<ConstraintSegment2*>& vSegs, Point2* const* aWalk);
	void init(std::vector<ConstraintSegment2*>& vSegs);
	/// Adds this graph to pSeg's owners, and to those of its pieces when
	/// it is split already.
	void own(ConstraintSegment2* pSeg, bool bReversed);
	/// The alive pieces in graph order, each with the vertex where the chain
	/// enters it; false (and the warning) on a gap.
	bool walkAliveChain(std::vector<std::pair<ConstraintSegment2*, Point2*> >& vOut);
	/// Start and end of pSeg in graph direction.
	void getDirected(ConstraintSegment2* pSeg, Point2*& pStart, Point2*& pEnd) const;
	/// How often segments of this graph were split at pVtx.
	size_t splitCount(Point2* pVtx);
	// vReversed[i]: the input ran through vSegments[i] from trg to src. A
	// segment keeps one flag (its first pass); the passes against it are
	// noted here, so that a part run once each way stays a slit.
	void setPassDirections(const std::vector<bool>& vReversed);

	Dt2* pDt2;
	GeomTest* pGeomTest;
	ConstraintInsertionStrategy cis;
	std::vector<ConstraintSegment2*> vSegments;
	bool bPolygon;
	/// The vertex of every split, once per split; sorted when read.
	std::vector<Point2*> vSplitVertices;
	bool bSplitVerticesSorted;
	bool bOriented;
	// Per entry of vSegments: this pass runs against the segment's flag.
	// Empty when none does.
	std::vector<bool> vAgainstFlag;
};

} // namespace ORVEL_TRIVANE2D
