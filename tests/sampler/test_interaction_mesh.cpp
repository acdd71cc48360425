/*
 * Tests the interaction-mesh code. Delaunay triangulation is checked against an exact brute-force
 * empty-circle test on integer points, and also on small, collinear, duplicate, non-finite and
 * concurrently processed inputs. Further tests cover mesh-joint selection, edge deduplication,
 * edge and bone vectors, the interaction-mesh distance (one hand-computed value and a bit-for-bit
 * match between the reference and fused forms), and part differences in local frames. The integer
 * helpers compute in 128 bits, so their signs are exact for the coordinates used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "model/parameters.h"
#include "sampler/interaction_mesh.h"

namespace {

using Int = long long;
using Wide = __int128;

struct IPoint {
  Int x, y;
};

// Twice the signed area of the triangle, positive when a, b, c turn counter-clockwise; e.g. (0,0),
// (1,0), (0,1) gives 1·1 − 0·0 = 1.
Wide orient(const IPoint& a, const IPoint& b, const IPoint& c) {
  return Wide(b.x - a.x) * (c.y - a.y) - Wide(b.y - a.y) * (c.x - a.x);
}

// > 0 when d lies inside the circle through a, b, c (counter-clockwise).
Wide inCircle(const IPoint& a, const IPoint& b, const IPoint& c, const IPoint& d) {
  // Differences are taken relative to d first, so the in-circle test becomes a 3×3 determinant of
  // the lifted points (dx, dy, dx²+dy²).
  const Wide adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y,
             cdx = c.x - d.x, cdy = c.y - d.y;
  const Wide ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
  return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

// Exact Delaunay edges of points in general position (no three collinear,
// no four cocircular), by the empty-circle test over every triple.
std::set<MeshEdge> bruteForceEdges(const std::vector<IPoint>& p) {
  std::set<MeshEdge> edges;
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        int a = i, b = j, c = k;
        const Wide o = orient(p[a], p[b], p[c]);
        // inCircle's sign assumes counter-clockwise corners, so b and c are swapped for clockwise
        // triples. The edges below still use i < j < k, so their ends stay sorted.
        if (o < 0) std::swap(b, c);
        bool empty = true;
        for (int m = 0; m < n && empty; ++m)
          if (m != a && m != b && m != c && inCircle(p[a], p[b], p[c], p[m]) > 0) empty = false;
        if (empty) {
          // Smaller index first, matching the sorted ends that uniqueEdges produces.
          edges.insert({i, j});
          edges.insert({i, k});
          edges.insert({j, k});
        }
      }
  return edges;
}

// Rejects any collinear triple or cocircular quadruple, since on such sets the Delaunay edges are
// not unique and the brute-force set need not match the library's choice.
bool generalPosition(const std::vector<IPoint>& p) {
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        if (orient(p[i], p[j], p[k]) == 0) return false;
        for (int m = k + 1; m < n; ++m) {
          IPoint a = p[i], b = p[j], c = p[k];
          if (orient(a, b, c) < 0) std::swap(b, c);
          if (inCircle(a, b, c, p[m]) == 0) return false;
        }
      }
  return true;
}

std::vector<Point2D> toPoints(const std::vector<IPoint>& p, double scale) {
  std::vector<Point2D> out;
  for (const IPoint& q : p) out.push_back(Point2D{q.x * scale, q.y * scale});
  return out;
}

std::vector<Point2D> randomConfig(std::mt19937& engine, int count) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Point2D> p(count);
  for (Point2D& q : p) q = Point2D{u(engine), u(engine)};
  return p;
}

}  // namespace

TEST(DelaunayTriangles, MatchesBruteForceOnRandomSets) {
  std::mt19937 engine(7);
  int checked = 0;
  for (int round = 0; round < 60; ++round) {
    // Set sizes cycle through 4..24.
    const int n = 4 + round % 21;
    std::uniform_int_distribution<int> coord(-500, 500);
    std::vector<IPoint> pts(n);
    for (IPoint& q : pts) q = IPoint{coord(engine), coord(engine)};
    // Rounds that fail general position are skipped; the final check of more than 40 checked
    // rounds out of 60 keeps the test from passing vacuously.
    if (!generalPosition(pts)) continue;
    ++checked;
    // Powers of two keep the scaled coordinates exact.
    const TriangleList triangles = delaunayTriangles(toPoints(pts, 1.0 / 1024.0));
    const EdgeList edges = uniqueEdges(triangles);
    const std::set<MeshEdge> expected = bruteForceEdges(pts);
    EXPECT_EQ(std::set<MeshEdge>(edges.begin(), edges.end()), expected) << "round " << round;
    // The set comparison hides duplicates, so the list's size must also equal the set's.
    EXPECT_EQ(edges.size(), expected.size()) << "an edge was listed twice";
    // Triangle indices refer back into pts, so orientation is checked exactly on the integer
    // coordinates, not on the scaled doubles.
    for (const MeshTriangle& t : triangles)
      EXPECT_GT(orient(pts[t[0]], pts[t[1]], pts[t[2]]), 0) << "corners not counter-clockwise";
  }
  EXPECT_GT(checked, 40);
}

TEST(DelaunayTriangles, SmallAndDegenerateInputs) {
  // Three points: one triangle, three sorted edges.
  const TriangleList one = delaunayTriangles({{0, 0}, {1, 0}, {0, 1}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(uniqueEdges(one), (EdgeList{{0, 1}, {1, 2}, {0, 2}}));

  EXPECT_TRUE(delaunayTriangles({}).empty());
  EXPECT_TRUE(delaunayTriangles({{0, 0}, {1, 1}}).empty());
  // All five points lie on y = x, so there is no triangle at all.
  EXPECT_TRUE(delaunayTriangles({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, -1}}).empty());

  // Coincident points: the library keeps one vertex, so one of the two
  // indices is in no triangle.
  const TriangleList dup = delaunayTriangles({{0, 0}, {1, 0}, {0, 1}, {1, 0}});
  ASSERT_EQ(dup.size(), 1u);
  std::set<int> used(dup[0].begin(), dup[0].end());
  // Indices 1 and 3 share the point (1, 0); exactly one of them may appear, while 0 and 2 must
  // both appear.
  EXPECT_EQ(used.count(1) + used.count(3), 1u);
  EXPECT_EQ(used.count(0) + used.count(2), 2u);
}

TEST(DelaunayTriangles, NonFiniteInputGivesNoTriangles) {
  const double nan = std::nan(""), inf = INFINITY;
  // A single bad coordinate, in either axis and of either kind, must empty the whole result.
  for (Point2D bad : {Point2D{nan, 0.0}, Point2D{0.0, nan}, Point2D{inf, 0.0}, Point2D{0.0, -inf}}) {
    std::vector<Point2D> p = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    p[2] = bad;
    EXPECT_TRUE(delaunayTriangles(p).empty());
  }
}

TEST(DelaunayTriangles, ConcurrentCallsGiveTheSerialResult) {
  std::mt19937 engine(11);
  std::vector<std::vector<Point2D>> sets;
  for (int k = 0; k < 800; ++k) sets.push_back(randomConfig(engine, kMeshPoints));
  std::vector<EdgeList> serial;
  for (const auto& s : sets) serial.push_back(meshEdges(delaunayTriangles(s)));

  // Each thread writes only its own row of results, so any mismatch with the serial edges points
  // to state shared inside delaunayTriangles or meshEdges.
  std::vector<std::vector<EdgeList>> results(8, std::vector<EdgeList>(sets.size()));
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([&, t] {
      for (std::size_t k = 0; k < sets.size(); ++k)
        results[t][k] = meshEdges(delaunayTriangles(sets[k]));
    });
  for (std::thread& w : workers) w.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(results[t], serial) << "thread " << t;
}

TEST(MeshJoints, SelectsTwelveJointsPerPerson) {
  std::vector<Point2D> config(34);
  // With x equal to the joint index, each selected point's x names the joint it came from.
  for (int i = 0; i < 34; ++i) config[i] = Point2D{double(i), -double(i)};
  const std::vector<Point2D> mesh = selectMeshJoints(config);
  ASSERT_EQ(mesh.size(), 24u);
  // Person B's twelve indices are person A's plus 17.
  const int expected[24] = {0,  2,  3,  4,  5,  6,  7,  8,  10, 11, 14, 15,
                            17, 19, 20, 21, 22, 23, 24, 25, 27, 28, 31, 32};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(mesh[i].x, expected[i]);
  EXPECT_EQ(mesh[12].x, 17.0);  // person B's root
}

TEST(UniqueEdges, KeepsFirstAppearanceAndSortsEnds) {
  // Trace: (2,0,1) gives (0,2), (0,1), (1,2); (1,3,2) adds (1,3), (2,3); (3,4,2) adds (3,4),
  // (2,4). Repeats such as (1,2) and (2,3) are dropped.
  const EdgeList edges = uniqueEdges({{2, 0, 1}, {1, 3, 2}, {3, 4, 2}});
  EXPECT_EQ(edges, (EdgeList{{0, 2}, {0, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {2, 4}}));
  EXPECT_TRUE(uniqueEdges({}).empty());
}

TEST(VectorLists, EdgeAndBoneVectors) {
  const std::vector<Point2D> pts = {{0, 0}, {1, 2}, {5, -1}};
  // Each vector is the second end minus the first: (1,2) − (0,0) = (1,2) and (5,−1) − (1,2) =
  // (4,−3).
  const std::vector<Point2D> v = edgeVectors({{0, 1}, {1, 2}}, pts);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 1.0);
  EXPECT_EQ(v[0].y, 2.0);
  EXPECT_EQ(v[1].x, 4.0);
  EXPECT_EQ(v[1].y, -3.0);

  std::vector<Point2D> config(34);
  // x = i² gives every bone a distinct x difference, so each expected value pins down both of its
  // endpoints.
  for (int i = 0; i < 34; ++i) config[i] = Point2D{double(i * i), double(i)};
  const std::vector<Point2D> bones = boneVectors2D(config);
  ASSERT_EQ(bones.size(), 32u);
  EXPECT_EQ(bones[0].x, 1.0);                 // chest - root
  EXPECT_EQ(bones[4].x, 25.0 - 1.0);                   // rightShoulder - chest
  EXPECT_EQ(bones[16 + 12].x, 30.0 * 30 - 17.0 * 17);  // B's rightHip - B's root
}

namespace {

// Holds the mesh edges of the annotation and of the pose separately; the distance uses both sets.
struct MeshCase {
  std::vector<Point2D> annotation, pose;
  EdgeList edgesA, edgesP;
};

MeshCase meshCase(const std::vector<Point2D>& annotation, const std::vector<Point2D>& pose) {
  MeshCase c{annotation, pose, {}, {}};
  c.edgesA = meshEdges(delaunayTriangles(selectMeshJoints(annotation)));
  c.edgesP = meshEdges(delaunayTriangles(selectMeshJoints(pose)));
  return c;
}

double referenceDistance(const MeshCase& c, bool normalise) {
  const std::vector<Point2D> ma = selectMeshJoints(c.annotation), mp = selectMeshJoints(c.pose);
  // The reference form gets each edge set's vectors in both configurations and the full 34-point
  // bone vectors, built step by step so the fused configMeshDistance can be compared with it.
  return interactionMeshDistance(edgeVectors(c.edgesA, ma), edgeVectors(c.edgesA, mp), c.edgesA,
                                 edgeVectors(c.edgesP, ma), edgeVectors(c.edgesP, mp), c.edgesP,
                                 boneVectors2D(c.annotation), boneVectors2D(c.pose), normalise,
                                 kMeshPoints);
}

}  // namespace

TEST(InteractionMeshDistance, IdenticalConfigurationsAreAtZero) {
  std::mt19937 engine(3);
  const std::vector<Point2D> config = randomConfig(engine, 34);
  const MeshCase c = meshCase(config, config);
  EXPECT_EQ(referenceDistance(c, true), 0.0);
  EXPECT_EQ(referenceDistance(c, false), 0.0);
  EXPECT_EQ(configMeshDistance(config, c.edgesA, config, c.edgesP), 0.0);
}

TEST(InteractionMeshDistance, HandComputedUnnormalisedValue) {
  // One cross-person edge (11, 12), one within person A (10, 11); one
  // displaced point, no bones: weights 2 and 1.
  const EdgeList edges = {{11, 12}, {10, 11}};
  // The first edge's vector differs by (0, 3) between the two lists; the second is unchanged.
  const std::vector<Point2D> AA = {{1, 0}, {0, 1}}, PA = {{1, 3}, {0, 1}};
  const std::vector<Point2D> none;
  const double d =
      interactionMeshDistance(AA, PA, edges, {}, {}, {}, none, none, false, kMeshPoints);
  // s1 = 3 * 2 + 0 * 1, w1 = 3 + 1e-5, w2 = w3 = 1e-5.
  const double expected = 6.0 / (3.0 + 3e-5);
  EXPECT_DOUBLE_EQ(d, expected * expected);

  // With the edges swapped between persons the doubled weight moves.
  const double d2 = interactionMeshDistance(AA, PA, {{10, 11}, {11, 12}}, {}, {}, {}, none, none,
                                            false, kMeshPoints);
  // Now the displaced edge lies within person A, with weight 1, so s1 = 3 · 1.
  const double expected2 = 3.0 / (3.0 + 3e-5);
  EXPECT_DOUBLE_EQ(d2, expected2 * expected2);
}

TEST(InteractionMeshDistance, FusedFormIsBitIdenticalToTheReference) {
  std::mt19937 engine(5);
  // beta is a global parameter; it is saved and restored so that later tests see its usual value.
  const double savedBeta = parameters::density::beta;
  for (double beta : {1.0, 0.05}) {
    parameters::density::beta = beta;
    for (int k = 0; k < 200; ++k) {
      const MeshCase c = meshCase(randomConfig(engine, 34), randomConfig(engine, 34));
      const double ref = referenceDistance(c, true);
      const double fused = configMeshDistance(c.annotation, c.edgesA, c.pose, c.edgesP);
      // memcmp compares raw bytes, so even a last-bit rounding difference between the two forms
      // fails.
      ASSERT_EQ(std::memcmp(&ref, &fused, sizeof ref), 0) << ref << " vs " << fused;
    }
  }
  parameters::density::beta = savedBeta;
}

TEST(PartDifferences, ZeroForItselfAndLocalFrames) {
  std::mt19937 engine(9);
  const std::vector<Point2D> x = randomConfig(engine, 17);
  for (const Point2D& d : partDifferences(x, x)) {
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, 0.0);
  }

  // Moving the whole figure moves only the root entry.
  std::vector<Point2D> y = x;
  for (Point2D& p : y) p = Point2D{p.x + 2.0, p.y - 1.0};
  const std::vector<Point2D> shifted = partDifferences(x, y);
  // The root entry carries the absolute shift; the others are relative to their frames, hence the
  // 1e-12 tolerance for roundoff.
  EXPECT_DOUBLE_EQ(shifted[0].x, 2.0);
  EXPECT_DOUBLE_EQ(shifted[0].y, -1.0);
  for (int j = 1; j < 17; ++j) {
    EXPECT_NEAR(shifted[j].x, 0.0, 1e-12) << j;
    EXPECT_NEAR(shifted[j].y, 0.0, 1e-12) << j;
  }

  // edgeLocalOffset: along from b to a, then across.
  const Point2D o = edgeLocalOffset({3, 1}, {2, 0}, {0, 0});
  // (3,1) − (2,0) = (1,1), and the reference direction already lies along x, so the local offset
  // equals the plain difference.
  EXPECT_DOUBLE_EQ(o.x, 1.0);
  EXPECT_DOUBLE_EQ(o.y, 1.0);

  // A hand on its elbow: the local frame has no length, the entry is not finite.
  std::vector<Point2D> z = x;
  // Putting point 3 onto point 1 leaves entry 4's reference frame with zero length. Entry 2 stays
  // 0, so the non-finite value is confined to that entry.
  z[3] = z[1];
  const std::vector<Point2D> broken = partDifferences(x, z);
  EXPECT_FALSE(std::isfinite(broken[4].x));
  EXPECT_EQ(broken[2].x, 0.0);
}
