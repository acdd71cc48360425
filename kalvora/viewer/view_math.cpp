/*
 * Geometry for the 3D view, computed with Point3 and Eigen. The functions share no state: each
 * returns its result or writes it into its arguments.
 */
#include "viewer/view_math.h"

#include <cmath>

#include <Eigen/Geometry>

#include "model/body_model.h"

BoneTransform boneTransform(const Point3& p, const Point3& q) {
  BoneTransform t;
  Point3 d = q - p;
  // Angle between the bone and +z, converted to degrees with 3.14159. For example, d = (1, 0, 0)
  // gives 90 degrees, axis (0, 1, 0) and length 1.
  t.thetaDegrees = d.angle(Point3(0, 0, 1)) * 180 / 3.14159;
  // (-d.y, d.x, 0) is z x d, the axis that turns +z toward d.
  t.axis = Point3(-d.y, d.x, 0);
  // Within a degree of +z or -z that cross product is nearly zero, so y is used instead. For a
  // bone pointing down, a 180-degree turn about y still takes +z to -z.
  if (t.thetaDegrees < 1 || t.thetaDegrees > 179) t.axis = Point3(0, 1, 0);
  t.length = static_cast<float>(d.length());
  // Bones within about 8 degrees of +z (cosine 0.99 or more) are drawn unturned.
  t.rotate = d.z / t.length < 0.99;
  return t;
}

void applyDragRotation(double rotation[16], int dx, int dy) {
  // Half a degree per pixel: dx = 10 turns the scene 5 degrees about y.
  const double k = 0.5 * 3.14 / 180;
  Point3 xAxis(1, 0, 0), yAxis(0, 1, 0);
  Eigen::AngleAxisd turnX = makeAngleAxis(xAxis, -dy * k);
  Eigen::AngleAxisd turnY = makeAngleAxis(yAxis, -dx * k);
  Eigen::Matrix3d r = (turnX * turnY).toRotationMatrix();
  Eigen::Matrix3d m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m(row, col) = rotation[col * 4 + row];
  Eigen::Matrix3d result = r.transpose() * m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) rotation[col * 4 + row] = result(row, col);
}

float zoomFactor(int dx, int dy) {
  // Ties count as horizontal, so dx = dy = 5 gives 0. Otherwise dy = 20 gives 1.2 and dy = -50
  // gives 0.5.
  if (std::abs(dy) <= std::abs(dx)) return 0;
  float s = 1.0f + static_cast<float>(dy) / 100.0f;
  // One fast upward flick would otherwise scale by zero or less, and no
  // later drag could bring the scene back.
  if (s <= 0.05f) return 0;
  return s;
}

void shadowMatrix(const double plane[4], const double light[4], double out[16]) {
  double dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
  // This is the planar shadow projection: it maps a point onto the plane along the ray from the
  // light.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      out[col * 4 + row] = (row == col ? dot : 0.0) - light[row] * plane[col];
}

bool isPoseablePair(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  // Both persons get the same checks, and the first failure returns false.
  for (const std::vector<Point3>* person : {&a, &b}) {
    if (person->size() < 17) return false;
    if (!jointsFitProxies(flattenPoints(*person))) return false;
    for (int j = 1; j < 17; ++j)
      if (((*person)[j] - (*person)[kJointParents[j]]).length() == 0) return false;
  }
  return true;
}
