/// \file
/// Iterator over the triangles around a vertex.
#pragma once

#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

/// Walks the fan of triangles around one vertex: ++ counter-clockwise, --
/// clockwise. At the convex hull one step yields NULL (the gap), the next
/// step wraps around to the far end of the fan. Valid only while the mesh
/// does not change.
class CLASS_DECLSPEC TriangleAroundVertexIterator
{
public:
	/// Starts at the vertex's incident triangle (NULL for NULL or a vertex
	/// outside the mesh: then every step stays NULL).
	explicit TriangleAroundVertexIterator(Point2* pVtx_);
	/// Starts at pStartT, which must have pVtx_ as a corner.
	TriangleAroundVertexIterator(Point2* pVtx_, Triangle2* pStartT);
	/// Copies vertex and current triangle; the copy has no previous triangle.
	TriangleAroundVertexIterator(const TriangleAroundVertexIterator& it);
	TriangleAroundVertexIterator& operator=(const TriangleAroundVertexIterator& it);

	/// Next triangle counter-clockwise (or the gap, or the wrap-around).
	TriangleAroundVertexIterator& operator++();
	/// Next triangle clockwise.
	TriangleAroundVertexIterator& operator--();
	/// The current triangle; NULL in the gap at the hull.
	Triangle2* operator*() const { return pT; }
	bool operator==(const TriangleAroundVertexIterator& other) const { return pVtx == other.pVtx && pT == other.pT; }
	bool operator!=(const TriangleAroundVertexIterator& other) const { return !(*this == other); }

	/// The triangle ++ would reach without moving; NULL at the hull or in the
	/// gap.
	Triangle2* previewNextTriangle();
	/// The triangle -- would reach without moving; NULL at the hull or in the
	/// gap.
	Triangle2* previewPrevTriangle();

protected:
	void loop();

	Point2* pVtx;
	Triangle2* pT;
	Triangle2* pPrevT;
};

} // namespace ORVEL_TRIVANE2D
