// Hand-written posture rules of one skeleton and the validity of a pose-pair
// (joint-angle limit test with a tolerance of invalid bones, then the posture
// rules), plus the joint-angle correction of both persons.
#pragma once

#include <vector>

#include "model/geometry.h"
#include "model/skeleton_pair.h"

// Number of the first of the 27 basic posture rules that 17 joints break, or
// 0 when all hold. Pure: no latches, no output.
int firstFailingPostureRule(const Point3* joints);

// True when no more than parameters::mcmc::invalidJointTolerance bones of the
// two persons break the joint-angle model (A counted first) and both persons
// keep the posture rules (B tested only when A passes).
bool isAValidSkeletonPair(SkeletonPair pair, bool verbose);

// Corrects both persons by the joint-angle model (each normalised to a mean
// bone length of 1 around its root, corrected, and brought back). validA and
// validB get 17 entries: 1 for the root, then the validity of bones 1..16.
void applyJointAngleModel(SkeletonPair pair, std::vector<Point3>& correctedA,
                          std::vector<Point3>& correctedB, std::vector<int>& validA,
                          std::vector<int>& validB);

// Test hook: clears the five process-wide posture latches of the "judo" rules.
void resetPostureLatchesForTesting();
