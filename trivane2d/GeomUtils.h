// Free geometry functions shared by constraint insertion, refinement,
// cutting, import, zones, test data and the segment checker.
#pragma once

#include <vector>

#include "GeomTest.h"
#include "Point2.h"
#include "Segment2.h"
#include "Triangle2.h"
#include "TrivaneGeomUtils.h"

namespace ORVEL_TRIVANE2D {

// Overlap [lo, hi] of the closed intervals [a0, a1] and [b0, b1] (each pair
// in either order). Disjoint intervals: a warning and lo = +DBL_MAX,
// hi = -DBL_MAX.
void commonRange(double a0, double a1, double b0, double b1, double& lo, double& hi);

// Where line p1p2 meets line p3p4, clamped per coordinate into the overlap
// of the two segments' x and y ranges; parallel lines give the centre of
// that overlap. A shared endpoint is returned as it is.
void getClampedLineIntersection(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& p4, double& x, double& y);

// Searches x in [q.x - step, q.x + step] at height q.y for the crossing of
// the line p0p1 (bisection on exact orientations); q.x if the window holds
// no sign change.
double bisectToLine(const Point2& p0, const Point2& p1, const Point2& q, double step);

// A point on the edge of pT opposite corner i that does not lie strictly
// inside pT (exact orientations: the point may lie beyond any filter bound).
Point2 getEdgeSplitPoint(Triangle2* pT, int i);

// The hull vertex before pV (bBefore) or after it, where pT is a triangle
// at pV next to a hull edge at pV: a rotation around pV away from that edge
// to the other hull edge at pV. NULL when none is found (pV inside).
Point2* hullNeighbour(Triangle2* pT, Point2* pV, bool bBefore);

// Signed distance of (x, y) from the line a->b, positive on its left. In
// long double: split points choose among distances far below a unit in the
// last place of the coordinates.
long double distLeft(const Point2& a, const Point2& b, long double x, long double y);

// The crossing of the lines a0a1 and b0b1, each coordinate the double
// nearest to the exact one; false when the lines are parallel.
bool lineCrossing(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, double& x, double& y);

// Intersection of segments a0a1 and b0b1: a shared endpoint, else the
// correctly rounded crossing (an end where rounding took it past one).
// False when no usable point exists.
bool getIntersectionPoint(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& out);

// q strictly inside the segment ab, for q exactly collinear with a and b:
// decided on the coordinates, without rounded distances.
bool isStrictlyInsideCollinear(const Point2& a, const Point2& b, const Point2& q);

// v lies on the segment p-q and is neither end (orientation by geomTest).
bool isStrictlyInsideSegment(const GeomTest& geomTest, const Point2& v, const Point2& p, const Point2& q);

// Edge-connected components of the triangle set (duplicates collapse).
void getConnectedComponents(std::vector<Triangle2*> triangles, std::vector<std::vector<Triangle2*> >& components);

} // namespace ORVEL_TRIVANE2D
