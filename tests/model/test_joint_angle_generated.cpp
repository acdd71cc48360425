// The generated joint-angle model in the data folder, judged with the
// program's own test and correction: natural poses pass untouched, clearly
// impossible bends fail, and corrected bones pass afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../tools/make_joint_angle_model.h"
#include "joint_angle_test_support.h"
#include "model/joint_angle_check.h"
#include "model/parameters.h"
#include "model/posture_rules.h"
#include "model/skeleton_pair.h"

namespace {

using jamgen::armDirection;
using jamgen::PoseAngles;

// The joint-angle model and body are built once per suite and held in static pointers shared by
// every test in this fixture; TearDownTestSuite frees both, so no test may delete or replace them.
class GeneratedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new JointAngleModel();
    loadJointAngleModelFrom(KALVORA_DATA_DIR, *model_);
    body_ = new jamgen::Body(jamgen::defaultBody());
  }
  static void TearDownTestSuite() {
    delete model_;
    delete body_;
  }

  // Invalid bones of a pose after an arbitrary rotation, shift and scale.
  static std::vector<int> invalidBones(const Point3* pose, double turnDegrees = 37.0) {
    // Rotating about the axis (0.3, 1, -0.2), then scaling by 2.5 and shifting by (1, -2, 3),
    // means a passing check does not depend on the pose's orientation, position or size. The order
    // is rotate, scale, then shift, so a joint at the origin lands at (1, -2, 3).
    const Eigen::Matrix3d r = jamgen::rot(Eigen::Vector3d(0.3, 1, -0.2), turnDegrees);
    double joints[51];
    for (int j = 0; j < 17; ++j) {
      const Eigen::Vector3d p = r * toVector3d(pose[j]) * 2.5 + Eigen::Vector3d(1, -2, 3);
      joints[3 * j] = p.x();
      joints[3 * j + 1] = p.y();
      joints[3 * j + 2] = p.z();
    }
    return jamtest::invalidBones(*model_, joints);
  }
  // Builds the pose from angles with the shared body and judges it at the default 37-degree turn.
  static std::vector<int> invalidBones(const PoseAngles& a) {
    Point3 pose[17];
    jamgen::poseFromAngles(*body_, a, pose);
    return invalidBones(pose);
  }

  static JointAngleModel* model_;
  static jamgen::Body* body_;
};

JointAngleModel* GeneratedModel::model_ = nullptr;
jamgen::Body* GeneratedModel::body_ = nullptr;

TEST_F(GeneratedModel, FreshNaturalPosesPassUntouched) {
  jamgen::Rng rng(4242);  // not the generator's seed
  const int n = 3000;
  int allValid = 0;
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    Point3 pose[17];
    ASSERT_TRUE(jamgen::sampleNaturalPose(rng, *body_, pose));
    // Poses with any invalid bone at a random turn are skipped. Correction is then run on the
    // unturned joints, so only fully valid samples test that correction leaves a pose alone.
    if (!invalidBones(pose, rng.uniform(-180, 180)).empty()) continue;
    ++allValid;
    double joints[51], out[51];
    jamtest::flatten(pose, joints);
    unsigned char valid[16];
    correctJointAnglesWith(*model_, joints, valid, out);
    double f = 0.0;
    // f is the summed squared change over all 51 coordinates. worst keeps the largest, so the
    // 1e-20 bound fails if any single valid pose moves measurably.
    for (int k = 0; k < 51; ++k) f += (out[k] - joints[k]) * (out[k] - joints[k]);
    worst = std::max(worst, f);
  }
  // With n = 3000, at least 2970 sampled poses must be fully valid.
  EXPECT_GE(allValid, 0.99 * n);
  EXPECT_LT(worst, 1e-20);
}

TEST_F(GeneratedModel, NaturalInteractionPosesPass) {
  std::vector<PoseAngles> poses;
  PoseAngles a;
  for (auto& arm : a.arm) arm.flex = 30;
  poses.push_back(a);  // standing
  // a is edited in place from the standing pose, so this pose keeps elbow flex 30. The next line's
  // comma expressions set both upper and flex on each arm.
  for (auto& arm : a.arm) arm.upper = armDirection(100, 80);
  poses.push_back(a);  // hands on the partner's shoulders
  for (auto& arm : a.arm) arm.upper = armDirection(50, 70), arm.flex = 60;
  poses.push_back(a);  // hands on the partner's waist
  // Resetting to default angles stops the earlier poses' edits from leaking into this one.
  a = PoseAngles();
  a.arm[0] = {armDirection(90, 20), 60, 90};
  a.arm[1] = {armDirection(45, 80), 0, 70};
  poses.push_back(a);  // dance hold
  a = PoseAngles();
  a.spineFlex = 25;
  for (auto& l : a.leg) l.flex = 50, l.knee = 60, l.ankle = -20, l.abd = 20;
  for (auto& arm : a.arm) arm.upper = armDirection(80, 90), arm.flex = 90, arm.twist = 40;
  poses.push_back(a);  // wrestling tie-up, crouched
  a = PoseAngles();
  for (auto& arm : a.arm) arm.upper = armDirection(160, 60), arm.flex = 40;
  poses.push_back(a);  // arms overhead
  for (size_t i = 0; i < poses.size(); ++i) {
    Point3 pose[17];
    jamgen::poseFromAngles(*body_, poses[i], pose);
    EXPECT_EQ(firstFailingPostureRule(pose), 0) << "pose " << i;
    EXPECT_TRUE(invalidBones(pose).empty()) << "pose " << i;
  }
}

TEST_F(GeneratedModel, ImpossibleBendsFail) {
  const struct {
    const char* what;
    std::function<void(PoseAngles&)> edit;
    int bone;
  } cases[] = {
      {"left elbow folded backwards", [](PoseAngles& a) { a.arm[0].flex = -90; }, 4},
      {"right elbow folded backwards",
       [](PoseAngles& a) { a.arm[1] = {armDirection(90, 90), 0, -60}; }, 7},
      {"left thigh through the torso", [](PoseAngles& a) { a.leg[0].flex = 180; }, 10},
      {"right thigh through the torso", [](PoseAngles& a) { a.leg[1].flex = 200; }, 14},
      {"head turned 120 forward", [](PoseAngles& a) { a.neckFlex = 120; }, 8},
      {"head turned 120 backward", [](PoseAngles& a) { a.neckFlex = -120; }, 8},
      {"head turned 120 sideways", [](PoseAngles& a) { a.neckLateral = 120; }, 8},
      {"knee bent forwards", [](PoseAngles& a) { a.leg[0].knee = -50; }, 11},
  };
  // Each case starts from default angles with both elbows at 30, applies one edit, and only
  // requires the named bone to be among the invalid ones; other bones may fail too.
  for (const auto& c : cases) {
    PoseAngles a;
    for (auto& arm : a.arm) arm.flex = 30;
    c.edit(a);
    const std::vector<int> bad = invalidBones(a);
    EXPECT_NE(std::find(bad.begin(), bad.end(), c.bone), bad.end()) << c.what;
  }
}

TEST_F(GeneratedModel, CorrectedBonesPassAfterwards) {
  // Natural poses with one or two limbs bent far out of range.
  jamgen::Rng rng(99);
  int corrected = 0, fixed = 0;
  for (int i = 0; i < 400; ++i) {
    PoseAngles a = jamgen::sampleAngles(rng);
    // i % 2 alternates between the left and right arm. A thigh bend is added on every third pose
    // and a neck bend on every fifth, so some poses have two bad limbs.
    a.arm[i % 2].flex = rng.uniform(-120, -40);
    if (i % 3 == 0) a.leg[i % 2].flex = rng.uniform(160, 200);
    if (i % 5 == 0) a.neckFlex = rng.uniform(100, 150);
    Point3 pose[17];
    jamgen::poseFromAngles(*body_, a, pose);
    double joints[51], out[51];
    jamtest::flatten(pose, joints);
    unsigned char before[16], after[16];
    correctJointAnglesWith(*model_, joints, before, out);
    for (int k = 0; k < 51; ++k) ASSERT_TRUE(std::isfinite(out[k]));
    checkJointAnglesWith(*model_, out, after);
    for (int b = 0; b < 16; ++b) {
      // Only bones invalid before correction are counted. after[b] is 0 or 1, so adding it counts
      // those that pass the recheck.
      if (before[b]) continue;
      ++corrected;
      fixed += after[b];
    }
  }
  // More than 400 corrected bones across 400 poses are required before the 95% pass rate is
  // judged.
  ASSERT_GT(corrected, 400);
  EXPECT_GE(fixed, 0.95 * corrected) << fixed << " of " << corrected;
}

TEST_F(GeneratedModel, ProgramCopiesLoadFromTheDataFolder) {
  // Points the program's model loading at the data folder and clears its cached models so they
  // reload from there. The test uses no ASSERT, so the restore at its end always runs.
  setJointAngleModelBaseForTesting(KALVORA_DATA_DIR);
  resetJointAngleModelsForTesting();
  parameters::mcmc::invalidJointTolerance = 0;
  PoseAngles a;
  for (auto& arm : a.arm) arm.flex = 30;
  Point3 pose[17];
  jamgen::poseFromAngles(*body_, a, pose);
  std::vector<Point3> joints(pose, pose + 17);
  SkeletonPair pair;
  pair.personA.joints = joints;
  pair.personB.joints = joints;
  // Person B is the same pose shifted by 1 along x.
  for (auto& j : pair.personB.joints) j = j + Point3(1, 0, 0);
  EXPECT_TRUE(isAValidSkeletonPair(pair, false));
  std::vector<Point3> cA, cB;
  std::vector<int> vA, vB;
  applyJointAngleModel(pair, cA, cB, vA, vB);
  // Person A's corrected joints must match the input within 1e-6.
  for (int j = 0; j < 17; ++j) EXPECT_NEAR((cA[j] - joints[j]).length(), 0.0, 1e-6);
  parameters::restoreCompiledInValues();
  setJointAngleModelBaseForTesting("");
  resetJointAngleModelsForTesting();
}

}  // namespace
