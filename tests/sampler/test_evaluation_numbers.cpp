// The numbers the evaluation tools and the dataset synthesis write, against
// single-pair computations done here: matrix entries, the pose a query was
// made from, the viewpoint turn of a synthesised pair and its seed.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
#include "sampler/dataset_synthesis.h"
#include "sampler/distance_matrix_tool.h"
#include "sampler/interaction_mesh.h"
#include "sampler/retrieval_tool.h"

#include "matrix_text.h"
#include "temp_folder.h"

namespace {

Annotation2D turned(const Annotation2D& a, double angle, bool mirrored) {
  Annotation2D out = a;
  const double c = std::cos(angle), s = std::sin(angle);
  for (Point2D& p : out) {
    const double x = mirrored ? -p.x : p.x;
    p = Point2D{c * x - s * p.y, s * x + c * p.y};
  }
  return out;
}

// Four 34-point configurations that differ by more than a turn: jittered
// default skeletons facing each other, then turned (one mirrored).
std::vector<Annotation2D> fourConfigurations() {
  std::mt19937 engine(3);
  std::uniform_real_distribution<double> jitter(-0.08, 0.08);
  Skeleton s;
  std::vector<Annotation2D> out;
  const double angles[4] = {0.0, 0.7, 2.0, -1.1};
  for (int i = 0; i < 4; ++i) {
    Annotation2D a;
    for (int person = 0; person < 2; ++person)
      for (const Point3& p : s.joints) {
        const double x = person == 0 ? p.x - 0.45 : -p.x + 0.45;
        a.push_back(Point2D{x + jitter(engine), p.y + jitter(engine)});
      }
    out.push_back(turned(a, angles[i], i == 3));
  }
  return out;
}

double singleSqrt(double v) { return static_cast<double>(std::sqrt(static_cast<float>(v))); }

TEST_F(InTempFolder, DistanceMatrixEntriesAreSinglePairDistances) {
  const std::vector<Annotation2D> configs = fourConfigurations();
  ASSERT_TRUE(savePP2D("set.pp2d", configs));
  exportIcoordDisMat("set.pp2d");
  bool trailing = false;
  const auto ic = readMatrix("disMatIC.txt", trailing);
  const auto cc = readMatrix("disMatCC.txt", trailing);
  ASSERT_EQ(ic.size(), 4u);
  ASSERT_EQ(cc.size(), 4u);

  std::vector<Annotation2D> X = configs;
  for (Annotation2D& x : X) normalizeAnnotation(x);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(ic[i].size(), 4u);
    ASSERT_EQ(cc[i].size(), 4u);
    for (int j = 0; j < 4; ++j) {
      const Annotation2D& x = X[i];
      const Annotation2D& y = X[j];
      // Coordinate distance after the best orthogonal map of y onto x, in
      // closed form: |x|^2 + |y|^2 - 2 (sum of the singular values of
      // sum x y^T), that sum being sqrt(|M|_F^2 + 2 |det M|) for 2 x 2.
      double xx = 0, yy = 0, m00 = 0, m01 = 0, m10 = 0, m11 = 0;
      for (int k = 0; k < 34; ++k) {
        xx += x[k].x * x[k].x + x[k].y * x[k].y;
        yy += y[k].x * y[k].x + y[k].y * y[k].y;
        m00 += x[k].x * y[k].x;
        m01 += x[k].x * y[k].y;
        m10 += x[k].y * y[k].x;
        m11 += x[k].y * y[k].y;
      }
      const double frob = m00 * m00 + m01 * m01 + m10 * m10 + m11 * m11;
      const double nuclear = std::sqrt(frob + 2 * std::fabs(m00 * m11 - m01 * m10));
      const double expectedCC = std::sqrt(std::max(0.0, xx + yy - 2 * nuclear));
      EXPECT_NEAR(cc[i][j], expectedCC, 2e-5 + 1e-5 * expectedCC) << i << ", " << j;

      // Mesh distance: x's mesh and y's own (unturned) mesh, measured on
      // x and on y fitted onto x.
      std::vector<Point2D> yr;
      fitPoints2D(x, y, yr);
      const std::vector<Point2D> mx = selectMeshJoints(x), my = selectMeshJoints(y),
                                 myr = selectMeshJoints(yr);
      const EdgeList ex = meshEdges(delaunayTriangles(mx));
      const EdgeList ey = meshEdges(delaunayTriangles(my));
      const double d = interactionMeshDistance(
          edgeVectors(ex, mx), edgeVectors(ex, myr), ex, edgeVectors(ey, mx), edgeVectors(ey, myr),
          ey, boneVectors2D(x), boneVectors2D(yr), true, 24);
      const double expectedIC = singleSqrt(d);
      EXPECT_NEAR(ic[i][j], expectedIC, 1e-6 + 1e-5 * expectedIC) << i << ", " << j;
      if (i != j) {
        EXPECT_GT(expectedCC, 0.05);
        EXPECT_GT(expectedIC, 1e-3);
      }
    }
  }
}

// Default skeletons facing each other with one joint moved: poses that do
// not look alike from any view.
std::vector<SkeletonPairJoints> fourPoses() {
  std::vector<SkeletonPairJoints> poses;
  for (int k = 0; k < 4; ++k) {
    Skeleton a, b;
    a.translate(Point3(-0.5, 0, 0));
    b.translate(Point3(0.5, 0, 0));
    SkeletonPairJoints p(a.joints, b.joints);
    const Point3 moves[4] = {Point3(0.3, 0.25, 0.0), Point3(-0.1, 0.4, 0.2),
                             Point3(0.0, -0.3, 0.3), Point3(0.25, 0.0, -0.35)};
    const int joints[4] = {4, 7, 13, 10};
    (k % 2 ? p.second : p.first)[joints[k]] = (k % 2 ? p.second : p.first)[joints[k]] + moves[k];
    poses.push_back(p);
  }
  return poses;
}

TEST_F(InTempFolder, RetrievalFindsThePoseAQueryWasProjectedFrom) {
  const int chosen[32] = {130,  230,  330,  730,  830,  930,  1030, 1230, 1430, 1530, 1630,
                          1730, 1830, 1930, 2030, 2130, 180,  280,  380,  780,  880,  980,
                          1080, 1280, 1480, 1580, 1680, 1780, 1880, 1980, 2080, 2180};
  const std::vector<SkeletonPairJoints> poses = fourPoses();
  const std::vector<Point3> directions = retrievalViewDirections();
  ASSERT_EQ(directions.size(), 1152u);

  // Every entry is a view of pose 0, except the chosen ones: chosen entry m
  // is pose 1 + m % 3 seen along one of the tool's own directions.
  auto viewOf = [&](int pose, int direction) {
    const SkeletonPairJoints& p = poses[pose];
    std::vector<Point3> joints = p.first;
    joints.insert(joints.end(), p.second.begin(), p.second.end());
    return pairCoordSys(p.first, p.second).project(joints, directions[direction]);
  };
  std::vector<Annotation2D> annotations(kRetrievalMinAnnotations, viewOf(0, 5));
  for (int m = 0; m < 32; ++m) annotations[chosen[m]] = viewOf(1 + m % 3, (m * 37 + 11) % 1152);

  testing::internal::CaptureStdout();
  const std::vector<int> found = retrievalEvaluation(annotations, poses);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(found.size(), 3200u);
  for (int m = 0; m < 32; ++m) {
    EXPECT_EQ(found[100 * m], 1 + m % 3) << "annotation " << m;
    // All four poses are listed once, the never-filled rest is pose 0.
    const std::set<int> firstFour(found.begin() + 100 * m, found.begin() + 100 * m + 4);
    EXPECT_EQ(firstFour.size(), 4u) << "annotation " << m;
    for (int k = 4; k < 100; ++k) EXPECT_EQ(found[100 * m + k], 0);
  }
  // After the last pose every query has met its own pose: the mean best
  // distance is that of exact views.
  std::ifstream track("avgDisTrack.txt");
  std::vector<double> values;
  double v;
  while (track >> v) values.push_back(v);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_LT(values.back(), 1e-6);
  EXPECT_GT(values[0], 1e-3);
}

// The first value of the track is the mean, over the chosen annotations, of
// the smallest summed difference of normalised pairwise joint distances to
// any of the 1152 views of the first pose: found here view by view.
TEST_F(InTempFolder, RetrievalTrackIsTheMeanNearestViewDistance) {
  const std::vector<SkeletonPairJoints> poses = fourPoses();
  const std::vector<Point3> directions = retrievalViewDirections();
  const SkeletonPairJoints& first = poses[0];
  std::vector<Point3> joints = first.first;
  joints.insert(joints.end(), first.second.begin(), first.second.end());
  const CoordSys frame = pairCoordSys(first.first, first.second);
  std::vector<std::vector<double>> views;
  for (const Point3& d : directions) {
    Annotation2D v = frame.project(joints, d);
    normalizeAnnotation(v);
    views.push_back(pairwiseDistances2D(v));
  }

  // Queries: views of the other poses, turned a little in the image.
  std::vector<Annotation2D> annotations(kRetrievalMinAnnotations);
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    const SkeletonPairJoints& p = poses[1 + i % 3];
    std::vector<Point3> all = p.first;
    all.insert(all.end(), p.second.begin(), p.second.end());
    annotations[i] = turned(pairCoordSys(p.first, p.second).project(all, directions[(i * 53) % 1152]),
                            0.01 * static_cast<double>(i % 7), false);
  }
  std::vector<Annotation2D> work = annotations;
  testing::internal::CaptureStdout();
  retrievalEvaluation(work, {first});
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(work.size(), 32u);

  double sum = 0.0;
  for (Annotation2D query : work) {
    normalizeAnnotation(query);
    const std::vector<double> q = pairwiseDistances2D(query);
    double nearest = 1e300;
    for (const std::vector<double>& v : views) {
      double d = 0.0;
      for (std::size_t k = 0; k < q.size(); ++k) d += std::fabs(q[k] - v[k]);
      nearest = std::min(nearest, d);
    }
    sum += nearest;
  }
  const double expected = sum / 32;
  std::ifstream track("avgDisTrack.txt");
  double value = 0.0;
  ASSERT_TRUE(track >> value);
  EXPECT_GT(expected, 1e-3);
  EXPECT_NEAR(value, expected, 1e-5 * expected);
}

TEST(RetrievalViewNumbers, DirectionsArePitchedAboutXThenYawedAboutY) {
  // (0, 0, 1) pitched by a about x gives (0, -sin a, cos a); yawing that by
  // b about y gives (cos a sin b, -sin a, cos a cos b); degrees with pi 3.14.
  const std::vector<Point3> views = retrievalViewDirections();
  struct Case {
    int yaw, pitch;
  };
  for (const Case c : {Case{45, -30}, Case{95, -75}, Case{300, -10}}) {
    const double a = c.pitch * 3.14 / 180, b = c.yaw * 3.14 / 180;
    const Point3& v = views[(c.yaw / 5) * 16 + (-c.pitch / 5)];
    EXPECT_NEAR(v.x, std::cos(a) * std::sin(b), 1e-6) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(v.y, -std::sin(a), 1e-6) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(v.z, std::cos(a) * std::cos(b), 1e-6) << c.yaw << " " << c.pitch;
  }
}

class SynthesisNumbers : public InTempFolder {};

Point3 turnedBy(Point3 v, const Eigen::Vector3d& axis, double angle) {
  const Eigen::Vector3d r = Eigen::AngleAxisd(angle, axis) * Eigen::Vector3d(v.x, v.y, v.z);
  return Point3(r.x(), r.y(), r.z());
}

Point3 unit(const Point3& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return Point3(v.x / l, v.y / l, v.z / l);
}

TEST_F(SynthesisNumbers, EachPairIsTurnedByItsYawAndAQuarterOfItsTiltAndTheSeedIsEntry4625) {
  // Roots along a direction with parts on every axis, so that both turns
  // show in the root-to-root direction.
  Skeleton a, b;
  b.translate(Point3(0.9, 0.3, 0.5));
  std::vector<SkeletonPairJoints> input(kSynthesisSeedEntry + 2, SkeletonPairJoints(a.joints, b.joints));
  Skeleton c = b;
  c.translate(Point3(-0.2, 0.1, 0.4));
  c.joints[4] = c.joints[4] + Point3(0.1, 0.3, 0.0);
  input[kSynthesisSeedEntry].second = c.joints;

  // Seed 8 draws no turn within a degree of zero, where turns snap to none.
  seedTruncatedNormal(8);
  std::vector<double> draws;
  for (int k = 0; k < 6; ++k) draws.push_back(truncatedNormal(3));
  for (int k = 0; k < 3; ++k) {
    ASSERT_GT(std::fabs(draws[2 * k]), 0.02);
    ASSERT_GT(std::fabs(0.25 * draws[2 * k + 1]), 0.02);
  }
  seedTruncatedNormal(8);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(outputSynthesizedData(input));
  testing::internal::GetCapturedStdout();

  std::vector<SkeletonPairJoints> pairs;
  ASSERT_TRUE(loadPP3D("salsa4/salsa4.pp3d", pairs));
  ASSERT_EQ(pairs.size(), input.size());
  const Point3 rootToRoot = input[0].second[0] - input[0].first[0];
  for (int k = 0; k < 3; ++k) {
    const double yaw = draws[2 * k], tilt = draws[2 * k + 1];
    const Point3 expected =
        unit(turnedBy(turnedBy(rootToRoot, Eigen::Vector3d::UnitY(), yaw), Eigen::Vector3d::UnitX(),
                      0.25 * tilt));
    const Point3 got = unit(pairs[k].second[0] - pairs[k].first[0]);
    EXPECT_NEAR(got.x, expected.x, 1e-4) << "pair " << k;
    EXPECT_NEAR(got.y, expected.y, 1e-4) << "pair " << k;
    EXPECT_NEAR(got.z, expected.z, 1e-4) << "pair " << k;
  }

  // The seed is input entry 4625 as given (not turned), normalised.
  const SkeletonPair expectedSeed(input[kSynthesisSeedEntry].first, input[kSynthesisSeedEntry].second,
                                  true);
  SkeletonPair seed;
  std::string name;
  Point3 extra;
  ASSERT_TRUE(loadSeed("salsa4/salsa4.seed", seed, name, extra));
  for (int j = 0; j < 17; ++j) {
    EXPECT_LT((seed.personA.joints[j] - expectedSeed.personA.joints[j]).length(), 1e-4) << j;
    EXPECT_LT((seed.personB.joints[j] - expectedSeed.personB.joints[j]).length(), 1e-4) << j;
  }
}

}  // namespace
