// Oracle for refinement near small input angles: the corners where two
// input directions meet at less than a limit, and whether a triangle lies
// inside such a corner (its corners on the corner's two sides, or its
// shortest edge from one side to the other), by coordinates alone.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "Segment2.h"
#include "Triangle2.h"
#include "dt_oracle.h"

namespace corneroracle {

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;

// The pairs of input directions (input segments and edges of the input's
// convex hull, from the mesh before refinement) that share an end and meet
// there at less than limitDeg, each as its shared end and two far ends.
struct InputCorner
{
	XY apex, a, b;
};

inline std::vector<InputCorner> smallInputCorners(const std::vector<Segment2>& segs, const std::vector<Triangle2*>& vMesh, double limitDeg)
{
	std::vector<std::pair<XY, XY> > vSides;
	for(const Segment2& s: segs) vSides.push_back(std::make_pair(XY{s.getSrc().x(), s.getSrc().y()}, XY{s.getTrg().x(), s.getTrg().y()}));
	for(Triangle2* pT: vMesh)
	{
		for(int i = 0; i < 3; ++i)
		{
			if(pT->getOppositeTriangle(i) != NULL) continue;
			const Point2& a(*pT->getCorner((i + 1) % 3));
			const Point2& b(*pT->getCorner((i + 2) % 3));
			vSides.push_back(std::make_pair(XY{a.x(), a.y()}, XY{b.x(), b.y()}));
		}
	}
	std::vector<InputCorner> vOut;
	for(size_t i = 0; i < vSides.size(); ++i)
	{
		for(size_t j = i + 1; j < vSides.size(); ++j)
		{
			for(int k = 0; k < 4; ++k)
			{
				const XY& p(k < 2 ? vSides[i].first : vSides[i].second);
				const XY& q(k % 2 == 0 ? vSides[j].first : vSides[j].second);
				if(!(p == q)) continue;
				const XY& a(k < 2 ? vSides[i].second : vSides[i].first);
				const XY& b(k % 2 == 0 ? vSides[j].second : vSides[j].first);
				const double ux(a.x - p.x), uy(a.y - p.y), vx(b.x - p.x), vy(b.y - p.y);
				const double angle(std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / 3.141592653589793);
				if(angle > 0.0 && angle < limitDeg) vOut.push_back(InputCorner{p, a, b});
			}
		}
	}
	return vOut;
}

// c lies on segment a-b, up to a billionth of its length.
inline bool nearlyOnSegment(const Point2& c, const XY& a, const XY& b)
{
	const double len(std::hypot(b.x - a.x, b.y - a.y));
	const double t(((c.x() - a.x) * (b.x - a.x) + (c.y() - a.y) * (b.y - a.y)) / (len * len));
	const double d(std::fabs((b.x - a.x) * (c.y() - a.y) - (b.y - a.y) * (c.x() - a.x)) / len);
	return t >= -1e-9 && t <= 1.0 + 1e-9 && d <= 1e-9 * len;
}

// pT lies in the corner of a small input angle: all its corners lie on the
// corner's two sides, or its shortest edge runs from one side to the other.
inline bool insideSmallInputCorner(Triangle2* pT, const std::vector<InputCorner>& vCorners)
{
	int shortest(0);
	for(int i = 1; i < 3; ++i)
	{
		if(pT->getSquaredEdgeLength(i) < pT->getSquaredEdgeLength(shortest)) shortest = i;
	}
	for(const InputCorner& c: vCorners)
	{
		bool aOnA[3], aOnB[3];
		for(int i = 0; i < 3; ++i)
		{
			aOnA[i] = nearlyOnSegment(*pT->getCorner(i), c.apex, c.a);
			aOnB[i] = nearlyOnSegment(*pT->getCorner(i), c.apex, c.b);
		}
		const int p((shortest + 1) % 3), q((shortest + 2) % 3);
		if((aOnA[p] && aOnB[q]) || (aOnB[p] && aOnA[q])) return true;
		if((aOnA[0] || aOnB[0]) && (aOnA[1] || aOnB[1]) && (aOnA[2] || aOnB[2])) return true;
	}
	return false;
}

} // namespace corneroracle
