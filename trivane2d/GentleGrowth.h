// Growth of vectors that live as long as their triangulation: by a quarter
// instead of doubling, so that their unused room stays below a fifth of
// what they hold (doubling leaves up to half). It costs about twice the
// element moves of doubling, cheap next to the work that adds an element.
#pragma once

#include <algorithm>
#include <cstddef>

namespace ORVEL_TRIVANE2D {

// Room for n elements in all.
template<class V>
void reserveGently(V& v, size_t n)
{
	if(n <= v.capacity()) return;
	v.reserve(std::max(n, v.capacity() + std::max(v.capacity() / 4, size_t(16))));
}

// Room for one more element; the test alone where there is room.
template<class V>
inline void reserveOneMore(V& v)
{
	if(v.size() == v.capacity()) reserveGently(v, v.size() + 1);
}

} // namespace ORVEL_TRIVANE2D
