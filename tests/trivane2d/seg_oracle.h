// Exact reference classification of two closed segments, from the exact
// intersection set: orientations by GMP rationals (predicate_oracle.h),
// collinear overlaps by the lexicographic order of points along the line.
#pragma once

#include <gmp.h>

#include <utility>

#include "predicate_oracle.h"

namespace segoracle {

// Same numbering as the checker's kinds: 1 none, 2 overlap in more than a
// point, 3 one point that is not an endpoint of both, 4 a shared endpoint.
enum Kind
{
	K_NONE = 1,
	K_SEGMENT = 2,
	K_POINT = 3,
	K_ENDPOINT = 4
};

struct P
{
	double x, y;
	bool operator==(const P& o) const { return x == o.x && y == o.y; }
	bool operator<(const P& o) const { return x < o.x || (x == o.x && y < o.y); }
};

inline int orient(const P& a, const P& b, const P& c) { return predoracle::orientation(a.x, a.y, b.x, b.y, c.x, c.y); }

// p on the closed segment ab (a may equal b).
inline bool onSegment(const P& a, const P& b, const P& p)
{
	if(orient(a, b, p) != 0) return false;
	const P lo(a < b ? a : b), hi(a < b ? b : a);
	return !(p < lo) && !(hi < p);
}

inline Kind classify(P a, P b, P c, P d)
{
	const bool degA(a == b), degB(c == d);
	if(degA && degB) return a == c ? K_ENDPOINT : K_NONE;
	if(degA)
	{
		std::swap(a, c);
		std::swap(b, d);
	}
	if(degA || degB)
	{
		// c == d is a point.
		if(!onSegment(a, b, c)) return K_NONE;
		return (c == a || c == b) ? K_ENDPOINT : K_POINT;
	}
	const int o1(orient(c, d, a)), o2(orient(c, d, b)), o3(orient(a, b, c)), o4(orient(a, b, d));
	if(o3 == 0 && o4 == 0)
	{
		const P lo1(a < b ? a : b), hi1(a < b ? b : a), lo2(c < d ? c : d), hi2(c < d ? d : c);
		const P lo(lo1 < lo2 ? lo2 : lo1), hi(hi1 < hi2 ? hi1 : hi2);
		if(hi < lo) return K_NONE;
		if(lo == hi) return K_ENDPOINT;
		return K_SEGMENT;
	}
	if(o1 * o2 > 0 || o3 * o4 > 0) return K_NONE;
	P x;
	if(o3 == 0) x = c;
	else if(o4 == 0) x = d;
	else if(o1 == 0) x = a;
	else if(o2 == 0) x = b;
	else return K_POINT;
	const bool endA(x == a || x == b), endB(x == c || x == d);
	return (endA && endB) ? K_ENDPOINT : K_POINT;
}

// Exact intersection of the lines ab and cd (not parallel), rounded to
// doubles.
inline void lineIntersection(const P& a, const P& b, const P& c, const P& d, double& x, double& y)
{
	mpq_t ax, ay, bx, by, cx, cy, dx, dy, den, t, u, v, w;
	mpq_t* all[] = {&ax, &ay, &bx, &by, &cx, &cy, &dx, &dy, &den, &t, &u, &v, &w};
	for(mpq_t* q : all) mpq_init(*q);
	mpq_set_d(ax, a.x);
	mpq_set_d(ay, a.y);
	mpq_set_d(bx, b.x);
	mpq_set_d(by, b.y);
	mpq_set_d(cx, c.x);
	mpq_set_d(cy, c.y);
	mpq_set_d(dx, d.x);
	mpq_set_d(dy, d.y);
	// r = b - a, s = d - c; t = ((c - a) x s) / (r x s); X = a + t r.
	mpq_sub(bx, bx, ax);
	mpq_sub(by, by, ay);
	mpq_sub(dx, dx, cx);
	mpq_sub(dy, dy, cy);
	mpq_mul(u, bx, dy);
	mpq_mul(v, by, dx);
	mpq_sub(den, u, v);
	mpq_sub(cx, cx, ax);
	mpq_sub(cy, cy, ay);
	mpq_mul(u, cx, dy);
	mpq_mul(v, cy, dx);
	mpq_sub(t, u, v);
	mpq_div(t, t, den);
	mpq_mul(w, t, bx);
	mpq_add(w, w, ax);
	x = mpq_get_d(w);
	mpq_mul(w, t, by);
	mpq_add(w, w, ay);
	y = mpq_get_d(w);
	for(mpq_t* q : all) mpq_clear(*q);
}

} // namespace segoracle
