// The 3D view's arithmetic: bone cylinders, drag rotation, zoom, shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/skeleton.h"
#include "viewer/view_math.h"

namespace {

TEST(ViewMath, BoneTransforms) {
  struct Case {
    Point3 p, q;
    double theta;
    Point3 axis;
    bool rotate;
    float length;
  };
  const double z995 = std::sqrt(1 - 0.995 * 0.995);
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 2}, 0, {0, 1, 0}, false, 2.0f},       // along +z
      {{1, 1, 1}, {1, 1, -1}, 180.0, {0, 1, 0}, true, 2.0f},   // along -z: about y
      {{0, 0, 0}, {z995, 0, 0.995}, 5.73, {0, z995, 0}, false, 1.0f},  // within the +z cone
      {{0, 0, 0}, {0, 3, 0}, 90.0, {-3, 0, 0}, true, 3.0f},     // a general bone
  };
  for (const Case& c : cases) {
    BoneTransform t = boneTransform(c.p, c.q);
    EXPECT_NEAR(t.thetaDegrees, c.theta, 0.01);
    EXPECT_NEAR(t.axis.x, c.axis.x, 1e-9);
    EXPECT_NEAR(t.axis.y, c.axis.y, 1e-9);
    EXPECT_NEAR(t.axis.z, c.axis.z, 1e-9);
    EXPECT_EQ(t.rotate, c.rotate);
    EXPECT_FLOAT_EQ(t.length, c.length);
  }
  // Rotating +z by theta about the axis gives the bone direction.
  Point3 d(0.3, -0.4, 0.2);
  BoneTransform t = boneTransform(Point3(), d);
  double a = t.thetaDegrees * 3.14159 / 180;
  Point3 k = t.axis / t.axis.length();
  // Rodrigues: v = z cos a + (k x z) sin a + k (k.z)(1 - cos a)
  Point3 z(0, 0, 1);
  Point3 v = z * std::cos(a) + k.cross(z) * std::sin(a) + k * (k.dot(z) * (1 - std::cos(a)));
  Point3 u = d / d.length();
  EXPECT_NEAR(v.x, u.x, 1e-4);
  EXPECT_NEAR(v.y, u.y, 1e-4);
  EXPECT_NEAR(v.z, u.z, 1e-4);
}

void identity(double m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1 : 0;
}

TEST(ViewMath, DragRotation) {
  const double k = 0.5 * 3.14 / 180;
  double m[16];
  identity(m);
  applyDragRotation(m, 2, -2);  // snapped to nothing
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1 : 0);

  identity(m);
  applyDragRotation(m, 3, 0);  // turn about y by -3k; M = R^T = turn by +3k
  double a = 3 * k;
  EXPECT_NEAR(m[0], std::cos(a), 1e-12);
  EXPECT_NEAR(m[8], std::sin(a), 1e-12);   // (row 0, col 2)
  EXPECT_NEAR(m[2], -std::sin(a), 1e-12);  // (row 2, col 0)
  EXPECT_EQ(m[15], 1);
  EXPECT_EQ(m[12], 0);

  identity(m);
  applyDragRotation(m, 0, 3);  // about x
  EXPECT_NEAR(m[5], std::cos(a), 1e-12);
  EXPECT_NEAR(m[9], -std::sin(a), 1e-12);  // (row 1, col 2): R^T with R about x by -a

  identity(m);
  applyDragRotation(m, 359, 0);  // a half turn about x, whatever the direction
  EXPECT_NEAR(m[0], 1, 1e-9);
  EXPECT_NEAR(m[5], std::cos(3.14159), 1e-9);
  EXPECT_NEAR(m[10], std::cos(3.14159), 1e-9);

  // Many drags keep the block orthonormal.
  identity(m);
  for (int i = 0; i < 200; ++i) applyDragRotation(m, 7 - i % 13, i % 11 - 4);
  for (int c1 = 0; c1 < 3; ++c1)
    for (int c2 = 0; c2 < 3; ++c2) {
      double dot = 0;
      for (int r = 0; r < 3; ++r) dot += m[c1 * 4 + r] * m[c2 * 4 + r];
      EXPECT_NEAR(dot, c1 == c2 ? 1 : 0, 1e-9);
    }
}

TEST(ViewMath, ZoomFactor) {
  EXPECT_EQ(zoomFactor(10, 10), 0.0f);  // |dx| >= |dy|: none
  EXPECT_EQ(zoomFactor(-20, 5), 0.0f);
  EXPECT_FLOAT_EQ(zoomFactor(0, 10), 1.1f);
  EXPECT_FLOAT_EQ(zoomFactor(1, -50), 0.5f);
  EXPECT_EQ(zoomFactor(0, -96), 0.0f);   // 0.04 would all but collapse the view
  EXPECT_EQ(zoomFactor(0, -100), 0.0f);  // zero
  EXPECT_EQ(zoomFactor(0, -250), 0.0f);  // mirrored
  EXPECT_FLOAT_EQ(zoomFactor(0, -94), 1.0f - 0.94f);
}

TEST(ViewMath, ShadowMatrixFlattensOntoThePlane) {
  const double plane[4] = {0, 1, 0, 0};
  const double light[4] = {0, 20, 0, 0};
  double m[16];
  shadowMatrix(plane, light, m);
  const double expected[16] = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 20};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
  // A general plane and point light: projected points lie on the plane.
  const double p2[4] = {0.2, 1, -0.3, 0.5};
  const double l2[4] = {1, 5, 2, 1};
  shadowMatrix(p2, l2, m);
  const double x[4] = {0.7, 2.0, -1.1, 1};
  double y[4] = {0, 0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) y[r] += m[c * 4 + r] * x[c];
  EXPECT_NEAR((p2[0] * y[0] + p2[1] * y[1] + p2[2] * y[2]) / y[3] + p2[3], 0, 1e-12);
}

TEST(ViewMath, PoseablePairs) {
  std::vector<Point3> a = Skeleton().joints, b = Skeleton().joints;
  EXPECT_TRUE(isPoseablePair(a, b));
  std::vector<Point3> zeros(17);
  EXPECT_FALSE(isPoseablePair(a, zeros));  // a damaged pose-pair file
  std::vector<Point3> nan = a;
  nan[4].y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(isPoseablePair(nan, b));
  std::vector<Point3> inf = b;
  inf[0].x = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(isPoseablePair(a, inf));
  // Finite, but bone lengths and centres overflow single precision.
  for (double scale : {2e38, -1e20, 1e39}) {
    std::vector<Point3> huge = b;
    for (Point3& p : huge) p = p * scale;
    EXPECT_FALSE(isPoseablePair(a, huge)) << scale;
  }
  EXPECT_FALSE(isPoseablePair(a, std::vector<Point3>(a.begin(), a.begin() + 16)));
}

}  // namespace
