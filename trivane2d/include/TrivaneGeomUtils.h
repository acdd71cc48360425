/// \file
/// Exported geometry helpers: a point on a segment's line near its middle,
/// ordering segments into a closed ring, and the border of a triangle set.
#pragma once

#include <vector>

#include "Point2.h"
#include "Segment2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

/// The midpoint of p0p1, shifted in each coordinate by at most 1/100 of the
/// segment's extent and at most 2^-10 of the coordinates' binary magnitude,
/// until the exact orientation test puts it on the line p0p1 as far as
/// doubles allow. No triangle, custom index -1. Finite points only. Safe to
/// call from several threads at once.
CLASS_DECLSPEC Point2 centerWithShift(const Point2& p0, const Point2& p1);

/// Reorders and reorients the segments into one closed ring that starts with
/// segments[0] in its own direction (end points must match exactly). Returns false (vector untouched) when
/// the segments do not form a ring through segment 0; segments the walk does
/// not reach are dropped on success.
CLASS_DECLSPEC bool sortRing(std::vector<Segment2>& segments);

/// Appends every edge of the given triangles whose neighbour is NULL or not
/// in the set, in the triangle's counter-clockwise direction, so that the
/// set lies left of each segment (borders is not cleared). The triangles
/// must belong to one live mesh.
CLASS_DECLSPEC void getBorders(const std::vector<Triangle2*>& triangles, std::vector<Segment2>& borders);

} // namespace ORVEL_TRIVANE2D
