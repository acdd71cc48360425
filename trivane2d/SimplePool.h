// Block pool for records of one type that are made in large numbers and
// released all together: records are handed out in order from blocks
// obtained with malloc, never move, and are freed when the pool dies.
#pragma once

#include <climits>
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
		currentBlock(NULL), cursor(-1), capacity(0), initialSize(0), nextSize(-1),
		bInitialized(false), maxPerBlock(INT_MAX), releaseReportLimit(releaseReportLimit_)
	{}

	~SimplePool()
	{
		if(int(blocks.size()) > releaseReportLimit)
		{
			std::cout << "SimplePool::~SimplePool: Number of containers to release: " << blocks.size() << std::endl;
		}
		for(size_t i = 0; i < blocks.size(); ++i) free(blocks[i]);
		blocks.clear();
		blockSizes.clear();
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
		++cursor;
		if(cursor >= capacity)
		{
			alloc(nextSize);
			cursor = 0;
		}
		return ::new(static_cast<void*>(currentBlock + cursor)) T;
	}

	// Obtains a new block; a negative count means automatic size.
	void alloc(int count)
	{
		if(count < 0)
		{
			if(blockSizes.size() == 1) count = blockSizes[0] / 2;
			else count = blockSizes.empty() ? 1 : (blockSizes.back() > INT_MAX / 2 ? INT_MAX : blockSizes.back() * 2);
			if(count > maxPerBlock) count = maxPerBlock;
		}
		if(count < 1) count = 1;
		T* pBlock(static_cast<T*>(malloc(size_t(count) * sizeof(T))));
		if(pBlock == NULL)
		{
			std::cout << "SimplePool::alloc(..), ERROR: Out of memory, sorry" << std::endl;
			exit(1);
		}
		blockSizes.push_back(count);
		blocks.push_back(pBlock);
		currentBlock = pBlock;
		cursor = -1;
		capacity = count;
	}

	size_t numBlocks() const { return blocks.size(); }
	const std::vector<int>& getBlockSizes() const { return blockSizes; }

private:
	SimplePool(const SimplePool&) = delete;
	SimplePool& operator=(const SimplePool&) = delete;

	std::vector<T*> blocks;
	std::vector<int> blockSizes;
	T* currentBlock;
	int cursor;
	int capacity;
	int initialSize;
	int nextSize;
	bool bInitialized;
	int maxPerBlock;
	int releaseReportLimit;
};

} // namespace ORVEL_TRIVANE2D
