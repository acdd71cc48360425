// Writes the project's demo dataset: a procedurally animated two-person
// collar tie (each right hand over the partner's left shoulder, each left
// hand on the partner's right upper arm) with slowly varying lean, twist,
// stance, knee bend, head, grips and sway, so that consecutive pose-pairs
// are similar. Every pose-pair kept passes the joint-angle model and the
// posture rules with no invalid bone, does not interpenetrate, touches,
// stands on a common ground and has a high physical prior; frames that do
// not are skipped. Annotations, camera frames and the seed are then made
// the way the dataset synthesis makes them: each pair turned by a random
// yaw and tilt, renormalised, its 34 (x, y) as the annotation and its body
// frame as the camera frame; the seed is one pair of the set, unturned.
//
// The output is deterministic: fixed motion, fixed generator seeds.
//
// Usage: make_demo_dataset <output folder> <data name> <count> [seed index]
// Run it in the data folder: it reads "jointAngleModel_v2/" and "parts/".

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "model/body_model.h"
#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/parameters.h"
#include "model/pose_files.h"
#include "model/posture_rules.h"
#include "model/skeleton.h"
#include "model/skeleton_pair.h"
#include "platform/platform.h"
#include "sampler/density_model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kNormalSeed = 20240611u;  // yaw and tilt of the views
constexpr std::uint32_t kMotionSeed = 977u;       // periods and phases of the motion
constexpr double kMinPrior = 0.5;

double rad(double degrees) { return degrees * kPi / 180.0; }

Point3 unit(Point3 v) { return v / std::sqrt(v.dot(v)); }

// Rotation of v about a unit axis (Rodrigues).
Point3 turn(const Point3& v, const Point3& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}

// Smooth motion channels: each a fixed mix of three slow sines, in [-1, 1].
class Motion {
 public:
  explicit Motion(int channels) {
    std::uint32_t state = kMotionSeed;
    auto next = [&state]() {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) / 16777216.0;
    };
    for (int c = 0; c < channels; ++c) {
      Channel ch;
      for (int k = 0; k < 3; ++k) {
        ch.period[k] = 160.0 + 640.0 * next();
        ch.phase[k] = 2 * kPi * next();
      }
      channels_.push_back(ch);
    }
  }
  double operator()(int channel, double t) const {
    const Channel& ch = channels_[channel];
    const double v = std::sin(2 * kPi * t / ch.period[0] + ch.phase[0]) +
                     0.6 * std::sin(2 * kPi * t / ch.period[1] + ch.phase[1]) +
                     0.3 * std::sin(2 * kPi * t / ch.period[2] + ch.phase[2]);
    return v / 1.9;
  }

 private:
  struct Channel {
    double period[3];
    double phase[3];
  };
  std::vector<Channel> channels_;
};

// Channels of one person (offset by 20 for person B) and of the pair.
enum PersonChannel {
  kLean, kSideBend, kTwist, kHeadTilt, kHeadSide, kYaw,
  kHipFlexL, kHipFlexR, kAbductL, kAbductR, kKneeL, kKneeR, kFootL, kFootR,
  kGripUp, kGripSide, kGripBack, kArmSlide, kElbowOut, kStep,
  kPersonChannels
};
enum PairChannel { kDistance = 2 * kPersonChannels, kSwayX, kSwayZ, kChannelCount };

// Two-bone reach from `shoulder` towards `target` with the elbow bent
// towards `pole`; returns the elbow and sets the hand.
Point3 reach(const Point3& shoulder, const Point3& target, double a, double b, const Point3& pole,
             Point3& hand) {
  const Point3 v = target - shoulder;
  double d = std::sqrt(v.dot(v));
  const Point3 u = v / d;
  d = std::clamp(d, std::fabs(a - b) + 0.35 * std::min(a, b), (a + b) * 0.97);
  hand = shoulder + u * d;
  const double cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0, 1.0);
  const double sinA = std::sqrt(1 - cosA * cosA);
  const Point3 w = unit(pole - u * pole.dot(u));
  return shoulder + (u * cosA + w * sinA) * a;
}

struct Person {
  std::vector<Point3> joints = std::vector<Point3>(17);
  Point3 forward, up, left;  // world directions of the pelvis
};

// Torso, head and legs of one person, in world coordinates, standing on
// y = 0 (mean ankle height), facing `facing`; the arms are placed later.
Person buildBody(const Motion& m, int base, double t, const Point3& root, const Point3& facing,
                 const Skeleton& rest) {
  auto ch = [&](int k) { return m(base + k, t); };
  const std::vector<double>& L = rest.restLengths;
  const Point3 up(0, 1, 0);
  const Point3 fwd = turn(facing, up, rad(10 * ch(kYaw)));
  const Point3 left = up.cross(fwd);  // facing +z, left is +x

  // Spine leaning forward and a little sideways; shoulders twisted about it.
  Point3 spine = turn(up, left, rad(24 + 7 * ch(kLean)));
  spine = turn(spine, fwd, rad(4 * ch(kSideBend)));
  Point3 lateral = turn(left * -1.0, spine, rad(8 * ch(kTwist)));  // towards the right

  std::vector<Point3> j(17);
  j[0] = Point3(0, 0, 0);
  j[1] = spine * L[1];
  Point3 neck = turn(spine, left, rad(8 + 10 * ch(kHeadTilt)));
  neck = turn(neck, spine, rad(10 * ch(kHeadSide)));
  j[8] = j[1] + neck * L[8];
  j[2] = j[1] + unit(lateral * -1.0 + spine * 0.3) * L[2];
  j[5] = j[1] + unit(lateral + spine * 0.3) * L[5];
  j[9] = unit(left - up * 1.23) * L[9];
  j[13] = unit(left * -1.0 - up * 1.23) * L[13];
  // Placeholder arms; they are rebuilt once both persons stand.
  j[3] = j[2] + left * L[3];
  j[4] = j[3] + left * L[4];
  j[6] = j[5] - left * L[6];
  j[7] = j[6] - left * L[7];
  // Legs: thighs apart and forward, knees bent, feet forward.
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? 1.0 : -1.0;
    const int hip = side == 0 ? 9 : 13;
    const double flex = rad(10 + 7 * ch(side == 0 ? kHipFlexL : kHipFlexR) +
                            5 * s * ch(kStep));
    const double abduct = rad(9 + 4 * ch(side == 0 ? kAbductL : kAbductR));
    const double knee = rad(24 + 10 * ch(side == 0 ? kKneeL : kKneeR));
    const Point3 thigh =
        unit(left * (s * std::sin(abduct)) - up * (std::cos(flex) * std::cos(abduct)) +
             fwd * (std::sin(flex) * std::cos(abduct)));
    const Point3 shin = unit(left * (s * 0.5 * std::sin(abduct)) - up * std::cos(flex - knee) +
                             fwd * std::sin(flex - knee));
    const Point3 foot = unit(fwd + left * (s * 0.15) -
                             up * (0.25 + 0.1 * ch(side == 0 ? kFootL : kFootR)));
    j[hip + 1] = j[hip] + thigh * L[hip + 1];
    j[hip + 2] = j[hip + 1] + shin * L[hip + 2];
    j[hip + 3] = j[hip + 2] + foot * L[hip + 3];
  }

  // The torso as the program regularises it, so that the file's pose is
  // what a reader gets back.
  Skeleton regular(j, true);
  Person p;
  p.forward = fwd;
  p.up = up;
  p.left = left;
  const double ground = (regular.joints[11].y + regular.joints[15].y) * 0.5;
  for (int k = 0; k < 17; ++k)
    p.joints[k] = regular.joints[k] + Point3(root.x, -ground, root.z);
  return p;
}

// Torso normal of a placed person: spine x shoulder line, unit.
Point3 torsoNormal(const std::vector<Point3>& j) {
  return unit((j[1] - j[0]).cross(j[5] - j[2]));
}

void placeRightArm(Person& me, const Person& partner, const Motion& m, int base, double t,
                   const Skeleton& rest) {
  auto ch = [&](int k) { return m(base + k, t); };
  const std::vector<Point3>& o = partner.joints;
  const Point3 back = torsoNormal(o) * -1.0;
  const Point3 side = unit(o[2] - o[5]);  // the partner's left
  const Point3 target = o[2] + Point3(0, 1, 0) * (0.06 + 0.02 * ch(kGripUp)) +
                        back * (0.05 + 0.02 * ch(kGripBack)) +
                        side * (0.03 * ch(kGripSide) - 0.02);
  const Point3 pole = me.up * -1.0 - me.left * (0.7 + 0.3 * ch(kElbowOut)) - me.forward * 0.3;
  Point3 hand;
  me.joints[6] = reach(me.joints[5], target, rest.restLengths[6], rest.restLengths[7], pole, hand);
  me.joints[7] = hand;
}

void placeLeftArm(Person& me, const Person& partner, const Motion& m, int base, double t,
                  const Skeleton& rest) {
  auto ch = [&](int k) { return m(base + k, t); };
  const std::vector<Point3>& o = partner.joints;
  // A grip on the partner's right upper arm, just above the elbow.
  const double slide = 0.85 + 0.1 * ch(kArmSlide);
  const Point3 target = o[5] + (o[6] - o[5]) * slide - Point3(0, 1, 0) * 0.04 +
                        unit(o[5] - o[2]) * 0.03;
  const Point3 pole = me.up * -1.0 + me.left * (0.7 + 0.3 * ch(kElbowOut)) - me.forward * 0.3;
  Point3 hand;
  me.joints[3] = reach(me.joints[2], target, rest.restLengths[3], rest.restLengths[4], pole, hand);
  me.joints[4] = hand;
}

// The unturned pose-pair of motion time t.
SkeletonPair poseAt(const Motion& m, double t, const Skeleton& rest) {
  const double distance = 0.66 + 0.05 * m(kDistance, t);
  const Point3 sway(0.05 * m(kSwayX, t), 0, 0.06 * m(kSwayZ, t));
  Person a = buildBody(m, 0, t, sway + Point3(-distance / 2, 0, 0), Point3(1, 0, 0), rest);
  Person b = buildBody(m, kPersonChannels, t, sway + Point3(distance / 2, 0, 0), Point3(-1, 0, 0),
                       rest);
  placeRightArm(a, b, m, 0, t, rest);
  placeRightArm(b, a, m, kPersonChannels, t, rest);
  placeLeftArm(a, b, m, 0, t, rest);
  placeLeftArm(b, a, m, kPersonChannels, t, rest);
  return SkeletonPair(a.joints, b.joints, true);
}

// A coordinate as the files store it (default stream format, 6 digits).
double stored(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return std::strtod(text, nullptr);
}

std::vector<Point3> storedPoints(const std::vector<Point3>& points) {
  std::vector<Point3> out;
  for (const Point3& p : points) out.emplace_back(stored(p.x), stored(p.y), stored(p.z));
  return out;
}

// Everything the sampler demands of a pose-pair of the set: valid with no
// invalid bone, not interpenetrating, the persons touching and on one ground
// (the likelihood's early tests) and a high physical prior.
bool acceptable(const SkeletonPair& pair, DensityModel& model, std::string* why) {
  if (!isAValidSkeletonPair(pair, false)) {
    const int ruleA = firstFailingPostureRule(pair.personA.joints.data());
    const int ruleB = firstFailingPostureRule(pair.personB.joints.data());
    *why = "invalid (posture rule " + std::to_string(ruleA ? ruleA : ruleB) + ")";
    return false;
  }
  if (pair.isInterpenetrating()) return *why = "interpenetrating", false;
  const std::vector<Point3>& A = pair.personA.joints;
  const std::vector<Point3>& B = pair.personB.joints;
  const double v = ((A[14] - A[15]).length() + (B[14] - B[15]).length()) / 2;
  if ((A[0] - B[0]).length() > 4 * v) return *why = "far apart", false;
  double nearest = 1e10;
  for (const Point3& p : A)
    for (const Point3& q : B) nearest = std::min(nearest, (p - q).length());
  if (nearest > v) return *why = "not touching", false;
  if (tetrahedronFlatness({A[11], A[15], B[11], B[15]}) > v) return *why = "ground", false;
  SampleEvidence evidence;
  const double prior = model.physicalPrior(pair, evidence);
  if (evidence.invalidJoints != 0) return *why = "invalid bones", false;
  if (!(prior >= kMinPrior)) return *why = "prior", false;
  return true;
}

// "n reason, m reason" of the skipped frames.
std::string summary(std::vector<std::string> reasons) {
  std::sort(reasons.begin(), reasons.end());
  std::string text;
  for (std::size_t i = 0; i < reasons.size();) {
    std::size_t k = i;
    while (k < reasons.size() && reasons[k] == reasons[i]) ++k;
    text += (text.empty() ? "" : ", ") + std::to_string(k - i) + " " + reasons[i];
    i = k;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_demo_dataset <output folder> <data name> <count> [seed index]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string name = argv[2];
  const int count = std::atoi(argv[3]);
  const int seedIndex = argc > 4 ? std::atoi(argv[4]) : 0;
  if (count < 1 || seedIndex < 0 || seedIndex >= count) {
    std::cerr << "make_demo_dataset: need a count of at least 1 and a seed index below it\n";
    return 2;
  }
  dataname = name;
  parameters::restoreCompiledInValues();
  seedTruncatedNormal(kNormalSeed);
  kv::srand15(kNormalSeed);

  BodyModel body("parts");
  setCurrentBodyModel(&body);

  const Skeleton rest;
  const Motion motion(kChannelCount);
  DensityModel model;

  std::vector<SkeletonPair> unturned, turned;
  std::vector<Annotation2D> annotations;
  std::vector<CoordSys> frames;
  std::vector<std::string> reasons;
  int skipped = 0;
  for (int frame = 0; static_cast<int>(turned.size()) < count; ++frame) {
    if (skipped > 4 * count + 1000) {
      std::cerr << "make_demo_dataset: too many unusable frames (" << skipped << ": "
                << summary(reasons) << ")\n";
      return 1;
    }
    const SkeletonPair pose = poseAt(motion, frame, rest);
    // Turn as the synthesis does: yaw about y, then a quarter-size tilt about x.
    const double yaw = truncatedNormal(3);
    const double tilt = truncatedNormal(3);
    std::vector<Point3> A = rotatePoints(pose.personA.joints, Point3(0, 1, 0), yaw);
    std::vector<Point3> B = rotatePoints(pose.personB.joints, Point3(0, 1, 0), yaw);
    A = rotatePoints(A, Point3(1, 0, 0), 0.25 * tilt);
    B = rotatePoints(B, Point3(1, 0, 0), 0.25 * tilt);
    SkeletonPair P(A, B, true);

    // Judge the pair as the files will hold it, and as the seed file would.
    const SkeletonPair asStored(storedPoints(P.personA.joints), storedPoints(P.personB.joints),
                                false);
    const SkeletonPair seed(pose.personA.joints, pose.personB.joints, true);
    const SkeletonPair asSeed(storedPoints(seed.personA.joints), storedPoints(seed.personB.joints),
                              true);
    std::string why;
    if (!acceptable(pose, model, &why) || !acceptable(asStored, model, &why) ||
        !acceptable(asSeed, model, &why)) {
      ++skipped;
      reasons.push_back(why);
      continue;
    }
    Annotation2D annotation(34);
    for (int k = 0; k < 17; ++k) {
      annotation[k] = Point2D{P.personA.joints[k].x, P.personA.joints[k].y};
      annotation[17 + k] = Point2D{P.personB.joints[k].x, P.personB.joints[k].y};
    }
    annotations.push_back(annotation);
    frames.push_back(pairCoordSys(P.personA.joints, P.personB.joints));
    unturned.push_back(pose);
    turned.push_back(P);
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string base = folder + "/" + name;
  const SkeletonPair& seedPose = unturned[seedIndex];
  const SkeletonPair seed(seedPose.personA.joints, seedPose.personB.joints, true);
  const bool written = savePP3D(base + ".pp3d", turned) && savePP2D(base + ".pp2d", annotations) &&
                       saveCoordSys(base + ".coordsys", frames) &&
                       saveSeed(base + ".seed", seed, name, Point3(0.1, 0.1, 0.2));
  if (!written) {
    std::cerr << "make_demo_dataset: cannot write " << base << ".*\n";
    return 1;
  }
  std::cout << "make_demo_dataset: " << count << " pose-pairs in " << base << ".* (" << skipped
            << " frames skipped" << (skipped ? ": " : "") << summary(reasons) << ")" << std::endl;
  return 0;
}
