// One person of a pose-pair: 17 joints in a fixed tree with default bone
// lengths, per-bone length scales and current positions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/geometry.h"

class Skeleton {
 public:
  std::vector<std::string> names;
  std::vector<int> parents;          // root's own entry is 0
  std::vector<double> restLengths;   // bone parent->joint in the default body; 0 for the root
  std::vector<double> lengthScales;  // factor on each rest length
  std::vector<Point3> restJoints;    // default pose
  std::vector<Point3> joints;        // current pose

  // The default skeleton.
  Skeleton();
  // The default skeleton, then setJoints(given, keepLengths).
  Skeleton(std::vector<Point3> given, bool keepLengths);

  void initDefault();
  // keepLengths: keep the bone directions of `given` with rest x scale
  // lengths, then regularise the torso. Otherwise keep the positions and
  // derive the scales.
  void setJoints(std::vector<Point3> given, bool keepLengths);
  // Shoulders and hips made symmetric about the spine; limbs move rigidly.
  void regularizeTorso();
  // Random change of length scales, root placement and joint rotations.
  // scaleRange is (minimum, maximum). Draws from the program-wide generators.
  void perturb(Point3 translationStep, Point3 rotationStep, std::vector<double> jointSteps,
               double lengthStep, std::pair<double, double> scaleRange);
  void translate(const Point3& offset);
  // Turns the joints about the origin by angleAxisBetween(from, to).
  void rotate(const Point3& from, const Point3& to);
  // For j = 1..16: {joints[parents[j]], joints[j]}.
  std::vector<std::vector<Point3>> bones() const;
  double totalBoneLength() const;
  // Hand-written posture rules (implemented with the posture rules module).
  bool isAValidPostures(bool verbose) const;
};
