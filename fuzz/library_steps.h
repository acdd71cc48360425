// What a library user does with points and constraints once read: insert,
// constrain, apply, check, carve a zone, remove a few vertices; the mesh
// oracle checks the result of each step. Sizes are bounded so that each
// input stays cheap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "mesh_oracle.h"
#include "mesh_snapshot.h"
#include "trivane2d.h"

namespace fuzz {

using namespace ORVEL_TRIVANE2D;

constexpr std::size_t kMaxPoints = 2000;
constexpr std::size_t kMaxConstraints = 500;

// The library's own structure check must agree with the oracle.
// False after a tolerated fault.
inline bool assertValid(Trivane_2D& dt, const Expectation& e, const char* where) {
  if (!assertMesh(dt, e, where)) return false;
  if (!dt.checkValidity(false, "fuzz")) {
    const std::string fault = "validity: checkValidity reports a fault";
    if (tolerated(fault)) return false;
    std::fprintf(stderr, "fuzz oracle: %s after %s\n", fault.c_str(), where);
    std::abort();
  }
  return true;
}

// remove(), and the rule that a refused removal changes nothing. False
// after a tolerated fault.
inline bool removeChecked(Trivane_2D& dt, Point2* v, const Expectation& e) {
  const MeshSnapshot before(dt);
  dt.remove(v);
  std::vector<Point2*> vertices;
  dt.getVertexPointers(vertices);
  if (std::find(vertices.begin(), vertices.end(), v) != vertices.end() && MeshSnapshot(dt) != before) {
    const std::string fault = "refusal: a refused remove changed the mesh";
    if (tolerated(fault)) return false;
    std::fprintf(stderr, "fuzz oracle: %s\n", fault.c_str());
    std::abort();
  }
  return assertMesh(dt, e, "remove");
}

inline void triangulateAndConstrain(const std::vector<Point2>& points,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& edges,
                                    ConstraintInsertionStrategy strategy) {
  Trivane_2D dt(static_cast<unsigned>(points.size() + 8));
  std::vector<Point2*> handles;
  dt.insert(points, handles);
  Expectation e;
  if (!assertValid(dt, e, "insert")) return;
  std::vector<Segment2> segments;
  for (const auto& edge : edges)
    if (edge.first < points.size() && edge.second < points.size())
      segments.push_back(Segment2(points[edge.first], points[edge.second]));
  ConstraintGraph2* graph = segments.empty() ? nullptr : dt.createConstraint(segments, strategy, false);
  dt.applyConstraintsAndZones();
  e.graphs.push_back(graph);
  if (!assertValid(dt, e, strategy == CIS_KEEP_DELAUNAY ? "conforming constraints" : "forced constraints")) return;
  if (graph) dt.createZone(graph, ZL_INSIDE, false);
  for (std::size_t i = 0; i < handles.size() && i < 16; i += 3)
    if (handles[i] && !removeChecked(dt, handles[i], e)) return;
  assertValid(dt, e, "removals");
}

}  // namespace fuzz
