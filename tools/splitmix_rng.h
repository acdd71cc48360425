// SplitMix64: the data tools' random numbers, the same for a fixed seed on
// every platform, so generated files keep their bytes from build to build.
#pragma once

#include <cstdint>

namespace splitmix {

struct Rng
{
	uint64_t state;
	uint64_t next()
	{
		uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
		return z ^ (z >> 31);
	}
	// Uniform in [a, b): 53 random bits scaled, exact up to the last step.
	double uniform(double a, double b)
	{
		return a + (b - a) * (double(next() >> 11) * (1.0 / 9007199254740992.0));
	}
};

}  // namespace splitmix
