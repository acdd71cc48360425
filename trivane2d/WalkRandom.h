// The random source of a triangulation's long walks. Each triangulation
// owns one, so that its results depend only on its own history, never on
// what other code in the process drew. It gives the sequence that a fresh
// process's rand() gives on the platform the library is developed on (the
// additive feedback generator of degree 31 seeded with 1), so meshes stay
// as they were when the walks drew from the process-wide generator.
#pragma once

#include <cstdint>

namespace ORVEL_TRIVANE2D {

class WalkRandom
{
public:
	WalkRandom() { seed(1); }
	void seed(uint32_t s);
	// A value in 0 .. 2^31-1.
	int next();

private:
	uint32_t state[31];
	int front; // where the next value is formed: state[i-3] before the update
	int rear;  // state[i-31]
};

} // namespace ORVEL_TRIVANE2D
