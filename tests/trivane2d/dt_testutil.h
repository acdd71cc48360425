// Reading a triangulation back through the public interface into the
// oracle's plain records.
#pragma once

#include <map>
#include <random>
#include <vector>

#include "Trivane_2D.h"
#include "dt_oracle.h"

namespace dttest {

using namespace ORVEL_TRIVANE2D;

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
