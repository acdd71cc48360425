// The alive constraint segments of a triangulation by their vertex pair:
// an open-addressing table of segment pointers (8 bytes a slot, at most 70%
// full) and a bit per hashed vertex that tells most vertices without any
// constraint apart before the table is probed. The mesh code asks for
// every edge it walks over or flips whether it is a constraint, and nearly
// all answers are no.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ConstraintSegment2.h"

namespace ORVEL_TRIVANE2D {

class AliveSegmentSet
{
public:
	AliveSegmentSet(): pSlots(aInlineSlots), numSlots(0), pBits(aInlineBits), numBitWords(0), num(0), numErased(0) {}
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
			ConstraintSegment2* pSlot(pSlots[i]);
			if(pSlot == NULL) return NULL;
			if(pSlot != erasedMark() && pSlot->getSrc() == pLow && pSlot->getTrg() == pHigh) return pSlot;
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
				place(free, pSeg);
				return pSeg;
			}
		}
		ConstraintSegment2* pSeg(make());
		insert(pSeg);
		return pSeg;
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
			ConstraintSegment2* pSlot(pSlots[i]);
			if(pSlot == NULL) return;
			if(pSlot == pSeg)
			{
				pSlots[i] = erasedMark();
				--num;
				++numErased;
				return;
			}
		}
	}

	template<class F>
	void forEach(F f) const
	{
		for(size_t i = 0; i < numSlots; ++i)
		{
			ConstraintSegment2* pSlot(pSlots[i]);
			if(pSlot != NULL && pSlot != erasedMark()) f(pSlot);
		}
	}

private:
	static ConstraintSegment2* erasedMark() { return reinterpret_cast<ConstraintSegment2*>(uintptr_t(1)); }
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
			ConstraintSegment2* pSlot(pSlots[i]);
			if(pSlot == NULL)
			{
				if(free == numSlots) free = i;
				return NULL;
			}
			if(pSlot == erasedMark())
			{
				if(free == numSlots) free = i;
				continue;
			}
			if(pSlot->getSrc() == pLow && pSlot->getTrg() == pHigh) return pSlot;
		}
	}
	void place(size_t slot, ConstraintSegment2* pSeg)
	{
		if(pSlots[slot] == erasedMark()) --numErased;
		pSlots[slot] = pSeg;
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
		std::vector<ConstraintSegment2*> vOld(pSlots, pSlots + numSlots);
		if(cap <= INLINE_SLOTS)
		{
			pSlots = aInlineSlots;
			pBits = aInlineBits;
		}
		else
		{
			vHeapSlots.assign(cap, NULL);
			vHeapBits.assign(cap / 8, 0);
			pSlots = vHeapSlots.data();
			pBits = vHeapBits.data();
		}
		numSlots = cap;
		// Eight bits per slot: about a tenth of the vertices without a
		// constraint pass the bit test.
		numBitWords = cap / 8;
		std::fill(pSlots, pSlots + numSlots, static_cast<ConstraintSegment2*>(NULL));
		std::fill(pBits, pBits + numBitWords, uint64_t(0));
		num = numErased = 0;
		for(ConstraintSegment2* pSlot: vOld)
		{
			if(pSlot != NULL && pSlot != erasedMark()) insert(pSlot);
		}
	}

	static const size_t INLINE_SLOTS = 64;
	ConstraintSegment2* aInlineSlots[INLINE_SLOTS];
	uint64_t aInlineBits[INLINE_SLOTS / 8];
	std::vector<ConstraintSegment2*> vHeapSlots;
	std::vector<uint64_t> vHeapBits;
	ConstraintSegment2** pSlots;
	size_t numSlots;
	uint64_t* pBits;
	size_t numBitWords;
	size_t num, numErased;
};

} // namespace ORVEL_TRIVANE2D
