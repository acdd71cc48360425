// Small synthetic annotation sets for the sampler's tests and benchmarks,
// made the way the dataset synthesis makes them: a pose-pair in contact is
// turned by a random yaw and tilt, renormalised, and its 34 (x, y) joints
// become the annotation with `pairCoordSys` as the camera frame.
// Deterministic: fixed engine seeds, no clock.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/skeleton.h"
#include "model/skeleton_pair.h"

namespace synth {

// Bone directions of one person facing +z, indexed by joint (root unused).
struct PersonShape {
  Point3 dir[17];
};

// A person standing, arms reaching forward and slightly inwards.
inline PersonShape reachingShape() {
  PersonShape s;
  s.dir[0] = Point3(0, 0, 1);
  s.dir[1] = Point3(0, 1, 0);
  s.dir[2] = Point3(1, 0.3, 0);
  s.dir[3] = Point3(0.5, -0.4, 0.75);
  s.dir[4] = Point3(-0.15, 0.2, 1);
  s.dir[5] = Point3(-1, 0.3, 0);
  s.dir[6] = Point3(-0.5, -0.4, 0.75);
  s.dir[7] = Point3(0.15, 0.2, 1);
  s.dir[8] = Point3(0, 1, 0);
  s.dir[9] = Point3(0.6, -0.8, 0);
  s.dir[10] = Point3(0, -1, 0.1);
  s.dir[11] = Point3(0, -1, -0.05);
  s.dir[12] = Point3(0, 0, 1);
  s.dir[13] = Point3(-0.6, -0.8, 0);
  s.dir[14] = Point3(0, -1, 0.1);
  s.dir[15] = Point3(0, -1, -0.05);
  s.dir[16] = Point3(0, 0, 1);
  return s;
}

// Joint positions from bone directions and the default rest lengths.
inline std::vector<Point3> personJoints(const PersonShape& s) {
  static const Skeleton reference;
  std::vector<Point3> joints(17);
  for (int j = 1; j < 17; ++j) {
    Point3 d = s.dir[j];
    d = d / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    joints[j] = joints[reference.parents[j]] + d * reference.restLengths[j];
  }
  return joints;
}

// Person B faces person A: turned half a turn about y and placed `gap` in
// front of A along +z.
inline std::vector<Point3> facing(std::vector<Point3> joints, double gap, double yaw) {
  for (Point3& p : joints) {
    const double c = std::cos(3.14159265358979 + yaw), s = std::sin(3.14159265358979 + yaw);
    p = Point3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z + gap);
  }
  return joints;
}

// The base pair: two persons in a tie-up, hands on each other.
inline SkeletonPair contactPair() {
  SkeletonPair pair;
  pair.personA.joints = personJoints(reachingShape());
  pair.personB.joints = facing(personJoints(reachingShape()), 0.8, 0.0);
  return pair;
}

struct Set {
  std::vector<SkeletonPair> pairs;  // the turned, renormalised pairs
  std::vector<Annotation2D> A, B;   // their 17 (x, y) points per person
  std::vector<CoordSys> frames;     // pairCoordSys of each turned pair
};

// `count` varied contact pairs, each seen from a random yaw and tilt.
inline Set makeSet(int count, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  seedTruncatedNormal(seed + 1);
  Set set;
  for (int k = 0; k < count; ++k) {
    PersonShape sa = reachingShape(), sb = reachingShape();
    for (PersonShape* s : {&sa, &sb}) {
      for (int j : {3, 4, 6, 7}) {
        s->dir[j] = s->dir[j] + Point3(0.25 * normal(engine), 0.25 * normal(engine),
                                       0.25 * normal(engine));
      }
      for (int j : {10, 11, 14, 15})
        s->dir[j] = s->dir[j] + Point3(0.05 * normal(engine), 0.0, 0.05 * normal(engine));
    }
    std::vector<Point3> a = personJoints(sa);
    std::vector<Point3> b =
        facing(personJoints(sb), 0.8 + 0.05 * normal(engine), 0.15 * normal(engine));

    const double yaw = truncatedNormal(3);
    a = rotatePoints(a, Point3(0, 1, 0), yaw);
    b = rotatePoints(b, Point3(0, 1, 0), yaw);
    const double tilt = truncatedNormal(3);
    a = rotatePoints(a, Point3(1, 0, 0), 0.25 * tilt);
    b = rotatePoints(b, Point3(1, 0, 0), 0.25 * tilt);
    SkeletonPair pair(a, b, true);

    Annotation2D annA(17), annB(17);
    for (int j = 0; j < 17; ++j) {
      annA[j] = Point2D{pair.personA.joints[j].x, pair.personA.joints[j].y};
      annB[j] = Point2D{pair.personB.joints[j].x, pair.personB.joints[j].y};
    }
    set.frames.push_back(pairCoordSys(pair.personA.joints, pair.personB.joints));
    set.A.push_back(annA);
    set.B.push_back(annB);
    set.pairs.push_back(pair);
  }
  return set;
}

}  // namespace synth
