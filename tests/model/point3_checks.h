// Point comparisons shared by the skeleton suites.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "model/geometry.h"

inline void expectNear(const Point3& p, const Point3& q, double tol) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
  EXPECT_NEAR(p.z, q.z, tol);
}

// Euclidean distance computed here, independently of the program's length
// convention.
inline double dist(const Point3& a, const Point3& b) {
  const Point3 d = a - b;
  return std::sqrt(d.dot(d));
}
