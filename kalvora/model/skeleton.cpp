#include "model/skeleton.h"

Skeleton::Skeleton() { initDefault(); }
Skeleton::Skeleton(std::vector<Point3> given, bool keepLengths) {
  initDefault();
  setJoints(std::move(given), keepLengths);
}
void Skeleton::initDefault() {}
void Skeleton::setJoints(std::vector<Point3>, bool) {}
void Skeleton::regularizeTorso() {}
void Skeleton::perturb(Point3, Point3, std::vector<double>, double, std::pair<double, double>) {}
void Skeleton::translate(const Point3&) {}
void Skeleton::rotate(const Point3&, const Point3&) {}
std::vector<std::vector<Point3>> Skeleton::bones() const { return {}; }
double Skeleton::totalBoneLength() const { return 0.0; }
