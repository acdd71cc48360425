#include "sampler/interaction_mesh.h"

#include <algorithm>
#include <cmath>

#include "model/parameters.h"
#include "trivane2d.h"

const std::array<int, kMeshPoints> kMeshJointIndex = {
    0,  2,  3,  4,  5,  6,  7,  8,  10, 11, 14, 15,   // person A
    17, 19, 20, 21, 22, 23, 24, 25, 27, 28, 31, 32};  // person B

const std::array<int, 17> kPartReference = {0, 0, 1, 1, 3, 1, 1, 6, 1, 0, 0, 10, 11, 0, 0, 14, 15};

namespace {

const int kParents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};

inline double lengthOf(double x, double y) { return conventionLength(x * x + y * y); }

inline bool joinsPersons(const MeshEdge& e, int half) {
  return (static_cast<double>(e.first - half) + 0.5) *
             (static_cast<double>(e.second - half) + 0.5) <
         0.0;
}

}  // namespace

TriangleList delaunayTriangles(std::vector<Point2D> points) {
  TriangleList result;
  // Fewer than three points never make a triangle; a NaN or infinite
  // coordinate would reach the exact predicates and the curve keys.
  if (points.size() < 3) return result;
  for (const Point2D& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return result;

  const std::size_t n = points.size();
  std::vector<ORVEL_TRIVANE2D::Point2> input;
  input.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    input.emplace_back(points[i].x, points[i].y);
    input.back().setCustomIndex(static_cast<int>(i));
  }

  ORVEL_TRIVANE2D::Trivane_2D triangulation(static_cast<unsigned>(n));
  triangulation.insert(input);
  std::vector<ORVEL_TRIVANE2D::Triangle2*> triangles;
  triangulation.getTrianglePointers(triangles);
  result.reserve(triangles.size());
  for (ORVEL_TRIVANE2D::Triangle2* t : triangles)
    result.push_back({t->getCorner(0)->getCustomIndex(), t->getCorner(1)->getCustomIndex(),
                      t->getCorner(2)->getCustomIndex()});
  // The triangulation dies here, and with it every pointer read above.
  return result;
}

std::vector<Point2D> selectMeshJoints(const std::vector<Point2D>& config) {
  std::vector<Point2D> mesh(kMeshPoints);
  for (int i = 0; i < kMeshPoints; ++i) mesh[i] = config[kMeshJointIndex[i]];
  return mesh;
}

EdgeList uniqueEdges(TriangleList triangles) {
  EdgeList edges;
  edges.reserve(triangles.size() * 3);
  for (const MeshTriangle& t : triangles) {
    edges.emplace_back(t[0], t[1]);
    edges.emplace_back(t[1], t[2]);
    edges.emplace_back(t[2], t[0]);
  }
  for (MeshEdge& e : edges)
    if (e.first > e.second) std::swap(e.first, e.second);
  // An edge of a triangulation borders at most two triangles, so one
  // duplicate at most per edge.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      if (edges[j] == edges[i]) {
        edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(j));
        break;
      }
    }
  }
  return edges;
}

EdgeList meshEdges(TriangleList triangles) { return uniqueEdges(std::move(triangles)); }

std::vector<Point2D> edgeVectors(const EdgeList& edges, const std::vector<Point2D>& points) {
  std::vector<Point2D> vectors(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Point2D& a = points[edges[k].first];
    const Point2D& b = points[edges[k].second];
    vectors[k] = Point2D{b.x - a.x, b.y - a.y};
  }
  return vectors;
}

std::vector<Point2D> boneVectors2D(const std::vector<Point2D>& config) {
  std::vector<Point2D> bones(32);
  int k = 0;
  for (int p = 0; p < 2; ++p) {
    for (int j = 1; j < 17; ++j, ++k) {
      const Point2D& c = config[17 * p + j];
      const Point2D& r = config[17 * p + kParents[j]];
      bones[k] = Point2D{c.x - r.x, c.y - r.y};
    }
  }
  return bones;
}

double interactionMeshDistance(const std::vector<Point2D>& AA, const std::vector<Point2D>& PA,
                               const EdgeList& edgesA, const std::vector<Point2D>& AP,
                               const std::vector<Point2D>& PP, const EdgeList& edgesP,
                               const std::vector<Point2D>& boneA,
                               const std::vector<Point2D>& boneP, bool normalise,
                               int pointCount) {
  const double beta = parameters::density::beta;
  const int half = pointCount / 2;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  double w1 = 1e-5, w2 = 1e-5, w3 = 1e-5;

  for (std::size_t k = 0; k < AA.size(); ++k) {
    double weight = normalise ? 1.0 / std::max(beta, lengthOf(AA[k].x, AA[k].y)) : 1.0;
    if (joinsPersons(edgesA[k], half)) weight *= 2.0;
    s1 += lengthOf(AA[k].x - PA[k].x, AA[k].y - PA[k].y) * weight;
    w1 += weight;
  }
  for (std::size_t k = 0; k < AP.size(); ++k) {
    double weight = normalise ? 1.0 / std::max(beta, lengthOf(PP[k].x, PP[k].y)) : 1.0;
    if (joinsPersons(edgesP[k], half)) weight *= 2.0;
    s2 += lengthOf(AP[k].x - PP[k].x, AP[k].y - PP[k].y) * weight;
    w2 += weight;
  }
  for (std::size_t k = 0; k < boneA.size(); ++k) {
    const double mean =
        (lengthOf(boneA[k].x, boneA[k].y) + lengthOf(boneP[k].x, boneP[k].y)) / 2.0;
    const double weight = normalise ? 1.0 / std::max(beta, mean) : 1.0;
    s3 += lengthOf(boneA[k].x - boneP[k].x, boneA[k].y - boneP[k].y) * weight;
    w3 += weight;
  }
  const double d = (s1 + s2 + s3) / (w1 + w2 + w3);
  return d * d;
}

double configMeshDistance(const std::vector<Point2D>& annotation, const EdgeList& annotationEdges,
                          const std::vector<Point2D>& pose, const EdgeList& poseEdges) {
  // Same operations in the same order as interactionMeshDistance on
  // selectMeshJoints/edgeVectors/boneVectors2D, so the sums round alike.
  const double beta = parameters::density::beta;
  const int half = kMeshPoints / 2;
  const Point2D* a = annotation.data();
  const Point2D* p = pose.data();
  const int* mesh = kMeshJointIndex.data();
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  double w1 = 1e-5, w2 = 1e-5, w3 = 1e-5;

  for (const MeshEdge& e : annotationEdges) {
    const int f = mesh[e.first], s = mesh[e.second];
    const double ax = a[s].x - a[f].x, ay = a[s].y - a[f].y;
    const double px = p[s].x - p[f].x, py = p[s].y - p[f].y;
    double weight = 1.0 / std::max(beta, lengthOf(ax, ay));
    if (joinsPersons(e, half)) weight *= 2.0;
    s1 += lengthOf(ax - px, ay - py) * weight;
    w1 += weight;
  }
  for (const MeshEdge& e : poseEdges) {
    const int f = mesh[e.first], s = mesh[e.second];
    const double ax = a[s].x - a[f].x, ay = a[s].y - a[f].y;
    const double px = p[s].x - p[f].x, py = p[s].y - p[f].y;
    double weight = 1.0 / std::max(beta, lengthOf(px, py));
    if (joinsPersons(e, half)) weight *= 2.0;
    s2 += lengthOf(ax - px, ay - py) * weight;
    w2 += weight;
  }
  for (int q = 0; q < 2; ++q) {
    for (int j = 1; j < 17; ++j) {
      const int c = 17 * q + j, r = 17 * q + kParents[j];
      const double ax = a[c].x - a[r].x, ay = a[c].y - a[r].y;
      const double px = p[c].x - p[r].x, py = p[c].y - p[r].y;
      const double mean = (lengthOf(ax, ay) + lengthOf(px, py)) / 2.0;
      const double weight = 1.0 / std::max(beta, mean);
      s3 += lengthOf(ax - px, ay - py) * weight;
      w3 += weight;
    }
  }
  const double d = (s1 + s2 + s3) / (w1 + w2 + w3);
  return d * d;
}

Point2D edgeLocalOffset(Point2D p, Point2D a, Point2D b) {
  Point2D u{a.x - b.x, a.y - b.y};
  const double lu = lengthOf(u.x, u.y);
  u.x /= lu;
  u.y /= lu;
  Point2D n{-u.y, u.x};
  const double ln = lengthOf(n.x, n.y);
  n.x /= ln;
  n.y /= ln;
  const Point2D d{p.x - a.x, p.y - a.y};
  return Point2D{d.x * u.x + d.y * u.y, d.x * n.x + d.y * n.y};
}

std::vector<Point2D> partDifferences(std::vector<Point2D> X, std::vector<Point2D> Y) {
  std::vector<Point2D> diff(17);
  for (int j = 0; j < 17; ++j) {
    switch (j) {
      case 0:
        diff[j] = Point2D{Y[0].x - X[0].x, Y[0].y - X[0].y};
        break;
      case 1:
      case 10:
      case 14:
        diff[j] = Point2D{(Y[j].x - Y[0].x) - (X[j].x - X[0].x),
                          (Y[j].y - Y[0].y) - (X[j].y - X[0].y)};
        break;
      case 2:
      case 5:
      case 9:
      case 13:
        diff[j] = Point2D{0.0, 0.0};
        break;
      default: {
        const int r = kPartReference[j];
        const int rr = kPartReference[r];
        const Point2D oy = edgeLocalOffset(Y[j], Y[r], Y[rr]);
        const Point2D ox = edgeLocalOffset(X[j], X[r], X[rr]);
        diff[j] = Point2D{oy.x - ox.x, oy.y - ox.y};
      }
    }
  }
  return diff;
}
