// Exact checks for constraints that run nearly along each other: a chain of
// constraint edges from one end of an input segment to the other through
// vertices within a few units in the last place of its line (crossings and
// shared vertices are rounded), the proper crossings of the input segments,
// and the inputs of the tests, read from tests/data/found or made like
// them.
#pragma once

#include <gmp.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "constraint_testutil.h"

namespace nearcol {

using namespace ORVEL_TRIVANE2D;
using contest::Tri2;
using dtoracle::XY;

// The spacing of doubles at the larger coordinate of w; that of subnormals
// below them.
inline double unitAt(const XY& w)
{
	const double m(std::max(std::fabs(w.x), std::fabs(w.y)));
	return m > 0.0 ? std::max(std::ldexp(1.0, std::ilogb(m) - 52), std::numeric_limits<double>::denorm_min()) : 0.0;
}

// w projects strictly between a and b and lies at most tol off the line ab.
// Exact.
inline bool betweenWithin(const XY& a, const XY& b, const XY& w, double tol)
{
	mpq_t ux, uy, wx, wy, cross, dot, len2, tmp, q;
	mpq_inits(ux, uy, wx, wy, cross, dot, len2, tmp, q, NULL);
	mpq_set_d(ux, b.x);
	mpq_set_d(tmp, a.x);
	mpq_sub(ux, ux, tmp);
	mpq_set_d(wx, w.x);
	mpq_sub(wx, wx, tmp);
	mpq_set_d(uy, b.y);
	mpq_set_d(tmp, a.y);
	mpq_sub(uy, uy, tmp);
	mpq_set_d(wy, w.y);
	mpq_sub(wy, wy, tmp);
	mpq_mul(cross, ux, wy);
	mpq_mul(tmp, uy, wx);
	mpq_sub(cross, cross, tmp);
	mpq_mul(dot, ux, wx);
	mpq_mul(tmp, uy, wy);
	mpq_add(dot, dot, tmp);
	mpq_mul(len2, ux, ux);
	mpq_mul(tmp, uy, uy);
	mpq_add(len2, len2, tmp);
	bool bOk(mpq_sgn(dot) > 0 && mpq_cmp(dot, len2) < 0);
	if(bOk)
	{
		mpq_set_d(q, tol);
		// cross^2 <= tol^2 * len2
		mpq_mul(cross, cross, cross);
		mpq_mul(q, q, q);
		mpq_mul(q, q, len2);
		bOk = mpq_cmp(cross, q) <= 0;
	}
	mpq_clears(ux, uy, wx, wy, cross, dot, len2, tmp, q, NULL);
	return bOk;
}

// w projects strictly between a and b and lies at most ulps units in the
// last place of w's larger coordinate off the line ab. Exact.
inline bool nearlyBetween(const XY& a, const XY& b, const XY& w, double ulps)
{
	return betweenWithin(a, b, w, ulps * unitAt(w));
}

// The exact projection of w onto ab is greater than that of v.
inline bool furtherAlong(const XY& a, const XY& b, const XY& v, const XY& w)
{
	mpq_t ux, uy, dx, dy, tmp, dot;
	mpq_inits(ux, uy, dx, dy, tmp, dot, NULL);
	mpq_set_d(ux, b.x);
	mpq_set_d(tmp, a.x);
	mpq_sub(ux, ux, tmp);
	mpq_set_d(uy, b.y);
	mpq_set_d(tmp, a.y);
	mpq_sub(uy, uy, tmp);
	mpq_set_d(dx, w.x);
	mpq_set_d(tmp, v.x);
	mpq_sub(dx, dx, tmp);
	mpq_set_d(dy, w.y);
	mpq_set_d(tmp, v.y);
	mpq_sub(dy, dy, tmp);
	mpq_mul(dot, ux, dx);
	mpq_mul(tmp, uy, dy);
	mpq_add(dot, dot, tmp);
	const bool bFurther(mpq_sgn(dot) > 0);
	mpq_clears(ux, uy, dx, dy, tmp, dot, NULL);
	return bFurther;
}

// A chain of constraint edges runs from a to b, each step further along ab,
// through vertices within ulps of its line: units in the last place of each
// vertex's larger coordinate, or with bSegmentUnits of the segment's.
inline bool exactChain(Tri2& tri, contest::Adjacency& adj, Point2* a, Point2* b, double ulps, bool bSegmentUnits = false)
{
	const XY xa(contest::xy(a)), xb(contest::xy(b));
	const double segmentTol(ulps * std::max(unitAt(xa), unitAt(xb)));
	std::vector<Point2*> vStack(1, a);
	std::set<Point2*, std::less<Point2*> > sSeen;
	while(!vStack.empty())
	{
		Point2* v(vStack.back());
		vStack.pop_back();
		if(v == b) return true;
		if(!sSeen.insert(v).second) continue;
		for(Point2* w: adj[v])
		{
			if(!tri.isConstraint(v, w)) continue;
			const XY xw(contest::xy(w));
			if(w != b && !betweenWithin(xa, xb, xw, bSegmentUnits ? segmentTol : ulps * unitAt(xw))) continue;
			if(!furtherAlong(xa, xb, contest::xy(v), contest::xy(w))) continue;
			vStack.push_back(w);
		}
	}
	return false;
}

// Pairs of input segments whose interiors cross at one point.
inline size_t properCrossings(const std::vector<Point2>& vPts, const std::vector<std::pair<int, int> >& vEdges)
{
	size_t n(0);
	for(size_t i = 0; i < vEdges.size(); ++i)
	{
		for(size_t j = i + 1; j < vEdges.size(); ++j)
		{
			const XY a(contest::xy(&vPts[vEdges[i].first])), b(contest::xy(&vPts[vEdges[i].second]));
			const XY c(contest::xy(&vPts[vEdges[j].first])), d(contest::xy(&vPts[vEdges[j].second]));
			if(contest::properCross(a, b, c, d)) ++n;
		}
	}
	return n;
}

inline contest::ConInput readFound(const std::string& name)
{
	contest::ConInput in;
	contest::readConInput(std::string(TESTDATA_DIR) + "/found/" + name, in);
	return in;
}

// Scaled by 2^k: exactly, wherever the coordinates stay normal doubles.
inline std::vector<Point2> scaled(const std::vector<Point2>& vPts, int k)
{
	std::vector<Point2> vOut;
	for(const Point2& p: vPts) vOut.push_back(Point2(std::ldexp(p.x(), k), std::ldexp(p.y(), k)));
	return vOut;
}

// Points on y = x / 3 near (50, 465), the positions 1.5e-4 apart, each
// moved off the line by up to 'offset' (rounding alone for 0), and
// segments between random pairs of them: they overlap, and cross at tiny
// angles. The same input for a seed on every run.
inline contest::ConInput nearlyCollinearInput(unsigned seed, int n, int m, double offset)
{
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	contest::ConInput in;
	for(int i = 0; i < n; ++i)
	{
		const double t(double(rng() % 200) * 1.5e-4);
		const double off((u(rng) * 2.0 - 1.0) * offset);
		in.vPoints.push_back(Point2(50.0 + t, 464.9776 + t / 3.0 + off));
	}
	while(int(in.vEdges.size()) < m)
	{
		const int a(int(rng() % n)), b(int(rng() % n));
		if(!(in.vPoints[a] == in.vPoints[b])) in.vEdges.push_back(std::make_pair(a, b));
	}
	return in;
}

} // namespace nearcol
