// Raw coordinates with constraints through the facade: the input's bytes
// are the doubles themselves (any bit pattern, subnormal, huge or not
// finite), so the exact predicates and the constraint insertion meet
// values no text file would hold. Layout: a strategy byte, a point count
// byte, the points, then byte pairs naming constraint end points.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "library_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  fuzz::ByteReader bytes(data, size);
  const auto strategy = (bytes.nextByte() & 1) ? fuzz::CIS_IGNORE_DELAUNAY : fuzz::CIS_KEEP_DELAUNAY;
  const std::size_t count = bytes.nextByte() % 64;
  std::vector<fuzz::Point2> points;
  while (points.size() < count && bytes.has(16)) {
    const double x = bytes.nextDouble();
    const double y = bytes.nextDouble();
    points.push_back(fuzz::Point2(x, y));
  }
  std::vector<std::pair<std::size_t, std::size_t>> edges;
  while (bytes.has(2) && !points.empty() && edges.size() < 32) {
    const std::size_t a = bytes.nextByte() % points.size();
    const std::size_t b = bytes.nextByte() % points.size();
    edges.push_back(std::make_pair(a, b));
  }
  fuzz::triangulateAndConstrain(points, edges, strategy);
  return 0;
}
