// Posture rules of one skeleton, the "judo" latches, and the validity of a
// pose-pair under the tolerance of invalid bones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../../tools/make_joint_angle_model.h"
#include "joint_angle_test_support.h"
#include "model/parameters.h"
#include "model/posture_rules.h"
#include "model/skeleton.h"
#include "model/skeleton_pair.h"

namespace {

using jamgen::armDirection;
using jamgen::PoseAngles;

// Natural standing: arms hanging with the elbows bent 30 degrees, knees 10.
PoseAngles standing() {
  PoseAngles a;
  for (auto& arm : a.arm) arm.flex = 30;
  return a;
}

std::vector<Point3> jointsOf(const PoseAngles& a) {
  Point3 p[17];
  jamgen::poseFromAngles(jamgen::defaultBody(), a, p);
  return std::vector<Point3>(p, p + 17);
}

Skeleton skeletonOf(const std::vector<Point3>& joints) {
  Skeleton s;
  s.joints = joints;
  return s;
}

// Turns the given joints about an axis through `centre`.
void turn(std::vector<Point3>& j, std::initializer_list<int> which, const Point3& centre,
          const Eigen::Vector3d& axis, double degrees) {
  const Eigen::Matrix3d r = jamgen::rot(axis, degrees);
  for (int i : which) j[i] = toPoint3(r * toVector3d(j[i] - centre)) + centre;
}

// Moves a hip to a new direction from the root, its leg rigidly with it.
void moveHip(std::vector<Point3>& j, int hip, const Point3& direction) {
  Point3 d = direction;
  const Point3 target = j[0] + d.normalize() * (j[hip] - j[0]).length();
  const Point3 shift = target - j[hip];
  for (int i = hip; i < hip + 4; ++i) j[i] = j[i] + shift;
}

std::string verboseOutput(const Skeleton& s, bool* result) {
  ::testing::internal::CaptureStdout();
  *result = s.isAValidPostures(true);
  return ::testing::internal::GetCapturedStdout();
}

class PostureRules : public ::testing::Test {
 protected:
  void SetUp() override {
    dataname = "";
    resetPostureLatchesForTesting();
  }
  void TearDown() override {
    dataname = "";
    resetPostureLatchesForTesting();
    parameters::restoreCompiledInValues();
    setJointAngleModelBaseForTesting("");
    resetJointAngleModelsForTesting();
  }
};

TEST_F(PostureRules, NaturalStandingPassesAndTPoseFailsAtTheElbow) {
  bool ok = false;
  EXPECT_EQ(verboseOutput(skeletonOf(jointsOf(standing())), &ok), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(verboseOutput(Skeleton(), &ok), "isAValidPostures() returns false from line:171\n");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Skeleton().isAValidPostures(false));
}

TEST_F(PostureRules, EachEditBreaksItsRule) {
  using AngleEdit = std::function<void(PoseAngles&)>;
  using JointEdit = std::function<void(std::vector<Point3>&)>;
  const Eigen::Vector3d up(0, 1, 0), forward(0, 0, 1);
  const struct {
    int rule;
    AngleEdit angles;
    JointEdit joints;
  } cases[] = {
      {142, nullptr, [&](std::vector<Point3>& j) { turn(j, {2, 3, 4, 5, 6, 7}, j[1], up, 70); }},
      {145, nullptr, [&](std::vector<Point3>& j) { turn(j, {2, 3, 4, 5, 6, 7}, j[1], forward, 35); }},
      {148, [](PoseAngles& a) { a.neckLateral = -50; }, nullptr},
      {149, [](PoseAngles& a) { a.neckLateral = 50; }, nullptr},
      {152, [](PoseAngles& a) { a.neckFlex = -50; }, nullptr},
      {153, [](PoseAngles& a) { a.neckFlex = 80; }, nullptr},
      {156, nullptr, [](std::vector<Point3>& j) { moveHip(j, 9, Point3(1, -0.3, 0)); }},
      {157, nullptr, [](std::vector<Point3>& j) { moveHip(j, 13, Point3(-1, -0.3, 0)); }},
      {163, [](PoseAngles& a) { a.arm[1].upper = armDirection(80, 180); }, nullptr},
      {164, [](PoseAngles& a) { a.arm[0].upper = armDirection(80, 180); }, nullptr},
      {169, [](PoseAngles& a) { a.arm[1].flex = 160; }, nullptr},
      {170, [](PoseAngles& a) { a.arm[0].flex = 160; }, nullptr},
      {171, [](PoseAngles& a) { a.arm[1].flex = 10; }, nullptr},
      {172, [](PoseAngles& a) { a.arm[0].flex = 10; }, nullptr},
      {176, [](PoseAngles& a) { a.arm[0] = {armDirection(90, 0), 180, 90}; }, nullptr},
      {181, [](PoseAngles& a) { a.arm[1] = {armDirection(90, 0), 180, 90}; }, nullptr},
      {186, [](PoseAngles& a) { a.leg[0].knee = 155; }, nullptr},
      {187, [](PoseAngles& a) { a.leg[1].knee = 155; }, nullptr},
      {188, [](PoseAngles& a) { a.leg[0].abd = 60, a.leg[1].abd = 40; }, nullptr},
      {193, [](PoseAngles& a) { a.leg[0].abd = -15, a.leg[1].abd = 5; }, nullptr},
      {195, [](PoseAngles& a) { a.leg[0].knee = -10; }, nullptr},
      {196, [](PoseAngles& a) { a.leg[1].knee = -10; }, nullptr},
      {205, [](PoseAngles& a) { a.leg[0].knee = 100; }, nullptr},
      {206, [](PoseAngles& a) { a.leg[1].knee = 100; }, nullptr},
      {209, [](PoseAngles& a) { a.leg[0].ankle = 65; }, nullptr},
      {212, [](PoseAngles& a) { a.leg[1].ankle = 65; }, nullptr},
  };
  for (const auto& c : cases) {
    PoseAngles a = standing();
    if (c.angles) c.angles(a);
    std::vector<Point3> j = jointsOf(a);
    if (c.joints) c.joints(j);
    bool ok = true;
    EXPECT_EQ(verboseOutput(skeletonOf(j), &ok),
              "isAValidPostures() returns false from line:" + std::to_string(c.rule) + "\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(firstFailingPostureRule(j.data()), c.rule);
  }
}

TEST_F(PostureRules, ZeroLengthVectorBreaksTheRule) {
  std::vector<Point3> j = jointsOf(standing());
  j[8] = j[1];  // head on the chest: the neck angle is undefined
  EXPECT_EQ(firstFailingPostureRule(j.data()), 148);
}

// Knees and elbows bent below the latch limits (88 and 77 degrees inner
// angle) but above the latched rules' (80 and 70), feet kept forward.
PoseAngles bentBelowLatches() {
  PoseAngles a = standing();
  for (auto& leg : a.leg) leg.knee = 95, leg.ankle = -30;
  for (auto& arm : a.arm) arm.flex = 105;
  return a;
}

TEST_F(PostureRules, JudoLatchesHoldForTheRestOfTheRun) {
  dataname = "judo";
  const struct {
    int rule;
    std::function<void(PoseAngles&)> bendFurther;  // below the latched rule
  } cases[] = {
      {269, [](PoseAngles& a) { a.leg[0].knee = 105; }},  // inner angle 75
      {270, [](PoseAngles& a) { a.leg[1].knee = 105; }},
      {277, [](PoseAngles& a) { a.arm[1].flex = 115; }},  // inner angle 65
      {278, [](PoseAngles& a) { a.arm[0].flex = 115; }},
  };
  for (const auto& c : cases) {
    resetPostureLatchesForTesting();
    PoseAngles bent = bentBelowLatches();
    c.bendFurther(bent);
    const Skeleton b = skeletonOf(jointsOf(bent));
    EXPECT_TRUE(b.isAValidPostures(false)) << c.rule;
    EXPECT_TRUE(b.isAValidPostures(false)) << c.rule;
    // Straighter joints set the latches and pass the latched rules themselves.
    EXPECT_TRUE(skeletonOf(jointsOf(standing())).isAValidPostures(false)) << c.rule;
    EXPECT_TRUE(skeletonOf(jointsOf(bentBelowLatches())).isAValidPostures(false)) << c.rule;
    bool ok = true;
    EXPECT_EQ(verboseOutput(b, &ok),
              "isAValidPostures() returns false from line:" + std::to_string(c.rule) + "\n");
    EXPECT_FALSE(ok);
  }
  // Without "judo" the latches are neither set nor read.
  resetPostureLatchesForTesting();
  dataname = "wrestling";
  PoseAngles bent = bentBelowLatches();
  bent.leg[0].knee = 105;
  EXPECT_TRUE(skeletonOf(jointsOf(standing())).isAValidPostures(false));
  EXPECT_TRUE(skeletonOf(jointsOf(bent)).isAValidPostures(false));
}

// Turns the joints `moved` about joint `pivot` so that the bone from the
// pivot to `child` makes `radians` with `reference`, in the plane of the two.
void setAngle(std::vector<Point3>& j, int pivot, int child, const std::vector<int>& moved,
              const Point3& reference, double radians) {
  const Eigen::Vector3d v = toVector3d(j[child] - j[pivot]), r = toVector3d(reference);
  const double current = std::acos(v.normalized().dot(r.normalized()));
  const Eigen::Matrix3d turn =
      Eigen::AngleAxisd(radians - current, r.cross(v).normalized()).toRotationMatrix();
  const Point3 centre = j[pivot];
  for (int i : moved) j[i] = toPoint3(turn * toVector3d(j[i] - centre)) + centre;
}

double angleBetween(const Point3& a, const Point3& b) {
  const Eigen::Vector3d u = toVector3d(a).normalized(), w = toVector3d(b).normalized();
  return std::acos(std::max(-1.0, std::min(1.0, u.dot(w))));
}

// One bone's angle to a reference, set one degree inside and one degree
// outside the rule's limit: inside, the rule and every earlier one hold;
// outside, the rule is the first to fail.
struct ThresholdCase {
  int rule;
  int pivot, child;
  std::vector<int> moved;
  int refFrom, refTo;  // reference = joint refTo - joint refFrom
  double limit;        // radians, as the rule states it
  bool lower;          // the angle must stay above the limit
};

const double kDegree = 3.141592653589793 / 180;

void expectThreshold(const ThresholdCase& c, const std::vector<Point3>& base,
                     const std::function<int(const std::vector<Point3>&)>& firstFailing) {
  for (int side : {1, -1}) {  // inside, outside
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << (side > 0 ? " inside" : " outside"));
    std::vector<Point3> j = base;
    const Point3 reference = j[c.refTo] - j[c.refFrom];
    const double angle = c.limit + (c.lower ? side : -side) * kDegree;
    setAngle(j, c.pivot, c.child, c.moved, reference, angle);
    ASSERT_NEAR(angleBetween(j[c.child] - j[c.pivot], j[c.refTo] - j[c.refFrom]), angle, 1e-9);
    const int failing = firstFailing(j);
    if (side > 0)
      EXPECT_TRUE(failing == 0 || failing > c.rule) << failing;
    else
      EXPECT_EQ(failing, c.rule);
  }
}

TEST_F(PostureRules, EachAngleLimitHoldsOneDegreeInsideAndFailsOneDegreeOutside) {
  const double k30 = 0.5233333333333333, k40 = 0.6977777777777778, k95 = 1.6572222222222224,
               k120 = 2.0933333333333333, k150 = 2.6166666666666667, k160 = 2.7911111111111113;
  const ThresholdCase cases[] = {
      {156, 0, 9, {9, 10, 11, 12}, 0, 1, k120, true},
      {157, 0, 13, {13, 14, 15, 16}, 0, 1, k120, true},
      {163, 5, 6, {6, 7}, 5, 1, k40, true},
      {164, 2, 3, {3, 4}, 2, 1, k40, true},
      {169, 6, 7, {7}, 6, 5, k30, true},
      {170, 3, 4, {4}, 3, 2, k30, true},
      {171, 6, 7, {7}, 6, 5, k160, false},
      {172, 3, 4, {4}, 3, 2, k160, false},
      {186, 10, 11, {11, 12}, 10, 9, k30, true},
      {187, 14, 15, {15, 16}, 14, 13, k30, true},
      {188, 9, 10, {10, 11, 12}, 13, 14, k95, false},
      {209, 11, 12, {12}, 11, 10, k30, true},
      {209, 11, 12, {12}, 11, 10, k150, false},
      {212, 15, 16, {16}, 15, 14, k30, true},
      {212, 15, 16, {16}, 15, 14, k150, false},
  };
  const std::vector<Point3> base = jointsOf(standing());
  ASSERT_EQ(firstFailingPostureRule(base.data()), 0);
  for (const ThresholdCase& c : cases)
    expectThreshold(c, base, [](const std::vector<Point3>& j) { return firstFailingPostureRule(j.data()); });
}

// With "judo" and every latch set, the latched limits one degree either
// side; and each latch is set one degree past its own limit, not one
// degree before it.
TEST_F(PostureRules, JudoLimitsAndLatchLimitsOneDegreeEitherSide) {
  dataname = "judo";
  const double k70 = 1.2211111111111113, k77 = 1.3432222222222223, k80 = 1.3955555555555557,
               k88 = 1.535111111111111;
  auto latchedFailure = [](const std::vector<Point3>& j) {
    bool ok = true;
    const std::string said = verboseOutput(skeletonOf(j), &ok);
    return ok ? 0 : std::stoi(said.substr(said.find(':') + 1));
  };
  const std::vector<Point3> bent = jointsOf(bentBelowLatches());
  const ThresholdCase latched[] = {
      {269, 10, 11, {11, 12}, 10, 9, k80, true},
      {270, 14, 15, {15, 16}, 14, 13, k80, true},
      {277, 6, 7, {7}, 6, 5, k70, true},
      {278, 3, 4, {4}, 3, 2, k70, true},
  };
  resetPostureLatchesForTesting();
  ASSERT_TRUE(skeletonOf(jointsOf(standing())).isAValidPostures(false));  // sets every latch
  for (const ThresholdCase& c : latched) expectThreshold(c, bent, latchedFailure);

  // The latch limit: a first skeleton one degree past it (or one before),
  // then a skeleton ten degrees below the latched rule's limit.
  for (const ThresholdCase& c : latched) {
    for (int side : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "latch of rule " << c.rule << (side > 0 ? " set" : " not set"));
      resetPostureLatchesForTesting();
      const double latchLimit = c.rule < 277 ? k88 : k77;
      std::vector<Point3> first = bent, second = bent;
      setAngle(first, c.pivot, c.child, c.moved, first[c.refTo] - first[c.refFrom],
               latchLimit + side * kDegree);
      setAngle(second, c.pivot, c.child, c.moved, second[c.refTo] - second[c.refFrom],
               c.limit - 10 * kDegree);
      EXPECT_EQ(latchedFailure(first), 0);
      EXPECT_EQ(latchedFailure(second), side > 0 ? c.rule : 0);
    }
  }
}

// A hand-built body facing +z (y up, its left at +x) on which every quantity
// the remaining rules read is a plain angle: shoulders 0.4 to the side and
// 0.2 above the chest, head straight above it, upper arms straight out with
// the forearms bent 30 degrees forward, thighs 10 degrees out, shins of the
// thighs' length bent 10 degrees back, feet pointing forward.
std::vector<Point3> squareBody() {
  const double s10 = std::sin(10 * 3.141592653589793 / 180), c10 = std::cos(10 * 3.141592653589793 / 180);
  const double c30 = std::sqrt(3.0) / 2;
  const Point3 back(0, 0, -1), thighL(s10, -c10, 0), thighR(-s10, -c10, 0);
  std::vector<Point3> j(17);
  j[0] = Point3(0, 0, 0);
  j[1] = Point3(0, 1, 0);
  j[2] = Point3(0.4, 1.2, 0);
  j[3] = Point3(1.4, 1.2, 0);
  j[4] = Point3(1.4 + c30, 1.2, 0.5);
  j[5] = Point3(-0.4, 1.2, 0);
  j[6] = Point3(-1.4, 1.2, 0);
  j[7] = Point3(-1.4 - c30, 1.2, 0.5);
  j[8] = Point3(0, 1.4, 0);
  j[9] = Point3(0.2, -0.2, 0);
  j[10] = j[9] + thighL;
  j[11] = j[10] + thighL * c10 + back * s10;
  j[12] = j[11] + Point3(0, 0, 0.3);
  j[13] = Point3(-0.2, -0.2, 0);
  j[14] = j[13] + thighR;
  j[15] = j[14] + thighR * c10 + back * s10;
  j[16] = j[15] + Point3(0, 0, 0.3);
  return j;
}

// The rules that compare a sum, a cross product, a head angle against a
// share of the shoulder angle, or a sign. Each row turns `moved` about
// `axis` through joint `pivot`; at `limitDegrees` the rule's own quantity
// sits exactly on its limit (worked out by hand on squareBody), and one
// degree of turn moves that quantity by one degree. Inside, every rule
// holds; outside, the row's rule is the first to fail.
//
// Rule 159 (the hips' sum more than 90 degrees from the spine) has no row:
// two hips each more than 120 degrees from the spine (rules 156 and 157)
// always sum to more than 90, so it can never be the first to fail.
TEST_F(PostureRules, RulesThatAreNotBoneAnglesHoldOneDegreeInsideAndFailOneDegreeOutside) {
  const double pi = 3.141592653589793;
  // Half the shoulder angle: each shoulder is atan(0.4 / 0.2) from the spine.
  const double halfShoulders = std::atan2(0.4, 0.2) * 180 / pi;  // 63.43 degrees
  const double s10 = std::sin(10 * pi / 180), c10 = std::cos(10 * pi / 180);
  const struct {
    int rule;
    std::vector<int> moved;
    int pivot;
    Eigen::Vector3d axis;
    double limitDegrees;
    int inside;  // +1: the rule holds above the limit; -1: below it
  } cases[] = {
      // Shoulder line turned about the spine: its angle to the hip line.
      {142, {2, 3, 4, 5, 6, 7, 8}, 1, {0, 1, 0}, 60, -1},
      // Shoulders and head leaning sideways: the shoulders' sum against the spine.
      {145, {2, 3, 4, 5, 6, 7, 8}, 1, {0, 0, 1}, 30, -1},
      // Head leaning away from a shoulder: its angle to that shoulder is
      // halfShoulders + turn, against 0.8 of the whole shoulder angle.
      {148, {8}, 1, {0, 0, 1}, 0.6 * halfShoulders, -1},
      {149, {8}, 1, {0, 0, -1}, 0.6 * halfShoulders, -1},
      // Head leaning back: 90 + turn degrees from the facing direction.
      {152, {8}, 1, {-1, 0, 0}, 45, -1},
      // Head leaning forward: turn degrees from the shoulders' sum, against
      // half the shoulder angle.
      {153, {8}, 1, {1, 0, 0}, halfShoulders, -1},
      // Forearm turned about its upper arm: the arm plane's normal is
      // 180 - turn (left) and turn (right) degrees from the spine.
      {176, {4}, 3, {1, 0, 0}, 120, -1},
      {181, {7}, 6, {1, 0, 0}, 120, -1},
      // Left leg swung inwards: the thighs cross where it has turned 20 degrees.
      {193, {10, 11, 12}, 9, {0, 0, 1}, -20, 1},
      // Shin bent forward: past its thigh's line where the turn undoes the 10-degree bend.
      {195, {11, 12}, 10, {c10, s10, 0}, -10, 1},
      {196, {15, 16}, 14, {c10, -s10, 0}, -10, 1},
      // Foot turned outwards about the vertical: sideways at 90 degrees.
      {205, {12}, 11, {0, 1, 0}, 90, -1},
      {206, {16}, 15, {0, -1, 0}, 90, -1},
  };
  const std::vector<Point3> base = squareBody();
  ASSERT_EQ(firstFailingPostureRule(base.data()), 0);
  for (const auto& c : cases) {
    for (int side : {1, -1}) {  // inside, outside
      SCOPED_TRACE(testing::Message() << "rule " << c.rule << (side > 0 ? " inside" : " outside"));
      const double degrees = c.limitDegrees + side * c.inside;
      const Eigen::Matrix3d r = Eigen::AngleAxisd(degrees * pi / 180, c.axis.normalized()).toRotationMatrix();
      std::vector<Point3> j = base;
      const Point3 centre = j[c.pivot];
      for (int i : c.moved) j[i] = toPoint3(r * toVector3d(j[i] - centre)) + centre;
      EXPECT_EQ(firstFailingPostureRule(j.data()), side > 0 ? 0 : c.rule);
    }
  }
  // A pelvis tilted 10 degrees sideways, legs with it, keeps every rule:
  // the hips are then 125 and 145 degrees from the spine, their sum 170,
  // and the line between them is 10 degrees off the horizontal.
  for (double tilt : {10.0, -10.0}) {
    const Eigen::Matrix3d r = Eigen::AngleAxisd(tilt * pi / 180, Eigen::Vector3d(0, 0, 1)).toRotationMatrix();
    std::vector<Point3> j = base;
    for (int i = 9; i < 17; ++i) j[i] = toPoint3(r * toVector3d(j[i]));  // about the root at the origin
    EXPECT_EQ(firstFailingPostureRule(j.data()), 0) << tilt;
  }
}

// The sign rules are strict: a product of exactly zero breaks them. On
// squareBody the facing direction is exactly (0, 0, 0.8), so a thigh, shin
// or foot lying in the frontal plane z = 0 gives an exact zero.
TEST_F(PostureRules, SignRulesFailWhenTheirProductIsExactlyZero) {
  auto moveLeg = [](std::vector<Point3>& j, int from, int to, const Point3& shift) {
    for (int i = from; i <= to; ++i) j[i] = j[i] + shift;
  };
  const struct {
    int rule;
    std::function<void(std::vector<Point3>&)> edit;
  } cases[] = {
      // Both knees straight below their hips: the thighs are parallel.
      {193,
       [&](std::vector<Point3>& j) {
         moveLeg(j, 10, 12, j[9] + Point3(0, -1, 0) - j[10]);
         moveLeg(j, 14, 16, j[13] + Point3(0, -1, 0) - j[14]);
       }},
      // A shin straight down, no longer bent back: it and its thigh lie in the plane.
      {195, [&](std::vector<Point3>& j) { moveLeg(j, 11, 12, j[10] + Point3(0, -1, 0) - j[11]); }},
      {196, [&](std::vector<Point3>& j) { moveLeg(j, 15, 16, j[14] + Point3(0, -1, 0) - j[15]); }},
      // A foot pointing straight out to its side.
      {205, [](std::vector<Point3>& j) { j[12] = j[11] + Point3(0.3, 0, 0); }},
      {206, [](std::vector<Point3>& j) { j[16] = j[15] + Point3(-0.3, 0, 0); }},
  };
  for (const auto& c : cases) {
    std::vector<Point3> j = squareBody();
    c.edit(j);
    EXPECT_EQ(firstFailingPostureRule(j.data()), c.rule);
  }
}

// Poses with 0, 1 and 2 invalid bones under a hand-made model: P2's hanging
// upper arms and P1's bent neck lie in cells of occupancy 0.
class PairValidity : public PostureRules {
 protected:
  void SetUp() override {
    PostureRules::SetUp();
    PoseAngles a0 = standing();
    for (auto& arm : a0.arm) arm.upper = armDirection(60, 80);
    PoseAngles a1 = a0;
    a1.neckFlex = 40;
    p0_ = jointsOf(a0);
    p1_ = jointsOf(a1);
    p2_ = jointsOf(standing());

    auto m = jamtest::permissiveModel();
    auto zeroOwnCell = [&](const std::vector<Point3>& p, int k, int bone) {
      double joints[51];
      jamtest::flatten(p.data(), joints);
      jam::Vec dS[17], L[17];
      jam::boneVectors(joints, dS);
      jam::globalToLocalBones(dS, L);
      double t, q;
      jam::directionBins(L[bone], t, q);
      m->angleSprd[jam::cellIndex(k, t, q)] = 0.0;
    };
    zeroOwnCell(p2_, 1, 3);
    zeroOwnCell(p2_, 3, 6);
    zeroOwnCell(p1_, 5, 8);
    counts_ = {invalidCount(*m, p0_), invalidCount(*m, p1_), invalidCount(*m, p2_)};
    jamtest::writeModelFolder(folder_.path(), *m);
    setJointAngleModelBaseForTesting(folder_.path());
    resetJointAngleModelsForTesting();
  }
  static int invalidCount(const JointAngleModel& m, const std::vector<Point3>& p) {
    double joints[51];
    jamtest::flatten(p.data(), joints);
    unsigned char valid[16];
    checkJointAnglesWith(m, joints, valid);
    int n = 0;
    for (unsigned char v : valid) n += v == 0;
    return n;
  }
  static SkeletonPair pair(const std::vector<Point3>& a, const std::vector<Point3>& b,
                           const Point3& shift = Point3()) {
    SkeletonPair sp;
    sp.personA.joints = a;
    sp.personB.joints = b;
    for (auto& j : sp.personA.joints) j = j + shift;
    for (auto& j : sp.personB.joints) j = j + shift + Point3(1.2, 0, 0.3);
    return sp;
  }

  jamtest::TempFolder folder_;
  std::vector<Point3> p0_, p1_, p2_;
  std::vector<int> counts_;
};

TEST_F(PairValidity, ToleranceBoundsTheInvalidBonesOfThePair) {
  ASSERT_EQ(counts_, std::vector<int>({0, 1, 2}));
  for (const auto& p : {p0_, p1_, p2_}) ASSERT_EQ(firstFailingPostureRule(p.data()), 0);

  const struct {
    int tolerance;
    const std::vector<Point3>*a, *b;
    bool valid;
  } cases[] = {
      {2, &p2_, &p1_, false}, {2, &p1_, &p2_, false}, {2, &p0_, &p2_, true},
      {2, &p2_, &p0_, true},  {3, &p2_, &p1_, true},  {1, &p2_, &p0_, false},
      {0, &p0_, &p0_, true},  {0, &p0_, &p1_, false},
  };
  for (const auto& c : cases) {
    parameters::mcmc::invalidJointTolerance = c.tolerance;
    EXPECT_EQ(isAValidSkeletonPair(pair(*c.a, *c.b), false), c.valid) << c.tolerance;
    // Moving (and scaling) the pair as a whole changes nothing.
    SkeletonPair moved = pair(*c.a, *c.b, Point3(5, -3, 2));
    EXPECT_EQ(isAValidSkeletonPair(moved, false), c.valid) << c.tolerance;
  }
}

TEST_F(PairValidity, HighToleranceLeavesOnlyThePostureRules) {
  setJointAngleModelBaseForTesting("/nonexistent-kalvora-folder");  // loading would exit
  resetJointAngleModelsForTesting();
  parameters::mcmc::invalidJointTolerance = 30;
  EXPECT_TRUE(isAValidSkeletonPair(pair(p2_, p1_), false));
  EXPECT_FALSE(jointAngleTestModel().loaded);

  // The posture rules: A first, B only when A passes.
  SkeletonPair bad = pair(p0_, p0_);
  bad.personB = Skeleton();  // T-pose
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(isAValidSkeletonPair(bad, true));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "isAValidPostures() returns false from line:171\n");
  bad.personA = Skeleton();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(isAValidSkeletonPair(bad, true));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "isAValidPostures() returns false from line:171\n");
}

TEST_F(PairValidity, ApplyJointAngleModelCorrectsBothPersons) {
  SkeletonPair sp = pair(p2_, p0_, Point3(0.4, 1, -2));
  for (auto& j : sp.personA.joints) j = j * 1.7;  // any placement and size
  std::vector<Point3> cA, cB;
  std::vector<int> vA, vB;
  applyJointAngleModel(sp, cA, cB, vA, vB);
  ASSERT_EQ(vA.size(), 17u);
  ASSERT_EQ(vB.size(), 17u);
  ASSERT_EQ(cA.size(), 17u);
  for (int j = 0; j < 17; ++j) {
    EXPECT_EQ(vA[j], (j == 3 || j == 6) ? 0 : 1) << j;
    EXPECT_EQ(vB[j], 1) << j;
    EXPECT_NEAR((cB[j] - sp.personB.joints[j]).length(), 0.0, 1e-6) << j;
  }
  EXPECT_TRUE(jointAngleCorrectionModel().loaded);
  // A's upper arms moved, keeping their lengths; its legs did not.
  EXPECT_GT((cA[3] - sp.personA.joints[3]).length(), 0.01);
  EXPECT_NEAR((cA[3] - cA[2]).length(), (sp.personA.joints[3] - sp.personA.joints[2]).length(),
              1e-5);
  EXPECT_NEAR((cA[12] - sp.personA.joints[12]).length(), 0.0, 1e-6);
  EXPECT_NEAR((cA[0] - sp.personA.joints[0]).length(), 0.0, 1e-12);
}

}  // namespace
