// Frames, their derived matrix and the orthographic projection.
#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "model/coord_sys.h"

namespace {

Eigen::Matrix3d axesOf(const CoordSys& f) {
  Eigen::Matrix3d m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = f.axes[i][j];
  return m;
}

Eigen::Matrix3d inverseTransposedOf(const CoordSys& f) {
  Eigen::Matrix3d m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = f.inverseTransposed[i][j];
  return m;
}

struct FrameCase {
  const char* what;
  Point3 r0, r1, r2;
  Eigen::Matrix3d expected;
};

TEST(CoordSysTest, InverseTransposedIsTransposeOfInverse) {
  const double s = std::sqrt(0.5);
  Eigen::Matrix3d identity = Eigen::Matrix3d::Identity();
  Eigen::Matrix3d swapped;
  swapped << 0, 1, 0, 1, 0, 0, 0, 0, -1;
  Eigen::Matrix3d skewExpected;
  skewExpected << 1, -1, 0, 0, std::sqrt(2.0), 0, 0, 0, 1;
  const FrameCase cases[] = {
      {"identity", Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), identity},
      {"orthonormal", Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, -1), swapped},
      {"non-orthogonal", Point3(1, 0, 0), Point3(s, s, 0), Point3(0, 0, 1), skewExpected},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CoordSys f = CoordSys::fromRows(c.r0, c.r1, c.r2);
    EXPECT_TRUE(inverseTransposedOf(f).isApprox(c.expected, 1e-12));
  }
  // A general frame against Eigen's inverse.
  const CoordSys g = CoordSys::fromRows(Point3(2, 0.5, -1), Point3(0.3, 1, 0.2), Point3(-0.4, 0.1, 3));
  EXPECT_TRUE(inverseTransposedOf(g).isApprox(axesOf(g).inverse().transpose(), 1e-12));
  // Singular: no test, entries become inf/NaN.
  const CoordSys singular = CoordSys::fromRows(Point3(1, 0, 0), Point3(2, 0, 0), Point3(0, 0, 1));
  EXPECT_FALSE(std::isfinite(singular.inverseTransposed[0][0]) &&
               std::isfinite(singular.inverseTransposed[1][1]));
}

TEST(CoordSysTest, ConstructorFromTwoAxes) {
  const CoordSys f(Point3(2, 0, 0), Point3(0, 3, 0));
  EXPECT_TRUE(axesOf(f).isApprox(Eigen::Matrix3d::Identity(), 1e-15));
  EXPECT_TRUE(inverseTransposedOf(f).isApprox(Eigen::Matrix3d::Identity(), 1e-15));
  // Rows are normalised but not orthogonalised.
  const CoordSys skew(Point3(1, 0, 0), Point3(1, 1, 0));
  EXPECT_NEAR(skew.axes[1][0], std::sqrt(0.5), 1e-7);
  EXPECT_NEAR(skew.axes[2][2], 1.0, 1e-15);
  const CoordSys parallel(Point3(1, 0, 0), Point3(2, 0, 0));
  EXPECT_TRUE(std::isnan(parallel.axes[2][0]));
}

TEST(CoordSysTest, ProjectIdentityFrame) {
  const CoordSys f;
  const std::vector<Point3> pts = {Point3(1, 2, 3), Point3(-0.5, 0.25, 4)};
  const std::vector<Point2D> front = f.project(pts, Point3(0, 0, 1));
  ASSERT_EQ(front.size(), 2u);
  EXPECT_NEAR(front[0].x, 1, 1e-12);
  EXPECT_NEAR(front[0].y, 2, 1e-12);
  EXPECT_NEAR(front[1].x, -0.5, 1e-12);
  const std::vector<Point2D> side = f.project(pts, Point3(1, 0, 0));
  EXPECT_NEAR(side[0].x, -3, 1e-12);
  EXPECT_NEAR(side[0].y, 2, 1e-12);
  const std::vector<Point2D> vertical = f.project(pts, Point3(0, 1, 0));
  EXPECT_TRUE(std::isnan(vertical[0].x) || std::isnan(vertical[0].y));
}

TEST(CoordSysTest, ProjectObliqueViewIsOrthographic) {
  // A rotated frame and an oblique view: the view direction (in point
  // coordinates) collapses to the origin, image distances never exceed
  // 3D distances, and up stays up.
  const CoordSys f(Point3(std::cos(0.4), 0, std::sin(0.4)), Point3(0, 1, 0));
  const Point3 view(0.3, 0.5, 0.8);
  const Point3 w = f.row(0) * view.x + f.row(1) * view.y + f.row(2) * view.z;
  const std::vector<Point3> pts = {w, w * -2.0, Point3(0, 1, 0), Point3(1, 0, 0),
                                   Point3(0.3, -0.2, 0.9)};
  const std::vector<Point2D> img = f.project(pts, view);
  // up is turned by 1.570795, not exactly pi/2: residues of about 1e-6.
  EXPECT_NEAR(img[0].x, 0, 1e-5);
  EXPECT_NEAR(img[0].y, 0, 1e-5);
  EXPECT_NEAR(img[1].x, 0, 1e-5);
  EXPECT_GT(img[2].y, 0.0);
  EXPECT_NEAR(img[2].x, 0.0, 1e-6);  // up has no sideways component
  for (std::size_t i = 2; i < pts.size(); ++i)
    for (std::size_t j = i + 1; j < pts.size(); ++j) {
      const double dx = img[i].x - img[j].x, dy = img[i].y - img[j].y;
      EXPECT_LE(std::sqrt(dx * dx + dy * dy), std::sqrt((pts[i] - pts[j]).dot(pts[i] - pts[j])) + 1e-6);
    }
  // Point3(1,0,0) and (0,1,0) are perpendicular in 3D; right and up are
  // orthonormal, so the image of the up vector has length |up - (up.w)w|.
  const double upImage = std::hypot(img[2].x, img[2].y);
  Point3 wu = w;
  wu.normalize();
  const double expected = std::sqrt(1.0 - wu.y * wu.y);
  EXPECT_NEAR(upImage, expected, 1e-6);
}

TEST(CoordSysTest, PairCoordSys) {
  std::vector<Point3> a(17), b(17);
  a[0] = Point3(-1, 0, 0);
  a[1] = Point3(-1, 0.2, 0);
  b[0] = Point3(1, 0, 0);
  b[1] = Point3(1, 0.3, 0);
  const CoordSys f = pairCoordSys(a, b);
  EXPECT_TRUE(axesOf(f).isApprox(Eigen::Matrix3d::Identity(), 1e-7));
  // Leaning spines: row 1 is their unit sum, not orthogonalised against row 0.
  a[1] = Point3(-0.8, 0.2, 0);
  b[1] = Point3(1.3, 0.3, 0);
  const CoordSys lean = pairCoordSys(a, b);
  EXPECT_NEAR(lean.axes[1][0], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(lean.axes[1][1], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(lean.axes[2][2], 1.0, 1e-7);
  EXPECT_TRUE(inverseTransposedOf(lean).isApprox(axesOf(lean).inverse().transpose(), 1e-12));
}

}  // namespace
