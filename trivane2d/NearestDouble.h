// The double nearest to an exact rational, ties to the even one: the one
// rounding of exact crossings and of refinement's split points.
#pragma once

#include <gmp.h>

namespace ORVEL_TRIVANE2D {

double nearestDouble(const mpq_t q);

} // namespace ORVEL_TRIVANE2D
