// Points and the free geometry helpers shared by the skeleton, the pose-pair,
// the camera frames, the file readers and the sampler.
//
// Lengths follow one convention throughout the model: the sum of squares is
// formed in double, rounded to float, its root taken in float and widened
// back. Results therefore differ from a double sqrt after ~7 digits; densities
// and stored files were produced that way, so keep it.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <Eigen/Geometry>

// Length of a vector given its double sum of squares, by the model's
// single-precision convention.
inline double conventionLength(double sumOfSquares) {
  return static_cast<double>(std::sqrt(static_cast<float>(sumOfSquares)));
}

struct Point3 {
  double x, y, z;

  constexpr Point3() : x(0.0), y(0.0), z(0.0) {}
  constexpr Point3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  Point3 operator-(const Point3& b) const { return Point3(x - b.x, y - b.y, z - b.z); }
  // Plain component-wise helpers for the sums and scalings written out by callers.
  Point3 operator+(const Point3& b) const { return Point3(x + b.x, y + b.y, z + b.z); }
  Point3 operator*(double s) const { return Point3(x * s, y * s, z * s); }
  Point3 operator/(double s) const { return Point3(x / s, y / s, z / s); }
  bool operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const Point3& b) const { return !(*this == b); }

  Point3 cross(const Point3& b) const {
    return Point3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }
  double dot(const Point3& b) const { return x * b.x + y * b.y + z * b.z; }
  // Length by the convention above.
  double length() const { return conventionLength(x * x + y * y + z * z); }
  // Divides by the length in place and returns the result; zero gives NaN.
  Point3 normalize();
  // Angle to b in radians; the cosine is clamped to [-1, 1]. NaN for a zero vector.
  double angle(const Point3& b) const;
};

// Parent joint of each of a person's 17 joints (the root's own entry is 0);
// every parent precedes its children.
inline constexpr int kJointParents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};

// Image-plane point. Deliberately an aggregate: lists of it are zero-filled
// by value-initialisation.
struct Point2D {
  double x, y;
};

// One person's 17 points, or a pair's 34 (person A's 17, then B's 17).
using Annotation2D = std::vector<Point2D>;

// Eigen bridges used where rotations are applied.
inline Eigen::Vector3d toVector3d(const Point3& p) { return Eigen::Vector3d(p.x, p.y, p.z); }
inline Point3 toPoint3(const Eigen::Vector3d& v) { return Point3(v.x(), v.y(), v.z()); }

// Distance between two image points by the length convention.
inline double distance2D(const Point2D& a, const Point2D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return conventionLength(dx * dx + dy * dy);
}

// Normalises v in place, clamps v.z to [-1, 1] in place; returns (theta, phi).
std::pair<double, double> toSpherical(Point3& v);

bool isValueLess(const std::pair<double, int>& a, const std::pair<double, int>& b);
// Indices sorted by ascending value; equal values keep index order.
std::vector<int> argsort(std::vector<double> values);

// Standard normal draw with |x| <= bound, from the program-wide engine.
double truncatedNormal(double bound);
// Test hook: seeds the engine of truncatedNormal (so it is no longer seeded
// from the clock at the next draw) and drops any cached normal value.
void seedTruncatedNormal(std::uint32_t seed);

// Rotation turning `from` onto `to`; angles <= 1 degree snap to identity,
// >= 179 degrees to a half turn about x.
Eigen::AngleAxisd angleAxisBetween(const Point3& from, const Point3& to);
// Rotation by `angle` about `axis` (wrapped, snapped as above). Normalises
// the caller's axis in place.
Eigen::AngleAxisd makeAngleAxis(Point3& axis, double angle);

Point3 rotatePoint(const Point3& p, const Point3& axis, double angle);
std::vector<Point3> rotatePoints(std::vector<Point3> points, const Point3& axis, double angle);

Point2D centroid2D(std::vector<Point2D> points);
Point3 centroid3D(std::vector<Point3> points);

// Distances |p_i - p_j| for i < j in row order.
std::vector<double> pairwiseDistances2D(const std::vector<Point2D>& points);

// Centres a 34-point annotation and scales it to a mean summed bone length of 1.
void normalizeAnnotation(Annotation2D& points);

// Whether segment s0-s1 passes through triangle abc (endpoints strictly on
// opposite sides of the plane; edges and corners count as inside).
bool segmentCrossesTriangle(const Point3& s0, const Point3& s1, const Point3& a,
                            const Point3& b, const Point3& c);

std::vector<double> flattenPoints(std::vector<Point3> points);

// out = source rotated by the least-squares orthogonal map onto target
// (no centring; may be a reflection). Always true.
bool fitPoints2D(const std::vector<Point2D>& target, const std::vector<Point2D>& source,
                 std::vector<Point2D>& out);

// Index of the point nearest to q; the first of equally near points wins.
int nearestPointIndex(std::vector<Point2D> points, const Point2D& q);

void boundingBox3D(std::vector<Point3> points, Point3& min, Point3& max);

// Mean distance of each corner of a tetrahedron from the plane of the other
// three; 0 unless exactly 4 points are given.
double tetrahedronFlatness(std::vector<Point3> points);
