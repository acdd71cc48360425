// A call's scratch array of n elements: on the stack up to N, on the heap
// beyond. For lists that are short in the common case, where an allocation
// would cost more than the work done on them.
#pragma once

#include <cstddef>
#include <vector>

namespace ORVEL_TRIVANE2D {

template<class T, size_t N>
class ScratchArray
{
public:
	explicit ScratchArray(size_t n): pData(aSmall)
	{
		if(n > N)
		{
			vLarge.resize(n);
			pData = vLarge.data();
		}
	}
	ScratchArray(const ScratchArray&) = delete;
	ScratchArray& operator=(const ScratchArray&) = delete;
	T* data() { return pData; }
	T& operator[](size_t i) { return pData[i]; }

private:
	T aSmall[N];
	std::vector<T> vLarge;
	T* pData;
};

} // namespace ORVEL_TRIVANE2D
