// Points and geometry helpers against hand-computed values.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/geometry.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

void expectPoint(const Point3& p, double x, double y, double z, double tol) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

TEST(Point3Test, LengthNormalizeAngle) {
  EXPECT_EQ(Point3(3, 4, 0).length(), 5.0);
  Point3 zero;
  const Point3 copy = zero.normalize();
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
  EXPECT_TRUE(std::isnan(copy.x));

  // Equal vectors whose cosine rounds above 1 still give exactly 0.
  const Point3 v(0.1, 0.7, 0.3);
  EXPECT_EQ(v.angle(v), 0.0);
  EXPECT_EQ(v.angle(Point3(-0.1, -0.7, -0.3)), std::acos(-1.0));
  EXPECT_TRUE(std::isnan(v.angle(Point3())));
  EXPECT_NEAR(Point3(1, 0, 0).angle(Point3(0, 2, 0)), 3.14159265358979323846 / 2, 1e-15);

  const Point3 c = Point3(1, 0, 0).cross(Point3(0, 1, 0));
  EXPECT_EQ(c, Point3(0, 0, 1));
}

// A direction and itself, or a copy scaled by a power of two, make the angle
// 0 and its opposite pi, exactly: the lengths are rounded through single
// precision and must not leave a residue (1.3 has no exact float, so
// (0.3, 0.4, 1.2) made 4.7e-4 with itself; directions from spherical angles,
// as the view likelihood makes them, made 1.5e-8).
TEST(Point3Test, ParallelDirectionsMakeExactAngles) {
  std::vector<Point3> directions = {Point3(0.3, 0.4, 1.2), Point3(1e-3, -7, 2.5e5)};
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const double theta = i * 3.14 / 20, phi = j * 0.3;
      directions.push_back(Point3(std::sin(theta) * std::cos(phi),
                                  std::sin(theta) * std::sin(phi), std::cos(theta)));
    }
  for (const Point3& d : directions) {
    SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
    const Point3 twice(2 * d.x, 2 * d.y, 2 * d.z), opposite(-d.x, -d.y, -d.z);
    EXPECT_EQ(d.angle(d), 0.0);
    EXPECT_EQ(d.angle(twice), 0.0);
    EXPECT_EQ(twice.angle(d), 0.0);
    EXPECT_EQ(d.angle(opposite), std::acos(-1.0));
  }
  // Nearly parallel is not parallel.
  EXPECT_GT(Point3(1, 0, 0).angle(Point3(1, 1e-3, 0)), 0.0);
  // Not parallel, but the single-precision lengths push the cosine just past
  // +-1 (1 + 2.5e-8): clamped, not NaN.
  const Point3 a(0.1, 0.7, 0.3), b(0.1, 0.7 + 2e-7, 0.3), opposite(-0.1, -(0.7 + 2e-7), -0.3);
  EXPECT_EQ(a.angle(b), 0.0);
  EXPECT_EQ(a.angle(opposite), std::acos(-1.0));
}

// Lengths round the double sum of squares to float and take a float root.
TEST(Point3Test, SinglePrecisionLengthConvention) {
  // sqrt(2) in float is 0x3FB504F3 = 1.41421353816986083984375.
  EXPECT_EQ(Point3(1, 1, 0).length(), 1.41421353816986083984375);
  EXPECT_NE(Point3(1, 1, 0).length(), std::sqrt(2.0));
  // 1 + 2^-30 rounds to 1.0f before the root: exactly 1, unlike a double root.
  const Point3 v(1.0, std::ldexp(1.0, -15), 0.0);
  EXPECT_EQ(v.length(), 1.0);
  EXPECT_NE(std::sqrt(v.x * v.x + v.y * v.y), 1.0);
  // 2D distances follow the same rule.
  EXPECT_EQ(distance2D(Point2D{0, 0}, Point2D{1, 1}), 1.41421353816986083984375);
}

TEST(GeometryTest, ToSpherical) {
  Point3 v(0, 0, 2);
  auto angles = toSpherical(v);
  EXPECT_EQ(angles.first, 0.0);
  EXPECT_EQ(angles.second, 0.0);
  EXPECT_EQ(v, Point3(0, 0, 1));
  Point3 w(0, 1, 0);
  angles = toSpherical(w);
  EXPECT_NEAR(angles.first, 3.14159265358979323846 / 2, 1e-15);
  EXPECT_NEAR(angles.second, 3.14159265358979323846 / 2, 1e-15);
  Point3 below(0, 0, -3);
  angles = toSpherical(below);
  EXPECT_NEAR(angles.first, 3.14159265358979323846, 1e-15);
}

TEST(GeometryTest, ArgsortIsStableAscending) {
  EXPECT_EQ(argsort({3, 1, 2, 1}), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(argsort({}), std::vector<int>{});
  EXPECT_EQ(argsort({5, 5, 5}), (std::vector<int>{0, 1, 2}));
}

TEST(GeometryTest, TruncatedNormalRespectsBoundAndSeed) {
  seedTruncatedNormal(1234);
  std::vector<double> first;
  double sum = 0.0, sumSq = 0.0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double x = truncatedNormal(2);
    ASSERT_LE(std::fabs(x), 2.0);
    if (i < 10) first.push_back(x);
    sum += x;
    sumSq += x * x;
  }
  // Standard normal truncated at 2: mean 0, variance about 0.774.
  EXPECT_NEAR(sum / n, 0.0, 0.02);
  EXPECT_NEAR(sumSq / n, 0.774, 0.02);
  seedTruncatedNormal(1234);
  for (double x : first) EXPECT_EQ(truncatedNormal(2), x);
}

struct AngleAxisCase {
  double angle;
  Point3 axis;
  Point3 expectedAxis;
  double expectedAngle;
};

TEST(GeometryTest, MakeAngleAxisWrapsAndSnaps) {
  const AngleAxisCase cases[] = {
      {0.5 * kDeg, Point3(0, 0, 2), Point3(1, 0, 0), 0.0},
      {360.5 * kDeg, Point3(0, 0, 2), Point3(1, 0, 0), 0.0},
      {-179.5 * kDeg, Point3(0, 0, 2), Point3(1, 0, 0), 3.14159},
      {179.5 * kDeg, Point3(0, 3, 0), Point3(1, 0, 0), 3.14159},
      {190 * kDeg, Point3(0, 0, 2), Point3(0, 0, 1), 190 * kDeg - 6.2831852},
      {-30 * kDeg, Point3(0, 2, 0), Point3(0, 1, 0), -30 * kDeg},
      {0.017453277777777776, Point3(0, 0, 1), Point3(1, 0, 0), 0.0},  // exactly 1 degree
      {3.124136722222222, Point3(0, 0, 1), Point3(1, 0, 0), 3.14159},  // exactly 179 degrees
      {1.8 * kDeg, Point3(0, 0, 1), Point3(0, 0, 1), 1.8 * kDeg},
  };
  for (const AngleAxisCase& c : cases) {
    SCOPED_TRACE(c.angle);
    Point3 axis = c.axis;
    const Eigen::AngleAxisd r = makeAngleAxis(axis, c.angle);
    EXPECT_NEAR(r.angle(), c.expectedAngle, 1e-12);
    EXPECT_NEAR(r.axis().x(), c.expectedAxis.x, 1e-12);
    EXPECT_NEAR(r.axis().y(), c.expectedAxis.y, 1e-12);
    EXPECT_NEAR(r.axis().z(), c.expectedAxis.z, 1e-12);
    EXPECT_NEAR(axis.length(), 1.0, 1e-7);  // the caller's axis is normalised
  }
}

TEST(GeometryTest, AngleAxisBetween) {
  const Eigen::AngleAxisd quarter = angleAxisBetween(Point3(1, 0, 0), Point3(0, 2, 0));
  EXPECT_NEAR(quarter.angle(), 3.14159265358979323846 / 2, 1e-12);
  EXPECT_NEAR(quarter.axis().z(), 1.0, 1e-12);
  // Nearly opposite directions give a half turn about x, which does not
  // turn (1, 0, 0) at all.
  const Eigen::AngleAxisd half = angleAxisBetween(Point3(1, 0, 0), Point3(-1, 0, 0));
  EXPECT_EQ(half.angle(), 3.14159);
  EXPECT_EQ(half.axis(), Eigen::Vector3d::UnitX());
  const Eigen::Vector3d turned = half * Eigen::Vector3d::UnitX();
  EXPECT_NEAR(turned.x(), 1.0, 1e-12);
  // Within one degree: identity.
  const Eigen::AngleAxisd none = angleAxisBetween(Point3(1, 0, 0), Point3(1, 0.01, 0));
  EXPECT_EQ(none.angle(), 0.0);
}

TEST(GeometryTest, RotatePoints) {
  expectPoint(rotatePoint(Point3(1, 0, 0), Point3(0, 0, 5), 90 * kDeg), 0, 1, 0, 1e-12);
  const std::vector<Point3> r =
      rotatePoints({Point3(1, 0, 0), Point3(0, 0, 1)}, Point3(0, 1, 0), 90 * kDeg);
  ASSERT_EQ(r.size(), 2u);
  expectPoint(r[0], 0, 0, -1, 1e-12);
  expectPoint(r[1], 1, 0, 0, 1e-12);
}

TEST(GeometryTest, CentroidsAndBoundingBox) {
  const Point2D c2 = centroid2D({{0, 0}, {2, 0}, {1, 3}});
  EXPECT_DOUBLE_EQ(c2.x, 1.0);
  EXPECT_DOUBLE_EQ(c2.y, 1.0);
  EXPECT_TRUE(std::isnan(centroid2D({}).x));
  EXPECT_TRUE(std::isnan(centroid3D({}).z));
  expectPoint(centroid3D({Point3(1, 2, 3), Point3(3, 2, 1)}), 2, 2, 2, 0);

  Point3 lo, hi;
  boundingBox3D({}, lo, hi);
  EXPECT_EQ(lo, Point3(1e10, 1e10, 1e10));
  EXPECT_EQ(hi, Point3(-1e10, -1e10, -1e10));
  boundingBox3D({Point3(1, -2, 3), Point3(-1, 5, 0)}, lo, hi);
  EXPECT_EQ(lo, Point3(-1, -2, 0));
  EXPECT_EQ(hi, Point3(1, 5, 3));
  EXPECT_EQ(flattenPoints({Point3(1, 2, 3), Point3(4, 5, 6)}),
            (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(GeometryTest, PairwiseDistancesInRowOrder) {
  const std::vector<double> d = pairwiseDistances2D({{0, 0}, {1, 0}, {0, 2}, {3, 4}});
  const double f5 = static_cast<double>(std::sqrt(5.0f));
  const double f20 = static_cast<double>(std::sqrt(20.0f));
  const double f13 = static_cast<double>(std::sqrt(13.0f));
  EXPECT_EQ(d, (std::vector<double>{1, 2, 5, f5, f20, f13}));
  EXPECT_TRUE(pairwiseDistances2D({{1, 1}}).empty());
}

TEST(GeometryTest, NearestPointIndexFirstTieWins) {
  EXPECT_EQ(nearestPointIndex({{1, 0}, {0, 1}, {-1, 0}}, {0, 0}), 0);
  EXPECT_EQ(nearestPointIndex({{5, 5}, {0, 1}, {0, -1}}, {0, 0}), 1);
  EXPECT_EQ(nearestPointIndex({{5, 5}, {0, 1}, {0, 0.5}}, {0, 0}), 2);
  EXPECT_EQ(nearestPointIndex({}, {0, 0}), 0);
  EXPECT_EQ(nearestPointIndex({{3e10, 0}, {2e10, 0}}, {0, 0}), 0);
}

struct CrossingCase {
  const char* what;
  Point3 s0, s1;
  bool expected;
};

TEST(GeometryTest, SegmentCrossesTriangle) {
  const Point3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  const CrossingCase cases[] = {
      {"through the interior", Point3(0.2, 0.2, -1), Point3(0.2, 0.2, 1), true},
      {"through a point of an edge", Point3(0.5, 0, -1), Point3(0.5, 0, 1), true},
      {"through a corner", Point3(1, 0, -1), Point3(1, 0, 1), true},
      {"ends in the plane", Point3(0.2, 0.2, 0), Point3(0.2, 0.2, 1), false},
      {"lies in the plane", Point3(-1, 0.2, 0), Point3(2, 0.2, 0), false},
      {"passes beside", Point3(0.8, 0.8, -1), Point3(0.8, 0.8, 1), false},
      {"same side", Point3(0.2, 0.2, 0.5), Point3(0.2, 0.2, 1), false},
      {"oblique through", Point3(-0.5, 0.1, -1), Point3(0.9, 0.1, 1), true},
  };
  for (const CrossingCase& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(segmentCrossesTriangle(k.s0, k.s1, a, b, c), k.expected);
    EXPECT_EQ(segmentCrossesTriangle(k.s1, k.s0, a, c, b), k.expected);
  }
  // A degenerate triangle is never crossed.
  EXPECT_FALSE(segmentCrossesTriangle(Point3(0.5, 0, -1), Point3(0.5, 0, 1), a, b,
                                      Point3(2, 0, 0)));
}

TEST(GeometryTest, NormalizeAnnotation) {
  // Person A: every bone of length 1 along x from its parent; B twice as big.
  static const int kParents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};
  Annotation2D points(34, Point2D{0, 0});
  for (int j = 1; j < 17; ++j)
    points[j] = Point2D{points[kParents[j]].x + 1.0, points[kParents[j]].y + 0.0};
  points[17] = Point2D{10, 10};
  for (int j = 1; j < 17; ++j)
    points[17 + j] = Point2D{points[17 + kParents[j]].x, points[17 + kParents[j]].y + 2.0};
  Annotation2D original = points;
  normalizeAnnotation(points);
  // Bone sums 16 and 32: scale 24.
  double cx = 0, cy = 0;
  for (const Point2D& p : original) {
    cx += p.x;
    cy += p.y;
  }
  cx /= 34;
  cy /= 34;
  for (int i = 0; i < 34; ++i) {
    EXPECT_NEAR(points[i].x, (original[i].x - cx) / 24.0, 1e-12);
    EXPECT_NEAR(points[i].y, (original[i].y - cy) / 24.0, 1e-12);
  }
  const Point2D centre = centroid2D(points);
  EXPECT_NEAR(centre.x, 0.0, 1e-12);
  EXPECT_NEAR(centre.y, 0.0, 1e-12);
  // Too short to hold a pair: left alone rather than read past its end.
  Annotation2D shortList(17, Point2D{1, 1});
  normalizeAnnotation(shortList);
  EXPECT_EQ(shortList[0].x, 1.0);
}

TEST(GeometryTest, FitPoints2DRecoversRotation) {
  const std::vector<Point2D> source = {{1, 0}, {0, 2}, {-1, -1}, {3, 0.5}};
  const double t = 0.7;
  std::vector<Point2D> target;
  for (const Point2D& p : source)
    target.push_back({std::cos(t) * p.x - std::sin(t) * p.y, std::sin(t) * p.x + std::cos(t) * p.y});
  std::vector<Point2D> out = {{9, 9}};
  EXPECT_TRUE(fitPoints2D(target, source, out));
  ASSERT_EQ(out.size(), source.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, target[i].x, 1e-12);
    EXPECT_NEAR(out[i].y, target[i].y, 1e-12);
  }
}

// Documented behaviour: no determinant correction, so a mirrored target is
// matched by a reflection.
TEST(GeometryTest, FitPoints2DMayReflect) {
  const std::vector<Point2D> source = {{1, 0}, {0, 2}, {-1, -1}, {3, 0.5}};
  std::vector<Point2D> target;
  for (const Point2D& p : source) target.push_back({-p.x, p.y});
  std::vector<Point2D> out;
  fitPoints2D(target, source, out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, target[i].x, 1e-12);
    EXPECT_NEAR(out[i].y, target[i].y, 1e-12);
  }
}

TEST(GeometryTest, TetrahedronFlatness) {
  const std::vector<Point3> corner = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0),
                                      Point3(0, 0, 1)};
  // Three corners lie 1 from the opposite coordinate plane, the origin
  // 1/sqrt(3) from the plane x + y + z = 1.
  EXPECT_NEAR(tetrahedronFlatness(corner), 0.25 * (3.0 + 1.0 / std::sqrt(3.0)), 1e-6);
  EXPECT_EQ(tetrahedronFlatness({Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0),
                                 Point3(1, 1, 0)}),
            0.0);
  EXPECT_EQ(tetrahedronFlatness({Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)}), 0.0);
  std::vector<Point3> five = corner;
  five.push_back(Point3(2, 2, 2));
  EXPECT_EQ(tetrahedronFlatness(five), 0.0);
}

}  // namespace
