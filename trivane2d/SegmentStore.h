// Storage of a triangulation's constraint segments, alive or dead, until the
// manager goes (a vertex pair that carries a dead segment can get a new
// one). Segments live in blocks: one allocation for many segments, no
// per-segment allocation overhead, and two segments made one after the
// other lie next to each other unless a block ends between them. Each
// segment also has a 32-bit handle, half a pointer, for the alive table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "ConstraintSegment2.h"
#include "Diagnostics.h"

namespace ORVEL_TRIVANE2D {

class SegmentStore
{
public:
	// A handle is block << 8 | place in the block; no block holds more than
	// 256 segments.
	typedef uint32_t Handle;
	// Never the handle of a segment, nor is NO_HANDLE - 1: the largest
	// block number is not used.
	static constexpr Handle NO_HANDLE = UINT32_MAX;

	// Block 0 enters vBlockStart with the first segment: a triangulation
	// without constraints allocates nothing here.
	SegmentStore(): numInLastBlock(0) {}
	~SegmentStore()
	{
		forEachMade([](ConstraintSegment2* pSeg) { pSeg->~ConstraintSegment2(); });
	}
	SegmentStore(const SegmentStore&) = delete;
	SegmentStore& operator=(const SegmentStore&) = delete;

	ConstraintSegment2* make(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
	{
		if(vBlockStart.empty())
		{
			vBlockStart.push_back(reinterpret_cast<ConstraintSegment2*>(aFirstBlock));
		}
		else if(numInLastBlock == blockCapacity(vBlockStart.size() - 1))
		{
			// Room for the block lists of a few thousand segments at once.
			if(vOwnedBlocks.empty())
			{
				vBlockStart.reserve(16);
				vOwnedBlocks.reserve(16);
				vByAddress.reserve(16);
			}
			// 2^24 - 1 blocks are four billion segments, far beyond any
			// memory; the check keeps the last block number free all the
			// same.
			TRIVANE_ASSERT(vBlockStart.size() < (size_t(1) << 24) - 1);
			const size_t cap(blockCapacity(vBlockStart.size()));
			vOwnedBlocks.emplace_back(new unsigned char[cap * sizeof(ConstraintSegment2)]);
			ConstraintSegment2* pBlock(reinterpret_cast<ConstraintSegment2*>(vOwnedBlocks.back().get()));
			const BlockAt entry = {reinterpret_cast<uintptr_t>(pBlock), Handle(vBlockStart.size())};
			vByAddress.insert(std::upper_bound(vByAddress.begin(), vByAddress.end(), entry), entry);
			vBlockStart.push_back(pBlock);
			numInLastBlock = 0;
		}
		void* pMem(vBlockStart.back() + numInLastBlock);
		++numInLastBlock;
		return new(pMem) ConstraintSegment2(pLow, pHigh, cis);
	}

	ConstraintSegment2* at(Handle h) const { return at(blockStarts(), h); }
	// For a loop over many handles in which no segment is made: the block
	// starts read once.
	ConstraintSegment2* const* blockStarts() const { return vBlockStart.data(); }
	static ConstraintSegment2* at(ConstraintSegment2* const* pStarts, Handle h) { return pStarts[h >> 8] + (h & 255u); }

	// The handle of a segment made here, else NO_HANDLE.
	Handle handleOf(const ConstraintSegment2* pSeg) const
	{
		if(vBlockStart.empty()) return NO_HANDLE;
		// Mostly a segment just made: the last block first.
		const uintptr_t a(reinterpret_cast<uintptr_t>(pSeg));
		const size_t last(vBlockStart.size() - 1);
		const uintptr_t d(a - reinterpret_cast<uintptr_t>(vBlockStart[last]));
		if(d < numInLastBlock * sizeof(ConstraintSegment2) && d % sizeof(ConstraintSegment2) == 0)
		{
			return Handle(last << 8) | Handle(d / sizeof(ConstraintSegment2));
		}
		size_t b(0);
		if(!inBlock(a, b))
		{
			const BlockAt key = {a, NO_HANDLE};
			std::vector<BlockAt>::const_iterator it(std::upper_bound(vByAddress.begin(), vByAddress.end(), key));
			if(it == vByAddress.begin()) return NO_HANDLE;
			b = (--it)->block;
			if(!inBlock(a, b)) return NO_HANDLE;
		}
		return Handle(b << 8) | Handle((a - reinterpret_cast<uintptr_t>(vBlockStart[b])) / sizeof(ConstraintSegment2));
	}
	// The handle of the segment made last (there must be one).
	Handle newestHandle() const { return Handle((vBlockStart.size() - 1) << 8) | Handle(numInLastBlock - 1); }

	// How many segments were made here; each one's serial number is the
	// count made before it.
	size_t numMade() const { return vBlockStart.empty() ? 0 : firstSerialOf(vBlockStart.size() - 1) + numInLastBlock; }
	// The segment of a serial number below numMade().
	ConstraintSegment2* atSerial(size_t serial) const
	{
		size_t b(0);
		if(serial >= firstSerialOf(4)) b = 4 + (serial - firstSerialOf(4)) / SEGMENTS_PER_BLOCK;
		else
		{
			while(serial >= firstSerialOf(b + 1)) ++b;
		}
		return vBlockStart[b] + (serial - firstSerialOf(b));
	}

	// Every segment made here, alive or dead, in the order made: block by
	// block, so a walk reads memory in runs. f must make no segment.
	template<class F>
	void forEachMade(F f) const
	{
		for(size_t b = 0; b < vBlockStart.size(); ++b)
		{
			ConstraintSegment2* pBlock(vBlockStart[b]);
			const size_t n(b + 1 < vBlockStart.size() ? blockCapacity(b) : numInLastBlock);
			for(size_t i = 0; i < n; ++i) f(pBlock + i);
		}
	}

private:
	// Small first blocks keep a few constraints cheap, and the first one
	// is part of the store (no allocation at all for a small edit).
	static constexpr size_t SEGMENTS_IN_FIRST_BLOCK = 16;
	static constexpr size_t SEGMENTS_PER_BLOCK = 256;
	static size_t blockCapacity(size_t b) { return b < 4 ? SEGMENTS_IN_FIRST_BLOCK << b : SEGMENTS_PER_BLOCK; }
	// The serial number of the first segment of block b.
	static size_t firstSerialOf(size_t b) { return b < 4 ? SEGMENTS_IN_FIRST_BLOCK * ((size_t(1) << b) - 1) : SEGMENTS_IN_FIRST_BLOCK * 15 + (b - 4) * SEGMENTS_PER_BLOCK; }
	bool inBlock(uintptr_t a, size_t b) const
	{
		const uintptr_t start(reinterpret_cast<uintptr_t>(vBlockStart[b]));
		const size_t n(b + 1 < vBlockStart.size() ? blockCapacity(b) : numInLastBlock);
		return a >= start && a < start + n * sizeof(ConstraintSegment2) && (a - start) % sizeof(ConstraintSegment2) == 0;
	}
	struct BlockAt
	{
		uintptr_t address;
		Handle block;
		bool operator<(const BlockAt& o) const { return address < o.address; }
	};

	alignas(ConstraintSegment2) unsigned char aFirstBlock[SEGMENTS_IN_FIRST_BLOCK * sizeof(ConstraintSegment2)];
	// Where each block starts, block 0 being aFirstBlock.
	std::vector<ConstraintSegment2*> vBlockStart;
	std::vector<std::unique_ptr<unsigned char[]> > vOwnedBlocks; // blocks 1, 2, ...
	// Blocks 1, 2, ... by address, for handleOf.
	std::vector<BlockAt> vByAddress;
	size_t numInLastBlock;
};

} // namespace ORVEL_TRIVANE2D
