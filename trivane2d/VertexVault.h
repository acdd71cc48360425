// Register of a triangulation's vertices with their Hilbert keys. Entries
// are kept sorted by key lazily (a sorted prefix plus an appended tail), so
// that a batch can be created in curve order, a start triangle for point
// location can be found by binary search, and duplicates can be resolved.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Bbox2.h"
#include "Point2.h"
#include "SimplePool.h"

namespace ORVEL_TRIVANE2D {

class Dt2;
class Point2;
class Triangle2;

// Store entries are held in place in the store's vector (no record pool, no
// pointer per entry) in 8 bytes: the curve's keys have 30 bits (HC2), their
// field 31, so the flag shares its word, and the vertex is named by its
// number in the triangulation's vertex pool (VertexVault::vertexOf).
struct IdxVtxAct
{
	uint32_t key : 31;
	uint32_t bActive : 1;
	uint32_t vtxIdx;
};
static_assert(sizeof(IdxVtxAct) == 8, "vertex store entries are 8 bytes");

class VertexVault
{
public:
	// Entry index of the lookups that find nothing. The value is kept as it
	// was (INT_MAX, not SIZE_MAX): tests and callers compare with it.
	static const size_t NOT_FOUND = size_t(INT_MAX);
	// Dt2::insertRecursive inserts the entries [first, last) as the middle
	// one, then the lower half, then the upper half, and runs of at most
	// this many in order; the store's insertion rank (VertexVault.cpp)
	// replays that order to make the vertex of equal points from the one
	// insertion reaches first. Both read this one constant: they must agree,
	// or duplicates keep another point's custom index.
	static const size_t INSERTION_RUN = 15;

	explicit VertexVault(Dt2* pDt2);
	~VertexVault();

	void addVertex(uint32_t key, Point2* pVtx);
	// Bulk creation in ascending key order (ties by input position); the new
	// entries are appended behind the existing ones from firstNewIdx on.
	// Input points whose handle is preset to skip (see Dt2::insert) are not
	// passed in here.
	void addVertices(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles, size_t& firstNewIdx);
	void addVertices(int numPoints, const double* xy, Point2** pHandles, size_t& firstNewIdx);

	void removeVertex(Point2* pVtx);
	// Starts fetching what removeVertex(pVtx) reads, so that a removal can
	// overlap it with its other work; stage 0 the position, stage 1 (once
	// stage 0 has arrived) the entry. Always inlined: GCC takes a called
	// function that only prefetches for one without effect and drops the
	// call.
#if defined(__GNUC__)
	__attribute__((always_inline))
#endif
	void prefetchEntryOf(const Point2* pVtx, int stage) const
	{
#if defined(__GNUC__)
		const size_t q(pVtxPool->indexOf(pVtx));
		if(q >= vEntryOfVtx.size()) return;
		if(stage == 0) __builtin_prefetch(&vEntryOfVtx[q]);
		else if(vEntryOfVtx[q] < vIdxVtxAct.size()) __builtin_prefetch(&vIdxVtxAct[vEntryOfVtx[q]]);
#else
		(void)pVtx;
		(void)stage;
#endif
	}
	size_t getIdxOfActiveVtx(Point2* pVtx) const;
	size_t getIdxByCoordinates(const Point2& p) const;
	Point2* getVertexAt(const Point2& p) const;
	// The same, for a run of queries that lie near each other: the search
	// starts at finger, the sorted place of the last query (updated; 0 to
	// start), and widens in powers of two, so that a query near the last
	// reads a few entries where a search of all would miss the cache at
	// nearly every step.
	Point2* getVertexNear(const Point2& p, size_t& finger) const;
	Triangle2* getCloT(uint32_t key) const;
	Triangle2* getOneValidTriangle() const;
	bool getFirstTriangleVertices(Point2*& p0, Point2*& p1, Point2*& p2) const;

	void addDuplicate(Point2* pDup, Point2* pUnique);
	Point2* resolveLastDuplicate(Point2* pDup);
	void cleanDuplicates(std::vector<Point2*>* pHandles);
	bool dupIsClean() const { return mRedundant2UniqueVtx.empty(); }
	bool isPendingDuplicate(Point2* pVtx) const
	{
		return !mRedundant2UniqueVtx.empty() && mRedundant2UniqueVtx.count(pVtx) != 0;
	}

	void compact(bool bLazy);
	void rekeyAll();

	Bbox2 computeBoundingBox() const;
	void getActiveVertices(std::vector<Point2*>& vOut) const;
	size_t numberOfActive() const;

	bool empty() const { return vIdxVtxAct.empty(); }
	size_t size() const { return vIdxVtxAct.size(); }
	// Valid until the store next adds, sorts or compacts entries.
	IdxVtxAct* getEntry(size_t i) const { return const_cast<IdxVtxAct*>(&vIdxVtxAct[i]); }
	Point2* vertexOf(const IdxVtxAct& e) const { return pVtxPool->at(e.vtxIdx); }
	// The vertex of entry i.
	Point2* vertexAt(size_t i) const { return vertexOf(vIdxVtxAct[i]); }
	uint32_t getNumSorted() const { return numSorted; }
	int getNumDeleted() const { return numDeleted; }

	bool bFullDimensional;

private:
	VertexVault(const VertexVault&) = delete;
	VertexVault& operator=(const VertexVault&) = delete;

	IdxVtxAct newEntry(uint32_t key, Point2* pVtx, bool bActive = true) const;
	// Creates the records for the pairs (key, input position), sorted.
	// Points of the batch with equal coordinates share one record, made
	// from the point the insertion reaches first; each keeps its entry (so
	// the insertion order stays that of the whole batch), the first of them
	// active and the others inactive.
	template<class GetXY, class GetIndex>
	void createSorted(const uint64_t* aKeyPos, size_t num, GetXY getXY, GetIndex getIndex,
					  Point2** pHandles, size_t firstNewIdx);
	// Entries (existing ones, then the batch in sorted order) that become the
	// corners of the first triangle when the batch makes it, as batch
	// positions; none when the triangulation is 2D already or stays empty.
	// Sets bStaysEmpty when no triangle can be made. Returns their number.
	template<class GetXY>
	size_t predictFirstCorners(const uint64_t* aKeyPos, size_t num, GetXY getXY, size_t aCorners[3], bool& bStaysEmpty) const;
	size_t lowerBoundSorted(uint32_t key) const;
	// The same place, searched outwards from finger.
	size_t lowerBoundSortedFrom(uint32_t key, size_t finger) const;
	// The active entry of that key that match accepts; NOT_FOUND when none.
	// The second form is given the key's sorted place.
	template<class Match>
	size_t findActiveEntry(uint32_t key, Match match) const { return findActiveEntryFrom(lowerBoundSorted(key), key, match); }
	template<class Match>
	size_t findActiveEntryFrom(size_t lowerBound, uint32_t key, Match match) const;
	void replaceDuplicateHandles(Point2** begin, Point2** end);
	// The entry index of vertex number vtxIdx is entry i (when indexed).
	void noteEntry(uint32_t vtxIdx, size_t i)
	{
		if(vEntryOfVtx.empty()) return;
		if(vtxIdx >= vEntryOfVtx.size()) vEntryOfVtx.resize(size_t(vtxIdx) + 1, UINT32_MAX);
		vEntryOfVtx[vtxIdx] = uint32_t(i);
	}
	void rebuildEntryIndex();

	std::vector<IdxVtxAct> vIdxVtxAct;
	uint32_t numSorted;
	Dt2* pDt2;
	const SimplePool<Point2>* pVtxPool;
	std::map<Point2*, Point2*> mRedundant2UniqueVtx;
	int numDeleted;
	// Position of each vertex's active entry, by vertex number (UINT32_MAX:
	// none known). Empty until the first removal, which would otherwise
	// search for its entry; kept up to date from then on. A hint only: a
	// stale position is noticed and searched past.
	std::vector<uint32_t> vEntryOfVtx;
};

} // namespace ORVEL_TRIVANE2D
