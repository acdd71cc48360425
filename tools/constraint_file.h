// Readers of constraint files, shared by the library's tests and benchmarks.
// Format (as tests/data/constraints and make_contour_map write it): vertex
// count, edge count, one "x y" line per vertex, one "a b" line per edge
// (0-based vertex indices).
#pragma once

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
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

// Appends the points and segment ends of an input of the raw-constraint
// fuzz target (fuzz/fuzz_raw_constraints.cpp): a strategy byte, a point
// count byte (modulo 64), the points as pairs of raw doubles (any bit
// pattern), then byte pairs naming segment ends (modulo the point count, at
// most 32). False when the file cannot be read or holds no point.
inline bool readRaw(const std::string& path, std::vector<std::pair<double, double> >& vPoints, std::vector<std::pair<int, int> >& vEdges)
{
	std::ifstream f(path.c_str(), std::ios::binary);
	if(!f) return false;
	const std::vector<char> vBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	if(vBytes.size() < 2) return false;
	const size_t numPoints(static_cast<unsigned char>(vBytes[1]) % 64), first(vPoints.size());
	size_t at(2);
	while(vPoints.size() - first < numPoints && vBytes.size() - at >= 16)
	{
		double xy[2];
		std::memcpy(xy, &vBytes[at], sizeof xy);
		at += 16;
		vPoints.emplace_back(xy[0], xy[1]);
	}
	const size_t n(vPoints.size() - first);
	if(n == 0) return false;
	for(size_t numEdges = 0; vBytes.size() - at >= 2 && numEdges < 32; ++numEdges, at += 2)
	{
		vEdges.emplace_back(int(first + static_cast<unsigned char>(vBytes[at]) % n), int(first + static_cast<unsigned char>(vBytes[at + 1]) % n));
	}
	return true;
}

} // namespace constraint_file
