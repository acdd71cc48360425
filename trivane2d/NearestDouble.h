// The lattice of the doubles: the one rounding of exact crossings and of
// refinement's split points, and the lattice's spacing.
#pragma once

#include <gmp.h>

namespace ORVEL_TRIVANE2D {

// The double nearest to an exact rational, ties to the even one.
double nearestDouble(const mpq_t q);

// The spacing of the doubles next to x (x finite and nonzero, of either
// sign), subnormal or not: every double of x's binade or a coarser one is
// a multiple of it.
double spacingAt(double x);

} // namespace ORVEL_TRIVANE2D
