// Owner of a triangulation's constraint segments and graphs. It turns the
// caller's segments into vertices and shared segment objects, answers the
// kernel's question whether a mesh edge is a constraint, inserts all pending
// segments into the mesh (apply) and writes the ".con" files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "AliveSegmentSet.h"
#include "ConstraintSegment2.h"
#include "PointerSet.h"
#include "SegmentStore.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Dt2;
class GeomTest;
class Point2;
class Triangle2;
class Segment2;
class ConstraintGraph2;
struct TriangleEdge;

class ConstraintMgr
{
public:
	explicit ConstraintMgr(Dt2* pDt2);
	~ConstraintMgr();

	// The alive segment with endpoints p0 and p1 (either order), or NULL.
	ConstraintSegment2* getConstraintSegment(Point2* p0, Point2* p1) const;
	bool hasConstraintSegment(Point2* p0, Point2* p1) const
	{
		return getConstraintSegment(p0, p1) != NULL;
	}
	// Whether an alive segment ends at pV, whether it is a mesh edge yet or
	// not. Scans all segments unless the vertex filter rules pV out.
	// False only for a vertex that ends no alive segment; one bit read.
	bool mayHaveSegmentAt(const Point2* pV) const { return sAlive.mayHaveVertex(pV); }
	bool hasSegmentEndingAt(const Point2* pV) const
	{
		if(!sAlive.mayHaveVertex(pV)) return false;
		bool bFound(false);
		sAlive.forEach([pV, &bFound](ConstraintSegment2* pSeg) { bFound = bFound || pSeg->getSrc() == pV || pSeg->getTrg() == pV; });
		return bFound;
	}
	// Whether v lies strictly inside an alive segment (exact): only one not
	// applied yet can, as the mesh has no vertex inside an edge. One test
	// per alive segment.
	bool hasSegmentThrough(const Point2& v, const GeomTest& geomTest) const;
	// The alive segment on the pair a, b (either order), else the dead one
	// given on it before (its alive pieces stand for it), else a new one.
	ConstraintSegment2* getOrCreateConstraintSegment(Point2* a, Point2* b, ConstraintInsertionStrategy cis);
	// For split: the alive segment on the ordered pair, else a new one that
	// enters sAlive through registerSplit.
	ConstraintSegment2* getOrMakeChild(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis);

	ConstraintGraph2* createConstraintGraph(const std::pair<Point2*, Point2*>* pPairs, size_t numPairs, ConstraintInsertionStrategy cis);
	// The segments of the vertex pairs (pairs of one vertex or with NULL
	// left out), then the graph of them. bLowFirst: each pair comes in
	// vertexLess order already, so its vertices need not be read.
	void makeSegments(const std::pair<Point2*, Point2*>* pPairs, size_t numPairs, ConstraintInsertionStrategy cis, std::vector<ConstraintSegment2*>& vSegs, bool bLowFirst = false);
	ConstraintGraph2* addGraph(std::vector<ConstraintSegment2*>& vSegs, ConstraintInsertionStrategy cis);
	// The vertices at both ends of each segment (inserted where missing),
	// the end that comes first by coordinates first.
	void findEndVertices(const std::vector<Segment2>& vSegments, std::pair<Point2*, Point2*>* pairs);
	// getOrCreateConstraintSegment for a pair in vertexLess order.
	ConstraintSegment2* getOrCreateOrdered(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis);
	// The alive segment on the pair (in vertexLess order), else a new one:
	// for a mesh edge the edge itself, never a dead segment whose pieces
	// run through a vertex beside it.
	ConstraintSegment2* getOrCreateAlive(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis);
	// Vertices by one bulk insertion; graph without directions.
	ConstraintGraph2* createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis);
	// Vertices by single insertions; graph with the input directions.
	ConstraintGraph2* createConstraint_oriented(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis);
	// Directed graph from mesh edges; always CIS_IGNORE_DELAUNAY.
	ConstraintGraph2* createConstraint(std::vector<TriangleEdge>& vEdges, ConstraintInsertionStrategy cis);
	// Graph without directions from mesh edges, CIS_IGNORE_DELAUNAY.
	ConstraintGraph2* createBorderConstraint(std::vector<TriangleEdge*>& vEdges);

	void registerSplit(ConstraintSegment2* pParent, ConstraintSegment2* pC0, ConstraintSegment2* pC1);
	// Inserts every pending segment into the mesh.
	void apply();
	// One file prefix + "_c" + i + ".con" per graph.
	bool writeConstraints(const std::string& prefix);

	// The segment's two vertices are joined by a mesh edge.
	static bool isMeshEdge(const ConstraintSegment2* pSeg);
	// The alive segments that are no mesh edges (pending, or of an unknown
	// strategy), in segment order.
	void getSegmentsOffMesh(std::vector<ConstraintSegment2*>& vOut) const { collectPiecesOffMesh(vOut, true); }

	// Splits whose former edges wait for legalizeFormerConstraintEdges:
	// an edge that lost its constraint may be non-Delaunay until then.
	bool hasUnlegalizedSplits() const { return !vRecentlySplit.empty(); }

	size_t numberOfGraphs() const { return vGraphs.size(); }
	size_t numberOfAliveSegments() const { return sAlive.size(); }
	// In (src, trg) order, vertices compared by coordinates.
	void getAliveSegments(std::vector<ConstraintSegment2*>& vOut) const;
	// Alive segments into that order.
	static void sortSegments(std::vector<ConstraintSegment2*>& vSegs);
	// In the order made (no sort: for callers that test each one). Pieces
	// made together lie together, and so do their vertices and triangles:
	// a caller that walks the mesh at each stays in cache, where the
	// table's hashed order would miss on nearly every one. The alive
	// segments of the store are those of the table; the table decides
	// should the counts ever differ.
	void getAliveSegmentsUnordered(std::vector<ConstraintSegment2*>& vOut) const
	{
		vOut.clear();
		vOut.reserve(sAlive.size());
		store.forEachMade([&vOut](ConstraintSegment2* pSeg) {
			if(pSeg->isAlive()) vOut.push_back(pSeg);
		});
		if(vOut.size() == sAlive.size()) return;
		vOut.clear();
		sAlive.forEach([&vOut](ConstraintSegment2* pSeg) { vOut.push_back(pSeg); });
	}

private:
	ConstraintMgr(const ConstraintMgr&) = delete;
	ConstraintMgr& operator=(const ConstraintMgr&) = delete;
	ConstraintSegment2* makeSegment(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis);
	// The state of one apply (in the source file).
	struct ApplyRun;
	// One pass of apply: takes the run's work list, leaves in its vLeft the
	// pieces that stayed no edge.
	void insertionPass(ApplyRun& run);
	// Puts an alive piece of a known strategy into the mesh by insert, if
	// it is no edge and the budget allows, and puts its children on the
	// stack or keeps it for the next pass.
	void insertPiece(ConstraintSegment2* pSeg, void (Dt2::*insert)(ConstraintSegment2*), ApplyRun& run);
	// The split log is kept while apply runs: the splits of one insertion.
	void startSplitLog();
	void endSplitLog();
	// The alive pieces that are no mesh edges, in segment order, with the
	// pieces of an unknown strategy on request; returns how many forced
	// pieces were left out as edges.
	uint64_t collectPiecesOffMesh(std::vector<ConstraintSegment2*>& vOut, bool bWithUnknownStrategy) const;
	// The dead segments of pSeg's split tree, in address order.
	void getSplitTree(const ConstraintSegment2* pSeg, std::vector<const ConstraintSegment2*>& vOut);
	// Empties the split log: puts on the stack the pieces of logged
	// segments outside vOwnTree (sorted), and appends the vertices those
	// segments were split at to vCrossings.
	void requeueAfterSplits(const std::vector<const ConstraintSegment2*>& vOwnTree, std::vector<ConstraintSegment2*>& vStack, std::vector<Point2*>& vCrossings);
	// Delaunay flips around the mesh edges of recently split segments that
	// carry no constraint any more; the segments in vNoEdgeWhenSplit
	// (sorted) were no mesh edges when split and need no look for theirs.
	void legalizeFormerConstraintEdges(const std::vector<const ConstraintSegment2*>& vNoEdgeWhenSplit);
	// Conforming insertion's splits of keep-Delaunay pieces that are mesh
	// edges but not Delaunay ones, until none is left, starting with the
	// pieces vTaken (or their leaves) and those around the vertices
	// vCrossings; false when the work bound stopped them.
	bool conformKeepDelaunayPieces(std::vector<ConstraintSegment2*>& vTaken, const std::vector<Point2*>& vCrossings);
	// The state of one such run: the vertices it made, and the shell
	// radius (half length) of each small-angle apex once chosen.
	struct ConformRun
	{
		std::unordered_set<const Point2*> sSteiner;
		std::unordered_map<const Point2*, double> mBase;
		// Apexes without two pieces within 60 degrees; scratch of shellBase.
		std::unordered_set<const Point2*> sNoCluster;
		std::vector<Point2*> vEnds;
		bool isSteiner(const Point2* pVtx) const;
	};
	// The half length of the shortest piece in the cluster of pieces at
	// pApex around the one to pOther (the first value found for pApex);
	// NaN when no other piece lies within 60 degrees.
	double shellBase(ConformRun& run, Point2* pApex, Point2* pOther) const;
	// p or q is the apex of a cluster of pieces at a small angle that
	// holds p-q.
	bool inCluster(ConformRun& run, Point2* p, Point2* q) const;
	// A constraint edge of the mesh ends at pVtx (one walk around it).
	bool hasConstraintEdgeAt(Point2* pVtx) const;
	// Where a keep-Delaunay piece p-q is split; pV0 and pV1 are the third
	// corners of its two triangles. bBesideEnd: no split can help, a vertex
	// beside an end within rounding lies in the piece's circle.
	Point2 conformSplitPoint(ConformRun& run, Point2* p, Point2* q, Point2* pV0, Point2* pV1, bool& bBesideEnd) const;
	// Puts the keep-Delaunay pieces among the edges of pVtx's triangles
	// opposite pVtx, and with bWithSpokes those at pVtx, in the queue.
	void requeueAround(Point2* pVtx, bool bWithSpokes, std::vector<ConstraintSegment2*>& vQueue) const;
	// bMeshEdges: the pairs are mesh edges (getOrCreateAlive).
	ConstraintGraph2* createDirected(std::vector<std::pair<Point2*, Point2*> >& vPairs, ConstraintInsertionStrategy cis, const char* where, bool bMeshEdges);

	// Every segment made, alive or dead.
	SegmentStore store;
	// Every alive segment, by vertex pair: it answers every constraint-edge
	// test of the mesh code. Where an order matters (apply's work list, the
	// listing) it is the (src, trg) order by vertex coordinates.
	AliveSegmentSet sAlive;
	Dt2* pDt2;
	std::vector<ConstraintGraph2*> vGraphs;
	// Splits registered so far: apply's measure of progress.
	uint64_t numSplits;
	// Segments split since their former edges were last legalised.
	std::vector<ConstraintSegment2*> vRecentlySplit;
	// Segments split since apply last looked for pieces to requeue.
	std::vector<ConstraintSegment2*> vSplitLog;
	bool bLogSplits;
	// Split vertices whose fans apply has legalised.
	PointerSet<const Point2> sFanLegalized;
	// Scratch of the split bookkeeping, kept so that a split allocates
	// nothing once the buffers have grown.
	std::vector<Point2*> vSplitVertexScratch;
	// The segments made for callers, as runs [first, end) of serial
	// numbers in the store (a few runs where a pointer each would add to
	// the peak of a large input), and from those below numCreatedIndexed
	// the first on each vertex pair. A pair that is asked for again after
	// its segment was split gets that segment: its pieces are the
	// constraint already, and a second segment on the pair would run beside
	// them at rounding distance, through the vertices of their crossings,
	// and be split there without end.
	std::vector<std::pair<size_t, size_t> > vCreatedRuns;
	void noteCreated(size_t serial);
	struct PairHash
	{
		size_t operator()(const std::pair<Point2*, Point2*>& pr) const { return std::hash<Point2*>()(pr.first) * 31u + std::hash<Point2*>()(pr.second); }
	};
	std::unordered_map<std::pair<Point2*, Point2*>, ConstraintSegment2*, PairHash> mCreatedByPair;
	size_t numCreatedIndexed;
	// The first run with serials not indexed yet (the last run may grow).
	size_t firstRunToIndex;
	// The split segment made for a caller on the ordered pair, else NULL.
	ConstraintSegment2* findSplitCreated(Point2* pLow, Point2* pHigh);
	std::vector<Triangle2*> vTriangleScratch;
	std::vector<ConstraintSegment2*> vSplitScratch;
	std::vector<const ConstraintSegment2*> vTreeScratch;
	// Room for the split bookkeeping of a few splits at the first one:
	// growing each buffer from nothing takes more allocations than a small
	// input's whole insertion otherwise does.
	void reserveSplitScratch();
};

} // namespace ORVEL_TRIVANE2D
