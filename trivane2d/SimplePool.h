// Block pool for records of one type that are made in large numbers and
// released all together: records are handed out in order from blocks
// obtained with malloc, never move, and are freed when the pool dies.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

namespace ORVEL_TRIVANE2D {

template<class T>
class SimplePool
{
public:
	// releaseReportLimit: more blocks than this are reported at destruction.
	explicit SimplePool(int releaseReportLimit_ = 300):
		firstBlock(NULL), firstSize(0), currentBlock(NULL), cursor(-1), capacity(0), initialSize(0), nextSize(-1),
		bInitialized(false), maxPerBlock(INT_MAX), releaseReportLimit(releaseReportLimit_), numTaken(0)
	{}

	~SimplePool()
	{
		if(int(numBlocks()) > releaseReportLimit)
		{
			std::cout << "SimplePool::~SimplePool: Number of containers to release: " << numBlocks() << std::endl;
		}
		free(firstBlock);
		firstBlock = NULL;
		for(size_t i = 0; i < moreBlocks.size(); ++i) free(moreBlocks[i]);
		moreBlocks.clear();
		moreSizes.clear();
		byAddress.clear();
	}

	// Sets the block limits and obtains the first block.
	void init(int maxPerBlock_, size_t initialSize_)
	{
		if(bInitialized)
		{
			std::cout << "SimplePool::init(..), ERROR: This pool is already initialized" << std::endl;
		}
		maxPerBlock = maxPerBlock_ > 0 ? maxPerBlock_ : 1;
		// A size hint beyond the int range is capped instead of wrapping.
		initialSize = initialSize_ > size_t(INT_MAX) ? maxPerBlock : int(initialSize_);
		nextSize = -1;
		alloc(initialSize);
		bInitialized = true;
	}

	// The next record: default-initialised storage that the owner fills.
	T* newRecord()
	{
		++numTaken;
		++cursor;
		if(cursor >= capacity)
		{
			alloc(nextSize);
			cursor = 0;
		}
		return ::new(static_cast<void*>(currentBlock + cursor)) T;
	}

	// Obtains a new block; a negative count means automatic size: a quarter
	// of the records held so far, at least minAutoBlock. Growing by a
	// quarter keeps the storage that is never used below a fifth of the
	// total, while the number of blocks stays logarithmic in it.
	void alloc(int count)
	{
		if(count < 0)
		{
			const size_t held(firstBlock == NULL ? 0 : moreStarts.empty() ? size_t(firstSize) : moreStarts.back() + size_t(moreSizes.back()));
			const size_t quarter(std::max(held / 4, size_t(minAutoBlock)));
			count = quarter > size_t(maxPerBlock) ? maxPerBlock : int(quarter);
		}
		if(count < 1) count = 1;
		T* pBlock(static_cast<T*>(malloc(size_t(count) * sizeof(T))));
		if(pBlock == NULL)
		{
			std::cout << "SimplePool::alloc(..), ERROR: Out of memory, sorry" << std::endl;
			exit(1);
		}
		if(firstBlock == NULL)
		{
			firstBlock = pBlock;
			firstSize = count;
		}
		else
		{
			moreStarts.push_back(moreStarts.empty() ? size_t(firstSize) : moreStarts.back() + size_t(moreSizes.back()));
			moreSizes.push_back(count);
			moreBlocks.push_back(pBlock);
			const BlockAt entry = {reinterpret_cast<uintptr_t>(pBlock), moreBlocks.size() - 1};
			byAddress.insert(std::upper_bound(byAddress.begin(), byAddress.end(), entry), entry);
		}
		currentBlock = pBlock;
		cursor = -1;
		capacity = count;
	}

	// Records are numbered in the order handed out, across blocks.
	size_t numRecords() const { return numTaken; }
	// Record number idx (< numRecords()).
	T* at(size_t idx) const
	{
		if(idx < size_t(firstSize)) return firstBlock + idx;
		const size_t b(size_t(std::upper_bound(moreStarts.begin(), moreStarts.end(), idx) - moreStarts.begin()) - 1);
		return moreBlocks[b] + (idx - moreStarts[b]);
	}
	// The number of record p, which this pool handed out; SIZE_MAX for any
	// other address.
	size_t indexOf(const T* p) const
	{
		if(p == currentBlock + cursor) return numTaken - 1;
		const uintptr_t a(reinterpret_cast<uintptr_t>(p));
		if(inBlock(a, firstBlock, firstSize)) return size_t(p - firstBlock);
		const size_t i(furtherBlockAt(a));
		if(i != SIZE_MAX && inBlock(a, moreBlocks[i], moreSizes[i])) return moreStarts[i] + size_t(p - moreBlocks[i]);
		return SIZE_MAX;
	}

	size_t numBlocks() const { return (firstBlock != NULL ? 1 : 0) + moreBlocks.size(); }

	// Whether p is a record this pool has handed out: it lies in one of the
	// blocks on a record boundary and before the cursor of the block being
	// filled. Compares addresses as integers, so a pointer into another
	// object's memory is answered, not dereferenced.
	bool owns(const T* p) const { return indexOf(p) != SIZE_MAX; }
	// Sizes of all blocks in the order obtained (a copy made on request).
	const std::vector<int>& getBlockSizes() const
	{
		allSizes.clear();
		if(firstBlock != NULL) allSizes.push_back(firstSize);
		allSizes.insert(allSizes.end(), moreSizes.begin(), moreSizes.end());
		return allSizes;
	}

private:
	SimplePool(const SimplePool&) = delete;

	bool inBlock(uintptr_t a, const T* pBlock, int count) const
	{
		if(pBlock == NULL) return false;
		const uintptr_t b(reinterpret_cast<uintptr_t>(pBlock));
		if(a < b || (a - b) % sizeof(T) != 0) return false;
		const uintptr_t idx((a - b) / sizeof(T));
		// Only the records up to the cursor of the current block are out.
		const uintptr_t numOut(pBlock == currentBlock ? uintptr_t(cursor + 1) : uintptr_t(count));
		return idx < numOut;
	}
	SimplePool& operator=(const SimplePool&) = delete;

	// A further block by its address, so that finding the block of a record
	// is a binary search however many blocks there are.
	struct BlockAt
	{
		uintptr_t start;
		size_t block;
		bool operator<(const BlockAt& o) const { return start < o.start; }
	};
	// The further block with the highest start address not above a, if any.
	size_t furtherBlockAt(uintptr_t a) const
	{
		const BlockAt key = {a, SIZE_MAX};
		const typename std::vector<BlockAt>::const_iterator it(std::upper_bound(byAddress.begin(), byAddress.end(), key));
		if(it == byAddress.begin()) return SIZE_MAX;
		return (it - 1)->block;
	}
	// Smallest automatically sized block.
	static const int minAutoBlock = 64;

	// The first block is held here and the others in the vectors: a pool
	// that never outgrows its first block (a small triangulation) then
	// allocates nothing besides it.
	T* firstBlock;
	int firstSize;
	std::vector<T*> moreBlocks;
	std::vector<int> moreSizes;
	std::vector<size_t> moreStarts; // number of the first record of each further block
	std::vector<BlockAt> byAddress; // the further blocks by ascending address
	mutable std::vector<int> allSizes;
	T* currentBlock;
	int cursor;
	int capacity;
	int initialSize;
	int nextSize;
	bool bInitialized;
	int maxPerBlock;
	int releaseReportLimit;
	size_t numTaken;
};

} // namespace ORVEL_TRIVANE2D
