// Inputs of the constraint benchmarks: constraint files, the generated
// map and random point sets with constraints of several kinds. Every
// generator is seeded, so each run measures the same input.
#ifndef BENCH_CONSTRAINT_INPUTS_H
#define BENCH_CONSTRAINT_INPUTS_H

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/constraint_file.h"

namespace bench_inputs {

// Points and constraints as index pairs; duplicate points are merged (an
// edge refers to the first point with its coordinates).
struct Input
{
	// Edges are index pairs into pts. Only the two readers merge duplicates, so a generated set
	// may repeat a point.
	std::vector<std::pair<double, double>> pts;
	std::vector<std::pair<int, int>> edges;
};

// Maps each exact coordinate pair to the index of its first occurrence, rewrites the edges through
// that remap and drops edges whose ends merged. Repeated edges stay. Example: points
// (0,0),(1,0),(0,0) with edges (0,1),(2,0) give points (0,0),(1,0) and remap {0,1,0}; (0,1) is
// kept and (2,0), now (0,0), is dropped. Every edge index must be below pts.size().
inline void mergeDuplicates(Input& in)
{
	std::map<std::pair<double, double>, int> first;
	std::vector<int> remap(in.pts.size());
	std::vector<std::pair<double, double>> unique;
	for(size_t i = 0; i < in.pts.size(); ++i)
	{
		auto it(first.find(in.pts[i]));
		if(it == first.end())
		{
			// A new coordinate pair gets the next unique index, which is the current count of
			// unique points.
			it = first.insert(std::make_pair(in.pts[i], int(unique.size()))).first;
			unique.push_back(in.pts[i]);
		}
		remap[i] = it->second;
	}
	in.pts.swap(unique);
	std::vector<std::pair<int, int>> edges;
	for(const std::pair<int, int>& e: in.edges)
	{
		if(remap[e.first] != remap[e.second]) edges.emplace_back(remap[e.first], remap[e.second]);
	}
	in.edges.swap(edges);
}

inline bool readConstraintFile(const std::string& path, Input& in)
{
	if(!constraint_file::read(path, in.pts, in.edges)) return false;
	mergeDuplicates(in);
	return true;
}

// An input of the raw-constraint fuzz target; points that are not finite
// are left out with the segments at them (the library skips them too).
inline bool readRawConstraintFile(const std::string& path, Input& in)
{
	// Reads into a separate Input so that kept points are appended to in with fresh indices. remap
	// keeps -1 for a dropped point, so an edge survives only if both of its ends were kept.
	Input raw;
	if(!constraint_file::readRaw(path, raw.pts, raw.edges)) return false;
	std::vector<int> remap(raw.pts.size(), -1);
	for(size_t i = 0; i < raw.pts.size(); ++i)
	{
		if(!std::isfinite(raw.pts[i].first) || !std::isfinite(raw.pts[i].second)) continue;
		remap[i] = int(in.pts.size());
		in.pts.push_back(raw.pts[i]);
	}
	for(const std::pair<int, int>& e: raw.edges)
	{
		if(remap[e.first] >= 0 && remap[e.second] >= 0) in.edges.emplace_back(remap[e.first], remap[e.second]);
	}
	mergeDuplicates(in);
	return true;
}

// Draws random pairs until numLines edges join points at least 0.5 apart (squared distance 0.25);
// this also rules out a == b. n must be nonzero for the modulo, and pairs may repeat.
inline Input makeLongLines(size_t n, size_t numLines, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(size_t i = 0; i < n; ++i) in.pts.emplace_back(u(rng), u(rng));
	while(in.edges.size() < numLines)
	{
		const int a(int(rng() % n)), b(int(rng() % n));
		const double dx(in.pts[a].first - in.pts[b].first), dy(in.pts[a].second - in.pts[b].second);
		if(dx * dx + dy * dy >= 0.25) in.edges.emplace_back(a, b);
	}
	return in;
}

// Segments given by coordinates, on top of the points of an Input.
struct NewEnds
{
	// Not owned: the Input must outlive this NewEnds.
	const Input* pPoints;
	std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> segs;
};

// Each segment starts at a uniform point of the unit square and runs for length along a uniform
// angle in [0, 2π). Its ends may leave the square and need not be points of pPoints.
inline NewEnds makeNewEnds(const Input* pPoints, size_t numSegs, double length, unsigned seed)
{
	NewEnds ne;
	ne.pPoints = pPoints;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	while(ne.segs.size() < numSegs)
	{
		const double x(u(rng)), y(u(rng)), a(6.283185307179586 * u(rng));
		ne.segs.emplace_back(std::make_pair(x, y), std::make_pair(x + length * std::cos(a), y + length * std::sin(a)));
	}
	return ne;
}

// Builds a side×side grid with each point jittered by up to 0.3 per axis, so horizontal neighbours
// stay at least 0.4 apart in x. The index of (i, j) is j * side + i; side 4 gives (1, 2) → 9. Each
// cell gets one of its two diagonals by a coin flip, then the bottom and top rows and one left
// edge are added.
inline Input makeGridDiagonals(int side, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(-0.3, 0.3);
	for(int j = 0; j < side; ++j)
	{
		for(int i = 0; i < side; ++i) in.pts.emplace_back(i + u(rng), j + u(rng));
	}
	auto idx = [side](int i, int j) { return j * side + i; };
	for(int j = 0; j + 1 < side; ++j)
	{
		for(int i = 0; i + 1 < side; ++i)
		{
			if(rng() % 2) in.edges.emplace_back(idx(i, j), idx(i + 1, j + 1));
			else in.edges.emplace_back(idx(i + 1, j), idx(i, j + 1));
		}
	}
	for(int i = 0; i + 1 < side; ++i)
	{
		in.edges.emplace_back(idx(i, 0), idx(i + 1, 0));
		in.edges.emplace_back(idx(i, side - 1), idx(i + 1, side - 1));
	}
	in.edges.emplace_back(idx(0, 0), idx(0, 1));
	return in;
}

// n uniform points in the unit square and numSegs constraints between
// points 0.005 to 0.015 apart, none crossing another (CGAL's conformer
// takes no crossing constraints).
inline Input makeShortConstraints(size_t n, size_t numSegs, unsigned seed)
{
	Input in;
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(size_t i = 0; i < n; ++i) in.pts.emplace_back(u(rng), u(rng));
	// Buckets are 0.01 × 0.01. cell clamps 1.0 into the last bucket; 0.4567 → 45.
	const int side(100);
	auto cell = [side](double v) { return std::min(side - 1, int(v * side)); };
	std::vector<std::vector<int>> vPointsIn(side * side), vSegsIn(side * side);
	for(size_t i = 0; i < n; ++i) vPointsIn[cell(in.pts[i].second) * side + cell(in.pts[i].first)].push_back(int(i));
	auto orient = [&](int a, int b, int c) {
		const double d((in.pts[b].first - in.pts[a].first) * (in.pts[c].second - in.pts[a].second) - (in.pts[b].second - in.pts[a].second) * (in.pts[c].first - in.pts[a].first));
		return d > 0 ? 1 : (d < 0 ? -1 : 0);
	};
	// Runs until numSegs are found. An a with no partner, or one whose candidate crosses, is
	// dropped and another a is drawn.
	while(in.edges.size() < numSegs)
	{
		const int a(int(rng() % n));
		const int cx(cell(in.pts[a].first)), cy(cell(in.pts[a].second));
		int b(-1);
		// Takes the first point in a's 3×3 block that lies 0.005 to 0.015 away. The lower bound
		// keeps b from being a.
		for(int dy = -1; dy <= 1 && b < 0; ++dy)
		{
			for(int dx = -1; dx <= 1 && b < 0; ++dx)
			{
				if(cx + dx < 0 || cx + dx >= side || cy + dy < 0 || cy + dy >= side) continue;
				for(int c: vPointsIn[(cy + dy) * side + cx + dx])
				{
					const double ex(in.pts[c].first - in.pts[a].first), ey(in.pts[c].second - in.pts[a].second);
					const double d2(ex * ex + ey * ey);
					if(d2 >= 0.005 * 0.005 && d2 <= 0.015 * 0.015)
					{
						b = c;
						break;
					}
				}
			}
		}
		if(b < 0) continue;
		bool bFree(true);
		// Tests the segments registered in the 5×5 block around a's cell. A segment sharing an end
		// is accepted unless it is the same pair. Otherwise both orientation products ≤ 0 count as
		// crossing or touching, collinear cases included.
		for(int dy = -2; dy <= 2 && bFree; ++dy)
		{
			for(int dx = -2; dx <= 2 && bFree; ++dx)
			{
				if(cx + dx < 0 || cx + dx >= side || cy + dy < 0 || cy + dy >= side) continue;
				for(int k: vSegsIn[(cy + dy) * side + cx + dx])
				{
					const int c(in.edges[k].first), d(in.edges[k].second);
					if(c == a || c == b || d == a || d == b)
					{
						bFree = !((c == a && d == b) || (c == b && d == a));
						if(!bFree) break;
						continue;
					}
					if(orient(a, b, c) * orient(a, b, d) <= 0 && orient(c, d, a) * orient(c, d, b) <= 0)
					{
						bFree = false;
						break;
					}
				}
			}
		}
		if(!bFree) continue;
		// Registered only under the cell of its first end.
		vSegsIn[cy * side + cx].push_back(int(in.edges.size()));
		in.edges.emplace_back(a, b);
	}
	return in;
}

} // namespace bench_inputs

#endif
