// Independent checks for export, cutting and import: exact (GMP) sums of
// triangle areas against the exact area of the convex hull, structure of a
// mesh by exact orientation, constraint chains along a segment, a reader
// of the OBJ files the library writes.
#pragma once

#include <gmp.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Dt2.h"
#include "dt_oracle.h"
#include "test_env.h"

namespace exporacle {

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;

typedef std::vector<XY> Tri3; // three corners

inline Tri3 cornersOf(const Triangle2* pT)
{
	Tri3 t;
	for(int k = 0; k < 3; ++k) t.push_back(XY{pT->getCorner(k)->x(), pT->getCorner(k)->y()});
	return t;
}

inline std::vector<Tri3> cornersOf(const std::vector<Triangle2*>& vT)
{
	std::vector<Tri3> v;
	for(Triangle2* pT: vT) v.push_back(cornersOf(pT));
	return v;
}

// Order- and rotation-free key of a triangle.
inline Tri3 key(Tri3 t)
{
	std::sort(t.begin(), t.end());
	return t;
}

inline std::set<Tri3> keySet(const std::vector<Tri3>& v)
{
	std::set<Tri3> s;
	for(const Tri3& t: v) s.insert(key(t));
	return s;
}

// Exact twice the signed area of each triangle, summed, into 'sum'.
inline void addTwiceAreas(const std::vector<Tri3>& vT, mpq_t sum)
{
	for(const Tri3& t: vT) dtoracle::addTwiceArea(t[0], t[1], t[2], sum);
}

using dtoracle::convexHull;

// True iff the triangles' areas add up exactly to the area of the convex
// hull of 'pts'.
inline bool areaEqualsHull(const std::vector<Tri3>& vT, const std::vector<XY>& pts)
{
	const std::vector<XY> h(convexHull(pts));
	std::vector<Tri3> fan;
	for(size_t i = 1; i + 1 < h.size(); ++i) fan.push_back(Tri3{h[0], h[i], h[i + 1]});
	mpq_t a, b;
	mpq_inits(a, b, NULL);
	addTwiceAreas(vT, a);
	addTwiceAreas(fan, b);
	const bool eq(mpq_equal(a, b) != 0);
	mpq_clears(a, b, NULL);
	return eq;
}

inline bool areaEquals(const std::vector<Tri3>& vA, const std::vector<Tri3>& vB)
{
	mpq_t a, b;
	mpq_inits(a, b, NULL);
	addTwiceAreas(vA, a);
	addTwiceAreas(vB, b);
	const bool eq(mpq_equal(a, b) != 0);
	mpq_clears(a, b, NULL);
	return eq;
}

// Counter-clockwise (exact), symmetric neighbour links across the same
// edge, incident triangles that hold their vertex, and every edge used at
// most once per direction. Empty text when all hold.
inline std::string checkStructure(Dt2& dt)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::set<Triangle2*> sT(vT.begin(), vT.end());
	std::set<std::pair<Point2*, Point2*> > sDirected;
	for(Triangle2* pT: vT)
	{
		const Tri3 c(cornersOf(pT));
		if(dtoracle::orient(c[0], c[1], c[2]) <= 0) return "triangle not counter-clockwise";
		for(int k = 0; k < 3; ++k)
		{
			Triangle2* pInc(pT->getCorner(k)->getIncidentTriangle());
			if(pInc == NULL || sT.count(pInc) == 0 || !pInc->hasVertex(pT->getCorner(k))) return "bad incident triangle";
		}
		for(int i = 0; i < 3; ++i)
		{
			Point2* a(pT->getCorner((i + 1) % 3));
			Point2* b(pT->getCorner((i + 2) % 3));
			if(!sDirected.insert(std::make_pair(a, b)).second) return "directed edge used twice";
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL) continue;
			if(sT.count(pN) == 0) return "neighbour not in the mesh";
			bool bBack(false);
			for(int k = 0; k < 3; ++k)
			{
				if(pN->getOppositeTriangle(k) == pT && pN->getCorner((k + 1) % 3) == b && pN->getCorner((k + 2) % 3) == a) bBack = true;
			}
			if(!bBack) return "neighbour link not symmetric";
		}
	}
	return "";
}

// The mesh vertices that lie on segment pq within a relative tolerance
// (crossing points are rounded), ordered from p to q; then every
// consecutive pair must be a mesh edge that is a constraint. Empty text
// when the segment is present as a constraint chain. minTol: the smallest
// distance counted as on the segment (a few ulps of the coordinates far
// from the origin).
inline std::string checkConstraintChain(Dt2& dt, const XY& p, const XY& q, double minTol = 0.0)
{
	std::vector<Point2*> vV;
	dt.getVertexPointers(vV);
	const double dx(q.x - p.x), dy(q.y - p.y), len2(dx * dx + dy * dy);
	const double tol(std::max(minTol, 1e-9 * std::sqrt(len2)));
	std::vector<std::pair<double, Point2*> > vOn;
	for(Point2* pV: vV)
	{
		const double t(((pV->x() - p.x) * dx + (pV->y() - p.y) * dy) / len2);
		if(t < -1e-12 || t > 1 + 1e-12) continue;
		const double ex(p.x + t * dx - pV->x()), ey(p.y + t * dy - pV->y());
		if(std::sqrt(ex * ex + ey * ey) <= tol) vOn.push_back(std::make_pair(t, pV));
	}
	std::sort(vOn.begin(), vOn.end());
	if(vOn.size() < 2) return "segment ends are no vertices";
	if(!(vOn.front().second->x() == p.x && vOn.front().second->y() == p.y)) return "no vertex at the source";
	if(!(vOn.back().second->x() == q.x && vOn.back().second->y() == q.y)) return "no vertex at the target";
	for(size_t i = 0; i + 1 < vOn.size(); ++i)
	{
		Point2* a(vOn[i].second);
		Point2* b(vOn[i + 1].second);
		if(dt.getAdjacentTriangle(a, b) == NULL && dt.getAdjacentTriangle(b, a) == NULL) return "chain piece is no mesh edge";
		if(!dt.isConstraint(a, b)) return "chain piece is no constraint";
	}
	return "";
}

// Each triangle whose corners were no triangle before (keys in sBefore) is
// constrained Delaunay towards every neighbour: exact in-circle sign, edges
// that are constraints left out. Empty text when all are.
inline std::string checkChangedTrianglesLegal(Dt2& dt, const std::set<Tri3>& sBefore)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	for(Triangle2* pT: vT)
	{
		const Tri3 t(cornersOf(pT));
		if(sBefore.count(key(t))) continue;
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || dt.isConstraint(pT, i)) continue;
			const Point2* pW(pN->getCorner(pN->getIntraTriangleIndex(pT)));
			if(dtoracle::incircle(t[0], t[1], t[2], XY{pW->x(), pW->y()}) > 0) return "changed triangle not locally Delaunay";
		}
	}
	return "";
}

// Lines of an OBJ file as the library writes it.
struct ObjFile
{
	bool ok = true;
	std::string problem;
	std::vector<XY> v;
	std::vector<std::vector<long> > f;
	std::vector<std::string> vLines;
};

inline ObjFile readObj(const std::string& path)
{
	ObjFile obj;
	std::ifstream in(path, std::ios::binary);
	if(!in)
	{
		obj.ok = false;
		obj.problem = "cannot open";
		return obj;
	}
	std::string line;
	while(std::getline(in, line))
	{
		std::istringstream ls(line);
		std::string tag;
		ls >> tag;
		if(tag == "v")
		{
			double x, y, z;
			if(!(ls >> x >> y >> z) || z != 0.0 || line.size() < 2 || line.substr(line.size() - 2) != "0 ")
			{
				obj.ok = false;
				obj.problem = "bad v line: " + line;
			}
			obj.v.push_back(XY{x, y});
			obj.vLines.push_back(line);
		}
		else if(tag == "f")
		{
			std::vector<long> idx(3);
			if(!(ls >> idx[0] >> idx[1] >> idx[2]))
			{
				obj.ok = false;
				obj.problem = "bad f line: " + line;
			}
			obj.f.push_back(idx);
		}
		else
		{
			obj.ok = false;
			obj.problem = "unexpected line: " + line;
		}
	}
	return obj;
}

inline std::string readBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream oss;
	oss << in.rdbuf();
	return oss.str();
}

using testenv::WorkDir;

} // namespace exporacle
