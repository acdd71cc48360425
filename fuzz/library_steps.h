// What a library user does with points and constraints once read: insert,
// constrain, apply, check, carve a zone, remove a few vertices. Sizes are
// bounded so that each input stays cheap.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "trivane2d.h"

namespace fuzz {

using namespace ORVEL_TRIVANE2D;

constexpr std::size_t kMaxPoints = 2000;
constexpr std::size_t kMaxConstraints = 500;

inline void triangulateAndConstrain(const std::vector<Point2>& points,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& edges,
                                    ConstraintInsertionStrategy strategy) {
  Trivane_2D dt(static_cast<unsigned>(points.size() + 8));
  std::vector<Point2*> handles;
  dt.insert(points, handles);
  std::vector<Segment2> segments;
  for (const auto& e : edges)
    if (e.first < points.size() && e.second < points.size())
      segments.push_back(Segment2(points[e.first], points[e.second]));
  ConstraintGraph2* graph = segments.empty() ? nullptr : dt.createConstraint(segments, strategy, false);
  dt.applyConstraintsAndZones();
  dt.checkValidity(false, "fuzz");
  if (graph) dt.createZone(graph, ZL_INSIDE, false);
  for (std::size_t i = 0; i < handles.size() && i < 16; i += 3)
    if (handles[i]) dt.remove(handles[i]);
  dt.checkValidity(false, "fuzz");
}

}  // namespace fuzz
