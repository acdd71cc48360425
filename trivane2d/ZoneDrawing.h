// Every mesh edge once into a PostScript writer, constraint edges marked
// in red on request (the whole-mesh layer of the zone pictures).
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Dt2.h"
#include "Visualizer2.h"

namespace ORVEL_TRIVANE2D {

inline void drawWholeMesh(Dt2& dt, Visualizer2& vis, bool bWithConstraints = true)
{
	typedef std::pair<Point2*, Point2*> Edge;
	std::vector<Triangle2*> vT;
	dt.getTrianglePointers(vT);
	std::set<Edge> sPlain, sConstraint;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			Point2* pA(pT->getCorner((i + 1) % 3));
			Point2* pB(pT->getCorner((i + 2) % 3));
			if(pB < pA) std::swap(pA, pB);
			if(bWithConstraints && dt.isConstraint(pA, pB)) sConstraint.insert(Edge(pA, pB));
			else sPlain.insert(Edge(pA, pB));
		}
	}
	const Color plain(0.0, 0.0, 0.0, 1e-5, false);
	const Color marked(1.0, 0.0, 0.0, 0.1, false);
	for(const Edge& e: sPlain) vis.addObject(Segment2(*e.first, *e.second), plain);
	for(const Edge& e: sConstraint) vis.addObject(Segment2(*e.first, *e.second), marked);
}

} // namespace ORVEL_TRIVANE2D
