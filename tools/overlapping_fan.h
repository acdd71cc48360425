// Triangles that all share one corner and overlap heavily, as a fan of map
// triangles digitised many times over: triangle k has the corner c and two
// corners at distance 1 from it, at the angles k * step and k * step + span.
// Shared by the import tests and benchmarks; the same bytes on every build.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace overlapping_fan {

// 3 * n corners (x, y), counter-clockwise triples.
inline std::vector<std::pair<double, double> > make(size_t n, double cx = 3.0, double cy = -1.0, double step = 1e-3, double span = 0.5)
{
	std::vector<std::pair<double, double> > v;
	v.reserve(3 * n);
	for(size_t k = 0; k < n; ++k)
	{
		const double a(double(k) * step);
		v.emplace_back(cx, cy);
		v.emplace_back(cx + std::cos(a), cy + std::sin(a));
		v.emplace_back(cx + std::cos(a + span), cy + std::sin(a + span));
	}
	return v;
}

} // namespace overlapping_fan
