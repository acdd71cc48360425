// What a refused call must leave as it was: the vertices, the triangles
// with their constraint edges, in an order free of record addresses.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <vector>

#include "trivane2d.h"

namespace fuzz {

using namespace ORVEL_TRIVANE2D;

class MeshSnapshot {
 public:
  explicit MeshSnapshot(Trivane_2D& dt) : is2D(dt.is2D()), numPoints(dt.numberOfPoints()) {
    std::vector<Point2*> vertices;
    dt.getVertexPointers(vertices);
    for (Point2* v : vertices) points.push_back({v->x(), v->y()});
    std::sort(points.begin(), points.end());
    std::vector<Triangle2*> all;
    if (is2D) dt.getTrianglePointers(all);
    for (Triangle2* t : all) {
      // Rotated to start at the smallest corner: same triangle, same record.
      int first = 0;
      for (int i = 1; i < 3; ++i)
        if (key(t, i) < key(t, first)) first = i;
      Tri r;
      for (int k = 0; k < 3; ++k) {
        const int i = (first + k) % 3;
        r.corners[k] = key(t, i);
        r.constraint[k] = dt.isConstraint(t, i);
      }
      triangles.push_back(r);
    }
    std::sort(triangles.begin(), triangles.end());
  }

  bool operator==(const MeshSnapshot& o) const {
    return is2D == o.is2D && numPoints == o.numPoints && points == o.points && triangles == o.triangles;
  }
  bool operator!=(const MeshSnapshot& o) const { return !(*this == o); }

 private:
  typedef std::array<double, 2> XY;
  struct Tri {
    std::array<XY, 3> corners;
    std::array<bool, 3> constraint;
    bool operator<(const Tri& o) const { return std::tie(corners, constraint) < std::tie(o.corners, o.constraint); }
    bool operator==(const Tri& o) const { return corners == o.corners && constraint == o.constraint; }
  };
  static XY key(Triangle2* t, int i) { return {t->getCorner(i)->x(), t->getCorner(i)->y()}; }

  bool is2D;
  std::size_t numPoints;
  std::vector<XY> points;
  std::vector<Tri> triangles;
};

}  // namespace fuzz
