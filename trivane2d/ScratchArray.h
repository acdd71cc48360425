// A call's scratch array of n elements: on the stack up to N, on the heap
// beyond. For lists that are short in the common case, where an allocation
// would cost more than the work done on them. Elements start as those on
// the stack do (plain types unset): a caller writes before it reads, and a
// large array costs only the part that a call uses.
#pragma once

#include <cstddef>
#include <memory>

namespace ORVEL_TRIVANE2D {

template<class T, size_t N>
class ScratchArray
{
public:
	explicit ScratchArray(size_t n): pData(aSmall)
	{
		if(n > N)
		{
			pLarge.reset(new T[n]);
			pData = pLarge.get();
		}
	}
	ScratchArray(const ScratchArray&) = delete;
	ScratchArray& operator=(const ScratchArray&) = delete;
	T* data() { return pData; }
	T& operator[](size_t i) { return pData[i]; }

private:
	T aSmall[N];
	std::unique_ptr<T[]> pLarge;
	T* pData;
};

} // namespace ORVEL_TRIVANE2D
