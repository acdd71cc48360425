/*
 * Places two skeletons in one shared frame, tests them for interpenetration, proposes perturbed
 * copies and canonicalises their placement. Each torso is treated as four triangles that fan out
 * from the root to consecutive corners of the shoulder-hip ring. Any bone, or A's torso outline,
 * that crosses the other person's fan counts as interpenetration. propose perturbs a copy of the
 * pair, person A before person B.
 */
#include "model/skeleton_pair.h"

#include "model/parameters.h"

namespace {

// Five degrees per unit step, with pi taken as 3.1415926.
constexpr double kFiveDegrees = 0.08726646111111111;

enum { kRoot = 0, kLeftShoulder = 2, kRightShoulder = 5, kHead = 8, kLeftHip = 9,
       kLeftFoot = 12, kRightHip = 13, kRightFoot = 16 };

// Torso ring (leftShoulder, rightShoulder, rightHip, leftHip) and root.
struct TorsoFan {
  // Adjacent entries are adjacent corners, so ring[k] and ring[(k + 1) % 4] walk the four edges of
  // the quadrilateral.
  Point3 ring[4];
  Point3 root;
  explicit TorsoFan(const Skeleton& s)
      : ring{s.joints[kLeftShoulder], s.joints[kRightShoulder], s.joints[kRightHip],
             s.joints[kLeftHip]},
        root(s.joints[kRoot]) {}
  bool crossedBy(const Point3& s0, const Point3& s1) const {
    for (int k = 0; k < 4; ++k)
      if (segmentCrossesTriangle(s0, s1, ring[k], ring[(k + 1) % 4], root)) return true;
    return false;
  }
};

}  // namespace

SkeletonPair::SkeletonPair(std::vector<Point3> jointsA, std::vector<Point3> jointsB,
                           bool keepLengths) {
  // Mean summed bone length of the two persons, from the given positions.
  double sum = 0.0;
  for (int j = 1; j < 17; ++j) sum += (jointsA[j] - jointsA[kJointParents[j]]).length();
  for (int j = 1; j < 17; ++j) sum += (jointsB[j] - jointsB[kJointParents[j]]).length();
  // h is the mean summed bone length of the two persons. Sums of 7.0 and 7.0 give a scale of 3.5 /
  // 7.0 = 0.5, and sums of 3.0 and 4.0 give a scale of 1.
  const double h = sum * 0.5;
  for (std::vector<Point3>* list : {&jointsA, &jointsB})
    for (Point3& p : *list) p = p * 3.5 / h;
  const Point3 centre = (jointsA[0] + jointsB[0]) * 0.5;
  for (std::vector<Point3>* list : {&jointsA, &jointsB})
    for (Point3& p : *list) p = p - centre;
  personA = Skeleton(std::move(jointsA), keepLengths);
  personB = Skeleton(std::move(jointsB), keepLengths);
}

std::vector<Point3> SkeletonPair::allJoints() const {
  std::vector<Point3> all = personA.joints;
  all.insert(all.end(), personB.joints.begin(), personB.joints.end());
  return all;
}

bool SkeletonPair::isInterpenetrating() const {
  const TorsoFan fanA(personA), fanB(personB);
  const std::vector<std::vector<Point3>> bonesA = personA.bones(), bonesB = personB.bones();
  for (std::size_t j = 0; j < bonesA.size() && j < bonesB.size(); ++j) {
    if (fanB.crossedBy(bonesA[j][0], bonesA[j][1])) return true;
    if (fanA.crossedBy(bonesB[j][0], bonesB[j][1])) return true;
  }
  // A's torso against B's only; the reverse direction is not tested.
  for (int k = 0; k < 4; ++k) {
    if (fanB.crossedBy(fanA.ring[k], fanA.ring[(k + 1) % 4])) return true;
    if (fanB.crossedBy(fanA.ring[k], fanA.root)) return true;
  }
  return false;
}

SkeletonPair SkeletonPair::propose(double step, std::vector<double> weights) const {
  using namespace parameters::mcmc;
  // Missing weights read as 0. Zeroing entries 0 and 17 leaves each root step at (1 - vrate) *
  // base[0].
  weights.resize(34, 0.0);
  weights[0] = 0.0;
  weights[17] = 0.0;
  double base[17];
  base[0] = 1.0;
  for (int j = 1; j < 17; ++j)
    base[j] = static_cast<double>(jointStepFactor[j]) * (step * kFiveDegrees);
  std::vector<double> stepsA(17), stepsB(17);
  for (int j = 0; j < 17; ++j) {
    // With vrate 0.25, weight 0.4, step 1 and base 0.0873, the step is 0.1 + 0.0654 = 0.1654.
    stepsA[j] = step * weights[j] * vrate + (1 - vrate) * base[j];
    stepsB[j] = step * weights[17 + j] * vrate + (1 - vrate) * base[j];
  }
  const double scaledLengthStep = lengthStep * step;
  // Person A is perturbed first. perturb draws from program-wide generators, so swapping the two
  // calls changes both results.
  SkeletonPair result = *this;
  result.personA.perturb(translationStepA * step, rotationStepA * step, stepsA,
                         scaledLengthStep, scaleRangeA);
  result.personB.perturb(translationStepB * step, rotationStepB * step, stepsB,
                         scaledLengthStep, scaleRangeB);
  return result;
}

void SkeletonPair::canonicalize() {
  const Point3 offset = (personA.joints[kRoot] + personB.joints[kRoot]) * -0.5;
  personA.translate(offset);
  personB.translate(offset);
  // rotate turns about the origin, which after the translation is the roots' midpoint, so the
  // midpoint stays in place.
  Point3 d = personB.joints[kRoot] - personA.joints[kRoot];
  d.normalize();
  const Point3 xAxis(1, 0, 0);
  personA.rotate(d, xAxis);
  personB.rotate(d, xAxis);
  const Skeleton& a = personA;
  const Skeleton& b = personB;
  // Sums both persons' head-minus-feet vectors, so the pair shares one up direction.
  const Point3 u = (a.joints[kHead] - (a.joints[kLeftFoot] + a.joints[kRightFoot]) * 0.5) +
                   (b.joints[kHead] - (b.joints[kLeftFoot] + b.joints[kRightFoot]) * 0.5);
  const Point3 yAxis(0, 1, 0);
  personA.rotate(u, yAxis);
  personB.rotate(u, yAxis);
}
