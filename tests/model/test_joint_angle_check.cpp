// Joint-angle test and correction against small hand-made tables. The rest
// pose of the default skeleton (T-pose) has simple local frames: for the
// torso-attached bones q1 = +x (the person's left), q2 = -y, q3 = -z.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../tools/make_joint_angle_model.h"
#include "joint_angle_test_support.h"
#include "model/joint_angle_check.h"
#include "model/skeleton.h"

namespace {

using jam::Vec;
using jamtest::cell;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

Vec boneOf(const double* j, int b) {
  const int p = kJamJointParents[b];
  return {j[3 * p] - j[3 * b], j[3 * p + 1] - j[3 * b + 1], j[3 * p + 2] - j[3 * b + 2]};
}
double len(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void localBones(const double* joints, Vec L[17]) {
  Vec dS[17];
  jam::boneVectors(joints, dS);
  jam::globalToLocalBones(dS, L);
}

class JointAngleCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = jamtest::permissiveModel();
    const Skeleton rest;
    jamtest::flatten(rest.joints.data(), tpose_);
  }
  std::vector<int> invalidBones(const double* joints) { return jamtest::invalidBones(*model_, joints); }
  void correct(const double* joints, unsigned char* valid, double* out) {
    correctJointAnglesWith(*model_, joints, valid, out);
  }

  std::unique_ptr<JointAngleModel> model_;
  double tpose_[51];
};

TEST(JointAngleBins, SafeAtan2Rules) {
  EXPECT_EQ(jam::safeAtan2(kNaN, 1.0), 0.0);
  EXPECT_EQ(jam::safeAtan2(1.0, kNaN), 0.0);
  EXPECT_DOUBLE_EQ(jam::safeAtan2(0.0, 0.0), -3.0 * M_PI / 4.0);
  EXPECT_DOUBLE_EQ(jam::safeAtan2(2.0, 0.0), M_PI / 2.0);
  EXPECT_DOUBLE_EQ(jam::safeAtan2(-2.0, 0.0), -M_PI / 2.0);
  EXPECT_DOUBLE_EQ(jam::safeAtan2(0.0, -1.0), M_PI);
  EXPECT_DOUBLE_EQ(jam::safeAtan2(1.0, 1.0), M_PI / 4.0);
}

TEST(JointAngleBins, BinsOfKnownDirections) {
  struct Case {
    Vec l;
    double t, p;
  } cases[] = {
      {{1, 0, 0}, 61, 31},     // straight on along q1
      {{-1, 0, 0}, 121, 31},   // theta = pi: the last azimuth bin
      {{0, -1, 0}, 30, 31},    // -90 degrees falls one bin low (pi taken as 3.14159)
      {{0, 1, 0}, 91, 31},     // +90 keeps its bin
      {{0, 0, 1}, 15, 61},     // pole: x = y = 0 gives azimuth -3pi/4
      {{0, 0, -1}, 15, 0},     // the other pole gives elevation bin 0
      {{1, 1, 0}, 76, 31},
      {{-1, -1e-9, 0}, 0, 31},  // just below -pi... of azimuth
      {{3, 0, 3}, 61, 46},
  };
  for (const Case& c : cases) {
    double t, p;
    jam::directionBins(c.l, t, p);
    EXPECT_EQ(t, c.t) << c.l.x << " " << c.l.y << " " << c.l.z;
    EXPECT_EQ(p, c.p) << c.l.x << " " << c.l.y << " " << c.l.z;
  }
}

TEST(JointAngleBins, CellIndexWrapsAndClampsIntoTheTables) {
  EXPECT_EQ(jam::cellIndex(1, 1, 1), 0);
  EXPECT_EQ(jam::cellIndex(11, 121, 61), kJamCells - 1);
  EXPECT_EQ(jam::cellIndex(4, 17, 23), cell(4, 17, 23));
  EXPECT_EQ(jam::cellIndex(1, 0, 31), cell(1, 121, 31));  // -pi is the direction of pi
  EXPECT_EQ(jam::cellIndex(7, 15, -15), cell(7, 15, 1));   // zero vector's bins
  EXPECT_EQ(jam::cellIndex(7, 15, 0), cell(7, 15, 1));
  EXPECT_EQ(jam::cellIndex(2, 130, 70), cell(2, 121, 61));
  EXPECT_EQ(jam::cellIndex(2, kNaN, 3), -1);
  EXPECT_EQ(jam::cellIndex(2, 3, kNaN), -1);
}

TEST(JointAngleFrames, GramSchmidtAndSecondAxis) {
  jam::Frame f = jam::gramSchmidt({2, 0, 0}, {1, 1, 0}, {3, 4, 5});
  EXPECT_DOUBLE_EQ(f.q[1].y, 1.0);
  EXPECT_DOUBLE_EQ(f.q[2].z, 1.0);
  EXPECT_EQ(f.q[1].x, 0.0);
  // A second column parallel to the first stops the procedure.
  f = jam::gramSchmidt({1, 0, 0}, {-3, 0, 0}, {0, 0, 1});
  EXPECT_EQ(f.q[1].x, 0.0);
  EXPECT_EQ(f.q[1].y, 0.0);
  EXPECT_EQ(f.q[2].z, 0.0);

  // Ordinary branch: unit(h x w); degenerate (w == +-h): unit(w x g).
  Vec v = jam::frameSecondAxis({1, 0, 0}, {0, 0, 7}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(v.z, -1.0);
  v = jam::frameSecondAxis({1, 0, 0}, {0, 0, 7}, {1, 0.00005, 0});
  EXPECT_DOUBLE_EQ(v.y, -1.0);
  v = jam::frameSecondAxis({1, 0, 0}, {0, 0, 7}, {-1, 0, 0});
  EXPECT_DOUBLE_EQ(v.y, -1.0);
}

TEST(JointAngleFrames, LiftToSphere) {
  const Vec n = {1, 0, 0};
  Vec c = jam::liftToSphere({0, 0.6, 0}, n, -1.01, 2.0);  // allowed side: +n
  EXPECT_NEAR(c.x, 1.6, 1e-12);
  EXPECT_NEAR(c.y, 1.2, 1e-12);
  c = jam::liftToSphere({0, 0.6, 0}, n, 0.5, 1.0);  // +n not allowed: -n
  EXPECT_NEAR(c.x, -0.8, 1e-12);
  c = jam::liftToSphere({0, kNaN, 0}, n, 0.5, 1.0);
  EXPECT_EQ(c.x, 0.0);
  EXPECT_EQ(c.y, 0.0);
  // Outside the unit disc the radicand is negative: no NaN, the point stays.
  c = jam::liftToSphere({0, 1.2, 0}, n, -1.01, 1.0);
  EXPECT_EQ(c.x, 0.0);
  EXPECT_DOUBLE_EQ(c.y, 1.2);
}

TEST(JointAngleFrames, NearestPointTakesTheEarliestOfATie) {
  const double pts[] = {5, 5, kNaN, 0, 1, 0, -1, 0, 1, 0};
  EXPECT_EQ(jam::nearestPoint2D(pts, 5, 0, 0), 2);
  EXPECT_EQ(jam::nearestPoint2D(pts, 2, 0, 0), 0);  // NaN passed over
  EXPECT_EQ(jam::nearestPoint2D(pts, 0, 0, 0), -1);
}

TEST_F(JointAngleCheck, RestPoseLocalVectors) {
  Vec L[17];
  localBones(tpose_, L);
  // Left upper arm along -q1 (theta = pi), right along +q1, thigh along -q2,
  // neck along +q2, straight forearm along its parent: +q1.
  const struct {
    int bone;
    double t, p;
  } expected[] = {{3, 121, 31}, {4, 61, 31}, {6, 61, 31}, {7, 61, 31}, {8, 91, 31},
                  {10, 30, 31}, {11, 61, 31}, {14, 30, 31}, {15, 61, 31}};
  for (const auto& e : expected) {
    double t, p;
    jam::directionBins(L[e.bone], t, p);
    EXPECT_EQ(t, e.t) << "bone " << e.bone;
    EXPECT_EQ(p, e.p) << "bone " << e.bone;
  }
  EXPECT_NEAR(len(L[3]), len(boneOf(tpose_, 3)), 1e-12);
}

TEST_F(JointAngleCheck, TorsoAttachedOccupancy) {
  EXPECT_TRUE(invalidBones(tpose_).empty());
  model_->angleSprd[cell(1, 121, 31)] = 0.0;
  EXPECT_EQ(invalidBones(tpose_), std::vector<int>({3}));
  model_->angleSprd[cell(1, 121, 31)] = kNaN;  // undefined allows
  EXPECT_TRUE(invalidBones(tpose_).empty());
  model_->angleSprd[cell(5, 91, 31)] = 0.0;
  model_->angleSprd[cell(6, 30, 31)] = 0.0;
  EXPECT_EQ(invalidBones(tpose_), std::vector<int>({8, 10}));
}

TEST_F(JointAngleCheck, TorsoBonesAreNeverInvalid) {
  for (int c = 0; c < kJamCells; ++c) {
    model_->angleSprd[c] = 0.0;
    model_->sepPlane[c] = kNaN;
  }
  unsigned char valid[16];
  checkJointAnglesWith(*model_, tpose_, valid);
  for (int b = 1; b <= 16; ++b) {
    const bool torso = b == 1 || b == 2 || b == 5 || b == 9 || b == 13;
    EXPECT_EQ(valid[b - 1], torso ? 1 : 0) << "bone " << b;
  }
}

TEST_F(JointAngleCheck, DependentBonePlaneAndBounds) {
  // The left forearm (list position 2) is read at its parent's bins (121, 31);
  // its own unit local direction is (1, 0, 0).
  const int c = cell(2, 121, 31);
  const struct {
    double n[4];
    double b[4];
    bool valid;
  } cases[] = {
      {{1, 0, 0, -1.01}, {-1.2, 1.2, -1.2, 1.2}, true},
      {{kNaN, 0, 0, -1.01}, {-1.2, 1.2, -1.2, 1.2}, false},   // undefined plane
      {{0, 0, 0, -1.01}, {-1.2, 1.2, -1.2, 1.2}, false},      // |n| = 0
      {{2, 0, 0, -1}, {-1.2, 1.2, -1.2, 1.2}, false},         // 1 - 0.5 > 0
      {{1, 0, 0, -1}, {-1.2, 1.2, -1.2, 1.2}, true},          // exactly on the plane
      {{-1, 0, 0, 0}, {-1.2, 1.2, -1.2, 1.2}, true},
      {{1, 0, 0, -1.01}, {0.1, 0.5, -1.2, 1.2}, false},       // x = 0 < min1
      {{1, 0, 0, -1.01}, {-1.2, -0.1, -1.2, 1.2}, false},     // x > max1
      {{1, 0, 0, -1.01}, {-1.2, 1.2, 0.01, 1.2}, false},      // y < min2
      {{1, 0, 0, -1.01}, {-1.2, 1.2, -1.2, -0.01}, false},    // y > max2
      {{1, 0, 0, -1.01}, {kNaN, kNaN, kNaN, kNaN}, true},     // undefined bounds
  };
  for (const auto& k : cases) {
    jamtest::setPlane(*model_, c, k.n[0], k.n[1], k.n[2], k.n[3]);
    jamtest::setBounds(*model_, c, k.b[0], k.b[1], k.b[2], k.b[3]);
    const std::vector<int> bad = invalidBones(tpose_);
    EXPECT_EQ(bad.empty(), k.valid) << k.n[0] << " " << k.n[3] << " " << k.b[0] << " " << k.b[1];
    if (!bad.empty()) {
      EXPECT_EQ(bad, std::vector<int>({4}));
    }
  }
}

TEST_F(JointAngleCheck, AllValidSkeletonCorrectsToItself) {
  jamgen::PoseAngles a;
  a.arm[0].upper = jamgen::armDirection(70, 60);
  a.arm[0].flex = 80;
  a.arm[1].flex = 40;
  a.neckFlex = 20;
  a.leg[0].flex = 40;
  a.leg[0].knee = 70;
  Point3 pose[17];
  jamgen::poseFromAngles(jamgen::defaultBody(), a, pose);
  double joints[51], out[51];
  jamtest::flatten(pose, joints);
  unsigned char valid[16];
  correct(joints, valid, out);
  for (int b = 0; b < 16; ++b) EXPECT_EQ(valid[b], 1);
  for (int i = 0; i < 51; ++i) EXPECT_NEAR(out[i], joints[i], 1e-9);
}

TEST_F(JointAngleCheck, TorsoAttachedCorrectionJumpsToNearestBoundaryPoint) {
  model_->angleSprd[cell(1, 121, 31)] = 0.0;
  // (118, 31) and (124, 31) are equally near (121, 31): the earlier wins.
  model_->boundary[0].points[10] = 118;
  model_->boundary[0].points[11] = 31;
  model_->boundary[0].points[12] = 124;
  model_->boundary[0].points[13] = 31;
  Vec before[17];
  localBones(tpose_, before);
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  EXPECT_EQ(valid[2], 0);
  // The lower corner of bin (118, 31): theta = 171 degrees, phi = 0.
  const double theta = (3.0 * 118 - 183.0) * 3.14159 / 180.0;
  const Vec upper = boneOf(out, 3);
  const double l = len(boneOf(tpose_, 3));
  EXPECT_NEAR(len(upper), l, 1e-12);
  EXPECT_NEAR(upper.x, l * std::cos(theta), 1e-12);  // local (x, -y, -z)
  EXPECT_NEAR(-upper.y, l * std::sin(theta), 1e-12);
  EXPECT_NEAR(-upper.z, 0.0, 1e-12);
  // The valid forearm keeps its direction relative to the upper arm.
  Vec after[17];
  localBones(out, after);
  EXPECT_NEAR(after[4].x, before[4].x, 1e-12);
  EXPECT_NEAR(after[4].y, before[4].y, 1e-12);
  EXPECT_NEAR(after[4].z, before[4].z, 1e-12);
  // Other limbs are rebuilt unchanged.
  for (int j : {5, 6, 7, 8, 12, 16}) EXPECT_NEAR(out[3 * j + 1], tpose_[3 * j + 1], 1e-12);
}

TEST_F(JointAngleCheck, DependentCorrectionClampsIntoTheShrunkBox) {
  // Empty shrunk interval: 0.3 + 0.06 > 0.35 - 0.06, so x ends at 0.29.
  jamtest::setBounds(*model_, cell(2, 121, 31), 0.3, 0.35, -1.2, 1.2);
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  EXPECT_EQ(valid[3], 0);
  Vec L[17];
  localBones(out, L);
  const double l = len(boneOf(tpose_, 4));
  EXPECT_NEAR(len(L[4]), l, 1e-9);
  EXPECT_NEAR(L[4].y / l, 0.29, 1e-9);  // q2 = e = local y
  EXPECT_NEAR(L[4].x / l, std::sqrt(1.0 - 0.29 * 0.29), 1e-9);
  EXPECT_NEAR(L[4].z / l, 0.0, 1e-9);
}

TEST_F(JointAngleCheck, DependentCorrectionProjectsOntoThePlane) {
  // Plane (1, 0, 0, -0.5): u = (1, 0, 0) is on the wrong side; its projection
  // is the origin, lifted to the allowed side of the unit sphere: -q1.
  jamtest::setPlane(*model_, cell(4, 61, 31), 1, 0, 0, -0.5);
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  EXPECT_EQ(valid[6], 0);
  Vec L[17];
  localBones(out, L);
  const double l = len(boneOf(tpose_, 7));
  EXPECT_NEAR(L[7].x, -l, 1e-9);
  EXPECT_NEAR(len(L[7]), l, 1e-9);
}

TEST_F(JointAngleCheck, UndefinedPlaneCorrectsToAZeroBone) {
  model_->sepPlane[cell(2, 121, 31)] = kNaN;
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  EXPECT_EQ(valid[3], 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * 4 + c], out[3 * 3 + c]);  // hand on elbow
}

TEST_F(JointAngleCheck, ZeroShinStaysInsideTheTables) {
  // An undefined shin plane gives a zero shin whose bins lie outside the
  // tables; the invalid foot is then looked up at clamped bins, and its
  // frame borrows the original shin. Nothing may become NaN.
  model_->sepPlane[cell(7, 30, 31)] = kNaN;
  jamtest::setPlane(*model_, cell(8, 61, 31), 1, 0, 0, 0.5);  // foot invalid too
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  EXPECT_EQ(valid[10], 0);
  EXPECT_EQ(valid[11], 0);
  for (int i = 0; i < 51; ++i) EXPECT_TRUE(std::isfinite(out[i])) << i;
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * 11 + c], out[3 * 10 + c]);  // ankle on knee
  EXPECT_NEAR(len(boneOf(out, 12)), len(boneOf(tpose_, 12)), 1e-9);
}

TEST_F(JointAngleCheck, ShinFallsBackOnTheBoundary) {
  // The corrected left shin (-q1, bins (121, 31)) lands on an unoccupied
  // cell of its own; the boundary point (91, 31), direction +q2, is the only
  // one on the allowed side of the plane and becomes the shin's direction.
  jamtest::setPlane(*model_, cell(7, 30, 31), 1, 0, 0, -0.5);
  model_->angleSprd[cell(7, 121, 31)] = 0.0;
  JointAngleBoundary& b = model_->boundary[4];
  for (int i = 0; i < b.count; ++i) {
    b.points[2 * i] = 61;  // (61, 41): 30 degrees up from +q1, not allowed
    b.points[2 * i + 1] = 41;
  }
  unsigned char valid[16];
  double out[51];
  correct(tpose_, valid, out);
  Vec L[17];
  localBones(out, L);
  const double l = len(boneOf(tpose_, 11));
  EXPECT_NEAR(L[11].x, -l, 1e-9);  // no candidate: the plane correction stays

  b.points[10] = 91;
  b.points[11] = 31;
  b.points[8] = 3e9;  // no bin number (a damaged table): passed over
  b.points[9] = 31;
  correct(tpose_, valid, out);
  localBones(out, L);
  EXPECT_EQ(valid[10], 0);
  EXPECT_NEAR(L[11].x / l, 0.0, 1e-5);
  EXPECT_NEAR(L[11].y / l, 1.0, 1e-5);
  EXPECT_NEAR(len(L[11]), l, 1e-5);
}

}  // namespace
