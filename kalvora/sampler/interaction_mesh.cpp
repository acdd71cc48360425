/*
 * Geometry for comparing two-person 2D configurations through interaction meshes. The chosen mesh
 * joints of both persons are Delaunay-triangulated and reduced to unique edges.
 * interactionMeshDistance combines three weighted groups of length differences: annotation edges,
 * pose edges and the 32 bones, and squares the weighted mean. configMeshDistance computes the same
 * value from raw 34-point configurations. It takes the annotation-only lengths from a table built
 * by lengthTable and takes roots in batches in per-thread scratch space. edgeLocalOffset and
 * partDifferences express one person's joint displacements in frames local to reference joints.
 */
#include "sampler/interaction_mesh.h"

#include <algorithm>
#include <cmath>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/parameters.h"
#include "trivane2d.h"

// Mesh index i names configuration joint kMeshJointIndex[i]. Person B's entries are A's plus 17,
// matching the 34-point layout, and the first half of the mesh indices belongs to A.
const std::array<int, kMeshPoints> kMeshJointIndex = {
    0,  2,  3,  4,  5,  6,  7,  8,  10, 11, 14, 15,   // person A
    17, 19, 20, 21, 22, 23, 24, 25, 27, 28, 31, 32};  // person B

// Reference joint for each joint in partDifferences' default case. Entries 2, 5, 9 and 13 are
// never read there.
const std::array<int, 17> kPartReference = {0, 0, 1, 1, 3, 1, 1, 6, 1, 0, 0, 10, 11, 0, 0, 14, 15};

namespace {

inline double lengthOf(double x, double y) { return conventionLength(x * x + y * y); }

// True when exactly one end index is below `half`. With half = 12, edge (3, 15) gives -8.5 × 3.5 <
// 0 and joins the persons, while (12, 13) gives 0.5 × 1.5 > 0 and does not.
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
    // The custom index carries each point's input position through the library, so triangle
    // corners map back to indices into `points`.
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
  // `config` must hold both persons (indices up to 32); the result lists A's mesh joints before
  // B's.
  for (int i = 0; i < kMeshPoints; ++i) mesh[i] = config[kMeshJointIndex[i]];
  return mesh;
}

EdgeList uniqueEdges(TriangleList triangles) {
  // Mesh indices are few and small: a seen-flag per index pair keeps this
  // linear (it runs for every scored view); other index ranges use a set.
  int lowest = 0, highest = 0;
  for (const MeshTriangle& t : triangles)
    for (int v : t) {
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  // With an index below 0 or above 255 the flag table is skipped. Empty input leaves side = 1 and
  // no edges.
  const bool dense = lowest >= 0 && highest < 256;
  const std::size_t side = static_cast<std::size_t>(highest) + 1;
  std::vector<char> seenPair(dense ? side * side : 0, 0);
  std::set<MeshEdge> seenSet;

  EdgeList edges;
  edges.reserve(triangles.size() * 3);
  auto add = [&](int a, int b) {
    if (a > b) std::swap(a, b);
    // std::exchange returns the old flag, so only the first sighting of an unordered pair is kept.
    // Edges come out in the order they first appear.
    const bool fresh = dense ? !std::exchange(seenPair[a * side + b], 1)
                             : seenSet.insert({a, b}).second;
    if (fresh) edges.emplace_back(a, b);
  };
  for (const MeshTriangle& t : triangles) {
    add(t[0], t[1]);
    add(t[1], t[2]);
    add(t[2], t[0]);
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
  // 16 bones per person, each child minus its parent. Person p's joints are offset by 17 * p,
  // giving A's bones in slots 0..15 and B's in 16..31.
  std::vector<Point2D> bones(32);
  int k = 0;
  for (int p = 0; p < 2; ++p) {
    for (int j = 1; j < 17; ++j, ++k) {
      const Point2D& c = config[17 * p + j];
      const Point2D& r = config[17 * p + kJointParents[j]];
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
  // Each weight sum starts at 1e-5, so the denominator is at least 3e-5 even when every group is
  // empty.
  double w1 = 1e-5, w2 = 1e-5, w3 = 1e-5;

  for (std::size_t k = 0; k < AA.size(); ++k) {
    double weight = normalise ? 1.0 / std::max(beta, lengthOf(AA[k].x, AA[k].y)) : 1.0;
    // Edges joining the two persons count double, in both edge groups.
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
  // The weighted mean of all three groups together, squared. Identical configurations give 0.
  const double d = (s1 + s2 + s3) / (w1 + w2 + w3);
  return d * d;
}

void lengthTable(const std::vector<Point2D>& config, float* table) {
  int k = 0;
  // Pair lengths run for every i < j in row order; 24 mesh points give 276 entries. The 32 bone
  // lengths follow at the same offset configMeshDistance reads them from, each stored as a float.
  for (int i = 0; i < kMeshPoints; ++i)
    for (int j = i + 1; j < kMeshPoints; ++j, ++k)
      table[k] = static_cast<float>(distance2D(config[kMeshJointIndex[i]], config[kMeshJointIndex[j]]));
  for (int q = 0; q < 2; ++q)
    for (int j = 1; j < 17; ++j, ++k) {
      const Point2D& c = config[17 * q + j];
      const Point2D& r = config[17 * q + kJointParents[j]];
      table[k] = static_cast<float>(lengthOf(c.x - r.x, c.y - r.y));
    }
}

namespace {

// out[k] = conventionLength(squares[k]): the float roots four at a time
// where the processor offers it (the same correctly rounded operations).
void conventionLengths(const double* squares, double* out, std::size_t n) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // Two doubles are narrowed to float at a time and rooted four at once in float, then widened
  // back. For example, n = 10 takes 8 values here and leaves 2 for the scalar tail.
  for (; k + 4 <= n; k += 4) {
    const __m128 lo = _mm_cvtpd_ps(_mm_loadu_pd(squares + k));
    const __m128 hi = _mm_cvtpd_ps(_mm_loadu_pd(squares + k + 2));
    const __m128 roots = _mm_sqrt_ps(_mm_movelh_ps(lo, hi));
    _mm_storeu_pd(out + k, _mm_cvtps_pd(roots));
    _mm_storeu_pd(out + k + 2, _mm_cvtps_pd(_mm_movehl_ps(roots, roots)));
  }
#endif
  for (; k < n; ++k) out[k] = conventionLength(squares[k]);
}

struct DistanceScratch {
  // factor: 2 for an edge between the persons, else 1 (exact either way;
  // a multiplication in place of a branch the edge order makes unpredictable).
  std::vector<double> squares, lengths, crossSquares, crossLengths, factor;
  void resize(std::size_t n) {
    squares.resize(n);
    lengths.resize(n);
    crossSquares.resize(n);
    crossLengths.resize(n);
    factor.resize(n);
  }
};

// The sums of one edge group: each edge's length difference weighted by
// its factor over the floored weighing length, in edge order.
inline void sumEdgeGroup(const DistanceScratch& t, std::size_t n, double beta, double& s,
                         double& w) {
  for (std::size_t k = 0; k < n; ++k) {
    const double weight = 1.0 / std::max(beta, t.lengths[k]) * t.factor[k];
    s += t.crossLengths[k] * weight;
    w += weight;
  }
}

DistanceScratch& distanceScratch() {
  // Each thread gets its own scratch, so parallel callers never share buffers, and repeated calls
  // reuse their allocations.
  static thread_local DistanceScratch scratch;
  return scratch;
}

}  // namespace

double configMeshDistance(const std::vector<Point2D>& annotation, const float* annotationLengths,
                          const EdgeList& annotationEdges, const std::vector<Point2D>& pose,
                          const EdgeList& poseEdges) {
  // The same operations on the same values as interactionMeshDistance on
  // selectMeshJoints/edgeVectors/boneVectors2D, and the sums taken in the
  // same order, so the result is the same to the last bit. Lengths that only
  // depend on the annotation come from its table; the others are rooted in
  // batches before the sums.
  const double beta = parameters::density::beta;
  const int half = kMeshPoints / 2;
  const Point2D* a = annotation.data();
  const Point2D* p = pose.data();
  const int* mesh = kMeshJointIndex.data();
  DistanceScratch& t = distanceScratch();
  // At least 32 slots, because the bone group always fills 32 entries.
  t.resize(std::max<std::size_t>({annotationEdges.size(), poseEdges.size(), 32}));

  // Group 1: the annotation's edges, weighted by the annotation's lengths.
  double s1 = 0.0, w1 = 1e-5;
  std::size_t n = annotationEdges.size();
  for (std::size_t k = 0; k < n; ++k) {
    const MeshEdge& e = annotationEdges[k];
    // Edges hold mesh indices; these map them to positions in the 34-point configurations.
    const int f = mesh[e.first], s = mesh[e.second];
    const double ax = a[s].x - a[f].x, ay = a[s].y - a[f].y;
    const double px = p[s].x - p[f].x, py = p[s].y - p[f].y;
    const double dx = ax - px, dy = ay - py;
    t.crossSquares[k] = dx * dx + dy * dy;
    // The table stores only i < j pairs, so the lookup orders the edge's ends first.
    t.lengths[k] = annotationLengths[meshPairIndex(std::min(e.first, e.second),
                                                   std::max(e.first, e.second))];
    t.factor[k] = joinsPersons(e, half) ? 2.0 : 1.0;
  }
  // Group 1 is summed before group 2 reuses the same scratch arrays.
  conventionLengths(t.crossSquares.data(), t.crossLengths.data(), n);
  sumEdgeGroup(t, n, beta, s1, w1);

  // Group 2: the pose's edges, weighted by the pose's lengths.
  double s2 = 0.0, w2 = 1e-5;
  // Overwrites slots 0..n-1 of the scratch arrays, including `lengths`, which group 2 now fills
  // from the pose itself.
  n = poseEdges.size();
  for (std::size_t k = 0; k < n; ++k) {
    const MeshEdge& e = poseEdges[k];
    const int f = mesh[e.first], s = mesh[e.second];
    const double ax = a[s].x - a[f].x, ay = a[s].y - a[f].y;
    const double px = p[s].x - p[f].x, py = p[s].y - p[f].y;
    const double dx = ax - px, dy = ay - py;
    t.squares[k] = px * px + py * py;
    t.crossSquares[k] = dx * dx + dy * dy;
    t.factor[k] = joinsPersons(e, half) ? 2.0 : 1.0;
  }
  conventionLengths(t.squares.data(), t.lengths.data(), n);
  conventionLengths(t.crossSquares.data(), t.crossLengths.data(), n);
  sumEdgeGroup(t, n, beta, s2, w2);

  // Group 3: the 32 bones, weighted by their mean length.
  double s3 = 0.0, w3 = 1e-5;
  // The bone lengths sit after every mesh pair length in the table.
  const float* boneLengths = annotationLengths + kMeshPairCount;
  for (int q = 0, k = 0; q < 2; ++q) {
    for (int j = 1; j < 17; ++j, ++k) {
      const int c = 17 * q + j, r = 17 * q + kJointParents[j];
      const double ax = a[c].x - a[r].x, ay = a[c].y - a[r].y;
      const double px = p[c].x - p[r].x, py = p[c].y - p[r].y;
      const double dx = ax - px, dy = ay - py;
      t.squares[k] = px * px + py * py;
      t.crossSquares[k] = dx * dx + dy * dy;
    }
  }
  conventionLengths(t.squares.data(), t.lengths.data(), 32);
  conventionLengths(t.crossSquares.data(), t.crossLengths.data(), 32);
  for (int k = 0; k < 32; ++k) {
    // The annotation's stored float length is widened to double before averaging, as
    // interactionMeshDistance's mean would take it.
    const double mean = (static_cast<double>(boneLengths[k]) + t.lengths[k]) / 2.0;
    const double weight = 1.0 / std::max(beta, mean);
    s3 += t.crossLengths[k] * weight;
    w3 += weight;
  }

  // The groups are combined in the same order and with the same start weights as
  // interactionMeshDistance.
  const double d = (s1 + s2 + s3) / (w1 + w2 + w3);
  return d * d;
}

double configMeshDistance(const std::vector<Point2D>& annotation, const EdgeList& annotationEdges,
                          const std::vector<Point2D>& pose, const EdgeList& poseEdges) {
  float table[kLengthTableSize];
  lengthTable(annotation, table);
  return configMeshDistance(annotation, table, annotationEdges, pose, poseEdges);
}

// Coordinates of p - a along the unit vector from b to a and along its left-hand perpendicular.
// For example, p = (1, 1), a = (0, 0) and b = (-1, 0) give (1, 1).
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

// Only the first 17 points of each list, one person, are read. Joint 0 gives the plain shift,
// joints 1, 10 and 14 give the shift relative to joint 0, joints 2, 5, 9 and 13 give zero, and the
// rest are compared in their local frames.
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
        // For example, j = 4 gives r = 3 and rr = 1, so joint 4 is measured along the edge from
        // joint 1 to joint 3.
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
