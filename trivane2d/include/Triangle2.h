// Mesh triangle: three counter-clockwise corners, the neighbour across the
// edge opposite each corner (NULL on the hull) and a state flag. The corners
// come first in memory; callers read them in place. There is no
// constructor: a pool slot becomes a triangle through setProperties.
#pragma once

#include <iosfwd>
#include <utility>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC Triangle2
{
public:
	Point2* getCorner(int ith) const { return vertices[ith]; }
	void setVertexPointer(int ith, Point2* pVtx) { vertices[ith] = pVtx; }
	Triangle2* getOppositeTriangle(int ith) const { return oppTriangles[ith]; }
	void setOppTriangle(int ith, Triangle2* pT) { oppTriangles[ith] = pT; }
	bool getState() const { return bState; }
	void setState(bool bState_) { bState = bState_; }

	// 0 or 1 for corner 0 or 1, otherwise 2 (also for a non-corner).
	int getIntraTriangleIndex(const Point2* p) const
	{
		if(vertices[0] == p) return 0;
		if(vertices[1] == p) return 1;
		return 2;
	}
	// 0 or 1 for neighbour 0 or 1, otherwise 2.
	int getIntraTriangleIndex(const Triangle2* pT) const
	{
		if(oppTriangles[0] == pT) return 0;
		if(oppTriangles[1] == pT) return 1;
		return 2;
	}
	bool hasVertex(Point2* p) const { return vertices[0] == p || vertices[1] == p || vertices[2] == p; }

	// New corners, each corner's incident triangle set to this one,
	// neighbours NULL, state false.
	void setProperties(Point2* p0, Point2* p1, Point2* p2)
	{
		vertices[0] = p0;
		vertices[1] = p1;
		vertices[2] = p2;
		p0->setIncidentTriangle(this);
		p1->setIncidentTriangle(this);
		p2->setIncidentTriangle(this);
		oppTriangles[0] = oppTriangles[1] = oppTriangles[2] = NULL;
		bState = false;
	}

	// Squared length of the edge opposite corner ith.
	double getSquaredEdgeLength(int ith) const;
	// Heron's formula; NaN corners give a warning and NaN.
	double getArea() const;
	Point2 getBarycenter() const;
	// Circumcentre and whether it is a regular one (false for a degenerate
	// triangle: then a far point is returned).
	std::pair<Point2, bool> getDual() const;

protected:
	Point2* vertices[3];
	Triangle2* oppTriangles[3];
	bool bState;
};

CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const Triangle2& t);

} // namespace ORVEL_TRIVANE2D
