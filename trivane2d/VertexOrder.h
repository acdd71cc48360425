// The order of vertices wherever a result depends on it (segment
// directions, work lists, tie-breaks of refinement): by coordinates, x then
// y. Coordinates identify a mesh's vertices, and unlike addresses the order
// is the same in every run.
#pragma once

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

inline bool vertexLess(const Point2* pA, const Point2* pB)
{
	return *pA < *pB;
}

} // namespace ORVEL_TRIVANE2D
