// Numbers of the body model that decide what the sampler does: what a seed
// file keeps, the proposal's fixed step, the length-scale ties, and which
// torso is tested against which.
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/geometry.h"
#include "model/parameters.h"
#include "model/pose_files.h"
#include "model/skeleton_pair.h"
#include "platform/platform.h"

#include "point3_checks.h"

namespace {

const int kParents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};

// Rest lengths of the default body: 3.5 x proportion / (sum of proportions).
std::vector<double> restLengthsByHand() {
  const double proportion[17] = {0,      0.0593, 0.0486,  0.06327, 0.07319, 0.0486,
                                 0.06327, 0.07319, 0.051, 0.0361,  0.0891,  0.09531,
                                 0.0309, 0.0361, 0.0891,  0.09531, 0.0309};
  double sum = 0;
  for (double p : proportion) sum += p;
  std::vector<double> lengths(17);
  for (int j = 0; j < 17; ++j) lengths[j] = 3.5 * proportion[j] / sum;
  return lengths;
}

Point3 unitOf(const Point3& v) { return v / std::sqrt(v.dot(v)); }

class ModelNumbers : public ::testing::Test {
 protected:
  void TearDown() override {
    parameters::restoreCompiledInValues();
    if (!file_.empty()) std::remove(file_.c_str());
  }
  std::string file_;
};

// A seed whose persons have bones of unequal proportions (each bone its own
// factor) and directions off the rest pose: loading keeps the roots (scaled
// and centred) and the bone directions, and gives every bone its default
// rest length.
TEST_F(ModelNumbers, SeedKeepsRootsAndBoneDirectionsButNotLengths) {
  const Skeleton rest;
  std::vector<Point3> persons[2];
  const Point3 roots[2] = {Point3(3, 1, -2), Point3(4.5, 1.2, -1.5)};
  for (int p = 0; p < 2; ++p) {
    std::vector<Point3>& j = persons[p];
    j.assign(17, Point3());
    j[0] = roots[p];
    for (int k = 1; k < 17; ++k) {
      const Point3 restDir = rest.restJoints[k] - rest.restJoints[kParents[k]];
      const Point3 tilt(0.05 * std::sin(k + p), 0.04 * std::cos(3 * k), 0.06 * std::sin(2 * k + p));
      const double factor = 0.6 + 0.09 * ((k * 7 + p * 3) % 11);  // 0.6 .. 1.5
      j[k] = j[kParents[k]] + unitOf(unitOf(restDir) + tilt) * (rest.restLengths[k] * factor * 1.3);
    }
  }
  std::ostringstream text;
  text.precision(17);
  text << "uneven\n0 0 0\n";
  for (const auto& j : persons)
    for (const Point3& q : j) text << q.x << ' ' << q.y << ' ' << q.z << '\n';
  file_ = ::testing::TempDir() + "kalvora_model_numbers_" + std::to_string(getpid()) + ".seed";
  std::ofstream(file_) << text.str();

  SkeletonPair pair;
  std::string name;
  Point3 extra;
  ASSERT_TRUE(loadSeed(file_, pair, name, extra));

  // Expected roots: the mean summed bone length becomes 3.5, then the
  // roots' midpoint moves to the origin.
  double summed = 0;
  for (const auto& j : persons)
    for (int k = 1; k < 17; ++k) summed += dist(j[k], j[kParents[k]]);
  const double scale = 3.5 / (summed * 0.5);
  expectNear(pair.personA.joints[0], (roots[0] - roots[1]) * (scale * 0.5), 1e-5);
  expectNear(pair.personB.joints[0], (roots[1] - roots[0]) * (scale * 0.5), 1e-5);

  const std::vector<double> restLength = restLengthsByHand();
  const Skeleton* loaded[2] = {&pair.personA, &pair.personB};
  for (int p = 0; p < 2; ++p) {
    const std::vector<Point3>& j = loaded[p]->joints;
    for (int k = 1; k < 17; ++k) {
      SCOPED_TRACE(testing::Message() << "person " << p << " bone " << k);
      EXPECT_NEAR(dist(j[k], j[kParents[k]]), restLength[k], 1e-5);
      EXPECT_EQ(loaded[p]->lengthScales[k], 1.0);
      // Shoulders and hips are placed by the torso regularisation; every
      // other bone points as in the file.
      if (k == 2 || k == 5 || k == 9 || k == 13) continue;
      expectNear(unitOf(j[k] - j[kParents[k]]),
                 unitOf(persons[p][k] - persons[p][kParents[k]]), 1e-5);
    }
  }
}

// With vrate 0 every joint's step is its factor times five degrees (pi
// taken as 3.1415926) per unit step: the proposal equals perturbing each
// person with those steps from the same random state.
TEST_F(ModelNumbers, ProposalStepIsFiveDegreesPerUnitStep) {
  using namespace parameters::mcmc;
  vrate = 0.0;
  const double step = 0.7;
  const double fiveDegrees = 5 * 3.1415926 / 180;
  std::vector<double> steps(17);
  steps[0] = 1.0;
  for (int j = 1; j < 17; ++j) steps[j] = double(jointStepFactor[j]) * step * fiveDegrees;

  SkeletonPair pair;
  pair.personA.translate(Point3(-1, 0, 0));
  pair.personB.translate(Point3(1, 0, 0));
  for (unsigned seed : {4u, 9u}) {
    seedTruncatedNormal(seed);
    kv::srand15(seed);
    const SkeletonPair proposed = pair.propose(step, std::vector<double>(34, 2.0));

    seedTruncatedNormal(seed);
    kv::srand15(seed);
    SkeletonPair expected = pair;
    expected.personA.perturb(translationStepA * step, rotationStepA * step, steps,
                             lengthStep * step, scaleRangeA);
    expected.personB.perturb(translationStepB * step, rotationStepB * step, steps,
                             lengthStep * step, scaleRangeB);
    for (int j = 0; j < 17; ++j) {
      expectNear(proposed.personA.joints[j], expected.personA.joints[j], 1e-9);
      expectNear(proposed.personB.joints[j], expected.personB.joints[j], 1e-9);
    }
  }
}

// Each scale is 1 + draw x lengthStep, clamped, from the first 16 draws of
// the normal generator; then hips and feet become 1, the shoulders take the
// chest's, the right elbow and hand the left's, and the left knee and ankle
// the right's.
TEST_F(ModelNumbers, LengthScaleTiesTakeTheNamedSide) {
  const std::pair<double, double> range(0.85, 1.15);
  const double lengthStep = 0.06;
  for (unsigned seed : {2u, 17u, 31u}) {
    seedTruncatedNormal(seed);
    double drawn[17] = {1.0};
    for (int j = 1; j < 17; ++j) {
      drawn[j] = std::min(std::max(1.0 + truncatedNormal(5) * lengthStep, range.first), range.second);
    }
    const int takes[17] = {0, 1, 1, 3, 4, 1, 3, 4, 8, -1, 14, 15, -1, -1, 14, 15, -1};

    seedTruncatedNormal(seed);
    kv::srand15(seed);
    Skeleton s;
    s.perturb(Point3(), Point3(), std::vector<double>(17, 0.0), lengthStep, range);
    for (int j = 1; j < 17; ++j) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " joint " << j);
      const double expected = takes[j] < 0 ? 1.0 : drawn[takes[j]];
      EXPECT_DOUBLE_EQ(s.lengthScales[j], expected);
    }
    // The left and right knees differ in their own draws, so the tie's side shows.
    EXPECT_NE(drawn[10], drawn[14]);
  }
}

// A point of B's torso plane: the plane holds the line through (0.1, 0.261, 0)
// along (-0.05, 0.061, 0) and the z axis; s runs along that line, z across.
Point3 onPlaneB(double s, double z) { return Point3(0.1 - 0.05 * s, 0.261 + 0.061 * s, z); }

// A's torso lies in z = 0 with its chest above the shoulder line; B is a
// bare torso (limbs and head folded onto their parents) in a plane that cuts
// A's top-left corner, its hips at `hipS` along the cut. No bone of either
// person meets the other's torso.
struct BTorso {
  double hipS, leftHipZ, rootS, rootZ;
};
SkeletonPair torsoThroughTorso(const BTorso& t) {
  SkeletonPair pair;
  std::vector<Point3>& a = pair.personA.joints;
  a[1] = Point3(0, 0.3, 0);  // chest above the shoulders (0.166, 0.261) and (-0.166, 0.261)
  std::vector<Point3>& b = pair.personB.joints;
  b[0] = onPlaneB(t.rootS, t.rootZ);
  b[1] = onPlaneB(0.3, 0.01);  // chest
  b[2] = onPlaneB(0.1, -0.2);  // left shoulder
  b[5] = onPlaneB(0.1, 0.2);   // right shoulder
  b[13] = onPlaneB(t.hipS, 0.2);
  b[9] = onPlaneB(t.hipS, t.leftHipZ);
  for (int j : {3, 4}) b[j] = b[2];
  for (int j : {6, 7}) b[j] = b[5];
  b[8] = b[1];
  for (int j : {10, 11, 12}) b[j] = b[9];
  for (int j : {14, 15, 16}) b[j] = b[13];
  return pair;
}

TEST_F(ModelNumbers, TorsoAgainstTorsoIsTestedForATorsoThroughBsOnly) {
  // B's torso reaches past A's left side: A's shoulder line and left side
  // pass through it, and B's torso edges and spokes meet A's plane only
  // outside A's torso (B's root lies on that plane, outside).
  const SkeletonPair aThroughB = torsoThroughTorso({-1.5, -0.2, -1.3, 0.0});
  EXPECT_TRUE(aThroughB.isInterpenetrating());
  SkeletonPair bThroughA;
  bThroughA.personA = aThroughB.personB;
  bThroughA.personB = aThroughB.personA;
  EXPECT_FALSE(bThroughA.isInterpenetrating());

  // B's torso ends inside A's: only A's shoulder line (the first torso
  // edge) passes through B's torso.
  EXPECT_TRUE(torsoThroughTorso({-0.5, 0.02, -0.3, 0.05}).isInterpenetrating());
}

}  // namespace
