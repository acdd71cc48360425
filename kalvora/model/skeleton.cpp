#include "model/skeleton.h"

#include <cmath>

#include "platform/platform.h"

namespace {

struct DefaultJoint {
  const char* name;
  double proportion;
  Point3 direction;  // rest direction from the parent; the root's is never read
};

const DefaultJoint kDefaultJoints[17] = {
    {"root", 0.0, Point3(0, 0, 1)},
    {"chest", 0.0593, Point3(0, 1, 0)},
    {"leftShoulder", 0.0486, Point3(1, 0.3, 0)},
    {"leftElbow", 0.06327, Point3(1, 0, 0)},
    {"leftHand", 0.07319, Point3(1, 0, 0)},
    {"rightShoulder", 0.0486, Point3(-1, 0.3, 0)},
    {"rightElbow", 0.06327, Point3(-1, 0, 0)},
    {"rightHand", 0.07319, Point3(-1, 0, 0)},
    {"head", 0.051, Point3(0, 1, 0)},
    {"leftHip", 0.0361, Point3(0.6, -0.8, 0)},
    {"leftKnee", 0.0891, Point3(0, -1, 0)},
    {"leftAnkle", 0.09531, Point3(0, -1, 0)},
    {"leftFoot", 0.0309, Point3(0, 0, 1)},
    {"rightHip", 0.0361, Point3(-0.6, -0.8, 0)},
    {"rightKnee", 0.0891, Point3(0, -1, 0)},
    {"rightAnkle", 0.09531, Point3(0, -1, 0)},
    {"rightFoot", 0.0309, Point3(0, 0, 1)},
};

// Summed rest length of one person.
constexpr double kBodyLength = 3.5;

enum { kRoot = 0, kChest = 1, kLeftShoulder = 2, kRightShoulder = 5, kLeftHip = 9, kRightHip = 13 };

Point3 unit(Point3 v) { return v.normalize(); }

// A vector perpendicular to bone b, from three rand()/32767 components, the
// random direction the joint rotation turns about. A bone too short for any
// such vector (|r x b| never reaches 1e-5) gives up after a bounded number of
// redraws instead of looping forever; the caller then leaves the joint as is.
bool randomPerpendicularAxis(const Point3& b, Point3& axis) {
  const int kMaxDraws = 1000;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const double rx = kv::rand15() / 32767.0;
    const double ry = kv::rand15() / 32767.0;
    const double rz = kv::rand15() / 32767.0;
    const Point3 c = Point3(rx, ry, rz).cross(b);
    if (!(c.length() < 1e-5)) {
      axis = unit(c);
      return true;
    }
  }
  return false;
}

}  // namespace

Skeleton::Skeleton() { initDefault(); }

Skeleton::Skeleton(std::vector<Point3> given, bool keepLengths) {
  initDefault();
  setJoints(std::move(given), keepLengths);
}

void Skeleton::initDefault() {
  names.clear();
  parents.clear();
  restLengths.clear();
  restJoints.clear();
  lengthScales.assign(17, 1.0);
  double sum = 0.0;
  for (const DefaultJoint& j : kDefaultJoints) sum += j.proportion;
  for (int j = 0; j < 17; ++j) {
    const DefaultJoint& d = kDefaultJoints[j];
    const double restLength = kBodyLength * (d.proportion / sum);
    names.push_back(d.name);
    parents.push_back(kJointParents[j]);
    restLengths.push_back(restLength);
    if (j == 0)
      restJoints.push_back(Point3(0, 0, 0));
    else
      restJoints.push_back(restJoints[kJointParents[j]] + d.direction / d.direction.length() * restLength);
  }
  joints = restJoints;
}

void Skeleton::setJoints(std::vector<Point3> given, bool keepLengths) {
  joints[0] = given[0];
  for (int j = 1; j < 17; ++j) {
    const int p = parents[j];
    const Point3 b = given[j] - given[p];
    if (keepLengths) {
      joints[j] = joints[p] + b / b.length() * restLengths[j] * lengthScales[j];
    } else {
      joints[j] = joints[p] + b;
      lengthScales[j] = b.length() / restLengths[j];
    }
  }
  if (keepLengths) regularizeTorso();
}

void Skeleton::regularizeTorso() {
  const Point3 root = joints[kRoot], chest = joints[kChest];
  const Point3 lateral = unit(unit(joints[kRightHip] - joints[kLeftHip]) +
                              unit(joints[kRightShoulder] - joints[kLeftShoulder]));
  const Point3 spine = unit(chest - root);
  const double shoulderDistance =
      ((joints[kLeftShoulder] - chest).length() + (joints[kRightShoulder] - chest).length()) * 0.5;
  const double hipDistance =
      ((joints[kLeftHip] - root).length() + (joints[kRightHip] - root).length()) * 0.5;
  const Point3 minusLateral = lateral * -1.0;
  const Point3 targets[4] = {
      chest + unit(minusLateral + spine * 0.3) * shoulderDistance,
      chest + unit(lateral + spine * 0.3) * shoulderDistance,
      root + unit(minusLateral - spine * 1.23) * hipDistance,
      root + unit(lateral - spine * 1.23) * hipDistance,
  };
  static const std::vector<int> kLimbs[4] = {{2, 3, 4}, {5, 6, 7}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  for (int limb = 0; limb < 4; ++limb) {
    const Point3 shift = targets[limb] - joints[kLimbs[limb][0]];
    for (int j : kLimbs[limb]) joints[j] = joints[j] + shift;
  }
}

void Skeleton::perturb(Point3 translationStep, Point3 rotationStep, std::vector<double> jointSteps,
                       double lengthStep, std::pair<double, double> scaleRange) {
  // 1. Length scales, clamped before the ties.
  for (int j = 1; j < 17; ++j) {
    lengthScales[j] += truncatedNormal(5) * lengthStep;
    if (lengthScales[j] < scaleRange.first) lengthScales[j] = scaleRange.first;
    if (lengthScales[j] > scaleRange.second) lengthScales[j] = scaleRange.second;
  }
  // 2. Ties: hips and feet fixed; shoulders follow the chest; the right arm
  // copies the left, the left leg copies the right.
  lengthScales[9] = lengthScales[12] = lengthScales[13] = lengthScales[16] = 1.0;
  lengthScales[2] = lengthScales[1];
  lengthScales[5] = lengthScales[1];
  lengthScales[6] = lengthScales[3];
  lengthScales[7] = lengthScales[4];
  lengthScales[10] = lengthScales[14];
  lengthScales[11] = lengthScales[15];

  // 3. Rebuild the bones from the scaled rest lengths, root fixed.
  for (int j = 1; j < 17; ++j) {
    const int p = parents[j];
    joints[j] = joints[p] + unit(joints[j] - joints[p]) * restLengths[j] * lengthScales[j];
  }

  // 4. Body axes of the rebuilt pose.
  Point3 lateral = unit(unit(joints[kRightShoulder] - joints[kLeftShoulder]) +
                        unit(joints[kRightHip] - joints[kLeftHip]));
  const Point3 spine = unit(joints[kChest] - (joints[kLeftHip] + joints[kRightHip]) * 0.5);
  const Point3 normal = unit(lateral.cross(spine));

  // 5./6. Root translation and rotation about lateral, turned spine, twice-turned normal.
  const double tx = truncatedNormal(2) * translationStep.x;
  const double ty = truncatedNormal(2) * translationStep.y;
  const double tz = truncatedNormal(2) * translationStep.z;
  const double ax = truncatedNormal(2) * rotationStep.x;
  const double ay = truncatedNormal(2) * rotationStep.y;
  const double az = truncatedNormal(2) * rotationStep.z;
  const Eigen::AngleAxisd r1 = makeAngleAxis(lateral, ax);
  Point3 spine1 = toPoint3(r1 * toVector3d(spine));
  const Eigen::AngleAxisd r2 = makeAngleAxis(spine1, ay);
  Point3 normal2 = toPoint3(r2 * r1 * toVector3d(normal));
  const Eigen::AngleAxisd r3 = makeAngleAxis(normal2, az);
  const Eigen::Vector3d root = toVector3d(joints[kRoot]);
  std::vector<Eigen::Affine3d> transforms(17, Eigen::Affine3d::Identity());
  transforms[0] = Eigen::Translation3d(Eigen::Vector3d(tx, ty, tz)) * Eigen::Translation3d(root) *
                  r3 * r2 * r1 * Eigen::Translation3d(-root);

  // 7. A random rotation of each subtree about its parent joint. The right
  // shoulder and hip mirror the left's draw; their own draws are discarded.
  Point3 axes[17];
  double angles[17] = {};
  bool turns[17] = {};
  for (int l = 1; l < 17; ++l) {
    const int p = parents[l];
    const Point3 b = joints[l] - joints[p];
    turns[l] = randomPerpendicularAxis(b, axes[l]);
    angles[l] = truncatedNormal(5) * jointSteps[l];
    if (l == kRightShoulder || l == kRightHip) {
      const int left = (l == kRightShoulder) ? kLeftShoulder : kLeftHip;
      axes[l] = axes[left];
      angles[l] = angles[left];
      turns[l] = turns[left];
    }
    if (turns[l]) {
      const Eigen::Vector3d pivot = toVector3d(joints[p]);
      Point3 axis = axes[l];  // makeAngleAxis renormalises its argument
      const Eigen::AngleAxisd rotation = makeAngleAxis(axis, angles[l]);
      transforms[l] = Eigen::Translation3d(pivot) * rotation * Eigen::Translation3d(-pivot);
    }
  }

  // 8. Compose down the tree (parents precede children).
  for (int l = 1; l < 17; ++l) transforms[l] = transforms[parents[l]] * transforms[l];

  // 9. Apply.
  for (int m = 0; m < 17; ++m) joints[m] = toPoint3(transforms[m] * toVector3d(joints[m]));
}

void Skeleton::translate(const Point3& offset) {
  for (Point3& j : joints) j = j + offset;
}

void Skeleton::rotate(const Point3& from, const Point3& to) {
  const Eigen::AngleAxisd rotation = angleAxisBetween(from, to);
  for (Point3& j : joints) j = toPoint3(rotation * toVector3d(j));
}

std::vector<std::vector<Point3>> Skeleton::bones() const {
  std::vector<std::vector<Point3>> result;
  result.reserve(16);
  for (int j = 1; j < 17; ++j) result.push_back({joints[parents[j]], joints[j]});
  return result;
}

double Skeleton::totalBoneLength() const {
  double sum = 0.0;
  for (std::size_t j = 1; j < parents.size(); ++j) sum += (joints[j] - joints[parents[j]]).length();
  return sum;
}
