// The arithmetic of the 3D view: how a bone cylinder is placed, how a mouse
// drag turns the scene and how a right drag zooms, and the planar shadow
// projection. No GL calls, so it can be checked headless.
#pragma once

#include <vector>

#include "model/geometry.h"

// gluCylinder runs along +z: the cylinder of a bone p->q is turned by
// `thetaDegrees` about `axis` (only when `rotate`) and has length `length`.
struct BoneTransform {
  double thetaDegrees;
  Point3 axis;
  bool rotate;
  float length;
};
BoneTransform boneTransform(const Point3& p, const Point3& q);

// Left drag by (dx, dy) pixels: the upper-left 3 x 3 block M of the
// column-major 4 x 4 `rotation` becomes R^T M, with R the product of the
// turns about x (vertical motion) and y (horizontal motion).
void applyDragRotation(double rotation[16], int dx, int dy);

// Right drag by (dx, dy): the uniform scale to multiply into the view, or 0
// when the drag is mostly horizontal or would collapse/mirror the view
// (factor 0.05 or less).
float zoomFactor(int dx, int dy);

// M(r, c) = (plane . light) delta(r, c) - light[r] plane[c], column-major.
void shadowMatrix(const double plane[4], const double light[4], double out[16]);

// A pair whose body can be posed: coordinates within the range the
// collision proxies are built for (finite, kMaxProxyCoordinate) and no
// zero bone.
bool isPoseablePair(const std::vector<Point3>& a, const std::vector<Point3>& b);
