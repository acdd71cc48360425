/*
 * Keeps 3x3 frames whose rows are axes, together with their cofactor-based inverse transpose. The
 * constructors and fromRows write the rows through setRows, which recomputes inverseTransposed
 * last, so code that edits axes directly must call updateInverseTransposed itself. project turns a
 * view direction given in frame coordinates into a world direction and projects points
 * orthographically onto a screen whose up axis is world y tilted square to that direction.
 */
#include "model/coord_sys.h"

namespace {

// pi/2 as the program takes it.
constexpr double kQuarterTurn = 1.570795;

void setRows(CoordSys& frame, const Point3& r0, const Point3& r1, const Point3& r2) {
  const Point3 rows[3] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    frame.axes[i][0] = rows[i].x;
    frame.axes[i][1] = rows[i].y;
    frame.axes[i][2] = rows[i].z;
  }
  frame.updateInverseTransposed();
}

}  // namespace

CoordSys::CoordSys() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes[i][j] = (i == j) ? 1.0 : 0.0;
  updateInverseTransposed();
}

CoordSys::CoordSys(const Point3& a, const Point3& b) {
  Point3 r0 = a, r1 = b, r2 = a.cross(b);
  r0.normalize();
  r1.normalize();
  r2.normalize();
  setRows(*this, r0, r1, r2);
}

CoordSys CoordSys::fromRows(const Point3& row0, const Point3& row1, const Point3& row2) {
  CoordSys frame;
  setRows(frame, row0, row1, row2);
  return frame;
}

void CoordSys::updateInverseTransposed() {
  const double(&a)[3][3] = axes;
  const double det = a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] +
                     a[0][2] * a[1][0] * a[2][1] - a[0][2] * a[1][1] * a[2][0] -
                     a[0][1] * a[1][0] * a[2][2] - a[0][0] * a[1][2] * a[2][1];
  for (int i = 0; i < 3; ++i) {
    // r0 < r1 are the two rows other than i, and c0 < c1 the two columns other than j (i = 1 gives
    // rows 0 and 2). Their 2x2 determinant with sign (-1)^(i+j) is the cofactor, and cofactor /
    // det is entry (i, j) of the inverse transposed.
    const int r0 = (i + 1) % 3 < (i + 2) % 3 ? (i + 1) % 3 : (i + 2) % 3;
    const int r1 = (i + 1) % 3 < (i + 2) % 3 ? (i + 2) % 3 : (i + 1) % 3;
    for (int j = 0; j < 3; ++j) {
      const int c0 = (j + 1) % 3 < (j + 2) % 3 ? (j + 1) % 3 : (j + 2) % 3;
      const int c1 = (j + 1) % 3 < (j + 2) % 3 ? (j + 2) % 3 : (j + 1) % 3;
      const double minor = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
      const double cofactor = ((i + j) % 2 == 0) ? minor : -minor;
      inverseTransposed[i][j] = cofactor / det;
    }
  }
}

std::vector<Point2D> CoordSys::project(std::vector<Point3> points, const Point3& viewDir) const {
  // w = sum of viewDir_i times row i. Example: the identity frame with viewDir (0, 0, 1) gives w =
  // (0, 0, 1). The tilt below is then about 1e-6, which snaps to no turn, so right = (1, 0, 0) and
  // each point projects to (x, y).
  const Point3 w = row(0) * viewDir.x + row(1) * viewDir.y + row(2) * viewDir.z;
  const Point3 up(0.0, 1.0, 0.0);
  const Point3 axis = up.cross(w);
  Point3 upTurned = rotatePoint(up, axis, up.angle(w) - kQuarterTurn);
  if (upTurned.y < 0.0) upTurned = upTurned * -1.0;
  Point3 right = upTurned.cross(w);
  right.normalize();
  const Point3 upUnit = upTurned / upTurned.length();
  std::vector<Point2D> projected(points.size(), Point2D{0.0, 0.0});
  for (std::size_t i = 0; i < points.size(); ++i)
    projected[i] = Point2D{right.dot(points[i]), upUnit.dot(points[i])};
  return projected;
}

CoordSys pairCoordSys(std::vector<Point3> jointsA, std::vector<Point3> jointsB) {
  Point3 r0 = jointsB[0] - jointsA[0];
  Point3 spineA = jointsA[1] - jointsA[0];
  Point3 spineB = jointsB[1] - jointsB[0];
  spineA.normalize();
  spineB.normalize();
  // r1 is the sum of both unit spines (joint 1 minus joint 0). r2 = r0 x r1 is formed before
  // normalising, and r1 is not made square to r0.
  Point3 r1 = spineA + spineB;
  Point3 r2 = r0.cross(r1);
  r0.normalize();
  r1.normalize();
  r2.normalize();
  return CoordSys::fromRows(r0, r1, r2);
}
