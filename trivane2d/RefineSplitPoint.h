// Where refinement splits a constraint segment or a hull edge: at the double
// nearest to a point of the exact segment that the edge is a piece of, so
// that every piece of a constraint stays within rounding of its line
// however often it is split.
#pragma once

#include "Point2.h"
#include "Triangle2.h"

namespace ORVEL_TRIVANE2D {

// The piece p-q of the segment r0-r1 (its input segment, or p-q itself)
// is an interior edge of the mesh: out is the double nearest to the point
// of r0-r1 whose main coordinate (x where r0-r1 runs more along x, else y)
// is the middle of p's and q's. False when no double lies strictly between
// them along that axis: the piece cannot be split.
bool getSegmentSplitPoint(const Point2& r0, const Point2& r1, const Point2& p, const Point2& q, Point2& out);

// The edge of pT opposite corner i lies on the convex hull and is a piece
// of r0-r1. out is a point near the middle of the edge on its line or just
// outside the hull that keeps every hull vertex on the hull, so that no
// triangle is left between the new vertex's two edges and the hull: a
// point of the segment's outward chain (OutwardChain.h), the segment's
// point rounded to doubles, where the chain has one near the middle; else
// a point bent outwards just enough that splits down to pieces of
// lengthFloor find room. False when none exists.
bool getHullSplitPoint(const Point2& r0, const Point2& r1, Triangle2* pT, int i, double lengthFloor, Point2& out);

} // namespace ORVEL_TRIVANE2D
