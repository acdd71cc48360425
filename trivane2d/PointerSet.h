// A set of record pointers for working sets (refinement's, apply's): open
// addressing with linear probing in one array, no node per element, and a
// clear that keeps the array. Only membership is asked; it is never
// iterated, so no result can follow the records' addresses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVEL_TRIVANE2D {

// Hash of a record's address for open addressing: records are aligned, so
// the low bits carry nothing; a multiplicative hash spreads the rest.
inline size_t pointerHash(const void* p)
{
	const uint64_t v(uint64_t(reinterpret_cast<uintptr_t>(p)) >> 3);
	return size_t((v * 0x9E3779B97F4A7C15ull) >> 20);
}

template<class T>
class PointerSet
{
public:
	PointerSet(): num(0) {}

	bool contains(const T* p) const
	{
		if(num == 0) return false;
		const size_t mask(vSlots.size() - 1);
		for(size_t i = slotOf(p) & mask;; i = (i + 1) & mask)
		{
			if(vSlots[i] == p) return true;
			if(vSlots[i] == NULL) return false;
		}
	}

	// True when p was not in the set before.
	bool insert(T* p)
	{
		if(10 * (num + 1) > 7 * vSlots.size()) grow();
		const size_t mask(vSlots.size() - 1);
		for(size_t i = slotOf(p) & mask;; i = (i + 1) & mask)
		{
			if(vSlots[i] == p) return false;
			if(vSlots[i] == NULL)
			{
				vSlots[i] = p;
				++num;
				return true;
			}
		}
	}

	void clear()
	{
		if(num == 0) return;
		// A set that once held many keeps a large array; clearing it costs
		// its size, so it shrinks when it is mostly empty.
		if(vSlots.size() > 64 && 8 * num < vSlots.size()) vSlots.assign(vSlots.size() / 4, NULL);
		else std::fill(vSlots.begin(), vSlots.end(), static_cast<T*>(NULL));
		num = 0;
	}

	size_t size() const { return num; }

	// Room for n pointers without a rehash.
	void reserve(size_t n)
	{
		size_t cap(vSlots.empty() ? 64 : vSlots.size());
		while(10 * (n + 1) > 7 * cap) cap *= 2;
		if(cap > vSlots.size()) rehash(cap);
	}

private:
	static size_t slotOf(const T* p) { return pointerHash(p); }

	void grow() { rehash(vSlots.empty() ? 64 : 2 * vSlots.size()); }

	// cap: a power of two.
	void rehash(size_t cap)
	{
		std::vector<T*> vOld;
		vOld.swap(vSlots);
		vSlots.assign(cap, NULL);
		num = 0;
		for(T* p: vOld)
		{
			if(p != NULL) insert(p);
		}
	}

	std::vector<T*> vSlots;
	size_t num;
};

} // namespace ORVEL_TRIVANE2D
