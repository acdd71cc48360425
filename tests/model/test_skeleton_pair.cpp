// Pose-pair normalisation, proposal, interpenetration and canonical placement.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "model/parameters.h"
#include "model/skeleton_pair.h"
#include "platform/platform.h"

#include "point3_checks.h"

namespace {

std::vector<Point3> restPose(double scale, const Point3& offset) {
  std::vector<Point3> joints;
  for (const Point3& p : Skeleton().restJoints) joints.push_back(p * scale + offset);
  return joints;
}

Point3 upDirection(const SkeletonPair& p) {
  const Skeleton& a = p.personA;
  const Skeleton& b = p.personB;
  Point3 u = (a.joints[8] - (a.joints[12] + a.joints[16]) * 0.5) +
             (b.joints[8] - (b.joints[12] + b.joints[16]) * 0.5);
  return u / std::sqrt(u.dot(u));
}

class SkeletonPairTest : public ::testing::Test {
 protected:
  void TearDown() override { parameters::restoreCompiledInValues(); }
};

TEST_F(SkeletonPairTest, ConstructorNormalisesScaleAndCentre) {
  const SkeletonPair keep(restPose(2, Point3(0, 0, 0)), restPose(2, Point3(4, 0, 0)), true);
  // The scale factor comes from single-precision bone lengths.
  expectNear(keep.personA.joints[0], Point3(-1, 0, 0), 1e-6);
  expectNear(keep.personB.joints[0], Point3(1, 0, 0), 1e-6);
  for (const Skeleton* s : {&keep.personA, &keep.personB}) {
    EXPECT_NEAR(s->totalBoneLength(), 3.5, 1e-5);
    for (int j = 1; j < 17; ++j) EXPECT_EQ(s->lengthScales[j], 1.0);
  }

  const SkeletonPair raw(restPose(2, Point3(0, 0, 0)), restPose(2, Point3(4, 0, 0)), false);
  for (int j = 0; j < 17; ++j) {
    expectNear(raw.personA.joints[j], restPose(1, Point3(-1, 0, 0))[j], 1e-6);
    expectNear(raw.personB.joints[j], restPose(1, Point3(1, 0, 0))[j], 1e-6);
  }
  for (int j = 1; j < 17; ++j) EXPECT_NEAR(raw.personA.lengthScales[j], 1.0, 1e-6);

  // Unequal persons anywhere in space: the mean summed length becomes 3.5
  // and the roots' midpoint the origin.
  std::vector<Point3> a = restPose(0.3, Point3(10, 5, -2));
  std::vector<Point3> b = restPose(0.9, Point3(11, 5, -2));
  a[4] = a[4] + Point3(0, 0.05, 0.02);
  const SkeletonPair odd(a, b, false);
  EXPECT_NEAR(odd.personA.totalBoneLength() + odd.personB.totalBoneLength(), 7.0, 1e-5);
  expectNear((odd.personA.joints[0] + odd.personB.joints[0]) * 0.5, Point3(), 1e-12);

  const std::vector<Point3> all = keep.allJoints();
  ASSERT_EQ(all.size(), 34u);
  EXPECT_EQ(all[0], keep.personA.joints[0]);
  EXPECT_EQ(all[17], keep.personB.joints[0]);
}

TEST_F(SkeletonPairTest, ProposeLeavesItsPairAlone) {
  const SkeletonPair pair(restPose(1, Point3(-1, 0, 0)), restPose(1, Point3(1, 0, 0)), true);
  const SkeletonPair copy = pair;
  seedTruncatedNormal(11);
  const SkeletonPair proposed = pair.propose(1.0, std::vector<double>(34, 1.0));
  EXPECT_EQ(pair.personA.joints, copy.personA.joints);
  EXPECT_EQ(pair.personB.joints, copy.personB.joints);
  EXPECT_EQ(pair.personA.lengthScales, copy.personA.lengthScales);
  EXPECT_NE(proposed.personA.joints, pair.personA.joints);
}

// vrate 0: evidence weights have no effect on the proposal.
TEST_F(SkeletonPairTest, ProposeIgnoresWeightsWithVrateZero) {
  parameters::mcmc::vrate = 0.0;
  const SkeletonPair pair(restPose(1, Point3(-1, 0, 0)), restPose(1, Point3(1, 0, 0)), true);
  std::vector<double> w1(34, 0.0), w2(34, 5.0);
  seedTruncatedNormal(3);
  kv::srand15(3);
  const SkeletonPair p1 = pair.propose(0.5, w1);
  seedTruncatedNormal(3);
  kv::srand15(3);
  const SkeletonPair p2 = pair.propose(0.5, w2);
  EXPECT_EQ(p1.personA.joints, p2.personA.joints);
  EXPECT_EQ(p1.personB.joints, p2.personB.joints);
}

// vrate 1: a joint of weight 0 does not turn; only the weighted joint's
// subtree changes direction.
TEST_F(SkeletonPairTest, ProposeWithVrateOneTurnsOnlyWeightedJoints) {
  parameters::mcmc::vrate = 1.0;
  parameters::mcmc::lengthStep = 0.0;
  parameters::mcmc::translationStepA = parameters::mcmc::translationStepB = Point3();
  parameters::mcmc::rotationStepA = parameters::mcmc::rotationStepB = Point3();
  const SkeletonPair pair(restPose(1, Point3(-1, 0, 0)), restPose(1, Point3(1, 0, 0)), true);
  auto direction = [](const Skeleton& s, int j) {
    Point3 b = s.joints[j] - s.joints[s.parents[j]];
    return b / std::sqrt(b.dot(b));
  };
  seedTruncatedNormal(8);
  kv::srand15(8);
  const SkeletonPair still = pair.propose(1.0, std::vector<double>(34, 0.0));
  for (int j = 1; j < 17; ++j) {
    expectNear(direction(still.personA, j), direction(pair.personA, j), 1e-6);
    expectNear(direction(still.personB, j), direction(pair.personB, j), 1e-6);
  }
  std::vector<double> weights(34, 0.0);
  weights[17 + 3] = 1.0;  // person B's left elbow
  bool turned = false;
  for (unsigned seed = 1; seed <= 5 && !turned; ++seed) {
    seedTruncatedNormal(seed);
    kv::srand15(seed);
    const SkeletonPair moved = pair.propose(1.0, weights);
    for (int j = 1; j < 17; ++j) {
      expectNear(direction(moved.personA, j), direction(pair.personA, j), 1e-6);
      if (j != 3 && j != 4) expectNear(direction(moved.personB, j), direction(pair.personB, j), 1e-6);
    }
    turned = dist(direction(moved.personB, 3), direction(pair.personB, 3)) > 1e-3;
  }
  EXPECT_TRUE(turned);
}

TEST_F(SkeletonPairTest, Interpenetration) {
  SkeletonPair apart(restPose(1, Point3(-1, 0, 0)), restPose(1, Point3(1, 0, 0)), false);
  EXPECT_FALSE(apart.isInterpenetrating());
  // B turned to face -x and placed so that A's left forearm (y 0.26, from
  // x 0.39 to 0.65) pierces the middle of B's torso at x 0.52.
  SkeletonPair pierced;
  pierced.personB.rotate(Point3(0, 0, 1), Point3(-1, 0, 0));
  pierced.personB.translate(Point3(0.52, 0.05, 0));
  EXPECT_TRUE(pierced.isInterpenetrating());
  // Same with the persons' roles exchanged: B's forearm through A's torso.
  SkeletonPair swapped;
  swapped.personA = pierced.personB;
  swapped.personB = pierced.personA;
  EXPECT_TRUE(swapped.isInterpenetrating());
}

// A flat torso for A in the plane z = 0 (shoulders at x +-0.4, y 1.2; hips
// at x +-0.2, y -0.2) with its limbs kept above the shoulders and below the
// hips. B is a small torso lying flat at y = 0.6, centred at x = `cx`: its
// shoulders 0.05 behind, its hips and root in front, chest and head far
// above, arms behind and legs in front, so that none of B's bones reaches
// A's torso. At y = 0.6 A has its spine at x 0, the spokes from the
// shoulders to the root at x +-0.2 and the torso's sides at x +-0.31.
SkeletonPair spokeFixture(double cx) {
  std::vector<Point3> a(17), b(17);
  a[0] = Point3(0, 0, 0);
  a[1] = Point3(0, 1, 0);
  a[2] = Point3(0.4, 1.2, 0);
  a[3] = Point3(0.4, 1.5, 0.5);
  a[4] = Point3(0.4, 1.8, 0.5);
  a[5] = Point3(-0.4, 1.2, 0);
  a[6] = Point3(-0.4, 1.5, 0.5);
  a[7] = Point3(-0.4, 1.8, 0.5);
  a[8] = Point3(0, 1.6, 0);
  a[9] = Point3(0.2, -0.2, 0);
  a[10] = Point3(0.2, -1.2, 0);
  a[11] = Point3(0.2, -2.2, 0);
  a[12] = Point3(0.2, -2.2, 0.3);
  a[13] = Point3(-0.2, -0.2, 0);
  a[14] = Point3(-0.2, -1.2, 0);
  a[15] = Point3(-0.2, -2.2, 0);
  a[16] = Point3(-0.2, -2.2, 0.3);
  const double y = 0.6;
  b[0] = Point3(cx, y, 0.03);
  b[1] = Point3(cx, 3, 0.03);
  b[2] = Point3(cx + 0.05, y, -0.05);
  b[3] = Point3(cx + 0.05, y, -1);
  b[4] = Point3(cx + 0.05, y, -2);
  b[5] = Point3(cx - 0.05, y, -0.05);
  b[6] = Point3(cx - 0.05, y, -1);
  b[7] = Point3(cx - 0.05, y, -2);
  b[8] = Point3(cx, 3, 1);
  b[9] = Point3(cx + 0.05, y, 0.05);
  b[10] = Point3(cx + 0.05, y, 1);
  b[11] = Point3(cx + 0.05, y, 2);
  b[12] = Point3(cx + 0.05, y, 2.3);
  b[13] = Point3(cx - 0.05, y, 0.05);
  b[14] = Point3(cx - 0.05, y, 1);
  b[15] = Point3(cx - 0.05, y, 2);
  b[16] = Point3(cx - 0.05, y, 2.3);
  SkeletonPair pair;
  pair.personA.joints = a;
  pair.personB.joints = b;
  return pair;
}

// B's torso (x cx +- 0.05) takes in one piece of A and nothing else: the
// spine (a bone), a shoulder-to-root spoke or a side of the torso (neither
// is a bone). That piece alone is the crossing.
TEST_F(SkeletonPairTest, OnePieceOfATorsoAloneThroughTheOtherTorsoInterpenetrates) {
  const struct {
    double cx;
    bool crossed;
  } cases[] = {
      {0.0, true},     // spine
      {0.2, true},     // left shoulder's spoke
      {-0.2, true},    // right shoulder's spoke
      {0.31, true},    // left side, left hip to left shoulder
      {-0.31, true},   // right side, right shoulder to right hip
      {0.1, false},    // between the spine and the left spoke
      {-0.1, false},   // between the spine and the right spoke
      {0.45, false},   // beside the torso
  };
  for (const auto& c : cases)
    EXPECT_EQ(spokeFixture(c.cx).isInterpenetrating(), c.crossed) << c.cx;
}

TEST_F(SkeletonPairTest, CanonicalizeGeneralPair) {
  std::vector<Point3> a = restPose(1, Point3(0, 0, 0));
  std::vector<Point3> b = restPose(1, Point3(0, 0, 0));
  // B faces A: turned half round y, then both moved and yawed by 40 degrees.
  for (Point3& p : b) p = Point3(-p.x + 1.2, p.y, -p.z);
  SkeletonPair pair;
  pair.personA.joints = rotatePoints(a, Point3(0, 1, 0), 0.7);
  pair.personB.joints = rotatePoints(b, Point3(0, 1, 0), 0.7);
  pair.personA.translate(Point3(3, 1, -2));
  pair.personB.translate(Point3(3, 1, -2));
  pair.canonicalize();
  expectNear(pair.personA.joints[0], Point3(-0.6, 0, 0), 1e-6);
  expectNear(pair.personB.joints[0], Point3(0.6, 0, 0), 1e-6);
  EXPECT_GT(pair.personA.joints[8].y, 0.3);
  EXPECT_GT(pair.personB.joints[8].y, 0.3);
  EXPECT_NEAR(pair.personA.joints[8].x, -0.6, 1e-6);
  expectNear(upDirection(pair), Point3(0, 1, 0), 1e-5);
}

// B exactly at -x from A: step 2 snaps to a half turn about x (the root
// line stays at -x, persons upside down), step 3 turns them upright again.
TEST_F(SkeletonPairTest, CanonicalizeOppositeDirectionDoubleFlip) {
  SkeletonPair pair;
  pair.personA.translate(Point3(1, 0, 0));
  pair.personB.translate(Point3(-1, 0, 0));
  const SkeletonPair before = pair;
  pair.canonicalize();
  expectNear(pair.personA.joints[0], Point3(1, 0, 0), 1e-6);
  expectNear(pair.personB.joints[0], Point3(-1, 0, 0), 1e-6);
  expectNear(upDirection(pair), Point3(0, 1, 0), 1e-5);
  EXPECT_GT(pair.personA.joints[8].y, 0.3);
  // Left hand still on the +x side: the persons were not mirrored.
  EXPECT_NEAR(pair.personA.joints[4].x, before.personA.joints[4].x, 1e-5);
  EXPECT_EQ(pair.personA.restJoints, before.personA.restJoints);
}

}  // namespace
