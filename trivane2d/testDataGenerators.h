// Test-data generators and their 15-bit random source.
#pragma once

#include "TrivaneTestData.h"

namespace ORVEL_TRIVANE2D {

// The generators' own random source: values 0..32767 with the rand/srand
// contract, one state per thread so that a caller's rand is left alone.
void testDataSrand(unsigned seed);
int testDataRand();

} // namespace ORVEL_TRIVANE2D
