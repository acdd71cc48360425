// Reader of constraint files, shared by the library's tests and benchmarks.
// Format (as tests/data/constraints and make_contour_map write it): vertex
// count, edge count, one "x y" line per vertex, one "a b" line per edge
// (0-based vertex indices).
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace constraint_file {

// Appends the file's vertices and edges. False when the file cannot be read
// as a whole or an edge names no vertex of it.
inline bool read(const std::string& path, std::vector<std::pair<double, double> >& vPoints, std::vector<std::pair<int, int> >& vEdges)
{
	std::ifstream f(path.c_str());
	size_t nv(0), ne(0);
	if(!(f >> nv >> ne)) return false;
	for(size_t i = 0; i < nv; ++i)
	{
		double x, y;
		if(!(f >> x >> y)) return false;
		vPoints.emplace_back(x, y);
	}
	for(size_t i = 0; i < ne; ++i)
	{
		long a, b;
		if(!(f >> a >> b) || a < 0 || b < 0 || size_t(a) >= nv || size_t(b) >= nv) return false;
		vEdges.emplace_back(int(a), int(b));
	}
	return true;
}

} // namespace constraint_file
