// The alive constraint segments of a triangulation by their vertex pair:
// an open-addressing table of segment handles (4 bytes a slot, half a
// pointer, at most 70% full) and a bit per hashed vertex that tells most vertices without any
// constraint apart before the table is probed. The mesh code asks for
// every edge it walks over or flips whether it is a constraint, and nearly
// all answers are no.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ConstraintSegment2.h"
#include "SegmentStore.h"

namespace ORVEL_TRIVANE2D {

class AliveSegmentSet
{
public:
	// The segments come from store, which outlives the set.
	explicit AliveSegmentSet(const SegmentStore& store_): store(store_), pSlots(aInlineSlots), numSlots(0), pBits(aInlineBits), numBitWords(0), num(0), numErased(0) {}
	// The table may lie inside the object.
	AliveSegmentSet(const AliveSegmentSet&) = delete;
	AliveSegmentSet& operator=(const AliveSegmentSet&) = delete;

	size_t size() const { return num; }
	bool empty() const { return num == 0; }

	// Room for n segments in all without a rehash.
	void reserve(size_t n)
	{
		if(10 * (n + numErased + 1) > 7 * numSlots) rehash(n);
	}

	// False only for a vertex that ends no segment of the table.
	bool mayHaveVertex(const Point2* p) const { return num != 0 && hasVertexBit(p); }

	// The segment on the vertex pair (pLow, pHigh), pLow the end that comes
	// first by coordinates (vertexLess).
	ConstraintSegment2* find(const Point2* pLow, const Point2* pHigh) const
	{
		if(num == 0 || !hasVertexBit(pLow) || !hasVertexBit(pHigh)) return NULL;
		const size_t mask(numSlots - 1);
		for(size_t i = pairHash(pLow, pHigh) & mask;; i = (i + 1) & mask)
		{
			const Slot slot(pSlots[i]);
			if(slot == EMPTY) return NULL;
			if(slot == ERASED) continue;
			ConstraintSegment2* pSeg(segmentIn(slot));
			if(pSeg->getSrc() == pLow && pSeg->getTrg() == pHigh) return pSeg;
		}
	}

	// The segment on the vertex pair (pLow, pHigh), else the one that
	// make() returns, added: one probe where a find and an insert take two.
	template<class Make>
	ConstraintSegment2* findOrInsert(Point2* pLow, Point2* pHigh, Make make)
	{
		if(numSlots != 0)
		{
			size_t free(0);
			ConstraintSegment2* pFound(probe(pLow, pHigh, free));
			if(pFound != NULL) return pFound;
			// The table grows at the same count as through insert, so that
			// its layout does not depend on which of the two filled it.
			if(hasRoomForOneMore())
			{
				ConstraintSegment2* pSeg(make());
				// make() mostly makes a segment in the store: no search for
				// its handle then.
				const SegmentStore::Handle h(store.newestHandle());
				if(store.at(h) == pSeg) putSlot(free, h, pSeg);
				else place(free, pSeg);
				return pSeg;
			}
		}
		ConstraintSegment2* pSeg(make());
		insert(pSeg);
		return pSeg;
	}

	// The memory that a findOrInsert of the pair a-b (in either order)
	// reads first, for the caller to prefetch: a run of new pairs lands on
	// random slots, and waiting for each in turn costs most of the run.
	// (A prefetch inside a member function that returns nothing is
	// dropped by the compiler as a call without effect.)
	const void* slotAddress(const Point2* a, const Point2* b) const { return pSlots + (pairHash(a, b) & (numSlots - 1)); }
	const void* vertexBitAddress(const Point2* p) const { return pBits + (vertexBit(p) >> 6); }
	// Whether the table outgrows the cache that keeps a small one close:
	// only then is a prefetch worth its cost.
	bool exceedsCache() const { return numSlots * sizeof(Slot) > 256 * 1024; }
	// The segment in the first slot that a findOrInsert of (pLow, pHigh)
	// probes, NULL when that slot holds none: the next read after the slot.
	const void* firstProbedSegment(const Point2* pLow, const Point2* pHigh) const
	{
		const Slot slot(pSlots[pairHash(pLow, pHigh) & (numSlots - 1)]);
		return slot == EMPTY || slot == ERASED ? NULL : segmentIn(slot);
	}

	// Adds pSeg unless a segment on its vertex pair is there already.
	void insert(ConstraintSegment2* pSeg)
	{
		if(!hasRoomForOneMore()) rehash(num);
		size_t free(0);
		if(probe(pSeg->getSrc(), pSeg->getTrg(), free) == NULL) place(free, pSeg);
	}

	// Removes pSeg itself; another segment on its pair stays.
	void erase(const ConstraintSegment2* pSeg)
	{
		if(num == 0) return;
		const size_t mask(numSlots - 1);
		for(size_t i = pairHash(pSeg->getSrc(), pSeg->getTrg()) & mask;; i = (i + 1) & mask)
		{
			const Slot slot(pSlots[i]);
			if(slot == EMPTY) return;
			if(slot != ERASED && segmentIn(slot) == pSeg)
			{
				pSlots[i] = ERASED;
				--num;
				++numErased;
				return;
			}
		}
	}

	// f must make no segment.
	template<class F>
	void forEach(F f) const
	{
		// Read once: f may write anywhere as far as the compiler knows.
		ConstraintSegment2* const* pStarts(store.blockStarts());
		const Slot* pSlotsNow(pSlots);
		const size_t n(numSlots);
		for(size_t i = 0; i < n; ++i)
		{
			const Slot slot(pSlotsNow[i]);
			if(slot != EMPTY && slot != ERASED) f(SegmentStore::at(pStarts, slot));
		}
	}

private:
	// A slot holds the segment's handle, or one of two values that no
	// handle takes.
	typedef SegmentStore::Handle Slot;
	static constexpr Slot EMPTY = SegmentStore::NO_HANDLE;
	static constexpr Slot ERASED = SegmentStore::NO_HANDLE - 1;
	ConstraintSegment2* segmentIn(Slot slot) const { return store.at(slot); }
	static uint64_t mix(uint64_t h)
	{
		h ^= h >> 31;
		h *= 0x9E3779B97F4A7C15ull;
		return h ^ (h >> 29);
	}
	bool hasRoomForOneMore() const { return 10 * (num + numErased + 1) <= 7 * numSlots; }
	// The segment on the pair, else NULL with 'free' set to the slot for a
	// new one: the first erased slot on the way, else the empty slot that
	// ends the probe. The table must have slots.
	ConstraintSegment2* probe(const Point2* pLow, const Point2* pHigh, size_t& free) const
	{
		const size_t mask(numSlots - 1);
		free = numSlots;
		for(size_t i = pairHash(pLow, pHigh) & mask;; i = (i + 1) & mask)
		{
			const Slot slot(pSlots[i]);
			if(slot == EMPTY)
			{
				if(free == numSlots) free = i;
				return NULL;
			}
			if(slot == ERASED)
			{
				if(free == numSlots) free = i;
				continue;
			}
			ConstraintSegment2* pSeg(segmentIn(slot));
			if(pSeg->getSrc() == pLow && pSeg->getTrg() == pHigh) return pSeg;
		}
	}
	void place(size_t slot, ConstraintSegment2* pSeg)
	{
		const SegmentStore::Handle h(store.handleOf(pSeg));
		TRIVANE_ASSERT(h != SegmentStore::NO_HANDLE);
		putSlot(slot, h, pSeg);
	}
	void putSlot(size_t slot, Slot value, const ConstraintSegment2* pSeg)
	{
		if(pSlots[slot] == ERASED) --numErased;
		pSlots[slot] = value;
		++num;
		setVertexBit(pSeg->getSrc());
		setVertexBit(pSeg->getTrg());
	}
	static size_t pairHash(const Point2* a, const Point2* b)
	{
		return size_t(mix(uint64_t(reinterpret_cast<uintptr_t>(a)) * 0xBF58476D1CE4E5B9ull + uint64_t(reinterpret_cast<uintptr_t>(b))));
	}
	size_t vertexBit(const Point2* p) const { return size_t(mix(uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x94D049BB133111EBull)) & (64 * numBitWords - 1); }
	bool hasVertexBit(const Point2* p) const
	{
		const size_t b(vertexBit(p));
		return (pBits[b >> 6] >> (b & 63)) & 1u;
	}
	void setVertexBit(const Point2* p)
	{
		const size_t b(vertexBit(p));
		pBits[b >> 6] |= uint64_t(1) << (b & 63);
	}
	// New table at most half full with n segments; the vertex bits of
	// erased segments go. A small table lives inside the object: a few
	// constraints cost no allocation.
	void rehash(size_t n)
	{
		size_t cap(16);
		while(cap < 2 * (n + 1)) cap *= 2;
		std::vector<Slot> vOld(pSlots, pSlots + numSlots);
		// Eight bits per slot: about a tenth of the vertices without a
		// constraint pass the bit test.
		if(cap <= INLINE_SLOTS)
		{
			pSlots = aInlineSlots;
			pBits = aInlineBits;
			std::fill(pSlots, pSlots + cap, EMPTY);
			std::fill(pBits, pBits + cap / 8, uint64_t(0));
		}
		else
		{
			vHeapSlots.assign(cap, EMPTY);
			vHeapBits.assign(cap / 8, 0);
			pSlots = vHeapSlots.data();
			pBits = vHeapBits.data();
		}
		numSlots = cap;
		numBitWords = cap / 8;
		num = numErased = 0;
		// The same order and probes as inserting the segments anew, without
		// looking their handles up again.
		for(Slot slot: vOld)
		{
			if(slot == EMPTY || slot == ERASED) continue;
			const ConstraintSegment2* pSeg(segmentIn(slot));
			size_t free(0);
			if(probe(pSeg->getSrc(), pSeg->getTrg(), free) == NULL) putSlot(free, slot, pSeg);
		}
	}

	static const size_t INLINE_SLOTS = 64;
	const SegmentStore& store;
	Slot aInlineSlots[INLINE_SLOTS];
	uint64_t aInlineBits[INLINE_SLOTS / 8];
	std::vector<Slot> vHeapSlots;
	std::vector<uint64_t> vHeapBits;
	Slot* pSlots;
	size_t numSlots;
	uint64_t* pBits;
	size_t numBitWords;
	size_t num, numErased;
};

} // namespace ORVEL_TRIVANE2D
