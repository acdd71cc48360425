// Reading a triangulation back through the public interface into the
// oracle's plain records.
#pragma once

#include <map>
#include <random>
#include <set>
#include <vector>

#include "Trivane_2D.h"
#include "dt_oracle.h"

namespace dttest {

using namespace ORVEL_TRIVANE2D;

// The mesh as a set of triangles, each its corners' coordinates in the
// rotation that starts at the smallest corner (x, then y): equal for equal
// meshes, whatever records hold them.
template<class Mesh>
std::set<std::vector<double> > meshKey(const Mesh& mesh)
{
	std::vector<Triangle2*> vT;
	mesh.getTrianglePointers(vT);
	std::set<std::vector<double> > s;
	for(Triangle2* pT: vT)
	{
		int k(0);
		for(int i = 1; i < 3; ++i)
		{
			if(*pT->getCorner(i) < *pT->getCorner(k)) k = i;
		}
		std::vector<double> v;
		for(int i = 0; i < 3; ++i)
		{
			v.push_back(pT->getCorner((k + i) % 3)->x());
			v.push_back(pT->getCorner((k + i) % 3)->y());
		}
		s.insert(v);
	}
	return s;
}

inline std::vector<dtoracle::Tri> readMesh(const Trivane_2D& dt)
{
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::map<const Triangle2*, int> idx;
	for(size_t i = 0; i < vT.size(); ++i) idx[vT[i]] = int(i);
	std::vector<dtoracle::Tri> out(vT.size());
	for(size_t i = 0; i < vT.size(); ++i)
	{
		for(int k = 0; k < 3; ++k)
		{
			const Point2* p(vT[i]->getCorner(k));
			out[i].c[k] = dtoracle::XY{p->x(), p->y()};
			out[i].idx[k] = p->getCustomIndex();
			const Triangle2* n(vT[i]->getOppositeTriangle(k));
			out[i].nb[k] = (n == NULL) ? -1 : (idx.count(n) ? idx[n] : -2);
		}
	}
	return out;
}

inline std::vector<dtoracle::XY> toXY(const std::vector<Point2>& v)
{
	std::vector<dtoracle::XY> out;
	for(const Point2& p: v) out.push_back(dtoracle::XY{p.x(), p.y()});
	return out;
}

inline std::vector<Point2> indexed(const std::vector<Point2>& v)
{
	std::vector<Point2> out(v);
	for(size_t i = 0; i < out.size(); ++i) out[i].setCustomIndex(int(i));
	return out;
}

inline std::vector<Point2> uniformPoints(size_t n, unsigned seed)
{
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	std::vector<Point2> v;
	for(size_t i = 0; i < n; ++i)
	{
		const double x(u(rng));
		v.push_back(Point2(x, u(rng)));
	}
	return indexed(v);
}

} // namespace dttest
