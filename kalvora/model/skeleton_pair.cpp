#include "model/skeleton_pair.h"

SkeletonPair::SkeletonPair(std::vector<Point3>, std::vector<Point3>, bool) {}
std::vector<Point3> SkeletonPair::allJoints() const { return {}; }
bool SkeletonPair::isInterpenetrating() const { return false; }
SkeletonPair SkeletonPair::propose(double, std::vector<double>) const { return *this; }
void SkeletonPair::canonicalize() {}
