/// \file
/// Mesh triangle.
#pragma once

#include <iosfwd>
#include <utility>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

/// A triangle of a mesh: three counter-clockwise corners, the neighbour
/// across the edge opposite each corner (NULL on the convex hull) and a
/// state flag. Triangles are owned by their triangulation and reused: a
/// Triangle2* is valid only until the next change of the mesh. The corners
/// come first in memory; callers read them in place. There is no
/// constructor: a pool slot becomes a triangle through setProperties.
/// Indices ith are 0, 1 or 2; other values are undefined behaviour.
class CLASS_DECLSPEC Triangle2
{
public:
	/// Corner ith (a vertex owned by the triangulation).
	Point2* getCorner(int ith) const { return vertices[ith]; }
	/// For the triangulation's own records: never change a mesh triangle.
	void setVertexPointer(int ith, Point2* pVtx) { vertices[ith] = pVtx; }
	/// The neighbour across the edge opposite corner ith; NULL on the hull.
	Triangle2* getOppositeTriangle(int ith) const { return oppTriangles[ith]; }
	/// For the triangulation's own records.
	void setOppTriangle(int ith, Triangle2* pT) { oppTriangles[ith] = pT; }
	/// A flag the library uses while it works; false in between calls.
	bool getState() const { return bState; }
	void setState(bool bState_) { bState = bState_; }

	/// 0 or 1 for corner 0 or 1, otherwise 2 (also for a non-corner).
	int getIntraTriangleIndex(const Point2* p) const
	{
		if(vertices[0] == p) return 0;
		if(vertices[1] == p) return 1;
		return 2;
	}
	/// 0 or 1 for neighbour 0 or 1, otherwise 2.
	int getIntraTriangleIndex(const Triangle2* pT) const
	{
		if(oppTriangles[0] == pT) return 0;
		if(oppTriangles[1] == pT) return 1;
		return 2;
	}
	/// p is one of the corners (by address).
	bool hasVertex(Point2* p) const { return vertices[0] == p || vertices[1] == p || vertices[2] == p; }

	/// New corners, each corner's incident triangle set to this one,
	/// neighbours NULL, state false. For the triangulation's own records.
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

	/// Squared length of the edge opposite corner ith.
	double getSquaredEdgeLength(int ith) const;
	/// Area by Heron's formula; NaN corners give a warning and NaN.
	double getArea() const;
	/// Mean of the corners; custom index -1.
	Point2 getBarycenter() const;
	/// Circumcentre and whether it is a regular one (false for a degenerate
	/// triangle: then a far point is returned).
	std::pair<Point2, bool> getDual() const;

protected:
	Point2* vertices[3];
	Triangle2* oppTriangles[3];
	bool bState;
};

/// Writes the triangle's address and its three corners.
CLASS_DECLSPEC std::ostream& operator<<(std::ostream& stream, const Triangle2& t);

} // namespace ORVEL_TRIVANE2D
