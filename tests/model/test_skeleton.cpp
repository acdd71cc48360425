// Default skeleton, joint setting, torso regularisation and perturbation.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/skeleton.h"
#include "platform/platform.h"

#include "point3_checks.h"

namespace {

Point3 unitOf(const Point3& v) { return v / std::sqrt(v.dot(v)); }

TEST(SkeletonTest, DefaultMatchesTable) {
  const Skeleton s;
  const std::vector<std::string> names = {
      "root",      "chest",      "leftShoulder", "leftElbow",     "leftHand", "rightShoulder",
      "rightElbow", "rightHand", "head",         "leftHip",       "leftKnee", "leftAnkle",
      "leftFoot",  "rightHip",   "rightKnee",    "rightAnkle",    "rightFoot"};
  EXPECT_EQ(s.names, names);
  EXPECT_EQ(s.parents, (std::vector<int>{0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15}));
  const double rest[17] = {0,        0.211088, 0.172999, 0.225220, 0.260532, 0.172999,
                           0.225220, 0.260532, 0.181543, 0.128504, 0.317166, 0.339271,
                           0.109993, 0.128504, 0.317166, 0.339271, 0.109993};
  double sum = 0.0;
  for (int j = 0; j < 17; ++j) {
    EXPECT_NEAR(s.restLengths[j], rest[j], 1e-6) << j;
    EXPECT_EQ(s.lengthScales[j], 1.0);
    sum += s.restLengths[j];
  }
  EXPECT_NEAR(sum, 3.5, 1e-12);
  EXPECT_NEAR(s.totalBoneLength(), 3.5, 1e-5);
  EXPECT_EQ(s.joints[0], Point3(0, 0, 0));
  expectNear(s.joints[8], Point3(0, 0.39263, 0), 1e-5);
  expectNear(s.joints[4], Point3(0.65145, 0.2608, 0), 1e-5);
  expectNear(s.joints[12], Point3(0.0771, -0.75924, 0.10999), 1e-5);
  expectNear(s.joints[7], Point3(-0.65145, 0.2608, 0), 1e-5);
  EXPECT_EQ(s.joints.size(), s.restJoints.size());

  const auto bones = s.bones();
  ASSERT_EQ(bones.size(), 16u);
  EXPECT_EQ(bones[0][0], s.joints[0]);
  EXPECT_EQ(bones[0][1], s.joints[1]);
  EXPECT_EQ(bones[15][1], s.joints[16]);
}

std::vector<Point3> doubledRestPose() {
  const Skeleton s;
  std::vector<Point3> given;
  for (const Point3& p : s.restJoints) given.push_back(p * 2.0 + Point3(0.5, -1, 3));
  return given;
}

TEST(SkeletonTest, SetJointsKeepingPositions) {
  const std::vector<Point3> given = doubledRestPose();
  const Skeleton s(given, false);
  for (int j = 0; j < 17; ++j) expectNear(s.joints[j], given[j], 1e-12);
  for (int j = 1; j < 17; ++j) EXPECT_NEAR(s.lengthScales[j], 2.0, 1e-6) << j;
  EXPECT_EQ(s.restJoints, Skeleton().restJoints);
}

TEST(SkeletonTest, SetJointsKeepingLengths) {
  const std::vector<Point3> given = doubledRestPose();
  const Skeleton s(given, true);
  EXPECT_EQ(s.joints[0], given[0]);
  for (int j = 1; j < 17; ++j) {
    EXPECT_NEAR(dist(s.joints[j], s.joints[s.parents[j]]), s.restLengths[j], 1e-6) << j;
    EXPECT_EQ(s.lengthScales[j], 1.0);
  }
  // Regularised: hips on unit(+-1, -1.23, 0) from the root, shoulders on
  // their rest directions, symmetric about the spine.
  const Point3 root = s.joints[0];
  expectNear(s.joints[9] - root, unitOf(Point3(1, -1.23, 0)) * s.restLengths[9], 1e-6);
  expectNear(s.joints[13] - root, unitOf(Point3(-1, -1.23, 0)) * s.restLengths[13], 1e-6);
  expectNear(s.joints[2] - s.joints[1], unitOf(Point3(1, 0.3, 0)) * s.restLengths[2], 1e-6);
  expectNear(s.joints[5] - s.joints[1], unitOf(Point3(-1, 0.3, 0)) * s.restLengths[5], 1e-6);
}

TEST(SkeletonTest, RegularizeTorsoOfRestPose) {
  Skeleton s;
  const std::vector<Point3> before = s.joints;
  s.regularizeTorso();
  for (int j : {0, 1, 2, 3, 4, 5, 6, 7, 8}) expectNear(s.joints[j], before[j], 1e-6);
  const Point3 leftHip = unitOf(Point3(1, -1.23, 0)) * s.restLengths[9];
  const Point3 rightHip = unitOf(Point3(-1, -1.23, 0)) * s.restLengths[13];
  // Each leg moves rigidly with its hip.
  for (int j : {9, 10, 11, 12}) expectNear(s.joints[j], before[j] + (leftHip - before[9]), 1e-6);
  for (int j : {13, 14, 15, 16})
    expectNear(s.joints[j], before[j] + (rightHip - before[13]), 1e-6);
  EXPECT_EQ(s.restJoints, before);
}

TEST(SkeletonTest, TranslateAndRotate) {
  Skeleton s;
  const std::vector<Point3> before = s.joints;
  s.translate(Point3(0, 0, 0));
  EXPECT_EQ(s.joints, before);
  s.rotate(Point3(0.3, 0.2, 0.1), Point3(0.3, 0.2, 0.1));
  EXPECT_EQ(s.joints, before);
  s.translate(Point3(1, 2, 3));
  expectNear(s.joints[8], before[8] + Point3(1, 2, 3), 1e-15);
  // About the origin, not the root: a quarter turn about z.
  s.rotate(Point3(1, 0, 0), Point3(0, 1, 0));
  expectNear(s.joints[0], Point3(-2, 1, 3), 1e-12);
}

struct PerturbSetting {
  Point3 translationStep, rotationStep;
  double jointStep, lengthStep;
  std::pair<double, double> scaleRange;
};

// Over many seeded runs: ties exact, other scales inside the range, bones as
// long as rest x scale (the float length convention leaves ~1e-7).
TEST(SkeletonTest, PerturbKeepsScaleTiesAndBoneLengths) {
  const PerturbSetting settings[] = {
      {Point3(0.005, 0.005, 0.005), Point3(0.02, 0.01, 0.01), 0.2, 0.05, {0.9090909090909091, 1.1}},
      {Point3(0.1, 0.1, 0.1), Point3(0.5, 0.5, 0.5), 1.0, 0.5, {1.2, 1.3}},  // range excludes 1
  };
  for (const PerturbSetting& set : settings) {
    seedTruncatedNormal(99);
    kv::srand15(7);
    Skeleton s;
    for (int run = 0; run < 200; ++run) {
      s.perturb(set.translationStep, set.rotationStep, std::vector<double>(17, set.jointStep),
                set.lengthStep, set.scaleRange);
      const std::vector<double>& k = s.lengthScales;
      for (int j : {9, 12, 13, 16}) ASSERT_EQ(k[j], 1.0);
      ASSERT_EQ(k[2], k[1]);
      ASSERT_EQ(k[5], k[1]);
      ASSERT_EQ(k[6], k[3]);
      ASSERT_EQ(k[7], k[4]);
      ASSERT_EQ(k[10], k[14]);
      ASSERT_EQ(k[11], k[15]);
      for (int j : {1, 3, 4, 8, 14, 15}) {
        ASSERT_GE(k[j], set.scaleRange.first);
        ASSERT_LE(k[j], set.scaleRange.second);
      }
      for (int j = 1; j < 17; ++j)
        ASSERT_NEAR(dist(s.joints[j], s.joints[s.parents[j]]), s.restLengths[j] * k[j], 1e-6) << j;
    }
  }
}

TEST(SkeletonTest, PerturbWithZeroStepsOnlyRebuilds) {
  Skeleton s;
  s.regularizeTorso();
  const std::vector<Point3> before = s.joints;
  seedTruncatedNormal(5);
  s.perturb(Point3(), Point3(), std::vector<double>(17, 0.0), 0.0, {0.9, 1.1});
  for (int j = 0; j < 17; ++j) expectNear(s.joints[j], before[j], 1e-6);
}

// 16 + 3 + 3 + 16 normal draws and three rand() per joint, whatever the
// steps, including the discarded draws of the mirrored right shoulder and hip.
TEST(SkeletonTest, PerturbDrawCountIsFixed) {
  // Reference: the same bounds in the same order, then one more draw.
  seedTruncatedNormal(42);
  for (int i = 0; i < 38; ++i) truncatedNormal(i >= 16 && i < 22 ? 2 : 5);
  const double nextNormal = truncatedNormal(5);
  kv::srand15(3);
  for (int i = 0; i < 48; ++i) kv::rand15();
  const int nextRand = kv::rand15();

  seedTruncatedNormal(42);
  kv::srand15(3);
  Skeleton s;
  s.perturb(Point3(0.01, 0.01, 0.01), Point3(0.1, 0.1, 0.1), std::vector<double>(17, 0.3), 0.01,
            {0.9, 1.1});
  EXPECT_EQ(truncatedNormal(5), nextNormal);
  EXPECT_EQ(kv::rand15(), nextRand);
}

// The right shoulder turns with the left shoulder's axis and angle, so the
// two arms move as one rigid body about the chest.
TEST(SkeletonTest, PerturbMirrorsShoulderRotation) {
  bool moved = false;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    seedTruncatedNormal(seed);
    kv::srand15(seed);
    Skeleton s;
    const std::vector<Point3> before = s.joints;
    std::vector<double> steps(17, 0.0);
    steps[2] = 0.3;  // only the left shoulder has a step of its own
    s.perturb(Point3(), Point3(), steps, 0.0, {0.9, 1.1});
    const int arm[] = {2, 3, 4, 5, 6, 7};
    std::vector<Point3> oldVecs, newVecs;
    for (int j : arm) {
      oldVecs.push_back(before[j] - before[1]);
      newVecs.push_back(s.joints[j] - s.joints[1]);
    }
    for (std::size_t i = 0; i < oldVecs.size(); ++i)
      for (std::size_t j = i; j < oldVecs.size(); ++j)
        EXPECT_NEAR(oldVecs[i].dot(oldVecs[j]), newVecs[i].dot(newVecs[j]), 1e-6);
    if (dist(s.joints[4], before[4]) > 1e-3) {
      moved = true;
      EXPECT_GT(dist(s.joints[7], before[7]), 1e-4);
    }
    for (int j : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16}) expectNear(s.joints[j], before[j], 1e-6);
  }
  EXPECT_TRUE(moved);
}

// Bones far too short for a perpendicular axis of the required size: the
// axis search gives up instead of looping forever, and the pose stays finite.
TEST(SkeletonTest, PerturbTerminatesOnTinyBones) {
  seedTruncatedNormal(1);
  kv::srand15(1);
  Skeleton s;
  s.perturb(Point3(), Point3(), std::vector<double>(17, 0.5), 0.0, {1e-7, 1e-7});
  for (const Point3& p : s.joints) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  EXPECT_EQ(s.lengthScales[3], 1e-7);
}

}  // namespace
