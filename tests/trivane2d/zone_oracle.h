// Independent checks for zones and refinement: exact triangle areas summed
// in GMP rationals, the shoelace area of a polygon, crossing-number
// point-in-polygon on triangle centroids, and a structure plus
// constrained-Delaunay check of a whole mesh with exact signs.
#pragma once

#include <gmp.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ConstraintMgr.h"
#include "Segment2.h"
#include "Dt2.h"
#include "Zone2.h"
#include "dt_oracle.h"

namespace zoneoracle {

using namespace ORVEL_TRIVANE2D;

struct PolyXY
{
	std::vector<dtoracle::XY> v;
};

// Exact sum of the triangles' areas.
inline double exactArea(const std::vector<Triangle2*>& vT)
{
	mpq_t sum, two;
	mpq_inits(sum, two, NULL);
	for(Triangle2* pT: vT)
	{
		dtoracle::addTwiceArea(dtoracle::XY{pT->getCorner(0)->x(), pT->getCorner(0)->y()},
							   dtoracle::XY{pT->getCorner(1)->x(), pT->getCorner(1)->y()},
							   dtoracle::XY{pT->getCorner(2)->x(), pT->getCorner(2)->y()}, sum);
	}
	mpq_set_ui(two, 2, 1);
	mpq_div(sum, sum, two);
	const double d(mpq_get_d(sum));
	mpq_clears(sum, two, NULL);
	return d;
}

// Shoelace area of a simple polygon (either orientation), exactly.
inline double shoelace(const std::vector<dtoracle::XY>& poly)
{
	mpq_t sum, a, b, c, d;
	mpq_inits(sum, a, b, c, d, NULL);
	for(size_t i = 0; i < poly.size(); ++i)
	{
		const dtoracle::XY& p(poly[i]);
		const dtoracle::XY& q(poly[(i + 1) % poly.size()]);
		mpq_set_d(a, p.x); mpq_set_d(b, q.y);
		mpq_mul(a, a, b);
		mpq_set_d(c, q.x); mpq_set_d(d, p.y);
		mpq_mul(c, c, d);
		mpq_sub(a, a, c);
		mpq_add(sum, sum, a);
	}
	mpq_set_ui(a, 2, 1);
	mpq_div(sum, sum, a);
	const double r(std::fabs(mpq_get_d(sum)));
	mpq_clears(sum, a, b, c, d, NULL);
	return r;
}

inline std::vector<dtoracle::XY> rect(double x0, double y0, double x1, double y1)
{
	return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Random points in [0, 10]^2 plus the four corners of that square.
inline void fillPoints(Dt2& dt, size_t n, unsigned seed)
{
	std::mt19937 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 10.0);
	std::vector<Point2> v = {Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10)};
	for(size_t i = 0; i < n; ++i)
	{
		const double x(u(rng));
		v.push_back(Point2(x, u(rng)));
	}
	dt.insert(v, NULL);
}

inline std::vector<Triangle2*> trianglesOf(Zone2* pZone)
{
	std::vector<Triangle2*> v;
	pZone->getTriangles(v);
	return v;
}

inline dtoracle::XY centroid(const Triangle2* pT)
{
	return dtoracle::XY{(pT->getCorner(0)->x() + pT->getCorner(1)->x() + pT->getCorner(2)->x()) / 3.0,
						(pT->getCorner(0)->y() + pT->getCorner(1)->y() + pT->getCorner(2)->y()) / 3.0};
}

// Crossing number; points on the boundary are not asked about.
inline bool insidePolygon(const dtoracle::XY& p, const std::vector<dtoracle::XY>& poly)
{
	bool in(false);
	for(size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
	{
		const dtoracle::XY& a(poly[i]);
		const dtoracle::XY& b(poly[j]);
		if((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
	}
	return in;
}

inline std::vector<Segment2> polygonSegments(const std::vector<dtoracle::XY>& poly)
{
	std::vector<Segment2> v;
	for(size_t i = 0; i < poly.size(); ++i)
	{
		const dtoracle::XY& a(poly[i]);
		const dtoracle::XY& b(poly[(i + 1) % poly.size()]);
		v.push_back(Segment2(Point2(a.x, a.y), Point2(b.x, b.y)));
	}
	return v;
}

// Counter-clockwise triangles, symmetric neighbour links, every corner's
// incident triangle holding it, and every edge that is no constraint
// locally Delaunay (exact signs). Returns an empty text when all hold.
inline std::string checkConstrainedMesh(Dt2& dt)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::set<Triangle2*> sT(vT.begin(), vT.end());
	for(Triangle2* pT: vT)
	{
		dtoracle::XY c[3];
		for(int k = 0; k < 3; ++k)
		{
			c[k] = dtoracle::XY{pT->getCorner(k)->x(), pT->getCorner(k)->y()};
			Triangle2* pInc(pT->getCorner(k)->getIncidentTriangle());
			if(pInc == NULL || sT.count(pInc) == 0 || !pInc->hasVertex(pT->getCorner(k))) return "bad incident triangle";
		}
		if(dtoracle::orient(c[0], c[1], c[2]) <= 0) return "triangle not counter-clockwise";
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL) continue;
			if(sT.count(pN) == 0) return "neighbour not in the mesh";
			Point2* a(pT->getCorner((i + 1) % 3));
			Point2* b(pT->getCorner((i + 2) % 3));
			int back(-1);
			for(int k = 0; k < 3; ++k)
			{
				if(pN->getOppositeTriangle(k) == pT && pN->getCorner((k + 1) % 3) == b && pN->getCorner((k + 2) % 3) == a) back = k;
			}
			if(back < 0) return "neighbour link not symmetric";
			if(dt.isConstraint(a, b)) continue;
			const dtoracle::XY d{pN->getCorner(back)->x(), pN->getCorner(back)->y()};
			if(dtoracle::incircle(c[0], c[1], c[2], d) > 0) return "edge not locally Delaunay";
		}
	}
	return "";
}

// The mesh vertices that lie exactly on segment ab (ends included), sorted
// along it, and whether each consecutive pair is a constraint mesh edge.
inline bool segmentIsConstraintChain(Dt2& dt, const dtoracle::XY& a, const dtoracle::XY& b, size_t* pNumPieces = NULL)
{
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	std::map<dtoracle::XY, Point2*> onSeg;
	for(Point2* p: vV)
	{
		const dtoracle::XY q{p->x(), p->y()};
		if(dtoracle::orient(a, b, q) != 0) continue;
		const dtoracle::XY lo(a < b ? a : b), hi(a < b ? b : a);
		if(q < lo || hi < q) continue;
		onSeg[q] = p;
	}
	if(onSeg.size() < 2) return false;
	std::vector<Point2*> chain;
	for(auto& kv: onSeg) chain.push_back(kv.second);
	if(pNumPieces != NULL) *pNumPieces = chain.size() - 1;
	for(size_t i = 0; i + 1 < chain.size(); ++i)
	{
		if(!dt.isConstraint(chain[i], chain[i + 1])) return false;
		if(dt.getAdjacentTriangle(chain[i], chain[i + 1]) == NULL && dt.getAdjacentTriangle(chain[i + 1], chain[i]) == NULL) return false;
	}
	return true;
}

} // namespace zoneoracle
