// Writes a synthetic lake (tools/lake_outline.h) as a constraint file: vertex
// count, edge count, one "x y" line per vertex (17 digits), one "a b" line
// per edge (0-based), the rings' segments in order.
//
// Usage: make_lake_outline <output file> <input vertices> [seed]

#include <cstdio>
#include <cstdlib>

#include "lake_outline.h"

int main(int argc, char** argv)
{
	if(argc < 3)
	{
		std::fprintf(stderr, "usage: make_lake_outline <output file> <input vertices> [seed]\n");
		return 1;
	}
	const long n(std::atol(argv[2]));
	if(n < 64)
	{
		std::fprintf(stderr, "make_lake_outline: at least 64 input vertices, got '%s'\n", argv[2]);
		return 1;
	}
	const unsigned long long seed(argc > 3 ? std::strtoull(argv[3], NULL, 10) : 41);
	const lake_outline::Lake lake(lake_outline::makeLake(size_t(n), seed));
	FILE* f(std::fopen(argv[1], "w"));
	if(f == NULL)
	{
		std::fprintf(stderr, "make_lake_outline: cannot write '%s'\n", argv[1]);
		return 1;
	}
	std::fprintf(f, "%zu %zu\n", lake.vPoints.size(), lake.vEdges.size());
	for(const auto& p: lake.vPoints) std::fprintf(f, "%.17g %.17g\n", p.first, p.second);
	for(const auto& e: lake.vEdges) std::fprintf(f, "%d %d\n", e.first, e.second);
	if(std::fclose(f) != 0)
	{
		std::fprintf(stderr, "make_lake_outline: cannot write '%s'\n", argv[1]);
		return 1;
	}
	return 0;
}
