// The import's check that its triangles form one mesh, made before anything
// is created: no two triangles on the same side of an edge, no border edges
// that cross or touch inside an edge, no place covered twice. Exact
// orientations, O(n log n) in the number of triangles.
#pragma once

#include <cstddef>
#include <vector>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

struct ImportOverlap
{
	enum Kind
	{
		NONE,
		SAME_SIDE,     // triA and triB hold the same directed edge
		BORDERS_MEET,  // an edge of triA and one of triB cross, overlap or touch inside an edge
		COVERED_TWICE  // the area next to triA is covered twice
	};
	Kind kind = NONE;
	size_t triA = 0; // the smaller index where there are two
	size_t triB = 0;
	Point2 where;    // a point of the fault
};

// vCorners: three points per triangle, each triple counter-clockwise.
// vBorder: when there is no fault, the border edges the check found, in
// input order, each as the index of its source corner in vCorners (its
// target is the next corner of the same triple); empty otherwise.
ImportOverlap findImportOverlap(const std::vector<Point2>& vCorners, std::vector<size_t>& vBorder);

} // namespace ORVEL_TRIVANE2D
