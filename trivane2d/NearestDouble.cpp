/*
 * Rounds an exact rational to the nearest double via the exact midpoint of its truncation and the
 * next double outward, and gives the doubles' spacing near x.
 */
#include "NearestDouble.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ORVEL_TRIVANE2D {

double nearestDouble(const mpq_t q)
{
	const int sign(mpq_sgn(q));
	const double d(mpq_get_d(q)); // towards zero
	if(sign == 0 || std::isinf(d)) return d;
	const double other(std::nextafter(d, sign > 0 ? HUGE_VAL : -HUGE_VAL));
	if(std::isinf(other)) return d;
	mpq_t mid, tmp;
	mpq_inits(mid, tmp, NULL);
	mpq_set_d(mid, d);
	mpq_set_d(tmp, other);
	mpq_add(mid, mid, tmp);
	// Doubling the denominator halves the sum exactly.
	mpz_mul_2exp(mpq_denref(mid), mpq_denref(mid), 1);
	mpq_canonicalize(mid);
	int c(mpq_cmp(q, mid));
	if(sign < 0) c = -c; // c > 0: q lies beyond the midpoint, away from zero
	mpq_clears(mid, tmp, NULL);
	if(c > 0) return other;
	if(c < 0) return d;
	uint64_t bits;
	std::memcpy(&bits, &d, sizeof bits);
	// A tie goes to the double with an even significand.
	return (bits & 1u) == 0 ? d : other;
}

double spacingAt(double x)
{
	return std::fpclassify(x) == FP_SUBNORMAL ? std::ldexp(1.0, -1074) : std::ldexp(1.0, std::ilogb(x) - 52);
}

} // namespace ORVEL_TRIVANE2D
