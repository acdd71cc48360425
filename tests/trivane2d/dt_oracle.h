// Independent checks of a triangulation: exact GMP orientation and in-circle
// signs computed here from the coordinates, neighbour consistency, hull size
// by a monotone chain, and a brute-force empty-circle test. Nothing here uses
// the library's predicates.
#pragma once

#include <gmp.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace dtoracle {

struct XY
{
	double x, y;
	bool operator<(const XY& o) const { return x < o.x || (x == o.x && y < o.y); }
	bool operator==(const XY& o) const { return x == o.x && y == o.y; }
};

// Twice the signed area of triangle a, b, c, exactly, added to 'sum'.
inline void addTwiceArea(const XY& a, const XY& b, const XY& c, mpq_t sum)
{
	mpq_t ax, ay, bx, by, cx, cy, l, r;
	mpq_inits(ax, ay, bx, by, cx, cy, l, r, NULL);
	mpq_set_d(ax, a.x); mpq_set_d(ay, a.y);
	mpq_set_d(bx, b.x); mpq_set_d(by, b.y);
	mpq_set_d(cx, c.x); mpq_set_d(cy, c.y);
	mpq_sub(bx, bx, ax); mpq_sub(by, by, ay);
	mpq_sub(cx, cx, ax); mpq_sub(cy, cy, ay);
	mpq_mul(l, bx, cy);
	mpq_mul(r, by, cx);
	mpq_sub(l, l, r);
	mpq_add(sum, sum, l);
	mpq_clears(ax, ay, bx, by, cx, cy, l, r, NULL);
}

// Sign of (b-a) x (c-a), exactly.
inline int orient(const XY& a, const XY& b, const XY& c)
{
	mpq_t det;
	mpq_init(det);
	addTwiceArea(a, b, c, det);
	const int s(mpq_sgn(det));
	mpq_clear(det);
	return s;
}

// Sign of the lifted determinant: > 0 when d lies strictly inside the
// circle through the counter-clockwise triangle a, b, c.
inline int incircle(const XY& a, const XY& b, const XY& c, const XY& d)
{
	mpq_t v[6], la, lb, lc, t0, t1, det, tmp;
	for(int i = 0; i < 6; ++i) mpq_init(v[i]);
	mpq_inits(la, lb, lc, t0, t1, det, tmp, NULL);
	const XY* p[3] = {&a, &b, &c};
	mpq_t dx, dy;
	mpq_inits(dx, dy, NULL);
	mpq_set_d(dx, d.x);
	mpq_set_d(dy, d.y);
	for(int i = 0; i < 3; ++i)
	{
		mpq_set_d(v[2 * i], p[i]->x);
		mpq_sub(v[2 * i], v[2 * i], dx);
		mpq_set_d(v[2 * i + 1], p[i]->y);
		mpq_sub(v[2 * i + 1], v[2 * i + 1], dy);
	}
	mpq_t* l[3] = {&la, &lb, &lc};
	for(int i = 0; i < 3; ++i)
	{
		mpq_mul(*l[i], v[2 * i], v[2 * i]);
		mpq_mul(tmp, v[2 * i + 1], v[2 * i + 1]);
		mpq_add(*l[i], *l[i], tmp);
	}
	mpq_set_ui(det, 0, 1);
	for(int i = 0; i < 3; ++i)
	{
		const int j((i + 1) % 3), k((i + 2) % 3);
		mpq_mul(t0, v[2 * j], v[2 * k + 1]);
		mpq_mul(t1, v[2 * k], v[2 * j + 1]);
		mpq_sub(t0, t0, t1);
		mpq_mul(t0, t0, *l[i]);
		mpq_add(det, det, t0);
	}
	const int s(mpq_sgn(det));
	for(int i = 0; i < 6; ++i) mpq_clear(v[i]);
	mpq_clears(la, lb, lc, t0, t1, det, tmp, dx, dy, NULL);
	return s;
}

// Convex hull corners, counter-clockwise, collinear hull points excluded
// (strict monotone chain, exact turns); fewer than three distinct points
// come back as they are.
inline std::vector<XY> convexHull(std::vector<XY> pts)
{
	std::sort(pts.begin(), pts.end());
	pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
	if(pts.size() < 3) return pts;
	std::vector<XY> h(2 * pts.size());
	size_t k(0);
	for(size_t i = 0; i < pts.size(); ++i)
	{
		while(k >= 2 && orient(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
		h[k++] = pts[i];
	}
	for(size_t i = pts.size() - 1, t = k + 1; i > 0; --i)
	{
		while(k >= t && orient(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
		h[k++] = pts[i - 1];
	}
	h.resize(k - 1);
	return h;
}

// Number of convex-hull vertices of the distinct points.
inline size_t hullSize(const std::vector<XY>& pts) { return convexHull(pts).size(); }

// Number of distinct points on the boundary of the convex hull (hull
// corners and points in the middle of hull edges): h in T = 2n - 2 - h.
inline size_t boundarySize(std::vector<XY> pts)
{
	std::sort(pts.begin(), pts.end());
	pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
	if(pts.size() < 3) return pts.size();
	const std::vector<XY> h(convexHull(pts));
	size_t num(0);
	for(const XY& p: pts)
	{
		for(size_t e = 0; e < h.size(); ++e)
		{
			const XY& a(h[e]);
			const XY& b(h[(e + 1) % h.size()]);
			if(orient(a, b, p) != 0) continue;
			if(std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
			   p.y <= std::max(a.y, b.y))
			{
				++num;
				break;
			}
		}
	}
	return num;
}

inline size_t numDistinct(std::vector<XY> pts)
{
	std::sort(pts.begin(), pts.end());
	return size_t(std::unique(pts.begin(), pts.end()) - pts.begin());
}

// A triangle as read from the library: corner coordinates plus, for each
// edge i (opposite corner i), the index of the neighbour in the same list
// (-1 on the hull).
struct Tri
{
	XY c[3];
	int idx[3];   // custom indices of the corners
	int nb[3];
};

struct Report
{
	bool ok = true;
	std::string what;
	void fail(const std::string& s)
	{
		if(ok) what = s;
		ok = false;
	}
};

// Structure and local Delaunay property. 'strictLocal': every edge's far
// corner must not lie strictly inside the circumcircle.
inline Report checkMesh(const std::vector<Tri>& tris)
{
	Report r;
	for(size_t t = 0; t < tris.size(); ++t)
	{
		const Tri& T(tris[t]);
		if(orient(T.c[0], T.c[1], T.c[2]) <= 0) r.fail("triangle not counter-clockwise");
		for(int i = 0; i < 3; ++i)
		{
			const int n(T.nb[i]);
			if(n < 0) continue;
			const Tri& N(tris[n]);
			const XY& a(T.c[(i + 1) % 3]);
			const XY& b(T.c[(i + 2) % 3]);
			int back(-1);
			for(int k = 0; k < 3; ++k)
			{
				if(N.nb[k] == int(t) && N.c[(k + 1) % 3] == b && N.c[(k + 2) % 3] == a) back = k;
			}
			if(back < 0)
			{
				r.fail("neighbour link not symmetric");
				continue;
			}
			if(incircle(T.c[0], T.c[1], T.c[2], N.c[back]) > 0) r.fail("edge not locally Delaunay");
		}
	}
	return r;
}

// Brute force: no input point strictly inside any circumcircle.
inline bool emptyCircles(const std::vector<Tri>& tris, const std::vector<XY>& pts)
{
	for(const Tri& T: tris)
	{
		for(const XY& p: pts)
		{
			if(incircle(T.c[0], T.c[1], T.c[2], p) > 0) return false;
		}
	}
	return true;
}

// Triangle set as sorted coordinate triples (order- and rotation-free).
inline std::set<std::vector<XY>> triangleSet(const std::vector<Tri>& tris)
{
	std::set<std::vector<XY>> s;
	for(const Tri& T: tris)
	{
		std::vector<XY> v(T.c, T.c + 3);
		std::sort(v.begin(), v.end());
		s.insert(v);
	}
	return s;
}

} // namespace dtoracle
