/// \file
/// Basic enumerations and forward declarations shared by the library's
/// public headers.
#pragma once

#include "trivane2d_export.h"

namespace ORVEL_TRIVANE2D {

class Point2;
class Vector2;
class Triangle2;
class GeomTest;

/// Result of the orientation test: CCW means the three points, in the order
/// given, turn counter-clockwise (positive determinant).
enum Orientation2 : int
{
	ORIENTATION2_COLLINEAR = 0,
	ORIENTATION2_CCW = 1,
	ORIENTATION2_CW = 2
};

/// How a constraint segment enters the mesh.
enum ConstraintInsertionStrategy : int
{
	CIS_KEEP_DELAUNAY = 0,  ///< conforming: split by new vertices until its pieces are Delaunay edges
	CIS_IGNORE_DELAUNAY = 1 ///< forced as one edge; the mesh is constrained Delaunay around it
};

} // namespace ORVEL_TRIVANE2D
