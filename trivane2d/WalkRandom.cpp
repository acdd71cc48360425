#include "WalkRandom.h"

namespace ORVEL_TRIVANE2D {

void WalkRandom::seed(uint32_t s)
{
	// Lehmer initialisation (16807 mod 2^31-1), as Schrage computes it.
	if(s == 0) s = 1;
	state[0] = s;
	int32_t word = int32_t(s);
	for(int i = 1; i < 31; ++i)
	{
		const int32_t hi(word / 127773);
		const int32_t lo(word % 127773);
		word = 16807 * lo - 2836 * hi;
		if(word < 0) word += 2147483647;
		state[i] = uint32_t(word);
	}
	front = 3;
	rear = 0;
	// The first 310 outputs are discarded.
	for(int i = 0; i < 310; ++i) next();
}

int WalkRandom::next()
{
	state[front] += state[rear];
	const uint32_t result(state[front] >> 1);
	if(++front >= 31) front = 0;
	if(++rear >= 31) rear = 0;
	return int(result);
}

} // namespace ORVEL_TRIVANE2D
