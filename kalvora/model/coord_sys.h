// 3x3 frames: camera frames of annotations and body frames of pose-pairs,
// with the orthographic projection used by the view likelihood.
#pragma once

#include <vector>

#include "model/geometry.h"

struct CoordSys {
  // Row i is axis i. Unit rows when built by the constructors, never
  // orthogonalised; frames read from a file keep their numbers as read.
  double axes[3][3];
  // Transpose of the inverse of `axes` (cofactor / determinant), row-major.
  // Equals `axes` for orthonormal rows; column 2 is the viewing direction.
  double inverseTransposed[3][3];

  // The identity frame.
  CoordSys();
  // Rows a, b and a x b (cross product before normalisation), each normalised.
  CoordSys(const Point3& a, const Point3& b);
  // A frame whose rows are taken exactly as given (as stored in files).
  static CoordSys fromRows(const Point3& row0, const Point3& row1, const Point3& row2);

  Point3 row(int i) const { return Point3(axes[i][0], axes[i][1], axes[i][2]); }

  // Recomputes inverseTransposed; no singularity test (singular gives inf/NaN).
  void updateInverseTransposed();

  // Orthographic view of `points` along viewDir, given in this frame's
  // coordinates. Stateless: called from worker threads.
  std::vector<Point2D> project(std::vector<Point3> points, const Point3& viewDir) const;
};

// Body frame of a pose-pair: root-to-root, summed unit spines, their cross product.
CoordSys pairCoordSys(std::vector<Point3> jointsA, std::vector<Point3> jointsB);
