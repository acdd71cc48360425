// Natural single-person poses drawn inside anatomical joint ranges, shared by
// the joint-angle model generator and the checks of the generated model.
//
// Body frame of a sample: the person faces +z, +x is their left, +y is up;
// the pelvis is the reference (root at the origin). Ranges, in degrees:
//   spine (chest about the root): flexion -30..50, lateral bend +-18, twist +-45;
//   shoulder girdle about the chest: +-10 about each axis;
//   upper arm direction: elevation from hanging e and plane psi (0 lateral,
//     90 forward, 180 across the body, -90 backward): any psi for e <= 30,
//     psi -20..100 any e, psi 100..145 e <= 160, psi > 145 e <= 50,
//     psi -90..-20 e <= 60..180 (linear), behind the back e <= 60;
//   humeral rotation +-100 about the upper arm; elbow flexion 18..152;
//   neck flexion -45..65, lateral +-45;
//   hip: flexion -25..135, abduction -25..60, rotation +-45, and the thigh at
//     least 28 from the spine's upward direction (no thigh into the torso);
//   knee flexion 2..152; ankle -35 (dorsal)..55 (plantar); toes in/out +-30.
// Samples breaking the program's posture rules are discarded by the callers.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include <Eigen/Geometry>

#include "model/geometry.h"
#include "model/posture_rules.h"
#include "model/skeleton.h"

namespace jamgen {

// Deterministic uniform numbers (no library distribution involved).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  double uniform(double a, double b) {
    return a + (b - a) * (static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0));
  }

 private:
  std::mt19937_64 engine_;
};

inline double rad(double deg) { return deg * 3.14159265358979323846 / 180.0; }
inline double deg(double r) { return r * 180.0 / 3.14159265358979323846; }

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;

inline Mat3 rot(const Vec3& axis, double degrees) {
  return Eigen::AngleAxisd(rad(degrees), axis.normalized()).toRotationMatrix();
}
inline Mat3 rotX(double d) { return rot(Vec3::UnitX(), d); }
inline Mat3 rotY(double d) { return rot(Vec3::UnitY(), d); }
inline Mat3 rotZ(double d) { return rot(Vec3::UnitZ(), d); }

// Proportions of the default body with its regularised torso.
struct Body {
  double length[17];
  Vec3 shoulderDir[2];  // left, right: from the chest
  Vec3 hipDir[2];       // left, right: from the root
};

inline Body defaultBody() {
  Skeleton s;
  s.regularizeTorso();
  Body b;
  for (int j = 0; j < 17; ++j) b.length[j] = s.restLengths[j];
  auto dir = [&](int j, int p) { return (toVector3d(s.joints[j]) - toVector3d(s.joints[p])).normalized(); };
  b.shoulderDir[0] = dir(2, 1);
  b.shoulderDir[1] = dir(5, 1);
  b.hipDir[0] = dir(9, 0);
  b.hipDir[1] = dir(13, 0);
  return b;
}

// Uniform direction on the sphere.
inline Vec3 randomDirection(Rng& rng) {
  const double z = rng.uniform(-1.0, 1.0);
  const double a = rng.uniform(-3.14159265358979323846, 3.14159265358979323846);
  const double r = std::sqrt(1.0 - z * z);
  return Vec3(r * std::cos(a), r * std::sin(a), z);
}

// The left upper arm's anatomical region (girdle frame), see the ranges above.
inline bool upperArmAllowed(const Vec3& d) {
  const double e = deg(std::acos(std::max(-1.0, std::min(1.0, -d.y()))));
  const double psi = deg(std::atan2(d.z(), d.x()));
  if (e <= 30.0) return true;
  if (psi >= -20.0 && psi <= 100.0) return true;
  if (psi > 100.0 && psi <= 145.0) return e <= 160.0;
  if (psi > 145.0) return e <= 50.0;
  if (psi >= -90.0) return e <= 60.0 + 120.0 * (psi + 90.0) / 70.0;
  return e <= 60.0;
}

// Minimal rotation turning "down" onto d.
inline Mat3 swingFromDown(const Vec3& d) {
  const Vec3 down(0, -1, 0);
  const Vec3 axis = down.cross(d);
  const double s = axis.norm(), c = down.dot(d);
  if (s < 1e-12) return c > 0 ? Mat3::Identity() : rotX(180.0);
  return Eigen::AngleAxisd(std::atan2(s, c), axis / s).toRotationMatrix();
}

// Every angle of one pose (degrees). Arms and legs are given as the left
// limb's; the right ones are mirrored.
struct PoseAngles {
  double spineLateral = 0, spineFlex = 0, spineTwist = 0;
  double girdle[3] = {0, 0, 0};  // about x, z, y
  struct Arm {
    Vec3 upper = Vec3(0, -1, 0);  // direction in the girdle frame
    double twist = 0, flex = 20;
  } arm[2];
  double neckLateral = 0, neckFlex = 0;
  struct Leg {
    double flex = 0, abd = 5, rot = 0, knee = 10, ankle = 0, toe = 0;
  } leg[2];
};

// Upper arm direction from its elevation above hanging and its plane (0
// lateral, 90 forward).
inline Vec3 armDirection(double elevation, double plane) {
  const double e = rad(elevation), p = rad(plane);
  return Vec3(std::sin(e) * std::cos(p), -std::cos(e), std::sin(e) * std::sin(p));
}

inline Mat3 chestFrameOf(const PoseAngles& a) {
  return rotZ(-a.spineLateral) * rotX(a.spineFlex) * rotY(a.spineTwist);
}

inline Mat3 hipFrameOf(const PoseAngles::Leg& l) { return rotZ(l.abd) * rotX(-l.flex); }

// Whether a left leg's thigh stays clear of the spine's upward direction.
inline bool thighClearOfSpine(const PoseAngles::Leg& l, const Vec3& spineUp) {
  const Vec3 thigh = hipFrameOf(l) * Vec3(0, -1, 0);
  return deg(std::acos(std::max(-1.0, std::min(1.0, thigh.dot(spineUp))))) >= 28.0;
}

// Angles drawn uniformly inside the anatomical ranges.
inline PoseAngles sampleAngles(Rng& rng) {
  PoseAngles a;
  a.spineLateral = rng.uniform(-18.0, 18.0);
  a.spineFlex = rng.uniform(-30.0, 50.0);
  a.spineTwist = rng.uniform(-45.0, 45.0);
  for (double& g : a.girdle) g = rng.uniform(-10.0, 10.0);
  for (auto& arm : a.arm) {
    do arm.upper = randomDirection(rng);
    while (!upperArmAllowed(arm.upper));
    arm.twist = rng.uniform(-100.0, 100.0);
    arm.flex = rng.uniform(18.0, 152.0);
  }
  a.neckLateral = rng.uniform(-45.0, 45.0);
  a.neckFlex = rng.uniform(-45.0, 65.0);
  const Vec3 spineUp = chestFrameOf(a) * Vec3(0, 1, 0);
  for (int side = 0; side < 2; ++side) {
    const Vec3 up = side == 0 ? spineUp : Vec3(-spineUp.x(), spineUp.y(), spineUp.z());
    PoseAngles::Leg& l = a.leg[side];
    do {
      l.flex = rng.uniform(-25.0, 135.0);
      l.abd = rng.uniform(-25.0, 60.0);
      l.rot = rng.uniform(-45.0, 45.0);
      l.knee = rng.uniform(2.0, 152.0);
      l.ankle = rng.uniform(-35.0, 55.0);
      l.toe = rng.uniform(-30.0, 30.0);
    } while (!thighClearOfSpine(l, up));
  }
  return a;
}

// Joint positions of a pose (root at the origin, facing +z).
inline void poseFromAngles(const Body& b, const PoseAngles& a, Point3 out[17]) {
  const Vec3 mirror(-1.0, 1.0, 1.0);
  const Mat3 chestFrame = chestFrameOf(a);
  const Mat3 girdle = chestFrame * rotX(a.girdle[0]) * rotZ(a.girdle[1]) * rotY(a.girdle[2]);
  Vec3 j[17];
  j[0] = Vec3::Zero();
  j[1] = j[0] + chestFrame * Vec3(0, 1, 0) * b.length[1];
  for (int side = 0; side < 2; ++side) {
    const int sh = side == 0 ? 2 : 5;
    const PoseAngles::Arm& arm = a.arm[side];
    const Vec3 upper = arm.upper.normalized();
    const Mat3 r = rot(upper, arm.twist) * swingFromDown(upper);
    Vec3 u = upper, f = r * Vec3(0.0, -std::cos(rad(arm.flex)), std::sin(rad(arm.flex)));
    if (side == 1) {
      u = u.cwiseProduct(mirror);
      f = f.cwiseProduct(mirror);
    }
    j[sh] = j[1] + girdle * b.shoulderDir[side] * b.length[sh];
    j[sh + 1] = j[sh] + girdle * u * b.length[sh + 1];
    j[sh + 2] = j[sh + 1] + girdle * f * b.length[sh + 2];
  }
  const Vec3 neck = chestFrame * rotZ(-a.neckLateral) * rotX(a.neckFlex) * Vec3(0, 1, 0);
  j[8] = j[1] + neck * b.length[8];
  for (int side = 0; side < 2; ++side) {
    const int hip = side == 0 ? 9 : 13;
    const PoseAngles::Leg& l = a.leg[side];
    const Mat3 fick = hipFrameOf(l);
    Vec3 thigh = fick * Vec3(0, -1, 0);
    const Mat3 leg = rot(thigh, l.rot) * fick;
    Vec3 shin = leg * Vec3(0.0, -std::cos(rad(l.knee)), -std::sin(rad(l.knee)));
    const Vec3 foot0 = rotY(l.toe) * Vec3(0.0, -std::sin(rad(l.ankle)), std::cos(rad(l.ankle)));
    Vec3 foot = leg * rotX(l.knee) * foot0;
    if (side == 1) {
      thigh = thigh.cwiseProduct(mirror);
      shin = shin.cwiseProduct(mirror);
      foot = foot.cwiseProduct(mirror);
    }
    j[hip] = j[0] + b.hipDir[side] * b.length[hip];
    j[hip + 1] = j[hip] + thigh * b.length[hip + 1];
    j[hip + 2] = j[hip + 1] + shin * b.length[hip + 2];
    j[hip + 3] = j[hip + 2] + foot * b.length[hip + 3];
  }
  for (int i = 0; i < 17; ++i) out[i] = toPoint3(j[i]);
}

// One pose inside the anatomical ranges (posture rules not yet applied).
inline void sampleAnatomicalPose(Rng& rng, const Body& b, Point3 out[17]) {
  poseFromAngles(b, sampleAngles(rng), out);
}

// A natural pose: anatomical and keeping the basic posture rules. Gives up
// (false) after `attempts` draws.
inline bool sampleNaturalPose(Rng& rng, const Body& b, Point3 out[17], int attempts = 100000) {
  for (int i = 0; i < attempts; ++i) {
    sampleAnatomicalPose(rng, b, out);
    if (firstFailingPostureRule(out) == 0) return true;
  }
  return false;
}

}  // namespace jamgen
