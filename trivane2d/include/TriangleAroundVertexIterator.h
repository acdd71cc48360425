// Walks the fan of triangles around one vertex: ++ counter-clockwise, --
// clockwise. At the convex hull one step yields NULL (the gap), the next
// step wraps around to the far end of the fan.
#pragma once

#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

class CLASS_DECLSPEC TriangleAroundVertexIterator
{
public:
	explicit TriangleAroundVertexIterator(Point2* pVtx_);
	TriangleAroundVertexIterator(Point2* pVtx_, Triangle2* pStartT);
	// Copies vertex and current triangle; the copy has no previous triangle.
	TriangleAroundVertexIterator(const TriangleAroundVertexIterator& it);
	TriangleAroundVertexIterator& operator=(const TriangleAroundVertexIterator& it);

	TriangleAroundVertexIterator& operator++();
	TriangleAroundVertexIterator& operator--();
	Triangle2* operator*() const { return pT; }
	bool operator==(const TriangleAroundVertexIterator& other) const { return pVtx == other.pVtx && pT == other.pT; }
	bool operator!=(const TriangleAroundVertexIterator& other) const { return !(*this == other); }

	Triangle2* previewNextTriangle();
	Triangle2* previewPrevTriangle();

protected:
	void loop();

	Point2* pVtx;
	Triangle2* pT;
	Triangle2* pPrevT;
};

} // namespace ORVEL_TRIVANE2D
