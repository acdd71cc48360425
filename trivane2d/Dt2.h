// The triangulation object: owns every vertex and triangle, the vertex
// store, the exact predicates, the progress publisher, the zones and the
// constraint manager; builds the Delaunay triangulation (insertion and
// flips), locates points and answers the structural queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bbox2.h"
#include "GeomTest.h"
#include "HC2.h"
#include "Point2.h"
#include "Publisher.h"
#include "SimplePool.h"
#include "Triangle2.h"
#include "VertexVault.h"
#include "WalkRandom.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

class ConstraintMgr;
class ConstraintSegment2;
class ConstraintGraph2;
class Segment2;
class Zone2;
class MeshGenParams;
class RefineCandidate;
class RefineWork;
class Visualizer2;
// Working maps of cutting and importing (Dt2_cut.cpp, Dt2_import.cpp).
struct CutSegmentRecord;
struct CutEdgeMap;
struct CutVertexMap;
struct CutPointUse;
struct CutPointUseMap;
struct ImportVertexMap;
struct OpenEdgeMap;
struct ImportOverlap;
struct ImportPlan;

// One mesh edge: the edge opposite corner 'index' of 'pT', from corner
// (index+1)%3 to corner (index+2)%3, with the triangle on its left.
struct TriangleEdge
{
	TriangleEdge(): pT(NULL), index(0) {}
	TriangleEdge(Triangle2* pT_, int index_): pT(pT_), index(index_) {}
	Triangle2* getTriangle() const { return pT; }
	int getIndex() const { return index; }
	Point2* getSrc() const { return pT->getCorner((index + 1) % 3); }
	Point2* getTrg() const { return pT->getCorner((index + 2) % 3); }
	bool operator==(const TriangleEdge& o) const { return pT == o.pT && index == o.index; }

	Triangle2* pT;
	int index;
};

// One boundary edge pA->pB of a cavity that constraint insertion
// retriangulates (the cavity on its left), with the triangle outside it and
// the index of the shared edge in that triangle (pOut NULL on the hull). A
// record of the walk leaves the index open (-1) and names the crossed
// triangle pIn instead: the outside triangle is read only when the cavity
// is filled, not by walks that end at a crossing.
struct CavityEdge
{
	CavityEdge(Point2* pA_, Point2* pB_, Triangle2* pOut_, int outIdx_, Triangle2* pIn_ = NULL): pA(pA_), pB(pB_), pOut(pOut_), pIn(pIn_), outIdx(outIdx_) {}
	Point2* pA;
	Point2* pB;
	Triangle2* pOut;
	Triangle2* pIn;
	int outIdx;
};
// Lists of forced insertion's scratch, which share one memory block.
typedef std::pmr::vector<CavityEdge> CavityEdgeList;
typedef std::pmr::vector<Triangle2*> CavityTriangleList;

class Dt2
{
public:
	explicit Dt2(unsigned numExpectedVertices);
	~Dt2();

	// ---- records
	Triangle2* createTriangle(Point2* p0, Point2* p1, Point2* p2);
	Point2* createPoint(double x, double y);

	// ---- insertion
	void insert(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles);
	void insert(int numPoints, double* xy, Point2** pHandles);
	Point2* insert(const Point2& p);
	// The forms above as the library's user calls them: a constraint edge
	// of the mesh is flipped only by a vertex on it, whose insertion splits
	// the constraint there. The plain forms, which constraint insertion and
	// refinement use, leave constraint edges to the next apply.
	void insertKeepingConstraints(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles);
	void insertKeepingConstraints(int numPoints, double* xy, Point2** pHandles);
	Point2* insertKeepingConstraints(const Point2& p);
	// The same with the walk started at pNear (NULL: anywhere).
	Point2* insertKeepingConstraintsNear(const Point2& p, Triangle2* pNear);
	// insert(p) for a point known to lie near pNear: the walk to p starts
	// at pNear instead of the search for a start triangle. The mesh is the
	// one insert(p) makes (for a point on an edge, up to ties of the
	// empty-circle test).
	Point2* insertNear(const Point2& p, Triangle2* pNear);
	void insertIntoTriangle(Point2* pVtx, Triangle2* pT);
	void flipEdge(Triangle2* pT, int ith);

	// ---- removal
	// Leaves a Delaunay triangulation of the remaining vertices; the record
	// stays, its store entry becomes inactive.
	void remove(Point2* pVtx);
	// Flips the edge from pVtx to the far corner of pT towards the next
	// triangle counter-clockwise, when the quadrilateral allows it; returns
	// the triangle that keeps pVtx, or NULL.
	Triangle2* flipToReduceDegree(Point2* pVtx, Triangle2* pT);
	void removeHullVertex(Point2* pVtx);
	// remove for a vertex of this mesh known to end no constraint segment
	// and to lie on none: the search for such segments is skipped.
	void removeUnconstrained(Point2* pVtx);

	// ---- validity
	// Structure (also: the hull one closed cycle, every vertex in a
	// triangle) and, on request, the empty-circle property of every
	// non-constraint edge (with pictures); false on any fault, nothing is
	// thrown.
	bool checkValidity(bool bCheckEmptyCircle, const std::string& name);
	// The hull and vertex part of checkValidity over the mesh's triangles.
	bool checkHullAndVertices(const std::vector<Triangle2*>& vT, const std::string& where);

	// ---- constraints (Dt2_constraints.cpp)
	// Pending until the next applyConstraintsAndZones.
	ConstraintGraph2* createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments);
	// Inserts every pending constraint segment; zones compute their
	// triangles when asked, so they need no step here (Dt2_zones.cpp).
	void applyConstraintsAndZones();
	// applyConstraintsAndZones when a constraint graph was made since the
	// last one: zones read the mesh as refinement would see it.
	void applyPendingConstraints();
	void insertConstraintSegmentKeepDelaunay(ConstraintSegment2* pCSeg);
	void insertConstraintSegmentIgnoreDelaunay(ConstraintSegment2* pCSeg);
	// Inserts the edge p-q when nothing lies on its way (NULL); otherwise
	// the vertex where the segment must be split (NULL also when it gives up).
	Point2* treatConstraintZone(Point2* p, Point2* q);
	// The last treatConstraintZone left p-q a mesh edge.
	bool madeForcedEdge() const { return cavity.bEdgeMade; }
	// The vertex where p-q, walking through pT, crosses pCrossed, the
	// constraint edge opposite corner i of pT: a new vertex inside that
	// edge, which splits pCrossed, or an end of the edge (NULL when the
	// crossing cannot be computed).
	Point2* splitCrossedConstraint(Triangle2* pT, int i, ConstraintSegment2* pCrossed, Point2* p, Point2* q);
	// Where the crossing of p-q with the constraint edge i of pT rounds out
	// of that edge's two triangles: the vertex to split p-q at, or NULL
	// when an end of p-q split the crossed constraint.
	Point2* splitBesideEdge(Triangle2* pT, int i, const Point2& crossing, ConstraintSegment2* pCrossed, Point2* p, Point2* q);
	// Splits the constraint edge opposite corner i of pT (pSeg, no hull
	// edge) at a new vertex at s, then flips around it as Delaunay as the
	// constraints allow. NULL, with nothing changed, when s does not lie
	// strictly inside the edge's two triangles (Dt2_conform.cpp).
	Point2* splitConstraintEdge(Triangle2* pT, int i, const Point2& s, ConstraintSegment2* pSeg);
	// ---- the cavity of a forced segment (Dt2_cavity.cpp)
	// Replaces the crossed triangles of the walk just done (cavity scratch)
	// by the two filled sides of the new edge, then legalises.
	void replaceCavity();
	// Fills one side (vChain, used up) into vNewT: at once by
	// fillCavityDelaunay where bDelaunayAround allows it, else by
	// fillCavity. True when the side's new triangles need no flips.
	bool fillCavitySide(CavityEdgeList& vChain, bool bDelaunayAround, CavityTriangleList& vNewT);
	// Triangulates one side (vChain, used up) into vNewT by ear cutting.
	void fillCavity(CavityEdgeList& vChain, CavityTriangleList& vNewT);
	// Triangulates a short side (vChain, used up) into vNewT with its
	// constrained Delaunay triangles at once, so that they need no flips;
	// only while the mesh around the cavity is constrained Delaunay. A side
	// with an edge inside the cavity keeps that edge, which the flips must
	// still check. False, with nothing changed, for a long side, a tie or a
	// degenerate position: fillCavity and the flips decide there.
	bool fillCavityDelaunay(CavityEdgeList& vChain, CavityTriangleList& vNewT);
	void linkCavityEdge(Triangle2* pT, int idx, const CavityEdge& rec);
	// Some edge of the side has a crossed triangle beyond: it lies inside
	// the cavity, around a vertex that the crossed triangles enclose.
	static bool hasEdgeInsideCavity(const CavityEdgeList& vChain);
	// The triangle of two consecutive chain edges, linked across both.
	// Returns the chain edge that replaces the two: the triangle's third
	// edge, with the triangle outside it.
	CavityEdge makeEar(const CavityEdge& first, const CavityEdge& second, CavityTriangleList& vNewT);
	// makeEar of edges k and k + 1, which the new triangle's third edge
	// replaces in the chain.
	void cutEar(CavityEdgeList& vChain, size_t k, CavityTriangleList& vNewT);
	// No candidate vertex other than the three corners lies in the closed
	// triangle (pA, pB, pD); the candidates are sorted by x (bAlongX) or y.
	bool isEmptyEar(const std::pmr::vector<Point2*>& vCandidates, bool bAlongX, Point2* pA, Point2* pB, Point2* pD) const;
	// ---- flips after constraint insertion (Dt2_legalize.cpp)
	// Flips around the triangles of vT until they are as Delaunay as the
	// constraints allow. The scratch list overload uses vT up.
	void legalizeConstraintEdges(const std::vector<Triangle2*>& vT);
	void legalizeConstraintEdges(CavityTriangleList& vT);
	// legalizeConstraintEdges of a filled cavity's new triangles
	// (cavity.vNew), without the tests whose answer is known (see there);
	// bDelaunayAround: every edge that is no constraint was Delaunay.
	void legalizeCavity(bool bDelaunayAround);
	// The flips of legalizeConstraintEdges; an edge for which
	// isKnownLegal(pT, i, pN) holds (pT's edge i, pN across it) is not
	// tested.
	template<class IsKnownLegal>
	void legalizeEdgesIf(CavityTriangleList& vT, IsKnownLegal isKnownLegal);

	// ---- zones (Dt2_zones.cpp)
	// Zones are owned here until deleteZone or the destruction.
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc);
	Zone2* createZone(std::vector<ConstraintGraph2*> vGraphs, ZoneLocation zoneLoc, const Point2& seed);
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, const Point2& seed);
	// A seeded zone that covers exactly the given triangles.
	Zone2* createZone(std::vector<Triangle2*>& vTriangles);
	Zone2* createBoundedZone(std::vector<TriangleEdge>& vEdges, ConstraintInsertionStrategy cis);
	Zone2* createInsideZone(std::vector<ConstraintGraph2*>& vGraphs);
	void deleteZone(Zone2* pZone);
	size_t numberOfZones() const { return sZones.size(); }
	// Appends the triangles reached from pSeed without crossing an alive
	// constraint segment of the graphs, in address order.
	void growZoneArea(std::vector<ConstraintGraph2*>& vGraphs, Point2* pSeed, std::vector<Triangle2*>& vOut);

	// ---- refinement (Dt2_refine.cpp, Dt2_zoneQuality.cpp)
	void refine(Zone2* pZone, double minAngleDegree, double minEdgeLength, double maxEdgeLength, bool bConstraintSplitting);
	void refineAdvanced(MeshGenParams* pParams);
	void refineMain(MeshGenParams* pParams);
	// Queues those of the triangles that need refinement.
	void collectRefineCandidates(RefineWork& work, const std::vector<Triangle2*>& vTriangles, MeshGenParams* pParams);
	bool needsRefinement(RefineWork& work, RefineCandidate& c, MeshGenParams* pParams);
	// Refines the queued triangles, largest circumradius first, and queues
	// the triangles each step changes.
	void refineTriangles(RefineWork& work, MeshGenParams* pParams);
	bool refineCandidate(RefineWork& work, const RefineCandidate& c);
	void removeNearbySteinerPoints(Point2* pVtx, double sqRadius);
	void collectSteinerPointsNear(Point2* pVtx, double sqRadius, std::vector<Point2*>& vOut);
	void floodSteinerPointsNear(Point2* pVtx, double sqRadius, std::vector<Point2*>& vOut);
	void markConstraintVertices(const std::vector<Point2*>& vCandidates, std::vector<bool>& vKeep);
	// removeNearbySteinerPoints within a refinement: the vertices to keep
	// are found around each one and among the few segments off the mesh.
	void removeSteinerPointsNear(RefineWork& work, Point2* pVtx, double sqRadius);
	bool wasSplitAt(ConstraintSegment2* pSeg, Point2* pVtx) const;
	void legalizeAround(Point2* pVtx);
	bool checkZoneQuality(Zone2* pZone, double minAngleDegree, const std::string& name, const AcceptExperimentalFeature& tag);
	size_t numberOfSteinerVertices() const { return sSteinerVertices.size(); }
	// Vertex records taken so far: grows with every vertex insertion.
	size_t numberOfVertexRecords() const { return vtxPool.numRecords(); }
	int drawWalkRandom() { return walkRandom.next(); }

	// ---- output (Dt2_export.cpp)
	// Every mesh edge once; constraint edges in red on request.
	bool show(const std::string& filename, bool bWithConstraints);
	void show(Visualizer2* pVisualizer, bool bWithConstraints);
	// All triangles, or the zone's (pZone non-NULL); false when nothing
	// was written (an existing file is then left as it was).
	bool writeObj(std::string filename, Zone2* pZone);
	// The page, the viewer scripts and "3d.obj" in directory.
	bool writeWebScene(const char* directory, Zone2* pZone);

	// ---- cutting (Dt2_cut.cpp)
	void CUTT_cutTriangles(std::vector<Segment2>& vSegments, bool bCutMode_);
	void CUTT_intersectSegment(CutSegmentRecord& rec, CutEdgeMap& mEdges);
	void CUTT_crossEachOtherBeyondHull(std::vector<CutSegmentRecord>& vRecords, CutPointUseMap& mUse);
	void CUTT_constrainEdgesAround(std::vector<Point2>& vPoints);
	void CUTT_getOrInsertVertex(const Point2& p, const CutPointUse& use, CutVertexMap& mVertexOf);
	void CUTT_insertConstraintSegments(Point2* vStart, Point2* vEnd, std::vector<Point2*>& vInner);
	// A cut's vertex: single insertion that keeps constraint edges outside
	// cut mode.
	Point2* insertForCut(const Point2& p);
	bool isCutMode() const { return bCutMode; }

	// ---- import (Dt2_import.cpp; checked and planned in Dt2_importPlan.cpp)
	Zone2* CAT_importTriangles(std::vector<Point2>& vPoints, bool bReorient, bool bKeepFrame);
	bool createArbitraryTriangles(std::vector<Point2>& vPoints);
	// Refuses (with a message) degenerate triples, clockwise ones unless
	// bReorient, triangles that do not form one mesh, and with bKeepFrame
	// points too near the largest doubles for a frame around them. Sets the
	// plan's triples, frame and border edges.
	bool CAT_checkTriangles(const std::vector<Point2>& vPoints, bool bReorient, bool bKeepFrame, ImportPlan& plan);
	// The filling out to the hull or to the frame of a checked plan, planned
	// on coordinates in a temporary triangulation of the border edges (the
	// plan's vFill). False (with the report) where it would not tile the
	// rest exactly.
	bool CAT_planFilling(ImportPlan& plan);
	void CAT_drawOverlap(const std::vector<Point2>& vCcw, const ImportOverlap& overlap);
	void CAT_insertVertices(std::vector<Point2>& vPoints, ImportVertexMap& mVertexOf);
	bool CAT_reorient(std::vector<Point2>& vPoints);
	void CAT_createTriangles(std::vector<Point2>& vPoints, ImportVertexMap& mVertexOf, OpenEdgeMap& mOpenEdges, std::vector<Triangle2*>& vCreated);
	void CAT_addFrameVertices(const std::vector<Point2>& vFrame, ImportVertexMap& mVertexOf);
	void CAT_createOuterTriangles(const std::vector<Point2>& vFill, OpenEdgeMap& mOpenEdges, ImportVertexMap& mVertexOf);

	// ---- location
	// Codes: -1 inside (or on an interior edge), 0..2 beyond or on that hull
	// edge of the final triangle, 4 on a corner.
	int locateWalk(const Point2* pQuery, Triangle2*& pT);
	int locateAtHullEdge(const Point2* pQuery, Triangle2*& pT, int edge);
	Triangle2* locate(const Point2& p);

	// ---- queries
	bool is2D() const { return *pbFullDimensional; }
	void getTrianglePointers(std::vector<Triangle2*>& vOut) const;
	size_t numberOfTriangles() const;
	void getVertexPointers(std::vector<Point2*>& vOut) const;
	size_t numberOfPoints() const;
	Bbox2 computeBoundingBox() const;
	Triangle2* getOneValidTriangle() const;
	Point2* getVertexAt(const Point2& p) const;
	// For a run of nearby queries (see VertexVault::getVertexNear).
	Point2* getVertexNear(const Point2& p, size_t& finger) const;
	void getIncidentTriangles(Point2* pVtx, std::vector<Triangle2*>& vOut) const;
	Triangle2* getAdjacentTriangle(Point2* p0, Point2* p1) const;
	void getHullEdges(std::vector<TriangleEdge>& vOut) const;
	// One edge of the hull (false when there are no triangles).
	bool findHullEdge(TriangleEdge& edge) const;
	// Handle checks of the public calls: pure address comparisons, so a
	// handle of another triangulation is recognised without being read.
	// A vertex record of this triangulation (live or not).
	bool ownsVertex(const Point2* pVtx) const { return vtxPool.owns(pVtx); }
	// A triangle record of this triangulation (in the mesh or released).
	bool ownsTriangle(const Triangle2* pT) const { return triPool.owns(pT); }
	// Every triangle is a record of this triangulation that is part of the
	// mesh now (not a released one).
	bool ownsLiveTriangles(const std::vector<Triangle2*>& vT) const;
	std::string getName() const { return name; }
	void setName(const std::string& name_) { name = name_; }
	ConstraintSegment2* getConstraintSegment(Point2* p0, Point2* p1) const;
	bool isConstraint(Point2* p0, Point2* p1) const;
	bool isConstraint(Triangle2* pT, int ith) const;
	void subscribe(MsgType msgType, MsgBase* pSubscriber);
	void unsubscribe(MsgType msgType, MsgBase* pSubscriber);
	Publisher* getPublisher() { return &publisher; }
	ConstraintMgr* getConstraintMgr() { return pConstraintMgr; }
	GeomTest* getGeomTest() { return &geomPredicates; }
	VertexVault& getVertexVault() { return vertexVault; }
	void enableMultithreading() { bMultithreading = true; }
	void internal(int a, int b, const std::string& text);

	// The Hilbert key of a point under the current curve (0 before the
	// curve is set up).
	uint32_t keyOf(const Point2& p) const
	{
		return hilbertCurve.getBitLength() == 0 ? 0u : hilbertCurve.key(p.x(), p.y());
	}

	// Lowers the move count after which the walk starts at random edges
	// (checks of that path only).
	void setWalkRandomLimit(unsigned limit) { walkRandomLimit = limit; }

private:
	friend class VertexVault;
	// Deletes every zone (Dt2_zones.cpp); called by the destructor.
	void destroyZones();
	Dt2(const Dt2&) = delete;
	Dt2& operator=(const Dt2&) = delete;

	void growBbox();
	// Inserts the store entries from firstNewIdx on, or builds the first
	// triangle from all entries while the triangulation is not 2D.
	void triangulateNewEntries(size_t firstNewIdx);
	Triangle2* insertRecursive(size_t first, size_t last, Triangle2* pStartT);
	bool createFirstTriangle(size_t numPreExistingVtx);
	Triangle2* insertPoint(Point2* pVtx, Triangle2* pStartT);
	// The triangle a walk from pT finds, when it holds pQuery strictly
	// inside; else NULL.
	Triangle2* findStrictlyContaining(const Point2* pQuery, Triangle2* pT);
	// insertPoint for a store entry: equal points of a batch share one
	// record, which only the first of their entries inserts.
	Triangle2* insertEntry(Point2* pVtx, Triangle2* pStartT);
	Triangle2* triangulateCoplanarOrDuplicate(Point2* pVtx, Triangle2* pT, int code);
	Triangle2* insertOnHullOrEdge(Point2* pVtx, Triangle2* pT, int edge);
	void getVisibleHullEdgesBackward(std::vector<TriangleEdge>& vEdges, Triangle2* pT, int edge, Point2* pVtx);
	void getVisibleHullEdgesForward(std::vector<TriangleEdge>& vEdges, Triangle2* pT, int edge, Point2* pVtx);
	// Splits pT at pVtx into three triangles with pVtx at corner 0 (pT is
	// one of them) and lists in vFlipStack those whose edge 0 has a
	// neighbour.
	void splitTriangle(Point2* pVtx, Triangle2* pT);
	// One hull-edge step; returns a code, or -2 when a new walk must start
	// from pT.
	int hullEdgeStep(const Point2* pQuery, Triangle2*& pT, int edge);
	void insertFinite(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles);
	void insertFinite(int numPoints, double* xy, Point2** pHandles);
	// Lawson passes on edge 0 of the listed triangles (vFlipStack), all of
	// which have pVtx at corner 0. bQueueInCutMode: flipped pairs are queued
	// in cut mode as well.
	void flipPasses(Point2* pVtx, bool bQueueInCutMode);
	// The Lawson passes themselves: an edge for which isFixed(corner 1,
	// corner 2) holds is tested only when pVtx lies on it, and when it is
	// flipped, onFixedFlipped(corner 1, corner 2) is called; bQueue: flipped
	// pairs are listed for the next pass.
	template<class IsFixed, class OnFixedFlipped>
	void flipPassesIf(Point2* pVtx, bool bQueue, IsFixed isFixed, OnFixedFlipped onFixedFlipped);
	// Lawson passes over the edges between the listed triangles until a
	// pass flips nothing (vertex removal).
	void legalizeTriangles(std::vector<Triangle2*>& vWork);

	HC2 hilbertCurve;
	VertexVault vertexVault;
	bool* pbFullDimensional;
	GeomTest geomPredicates;
	Bbox2 bbox;
	std::set<Zone2*> sZones;
	// Constraint graphs that existed at the last applyConstraintsAndZones.
	size_t numGraphsApplied = 0;
	SimplePool<Triangle2> triPool;
	SimplePool<Point2> vtxPool;
	std::vector<Triangle2*> vFreeTriangles;
	// Every triangle record ever taken from triPool, in the order taken. The
	// pool hands records out consecutively, so the list is kept as runs of
	// consecutive records (first record, count): a few entries instead of a
	// pointer per triangle.
	std::vector<std::pair<Triangle2*, size_t>> vAllTriangles;
	size_t numTakenTriangles;
	std::vector<Triangle2*> vFlipStack;
	std::vector<Triangle2*> vFlipStackNext;
	bool bMultithreading;
	std::set<Point2*> sSteinerVertices;
	// Triangles of the running refinement that doubles cannot measure,
	// reported once at its end.
	std::set<Triangle2*> sBeyondRangeTriangles;
	std::string name;
	ConstraintMgr* pConstraintMgr;
	bool bCutMode;
	// Set while an insertKeepingConstraints call runs on a mesh that has
	// constraint segments.
	bool bKeepConstraintEdges = false;
	// Edges that are no constraints may be left non-Delaunay: imported
	// triangles, or cutting, which keeps the edges around a cut. Until then
	// every such edge is, and forced insertion relies on it.
	bool bNonDelaunayEdgesPossible;
	Publisher publisher;
	unsigned walkRandomLimit;
	WalkRandom walkRandom; // start edges of long walks, this object's own
	std::vector<TriangleEdge> vVisibleEdges; // scratch of insertOnHullOrEdge
	// Scratch of vertex removal (umbrella, next legalisation pass), kept so
	// that a removal allocates nothing.
	std::vector<Triangle2*> vRemovalUmbrella;
	std::vector<Triangle2*> vRemovalNext;
	// Scratch of forced constraint insertion (the two sides of a cavity, its
	// old and new triangles, ear candidates, legalisation passes), kept so
	// that inserting a segment allocates nothing. The buffers share one
	// block, taken at the first use: a short segment's whole insertion
	// costs less than allocating each of them. Memory a buffer leaves when
	// it grows stays in the block until the triangulation goes; growth
	// doubles, so that is at most as much again as the buffers hold.
	struct CavityScratch
	{
		CavityScratch():
			arena(BLOCK_BYTES, std::pmr::new_delete_resource()),
			vLeft(&arena), vRight(&arena), vInner(&arena),
			vRemoved(&arena), vNew(&arena), vNext(&arena), vCandidates(&arena), vTurnsLeft(&arena) {}
		// Room for a typical cavity at the first use. vInner stays empty in
		// most cavities.
		void reserveOnce()
		{
			if(vRemoved.capacity() != 0) return;
			vLeft.reserve(TYPICAL);
			vRight.reserve(TYPICAL);
			vInner.reserve(TYPICAL / 4);
			vRemoved.reserve(TYPICAL);
			vNew.reserve(TYPICAL);
			vNext.reserve(TYPICAL);
			vCandidates.reserve(TYPICAL);
			vTurnsLeft.reserve(TYPICAL);
		}
		static constexpr size_t TYPICAL = 32;
		static constexpr size_t BLOCK_BYTES = (2 * TYPICAL + TYPICAL / 4) * sizeof(CavityEdge) + 4 * TYPICAL * sizeof(void*) + TYPICAL + 64;
		std::pmr::monotonic_buffer_resource arena;
		CavityEdgeList vLeft, vRight, vInner;
		CavityTriangleList vRemoved, vNew, vNext;
		std::pmr::vector<Point2*> vCandidates;
		std::pmr::vector<unsigned char> vTurnsLeft;
		// The pieces of a segment split on its way, waiting for insertion.
		std::vector<ConstraintSegment2*> vPieceStack;
		// The last treatConstraintZone left its segment a mesh edge.
		bool bEdgeMade = false;
	};
	CavityScratch cavity;
};

} // namespace ORVEL_TRIVANE2D
