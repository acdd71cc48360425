// The crossing of two lines, rounded once, where the fast long double value
// lies on the wrong side of a rounding boundary: a midpoint between two
// doubles, also just below a power of two, where the gap below is half the
// gap above. The expected double is the one nearest to the exact crossing,
// found here by comparing exact distances to the neighbouring doubles.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <gmp.h>

#include "GeomUtils.h"

using namespace ORVEL_TRIVANE2D;

namespace {

struct Lines
{
	double a0x, a0y, a1x, a1y, b0x, b0y, b1x, b1y;
};

bool evenMantissa(double d)
{
	uint64_t bits;
	std::memcpy(&bits, &d, sizeof bits);
	return (bits & 1u) == 0;
}

// The double nearest to q, ties to the even mantissa.
double nearestDouble(const mpq_t q)
{
	const double d(mpq_get_d(q));
	const double cand[3] = {std::nextafter(d, -HUGE_VAL), d, std::nextafter(d, HUGE_VAL)};
	mpq_t c, dist, best;
	mpq_inits(c, dist, best, NULL);
	int iBest(-1);
	for(int i = 0; i < 3; ++i)
	{
		if(!std::isfinite(cand[i])) continue;
		mpq_set_d(c, cand[i]);
		mpq_sub(dist, q, c);
		mpq_abs(dist, dist);
		const int cmp(iBest < 0 ? -1 : mpq_cmp(dist, best));
		if(cmp < 0 || (cmp == 0 && evenMantissa(cand[i])))
		{
			iBest = i;
			mpq_set(best, dist);
		}
	}
	mpq_clears(c, dist, best, NULL);
	return cand[iBest];
}

// The exact crossing by Cramer's rule on the full coordinates (not relative
// to a0), each coordinate rounded to nearest. False for parallel lines.
bool exactCrossing(const Lines& l, double& x, double& y)
{
	mpq_t p[8], a1, b1, c1, a2, b2, c2, det, tmp, num;
	const double in[8] = {l.a0x, l.a0y, l.a1x, l.a1y, l.b0x, l.b0y, l.b1x, l.b1y};
	for(int i = 0; i < 8; ++i)
	{
		mpq_init(p[i]);
		mpq_set_d(p[i], in[i]);
	}
	mpq_inits(a1, b1, c1, a2, b2, c2, det, tmp, num, NULL);
	// Line k: ak x + bk y = ck with ak = y1 - y0, bk = x0 - x1, ck = ak x0 + bk y0.
	mpq_sub(a1, p[3], p[1]);
	mpq_sub(b1, p[0], p[2]);
	mpq_mul(c1, a1, p[0]);
	mpq_mul(tmp, b1, p[1]);
	mpq_add(c1, c1, tmp);
	mpq_sub(a2, p[7], p[5]);
	mpq_sub(b2, p[4], p[6]);
	mpq_mul(c2, a2, p[4]);
	mpq_mul(tmp, b2, p[5]);
	mpq_add(c2, c2, tmp);
	mpq_mul(det, a1, b2);
	mpq_mul(tmp, a2, b1);
	mpq_sub(det, det, tmp);
	const bool bCross(mpq_sgn(det) != 0);
	if(bCross)
	{
		mpq_mul(num, c1, b2);
		mpq_mul(tmp, c2, b1);
		mpq_sub(num, num, tmp);
		mpq_div(num, num, det);
		x = nearestDouble(num);
		mpq_mul(num, a1, c2);
		mpq_mul(tmp, a2, c1);
		mpq_sub(num, num, tmp);
		mpq_div(num, num, det);
		y = nearestDouble(num);
	}
	for(int i = 0; i < 8; ++i) mpq_clear(p[i]);
	mpq_clears(a1, b1, c1, a2, b2, c2, det, tmp, num, NULL);
	return bCross;
}

// The crossing computed in long double relative to a0 and rounded to
// double without any error bound: what a fast path that trusts it returns.
void naiveCrossing(const Lines& l, double& x, double& y)
{
	typedef long double Real;
	const Real ux(Real(l.a1x) - l.a0x), uy(Real(l.a1y) - l.a0y);
	const Real vx(Real(l.b1x) - l.b0x), vy(Real(l.b1y) - l.b0y);
	const Real wx(Real(l.b0x) - l.a0x), wy(Real(l.b0y) - l.a0y);
	const Real t((wx * vy - wy * vx) / (ux * vy - uy * vx));
	x = static_cast<double>(Real(l.a0x) + t * ux);
	y = static_cast<double>(Real(l.a0y) + t * uy);
}

void expectCorrectlyRounded(const Lines& l, const char* what)
{
	double ex(0.0), ey(0.0), x(0.0), y(0.0);
	ASSERT_TRUE(exactCrossing(l, ex, ey)) << what;
	ASSERT_TRUE(lineCrossing(Point2(l.a0x, l.a0y), Point2(l.a1x, l.a1y), Point2(l.b0x, l.b0y), Point2(l.b1x, l.b1y), x, y)) << what;
	EXPECT_EQ(ex, x) << what << std::hexfloat << ": x " << x << " instead of " << ex;
	EXPECT_EQ(ey, y) << what << std::hexfloat << ": y " << y << " instead of " << ey;
}

struct Case
{
	const char* what;
	Lines l;
};

// Each found by a search over segments of the kinds named: the long double
// value rounds to the neighbour of the correct double, so only the error
// bound (and the right half gap at a power of two) sends it to the exact path.
const Case kCases[] = {
	{"unit-size coordinates, x", {0x1.a25ec4c12d36p-4, -0x1.798e35d722c08p+0, 0x1.2a9f5fb9a6862p+0, 0x1.009193b9a8622p+0,
		0x1.1504e057bcc98p-1, -0x1.0702bbe25c4a2p-1, 0x1.2e56e6d5f19dp-3, -0x1.626b8551e19dep+0}},
	{"unit-size coordinates, small x", {0x1.5513430ceb34p-2, 0x1.1eef9988f2672p+1, 0x1.9e9c93ba52e8p+0, 0x1.613b62b5d81bp-1,
		0x1.60642ba6fa276p+1, -0x1.db326f6e12dp-2, -0x1.24421a11c870ap+0, 0x1.f72fac1f715a8p+1}},
	{"unit-size coordinates, crossing far out, y", {-0x1.f4a60a4caa8e8p+0, 0x1.de16e371f21b4p+2, -0x1.af0ab916f30dcp+1, -0x1.9ec8ddceb535p-1,
		-0x1.b3de0fbbdacdp+0, -0x1.ceeb773f7091ap+2, 0x1.5e7067065b55p+0, 0x1.5d8f0486acac8p+3}},
	{"integers near 2^53, y", {0x0p+0, -0x1p+0, 0x1.cb5cp+15, 0x1.fffffffffff5ep+52, -0x1.30b9p+19, 0x1.0000000000316p+53, 0x1.fe9fp+16,
		0x1.ffffffffffc8ep+52}},
	{"integers near 2^53, x beside y", {0x1.4p+2, -0x1.4p+2, 0x1.00000000003c7p+53, 0x1.3f182p+19, 0x1.ffffffffff9f8p+52,
		-0x1.5e314p+18, 0x1.ffffffffffa94p+52, 0x1.0d51ep+19}},
	{"above 2^53, x", {0x1.6fp+2, -0x1.e9e3771p+29, 0x1.0000000000002p+53, -0x1.e9e3771p+29, 0x1.fffffffffffffp+52,
		-0x1.e9e35e9p+29, 0x1.000000028e878p+53, -0x1.ef006d98p+29}},
	{"just below 2^53, x", {-0x1.fdp+1, -0x1.924ed24p+26, 0x1.0000000000003p+53, -0x1.924ed24p+26, 0x1.fffffffffffffp+52,
		-0x1.924ed2p+26, 0x1.00000003f947cp+53, -0x1.d1e34ecp+26}},
	{"just above -2^53, y", {-0x1.da0e41ep+29, -0x1.7p+1, -0x1.da0e41ep+29, -0x1.0000000000007p+53, -0x1.da0e41d8p+29,
		-0x1.fffffffffffffp+52, -0x1.df33e748p+29, -0x1.0000000292d2ap+53}},
	{"just above -2^53, x", {0x1.be8p+2, -0x1.51ee6f8p+29, -0x1.0000000000002p+53, -0x1.51ee6f8p+29, -0x1.fffffffffffffp+52,
		-0x1.51ee6f78p+29, -0x1.00000001aaeb8p+53, -0x1.554446a8p+29}},
	{"just below 2, x", {0x1.7a8p-50, -0x1.898662p+23, 0x1p+1, -0x1.898662p+23, 0x1.fffffffffffffp+0, -0x1.89866p+23,
		0x1.000000011e68dp+1, -0x1.0c5d69p+24}},
	{"just above -2, y", {-0x1.2a303a7p+29, -0x1.abp-51, -0x1.2a303a7p+29, -0x1.0000000000006p+1, -0x1.2a303a68p+29,
		-0x1.fffffffffffffp+0, -0x1.2b88209p+29, -0x1.00000000abf3p+1}},
	{"just above -2^16, x", {-0x1.2dp-36, -0x1.cd9276bp+29, -0x1.0000000000008p+16, -0x1.cd9276bp+29, -0x1.fffffffffffffp+15,
		-0x1.cd9276a8p+29, -0x1.000000032006p+16, -0x1.d3d282dp+29}},
	{"just below 2^47, x", {0x1.5ap-5, -0x1.d2cc2268p+29, 0x1.0000000000008p+47, -0x1.d2cc2268p+29, 0x1.fffffffffffffp+46,
		-0x1.d2cc226p+29, 0x1.000000009af7ap+47, -0x1.d40211cp+29}},
	{"mixed magnitudes, cancelling products in the numerator, y", {-0x1.87c69300663f1p-22, 0x1.bb435a0019684p+9, -0x1.e9aff198dbc0ap+12,
		-0x1.e73d414a2a4a8p-15, -0x1.12e015ac27f28p+27, -0x1.5510adce8f992p+16, 0x1.4890c61490cd4p-1, 0x1.9835603757e32p+7}},
	{"mixed magnitudes, nearly parallel, y", {-0x1.b1febffdc762bp+0, 0x1.950486e4a483cp-18, 0x1.36ed20e9ac04p+12, 0x1.2c739ad76e646p+29,
		-0x1.b1febffd7123dp+0, -0x1.e1a0e426da9ep-4, 0x1.49bf638308aeap+12, 0x1.3e0fe142ba335p+29}},
	{"mixed magnitudes, nearly parallel, small y", {0x1.e69012283557ap-23, -0x1.16f3052de5b24p-20, 0x1.16030b5ab50b8p-10, 0x1.851e22cb9f92cp+20,
		0x1.e6901ff6af9bcp-23, 0x1.56336e599153p-12, 0x1.0279b54e9ff1fp-9, 0x1.6a7ac4b43b7bap+21}},
	{"mixed magnitudes, nearly parallel, x and y", {-0x1.7d7f0667a9eeep-31, -0x1.b5fd2db42bc4p-23, 0x1.b0126888b36c6p+24, -0x1.1cae2195677dcp-10,
		-0x1.5aa56a9ebaa64p-31, 0x1.04877d5b779c2p-29, 0x1.d397ede65059bp+23, -0x1.35597b3a2bb99p-11}},
};

TEST(CrossingRounding, CasesWhereTheFastValueMisrounds)
{
	for(const Case& c: kCases)
	{
		// Where long double is wider than double, each case is one where
		// trusting the fast value gives the wrong double.
		if(LDBL_MANT_DIG >= 64)
		{
			double nx(0.0), ny(0.0), ex(0.0), ey(0.0);
			naiveCrossing(c.l, nx, ny);
			ASSERT_TRUE(exactCrossing(c.l, ex, ey));
			EXPECT_FALSE(nx == ex && ny == ey) << c.what << ": no longer a case the bound decides";
		}
		expectCorrectlyRounded(c.l, c.what);
	}
}

// Swapping the lines, their ends, or x with y, and mirroring, keep each
// case one where the rounding is close; the answer follows exactly.
TEST(CrossingRounding, SymmetricVariantsOfTheCases)
{
	for(const Case& c: kCases)
	{
		const Lines& l(c.l);
		const Lines variants[] = {
			{l.b0x, l.b0y, l.b1x, l.b1y, l.a0x, l.a0y, l.a1x, l.a1y},
			{l.a0y, l.a0x, l.a1y, l.a1x, l.b0y, l.b0x, l.b1y, l.b1x},
			{-l.a0x, -l.a0y, -l.a1x, -l.a1y, -l.b0x, -l.b0y, -l.b1x, -l.b1y},
			{l.a0x, l.a0y, l.a1x, l.a1y, l.b1x, l.b1y, l.b0x, l.b0y},
		};
		for(const Lines& v: variants) expectCorrectlyRounded(v, c.what);
	}
}

// Random lines of the kinds above: crossings close to a midpoint below and
// above 2^k (a run of segments ending near 2^k - ulp/4), integers near 2^53,
// and nearly parallel lines.
TEST(CrossingRounding, RandomCrossingsNearRoundingBoundaries)
{
	std::mt19937_64 rng(20261213);
	auto I = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
	auto U = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
	for(int i = 0; i < 60000; ++i)
	{
		Lines l;
		const int kind(i % 3);
		if(kind == 0)
		{
			// Line a runs along y = y0 to beyond 2^k; line b crosses it at
			// 2^k - gap + gap * (m / kk) with m / kk near a half.
			const int k(i % 2 ? 53 : static_cast<int>(I(1, 60)));
			const double P(std::ldexp(1.0, k)), gap(std::ldexp(1.0, k - 53)), sg(I(0, 1) ? 1.0 : -1.0);
			const long kk(I(1 << 10, 1 << 24)), m((kk - 1) / 2 + I(-1, 1));
			const double h(static_cast<double>(I(1, 1 << 10))), y0(static_cast<double>(I(-(1L << 30), -1)));
			l = {sg * static_cast<double>(I(-1000, 1000)) * std::ldexp(1.0, k - 60), y0, sg * (P + gap * 2.0 * static_cast<double>(I(0, 8))), y0,
				sg * (P - gap), y0 + h, sg * (P - gap + gap * static_cast<double>(m)), y0 + h - static_cast<double>(kk)};
		}
		else if(kind == 1)
		{
			const double B(std::ldexp(1.0, 53));
			l = {static_cast<double>(I(-5, 5)), static_cast<double>(I(-5, 5)), B + 2.0 * static_cast<double>(I(-1000, 1000)),
				static_cast<double>(I(1, 1 << 20)), B + 2.0 * static_cast<double>(I(-1000, 1000)), static_cast<double>(I(-(1 << 20), 0)),
				B + 2.0 * static_cast<double>(I(-1000, 1000)), static_cast<double>(I(1, 1 << 20))};
		}
		else
		{
			const double ax(U(-1, 1)), ay(U(-1, 1)), bx(U(-1, 1)), by(U(-1, 1)), e(std::ldexp(1.0, -static_cast<int>(I(5, 40))));
			const double cx(U(-1, 1)), dx(U(-1, 1));
			l = {ax, ay, bx, by, cx, ay + (cx - ax) * (by - ay) / (bx - ax) + U(-e, e), dx, ay + (dx - ax) * (by - ay) / (bx - ax) + U(-e, e)};
		}
		if(I(0, 1))
		{
			std::swap(l.a0x, l.a0y);
			std::swap(l.a1x, l.a1y);
			std::swap(l.b0x, l.b0y);
			std::swap(l.b1x, l.b1y);
		}
		double ex(0.0), ey(0.0);
		if(!exactCrossing(l, ex, ey)) continue;
		double x(0.0), y(0.0);
		ASSERT_TRUE(lineCrossing(Point2(l.a0x, l.a0y), Point2(l.a1x, l.a1y), Point2(l.b0x, l.b0y), Point2(l.b1x, l.b1y), x, y));
		ASSERT_EQ(ex, x) << "case " << i << std::hexfloat << " x " << x << " instead of " << ex;
		ASSERT_EQ(ey, y) << "case " << i << std::hexfloat << " y " << y << " instead of " << ey;
	}
}

} // namespace
