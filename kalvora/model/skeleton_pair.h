// Two skeletons placed relative to each other: the unit the sampler draws.
#pragma once

#include <utility>
#include <vector>

#include "model/geometry.h"
#include "model/skeleton.h"

// Joint positions only: first = person A's 17, second = person B's 17.
using SkeletonPairJoints = std::pair<std::vector<Point3>, std::vector<Point3>>;

class SkeletonPair {
 public:
  Skeleton personA;
  Skeleton personB;

  // Two default skeletons, both rooted at the origin.
  SkeletonPair() = default;
  // Scaled to a mean summed bone length of 3.5 and centred on the roots'
  // midpoint, then each person built with Skeleton(list, keepLengths).
  SkeletonPair(std::vector<Point3> jointsA, std::vector<Point3> jointsB, bool keepLengths);

  // A's 17 joints followed by B's 17.
  std::vector<Point3> allJoints() const;
  // A bone (or A's torso edge/spoke) through the other person's torso fan.
  bool isInterpenetrating() const;
  // Perturbed copy; `weights` has 34 entries (A's joints, then B's).
  SkeletonPair propose(double step, std::vector<double> weights) const;
  // Roots' midpoint to the origin, root-to-root along +x, up along +y.
  void canonicalize();
};
