/*
 * Implements point arithmetic and shared helpers. Rotations go through makeAngleAxis or
 * angleAxisBetween, and both end in snappedRotation, which replaces angles near 0 or a half turn
 * with fixed rotations. Lengths and distances follow the header's float convention.
 * truncatedNormal draws from one generator held in a function-local static, seeded from the clock
 * at its first draw unless seedTruncatedNormal ran before.
 */
#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <Eigen/SVD>

#include "platform/platform.h"

namespace {

// Fixed constants of the rotation helpers. The program takes pi as 3.14159
// (snap limits) and 3.1415926 (wrap); keep them, stored data depend on them.
constexpr double kOneDegree = 0.017453277777777776;        // pi/180, pi = 3.14159
constexpr double kNearHalfTurn = 3.124136722222222;        // 179 degrees, pi = 3.14159
constexpr double kIdentityLimit = 0.017777777777777778;    // 3.2/180
constexpr double kHalfTurn = 3.14159;
constexpr double kTwoPi = 6.2831852;
constexpr double kPi = 3.1415926;

// Angles strictly between 1 and 179 degrees keep the caller's axis. Smaller magnitudes give the
// identity, and the rest give a half turn about x whatever the axis, which covers the cases where
// a cross-product axis is zero or NaN. A NaN angle fails every test and also yields the half turn.
Eigen::AngleAxisd snappedRotation(double angle, const Point3& axis) {
  const double magnitude = std::fabs(angle);
  if (kOneDegree < magnitude && magnitude < kNearHalfTurn)
    return Eigen::AngleAxisd(angle, toVector3d(axis));
  if (magnitude < kIdentityLimit) return Eigen::AngleAxisd(0.0, Eigen::Vector3d::UnitX());
  return Eigen::AngleAxisd(kHalfTurn, Eigen::Vector3d::UnitX());
}

// Program-wide generator of truncatedNormal: MT19937 with its default seed,
// re-seeded from the clock at the first draw unless a test seeded it.
struct NormalSource {
  std::mt19937 engine;
  std::normal_distribution<double> normal{0.0, 1.0};
  // Cleared by the first draw or by seedTruncatedNormal, so the clock seed is taken at most once.
  bool notSeeded = true;
};

NormalSource& normalSource() {
  static NormalSource source;
  return source;
}

}  // namespace

Point3 Point3::normalize() {
  const double len = length();
  x /= len;
  y /= len;
  z /= len;
  return *this;
}

double Point3::angle(const Point3& b) const {
  double c = dot(b) / (length() * b.length());
  // The lengths are rounded through single precision, so for parallel
  // vectors the quotient can miss +-1 by an ulp either way and acos would
  // turn a direction and itself into an angle of about 1e-8. Parallel
  // vectors (every cross-product term cancels exactly) are clamped to +-1.
  // Compared as products, not as differences, so no contraction can blur it.
  if (!std::isnan(c) && y * b.z == z * b.y && z * b.x == x * b.z && x * b.y == y * b.x)
    c = c > 0.0 ? 1.0 : -1.0;
  if (c < -1.0) c = -1.0;
  if (c > 1.0) c = 1.0;
  return std::acos(c);
}

std::pair<double, double> toSpherical(Point3& v) {
  v.normalize();
  // Normalising by the float-rounded length can leave |v.z| slightly above 1, hence the clamp
  // before acos. Near the +z pole phi is fixed at 0: (0, 1, 0) gives (pi/2, pi/2), while (0, 0, 1)
  // gives (0, 0).
  if (v.z < -1.0) v.z = -1.0;
  if (v.z > 1.0) v.z = 1.0;
  const double theta = std::acos(v.z);
  const double phi = v.z > 0.9999 ? 0.0 : std::atan2(v.y, v.x);
  return {theta, phi};
}

bool isValueLess(const std::pair<double, int>& a, const std::pair<double, int>& b) {
  return a.first < b.first;
}

std::vector<int> argsort(std::vector<double> values) {
  // Each pair carries its original index, and stable_sort with a value-only comparison keeps ties
  // in index order: {3, 1, 3} gives {1, 0, 2}.
  std::vector<std::pair<double, int>> items(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) items[i] = {values[i], static_cast<int>(i)};
  std::stable_sort(items.begin(), items.end(), isValueLess);
  std::vector<int> order(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].second;
  return order;
}

double truncatedNormal(double bound) {
  NormalSource& source = normalSource();
  if (source.notSeeded) {
    source.engine.seed(kv::clockSeed());
    source.notSeeded = false;
  }
  double value;
  // Rejection sampling discards draws outside [-bound, bound]; with bound 2, about 95% of draws
  // are accepted.
  do {
    value = source.normal(source.engine);
  } while (std::fabs(value) > bound);
  return value;
}

void seedTruncatedNormal(std::uint32_t seed) {
  NormalSource& source = normalSource();
  source.engine.seed(seed);
  // Without reset, the distribution could return a value cached under the previous seed before
  // using the new engine state.
  source.normal.reset();
  source.notSeeded = false;
}

Eigen::AngleAxisd angleAxisBetween(const Point3& from, const Point3& to) {
  // For parallel or opposite vectors the axis is 0/0, but the angle is then about 0 or pi, so
  // snappedRotation discards the axis.
  Point3 axis = from.cross(to);
  axis = axis / axis.length();
  const double angle = from.angle(to);
  // angle >= 0 here, so the signed and unsigned snap rules coincide.
  return snappedRotation(angle, axis);
}

Eigen::AngleAxisd makeAngleAxis(Point3& axis, double angle) {
  // Wraps into (-pi, pi]: 7 becomes 0.7168148 and 4 becomes -2.2831852. The two guards catch
  // rounding at the ends of [0, 2pi).
  angle -= std::floor(angle / kTwoPi) * kTwoPi;
  if (angle < 0.0) angle += kTwoPi;
  if (angle > kTwoPi) angle -= kTwoPi;
  if (angle > kPi) angle -= kTwoPi;
  axis.normalize();
  return snappedRotation(angle, axis);
}

Point3 rotatePoint(const Point3& p, const Point3& axis, double angle) {
  // Copied because makeAngleAxis normalises its axis argument in place.
  Point3 a = axis;
  const Eigen::AngleAxisd rotation = makeAngleAxis(a, angle);
  return toPoint3(rotation * toVector3d(p));
}

std::vector<Point3> rotatePoints(std::vector<Point3> points, const Point3& axis, double angle) {
  Point3 a = axis;
  const Eigen::AngleAxisd rotation = makeAngleAxis(a, angle);
  for (Point3& p : points) p = toPoint3(rotation * toVector3d(p));
  return points;
}

Point2D centroid2D(std::vector<Point2D> points) {
  Point2D sum{0.0, 0.0};
  for (const Point2D& p : points) {
    sum.x += p.x;
    sum.y += p.y;
  }
  const double n = static_cast<double>(points.size());
  return Point2D{sum.x / n, sum.y / n};
}

Point3 centroid3D(std::vector<Point3> points) {
  Point3 sum;
  for (const Point3& p : points) sum = sum + p;
  return sum / static_cast<double>(points.size());
}

std::vector<double> pairwiseDistances2D(const std::vector<Point2D>& points) {
  std::vector<double> distances;
  const std::size_t n = points.size();
  // n points give n(n - 1)/2 distances, 561 for a 34-point pair annotation.
  if (n > 1) distances.reserve(n * (n - 1) / 2);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) distances.push_back(distance2D(points[i], points[j]));
  return distances;
}

void normalizeAnnotation(Annotation2D& points) {
  // The bone sums index both persons; a shorter list cannot be normalised.
  if (points.size() < 34) return;
  double sumA = 0.0, sumB = 0.0;
  for (int j = 1; j < 17; ++j) sumA += distance2D(points[j], points[kJointParents[j]]);
  for (int j = 1; j < 17; ++j) sumB += distance2D(points[17 + j], points[17 + kJointParents[j]]);
  // scale is the mean of the two persons' summed bone lengths; the centroid is taken over every
  // point of the list.
  const double scale = (sumA + sumB) * 0.5;
  const Point2D centre = centroid2D(points);
  for (Point2D& p : points) {
    p.x = (p.x - centre.x) / scale;
    p.y = (p.y - centre.y) / scale;
  }
}

bool segmentCrossesTriangle(const Point3& s0, const Point3& s1, const Point3& a,
                            const Point3& b, const Point3& c) {
  const Point3 ab = b - a, ac = c - a;
  const Point3 n = ab.cross(ac);
  // The endpoints' signed plane distances must have opposite signs; touching or lying in the plane
  // gives a product of 0 and no crossing.
  if ((s1 - a).dot(n) * (s0 - a).dot(n) >= 0.0) return false;
  const Point3 d = s1 - s0;
  // With the signs opposite, t lies in (0, 1) and x is the crossing point on the segment.
  const double t = (a - s0).dot(n) / d.dot(n);
  const Point3 x = s0 + d * t;
  // The three tests keep x on the same side of edge ac as b, of ab as c, and of bc as a; zero
  // counts as inside.
  if ((x - a).cross(ac).dot(n) < 0.0) return false;
  if ((x - a).cross(ab).dot(ac.cross(ab)) < 0.0) return false;
  const Point3 bc = c - b;
  if ((x - b).cross(bc).dot((a - b).cross(bc)) < 0.0) return false;
  return true;
}

std::vector<double> flattenPoints(std::vector<Point3> points) {
  std::vector<double> values;
  values.reserve(points.size() * 3);
  for (const Point3& p : points) {
    values.push_back(p.x);
    values.push_back(p.y);
    values.push_back(p.z);
  }
  return values;
}

bool fitPoints2D(const std::vector<Point2D>& target, const std::vector<Point2D>& source,
                 std::vector<Point2D>& out) {
  const std::size_t n = std::min(target.size(), source.size());
  Eigen::Matrix2d m = Eigen::Matrix2d::Zero();
  for (std::size_t i = 0; i < n; ++i) {
    const Eigen::Vector2d t(target[i].x, target[i].y), s(source[i].x, source[i].y);
    // m = sum of t s^T over the first n pairs. With m = U S V^T, R = U V^T is the orthogonal
    // matrix maximising sum t . R s. Every source point is rotated, including any beyond n.
    m += t * s.transpose();
  }
  Eigen::JacobiSVD<Eigen::Matrix2d> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
  // No determinant correction: R may be a reflection, which the view
  // likelihood has always been computed with.
  const Eigen::Matrix2d r = svd.matrixU() * svd.matrixV().transpose();
  out.assign(source.size(), Point2D{0.0, 0.0});
  for (std::size_t i = 0; i < source.size(); ++i) {
    const Eigen::Vector2d q = r * Eigen::Vector2d(source[i].x, source[i].y);
    out[i] = Point2D{q.x(), q.y()};
  }
  return true;
}

int nearestPointIndex(std::vector<Point2D> points, const Point2D& q) {
  // The 1e10 start and strict > test let ties keep the earlier index, and an empty list returns 0.
  double best = 1e10;
  int index = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = distance2D(points[i], q);
    if (best > d) {
      index = static_cast<int>(i);
      best = d;
    }
  }
  return index;
}

void boundingBox3D(std::vector<Point3> points, Point3& min, Point3& max) {
  // An empty list leaves min at 1e10 and max at -1e10 on every axis.
  min = Point3(1e10, 1e10, 1e10);
  max = Point3(-1e10, -1e10, -1e10);
  for (const Point3& p : points) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
  }
}

double tetrahedronFlatness(std::vector<Point3> points) {
  if (points.size() != 4) return 0.0;
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    Point3 face[3];
    int f = 0;
    for (int i = 0; i < 4; ++i)
      if (i != k) face[f++] = points[i];
    const Point3 n = (face[1] - face[0]).cross(face[2] - face[0]);
    const Point3 centre = (face[0] + face[1] + face[2]) / 3.0;
    // Distance of corner k from the plane of the other three. For corners (0,0,0), (1,0,0),
    // (0,1,0), (0,0,1), the distances are 1/sqrt(3), 1, 1, 1, with mean about 0.894.
    sum += std::fabs((points[k] - centre).dot(n)) / n.length();
  }
  return 0.25 * sum;
}
