// Exact predicates. Stage 1 is a floating-point filter, stage 2 (orientation
// only) brackets the determinant between two evaluations under directed
// rounding, stage 3 computes in GMP rationals. Every stage that decides is
// sound for any finite double input:
//  - the orientation filter uses max(B, a bound from the operands
//    themselves), so query points outside the box the bound was made for
//    fall through instead of being decided wrongly;
//  - a bound that would underflow or overflow is +infinity (never decides);
//  - the in-circle filter decides only when no product can underflow;
//  - a non-finite determinant never decides;
//  - non-finite coordinates never reach GMP (setting a rational from NaN or
//    infinity aborts the process): they are refused with a warning.
#include "GeomTest.h"

#include <gmp.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Diagnostics.h"
#include "GeomFilters.h"
#include "Point2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

struct GeomTestScratch
{
	// 12 for the exact orientation, 36 for the exact in-circle stage.
	static const int NUM_ORIENT = 12;
	static const int NUM_INCIRCLE = 36;
	mpq_t q[NUM_ORIENT + NUM_INCIRCLE];

	GeomTestScratch()
	{
		for(int i = 0; i < NUM_ORIENT + NUM_INCIRCLE; ++i) mpq_init(q[i]);
	}
	~GeomTestScratch()
	{
		for(int i = 0; i < NUM_ORIENT + NUM_INCIRCLE; ++i) mpq_clear(q[i]);
	}
	mpq_t* orient() { return q; }
	mpq_t* incircle() { return q + NUM_ORIENT; }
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

void warnNonFinite(const char* where, const char* what)
{
	printWarning(where, what);
}

// Sentinel of the exact in-circle stage: p completes an axis-parallel
// rectangle with the corners (cocircular; the flavours answer differently).
const int INCIRCLE_RECTANGLE(3);

} // namespace

double ulpScale(double x)
{
	return std::pow(2.0, -52.0) * std::pow(2.0, std::ceil(std::log(x) / std::log(2.0)));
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
		warnNonFinite("GeomTest::getOrientation2()", "non-finite coordinate, no orientation, treated as collinear");
		return ORIENTATION2_COLLINEAR;
	}
	{
		RoundingModeGuard guard;
		const double upper(upperBoundRaw(p0, p1, p2));
		if(upper < 0.0) return ORIENTATION2_CW;
		const double lower(lowerBoundRaw(p0, p1, p2));
		if(lower > 0.0) return ORIENTATION2_CCW;
	}
	return getOrientation2_exact(p0, p1, p2);
}

Orientation2 GeomTest::getOrientation2_exact(const Point2& p0, const Point2& p1, const Point2& p2) const
{
	if(!isFinite(p0) || !isFinite(p1) || !isFinite(p2))
	{
		warnNonFinite("GeomTest::getOrientation2_exact()", "non-finite coordinate, no orientation, treated as collinear");
		return ORIENTATION2_COLLINEAR;
	}
	mpq_t* q(scratch()->orient());
	mpq_set_d(q[0], p0.x());
	mpq_set_d(q[1], p0.y());
	mpq_set_d(q[2], p1.x());
	mpq_set_d(q[3], p1.y());
	mpq_set_d(q[4], p2.x());
	mpq_set_d(q[5], p2.y());
	mpq_sub(q[6], q[0], q[4]);  // x0 - x2
	mpq_sub(q[7], q[3], q[5]);  // y1 - y2
	mpq_mul(q[8], q[6], q[7]);  // A
	mpq_sub(q[9], q[1], q[5]);  // y0 - y2
	mpq_sub(q[10], q[2], q[4]); // x1 - x2
	mpq_mul(q[11], q[9], q[10]); // C
	const int cmp(mpq_cmp(q[8], q[11]));
	if(cmp > 0) return ORIENTATION2_CCW;
	if(cmp < 0) return ORIENTATION2_CW;
	return ORIENTATION2_COLLINEAR;
}

int GeomTest::inCircleExactStage(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p, bool bRectangleShortcut) const
{
	if(!isFinite(c0) || !isFinite(c1) || !isFinite(c2) || !isFinite(p))
	{
		warnNonFinite("GeomTest::inCircle()", "non-finite coordinate, no decision, treated as on the circle");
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

	mpq_t* q(scratch()->incircle());
	// Coordinates.
	mpq_set_d(q[0], c0.x());
	mpq_set_d(q[1], c0.y());
	mpq_set_d(q[2], c1.x());
	mpq_set_d(q[3], c1.y());
	mpq_set_d(q[4], c2.x());
	mpq_set_d(q[5], c2.y());
	mpq_set_d(q[6], p.x());
	mpq_set_d(q[7], p.y());
	// a, b, c = corners - p.
	mpq_sub(q[8], q[0], q[6]);   // ax
	mpq_sub(q[9], q[1], q[7]);   // ay
	mpq_sub(q[10], q[2], q[6]);  // bx
	mpq_sub(q[11], q[3], q[7]);  // by
	mpq_sub(q[12], q[4], q[6]);  // cx
	mpq_sub(q[13], q[5], q[7]);  // cy
	// Squared lengths.
	mpq_mul(q[14], q[8], q[8]);
	mpq_mul(q[15], q[9], q[9]);
	mpq_add(q[16], q[14], q[15]); // |a|^2
	mpq_mul(q[17], q[10], q[10]);
	mpq_mul(q[18], q[11], q[11]);
	mpq_add(q[19], q[17], q[18]); // |b|^2
	mpq_mul(q[20], q[12], q[12]);
	mpq_mul(q[21], q[13], q[13]);
	mpq_add(q[22], q[20], q[21]); // |c|^2
	// Minors.
	mpq_mul(q[23], q[10], q[13]); // bx cy
	mpq_mul(q[24], q[12], q[11]); // cx by
	mpq_sub(q[25], q[23], q[24]); // bx cy - cx by
	mpq_mul(q[26], q[12], q[9]);  // cx ay
	mpq_mul(q[27], q[8], q[13]);  // ax cy
	mpq_sub(q[28], q[26], q[27]); // cx ay - ax cy
	mpq_mul(q[29], q[8], q[11]);  // ax by
	mpq_mul(q[30], q[10], q[9]);  // bx ay
	mpq_sub(q[31], q[29], q[30]); // ax by - bx ay
	// |a|^2 (bx cy - cx by) + |b|^2 (cx ay - ax cy) + |c|^2 (ax by - bx ay)
	mpq_mul(q[32], q[16], q[25]);
	mpq_mul(q[33], q[19], q[28]);
	mpq_mul(q[34], q[22], q[31]);
	mpq_add(q[35], q[32], q[33]);
	mpq_add(q[35], q[35], q[34]);
	const int sign(mpq_sgn(q[35]));
	if(sign > 0) return 1;
	if(sign < 0) return 2;
	return 0;
}

int GeomTest::inCircle(const Point2& c0, const Point2& c1, const Point2& c2, const Point2& p) const
{
	const int filtered(geomfilter::inCircle(c0, c1, c2, p));
	if(filtered != 0) return filtered;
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
