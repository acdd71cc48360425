// Exact predicates. Stage 1 is a floating-point filter, stage 2 (orientation
// only) brackets the determinant between two evaluations under directed
// rounding, stage 3 computes exactly in integers (fixed-size words, GMP
// integers where they would overflow). Every stage that decides is
// sound for any finite double input:
//  - the orientation filter uses max(B, a bound from the operands
//    themselves), so query points outside the box the bound was made for
//    fall through instead of being decided wrongly;
//  - a bound that would underflow or overflow is +infinity (never decides);
//  - the in-circle filter decides only when no product can underflow;
//  - a non-finite determinant never decides;
//  - non-finite coordinates never reach the exact stage (they have no
//    integer form): they are refused with a warning.
#include "GeomTest.h"

#include <gmp.h>

#include <cfenv>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Diagnostics.h"
#include "GeomFilters.h"
#include "Point2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

struct GeomTestScratch
{
	// Integers of the exact stages that exceed fixed-size arithmetic: 8
	// scaled coordinates plus the temporaries of the in-circle determinant
	// (orientation uses the first 12).
	static const int NUM = 32;
	mpz_t z[NUM];

	GeomTestScratch()
	{
		for(int i = 0; i < NUM; ++i) mpz_init(z[i]);
	}
	~GeomTestScratch()
	{
		for(int i = 0; i < NUM; ++i) mpz_clear(z[i]);
	}
};

namespace {

const double INF(std::numeric_limits<double>::infinity());

// GCC does not honour the rounding mode as a dependency of floating-point
// operations, even with -frounding-math: it may merge or move arithmetic
// across a mode change. Passing every operand and every result through an
// empty asm that also clobbers memory pins each operation between the
// surrounding fesetround calls.
inline double opaque(double v)
{
#if defined(__GNUC__) && defined(__x86_64__)
	asm volatile("" : "+x"(v) : : "memory");
#elif defined(__GNUC__) && defined(__aarch64__)
	asm volatile("" : "+w"(v) : : "memory");
#elif defined(__GNUC__)
	asm volatile("" : "+m"(v) : : "memory");
#else
	volatile double tmp(v);
	v = tmp;
#endif
	return v;
}

inline double sub(double a, double b)
{
	return opaque(opaque(a) - opaque(b));
}

inline double mul(double a, double b)
{
	return opaque(opaque(a) * opaque(b));
}

// Restores the rounding mode found at construction on every way out.
class RoundingModeGuard
{
public:
	RoundingModeGuard(): savedMode(std::fegetround()) {}
	~RoundingModeGuard() { std::fesetround(savedMode); }

private:
	RoundingModeGuard(const RoundingModeGuard&);
	RoundingModeGuard& operator=(const RoundingModeGuard&);
	int savedMode;
};

// (a - b)(c - d), magnitude rounded up; leaves the mode at FE_UPWARD.
inline double roundedProductDiffRaw(double a, double b, double c, double d)
{
	std::fesetround(FE_UPWARD);
	const double e(a > b ? sub(a, b) : sub(b, a));
	const double f(c > d ? sub(c, d) : sub(d, c));
	const double r(mul(e, f));
	if((a < b) != (d > c)) return -r;
	return r;
}

// (a - b)(c - d) rounded toward zero (magnitude rounded down, sign kept);
// leaves the mode at FE_TOWARDZERO.
inline double productTowardZeroRaw(double a, double b, double c, double d)
{
	std::fesetround(FE_TOWARDZERO);
	return mul(sub(a, b), sub(c, d));
}

// det = T1 - T2, T1 = (x0 - x2)(y1 - y2), T2 = (y0 - y2)(x1 - x2).
inline bool t1FactorsSameSign(const Point2& p0, const Point2& p1, const Point2& p2)
{
	return (p2.x() > p0.x()) == (p2.y() > p1.y());
}

inline bool t2FactorsSameSign(const Point2& p0, const Point2& p1, const Point2& p2)
{
	return (p2.y() > p0.y()) == (p2.x() > p1.x());
}

double upperBoundRaw(const Point2& p0, const Point2& p1, const Point2& p2)
{
	const double upperT1(t1FactorsSameSign(p0, p1, p2) ?
		roundedProductDiffRaw(p0.x(), p2.x(), p1.y(), p2.y()) :
		productTowardZeroRaw(p0.x(), p2.x(), p1.y(), p2.y()));
	const double lowerT2(t2FactorsSameSign(p0, p1, p2) ?
		productTowardZeroRaw(p0.y(), p2.y(), p1.x(), p2.x()) :
		roundedProductDiffRaw(p0.y(), p2.y(), p1.x(), p2.x()));
	std::fesetround(FE_UPWARD);
	return sub(upperT1, lowerT2);
}

double lowerBoundRaw(const Point2& p0, const Point2& p1, const Point2& p2)
{
	const double lowerT1(t1FactorsSameSign(p0, p1, p2) ?
		productTowardZeroRaw(p0.x(), p2.x(), p1.y(), p2.y()) :
		roundedProductDiffRaw(p0.x(), p2.x(), p1.y(), p2.y()));
	const double upperT2(t2FactorsSameSign(p0, p1, p2) ?
		roundedProductDiffRaw(p0.y(), p2.y(), p1.x(), p2.x()) :
		productTowardZeroRaw(p0.y(), p2.y(), p1.x(), p2.x()));
	std::fesetround(FE_DOWNWARD);
	return sub(lowerT1, upperT2);
}

inline bool isFinite(const Point2& p)
{
	return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Sentinel of the exact in-circle stage: p completes an axis-parallel
// rectangle with the corners (cocircular; the flavours answer differently).
const int INCIRCLE_RECTANGLE(3);

// Exact stage. Every finite double is s * m * 2^e with an odd (or zero)
// integer m < 2^53; scaling all coordinates of one call by 2^-emin (emin the
// least exponent among the nonzero ones) makes them integers and multiplies
// the determinant by a positive power of two, so its sign is unchanged.
// Integers need no gcd canonicalisation, unlike rationals, and most
// degenerate inputs (grids, nearby cocircular points) fit in 64-bit words.
struct ScaledCoord
{
	int64_t m; // signed odd mantissa, or 0
	int e;     // exponent of its lowest bit (unused for 0)
	int bits;  // bit length of |m|
};

inline ScaledCoord decompose(double x)
{
	uint64_t u;
	std::memcpy(&u, &x, sizeof u);
	const int biased(static_cast<int>((u >> 52) & 0x7ff));
	uint64_t m(u & ((uint64_t(1) << 52) - 1));
	int e(-1074);
	if(biased != 0)
	{
		m |= uint64_t(1) << 52;
		e = biased - 1075;
	}
	ScaledCoord c;
	if(m == 0)
	{
		c.m = 0;
		c.e = 0;
		c.bits = 0;
		return c;
	}
	const int tz(__builtin_ctzll(m));
	m >>= tz;
	c.e = e + tz;
	c.bits = 64 - __builtin_clzll(m);
	c.m = (u >> 63) ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
	return c;
}

// Decomposes n coordinates; returns the common exponent and sets maxBits to
// the bit length of the largest scaled magnitude (0 when all are zero).
inline int commonScale(const double* v, ScaledCoord* c, int n, int& maxBits)
{
	int emin(std::numeric_limits<int>::max());
	for(int i = 0; i < n; ++i)
	{
		c[i] = decompose(v[i]);
		if(c[i].m != 0 && c[i].e < emin) emin = c[i].e;
	}
	maxBits = 0;
	for(int i = 0; i < n; ++i)
	{
		if(c[i].m != 0) maxBits = std::max(maxBits, c[i].bits + (c[i].e - emin));
	}
	return maxBits == 0 ? 0 : emin;
}

// Valid only when maxBits <= 63.
inline int64_t scaledInt(const ScaledCoord& c, int emin)
{
	return c.m == 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(c.m) << (c.e - emin));
}

inline void scaledMpz(mpz_t r, const ScaledCoord& c, int emin)
{
	// |m| < 2^53 is exact as a double (long may be 32 bits wide).
	mpz_set_d(r, static_cast<double>(c.m));
	if(c.m != 0) mpz_mul_2exp(r, r, static_cast<mp_bitcnt_t>(c.e - emin));
}

typedef unsigned __int128 u128;

// Unsigned 256-bit magnitude, limbs least significant first.
struct U256
{
	uint64_t w[4];
};

inline U256 mulU128(u128 a, u128 b)
{
	const uint64_t a0(static_cast<uint64_t>(a)), a1(static_cast<uint64_t>(a >> 64));
	const uint64_t b0(static_cast<uint64_t>(b)), b1(static_cast<uint64_t>(b >> 64));
	const u128 p00(u128(a0) * b0), p01(u128(a0) * b1), p10(u128(a1) * b0), p11(u128(a1) * b1);
	U256 r;
	r.w[0] = static_cast<uint64_t>(p00);
	u128 t((p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10));
	r.w[1] = static_cast<uint64_t>(t);
	t = (t >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<uint64_t>(p11);
	r.w[2] = static_cast<uint64_t>(t);
	t = (t >> 64) + (p11 >> 64);
	r.w[3] = static_cast<uint64_t>(t);
	return r;
}

// a += b; the callers' sums stay far below 2^256.
inline void addU256(U256& a, const U256& b)
{
	u128 carry(0);
	for(int i = 0; i < 4; ++i)
	{
		const u128 t(u128(a.w[i]) + b.w[i] + carry);
		a.w[i] = static_cast<uint64_t>(t);
		carry = t >> 64;
	}
}

inline int cmpU256(const U256& a, const U256& b)
{
	for(int i = 3; i >= 0; --i)
	{
		if(a.w[i] != b.w[i]) return a.w[i] > b.w[i] ? 1 : -1;
	}
	return 0;
}

inline u128 absI128(__int128 v)
{
	return v < 0 ? u128(0) - u128(v) : u128(v);
}

// Sign of ax ay bx by cx cy as determinant of the in-circle test around p,
// for scaled coordinates below 2^61: differences stay below 2^62, squared
// lengths and 2x2 minors below 2^125, the three products below 2^250.
int inCircleSign61(const int64_t* v)
{
	const int64_t ax(v[0] - v[6]), ay(v[1] - v[7]);
	const int64_t bx(v[2] - v[6]), by(v[3] - v[7]);
	const int64_t cx(v[4] - v[6]), cy(v[5] - v[7]);
	typedef __int128 i128;
	const u128 la(u128(i128(ax) * ax) + u128(i128(ay) * ay));
	const u128 lb(u128(i128(bx) * bx) + u128(i128(by) * by));
	const u128 lc(u128(i128(cx) * cx) + u128(i128(cy) * cy));
	const i128 ma(i128(bx) * cy - i128(cx) * by);
	const i128 mb(i128(cx) * ay - i128(ax) * cy);
	const i128 mc(i128(ax) * by - i128(bx) * ay);
	U256 pos = {{0, 0, 0, 0}};
	U256 neg = {{0, 0, 0, 0}};
	const u128 lifts[3] = {la, lb, lc};
	const i128 minors[3] = {ma, mb, mc};
	for(int i = 0; i < 3; ++i)
	{
		if(minors[i] == 0 || lifts[i] == 0) continue;
		const U256 t(mulU128(lifts[i], absI128(minors[i])));
		addU256(minors[i] > 0 ? pos : neg, t);
	}
	return cmpU256(pos, neg);
}

// Whether four points on a coarse common lattice, as integer and grid input
// gives, lie on one circle: when every coordinate is an integer multiple of
// a power of two u (below 2^52 u) and the differences to p stay below
// 2^12 u, every operation of the plain determinant is exact (squared
// lengths and minors below 2^25 u^2, products below 2^50 u^4, the sum below
// 2^52 u^4), in any rounding mode, so a zero is the exact answer.
// Cocircular lattice points defeat the filter; this settles them without
// the integer stage. A nonzero determinant of such points is left to the
// exact stages: the filter's bound there is a few units of u^4, so the
// filter has decided nearly all of them already.
bool cocircularOnLattice(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p)
{
	const double v[8] = {c0.x(), c0.y(), c1.x(), c1.y(), c2.x(), c2.y(), p.x(), p.y()};
	const double d[6] = {v[0] - v[6], v[1] - v[7], v[2] - v[6], v[3] - v[7], v[4] - v[6], v[5] - v[7]};
	double m(0.0);
	for(int i = 0; i < 6; ++i) m = std::max(m, std::fabs(d[i]));
	if(!(m > 0.0) || !(m <= DBL_MAX)) return false; // all equal, or not finite
	// u = 2^k with m < 2^(ilogb(m) + 1) = 2^12 u; u^4 and 2^52 u^4 normal.
	const int k(std::ilogb(m) - 11);
	if(k < -250 || k > 240) return false;
	// 2^-k from its bits: a library call per coordinate would cost more
	// than the determinant.
	const uint64_t scaleBits(uint64_t(1023 - k) << 52);
	double scale;
	std::memcpy(&scale, &scaleBits, sizeof(scale));
	for(int i = 0; i < 8; ++i)
	{
		// Scaling by a power of two is exact unless the result leaves the
		// normal range; an integer result of a nonzero input proves it.
		const double t(v[i] * scale);
		if(!(std::fabs(t) < 0x1p52) || t != std::trunc(t) || (t == 0.0 && v[i] != 0.0)) return false;
	}
	// The differences are now exact: integers (in units of u) below 2^53.
	const double ax(d[0]), ay(d[1]), bx(d[2]), by(d[3]), cx(d[4]), cy(d[5]);
	const double la2(ax * ax + ay * ay);
	const double lb2(bx * bx + by * by);
	const double lc2(cx * cx + cy * cy);
	return (cx * ay - cy * ax) * lb2 + (cy * bx - cx * by) * la2 + (by * ax - bx * ay) * lc2 == 0.0;
}

// Three finite points as integers of one common scale.
struct ScaledPoints
{
	ScaledPoints(const Point2& p0, const Point2& p1, const Point2& p2): maxBits(0)
	{
		const double v[6] = {p0.x(), p0.y(), p1.x(), p1.y(), p2.x(), p2.y()};
		emin = commonScale(v, c, 6, maxBits);
	}
	ScaledCoord c[6];
	int maxBits;
	int emin;
};

// The exact orientation when the scaled coordinates fit 62 bits
// (differences below 2^63, products below 2^126); false when they do not.
bool orientationOnSmallScale(const ScaledPoints& sp, Orientation2& ori)
{
	if(sp.maxBits > 62) return false;
	int64_t s[6];
	for(int i = 0; i < 6; ++i) s[i] = scaledInt(sp.c[i], sp.emin);
	const __int128 A(__int128(s[0] - s[4]) * (s[3] - s[5]));
	const __int128 C(__int128(s[1] - s[5]) * (s[2] - s[4]));
	ori = A > C ? ORIENTATION2_CCW : (A < C ? ORIENTATION2_CW : ORIENTATION2_COLLINEAR);
	return true;
}

// The exact orientation of any scaled points: integers when they fit,
// GMP (in the scratch numbers z) otherwise.
Orientation2 orientationOfScaled(const ScaledPoints& sp, mpz_t* z)
{
	Orientation2 ori(ORIENTATION2_COLLINEAR);
	if(orientationOnSmallScale(sp, ori)) return ori;
	for(int i = 0; i < 6; ++i) scaledMpz(z[i], sp.c[i], sp.emin);
	mpz_sub(z[6], z[0], z[4]);   // x0 - x2
	mpz_sub(z[7], z[3], z[5]);   // y1 - y2
	mpz_mul(z[8], z[6], z[7]);   // A
	mpz_sub(z[9], z[1], z[5]);   // y0 - y2
	mpz_sub(z[10], z[2], z[4]);  // x1 - x2
	mpz_mul(z[11], z[9], z[10]); // C
	const int cmp(mpz_cmp(z[8], z[11]));
	if(cmp > 0) return ORIENTATION2_CCW;
	if(cmp < 0) return ORIENTATION2_CW;
	return ORIENTATION2_COLLINEAR;
}

} // namespace

double ulpScale(double x)
{
	// What the logarithm gives where there is no finite magnitude.
	if(x == 0.0) return 0.0;
	if(x == HUGE_VAL) return x;
	if(!(x > 0.0)) return std::nan(""); // negative or NaN
	// The exponent read off exactly: a quotient of logarithms is not exact
	// at powers of two, and its ceiling came out one too high for many of
	// them, so scaled inputs got different spacings.
	int e;
	const double f(std::frexp(x, &e)); // x = f * 2^e, f in [0.5, 1)
	return std::ldexp(1.0, (f == 0.5 ? e - 1 : e) - 52);
}

double roundedProductDiff(double a, double b, double c, double d)
{
	RoundingModeGuard guard;
	return roundedProductDiffRaw(a, b, c, d);
}

double getOrientationUpperBound(const Point2& p0, const Point2& p1, const Point2& p2)
{
	RoundingModeGuard guard;
	return upperBoundRaw(p0, p1, p2);
}

double getOrientationLowerBound(const Point2& p0, const Point2& p1, const Point2& p2)
{
	RoundingModeGuard guard;
	return lowerBoundRaw(p0, p1, p2);
}

GeomTest::GeomTest(): pScratch(NULL), upperBound(0.0), lowerBound(0.0), maxAbsCoord(0.0)
{
}

GeomTest::~GeomTest()
{
	delete pScratch;
}

GeomTestScratch* GeomTest::scratch() const
{
	if(pScratch == NULL) pScratch = new GeomTestScratch;
	return pScratch;
}

void GeomTest::setMaxAbsCoordinate(double M)
{
	maxAbsCoord = std::fabs(M);
	// The same for every object (pow and log are dear for a triangulation
	// of a few points); initialised once, thread-safe, read-only after.
	static const double factor(ulpScale(8.0) * 0.5 + (ulpScale(4.0) * 0.5 + ulpScale(2.0)) * 2.0);
	double B(factor * maxAbsCoord * maxAbsCoord);
	// Below 2^-900 the determinant's products may be subnormal and the
	// relative bound no longer holds; an infinite bound sends every test on.
	if(!(maxAbsCoord * maxAbsCoord >= 0x1p-900) || !std::isfinite(B)) B = INF;
	upperBound = B;
	lowerBound = -B;
}

Orientation2 GeomTest::getOrientation2(const Point2& p0, const Point2& p1, const Point2& p2) const
{
	return geomfilter::orientation(*this, p0, p1, p2);
}

Orientation2 GeomTest::getOrientation2(Triangle2* pT, int i, Point2* p) const
{
	return getOrientation2(*pT->getCorner((i + 1) % 3), *pT->getCorner((i + 2) % 3), *p);
}

Orientation2 GeomTest::getOrientation2_robust(const Point2& p0, const Point2& p1, const Point2& p2) const
{
	if((p0.x() == p1.x() && p1.x() == p2.x()) || (p0.y() == p1.y() && p1.y() == p2.y()))
	{
		return ORIENTATION2_COLLINEAR;
	}
	if(!isFinite(p0) || !isFinite(p1) || !isFinite(p2))
	{
		printWarning("GeomTest::getOrientation2()", "non-finite coordinate, no orientation, treated as collinear");
		return ORIENTATION2_COLLINEAR;
	}
	// Two equal points (a chain that turns back along a dangling edge asks
	// this) are collinear with any third, without the exact stages.
	if(p0 == p1 || p1 == p2 || p0 == p2) return ORIENTATION2_COLLINEAR;
	// Most undecided cases are exactly collinear points of a common scale:
	// the integer determinant settles them for less than the interval
	// stage's rounding-mode changes cost, and every stage is exact.
	const ScaledPoints sp(p0, p1, p2);
	Orientation2 ori(ORIENTATION2_COLLINEAR);
	if(orientationOnSmallScale(sp, ori)) return ori;
	{
		RoundingModeGuard guard;
		const double upper(upperBoundRaw(p0, p1, p2));
		if(upper < 0.0) return ORIENTATION2_CW;
		const double lower(lowerBoundRaw(p0, p1, p2));
		if(lower > 0.0) return ORIENTATION2_CCW;
	}
	return orientationOfScaled(sp, scratch()->z);
}

Orientation2 GeomTest::getOrientation2_exact(const Point2& p0, const Point2& p1, const Point2& p2) const
{
	if(!isFinite(p0) || !isFinite(p1) || !isFinite(p2))
	{
		printWarning("GeomTest::getOrientation2_exact()", "non-finite coordinate, no orientation, treated as collinear");
		return ORIENTATION2_COLLINEAR;
	}
	return orientationOfScaled(ScaledPoints(p0, p1, p2), scratch()->z);
}

int GeomTest::inCircleExactStage(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p, bool bRectangleShortcut) const
{
	if(!isFinite(c0) || !isFinite(c1) || !isFinite(c2) || !isFinite(p))
	{
		printWarning("GeomTest::inCircle()", "non-finite coordinate, no decision, treated as on the circle");
		return 0;
	}
	if(bRectangleShortcut)
	{
		const Point2* corners[3] = {&c0, &c1, &c2};
		int kx(0), ky(0), nx(0), ny(0);
		double xs[3], ys[3];
		for(int i = 0; i < 3; ++i)
		{
			if(corners[i]->x() == p.x()) ++kx;
			else xs[nx++] = corners[i]->x();
			if(corners[i]->y() == p.y()) ++ky;
			else ys[ny++] = corners[i]->y();
		}
		if(kx == 1 && ky == 1 && xs[0] == xs[1] && ys[0] == ys[1]) return INCIRCLE_RECTANGLE;
	}

	const double v[8] = {c0.x(), c0.y(), c1.x(), c1.y(), c2.x(), c2.y(), p.x(), p.y()};
	ScaledCoord sc[8];
	int maxBits(0);
	const int emin(commonScale(v, sc, 8, maxBits));
	if(maxBits <= 61)
	{
		int64_t s[8];
		for(int i = 0; i < 8; ++i) s[i] = scaledInt(sc[i], emin);
		const int sign(inCircleSign61(s));
		if(sign > 0) return 1;
		if(sign < 0) return 2;
		return 0;
	}

	mpz_t* q(scratch()->z);
	for(int i = 0; i < 8; ++i) scaledMpz(q[i], sc[i], emin);
	// a, b, c = corners - p.
	mpz_sub(q[8], q[0], q[6]);   // ax
	mpz_sub(q[9], q[1], q[7]);   // ay
	mpz_sub(q[10], q[2], q[6]);  // bx
	mpz_sub(q[11], q[3], q[7]);  // by
	mpz_sub(q[12], q[4], q[6]);  // cx
	mpz_sub(q[13], q[5], q[7]);  // cy
	// Squared lengths.
	mpz_mul(q[14], q[8], q[8]);
	mpz_addmul(q[14], q[9], q[9]);   // |a|^2
	mpz_mul(q[15], q[10], q[10]);
	mpz_addmul(q[15], q[11], q[11]); // |b|^2
	mpz_mul(q[16], q[12], q[12]);
	mpz_addmul(q[16], q[13], q[13]); // |c|^2
	// Minors.
	mpz_mul(q[17], q[10], q[13]);    // bx cy
	mpz_submul(q[17], q[12], q[11]); // - cx by
	mpz_mul(q[18], q[12], q[9]);     // cx ay
	mpz_submul(q[18], q[8], q[13]);  // - ax cy
	mpz_mul(q[19], q[8], q[11]);     // ax by
	mpz_submul(q[19], q[10], q[9]);  // - bx ay
	// |a|^2 (bx cy - cx by) + |b|^2 (cx ay - ax cy) + |c|^2 (ax by - bx ay)
	mpz_mul(q[20], q[14], q[17]);
	mpz_addmul(q[20], q[15], q[18]);
	mpz_addmul(q[20], q[16], q[19]);
	const int sign(mpz_sgn(q[20]));
	if(sign > 0) return 1;
	if(sign < 0) return 2;
	return 0;
}

int GeomTest::inCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const
{
	const int filtered(geomfilter::inCircle(c0, c1, c2, p));
	if(filtered != 0) return filtered;
	// A rectangle answers 0 here as the plain sign does.
	if(cocircularOnLattice(c0, c1, c2, p)) return 0;
	const int exact(inCircleExactStage(c0, c1, c2, p, true));
	return exact == INCIRCLE_RECTANGLE ? 0 : exact;
}

int GeomTest::inCircle(Triangle2* pT, Point2* p) const
{
	return inCircle(*pT->getCorner(0), *pT->getCorner(1), *pT->getCorner(2), *p);
}

bool GeomTest::isInCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const
{
	const int filtered(geomfilter::inCircle(c0, c1, c2, p));
	if(filtered != 0) return filtered == 1;
	const int exact(inCircleExactStage(c0, c1, c2, p, true));
	return exact == 1 || exact == INCIRCLE_RECTANGLE;
}

bool GeomTest::isInCircle(Triangle2* pT, Point2* p) const
{
	return isInCircle(*pT->getCorner(0), *pT->getCorner(1), *pT->getCorner(2), *p);
}

int GeomTest::inCircle_exact(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const
{
	// The rectangle is cocircular: the plain sign (0) is the answer.
	return inCircleExactStage(c0, c1, c2, p, false);
}

int GeomTest::inCircle_exact(Triangle2* pT, Point2* p) const
{
	return inCircle_exact(*pT->getCorner(0), *pT->getCorner(1), *pT->getCorner(2), *p);
}

int GeomTest::segmentsIntersect(const Point2* p1, const Point2* p2, const Point2* p3, const Point2* p4) const
{
	const Orientation2 a(getOrientation2(*p1, *p2, *p3));
	const Orientation2 b(getOrientation2(*p1, *p2, *p4));
	if(a != ORIENTATION2_COLLINEAR && a == b) return 0;
	if(a == ORIENTATION2_COLLINEAR && b == ORIENTATION2_COLLINEAR)
	{
		const double d12(sqDistance25D(*p1, *p2));
		const double d34(sqDistance25D(*p3, *p4));
		const double d13(sqDistance25D(*p1, *p3));
		const double d23(sqDistance25D(*p2, *p3));
		const double d14(sqDistance25D(*p1, *p4));
		const double d24(sqDistance25D(*p2, *p4));
		if((d12 >= d13 && d12 >= d23) || (d12 >= d14 && d12 >= d24) ||
			(d34 >= d13 && d34 >= d14) || (d34 >= d23 && d34 >= d24))
		{
			return 1;
		}
		return 0;
	}
	const Orientation2 c(getOrientation2(*p3, *p4, *p1));
	const Orientation2 d(getOrientation2(*p3, *p4, *p2));
	if(c == d) return 0;
	return 2;
}

} // namespace ORVEL_TRIVANE2D
