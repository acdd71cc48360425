// Constraint files ("nVertices nEdges", the points, then index pairs):
// parsed as far as they are whole, then inserted both ways.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::size_t nv = 0, ne = 0;
  if (!(in >> nv >> ne)) return 0;
  std::vector<fuzz::Point2> points;
  double x, y;
  while (points.size() < nv && points.size() < fuzz::kMaxPoints && in >> x >> y) {
    points.push_back(fuzz::Point2(x, y));
  }
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  std::size_t a, b;
  while (edges.size() < ne && edges.size() < fuzz::kMaxConstraints && in >> a >> b)
    edges.push_back(std::make_pair(a, b));
  fuzz::triangulateAndConstrain(points, edges, fuzz::CIS_IGNORE_DELAUNAY);
  fuzz::triangulateAndConstrain(points, edges, fuzz::CIS_KEEP_DELAUNAY);
  return 0;
}
